/*
 * Tests the TFodpis write-off run and its SQL text helpers. The run selects a centre's unwritten
 * lines with writeOffSelection and calls uctenky_odpis once per line through writeOffCall. The
 * fixture resets five tables and drops the odpis_selze trigger on both sides, and TearDown
 * restores the C locale that some tests replace with Czech. Helpers insert till lines and stock
 * lots, read booked line ids from uctenkynakl in id order, and check a line's nc. The tests cover
 * booking order and what is skipped, stopping at a failed call and resuming, ignoring clicks and
 * closing mid-run, and two concurrent runners.
 */
#include "common/tracefile.h"
#include "db/conflict.h"
#include "text/cp1250.h"
#include "db/sqltext.h"
#include "receipts/receiptsql.h"
#include "receipts/tfodpis.h"
#include "support/files.h"
#include "support/windowtest.h"

#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <thread>

using namespace dorvik;
using receipts::TFodpis;

namespace {

// Till lines of cost centres 11 and 12 with stock lots to book them against.
class WriteOffTest : public test::WindowDbTest {
protected:
    void SetUp() override {
        WindowDbTest::SetUp();
        resetTables({"uctenky", "uctenkynakl", "prirad", "prijem", "seznam"});
        // Dropping the trigger here as well keeps a trigger left by an aborted earlier run from
        // failing this test's calls.
        exec("DROP TRIGGER IF EXISTS odpis_selze");
    }
    void TearDown() override {
        exec("DROP TRIGGER IF EXISTS odpis_selze");
        // Reset here rather than in the test body, so a failed assertion cannot leave the Czech
        // locale for later tests.
        QLocale::setDefault(QLocale::c());
        WindowDbTest::TearDown();
    }

    // The quantity goes through sqlNumber and the code through sqlQuoted, so a Czech default
    // locale or a quote cannot break the INSERT. nc 0 marks the line unwritten, and the auto id is
    // returned for later checks.
    qint64 line(const QString& centre, const QString& code, double qty, const QString& kind = {}) {
        exec(QStringLiteral("INSERT INTO uctenky (cisuctenky, stredisko, datum, jkpov, nazev, mnoz, nc, povaha)"
                            " VALUES (1, '%1', '2026-11-04 10:00:00', %2, 'Zboží', %3, 0, '%4')")
                 .arg(centre, db::sqlQuoted(code), db::sqlNumber(qty), kind));
        return qint64(db().lastInsertId());
    }
    // MNOZ and ZUSTATEK both start at qty, and CENAR is their total value, e.g. 10 at 4 gives 40.
    void lot(const QString& centre, const QString& code, double qty, double cost) {
        exec(QStringLiteral("INSERT INTO prirad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, ZUSTATEK, NC, CENAR)"
                            " VALUES (1, '%1', '%2', 'Zboží', 'ks', %3, %3, %4, %5)")
                 .arg(centre, code, db::sqlNumber(qty), db::sqlNumber(cost), db::sqlNumber(qty * cost)));
    }
    // The ids the procedure booked, in booking order.
    // The booking order is the order of the database's own costing rows, known where they have an id.
    bool bookingOrderKnown() { return db::hasColumn(db(), "uctenkynakl", "id"); }
    QList<qint64> booked() {
        // Ordering by the costing row's own id gives booking order, which is why tests that check
        // order skip when that column is missing.
        const db::ResultSet rs = query("SELECT IDUCTENKY FROM uctenkynakl ORDER BY id");
        QList<qint64> ids;
        for (int r = 0; r < rs.rowCount(); ++r) ids << rs.integer(r, 0);
        return ids;
    }
    // Yields 1 while the line's nc is still 0 and 0 once it is booked.
    qint64 unwritten(qint64 id) { return query(QStringLiteral("SELECT nc = 0 FROM uctenky WHERE id = %1").arg(id)).integer(0, 0); }

