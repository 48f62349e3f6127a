/*
 * Exercises generateInvoice against the database through the InvoicingTest fixture. Each test
 * seeds delivery documents (dl) and their lines (dlrad), builds a request with requestFor, and
 * reads the written fakt rows back. Line totals must fall into the VAT buckets of the document's
 * year, and the total must be rounded. Refusals must leave fakt and the document's invoice mark
 * untouched. Further tests cover row order and content, the choice of the next number in a
 * centre's series, transactional rewrite of an existing invoice, and two workstations generating
 * at once over separate connections.
 */
#include "db/dberror.h"
#include "invoicing/invoicebuilder.h"
#include "invoicing/invoicegeneration.h"
#include "invoicingfixture.h"

#include <QFile>
#include <QSet>
#include <QThread>
#include <thread>

using namespace dorvik;
using invoicing::generateInvoice;
using test::InvoicingTest;

namespace {

// One document line as addLine takes it: the VAT rate in percent and the line total, which the
// fixture stores as quantity 2 at half the total.
struct Line {
    int vat;
    double total;
};

struct BucketCase {
    const char* what;
    const char* date;
    std::vector<Line> lines;
    // Expected values of SUMA_Z0, SUMA_ZN, SUMA_ZV, SUMA_ZS, SUMA_DPHN, SUMA_DPHV, SUMA_DPHS,
    // SUMA_FA, ZAOK and HALERE, in that order; HALERE is ZAOK minus SUMA_FA, so 124 - 124.1 gives
    // -0.1.
    double z0, zn, zv, zs, dphn, dphv, dphs, fa, zaok, halere;
};

TEST_F(InvoicingTest, LinesFallIntoTheBucketsOfTheirYearAndTheTotalIsRounded) {
    // The 2024 case traces the split: 100 at 12 % goes to ZN with 12 VAT and 10 at 21 % to ZV with
    // 2.1 VAT, and 124.1 rounds to 124. In 2012 the two rates are 14 and 20, and from 2015 10 %
    // fills the ZS bucket.
    const BucketCase cases[] = {
        {"2012 rates 14 and 20", "2012-06-01", {{14, 100}, {20, 200}}, 0, 100, 200, 0, 14, 40, 0, 354, 354, 0},
        {"21 % in 2014", "2014-12-31", {{21, 100}}, 0, 0, 100, 0, 0, 21, 0, 121, 121, 0},
        {"10 % from 2015 is the second reduced rate", "2015-01-01", {{10, 100}}, 0, 0, 0, 100, 0, 0, 10, 110, 110, 0},
        {"from 2024 12 % is the reduced rate", "2024-01-01", {{12, 100}, {21, 10}},
         0, 100, 10, 0, 12, 2.1, 0, 124.1, 124, 124 - 124.1},
        {"21 % and 15 %", "2023-05-05", {{21, 1000}, {15, 100}}, 0, 100, 1000, 0, 15, 210, 0, 1325, 1325, 0},
        {"half a crown rounds up", "2026-02-02", {{0, 1234.5}}, 1234.5, 0, 0, 0, 0, 0, 0, 1234.5, 1235, 0.5},
        {"a negative half rounds away from zero", "2026-02-02", {{0, -1234.5}}, -1234.5, 0, 0, 0, 0, 0, 0, -1234.5, -1235, -0.5},
        {"a document without lines", "2026-02-02", {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    // The tables are not reset between cases, so each case takes a fresh document number and gets
    // its own invoice.
    int document = 1000;
    for (const BucketCase& c : cases) {
        SCOPED_TRACE(c.what);
        ++document;
        addDocument(document, c.date);
        for (const Line& l : c.lines) addLine(document, "Zboží", l.vat, l.total);
        // The issue date is the same for every case, so the rates applied can only follow the
        // document's DATUM.
        const qint64 number = generateInvoice(db(), requestFor(document, QDate(2026, 3, 1)));
        const db::ResultSet rows = invoice(number);
        // One row per line plus the leading text row, so the document without lines still yields a
        // single row carrying zero sums.
        ASSERT_EQ(rows.rowCount(), int(c.lines.size()) + 1);
        // Every row, text rows included, repeats the invoice's sums.
        for (int r = 0; r < rows.rowCount(); ++r) {
            EXPECT_DOUBLE_EQ(rows.number(r, "SUMA_Z0"), c.z0);
            EXPECT_DOUBLE_EQ(rows.number(r, "SUMA_ZN"), c.zn);
            EXPECT_DOUBLE_EQ(rows.number(r, "SUMA_ZV"), c.zv);
            EXPECT_DOUBLE_EQ(rows.number(r, "SUMA_ZS"), c.zs);
            EXPECT_DOUBLE_EQ(rows.number(r, "SUMA_DPHN"), c.dphn);
            EXPECT_DOUBLE_EQ(rows.number(r, "SUMA_DPHV"), c.dphv);
            EXPECT_DOUBLE_EQ(rows.number(r, "SUMA_DPHS"), c.dphs);
            EXPECT_DOUBLE_EQ(rows.number(r, "SUMA_FA"), c.fa);
            EXPECT_DOUBLE_EQ(rows.number(r, "ZAOK"), c.zaok);
            EXPECT_DOUBLE_EQ(rows.number(r, "HALERE"), c.halere);
        }
    }
}

TEST_F(InvoicingTest, ARateWithoutABucketInItsYearIsRefusedAndNothingWritten) {
    const struct {
        const char* date;
        int vat;
    } cases[] = {{"2026-03-10", 15}, {"2026-03-10", 10}, {"2014-06-01", 10}, {"2012-06-01", 21}};
    int document = 3000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        ++document;
        addDocument(document, c.date);
        // A valid line comes first, so the refusal must still come from the later line; 20 %
        // stands in as the valid rate when 21 % is the rate under test, since 2012 does not accept
        // 21 %.
        addLine(document, "Cement", 21 == c.vat ? 20 : 21, 100);
        addLine(document, "Zbytek", c.vat, 50);
        try {
            generateInvoice(db(), requestFor(document, QDate(2026, 3, 12)));
            ADD_FAILURE() << "invoiced";
        } catch (const invoicing::InvoiceRefused& refused) {
            // The message names the line and the year, which is the first four characters of the
            // document date.
            EXPECT_EQ(refused.text(), QStringLiteral("Položka Zbytek má sazbu DPH %1 %, která v roce %2 neplatí. Faktura nebyla vytvořena.")
                                          .arg(c.vat)
                                          .arg(QString::fromLatin1(c.date).left(4)));
        }
        // Nothing reached fakt, and CISLOFAKT keeps the single space that addDocument wrote.
        EXPECT_EQ(count("select count(*) from fakt"), 0);
        EXPECT_EQ(invoiceMark(document), " ");
    }
}

TEST_F(InvoicingTest, RowsComeInPrintOrderWithTextsDescriptionsAndTheHeaderOnEachRow) {
    // TEXT1 and TEXT3 are set and TEXT2 is empty; the expected rows contain no row for the empty
    // text.
    addDocument(3261001, "2026-03-10 09:15:00", "11", "Podle objednávky", "", "Děkujeme");
    addLine(3261001, "Hřebík", 21, 12.5, "Ocelový", "pozinkovaný");
    // The first description is empty and the second is set, and the expected rows contain no
    // description row for this line.
    addLine(3261001, "Šroub", 12, 3, "", "bez popisu");

    const QDate issued(2026, 3, 12);
    const qint64 number = generateInvoice(db(), requestFor(3261001, issued));
    const db::ResultSet rows = invoice(number);
    QStringList texts;
    for (int r = 0; r < rows.rowCount(); ++r) texts << rows.text(r, "TEXT");
    // The order is a fixed intro naming the delivery note, then TEXT1, then each item followed by
    // its descriptions joined by a space, and TEXT3 last.
    EXPECT_EQ(texts, QStringList({"Fakturujeme Vám podle dodacího listu číslo 3261001", "Podle objednávky", "Hřebík",
                                  "Ocelový pozinkovaný", "Šroub", "Děkujeme"}));

    // The item row: 12.5 at 21 % is 2.625, half away from zero 2.63.
    EXPECT_EQ(rows.text(2, "MJ"), "ks");
    // Quantity 2 and price 6.25 come from the fixture, which stores every line as two pieces at
    // half its total.
    EXPECT_DOUBLE_EQ(rows.number(2, "MNOZSTVI"), 2);
    EXPECT_DOUBLE_EQ(rows.number(2, "CENA"), 6.25);
    EXPECT_DOUBLE_EQ(rows.number(2, "CELKEM"), 12.5);
    EXPECT_EQ(rows.integer(2, "DAN"), 21);
    EXPECT_DOUBLE_EQ(rows.number(2, "DPH"), 2.63);
    // A text row carries no line values.
    EXPECT_EQ(rows.text(3, "MJ"), "");
    EXPECT_EQ(rows.integer(3, "DAN"), 0);
    EXPECT_DOUBLE_EQ(rows.number(3, "CELKEM"), 0);

    // Header fields are repeated on every row; 62611001 splits into the series RADA 62611 and the
    // three-digit PORADOVEC 001.
    for (int r = 0; r < rows.rowCount(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(rows.integer(r, "CFAKT"), 62611001);
        EXPECT_EQ(rows.text(r, "PORADOVEC"), "001");
        EXPECT_EQ(rows.text(r, "RADA"), "62611");
        EXPECT_EQ(rows.text(r, "KS"), "0308");
        EXPECT_EQ(rows.text(r, "OBJEDNAVKA"), "OBJ-9");
        EXPECT_EQ(rows.text(r, "ICO"), "44556677");
        EXPECT_EQ(rows.text(r, "KODZAK"), "P7");
        EXPECT_EQ(rows.text(r, "DICO"), "CZ44556677");
        EXPECT_EQ(rows.text(r, "ODB1"), "Stavby Novák");
        EXPECT_EQ(rows.text(r, "ODB2"), "Brno");
        EXPECT_EQ(rows.text(r, "ODB3"), "Dlouhá 5");
        EXPECT_EQ(rows.text(r, "ODBPSC"), "60200");
        EXPECT_EQ(rows.text(r, "ODB4"), "Brno 2");
        // The due date is the issue date plus 14 days, as set by requestFor, and PLNENI is the
        // document date.
        EXPECT_EQ(rows.date(r, rows.columnIndex("SPLATNOST")), QDate(2026, 3, 26));
        EXPECT_EQ(rows.date(r, rows.columnIndex("VYSTAVENI")), issued);
        EXPECT_EQ(rows.date(r, rows.columnIndex("PLNENI")), QDate(2026, 3, 10));
        EXPECT_EQ(rows.text(r, "STREDISKO"), "11");
        EXPECT_EQ(rows.text(r, "DODACILIST"), "3261001");
        EXPECT_EQ(rows.text(r, "UHRADA"), "Převodním příkazem");
        EXPECT_EQ(rows.text(r, "DISPOZICE"), "Z-12");
        EXPECT_DOUBLE_EQ(rows.number(r, "SUMA_ZV"), 12.5);
        EXPECT_DOUBLE_EQ(rows.number(r, "SUMA_ZN"), 3);
        // 3 at 12 % is 0.36, so SUMA_FA is 12.5 + 3 + 0.36 + 2.63 = 18.49.
        EXPECT_DOUBLE_EQ(rows.number(r, "SUMA_FA"), 12.5 + 3 + 0.36 + 2.63);
    }
    // The document's CISLOFAKT now holds the invoice number as text.
    EXPECT_EQ(invoiceMark(3261001), "62611001");
    EXPECT_EQ(query("select count(*) from tmp01fakt").integer(0, 0), rows.rowCount()) << "the scratch table stays";

    // The own IČO 27354910 keeps the descriptions off the invoice.
    addDocument(3261002, "2026-03-10");
    addLine(3261002, "Hřebík", 21, 12.5, "Ocelový", "pozinkovaný");
    // With this ownIco the same line yields only the intro row and the item row.
    const db::ResultSet own = invoice(generateInvoice(db(), requestFor(3261002, issued, "27354910")));
    ASSERT_EQ(own.rowCount(), 2);
    EXPECT_EQ(own.text(1, "TEXT"), "Hřebík");
}

struct NumberCase {
    const char* what;
    int prefix;
    QDate issued;
    const char* existing; // fakt rows already there: "cfakt:centre,..."
    qint64 expected;
};

TEST_F(InvoicingTest, TheNumberContinuesTheCentresHighestInvoiceAboveTheBase) {
    // The series follows the issue year and the centre: 2013 and centre 11 start at 61311001, and
    // prefixFakt 2 yields 2061311001.
    const NumberCase cases[] = {
        {"first of the series", 0, QDate(2013, 5, 2), "", 61311001},
        {"with prefixFakt 2", 2, QDate(2013, 5, 2), "", 2061311001},
        {"next in the series", 0, QDate(2013, 5, 2), "61311001:11,61311002:11", 61311003},
        {"a later series continues", 0, QDate(2013, 5, 2), "61311004:11,62511004:11", 62511005},
        {"other centres and earlier series do not count", 0, QDate(2025, 1, 2), "62511009:12,61311044:11", 62511001},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from empty tables and its own prefix in velmo.ini, so only the rows it
        // lists exist.
        resetTables({"dl", "dlrad", "fakt"});
        writePrefix(c.prefix);
        for (const QString& row : QString::fromLatin1(c.existing).split(u',', Qt::SkipEmptyParts))
            exec(QStringLiteral("INSERT INTO fakt (CFAKT, STREDISKO) VALUES (%1, '%2')").arg(row.section(u':', 0, 0), row.section(u':', 1)));
        // The document has no lines, and a number is still assigned.
        addDocument(3261001, "2026-03-10");
        EXPECT_EQ(generateInvoice(db(), requestFor(3261001, c.issued)), c.expected);
        EXPECT_EQ(invoiceMark(3261001), QString::number(c.expected));
    }
    // After the loop a.txt holds the lookup statement of the final 2025 case, whose series base is
    // 62511000.
    QFile trace(dir.filePath("a.txt"));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_EQ(trace.readAll(), "select cfakt from fakt\n where stredisko = '11'\n and cfakt > 62511000\n order by cfakt DESC");
}

TEST_F(InvoicingTest, NumbersOutsideTheSeriesAreRefusedBeforeAnythingIsWritten) {
    struct Refusal {
        const char* centre;
        const char* existing;
        const char* says;
    } cases[] = {
        {"1234", "", "Středisko \"1234\" nelze použít v čísle faktury"},
        {"A1", "", "Středisko \"A1\" nelze použít v čísle faktury"},
        {"11", "61311999", "Řada faktur 61311 střediska 11 je vyčerpána"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.centre);
        resetTables({"dl", "fakt"});
        // Only the exhausted-series case seeds an invoice, and that row must survive the refusal.
        if (*c.existing) exec(QStringLiteral("INSERT INTO fakt (CFAKT, STREDISKO) VALUES (%1, '11')").arg(c.existing));
        addDocument(3261001, "2013-05-02", c.centre);
        addLine(3261001, "Hřebík", 21, 10);
        try {
            generateInvoice(db(), requestFor(3261001, QDate(2013, 5, 2)));
            ADD_FAILURE() << "not refused";
        } catch (const invoicing::InvoiceRefused& e) {
            // Only the start of the message is compared, so the text may continue after it.
            EXPECT_TRUE(e.text().startsWith(QString::fromUtf8(c.says))) << e.text().toStdString();
        }
        EXPECT_EQ(count("select count(*) from fakt"), *c.existing ? 1 : 0);
        EXPECT_EQ(invoiceMark(3261001), " ");
    }
}

TEST_F(InvoicingTest, ARewriteReplacesTheOldRowsAndAFailedScriptLeavesThemAll) {
    // Three old rows of the invoice to rewrite, plus one row of another invoice that must stay
    // untouched.
    exec("INSERT INTO fakt (CFAKT, STREDISKO, TEXT) VALUES (61311001, '11', 'old 1'), (61311001, '11', 'old 2'),"
         " (61311001, '11', 'old 3'), (61311002, '11', 'another invoice')");
    addDocument(3131001, "2013-05-02");
    // The document already points at 61311001, which existingNumber below asks to rewrite.
    exec("UPDATE dl SET cislofakt = '61311001' WHERE cislodokla = 3131001");
    addLine(3131001, "Nový řádek", 21, 100);
    invoicing::InvoiceRequest rewrite = requestFor(3131001, QDate(2013, 5, 3));
    rewrite.existingNumber = 61311001;

    // A statement failing inside the transaction takes the delete back with it.
    exec("CREATE TRIGGER dl_refuses BEFORE UPDATE ON dl FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    EXPECT_THROW(generateInvoice(db(), rewrite), db::DbError);
    exec("DROP TRIGGER dl_refuses");
    // All three old rows are back after the failure, and the connection is left outside any
    // transaction.
    EXPECT_EQ(count("select count(*) from fakt where cfakt = 61311001 and text like 'old%'"), 3);
    EXPECT_FALSE(db().inTransaction());

    EXPECT_EQ(generateInvoice(db(), rewrite), 61311001);
    const db::ResultSet rows = invoice(61311001);
    // The rewrite keeps the number and writes the intro plus one item row; 100 at 21 % gives
    // SUMA_FA 121.
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(1, "TEXT"), "Nový řádek");
    EXPECT_DOUBLE_EQ(rows.number(0, "SUMA_FA"), 121);
    EXPECT_EQ(count("select count(*) from fakt where cfakt = 61311002"), 1);
    EXPECT_EQ(invoiceMark(3131001), "61311001");
}

// Two workstations of one centre: each opens its own connection and scratch table.
struct Workstation {
    // A separate connection, so each generation runs in its own database session.
    db::Connection connection;
    invoicing::InvoiceRequest request;
    qint64 number = 0;
    QString error;

    explicit Workstation(invoicing::InvoiceRequest r) : request(std::move(r)) {
        connection.setSettings(test::testServerSettings());
        connection.open();
    }
    // Runs generateInvoice on a new thread that captures this, so the Workstation must outlive the
    // thread, and number and error may only be read after join. Any std::exception is stored as
    // text instead of escaping the thread.
    std::thread start() {
        return std::thread([this] {
            try {
                number = generateInvoice(connection, request);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
        });
    }
};

TEST_F(InvoicingTest, AWorkstationWaitsForTheSeriesAndTakesTheNextNumberOnceTheOtherHasCommitted) {
    addDocument(3261001, "2026-03-10");
    addLine(3261001, "Hřebík", 21, 10);
    Workstation second(requestFor(3261001, QDate(2026, 3, 12)));
    // A workstation code different from the fixture's 01.
    second.request.workstation = "02";
    // Waiting is for workstations on one server; across a cluster's nodes the commit decides.
    second.connection.setSettings(db().settings());
    second.connection.open();

    // This connection stands for a workstation in the middle of writing 62611001.
    exec("START TRANSACTION");
    // Holds the cislovani row of series fakt.11 and an uncommitted 62611001 in an open
    // transaction, so the second workstation's update of that row has to block until COMMIT.
    exec("INSERT INTO cislovani (RADA, ZAPISU) VALUES ('fakt.11', 1) ON DUPLICATE KEY UPDATE ZAPISU = ZAPISU + 1");
    exec("INSERT INTO fakt (CFAKT, STREDISKO, TEXT) VALUES (62611001, '11', 'first workstation')");
    std::thread t = second.start();
    bool waiting = false;
    // Polls up to 100 times at 20 ms, about two seconds, for another session running the cislovani
    // insert, which shows that it is blocked.
    for (int i = 0; i < 100 && !waiting; ++i, QThread::msleep(20))
        waiting = count("select count(*) from information_schema.processlist where info like 'INSERT INTO cislovani%'"
                        " and id <> connection_id()") > 0;
    EXPECT_TRUE(waiting) << "the second workstation did not wait for the series";
    exec("COMMIT");
    t.join();

    EXPECT_EQ(second.error, "");
    // After the commit the waiting workstation sees 62611001 and takes 62611002, whose intro and
    // item make two rows.
    EXPECT_EQ(second.number, 62611002);
    EXPECT_EQ(count("select count(*) from fakt where cfakt = 62611001"), 1);
    EXPECT_EQ(count("select count(*) from fakt where cfakt = 62611002"), 2);
}

TEST_F(InvoicingTest, TwoWorkstationsAtOnceGetTwoNumbersAndWholeInvoices) {
    // Five rounds, since a race may not show on every run.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        resetTables({"dl", "dlrad", "fakt"});
        addDocument(3261001, "2026-03-10");
        addDocument(3261002, "2026-03-10");
        for (int i = 0; i < 3; ++i) addLine(3261001, "A", 21, 10);
        for (int i = 0; i < 5; ++i) addLine(3261002, "B", 21, 10);
        Workstation a(requestFor(3261001, QDate(2026, 3, 12)));
        Workstation b(requestFor(3261002, QDate(2026, 3, 12)));
        a.request.workstation = "02";
        b.request.workstation = "03";
        std::thread ta = a.start();
        std::thread tb = b.start();
        ta.join();
        tb.join();
        EXPECT_EQ(a.error + b.error, "");
        // Either workstation may win, but together they must hold exactly the first two numbers of
        // series 62611.
        EXPECT_EQ(QSet<qint64>({a.number, b.number}), QSet<qint64>({62611001, 62611002}));
        // Three lines plus the intro make 4 rows and five lines plus the intro make 6, so no rows
        // were mixed between the two invoices.
        EXPECT_EQ(invoice(a.number).rowCount(), 4);
        EXPECT_EQ(invoice(b.number).rowCount(), 6);
        EXPECT_EQ(invoiceMark(3261001), QString::number(a.number));
        EXPECT_EQ(invoiceMark(3261002), QString::number(b.number));
    }
}

} // namespace
