/*
 * Tests the warehouse reports of cost centres 11 and 12 for November 2026 at two levels. The first
 * level executes the statements from warehouseSteps in order and reads warehouseFinalSelect,
 * checking worked totals, date edges, filters, ordering and literal handling of the code fragment.
 * The second level drives TFsest1 through its widgets and a preview hook, covering the centre
 * field, runs during a run, a restart after a deadlock, what stays after a run and what closing
 * drops. WarehouseTotalsTest fills the tables with seeded random movements. It then compares the
 * set-based totals row by row with line-by-line statements written in the test.
 */
#include "db/dberror.h"
#include "db/sqltext.h"
#include "reporting/layout/preparedreport.h"
#include "reports/tfsest1.h"
#include "reports/warehousesql.h"
#include "support/files.h"
#include "support/windowtest.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <map>
#include <random>
#include <tuple>

using namespace dorvik;
using reports::TFsest1;
using reports::WarehouseKind;
using reports::WarehouseRequest;

namespace {

// Every report here covers these two dates; the helpers place movements around them.
const QDate from(2026, 11, 1);
const QDate to(2026, 11, 30);

// Movements of cost centres 11 and 12 around November 2026, and the goods list.
class WarehouseTest : public test::WindowDbTest {
protected:
    // The scratch tables tmp01sest1 to tmp01sest4 are dropped, so each test starts without rows
    // from an earlier run.
    void SetUp() override {
        WindowDbTest::SetUp();
        resetTables({"seznam", "prijem", "prirad", "dl", "dlrad", "uctenkynakl"});
        for (const char* suffix : {"sest1", "sest2", "sest3", "sest4"}) exec(QStringLiteral("DROP TABLE IF EXISTS tmp01%1").arg(suffix));
    }

    // Only the code goes through sqlQuoted, since the fragment test uses codes with quotes and
    // backslashes. Names and groups are pasted into the literal and must hold no quote.
    void card(const QString& centre, const QString& code, const QString& name, const QString& group, const QString& kind = {}) {
        exec(QStringLiteral("INSERT INTO seznam (STREDISKO, JKPOV, NAZEV, MJ, SKUPINA, POVAHA, AKTIVNI)"
                            " VALUES ('%1', %2, '%3', 'ks', '%4', '%5', 'A')")
                 .arg(centre, db::sqlQuoted(code), name, group, kind));
    }
    // A receipt header has a date without a time. NC is value / qty and CENAR is the value, so
    // (10, 100) gives NC 10.
    void receipt(int number, const QString& centre, const QString& date, const QString& code, double qty, double value) {
        exec(QStringLiteral("INSERT INTO prijem (CISLODOKLA, STREDISKO, DATUM) VALUES (%1, '%2', '%3')").arg(number).arg(centre, date));
        exec(QStringLiteral("INSERT INTO prirad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR) VALUES (%1, '%2', %3, 'Příjem', 'ks', %4, %5, %6)")
                 .arg(number)
                 .arg(centre, db::sqlQuoted(code))
                 .arg(qty)
                 .arg(value / qty)
                 .arg(value));
    }
    // An issue has a date and time, plus a cost remainder VOCASEK that the report adds to its
    // value.
    void issue(int number, const QString& centre, const QString& dateTime, const QString& code, double qty, double value, double remainder) {
        exec(QStringLiteral("INSERT INTO dl (CISLODOKLA, STREDISKO, DATUM) VALUES (%1, '%2', '%3')").arg(number).arg(centre, dateTime));
        exec(QStringLiteral("INSERT INTO dlrad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR, VOCASEK)"
                            " VALUES (%1, '%2', %3, 'Výdej', 'ks', %4, %5, %6, %7)")
                 .arg(number)
                 .arg(centre, db::sqlQuoted(code))
                 .arg(qty)
                 .arg(value / qty)
                 .arg(value)
                 .arg(remainder));
    }
    // Sales lines have no header, and all of them use document number 1.
    void sale(const QString& centre, const QString& dateTime, const QString& code, double qty, double value, double remainder) {
        exec(QStringLiteral("INSERT INTO uctenkynakl (CISLODOKLA, STREDISKO, DATUM, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR, VOCASEK)"
                            " VALUES (1, '%1', '%2', %3, 'Prodej', 'ks', %4, %5, %6, %7)")
                 .arg(centre, dateTime, db::sqlQuoted(code))
                 .arg(qty)
                 .arg(value / qty)
                 .arg(value)
                 .arg(remainder));
    }

    // The worked example: before the range a receipt of 10 (100) and a sale of 2 (20 + 0.5);
    // in the range a receipt of 5 (50) and, in the afternoon of the to-date, an issue of 3 (30 + 0.1).
    void workedExample(const QString& centre, const QString& code) {
        // The static counter gives each call its own documents. The first call uses 1011, 1012 and
        // 1013, the next uses 1021 to 1023, so items and centres never share a document.
        static int number = 100;
        ++number;
        receipt(number * 10 + 1, centre, "2026-10-05", code, 10, 100);
        sale(centre, "2026-10-20 09:15:00", code, 2, 20, 0.5);
        receipt(number * 10 + 2, centre, "2026-11-10", code, 5, 50);
        issue(number * 10 + 3, centre, "2026-11-30 15:42:00", code, 3, 30, 0.1);
    }