    common::RegisterContext context() { return {db(), settings, "11", "12345678", false, {}, -1}; }
    QString trace(const char* name) { return text::fromCp1250(test::readAll(dir.filePath(QLatin1String(name)))); }

};

// Czech is set first, so a decimal comma from the locale would show as a failure.
TEST(WriteOffText, QuantityIsTheShortestDecimalWithAPointInAnyLocale) {
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    const struct {
        double quantity;
        const char* text;
    } cases[] = {{2.5, "2.5"}, {-2, "-2"}, {0.1 + 0.2, "0.3"}, {1234567.125, "1234567.125"}, {-0.0625, "-0.0625"}};
    for (const auto& c : cases) EXPECT_EQ(receipts::writeOffQuantity(c.quantity), c.text) << c.quantity;
    // Each argument is single-quoted and newline-separated, the quote in A'1 is doubled, and
    // quantity and id are passed as text.
    EXPECT_EQ(receipts::writeOffCall("11", "A'1", 2.5, 7), "call uctenky_odpis('11'\n,'A''1'\n,'2.5'\n,'7');");
    QLocale::setDefault(QLocale::c());
}

TEST_F(WriteOffTest, BooksReturnsBeforeSalesLeavesServicesAndOtherCentresAndASecondRunCallsNothing) {
    if (!bookingOrderKnown()) GTEST_SKIP() << "the costing rows have no id to tell the booking order";
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    lot("11", "A1", 10, 4);
    lot("11", "B1", 10, 2);
    const qint64 sale = line("11", "A1", 2);
    const qint64 service = line("11", "S1", 1, "P");
    const qint64 ret = line("11", "A1", -1);
    const qint64 half = line("11", "B1", 2.5);
    // The run's trace equals writeOffSelection("11"), so this centre-12 line must stay unwritten.
    const qint64 other = line("12", "A1", 1);

    TFodpis w(context());
    w.show();
    w.findChild<QPushButton*>("Button1")->click();

    ASSERT_EQ(prompter.asked.size(), 1) << prompter.lastText().toStdString();
    EXPECT_EQ(prompter.asked[0].caption, "Odpis účtenek");
    EXPECT_EQ(prompter.asked[0].text, "Odpis účtenek proveden.");
    EXPECT_EQ(prompter.asked[0].icon, common::MessageIcon::Information);
    EXPECT_FALSE(w.isVisible());
    // The return (-1) is booked before the earlier-inserted sale, then the 2.5 line. The service
    // line is not booked at all.
    EXPECT_EQ(booked(), QList<qint64>({ret, sale, half}));
    for (qint64 id : {ret, sale, half}) EXPECT_EQ(unwritten(id), 0) << id;
    EXPECT_EQ(unwritten(service), 1);
    EXPECT_EQ(unwritten(other), 1);
    EXPECT_EQ(trace("a.txt"), receipts::writeOffSelection("11"));
    // a1.txt holds the last call only: the half line's, still with a decimal point under the Czech
    // locale.
    EXPECT_EQ(trace("a1.txt"), QStringLiteral("call uctenky_odpis('11'\n,'B1'\n,'2.5'\n,'%1');").arg(half));
    // One progress step per booked line: three.
    EXPECT_DOUBLE_EQ(w.findChild<QProgressBar*>("suiProgressBar1")->value(), 3);

    // Removing the call trace means any call made by the second run would recreate it.
    QFile::remove(dir.filePath("a1.txt"));
    TFodpis again(context());
    again.show();
    again.findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(prompter.lastText(), "Odpis účtenek proveden.");
    EXPECT_EQ(booked().size(), 3);
    EXPECT_FALSE(QFile::exists(dir.filePath("a1.txt")));
}

TEST_F(WriteOffTest, AFailingCallStopsTheRunThereAndTheNextRunTakesExactlyTheRest) {
    if (!bookingOrderKnown()) GTEST_SKIP() << "the costing rows have no id to tell the booking order";
    lot("11", "A1", 10, 4);
    const qint64 first = line("11", "A1", 1);
    const qint64 failing = line("11", "A2", 1);
    const qint64 last = line("11", "A3", 1);
    // The trigger fails only the middle line's insert, and its message must reach the user's
    // prompt.
    exec(QStringLiteral("CREATE TRIGGER odpis_selze BEFORE INSERT ON uctenkynakl FOR EACH ROW"
                        " IF NEW.IDUCTENKY = %1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Sklad zamčen'; END IF")
             .arg(failing));

    TFodpis w(context());
    w.show();
    w.findChild<QPushButton*>("Button1")->click();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(prompter.lastText().contains("Sklad zamčen")) << prompter.lastText().toStdString();
    // After the failure the window stays open with the button enabled, so the same window can
    // resume.
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.findChild<QPushButton*>("Button1")->isEnabled());
    EXPECT_EQ(booked(), QList<qint64>({first}));
    EXPECT_EQ(unwritten(failing), 1);
    EXPECT_EQ(unwritten(last), 1);
    // The trace is written before each call, so it ends with the id of the call that failed.
    EXPECT_TRUE(trace("a1.txt").endsWith(QStringLiteral(",'%1');").arg(failing)));

