/*
 * Checks the inventory report: counts of goods (sklinv) are compared with the goods list (seznam)
 * and with till sales (uctenky), and on archiving they move to sklinvarch. The SQL from
 * reports::inventoryEvaluationSteps, inventoryFinalSelect, inventoryArchiving and
 * inventoryArchiveSteps is run straight against the test database through the fixture's helpers.
 * The TFsest5 window is driven by clicks on its named widgets. The window tests depend on order:
 * the OK button (Button1) must evaluate before the archive button (suiButton1) is enabled.
 * Archiving may remove only the counts that this evaluation took in, and must remove nothing if
 * any step fails.
 */
#include "db/dberror.h"
#include "db/scriptrunner.h"
#include "db/sqltext.h"
#include "reporting/layout/preparedreport.h"
#include "reports/inventorysql.h"
#include "reports/tfsest5.h"
#include "support/files.h"
#include "support/loopbackproxy.h"
#include "support/windowtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace dorvik;
using reports::InventoryRequest;
using reports::TFsest5;

namespace {

// Counts from the hand terminal, the goods list and the till lines of cost centres 11 and 12.
class InventoryTest : public test::WindowDbTest {
protected:
    // A trigger or a tmp01sest scratch table left behind by an earlier test would change later
    // results, so both are removed and the four tables are emptied before each test.
    void SetUp() override {
        WindowDbTest::SetUp();
        exec("DROP TRIGGER IF EXISTS inventory_test_fail");
        resetTables({"seznam", "sklinv", "sklinvarch", "uctenky"});
        for (const char* suffix : {"sest1", "sest2", "sest3", "sest4"}) exec(QStringLiteral("DROP TABLE IF EXISTS tmp01%1").arg(suffix));
    }
    // The trigger is dropped here as well because a failed assertion can end a test before its own
    // DROP TRIGGER runs.
    void TearDown() override {
        exec("DROP TRIGGER IF EXISTS inventory_test_fail");
        WindowDbTest::TearDown();
    }

    // Adds a goods card. Its name is always "Zboží " plus the code, which the tests compare
    // against. Active defaults to "A"; the tests pass "N" for an inactive card.
    void card(const QString& centre, const QString& code, const QString& group, double stock, const QString& active = "A") {
        exec(QStringLiteral("INSERT INTO seznam (STREDISKO, JKPOV, NAZEV, MJ, SKUPINA, ZUSTATEK, AKTIVNI) VALUES (%1, %2, %3, 'ks', %4, %5, %6)")
                 .arg(db::sqlQuoted(centre), db::sqlQuoted(code), db::sqlQuoted(QStringLiteral("Zboží ") + code), db::sqlQuoted(group),
                      db::sqlNumber(stock), db::sqlQuoted(active)));
    }
    // Every count and sale is dated 2026-12-01, so only the time of day is passed in. Times
    // compare as text within that one day.
    void count(const QString& centre, const QString& code, const QString& time, double qty) {
        exec(QStringLiteral("INSERT INTO sklinv (STREDISKO, JKPOV, DATUMCAS, STAVINV) VALUES (%1, %2, '2026-12-01 %3', %4)")
                 .arg(db::sqlQuoted(centre), db::sqlQuoted(code), time, db::sqlNumber(qty)));
    }
    void sale(const QString& centre, const QString& code, const QString& time, double qty) {
        exec(QStringLiteral("INSERT INTO uctenky (stredisko, jkpov, datum, mnoz) VALUES (%1, %2, '2026-12-01 %3', %4)")
                 .arg(db::sqlQuoted(centre), db::sqlQuoted(code), time, db::sqlNumber(qty)));
    }
    // Adds an already archived count with quantity 1. DATUM is "yyyy-MM-dd" and CAS is "hh:mm";
    // the pair is the stamp that an archive is printed by.
    void archived(const QString& centre, const QString& code, const QString& datum, const QString& cas) {
        exec(QStringLiteral("INSERT INTO sklinvarch (STREDISKO, JKPOV, STAVINV, DATUM, CAS) VALUES (%1, %2, 1, '%3', '%4')")
                 .arg(db::sqlQuoted(centre), db::sqlQuoted(code), datum, cas));
    }