    // Runs the kind's statements for November and returns the final select's rows.
    db::ResultSet runReport(WarehouseKind kind, const QString& centre = {}, const QString& group = {}, const QString& code = {}) {
        // An empty centre, group or code means no filter on it. Steps without SQL are skipped.
        WarehouseRequest r;
        r.workstation = QStringLiteral("01");
        r.kind = kind;
        r.from = from;
        r.to = to;
        r.centre = centre;
        r.group = group;
        r.codeFragment = code;
        // Read from the live schema, so the request matches uctenkynakl as it stands.
        r.salesLinesHaveId = db::hasColumn(db(), "uctenkynakl", "id");
        for (const auto& step : reports::warehouseSteps(r))
            if (!step.sql.isEmpty()) exec(step.sql);
        return query(reports::warehouseFinalSelect(r));
    }

    // The fifth value is the centrum flag. CostCentreFieldFollowsCentrumMode shows that false
    // fixes the centre to "11" and true leaves it open.
    common::RegisterContext context(bool centrum = false) { return {db(), settings, "11", "12345678", centrum, {}, -1}; }

    static QStringList column(const db::ResultSet& rs, const QString& name) {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) out << rs.text(r, name);
        return out;
    }

    // SHOW TABLES LIKE takes a pattern, so an underscore in a name would match any character.
    bool tableExists(const QString& name) { return query(QStringLiteral("SHOW TABLES LIKE '%1'").arg(name)).rowCount() > 0; }
};

// Opening stock is 10 − 2 = 8, valued 100 − 20 − 0.5 = 79.50. Receipts add 5 for 50, and issues
// take 3 for 30 + 0.1 = 30.10. Closing stock is 8 + 5 − 3 = 10, valued 79.50 + 50 − 30.10 = 99.40.
// The 15:42 issue on the to-date counts.
TEST_F(WarehouseTest, WorkedExampleTurnoverAndValuationCountTheWholeToDate) {
    card("11", "A1", "Hřebík 50", "ZEL");
    workedExample("11", "A1");

    for (WarehouseKind kind : {WarehouseKind::Turnover, WarehouseKind::Valuation}) {
        SCOPED_TRACE(int(kind));
        const db::ResultSet rs = runReport(kind, "11");
        ASSERT_EQ(rs.rowCount(), 1);
        const auto n = [&](const char* c) { return rs.number(0, QLatin1String(c)); };
        EXPECT_DOUBLE_EQ(n("POC"), 8);
        EXPECT_DOUBLE_EQ(n("POCNC"), 79.50);
        EXPECT_DOUBLE_EQ(n("PRI"), 5);
        EXPECT_DOUBLE_EQ(n("PRINC"), 50.00);
        EXPECT_DOUBLE_EQ(n("VYD"), 3);
        EXPECT_DOUBLE_EQ(n("VYDNC"), 30.10);
        EXPECT_DOUBLE_EQ(n("ZUS"), 10);
        EXPECT_DOUBLE_EQ(n("ZUSNC"), 99.40);
        EXPECT_EQ(rs.text(0, "NAZEV"), "Hřebík 50");
        EXPECT_EQ(rs.text(0, "SKUPINA"), "ZEL");
        // Only valuation adds a unit cost: 99.40 / 10 = 9.94.
        if (kind == WarehouseKind::Valuation) {
            EXPECT_DOUBLE_EQ(n("NC"), 9.94);
        }
    }
}

// Issues lower the opening stock, and only 501 is before the range, so POC is −1. In the range are
// 502, 503 and the 18:00 sale: 2 + 4 + 16 = 22. Lines at midnight of 1 December belong to the next
// period.
TEST_F(WarehouseTest, TheToDateEndsAtMidnightAndTheFromDateStartsAtIt) {
    card("11", "A1", "Hřebík 50", "ZEL");
    issue(501, "11", "2026-10-31 23:59:59", "A1", 1, 1, 0);  // before: opening
    issue(502, "11", "2026-11-01 00:00:00", "A1", 2, 2, 0);  // in the range
    issue(503, "11", "2026-11-30 23:59:59", "A1", 4, 4, 0);  // in the range
    issue(504, "11", "2026-12-01 00:00:00", "A1", 8, 8, 0);  // after
    sale("11", "2026-11-30 18:00:00", "A1", 16, 16, 0);      // in the range
    sale("11", "2026-12-01 00:00:00", "A1", 32, 32, 0);      // after
    const db::ResultSet rs = runReport(WarehouseKind::Turnover, "11");
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_DOUBLE_EQ(rs.number(0, "POC"), -1);
    EXPECT_DOUBLE_EQ(rs.number(0, "VYD"), 22);
}

// Without a centre, an item appears once per centre, in centre order. Centre 13 has a movement but
// no card and is still listed. With group ZEL, only centre 11's row stays, because centre 12's
// card is SKL and 13 has no group.
TEST_F(WarehouseTest, AllCostCentresListAnItemOncePerCentreAndGroupFilterTakesFinishedTotals) {
    card("11", "A1", "Hřebík 50", "ZEL");
    card("12", "A1", "Hřebík 50", "SKL");
    workedExample("11", "A1");
    workedExample("12", "A1");
    receipt(9001, "13", "2026-11-02", "A1", 1, 1); // no card in 13: no group

    const db::ResultSet all = runReport(WarehouseKind::Turnover);
    EXPECT_EQ(column(all, "STREDISKO"), QStringList({"11", "12", "13"}));

    const db::ResultSet zel = runReport(WarehouseKind::Valuation, {}, "ZEL");
    EXPECT_EQ(column(zel, "STREDISKO"), QStringList({"11"}));
}

