/*
 * Tests of the revenue reports over a receipts table. Each report kind is a list of SQL steps that
 * fill temporary tables named tmp01trz1 to tmp01trz3, followed by one final select. runReport
 * replays them directly. The window TFtrzby1 runs the same request from its date, centre, item and
 * kind controls. It hands the prepared report to a preview hook that the tests replace to write a
 * PDF, and on closing it drops its temporary tables. The seed writes receipt lines whose header
 * totals repeat on each line.
 */
#include "text/cp1250.h"
#include "db/sqltext.h"
#include "receipts/revenuesql.h"
#include "receipts/tftrzby1.h"
#include "reporting/layout/preparedreport.h"
#include "support/files.h"
#include "support/printout.h"
#include "support/typing.h"
#include "support/windowtest.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <tuple>

using namespace dorvik;
using receipts::RevenueKind;
using receipts::TFtrzby1;

namespace {

const QDate day1(2013, 9, 10);
const QDate day2(2013, 9, 11);

// Receipts of cost centres 11 and 12 on 10 and 11 September 2013.
class RevenueTest : public test::WindowDbTest {
protected:
    void SetUp() override {
        WindowDbTest::SetUp();
        resetTables({"uctenky", "uctenkynakl", "seznam", "zakarty", "strediska"});
        // Temporary tables of earlier runs are dropped so that tableExists checks see only this
        // test's work.
        for (const char* t : {"trz1", "trz2", "trz3"}) exec(QStringLiteral("DROP TABLE IF EXISTS tmp01%1").arg(t));
    }

    // One receipt line. Any VAT rate other than 21 is counted in the z5/d5 columns. card fills
    // cislokarty and kind fills povaha.
    struct Line {
        const char* code;
        double amount;   // CENAR, VAT included
        int vat = 21;
        double discount = 0;
        const char* card = "";
        const char* kind = "";
    };
    // One receipt; its header values (total, bases and VAT by rate) repeat on each line.
    void receipt(int number, const char* centre, const char* time, const char* payment, const QList<Line>& lines) {
        // Bases and VAT are summed by rate: 121 at 21 % gives base 100 and VAT 21, and 112 at 12 %
        // gives 100 and 12.
        double total = 0, z5 = 0, d5 = 0, z23 = 0, d23 = 0;
        for (const Line& l : lines) {
            total += l.amount;
            const double base = l.amount * 100 / (100 + l.vat);
            (l.vat == 21 ? z23 : z5) += base;
            (l.vat == 21 ? d23 : d5) += l.amount - base;
        }
        // id2 numbers the lines of a receipt from 1.
        int order = 0;
        // soucetuzao is the total rounded to whole crowns, and cenar0 is the price before discount
        // (amount + discount).
        for (const Line& l : lines)
            exec(QStringLiteral("INSERT INTO uctenky (cisuctenky, id2, stredisko, datum, typplatby, soucetu, soucetuzao, z5, d5, z23, d23,"
                                " jkpov, nazev, mnoz, CENAR, DPH, sleva, cenar0, cislokarty, povaha)"
                                " VALUES (%1, %2, '%3', '%4', '%5', %6, %7, %8, %9, %10, %11, '%12', 'Zboží', 1, %13, %14, %15, %16, '%17', '%18')")
                     .arg(number)
                     .arg(++order)
                     .arg(QLatin1String(centre), QLatin1String(time), QString::fromUtf8(payment))
                     .arg(db::sqlNumber(total), db::sqlNumber(std::round(total)), db::sqlNumber(z5), db::sqlNumber(d5), db::sqlNumber(z23),
                          db::sqlNumber(d23), QLatin1String(l.code), db::sqlNumber(l.amount))
                     .arg(l.vat)
                     .arg(db::sqlNumber(l.discount), db::sqlNumber(l.amount + l.discount), QLatin1String(l.card), QLatin1String(l.kind)));
    }
    // Two cost centres selling on two days; receipt 1 has three lines.
    void twoCentresTwoDays() {
        // Receipt 1 totals 121 + 112 + 60.5 = 293.5, over both rates.
        receipt(1, "11", "2013-09-10 08:00:00", "hotově", {{"A1", 121}, {"B1", 112, 12}, {"C1", 60.5}});
        receipt(2, "11", "2013-09-10 18:30:00", "karta", {{"B1", 56, 12}});
        receipt(3, "12", "2013-09-10 09:00:00", "hotově", {{"A1", 242}});
        receipt(4, "11", "2013-09-11 10:00:00", "hotově", {{"C1", 12.1}});
        receipt(5, "12", "2013-09-11 11:00:00", "hotově", {{"A1", 121}});
        receipt(6, "12", "2013-09-11 23:59:59", "hotově", {{"B1", 11.2, 12}});
    }