    // Sorts by item code, which gives the row order the tests expect. countsHaveId follows the
    // live sklinv schema, so the SQL still fits after a test drops the id column.
    InventoryRequest request(const QString& centre, const QString& group = {}) {
        return {.workstation = QStringLiteral("01"),
                .centre = centre,
                .group = group,
                .sort = reports::InventorySort::Code,
                .countsHaveId = countsHaveId()};
    }
    bool countsHaveId() { return db::hasColumn(db(), "sklinv", "id"); }
    // Steps without SQL are skipped.
    void runSteps(const QList<reporting::ReportStep>& steps) {
        for (const auto& step : steps)
            if (!step.sql.isEmpty()) exec(step.sql);
    }
    // Runs every evaluation step, then reads the result with the final select, which is built from
    // a second, identical request.
    db::ResultSet evaluate(const QString& centre, const QString& group = {}) {
        runSteps(reports::inventoryEvaluationSteps(request(centre, group)));
        return query(reports::inventoryFinalSelect(request(centre, group)));
    }

    static QStringList column(const db::ResultSet& rs, const QString& name) {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) out << rs.text(r, name);
        return out;
    }
    // Reads the first cell as an integer; meant for count(*) queries.
    int rows(const QString& sql) { return int(query(sql).integer(0, 0)); }
    bool tableExists(const QString& name) { return query(QStringLiteral("SHOW TABLES LIKE '%1'").arg(name)).rowCount() > 0; }

    // Builds the window's context with cost centre "11". The flag is passed through; only the test
    // that edits the centre field sets it.
    common::RegisterContext context(bool centrum = false) { return {db(), settings, "11", "12345678", centrum, {}, -1}; }
};

// Per item: counted, book stock, sold since counting, difference.
TEST_F(InventoryTest, EvaluationPutsCountBesideStockAndSalesSinceCounting) {
    // Difference = counted - stock - sold since counting. For A1 that is 12 - 9 - 2 = 1, for B1 4
    // - 6 - 0 = -2, for C1 (2+3) - 3 - 1 = 1, and for X1, which has no card, 1 - 0 - 0 = 1.
    card("11", "A1", "ZEL", 9);
    count("11", "A1", "10:00:00", 12);
    sale("11", "A1", "09:59:59", 5); // before counting: already out of the counted stock
    sale("11", "A1", "10:00:01", 2);
    card("11", "B1", "ZEL", 6); // counted, never sold since
    count("11", "B1", "10:00:00", 4);
    sale("11", "B1", "09:00:00", 1);
    card("11", "C1", "SKL", 3); // two shelves
    count("11", "C1", "10:30:00", 3);
    count("11", "C1", "09:30:00", 2);
    sale("11", "C1", "10:00:00", 1);
    count("11", "X1", "11:00:00", 1); // no card
    card("11", "D1", "ZEL", 8);       // not counted: not listed without a group
    card("12", "A1", "ZEL", 100);     // another shop
    count("12", "A1", "10:00:00", 50);
    sale("12", "A1", "11:00:00", 7);

    const db::ResultSet rs = evaluate("11");
    // Only centre 11 is listed, sorted by code. X1 appears with stock 0 even though it has no
    // card, and D1, which was never counted, is left out.
    ASSERT_EQ(column(rs, "JKPOV"), QStringList({"A1", "B1", "C1", "X1"}));
    const struct {
        double counted, stock, sold, difference;
    } expected[] = {{12, 9, 2, 1}, {4, 6, 0, -2}, {5, 3, 1, 1}, {1, 0, 0, 1}};
    for (int r = 0; r < rs.rowCount(); ++r) {
        SCOPED_TRACE(rs.text(r, "JKPOV").toStdString());
        EXPECT_DOUBLE_EQ(rs.number(r, "STAVINV"), expected[r].counted);
        EXPECT_DOUBLE_EQ(rs.number(r, "zustatekpc"), expected[r].stock);
        // Sales and difference must be 0, not NULL, when nothing was sold.
        EXPECT_FALSE(rs.isNull(r, "prodej"));
        EXPECT_DOUBLE_EQ(rs.number(r, "prodej"), expected[r].sold);
        EXPECT_FALSE(rs.isNull(r, "rozdil"));
        EXPECT_DOUBLE_EQ(rs.number(r, "rozdil"), expected[r].difference);
    }
    // Two counts of one item give one row with the earliest capture time. C1's sale at 10:00 falls
    // after 09:30, so it counts as sold.
    EXPECT_EQ(rs.text(2, "DATUMCAS"), "2026-12-01 09:30:00");
    EXPECT_EQ(rs.text(0, "NAZEV"), "Zboží A1");
    EXPECT_EQ(rs.text(2, "SKUPINA"), "SKL");
}