// S1's card has POVAHA 'P' and is left out. V1 ends at quantity 0 with value 20 − 19 = 1, and Z1
// ends at 0 for both. Turnover lists both, valuation only the one with a value.
TEST_F(WarehouseTest, ServiceItemsLeaveAndValuationKeepsAValueWithoutQuantity) {
    card("11", "S1", "Doprava", "", "P");
    card("11", "V1", "Zbytek", "");
    card("11", "Z1", "Nula", "");
    receipt(7001, "11", "2026-11-03", "S1", 1, 100);
    receipt(7002, "11", "2026-11-03", "V1", 2, 20);
    issue(7003, "11", "2026-11-04 10:00:00", "V1", 2, 19, 0); // quantity 0, value 1 left
    receipt(7004, "11", "2026-11-03", "Z1", 2, 20);
    issue(7005, "11", "2026-11-04 10:00:00", "Z1", 2, 20, 0);  // both 0

    EXPECT_EQ(column(runReport(WarehouseKind::Turnover), "JKPOV"), QStringList({"V1", "Z1"}));
    const db::ResultSet valuation = runReport(WarehouseKind::Valuation);
    ASSERT_EQ(column(valuation, "JKPOV"), QStringList({"V1"}));
    EXPECT_DOUBLE_EQ(valuation.number(0, "ZUSNC"), 1);
    // The unit cost of one of its movement lines, not a division by zero.
    EXPECT_TRUE(valuation.number(0, "NC") == 10 || valuation.number(0, "NC") == 9.5) << valuation.number(0, "NC");
}

// The cards' MNOZ is set to 99, so the list passes only by computing stock. A1's worked example
// leaves 10, B1 without movements has 0, and C1 is outside ZEL.
TEST_F(WarehouseTest, CardListShowsActiveCardsWithComputedStockFilteredByGroup) {
    card("11", "A1", "Hřebík 50", "ZEL");
    card("11", "B1", "Bez pohybu", "ZEL");
    card("11", "C1", "Jiná skupina", "SKL");
    exec("UPDATE seznam SET MNOZ = 99");
    workedExample("11", "A1");

    const db::ResultSet rs = runReport(WarehouseKind::CardList, "11", "ZEL");
    EXPECT_EQ(column(rs, "JKPOV"), QStringList({"A1", "B1"}));
    EXPECT_EQ(column(rs, "MNOZ"), QStringList({"10", "0"}));
}

// "Abecedně" is Czech order: Č after C, CH after H, Ř after R.
TEST_F(WarehouseTest, AlphabeticalOrderIsCzech) {
    const QStringList czech = {"Cihla", "Čep", "Hřebík", "Chmel", "Rám", "Řezák", "Sáně", "Šroub"};
    for (int i = 0; i < czech.size(); ++i) {
        // Codes run from K8 down to K1 while the names go forward, so a sort by code would reverse
        // the list.
        const QString code = QStringLiteral("K%1").arg(czech.size() - i); // codes in the opposite order
        card("11", code, czech[i], "ZEL");
        workedExample("11", code);
    }
    for (const WarehouseKind kind : {WarehouseKind::Turnover, WarehouseKind::Valuation, WarehouseKind::CardList})
        for (const bool grouped : {false, true}) {
            // kind * 10 + grouped tells the six combinations apart in a failure message.
            SCOPED_TRACE(int(kind) * 10 + grouped);
            WarehouseRequest r{.workstation = QStringLiteral("01"), .kind = kind, .from = from, .to = to, .centre = QStringLiteral("11"),
                               .group = {}, .codeFragment = {}, .grouped = grouped, .alphabetical = true,
                               .salesLinesHaveId = db::hasColumn(db(), "uctenkynakl", "id")};
            for (const auto& step : reports::warehouseSteps(r))
                if (!step.sql.isEmpty()) exec(step.sql);
            EXPECT_EQ(column(query(reports::warehouseFinalSelect(r)), "NAZEV"), czech);
        }
}

// Group "SKL" and fragment "Q" match nothing, yet B1 of centre 11 is listed, so control ignores
// them. Centre 12's B1 disagrees too but is not listed, so the centre still applies. A1 agrees and
// is left out.
TEST_F(WarehouseTest, ControlIgnoresFiltersAndListsWhereStockFiguresDisagree) {
    resetTables({"uctenky"});
    card("11", "A1", "Souhlasí", "ZEL");
    card("11", "B1", "Neodepsaná účtenka", "ZEL");
    card("12", "B1", "Jiné středisko", "ZEL");
    receipt(8001, "11", "2026-11-03", "A1", 5, 50);
    receipt(8002, "11", "2026-11-03", "B1", 5, 50);
    receipt(8003, "12", "2026-11-03", "B1", 5, 50);
    // A till line not yet written off lowers STAV only.
    exec("INSERT INTO uctenky (cisuctenky, stredisko, datum, jkpov, nazev, mnoz, nc) VALUES"
         " (1, '11', '2026-11-04 10:00:00', 'B1', 'x', 1, 0), (2, '12', '2026-11-04 10:00:00', 'B1', 'x', 1, 0)");
    const db::ResultSet rs = runReport(WarehouseKind::Control, "11", "SKL", "Q");
    ASSERT_EQ(column(rs, "JKPOV"), QStringList({"B1"}));
    EXPECT_EQ(column(rs, "STREDISKO"), QStringList({"11"}));
    // MNOZ and ZUSTATEK are the receipt's 5, and STAV is 5 − 1 = 4 after the till line.
    EXPECT_DOUBLE_EQ(rs.number(0, "MNOZ"), 5);
    EXPECT_DOUBLE_EQ(rs.number(0, "ZUSTATEK"), 5);
    EXPECT_DOUBLE_EQ(rs.number(0, "STAV"), 4);
}