    // By default the request covers both days and every centre for workstation "01".
    receipts::RevenueRequest request(RevenueKind kind, QDate from = day1, QDate to = day2, const QString& centre = {}, const QString& code = {}) {
        return {QStringLiteral("01"), kind, from, to, centre, code};
    }
    // The steps run in order before the final select, as the window itself does.
    db::ResultSet runReport(const receipts::RevenueRequest& r) {
        for (const auto& step : receipts::revenueSteps(r)) exec(step.sql);
        return query(receipts::revenueFinalSelect(r));
    }
    static QStringList column(const db::ResultSet& rs, const QString& name) {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) out << rs.text(r, name);
        return out;
    }
    static double total(const db::ResultSet& rs, const QString& name) {
        double sum = 0;
        for (int r = 0; r < rs.rowCount(); ++r) sum += rs.number(r, name);
        return sum;
    }
    bool tableExists(const QString& name) { return query(QStringLiteral("SHOW TABLES LIKE '%1'").arg(name)).rowCount() > 0; }
    common::RegisterContext context(bool centrum = true) { return {db(), settings, "11", "12345678", centrum, {}, -1}; }

    // Runs the window's chosen kind over 10.-11.09.2013 and returns the prepared report; its PDF goes to `pdf`.
    reporting::PreparedReport print(TFtrzby1& w, int kind, const QString& pdf) {
        w.findChild<QDateEdit*>("DateEdit1")->setDate(day1);
        w.findChild<QDateEdit*>("DateEdit2")->setDate(day2);
        // The kind's number is used as the index of its radio button in RadioGroup1.
        w.findChild<QGroupBox*>("RadioGroup1")->findChildren<QRadioButton*>().at(kind)->click();
        reporting::PreparedReport printed;
        // The preview hook keeps a copy of the report and writes its PDF instead of showing it.
        w.report().setPreview([&](const reporting::PreparedReport& report, QWidget*) {
            printed = report;
            reporting::writePdf(report, pdf);
        });
        w.findChild<QPushButton*>("Button1")->click();
        EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
        return printed;
    }
    // The printed line that begins with `head` (spaces simplified).
    static QString lineOf(const QString& text, const QString& head) {
        // simplified() collapses runs of spaces, so columns of the PDF text compare as
        // single-spaced words.
        for (const QString& line : text.split('\n'))
            if (line.simplified().startsWith(head)) return line.simplified();
        return {};
    }

};

TEST_F(RevenueTest, AReceiptCountsOnceWithItsWholeTotalAlsoUnderAnItemFilter) {
    twoCentresTwoDays();
    const struct {
        RevenueKind kind;
        QString code;
        double expected;
    } cases[] = {
        {RevenueKind::PaymentKinds, {}, 293.5 + 56 + 242 + 12.1 + 121 + 11.2},
        {RevenueKind::DaysPaymentKinds, {}, 293.5 + 56 + 242 + 12.1 + 121 + 11.2},
        {RevenueKind::VatRecapitulation, {}, 293.5 + 56 + 242 + 12.1 + 121 + 11.2},
        // Receipts with C1: 1 (whole) and 4.
        {RevenueKind::PaymentKinds, "C1", 293.5 + 12.1},
        {RevenueKind::DaysPaymentKinds, "C1", 293.5 + 12.1},
        {RevenueKind::VatRecapitulation, "C1", 293.5 + 12.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(c.kind)).arg(c.code).toStdString());
        const db::ResultSet rs = runReport(request(c.kind, day1, day2, {}, c.code));
        // Bases plus VAT over all rows give back the gross totals of the receipts counted.
        EXPECT_NEAR(total(rs, "zakl23") + total(rs, "dph23") + total(rs, "zakl5") + total(rs, "dph5"), c.expected, 0.001);
    }
    // Per payment kind and cost centre.
    const db::ResultSet byKind = runReport(request(RevenueKind::PaymentKinds));
    // Rows go by centre, then by payment kind; centre 12 was paid in cash only.
    EXPECT_EQ(column(byKind, "stredisko"), QStringList({"11", "11", "12"}));
    EXPECT_EQ(column(byKind, "typplatby"), QStringList({"hotově", "karta", "hotově"}));
    const db::ResultSet byDay = runReport(request(RevenueKind::DaysPaymentKinds, day1, day2, "11"));
    // For centre 11: cash and card on the 10th, cash on the 11th.
    EXPECT_EQ(column(byDay, "datumu"), QStringList({"2013-09-10", "2013-09-10", "2013-09-11"}));
}