// With a group, uncounted active cards of that group are listed too. A1's two counts add up to 13
// and give 13 - 9 - 2 = 2. B1, never counted, gives 0 - 7 - 0 = -7. Its sale does not count
// because its capture time falls after that day. C1 (other group) and N1 (inactive) are left out.
TEST_F(InventoryTest, GroupListsEveryActiveCardOfTheGroupCountedOrNot) {
    card("11", "A1", "ZEL", 9);
    count("11", "A1", "10:00:00", 12);
    count("11", "A1", "10:05:00", 1);
    sale("11", "A1", "11:00:00", 2);
    card("11", "B1", "ZEL", 7); // nobody counted it
    sale("11", "B1", "11:00:00", 3);
    card("11", "C1", "SKL", 3);
    count("11", "C1", "10:00:00", 3);
    card("11", "N1", "ZEL", 2, "N"); // inactive
    count("11", "N1", "10:00:00", 2);

    const db::ResultSet rs = evaluate("11", "ZEL");
    ASSERT_EQ(column(rs, "JKPOV"), QStringList({"A1", "B1"}));
    EXPECT_DOUBLE_EQ(rs.number(0, "STAVINV"), 13);
    EXPECT_DOUBLE_EQ(rs.number(0, "rozdil"), 2);
    EXPECT_EQ(rs.text(0, "DATUMCAS"), "2026-12-01 10:00:00");
    EXPECT_DOUBLE_EQ(rs.number(1, "STAVINV"), 0);
    EXPECT_DOUBLE_EQ(rs.number(1, "prodej"), 0);
    EXPECT_DOUBLE_EQ(rs.number(1, "rozdil"), -7);
    EXPECT_GT(rs.dateTime(1, "DATUMCAS").date(), QDate(2026, 12, 1));
}

// An empty centre matches only rows whose centre is empty, both in evaluation and in the archive
// list. Archiving then takes A1's count and leaves centre 11's B1.
TEST_F(InventoryTest, EmptyCostCentreSelectsOnlyRowsWithoutOne) {
    card("", "A1", "", 1);
    count("", "A1", "10:00:00", 2);
    card("11", "B1", "", 1);
    count("11", "B1", "10:00:00", 2);
    archived("", "A1", "2026-12-01", "10:00");
    archived("11", "B1", "2026-12-02", "10:00");

    EXPECT_EQ(column(evaluate(""), "JKPOV"), QStringList({"A1"}));
    EXPECT_EQ(column(query(reports::inventoryArchiveList("")), "DATUM"), QStringList({"2026-12-01"}));
    db::runScript(db(), reports::inventoryArchiving("01", countsHaveId()));
    EXPECT_EQ(column(query("select JKPOV from sklinv"), "JKPOV"), QStringList({"B1"}));
}