// Each fragment must reach LIKE as one quoted literal. A double quote, backslash or apostrophe
// matches only the code holding it. "_" keeps its wildcard meaning, so "D_" matches DX4 and D_4. A
// fragment written as a condition matches no code.
TEST_F(WarehouseTest, CodeFragmentIsOneLiteralWithItsWildcards) {
    const QStringList codes{R"(A"1)", R"(B\2)", "C'3", "D_4", "DX4"};
    for (int i = 0; i < codes.size(); ++i) {
        card("11", codes[i], "Zboží", "");
        receipt(600 + i, "11", "2026-11-03", codes[i], 1, 1);
    }

    const struct {
        QString fragment;
        QStringList codes;
    } cases[] = {
        {R"(")", {R"(A"1)"}},
        {R"(\)", {R"(B\2)"}},
        {"'", {"C'3"}},
        {"D_", {"DX4", "D_4"}}, // "_" stays a wildcard
        {R"(" or "1"="1)", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fragment.toStdString());
        // The movement and card-list reports get the same fragment and must list the same codes.
        EXPECT_EQ(column(runReport(WarehouseKind::Turnover, {}, {}, c.fragment), "JKPOV"), c.codes);
        EXPECT_EQ(column(runReport(WarehouseKind::CardList, {}, {}, c.fragment), "JKPOV"), c.codes);
    }
}

// The window: cost-centre rule, one run at a time, what stays after a run, the drops on closing.
TEST_F(WarehouseTest, CostCentreFieldFollowsCentrumMode) {
    // Without centrum, the field shows the context's centre "11" read-only. With centrum, it is
    // empty and editable.
    TFsest1 own(context(false));
    auto* centre = own.findChild<QLineEdit*>("suiEdit2");
    EXPECT_EQ(centre->text(), "11");
    EXPECT_TRUE(centre->isReadOnly());
    TFsest1 centrum(context(true));
    centre = centrum.findChild<QLineEdit*>("suiEdit2");
    EXPECT_EQ(centre->text(), "");
    EXPECT_FALSE(centre->isReadOnly());
}

TEST_F(WarehouseTest, RunHandsTheResultToTheTemplateAndOkDuringARunDoesNothing) {
    card("11", "A1", "Hřebík 50", "ZEL");
    workedExample("11", "A1");
    TFsest1 w(context());
    w.show();
    w.findChild<QDateEdit*>("DateEdit1")->setDate(from);
    w.findChild<QDateEdit*>("DateEdit2")->setDate(to);
    w.findChild<QGroupBox*>("RadioGroup2")->findChildren<QRadioButton*>().at(1)->click();

    int previews = 0;
    QString pdf;
    // The hook runs inside the run, so presses made here arrive while running() is true.
    w.report().setPreview([&](const reporting::PreparedReport& report, QWidget*) {
        ++previews;
        EXPECT_TRUE(w.running());
        // A second press while the first run is showing its report.
        w.findChild<QPushButton*>("Button1")->click();
        // Button2 during the run must not close the window either.
        w.findChild<QPushButton*>("Button2")->click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.findChild<QLabel*>("Label5")->isVisible());
        // The progress bar stands at 100 while the finished report is shown.
        EXPECT_EQ(w.findChild<QProgressBar*>("suiProgressBar1")->value(), 100);
        pdf = dir.filePath("sest12.pdf");
        reporting::writePdf(report, pdf);
    });
    w.findChild<QPushButton*>("Button1")->click();
    // A second preview would mean the press during the run started another run.
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_EQ(w.report().templatePath().section('/', -2), "fr3/sest12.fr3");
    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(text.contains("01.11.2026")) << text.toStdString();
    // 99,40 is the worked example's closing value.
    EXPECT_TRUE(text.contains("99,40")) << text.toStdString();
    // A movement report leaves nothing shown and nothing open.
    EXPECT_FALSE(w.findChild<QProgressBar*>("suiProgressBar1")->isVisible());
    EXPECT_FALSE(w.findChild<QLabel*>("Label5")->isVisible());
    EXPECT_EQ(w.result().rowCount(), 0);
}

// A step the server ends with a deadlock after it wrote part of its rows into a scratch table
// (MyISAM keeps them) must not count them twice: the run starts again from its first step.
TEST_F(WarehouseTest, ADeadlockInAStepLeavesTheSumsOfAnUndisturbedRun) {
    card("11", "A1", "Hřebík 50", "ZEL");
    // Two items, so the scratch table holds more than one row when the step is interrupted.
    card("11", "B2", "Šroub M6", "ZEL");
    workedExample("11", "A1");
    workedExample("11", "B2");
    TFsest1 w(context());
    w.show();
    w.findChild<QDateEdit*>("DateEdit1")->setDate(from);
    w.findChild<QDateEdit*>("DateEdit2")->setDate(to);
    // Each preview records the result rows joined by '|', so a disturbed run can be compared with
    // a clean one.
    QList<QStringList> shown;
    w.report().setPreview([&](const reporting::PreparedReport&, QWidget*) {
        QStringList rows;
        for (int r = 0; r < w.result().rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < w.result().columnCount(); ++c) row << w.result().text(r, c);
            rows << row.join('|');
        }
        shown << rows;
    });
    w.findChild<QPushButton*>("Button1")->click();
    ASSERT_EQ(shown.size(), 1);
    ASSERT_EQ(shown[0].size(), 2);

    int deadlocks = 0;
    // The hook throws error 1213 after the first INSERT INTO tmp01sest2 only. deadlocks counts
    // every such step, so 2 means the step ran again after the restart and passed.
    w.afterStep = [&](const QString& sql) {
        if (sql.startsWith("INSERT INTO tmp01sest2") && deadlocks++ == 0)
            throw db::DbError("Deadlock found when trying to get lock; try restarting transaction", 1213, sql);
    };
    w.findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(deadlocks, 2) << "the run began again";
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    ASSERT_EQ(shown.size(), 2);
    // The retried run shows the same rows as the clean one, so rows written before the deadlock
    // were not added a second time.
    EXPECT_EQ(shown[1], shown[0]);
}