TEST_F(RevenueTest, VatRecapitulationHasOneRowPerCentreAndDayWithItsReceiptRange) {
    twoCentresTwoDays();
    const db::ResultSet rs = runReport(request(RevenueKind::VatRecapitulation));
    // The key is the centre followed by the date as yymmdd: 11 and 2013-09-10 give 11130910.
    EXPECT_EQ(column(rs, "cisuctenky"), QStringList({"11130910", "11130911", "12130910", "12130911"}));
    // cisuod and cisudo are the lowest and highest receipt number of that centre and day, e.g.
    // receipts 5 and 6 for centre 12 on the 11th.
    EXPECT_EQ(column(rs, "cisuod"), QStringList({"1", "4", "3", "5"}));
    EXPECT_EQ(column(rs, "cisudo"), QStringList({"2", "4", "3", "6"}));
    // Centre 11 on the 10th at 12 %: 112 + 56 give bases 100 + 50 and VAT 12 + 6. At 21 %, 121 +
    // 60.5 give 100 + 50 and 21 + 10.5.
    EXPECT_NEAR(rs.number(0, "zakl5"), 150, 0.001);
    EXPECT_NEAR(rs.number(0, "dph5"), 18, 0.001);
    EXPECT_NEAR(rs.number(0, "zakl23"), 150, 0.001);
    EXPECT_NEAR(rs.number(0, "dph23"), 31.5, 0.001);
}

TEST_F(RevenueTest, ProfitCountsTheCostsOfTheWholeToDate) {
    twoCentresTwoDays();
    const char* costs[][2] = {{"2013-09-09 23:59:59", "1"},   // before
                              {"2013-09-10 00:00:00", "10"},  // the from-date
                              {"2013-09-10 15:00:00", "20"},  // the to-date, afternoon
                              {"2013-09-11 00:00:00", "40"}}; // after
    for (const auto& c : costs)
        exec(QStringLiteral("INSERT INTO uctenkynakl (STREDISKO, DATUM, JKPOV, MNOZ, CENAR) VALUES ('11', '%1', 'A1', 1, %2)")
                 .arg(QLatin1String(c[0]), QLatin1String(c[1])));
    // Only the 10th is asked: a cost at 00:00 of the from-date and one at 15:00 of the to-date
    // count (10 + 20 = 30). The costs just before midnight on the 9th and at 00:00 on the 11th do
    // not.
    const db::ResultSet rs = runReport(request(RevenueKind::Profit, day1, day1));
    ASSERT_EQ(column(rs, "stredisko"), QStringList({"11", "12"}));
    // soucetu is the revenue without VAT: bases 100 + 100 + 50 of receipt 1 and 50 of receipt 2.
    EXPECT_NEAR(rs.number(0, "soucetu"), 100 + 100 + 50 + 50, 0.001);
    EXPECT_DOUBLE_EQ(rs.number(0, "cenar"), 30);
    // Centre 12 has no cost rows, so its cost stays NULL and beznakl marks it with 1.
    EXPECT_TRUE(rs.isNull(1, "cenar"));
    EXPECT_EQ(column(rs, "beznakl"), QStringList({"0", "1"}));
}