    exec("DROP TRIGGER odpis_selze");
    // Resuming in the same window books only the two remaining lines; the first is not booked
    // twice.
    w.findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(prompter.lastText(), "Odpis účtenek proveden.");
    EXPECT_EQ(booked(), QList<qint64>({first, failing, last}));
}

TEST_F(WriteOffTest, DuringARunOdpisAndClosingDoNothing) {
    if (!bookingOrderKnown()) GTEST_SKIP() << "the costing rows have no id to tell the booking order";
    lot("11", "A1", 10, 4);
    line("11", "A1", 1);
    line("11", "A1", 2);
    TFodpis w(context());
    w.show();
    int tries = 0;
    // Runs inside the screen events the run lets through.
    QTimer::singleShot(0, &w, [&] {
        ++tries;
        EXPECT_TRUE(w.running());
        EXPECT_TRUE(w.findChild<QProgressBar*>("suiProgressBar1")->isVisible());
        w.findChild<QPushButton*>("Button1")->click();
        w.findChild<QPushButton*>("suiButton1")->click();
        w.close();
        EXPECT_TRUE(w.isVisible());
    });
    w.findChild<QPushButton*>("Button1")->click();
    // Exactly one firing proves the handler ran during the run and not after it.
    EXPECT_EQ(tries, 1);
    ASSERT_EQ(prompter.asked.size(), 1) << prompter.lastText().toStdString();
    EXPECT_EQ(prompter.lastText(), "Odpis účtenek proveden.");
    // Two bookings, one per line, so the nested click started no second pass.
    EXPECT_EQ(booked().size(), 2);
    EXPECT_FALSE(w.isVisible());
}

// This test does not need booking order, so it runs even without the id column.
TEST_F(WriteOffTest, TwoWorkstationsWritingOffTheSameLinesBookEachOnce) {
    lot("11", "A1", 1000, 3);
    const int lines = 200;
    for (int i = 0; i < lines; ++i) line("11", "A1", 1);

    // The second workstation walks the same selection on its own connection meanwhile.
    std::thread other([] {
        db::Connection c;
        c.setSettings(test::testServerSettings());
        c.open();
        const db::ResultSet rs = c.query(receipts::writeOffSelection("11"));
        for (int r = 0; r < rs.rowCount(); ++r)
            db::executeWhole(c, receipts::writeOffCall(rs.text(r, 0), rs.text(r, 1), rs.number(r, 2), rs.integer(r, 3)));
    });
    TFodpis w(context());
    w.show();
    w.findChild<QPushButton*>("Button1")->click();
    other.join();

    EXPECT_EQ(prompter.lastText(), "Odpis účtenek proveden.");
    // Only the first column is read: exactly one costing row per line despite two callers.
    EXPECT_EQ(query("SELECT COUNT(*), COUNT(DISTINCT IDUCTENKY), SUM(MNOZ) FROM uctenkynakl").text(0, 0), QString::number(lines));
    EXPECT_EQ(query("SELECT COUNT(DISTINCT IDUCTENKY) FROM uctenkynakl").integer(0, 0), lines);
    // Each of the 200 one-piece lines draws the lot down once: 1000 - 200 = 800.
    EXPECT_DOUBLE_EQ(query("SELECT ZUSTATEK FROM prirad").number(0, 0), 1000 - lines);
    // Every line ends written off; neither runner left one behind.
    EXPECT_EQ(query("SELECT COUNT(*) FROM uctenky WHERE nc = 0").integer(0, 0), 0);
}

} // namespace