TEST_F(WarehouseTest, ControlReportKeepsItsResultAndCardListForcesNoGroups) {
    resetTables({"uctenky"});
    card("11", "A1", "Hřebík 50", "ZEL");
    // A till line not yet written off: STAV differs from ZUSTATEK.
    exec("INSERT INTO uctenky (cisuctenky, stredisko, datum, jkpov, nazev, mnoz, nc) VALUES (1, '11', '2026-11-04 10:00:00', 'A1', 'x', 1, 0)");
    TFsest1 w(context());
    w.show();
    w.report().setPreview([](const reporting::PreparedReport&, QWidget*) {});
    auto kinds = w.findChild<QGroupBox*>("RadioGroupTyp")->findChildren<QRadioButton*>();
    auto sums = w.findChild<QGroupBox*>("RadioGroup2");
    // Option 1 is picked first to show that kind 2 resets the sums: the group is disabled and
    // option 0 checked. Kind 3 enables it again.
    sums->findChildren<QRadioButton*>().at(1)->click();
    kinds.at(2)->click();
    EXPECT_FALSE(sums->isEnabled());
    EXPECT_TRUE(sums->findChildren<QRadioButton*>().at(0)->isChecked());
    kinds.at(3)->click();
    EXPECT_TRUE(sums->isEnabled());

    // Kind 3 runs the control report. Unlike a movement report, it keeps its result (one row for
    // A1, whose STAV differs) and leaves the progress bar and label shown.
    w.findChild<QPushButton*>("Button1")->click();
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_EQ(w.report().templatePath().section('/', -2), "fr3/sestkon2.fr3");
    EXPECT_EQ(w.result().rowCount(), 1);
    EXPECT_TRUE(w.findChild<QProgressBar*>("suiProgressBar1")->isVisible());
    EXPECT_TRUE(w.findChild<QLabel*>("Label5")->isVisible());
}

TEST_F(WarehouseTest, ClosingDropsTheScratchTablesAndRemembersTheDates) {
    {
        TFsest1 w(context());
        w.show();
        w.findChild<QDateEdit*>("DateEdit1")->setDate(QDate(2026, 1, 1));
        w.findChild<QDateEdit*>("DateEdit2")->setDate(QDate(2026, 1, 31));
        // Created by hand outside any run, to show that closing drops them anyway.
        exec("CREATE TABLE tmp01sest3 (a int)");
        exec("CREATE TABLE tmp01sest4 (a int)");
        w.findChild<QPushButton*>("Button2")->click();
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    for (const char* t : {"tmp01sest3", "tmp01sest4"}) EXPECT_FALSE(tableExists(t)) << t;

    TFsest1 again(context());
    // Before show the date is still today's; the stored dates are applied on show.
    EXPECT_EQ(again.findChild<QDateEdit*>("DateEdit1")->date(), QDate::currentDate());
    again.show();
    EXPECT_EQ(again.findChild<QDateEdit*>("DateEdit1")->date(), QDate(2026, 1, 1));
    EXPECT_EQ(again.findChild<QDateEdit*>("DateEdit2")->date(), QDate(2026, 1, 31));
}

TEST_F(WarehouseTest, DateFieldsTakeTypedDatesAndTabLeavesThem) {
    TFsest1 w(context(true));
    w.show();
    // Key events follow the focus only in the active window, so the window is activated first.
    QApplication::setActiveWindow(&w);
    auto* first = w.findChild<QDateEdit*>("DateEdit1");
    auto* second = w.findChild<QDateEdit*>("DateEdit2");
    // As a Tab into a field leaves it: the day selected. Tab from the day goes to the next field.
    first->setFocus();
    first->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), second);
    second->setSelectedSection(QDateTimeEdit::DaySection);
    // With the day section selected, "3110" types day 31 and month 10. The year stays the current
    // one, as checked below.
    QTest::keyClicks(second, "3110");
    QTest::keyClick(second, Qt::Key_Backtab);
    EXPECT_EQ(second->date(), QDate(QDate::currentDate().year(), 10, 31));
    EXPECT_EQ(QApplication::focusWidget(), first);
}