// Centre 12 sold but nothing of it was written off: its cost is unknown, so is its margin.
TEST_F(RevenueTest, ProfitOfACentreWithoutWrittenOffCostPrintsNoMarginAndTheWholeCaveat) {
    twoCentresTwoDays();
    // Centre 11 is given a cost of 150; centre 12 gets none.
    exec("INSERT INTO uctenkynakl (STREDISKO, DATUM, JKPOV, MNOZ, CENAR) VALUES ('11', '2013-09-10 08:00:00', 'A1', 1, 150)");
    TFtrzby1 w(context());
    w.show();
    const QString pdf = dir.filePath("trz6.pdf");
    const reporting::PreparedReport printed = print(w, int(RevenueKind::Profit), pdf);
    // With DORVIK_KEEP_PDF set, the PDF is also copied there to be looked at.
    if (qEnvironmentVariableIsSet("DORVIK_KEEP_PDF")) QFile::copy(pdf, qEnvironmentVariable("DORVIK_KEEP_PDF") + "/trz6.pdf");
    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(test::cutTexts(printed).isEmpty()) << test::cutTexts(printed).join('\n').toStdString();
    EXPECT_TRUE(text.simplified().contains(QString::fromUtf8("dosud neodepsané prodeje jsou bez nákladů."))) << text.toStdString();
    // 11: 310 revenue without VAT, 150 cost, 160 profit, 51,61 %.
    EXPECT_EQ(lineOf(text, "11"), QString::fromUtf8("11 310,00 150,00 160,00 51,61"));
    EXPECT_EQ(lineOf(text, "12"), QString::fromUtf8("12 * 310,00 bez nákladů – –"));
    EXPECT_FALSE(text.contains("100,00")) << text.toStdString();
    // The totals count profit and margin of the centres with a cost only, and say so.
    EXPECT_EQ(lineOf(text, "Celkem"), QString::fromUtf8("Celkem 620,00 150,00 160,00 51,61"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("* bez nákladů:"))) << text.toStdString();
}

TEST_F(RevenueTest, HeadingNamesTheCostCentreAndHowTheItemFilterCounts) {
    twoCentresTwoDays();
    TFtrzby1 w(context());
    w.show();
    // suiEdit2 holds the cost centre and suiEdit3 the item code.
    w.findChild<QLineEdit*>("suiEdit2")->setText("11");
    w.findChild<QLineEdit*>("suiEdit3")->setText("C1");
    const struct {
        RevenueKind kind;
        const char* heading;
    } cases[] = {
        {RevenueKind::PaymentKinds, "středisko 11, účtenky obsahující položku C1"},
        {RevenueKind::VatRecapitulation, "středisko 11, účtenky obsahující položku C1"},
        {RevenueKind::LinesReceipts, "středisko 11, položka C1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const QString pdf = dir.filePath(QStringLiteral("kind%1.pdf").arg(int(c.kind)));
        // The same window is printed again for each kind; print() sets the dates and the kind anew
        // every time.
        print(w, int(c.kind), pdf);
        const QString text = test::pdfText(pdf);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.heading))) << text.toStdString();
    }
    if (qEnvironmentVariableIsSet("DORVIK_KEEP_PDF")) QFile::copy(dir.filePath("kind0.pdf"), qEnvironmentVariable("DORVIK_KEEP_PDF") + "/trz1-filtered.pdf");
    w.findChild<QLineEdit*>("suiEdit2")->clear();
    w.findChild<QLineEdit*>("suiEdit3")->clear();
    // With both fields cleared, the heading names all centres.
    print(w, int(RevenueKind::PaymentKinds), dir.filePath("all.pdf"));
    EXPECT_TRUE(test::pdfText(dir.filePath("all.pdf")).contains(QString::fromUtf8("všechna střediska")));
}

// The machine may speak English; the printout does not.
TEST_F(RevenueTest, ReceiptLinesPrintTheirPeriodInCzechUnderAnEnglishLocale) {
    twoCentresTwoDays();
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TFtrzby1 w(context());
    w.show();
    print(w, int(RevenueKind::ReceiptsLines), dir.filePath("trz3.pdf"));
    // The old default locale is put back right after the run, so later tests do not print in
    // English.
    QLocale::setDefault(before);
    const QString period = lineOf(test::pdfText(dir.filePath("trz3.pdf")), QString::fromUtf8("Období"));
    const QLocale czech(QLocale::Czech);
    EXPECT_EQ(period, QString::fromUtf8("Období %1 – %2").arg(czech.toString(day1, QLocale::ShortFormat), czech.toString(day2, QLocale::ShortFormat)));
    EXPECT_FALSE(period.contains("Sep")) << period.toStdString();
}