// Archiving: exactly the evaluated counts leave sklinv, all or nothing.
TEST_F(InventoryTest, ArchivingRemovesExactlyTheRowsTheEvaluationTookIn) {
    // Centre 12's count must survive archiving for 11, and so must the late count below.
    card("11", "A1", "ZEL", 9);
    count("11", "A1", "10:00:00", 12);
    card("11", "C1", "SKL", 3);
    count("11", "C1", "10:00:00", 3);
    count("12", "A1", "10:00:00", 50);

    ASSERT_EQ(evaluate("11").rowCount(), 2);
    // The terminal uploads late: counted before the evaluation, arrived after it.
    count("11", "A1", "09:00:00", 4);
    db::runScript(db(), reports::inventoryArchiving("01", countsHaveId()));

    const db::ResultSet left = query("select STREDISKO, JKPOV, STAVINV from sklinv order by STREDISKO");
    EXPECT_EQ(column(left, "STREDISKO"), QStringList({"11", "12"}));
    // The row left for centre 11 is the late count of 4.
    EXPECT_DOUBLE_EQ(left.number(0, "STAVINV"), 4);
    const db::ResultSet archive = query("select JKPOV, STAVINV, rozdil, DATUM, CAS from sklinvarch order by JKPOV");
    ASSERT_EQ(column(archive, "JKPOV"), QStringList({"A1", "C1"}));
    EXPECT_DOUBLE_EQ(archive.number(0, "STAVINV"), 12);
    // The archive keeps the evaluated difference, 12 - 9 - 0 = 3.
    EXPECT_DOUBLE_EQ(archive.number(0, "rozdil"), 3);
    // The stamp is today's date and a five-character time (hh:mm).
    EXPECT_EQ(archive.text(0, "DATUM"), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(archive.text(0, "CAS").size(), 5);

    // The late count is evaluated next time on its own.
    const db::ResultSet next = evaluate("11");
    ASSERT_EQ(column(next, "JKPOV"), QStringList({"A1"}));
    EXPECT_DOUBLE_EQ(next.number(0, "STAVINV"), 4);
}

// Only A1 is listed, because N1 is inactive and C1 belongs to another group. Archiving therefore
// takes A1 alone and leaves C1 and N1 for a later evaluation.
TEST_F(InventoryTest, ArchivingWithAGroupKeepsCountsItDidNotList) {
    card("11", "A1", "ZEL", 9);
    count("11", "A1", "10:00:00", 12);
    card("11", "C1", "SKL", 3);
    count("11", "C1", "10:00:00", 3);
    card("11", "N1", "ZEL", 2, "N");
    count("11", "N1", "10:00:00", 2);

    ASSERT_EQ(evaluate("11", "ZEL").rowCount(), 1);
    db::runScript(db(), reports::inventoryArchiving("01", countsHaveId()));
    EXPECT_EQ(column(query("select JKPOV from sklinv order by JKPOV"), "JKPOV"), QStringList({"C1", "N1"}));
    EXPECT_EQ(column(query("select JKPOV from sklinvarch"), "JKPOV"), QStringList({"A1"}));
}

// One trigger makes the insert into the archive fail and the other makes the delete from sklinv
// fail. In both cases the script must throw, both tables must keep their earlier row counts, and
// no transaction may be left open on the connection.
TEST_F(InventoryTest, ArchivingThatFailsHalfWayLeavesTheCountsAsTheyWere) {
    const char* failures[] = {
        "CREATE TRIGGER inventory_test_fail BEFORE INSERT ON sklinvarch FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'archiv selhal'",
        "CREATE TRIGGER inventory_test_fail BEFORE DELETE ON sklinv FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'mazani selhalo'",
    };
    for (const char* failure : failures) {
        SCOPED_TRACE(failure);
        resetTables({"sklinv", "sklinvarch"});
        count("11", "A1", "10:00:00", 12);
        count("11", "B1", "10:00:00", 3);
        evaluate("11");
        exec(failure);
        EXPECT_THROW(db::runScript(db(), reports::inventoryArchiving("01", countsHaveId())), db::DbError);
        exec("DROP TRIGGER inventory_test_fail");
        EXPECT_EQ(rows("select count(*) from sklinv"), 2);
        EXPECT_EQ(rows("select count(*) from sklinvarch"), 0);
        EXPECT_FALSE(db().inTransaction());
    }
}

// Only the stamp given and the request's centre are selected: centre 12's Z9 shares the minute and
// C1 shares the centre, yet neither is printed. An empty stamp selects nothing.
TEST_F(InventoryTest, ArchivedCountIsPrintedByStampAndCostCentre) {
    archived("11", "A1", "2026-12-11", "14:05");
    archived("11", "B1", "2026-12-11", "14:05");
    archived("12", "Z9", "2026-12-11", "14:05"); // another shop, the same minute
    archived("11", "C1", "2026-12-10", "09:00");

    runSteps(reports::inventoryArchiveSteps(request("11"), {"2026-12-11", "14:05"}));
    EXPECT_EQ(column(query(reports::inventoryFinalSelect(request("11"))), "JKPOV"), QStringList({"A1", "B1"}));
    runSteps(reports::inventoryArchiveSteps(request("11"), {}));
    EXPECT_EQ(query(reports::inventoryFinalSelect(request("11"))).rowCount(), 0);
}

// The window.
TEST_F(InventoryTest, EvaluationPrintsEnablesArchivingAndArchiveButtonArchives) {
    card("11", "A1", "ZEL", 9);
    count("11", "A1", "10:00:00", 12);
    sale("11", "A1", "11:00:00", 2);
    card("11", "B1", "SKL", 5);
    count("11", "B1", "10:00:00", 5);

    TFsest5 w(context());
    w.show();
    auto* archive = w.findChild<QPushButton*>("suiButton1");
    // Archiving stays off until an evaluation has run in this window.
    EXPECT_FALSE(archive->isEnabled());
    w.findChild<QGroupBox*>("suiRadioGroupTridit")->findChildren<QRadioButton*>().at(2)->click();
    QString pdf;
    // Instead of opening a preview, the prepared report is written to a PDF so its text can be
    // checked.
    w.report().setPreview([&](const reporting::PreparedReport& report, QWidget*) {
        pdf = dir.filePath("sestit2.pdf");
        reporting::writePdf(report, pdf);
    });
    w.findChild<QPushButton*>("Button1")->click();
    // A successful evaluation asks the user nothing.
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_EQ(w.report().templatePath().section('/', -2), "fr3/sestit2.fr3");
    EXPECT_TRUE(archive->isEnabled());
    const QString text = test::pdfText(pdf);
    for (const char* expected : {"Inventura – středisko 11", "Vyhodnoceno", "Skupina SKL", "Součet skupiny ZEL", "Zboží A1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // Archiving takes both counted items, empties sklinv, turns itself off again and shows exactly
    // one message.
    archive->click();
    EXPECT_FALSE(archive->isEnabled());
    EXPECT_EQ(rows("select count(*) from sklinv"), 0);
    EXPECT_EQ(rows("select count(*) from sklinvarch where STREDISKO='11'"), 2);
    // No question before, but word afterwards of what went to the archive.
    const db::ResultSet stamp = query("select DISTINCT DATUM, CAS from sklinvarch where STREDISKO='11'");
    ASSERT_EQ(prompter.asked.size(), 1);
    const QString said = prompter.lastText();
    // The message shows the stamp as dd.MM.yyyy followed by the hh:mm time stored in the archive.
    const QString day = QDate::fromString(stamp.text(0, "DATUM"), "yyyy-MM-dd").toString("dd.MM.yyyy");
    for (const QString& part : {QStringLiteral("střediska 11"), QStringLiteral("počet položek 2"), day + ' ' + stamp.text(0, "CAS")})
        EXPECT_TRUE(said.contains(part)) << part.toStdString() << " in " << said.toStdString();
}

// The terminal's table as the suite promises it, without an id: the counts are known by cost
// centre, item and capture time.
TEST_F(InventoryTest, ATerminalTableWithoutIdIsEvaluatedAndArchivedByCentreItemAndCaptureTime) {
    // The id column is dropped from both tables only if it exists. The Restore object adds it
    // back, with its primary key, whatever the test's outcome.
    const bool withId = countsHaveId();
    for (const char* table : {"sklinv", "sklinvarch"})
        if (withId) exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN id").arg(table));
    const test::Restore asItWas([&] {
        for (const char* table : {"sklinv", "sklinvarch"})
            if (withId) exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN id INT NOT NULL AUTO_INCREMENT FIRST, ADD PRIMARY KEY (id)").arg(table));
    });
    card("11", "A1", "ZEL", 9);
    count("11", "A1", "10:00:00", 12);
    card("11", "C1", "SKL", 3);
    count("11", "C1", "10:00:00", 3);
    count("12", "A1", "10:00:00", 50);

    TFsest5 w(context());
    w.show();
    w.report().setPreview([](const reporting::PreparedReport&, QWidget*) {});
    w.findChild<QPushButton*>("Button1")->click();
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    // Without an id, the scratch table still lists centre 11's two counted items.
    EXPECT_EQ(column(query("select JKPOV from tmp01sest1 order by JKPOV"), "JKPOV"), QStringList({"A1", "C1"}));
    // Counted before the evaluation, uploaded after it: left for the next one.
    count("11", "A1", "09:00:00", 4);
    w.findChild<QPushButton*>("suiButton1")->click();
    const db::ResultSet left = query("select STREDISKO, JKPOV, STAVINV from sklinv order by STREDISKO");
    // Matching by centre, item and capture time leaves both the late 09:00 count of 4 and centre
    // 12's count in place.
    EXPECT_EQ(column(left, "STREDISKO"), QStringList({"11", "12"}));
    EXPECT_DOUBLE_EQ(left.number(0, "STAVINV"), 4);
    EXPECT_EQ(column(query("select JKPOV from sklinvarch order by JKPOV"), "JKPOV"), QStringList({"A1", "C1"}));
}

TEST_F(InventoryTest, ArchivingRefusesWhenTheConnectionWasOpenedAgainOnAnotherServerSinceTheEvaluation) {
    card("11", "A1", "ZEL", 9);
    count("11", "A1", "10:00:00", 12);
    // The workstation reaches the database through its first server and has a further one.
    auto first = std::make_unique<test::LoopbackProxy>(test::testServerSettings().port);
    db::Connection workstation;
    workstation.setSettings(test::withFurtherServer(first->port(), db().settings()));
    workstation.open();
    TFsest5 w({workstation, this->settings, "11", "12345678", false, {}, -1});
    w.show();
    w.report().setPreview([](const reporting::PreparedReport&, QWidget*) {});
    w.findChild<QPushButton*>("Button1")->click();
    auto* archive = w.findChild<QPushButton*>("suiButton1");
    ASSERT_TRUE(archive->isEnabled()) << prompter.lastText().toStdString();

    // The evaluation's tables stayed on the first server.
    first.reset();
    archive->click();
    // Archiving must refuse with a message and touch neither table.
    EXPECT_TRUE(prompter.lastText().contains(QString::fromUtf8("obnoveno na jiném serveru"))) << prompter.lastText().toStdString();
    EXPECT_EQ(rows("select count(*) from sklinv"), 1);
    EXPECT_EQ(rows("select count(*) from sklinvarch"), 0);
}

TEST_F(InventoryTest, AFailedEvaluationOrAChangedFieldCannotArchiveTheWrongRows) {
    card("11", "A1", "ZEL", 9);
    count("11", "A1", "10:00:00", 12);
    count("12", "B1", "10:00:00", 3);
    TFsest5 w(context(true));
    w.show();
    w.report().setPreview([](const reporting::PreparedReport&, QWidget*) {});
    auto* ok = w.findChild<QPushButton*>("Button1");
    auto* archive = w.findChild<QPushButton*>("suiButton1");
    auto* centre = w.findChild<QLineEdit*>("suiEdit2");
    centre->setText("11");
    ok->click();
    ASSERT_TRUE(archive->isEnabled());
    // The trigger makes evaluation fail when it updates sklinv. The failure must show the
    // database's own message and turn archiving off, so the stale results of the first evaluation
    // cannot be archived.
    exec("CREATE TRIGGER inventory_test_fail BEFORE UPDATE ON sklinv FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'terminal zapisuje'");
    ok->click();
    EXPECT_EQ(prompter.lastText(), "terminal zapisuje");
    EXPECT_FALSE(archive->isEnabled());
    exec("DROP TRIGGER inventory_test_fail");

    // The count of 11 evaluated, the field changed before archiving: 11's rows go, 12's stay.
    ok->click();
    centre->setText("12");
    archive->click();
    EXPECT_EQ(column(query("select STREDISKO from sklinv"), "STREDISKO"), QStringList({"12"}));
    EXPECT_EQ(column(query("select STREDISKO from sklinvarch"), "STREDISKO"), QStringList({"11"}));
}

// The list shows centre 11's stamps only, one entry per stamp (B1 and B2 share one), newest first,
// as weekday, date and time separated by two spaces each.
TEST_F(InventoryTest, ArchiveListIsNewestFirstInCzechAndPrintsTheChosenCount) {
    archived("11", "A1", "2026-12-10", "09:00");
    archived("11", "B1", "2026-12-11", "14:05");
    archived("11", "B2", "2026-12-11", "14:05");
    archived("11", "C1", "2026-12-11", "08:00");
    archived("12", "Z9", "2026-12-11", "14:05");
    card("11", "A1", "ZEL", 9);
    count("11", "A1", "10:00:00", 12);

    TFsest5 w(context());
    w.show();
    int previews = 0;
    w.report().setPreview([&](const reporting::PreparedReport&, QWidget*) { ++previews; });
    auto* ok = w.findChild<QPushButton*>("Button1");
    auto* archive = w.findChild<QPushButton*>("suiButton1");
    auto* fromArchive = w.findChild<QCheckBox*>("suiCheckBox1");
    auto* list = w.findChild<QComboBox*>("suiDBLookupComboBox1");
    ok->click();
    ASSERT_TRUE(archive->isEnabled());
    EXPECT_FALSE(list->isEnabled());

    // Switching to the archive turns archiving off and enables the list of stamps.
    fromArchive->click();
    EXPECT_FALSE(archive->isEnabled());
    EXPECT_TRUE(list->isEnabled());
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
    // The weekday names are the server's own.
    EXPECT_EQ(entries, QStringList({"Pátek  11.12.2026  14:05", "Pátek  11.12.2026  08:00", "Čtvrtek  10.12.2026  09:00"}));

    // The newest by default, another when chosen; printing an archive does not enable archiving.
    ok->click();
    // Two previews: the evaluation and this archive print. With nothing chosen, the newest stamp
    // is printed, which holds B1 and B2.
    EXPECT_EQ(previews, 2);
    EXPECT_EQ(column(query("select JKPOV from tmp01sest1 order by JKPOV"), "JKPOV"), QStringList({"B1", "B2"}));
    // The third entry is 10.12.2026 09:00, whose only row is A1.
    list->setCurrentIndex(2);
    ok->click();
    EXPECT_EQ(column(query("select JKPOV from tmp01sest1"), "JKPOV"), QStringList({"A1"}));
    EXPECT_FALSE(archive->isEnabled());

    // Switching back clears the list and disables it.
    fromArchive->click();
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
}

// The close button (Button2) must drop every tmp01sest table, including tmp01sest4, which this
// test creates itself, and must do it without asking anything.
TEST_F(InventoryTest, ClosingDropsTheScratchTables) {
    count("11", "A1", "10:00:00", 1);
    {
        TFsest5 w(context());
        w.show();
        w.report().setPreview([](const reporting::PreparedReport&, QWidget*) {});
        w.findChild<QPushButton*>("Button1")->click();
        exec("CREATE TABLE tmp01sest4 (a int)");
        ASSERT_TRUE(tableExists("tmp01sest3"));
        w.findChild<QPushButton*>("Button2")->click();
    }
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    for (const char* t : {"tmp01sest1", "tmp01sest2", "tmp01sest3", "tmp01sest4"}) EXPECT_FALSE(tableExists(t)) << t;
}

} // namespace