// The movement totals as they were computed line by line: every movement line copied into the
// movement table (its DECIMAL columns rounding each value), the cost remainders added, then
// grouped. The set-based statement must give the same rows.
QStringList lineByLineTotals(const WarehouseRequest& r) {
    const QString sest1 = "tmp01sest1", sest2 = "tmp01sest2";
    // Receipt headers hold no time and are compared with the to-date itself. Sales and issues use
    // < next, the day after, so any time on the to-date counts.
    const QString f = db::sqlQuoted(r.from.toString("yyyy-MM-dd")), t = db::sqlQuoted(r.to.toString("yyyy-MM-dd")),
                  next = db::sqlQuoted(r.to.addDays(1).toString("yyyy-MM-dd"));
    // An empty centre or fragment adds no condition. The fragment is wrapped in % on both sides
    // inside one quoted literal.
    const auto centre = [&](const QString& prefix) { return r.centre.isEmpty() ? QString() : " and " + prefix + "STREDISKO=" + db::sqlQuoted(r.centre); };
    const auto code = [&](const QString& column) {
        return r.codeFragment.isEmpty() ? QString() : " and " + column + " LIKE " + db::sqlQuoted("%" + r.codeFragment + "%");
    };
    const QString receipt = "select p.CISLODOKLA,p.STREDISKO,p.DATUM,r.JKPOV,r.NAZEV,r.MJ,r.MNOZ,r.NC,r.CENAR from prijem p, prirad r where (p.CISLODOKLA=r.CISLODOKLA)";
    const QString issue = " from dl p, dlrad r where (p.CISLODOKLA=r.CISLODOKLA)";
    // Six inserts cover receipts, sales and issues, each before and within the range; sales and
    // issues before the range go in negated as opening stock. The remainders are then added to the
    // values, and the lines are summed per centre and item into tmp01sest2. NC, POLOZKA and the
    // texts are not aggregated, so MySQL takes them from any line of the group.
    return {
        "INSERT INTO " + sest1 + "(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,POC,NC,POCNC) " + receipt + centre("p.") + " and p.datum<" + f + code("r.JKPOV"),
        "INSERT INTO " + sest1 + "(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,PRI,NC,PRINC) " + receipt + centre("p.") + " and p.datum>=" + f +
            " and p.datum<=" + t + code("r.JKPOV"),
        "INSERT INTO " + sest1 + "(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,POC,NC,POCNC,POCVO) select CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,-MNOZ,NC,-CENAR,-VOCASEK"
            " from uctenkynakl where datum<" + f + centre("") + code("JKPOV"),
        "INSERT INTO " + sest1 + "(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,VYD,NC,VYDNC,VYDVO) select CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,MNOZ,NC,CENAR,VOCASEK"
            " from uctenkynakl where datum>=" + f + " and datum<" + next + centre("") + code("JKPOV"),
        "INSERT INTO " + sest1 + "(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,POC,NC,POCNC,POCVO) select p.CISLODOKLA,p.STREDISKO,p.DATUM,r.JKPOV,r.NAZEV,r.MJ,-r.MNOZ,r.NC,-r.CENAR,-r.VOCASEK" +
            issue + centre("p.") + " and p.datum<" + f + code("r.JKPOV"),
        "INSERT INTO " + sest1 + "(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,VYD,NC,VYDNC,VYDVO) select p.CISLODOKLA,p.STREDISKO,p.DATUM,r.JKPOV,r.NAZEV,r.MJ,r.MNOZ,r.NC,r.CENAR,r.VOCASEK" +
            issue + centre("p.") + " and p.datum>=" + f + " and p.datum<" + next + code("r.JKPOV"),
        "UPDATE " + sest1 + " SET POCNC=POCNC+POCVO,VYDNC=VYDNC+VYDVO",
        "INSERT INTO " + sest2 + "(STREDISKO,POLOZKA,JKPOV,NAZEV,MJ,NC,POC,PRI,VYD,POCNC,PRINC,VYDNC) select STREDISKO,POLOZKA,JKPOV,NAZEV,MJ,NC,sum(POC) as POC,"
            "sum(PRI) as PRI,sum(VYD) as VYD,sum(POCNC) as POCNC,sum(PRINC) as PRINC,sum(VYDNC) as VYDNC from " + sest1 + " group by STREDISKO,JKPOV order by stredisko,jkpov",
    };
}

// One movement line standing for an item. rank is its source's place, 1 to 6 in firstLines, and
// document and id break ties. firstLines leaves day empty.
struct Line {
    int rank;
    qint64 document, id;
    QString centre, code, name, unit;
    double cost;
    QString day; // yyyy-MM-dd of the movement
};

class WarehouseTotalsTest : public WarehouseTest {
protected:
    void SetUp() override {
        WarehouseTest::SetUp();
        movements();
    }