TEST_F(RevenueTest, AReversedPeriodIsRefusedAndARunKeepsTheWindowsSize) {
    twoCentresTwoDays();
    TFtrzby1 w(context());
    w.show();
    QCoreApplication::processEvents();
    // The size is taken after pending events, once the window has settled.
    const QSize before = w.size();
    auto* ok = w.findChild<QPushButton*>("Button1");
    const QPoint okAt = ok->mapTo(&w, QPoint());
    // Measured while the report shows: the bar and "Generace sestavy" are up then.
    QSize during;
    QPoint okDuring;
    // The hook runs in the middle of the run, while the progress bar and its label are up.
    w.report().setPreview([&](const reporting::PreparedReport&, QWidget*) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.findChild<QLabel*>("Label5")->isVisible());
        during = w.size();
        okDuring = ok->mapTo(&w, QPoint());
    });
    ok->click();
    EXPECT_EQ(during, before);
    EXPECT_EQ(okDuring, okAt);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.size(), before);

    w.findChild<QDateEdit*>("DateEdit1")->setDate(day2);
    w.findChild<QDateEdit*>("DateEdit2")->setDate(day1);
    int previews = 0;
    w.report().setPreview([&](const reporting::PreparedReport&, QWidget*) { ++previews; });
    w.findChild<QPushButton*>("Button1")->click();
    // A from-date after the to-date stops the run before any report is made.
    EXPECT_EQ(previews, 0);
    ASSERT_EQ(prompter.asked.size(), 1);
    // The refusal quotes the from-date as typed, 11.09.2013.
    EXPECT_TRUE(prompter.lastText().contains("11.09.2013")) << prompter.lastText().toStdString();
    EXPECT_FALSE(w.findChild<QProgressBar*>("suiProgressBar1")->isVisible());
    EXPECT_EQ(w.size(), before);
}

TEST_F(RevenueTest, CardDiscountsGroupUnderZTheEmptyKindOrTheLinesOwn) {
    // Centre 11 belongs to IČO 27000001, the same as card 20900001, so that card's discounts are
    // grouped under Z.
    exec("INSERT INTO strediska (STREDISKO, ICO) VALUES ('11', '27000001')");
    exec("INSERT INTO zakarty (CISLOKARTY, ICO, NAZEVPODNI, SLEVA) VALUES ('20900001', '27000001', 'Naše prodejna', 10),"
         " ('20900002', '44000002', 'Stavby Novák', 5)");
    receipt(1, "11", "2013-09-10 08:00:00", "hotově",
            {{"A1", 90, 21, 10, "20900001"}, {"B1", 95, 21, 5, "20900002"}, {"C1", 100}, {"D1", 48, 21, 2, "20999999", "K"}});
    receipt(2, "11", "2013-09-10 09:00:00", "hotově", {{"A1", 19, 21, 1, "20900002"}, {"E1", 9, 21, 1, "", "K"}});
    const db::ResultSet rs = runReport(request(RevenueKind::CardDiscounts, day1, day1));
    // Card 20900002 sums A1 on both receipts: discount 5 + 1, price 95 + 19, before discount 100 +
    // 20. Kind K keeps a row for the empty card and one for the unknown card. C1, with no
    // discount, card or kind, gives no row.
    EXPECT_EQ(column(rs, "povaha"), QStringList({"", "K", "K", "Z"}));
    EXPECT_EQ(column(rs, "cislokarty"), QStringList({"20900002", "", "20999999", "20900001"}));
    EXPECT_EQ(column(rs, "popis2"), QStringList({"Stavby Novák", "", "", "Naše prodejna"}));
    EXPECT_EQ(column(rs, "sleva"), QStringList({"6", "1", "2", "10"}));
    EXPECT_EQ(column(rs, "cenar"), QStringList({"114", "9", "48", "90"}));
    EXPECT_EQ(column(rs, "cenar0"), QStringList({"120", "10", "50", "100"}));
}

TEST_F(RevenueTest, EveryKindRunsAndAFromDateAfterTheToDateFindsNothing) {
    twoCentresTwoDays();
    for (int kind = 0; kind <= int(RevenueKind::CardDiscounts); ++kind) {
        SCOPED_TRACE(kind);
        const int rows = runReport(request(RevenueKind(kind), day1, day2, "11")).rowCount();
        // The seed of twoCentresTwoDays has no discounts, so this kind alone may be empty.
        if (RevenueKind(kind) != RevenueKind::CardDiscounts) {
            EXPECT_GT(rows, 0);
        }
        // A reversed period finds nothing for every kind.
        EXPECT_EQ(runReport(request(RevenueKind(kind), day2, day1)).rowCount(), 0);
    }
    // By receipt: lines A1, B1, C1 of receipt 1, then B1 of receipt 2.
    EXPECT_EQ(column(runReport(request(RevenueKind::ReceiptsLines, day1, day1, "11")), "jkpov"), QStringList({"A1", "B1", "C1", "B1"}));
    // By item: A1 on 1, B1 on 1 and 2, then C1 on 1.
    EXPECT_EQ(column(runReport(request(RevenueKind::LinesReceipts, day1, day1, "11")), "cisuctenky"), QStringList({"1", "1", "2", "1"}));
    EXPECT_EQ(column(runReport(request(RevenueKind::Receipts, day1, day2, "12")), "cisuctenky"), QStringList({"3", "5", "6"}));
}

TEST_F(RevenueTest, WindowStartsAtTodayShowsTheKindsTemplateAndDropsItsTablesOnClosing) {
    twoCentresTwoDays();
    {
        TFtrzby1 w(context());
        w.show();
        w.findChild<QDateEdit*>("DateEdit1")->setDate(day1);
        w.findChild<QDateEdit*>("DateEdit2")->setDate(day2);
        // Kind 7 uses the template fr3/trz7.fr3.
        w.findChild<QGroupBox*>("RadioGroup1")->findChildren<QRadioButton*>().at(7)->click();
        QString pdf;
        w.report().setPreview([&](const reporting::PreparedReport& report, QWidget*) {
            pdf = dir.filePath("trz7.pdf");
            reporting::writePdf(report, pdf);
        });
        w.findChild<QPushButton*>("Button1")->click();
        EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
        EXPECT_EQ(w.report().templatePath().section('/', -2), "fr3/trz7.fr3");
        // The window also writes its final select to a.txt in CP1250, and it must match the
        // request's own select.
        EXPECT_EQ(text::fromCp1250(test::readAll(dir.filePath("a.txt"))),
                  receipts::revenueFinalSelect(w.request()));
        const QString text = test::pdfText(pdf);
        EXPECT_TRUE(text.contains("10.09.2013")) << text.toStdString();
        EXPECT_TRUE(text.contains("11.09.2013")) << text.toStdString();
        EXPECT_TRUE(tableExists("tmp01trz1"));
        EXPECT_TRUE(tableExists("tmp01trz2"));
        // tmp01trz3 is made by hand, so the test can show that closing drops it even when this
        // kind did not create it.
        exec("CREATE TABLE tmp01trz3 (a int)");
        w.findChild<QPushButton*>("Button2")->click();
        EXPECT_FALSE(w.isVisible());
    }
    // Once the window is gone, none of its three tables is left.
    for (const char* t : {"tmp01trz1", "tmp01trz2", "tmp01trz3"}) EXPECT_FALSE(tableExists(t)) << t;

    TFtrzby1 again(context());
    again.show();
    // A new window starts at today, not at the dates of the last one.
    EXPECT_EQ(again.findChild<QDateEdit*>("DateEdit1")->date(), QDate::currentDate());
    EXPECT_EQ(again.findChild<QDateEdit*>("DateEdit2")->date(), QDate::currentDate());
}

TEST_F(RevenueTest, TextTheDatabaseCannotHoldIsRefusedAndARefusedRunPutsTheBarBack) {
    twoCentresTwoDays();
    TFtrzby1 w(context());
    w.show();
    auto* code = w.findChild<QLineEdit*>("suiEdit3");
    code->setText("A1");
    // The paste is refused naming the JKP field, and the earlier "A1" stays.
    test::pasteOver(code, QString::fromUtf8("B😀"));
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(prompter.lastText().contains("JKP")) << prompter.lastText().toStdString();
    EXPECT_EQ(code->text(), "A1");

    // Set behind the field's back, the run refuses it; the bar and its label are as before the run.
    auto* bar = w.findChild<QProgressBar*>("suiProgressBar1");
    auto* label = w.findChild<QLabel*>("Label5");
    const auto state = [&] { return std::tuple(bar->isVisible(), bar->value(), label->isVisible(), label->text()); };
    const auto before = state();
    // setText bypasses the paste check, so only the run itself can catch the text.
    code->setText(QString::fromUtf8("A1😀"));
    w.findChild<QPushButton*>("Button1")->click();
    // The refusal says nothing was written, and the bar and its label look as they did before the
    // click.
    EXPECT_TRUE(prompter.lastText().contains(QString::fromUtf8("Nic nebylo zapsáno"))) << prompter.lastText().toStdString();
    EXPECT_EQ(state(), before);
}

} // namespace