    // Random movements around November of two cost centres: items with and without a card, a
    // service, an item whose lines are all zero, lines at the first and last second of both
    // dates, values with more decimals than the totals keep.
    void movements() {
        // A fixed seed gives the same movements on every run, so a failing case can be repeated.
        std::mt19937 random(20261213);
        // pick(n) returns 0 to n − 1.
        const auto pick = [&](int n) { return int(random() % unsigned(n)); };
        // Draws from −high/10 up to high and rounds to the given decimals. amount(25, 6) can give
        // six decimals, more than the totals keep, so the DECIMAL rounding is exercised.
        const auto amount = [&](double high, int decimals) {
            const double scale = std::pow(10.0, decimals);
            return std::round(std::uniform_real_distribution<double>(-high / 10, high)(random) * scale) / scale;
        };
        const QStringList codes{"A1", "A2", "A3", "B1", "B2", "X9", "S1", "Z0"};
        const QStringList units{"ks", "m", "kg"};
        for (const QString& centre : {QString("11"), QString("12")})
            for (const QString& code : codes) {
                if (code == "X9") continue; // no card in the goods list
                exec(QStringLiteral("INSERT INTO seznam (STREDISKO, JKPOV, NAZEV, MJ, SKUPINA, POVAHA, AKTIVNI) VALUES ('%1', '%2', 'Karta %2', 'ks', '%3', '%4', 'A')")
                         .arg(centre, code, code.startsWith('A') ? "ZEL" : "SKL", code == "S1" ? "P" : ""));
            }
        const QStringList times{"00:00:00", "23:59:59", "10:17:00"};
        const auto when = [&] {
            // Both ends of the range, the day just outside each end, a random November day and a
            // day 20 to 59 days earlier. With the three times, this puts lines at the first and
            // last second of each date.
            const QDate days[] = {from, to, from.addDays(-1), to.addDays(1), from.addDays(pick(30)), from.addDays(-20 - pick(40))};
            return days[pick(6)].toString("yyyy-MM-dd") + " " + times[pick(3)];
        };
        int document = 5000;
        // Kind 0 writes receipts, 1 sales lines and 2 issues: 40 documents each, with 1 to 3
        // lines.
        for (int kind = 0; kind < 3; ++kind)
            for (int n = 0; n < 40; ++n) {
                const QString centre = pick(2) ? "11" : "12", at = when();
                ++document;
                // Receipt headers take only the date part, at.left(10).
                if (kind == 0) exec(QStringLiteral("INSERT INTO prijem (CISLODOKLA, STREDISKO, DATUM) VALUES (%1, '%2', '%3')").arg(document).arg(centre, at.left(10)));
                if (kind == 2) exec(QStringLiteral("INSERT INTO dl (CISLODOKLA, STREDISKO, DATUM) VALUES (%1, '%2', '%3')").arg(document).arg(centre, at));
                for (int l = 1 + pick(3); l > 0; --l) {
                    const QString code = codes[pick(codes.size())];
                    const bool zero = code == "Z0";
                    const double qty = zero ? 0 : amount(25, 6), cost = zero ? 0 : amount(300, 5);
                    // The remainder gets 0.005 added, e.g. 0.123 becomes 0.128, so it carries a
                    // third decimal that rounding to cents must handle.
                    const double value = qty * cost, remainder = zero ? 0 : amount(0.5, 3) + 0.005;
                    const QString name = QStringLiteral("Řádek %1 %2").arg(document).arg(l), unit = units[pick(3)];
                    const QString values = QStringLiteral("%1, '%2', '%3', '%4', '%5', %6, %7, %8")
                                               .arg(document).arg(centre, code, name, unit).arg(qty, 0, 'g', 17).arg(cost, 0, 'g', 17).arg(value, 0, 'g', 17);
                    if (kind == 0) exec("INSERT INTO prirad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR) VALUES (" + values + ")");
                    if (kind == 1) exec("INSERT INTO uctenkynakl (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR, VOCASEK, DATUM) VALUES (" + values +
                                        QStringLiteral(", %1, '%2')").arg(remainder, 0, 'g', 17).arg(at));
                    if (kind == 2) exec("INSERT INTO dlrad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR, VOCASEK) VALUES (" + values +
                                        QStringLiteral(", %1)").arg(remainder, 0, 'g', 17));
                }
            }
    }

    // Every row of the report's table, as text, keyed by cost centre and item.
    std::map<std::pair<QString, QString>, std::map<QString, QString>> rows(const QString& table) {
        // Column names are upper-cased because the statements mix case. NULL becomes "<NULL>" so
        // that it differs from empty text or zero.
        const db::ResultSet rs = query("select * from " + table);
        std::map<std::pair<QString, QString>, std::map<QString, QString>> out;
        for (int r = 0; r < rs.rowCount(); ++r) {
            auto& row = out[{rs.text(r, "STREDISKO"), rs.text(r, "JKPOV")}];
            for (int c = 0; c < rs.columnCount(); ++c) row[rs.column(c).name.toUpper()] = rs.isNull(r, c) ? "<NULL>" : rs.text(r, c);
        }
        return out;
    }
    void compareWithLineByLine(bool salesLinesHaveId);
    void run(const QList<reporting::ReportStep>& steps) {
        for (const auto& step : steps)
            if (!step.sql.isEmpty()) exec(step.sql);
    }

    // The line that stands for each item: sources in order, then the lowest document, then the lowest line id.
    std::map<std::pair<QString, QString>, Line> firstLines(const WarehouseRequest& r) {
        // Mirrors the six sources of lineByLineTotals in the same order. Receipts are compared
        // with "between from and to", sales and issues with < next.
        const QString f = r.from.toString("yyyy-MM-dd"), next = r.to.addDays(1).toString("yyyy-MM-dd");
        const QString in = QStringLiteral("'%1' and '%2'").arg(f, r.to.toString("yyyy-MM-dd"));
        // Without an id column every sales line gets 0, so among sales only the document decides
        // and ties can remain.
        const QString salesId = r.salesLinesHaveId ? "id" : "0";
        const struct {
            int rank;
            QString select;
        } sources[] = {
            {1, "select p.CISLODOKLA, r.id, p.STREDISKO, r.JKPOV, r.NAZEV, r.MJ, r.NC from prijem p, prirad r where p.CISLODOKLA=r.CISLODOKLA and p.DATUM < '" + f + "'"},
            {2, "select p.CISLODOKLA, r.id, p.STREDISKO, r.JKPOV, r.NAZEV, r.MJ, r.NC from prijem p, prirad r where p.CISLODOKLA=r.CISLODOKLA and p.DATUM between " + in},
            {3, "select CISLODOKLA, " + salesId + ", STREDISKO, JKPOV, NAZEV, MJ, NC from uctenkynakl where DATUM < '" + f + "'"},
            {4, "select CISLODOKLA, " + salesId + ", STREDISKO, JKPOV, NAZEV, MJ, NC from uctenkynakl where DATUM >= '" + f + "' and DATUM < '" + next + "'"},
            {5, "select p.CISLODOKLA, r.id, p.STREDISKO, r.JKPOV, r.NAZEV, r.MJ, r.NC from dl p, dlrad r where p.CISLODOKLA=r.CISLODOKLA and p.DATUM < '" + f + "'"},
            {6, "select p.CISLODOKLA, r.id, p.STREDISKO, r.JKPOV, r.NAZEV, r.MJ, r.NC from dl p, dlrad r where p.CISLODOKLA=r.CISLODOKLA and p.DATUM >= '" + f +
                    "' and p.DATUM < '" + next + "'"},
        };
        std::map<std::pair<QString, QString>, Line> first;
        for (const auto& source : sources) {
            const db::ResultSet rs = query(source.select);
            for (int i = 0; i < rs.rowCount(); ++i) {
                const Line line{source.rank, rs.integer(i, 0), rs.integer(i, 1), rs.text(i, 2), rs.text(i, 3), rs.text(i, 4), rs.text(i, 5), rs.number(i, 6), {}};
                // Filters in C++ with contains(), which has no wildcards; that is enough for the
                // fragment "A" used here.
                if (!r.centre.isEmpty() && line.centre != r.centre) continue;
                if (!r.codeFragment.isEmpty() && !line.code.contains(r.codeFragment)) continue;
                const auto key = std::make_pair(line.centre, line.code);
                const auto found = first.find(key);
                // std::tie compares rank, then document, then id, and the line with the smallest
                // triple is kept.
                if (found == first.end() || std::tie(line.rank, line.document, line.id) < std::tie(found->second.rank, found->second.document, found->second.id))
                    first[key] = line;
            }
        }
        return first;
    }
};

// The totals of every kind, for all cost centres and one, with and without a code fragment.
void WarehouseTotalsTest::compareWithLineByLine(bool salesLinesHaveId) {
    // Three kinds, two centres and two fragments make twelve comparisons.
    for (const WarehouseKind kind : {WarehouseKind::Turnover, WarehouseKind::Valuation, WarehouseKind::CardList})
        for (const QString& centre : {QString(), QString("11")})
            for (const QString& code : {QString(), QString("A")}) {
                SCOPED_TRACE(QStringLiteral("kind %1, centre '%2', code '%3'").arg(int(kind)).arg(centre, code).toStdString());
                WarehouseRequest r;
                r.workstation = "01";
                r.kind = kind;
                r.from = from;
                r.to = to;
                r.centre = centre;
                r.codeFragment = code;
                r.salesLinesHaveId = salesLinesHaveId;
                QList<reporting::ReportStep> reference = reports::warehouseSteps(r);
                // The set-based insert into tmp01sest2 is replaced by the line-by-line statements
                // at the same place; i++ keeps them in order.
                for (qsizetype i = 0; i < reference.size(); ++i)
                    if (reference[i].sql.startsWith("INSERT INTO tmp01sest2")) {
                        reference.removeAt(i);
                        for (const QString& sql : lineByLineTotals(r)) reference.insert(i++, {sql, -1});
                        break;
                    }
                // The card list lands in tmp01sest4, the movement kinds in tmp01sest2.
                const QString table = kind == WarehouseKind::CardList ? "tmp01sest4" : "tmp01sest2";
                run(reference);
                auto expected = rows(table);
                run(reports::warehouseSteps(r));
                // The reference run filled tmp01sest1, but the set-based steps must leave it
                // empty.
                EXPECT_EQ(query("select count(*) from tmp01sest1").integer(0, 0), 0);
                auto actual = rows(table);
                // At least three rows, so the comparison is not passed by a nearly empty table.
                ASSERT_GE(actual.size(), 3u);
                ASSERT_EQ(actual.size(), expected.size());
                const auto first = firstLines(r);
                for (auto& [key, row] : actual) {
                    SCOPED_TRACE((key.first + "/" + key.second).toStdString());
                    auto& old = expected[key];
                    if (kind != WarehouseKind::CardList) {
                        // Taken from one of the item's lines: by one rule now, by chance before.
                        const Line& line = first.at(key);
                        // Without ids a sales line is known by its receipt and time, then its values.
                        const bool byId = salesLinesHaveId || line.rank < 3 || line.rank > 4;
                        if (byId) {
                            EXPECT_EQ(row["MJ"], line.unit);
                            if (key.second == "X9") {
                                EXPECT_EQ(row["NAZEV"], line.name);
                            }
                            if (kind == WarehouseKind::Turnover) {
                                // Turnover prints NC as the standing line's cost rounded to cents,
                                // e.g. 9.456 gives "9.46".
                                EXPECT_EQ(row["NC"], QString::number(std::round(line.cost * 100) / 100, 'f', 2));
                            }
                        }
                        // These three columns came from an arbitrary line in the reference, so
                        // they are removed from both rows before the rest is compared exactly.
                        for (const char* byRule : {"MJ", "NAZEV", "NC"}) row.erase(byRule), old.erase(byRule);
                    }
                    EXPECT_EQ(row, old);
                }
            }
}

TEST_F(WarehouseTotalsTest, OneStatementGivesTheRowsOfTheLineByLineComputation) {
    const bool withId = db::hasColumn(db(), "uctenkynakl", "id");
    // The id column is added when the schema lacks it, and asItWas drops it again, so the table
    // ends as it was found.
    if (!withId) exec("ALTER TABLE uctenkynakl ADD COLUMN id INT NOT NULL AUTO_INCREMENT FIRST, ADD PRIMARY KEY (id)");
    const test::Restore asItWas([&] {
        if (!withId) exec("ALTER TABLE uctenkynakl DROP COLUMN id");
    });
    compareWithLineByLine(true);
}

// The till's costing lines as the suite promises them, without an id.
TEST_F(WarehouseTotalsTest, OneStatementGivesTheSameRowsWhereTheTillsLinesHaveNoId) {
    const bool withId = db::hasColumn(db(), "uctenkynakl", "id");
    // The id column is dropped when present, and asItWas adds it back.
    if (withId) exec("ALTER TABLE uctenkynakl DROP COLUMN id");
    const test::Restore asItWas([&] {
        if (withId) exec("ALTER TABLE uctenkynakl ADD COLUMN id INT NOT NULL AUTO_INCREMENT FIRST, ADD PRIMARY KEY (id)");
    });
    compareWithLineByLine(false);
}

} // namespace
