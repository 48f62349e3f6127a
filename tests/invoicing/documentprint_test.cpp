/*
 * Prints issue documents and invoices through the real report runner and the shipped templates,
 * with the preview replaced by a callback. That callback writes the prepared report to a PDF and
 * reads its text back for the checks. The fixture works in a temporary directory and stores three
 * delivery notes; insertInvoice adds one four-row invoice. The tests cover template choice by IČO
 * and layout, the designer switch, the temporary invoice table that exists only during a print,
 * tax rates by year, spreadsheet export, the QR payment code and its notices, and ISDOC export
 * from the preview.
 */
#include "invoicing/documentprint.h"

#include "common/installation.h"
#include "db/resultset.h"
#include "invoicing/isdoc.h"
#include "invoicing/paymentfunction.h"
#include "reporting/screens/previewwindow.h"
#include "reporting/screens/reportrunner.h"
#include "reporting/screens/spreadsheetexport.h"
#include "support/dbfixture.h"
#include "support/files.h"
#include "support/savedialog.h"
#include "support/xlsx.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>

namespace dorvik::invoicing {
namespace {

// Prints go through the real runner and the shipped templates; the preview is replaced by
// a PDF whose text pdftotext reads back.
class DocumentPrint : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Registered in every SetUp, before any print runs.
        registerPaymentFunction();
        previousDir = QDir::currentPath();
        // Files a print writes under a relative name, such as a.txt, land in the temporary
        // directory and vanish with it.
        QDir::setCurrent(dir.path());
        resetTables({"dl", "dlrad", "strediska", "fakt"});
        exec("INSERT INTO strediska (STREDISKO, ICO, DIC, FIRMA, ADR2, ADR3, ADR4, BANKA, UCET, OBRE) VALUES"
             " ('11', '27354911', 'CZ27354911', 'Tarvik s.r.o.', 'Vídeňská 12', '639 00 Brno', 'Česká republika',"
             " 'Komerční banka', '123456789/0100', 'Zapsáno v OR u KS v Brně, oddíl C, vložka 4711')");
        // 11000123 has two lines, 11000124 has none, and 11000125 has a four-character-short IČO
        // and a single 0 % line.
        exec("INSERT INTO dl (CISLODOKLA, STREDISKO, DATUM, ICO, NAZEVPODNI, ULICECISLO, PSC, POSTA, DIC) VALUES"
             " (11000123, '11', '2024-03-05 10:00:00', '44556677', 'Stavby Novák', 'Dlouhá 5', '60200', 'Brno', 'CZ44556677'),"
             " (11000124, '11', '2024-03-06 10:00:00', '44556677', 'Stavby Novák', '', '', '', ''),"
             " (11000125, '11', '2024-03-07 10:00:00', '5', 'Dílna', '', '', '', '')");
        exec("INSERT INTO dlrad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR, PC, PCR, DPH) VALUES"
             " (11000123, '11', 'A100', 'Cement 25 kg', 'ks', 4, 90, 360, 120.5, 482, 21),"
             " (11000123, '11', 'B200', 'Písek praný', 't', 1.5, 400, 600, 500, 750, 21),"
             " (11000125, '11', 'A100', 'Cement 25 kg', 'ks', 2, 90, 180, 90, 180, 0)");
    }
    void TearDown() override { QDir::setCurrent(previousDir); }

    // Runs a print and returns the PDF text of what the preview would have shown.
    QString printed(const std::function<void(reporting::ReportRunner&)>& print, const QStringList& args = {"dorvik"}) {
        reporting::ReportRunner runner(nullptr, args);
        QString text;
        // Replaces the preview window: counts the call, keeps the runner's source and the report,
        // and runs onPreview while the print is still under way.
        runner.setPreview([&](const reporting::PreparedReport& report, QWidget*) {
            ++previews;
            shownSource = runner.source();
            shownReport = report;
            reporting::writePdf(report, dir.filePath("out.pdf"));
            text = test::pdfText(dir.filePath("out.pdf"));
            if (onPreview) onPreview();
        });
        print(runner);
        // Read after the print, when the runner has settled on a template.
        lastTemplate = runner.templatePath();
        return text;
    }
    // Invoice 1100001 of delivery note 11000123: a text line, two items at two rates, a closing text.
    void insertInvoice() {
        // The totals add up: 1000 + 210 + 100 + 15 = 1325, with no rounding (HALERE 0).
        const char* header = "CFAKT, STREDISKO, ICO, DICO, ODB1, ODB2, ODB3, ODB4, ODBPSC, VYSTAVENI, PLNENI, SPLATNOST, UHRADA, KS, DODACILIST,"
                             " SUMA_ZV, SUMA_DPHV, SUMA_ZN, SUMA_DPHN, SUMA_FA, ZAOK, HALERE";
        const char* values = "1100001, '11', '44556677', 'CZ44556677', 'Stavby Novák', 'Dlouhá 5', '', 'Brno', '60200', '2024-03-05',"
                             " '2024-03-05', '2024-03-19', 'převodem', '0308', '11000123', 1000, 210, 100, 15, 1325, 1325, 0";
        // Four rows sharing one header: a text, two items at 21 % and 15 %, and a closing text,
        // with quantity 0 on both texts.
        exec(QString("INSERT INTO fakt (TEXT, MJ, MNOZSTVI, CENA, CELKEM, DAN, %1) VALUES"
                     " ('Fakturujeme Vám dodávku dle dodacího listu 11000123', '', 0, 0, 0, 0, %2),"
                     " ('Cement 25 kg', 'ks', 10, 100, 1000, 21, %2),"
                     " ('Písek praný', 't', 1, 100, 100, 15, %2),"
                     " ('Děkujeme za Vaši objednávku.', '', 0, 0, 0, 0, %2)")
                 .arg(header, values));
    }
    bool tableExists(const QString& name) { return query("SHOW TABLES LIKE '" + name + "'").rowCount() > 0; }

    QTemporaryDir dir;
    QString previousDir;
    QString lastTemplate;
    int previews = 0;
    reporting::ReportSource shownSource;
    reporting::PreparedReport shownReport;
    std::function<void()> onPreview;
};

TEST(DocumentTemplate, ChoiceByIcoAndLayout) {
    const struct {
        const char* ico;
        int layout;
        const char* expected;
    } cases[] = {
        {"", 2, "fr3/vydv1.fr3"},  {"123", 2, "fr3/vydv1.fr3"},   {"123", 1, "fr3/vydv1.fr3"},
        {"1234", 2, "fr3/vyd2.fr3"}, {"1234", 1, "fr3/vyd1.fr3"}, {"44556677", 0, "fr3/vyd1.fr3"},
    };
    for (const auto& c : cases) EXPECT_EQ(issueDocumentTemplate(c.ico, c.layout), c.expected) << c.ico << " " << c.layout;
}

TEST_F(DocumentPrint, IssueDocumentShowsNumberItemsAndTotal) {
    const QString text = printed([&](reporting::ReportRunner& r) { printIssueDocument(db(), r, "11000123", 1); });
    EXPECT_TRUE(lastTemplate.endsWith("fr3/vyd1.fr3"));
    // 4 × 120.50 = 482,00, plus 750,00 for the sand, is the total 1 232,00 in Czech number format.
    for (const char* expected : {"11000123", "05.03.2024", "Tarvik s.r.o.", "Stavby Novák", "44556677", "Cement 25 kg",
                                 "Písek praný", "120,50", "482,00", "750,00", "1 232,00", "Převzato dne, čas", "SPZ", "Jméno, podpis"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(DocumentPrint, DocumentsWithoutLinesOrWithoutNumber) {
    // A document without lines still yields one row, with NULL line fields.
    const db::ResultSet rows = query(issueDocumentStatement("11000124"));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_TRUE(rows.isNull(0, "JKPOV"));
    EXPECT_EQ(rows.text(0, "ICO"), "44556677") << "the document's own IČO under the plain name";
    QString text = printed([&](reporting::ReportRunner& r) { printIssueDocument(db(), r, "11000124", 2); });
    EXPECT_TRUE(lastTemplate.endsWith("fr3/vyd2.fr3"));
    EXPECT_TRUE(text.contains("11000124"));
    // The single row without lines is still counted as one item.
    EXPECT_TRUE(text.contains(QString::fromUtf8("Počet položek: 1")));

    // An empty number matches no rows, so the IČO is empty and vydv1 is chosen; the preview still
    // runs, making two previews.
    text = printed([&](reporting::ReportRunner& r) { printIssueDocument(db(), r, "", 2); });
    EXPECT_TRUE(lastTemplate.endsWith("fr3/vydv1.fr3")) << "no rows: empty IČO";
    EXPECT_EQ(previews, 2);

    // IČO '5' is shorter than four characters, so vydv1; 2 × 90 = 180,00.
    text = printed([&](reporting::ReportRunner& r) { printIssueDocument(db(), r, "11000125", 1); });
    EXPECT_TRUE(lastTemplate.endsWith("fr3/vydv1.fr3"));
    EXPECT_TRUE(text.contains("180,00"));
}

TEST_F(DocumentPrint, DesignerSwitchIsCaseSensitive) {
    QStringList designed;
    reporting::ReportRunner::installDesigner([&](const QString& path, reporting::Template&, const std::shared_ptr<const reporting::DataSource>&, QWidget*) { designed << path; });
    // Lower-case "/es" is not the switch, so the print goes to the preview.
    printed([&](reporting::ReportRunner& r) { printIssueDocument(db(), r, "11000123", 1); }, {"dorvik", "/es"});
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(designed.isEmpty());
    // The designer gets the invoice template instead of a preview, and the temporary table is gone
    // afterwards.
    printed([&](reporting::ReportRunner& r) { printInvoice(db(), r, "07", "1100001", "11"); }, {"dorvik", "/ES"});
    EXPECT_EQ(previews, 1);
    ASSERT_EQ(designed.size(), 1);
    EXPECT_TRUE(designed[0].endsWith("fr3/fa1.fr3"));
    EXPECT_FALSE(tableExists("tmp07fa"));
    // Clears the designer that captures this test's local list, so no later print can reach it.
    reporting::ReportRunner::installDesigner({});
}

TEST_F(DocumentPrint, InvoiceWithSupplierRowsAndVatRecapitulation) {
    insertInvoice();
    // Another invoice's rows stay out.
    exec("INSERT INTO fakt (TEXT, CFAKT) VALUES ('cizí', 1100002)");

    bool existedDuringPreview = false;
    // Checks the table from inside the preview, while the print is still running.
    onPreview = [&] { existedDuringPreview = tableExists("tmp07fa"); };
    const auto print = [&](reporting::ReportRunner& r) { printInvoice(db(), r, "07", "1100001", "11"); };
    const QString text = printed(print);
    EXPECT_TRUE(existedDuringPreview);
    EXPECT_FALSE(tableExists("tmp07fa"));
    for (const char* expected : {"1100001", "Tarvik s.r.o.", "Vídeňská 12", "27354911", "CZ27354911", "Komerční banka", "123456789/0100",
                                 "vložka 4711", "Stavby Novák", "60200", "CZ44556677", "19.03.2024", "převodem", "0308",
                                 "Fakturujeme Vám dodávku dle dodacího listu 11000123", "Cement 25 kg", "1 000,00", "210,00",
                                 "1 210,00", "15,00", "1 325,00", "Celkem k úhradě", "Děkujeme za Vaši objednávku.",
                                 "základní 21 %", "první snížená 12 %", "druhá snížená –"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromUtf8("cizí")));
    EXPECT_LT(text.indexOf("Fakturujeme"), text.indexOf("Cement")) << "rows in id order";

    // The print leaves the statement it ran in a.txt in the working directory, read here as
    // Latin-1.
    QFile trace("a.txt");
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(trace.readAll()), invoiceTableStatement("07", "1100001", "11"));
    EXPECT_EQ(invoiceTableStatement("07", "1100001", "11"),
              "CREATE table tmp07fa\n select f.*,a.ico as F_ICO,a.DIC as F_DIC,a.FIRMA as F_ADR1,a.ADR2 as F_ADR2,\n"
              " a.ADR3 as F_ADR3,a.ADR4 as F_ADR4, a.BANKA, a.UCET, a.OBRE from fakt f, strediska a\n"
              " where f.cfakt='1100001'\n and a.stredisko='11'");

    // A second print must not trip over a leftover table and must give the same text.
    EXPECT_EQ(printed(print), text) << "printed twice, the same";
    EXPECT_FALSE(tableExists("tmp07fa"));

    // The rates named are those of the taxable supply's year.
    exec("UPDATE fakt SET PLNENI = '2023-12-29' WHERE CFAKT = 1100001");
    const QString older = printed(print);
    for (const char* expected : {"základní 21 %", "první snížená 15 %", "druhá snížená 10 %"})
        EXPECT_TRUE(older.contains(QString::fromUtf8(expected))) << expected << "\n" << older.toStdString();
}

TEST_F(DocumentPrint, InvoiceExportsItsRowsToASpreadsheet) {
    insertInvoice();
    printed([&](reporting::ReportRunner& r) { printInvoice(db(), r, "07", "1100001", "11"); });
    EXPECT_EQ(shownSource.title, "Faktura 1100001");
    EXPECT_EQ(reporting::suggestedFileName(shownSource.title, "xlsx"), "Faktura 1100001.xlsx");
    const QString path = dir.filePath("faktura.xlsx");
    reporting::writeXlsx(shownSource, path);
    const test::XlsxSheet sheet = test::readXlsx(path);
    // headColumn returns a negative value for a missing heading, which the assertions below rule
    // out.
    const int text = sheet.headColumn("TEXT"), total = sheet.headColumn("CELKEM"), issued = sheet.headColumn("VYSTAVENI");
    ASSERT_GE(text, 0);
    ASSERT_GE(total, 0);
    ASSERT_GE(issued, 0);
    EXPECT_LT(issued, text) << "the heading's fields stand above the lines on the page";
    EXPECT_LT(text, total);
    EXPECT_GT(sheet.headColumn("id"), total) << "fields the template does not print come last";
    // Row 1 holds the headings, so rows 2, 3 and 4 are the opening text, the cement and the sand.
    EXPECT_EQ(sheet.at(text, 2).value, "Fakturujeme Vám dodávku dle dodacího listu 11000123");
    EXPECT_EQ(sheet.at(text, 4).value, "Písek praný");
    const test::XlsxCell cement = sheet.at(total, 3);
    EXPECT_EQ(cement.type, "") << "a number";
    EXPECT_DOUBLE_EQ(cement.value.toDouble(), 1000);
    EXPECT_EQ(cement.format, "#,##0.00");
    EXPECT_EQ(sheet.at(issued, 2).format, "dd.mm.yyyy");
    // Dates are stored as spreadsheet serial days counted from 1899-12-30.
    EXPECT_DOUBLE_EQ(sheet.at(issued, 2).value.toDouble(), QDate(1899, 12, 30).daysTo(QDate(2024, 3, 5)));
}

TEST_F(DocumentPrint, InvoicePaidByTransferPrintsItsQrPaymentCode) {
    insertInvoice();
    // 1324.60 + 0.40 of rounding gives the 1325.00 the payment code must carry as its amount.
    exec("UPDATE fakt SET UHRADA = 'Převodním příkazem', SUMA_FA = 1324.60, HALERE = 0.40");
    exec("UPDATE strediska SET UCET = '107-4812650218/0100'");
    const auto print = [&](reporting::ReportRunner& r) { printInvoice(db(), r, "07", "1100001", "11"); };
    const QString withCode = printed(print);
    EXPECT_EQ(test::qrCodesInPdf(dir.filePath("out.pdf")),
              QStringList{"SPD*1.0*ACC:CZ7001000001074812650218*AM:1325.00*CC:CZK*X-VS:1100001*X-KS:0308*MSG:Faktura 1100001"});
    EXPECT_TRUE(withCode.contains("QR Platba"));
    EXPECT_TRUE(shownReport.notices.isEmpty()) << shownReport.notices.join("; ").toStdString();

    // An account that is no IBAN: no code, the reason for the status line, the rest unchanged.
    exec("UPDATE strediska SET UCET = '123456789/0100'");
    const QString withoutCode = printed(print);
    EXPECT_TRUE(test::qrCodesInPdf(dir.filePath("out.pdf")).isEmpty());
    // The plain account fails the check, so the code is left out and the notice gives the reason.
    EXPECT_EQ(shownReport.notices,
              QStringList{"QR Platba se netiskne: číslo účtu „123456789/0100“ neprošlo kontrolou bank (modulo 11)"});
    // Swaps the account text and drops the QR label, so any remaining difference lies elsewhere on
    // the page.
    const auto words = [](QString text) { return text.replace("107-4812650218/0100", "123456789/0100").remove("QR Platba").simplified(); };
    EXPECT_EQ(words(withoutCode), words(withCode));

    // Paid in cash: no code and nothing to explain.
    exec("UPDATE fakt SET UHRADA = 'Hotově'");
    EXPECT_FALSE(printed(print).contains("QR Platba"));
    EXPECT_TRUE(test::qrCodesInPdf(dir.filePath("out.pdf")).isEmpty());
    EXPECT_TRUE(shownReport.notices.isEmpty());
}

TEST_F(DocumentPrint, InvoicePreviewOffersIsdocAndTellsWhyThereIsNoCode) {
    insertInvoice();
    exec("UPDATE fakt SET UHRADA = 'Převodním příkazem'");
    // Test mode keeps the save dialog's standard locations away from the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    const QString target = dir.filePath("vystup.isdoc");
    QString status;
    test::OfferedFile offered;
    // Fires inside the preview's modal loop; a failed ASSERT here only leaves the lambda, not the
    // test.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<reporting::PreviewWindow*>(QApplication::activeModalWidget());
        ASSERT_TRUE(preview);
        status = preview->findChild<QLabel*>("Stav")->text();
        // The answer is prepared before the action triggers, so the dialog that opens is answered
        // with target.
        test::answerSaveDialog(target, offered);
        auto* isdoc = preview->findChild<QAction*>("ExportIsdoc");
        ASSERT_TRUE(isdoc);
        EXPECT_EQ(isdoc->text(), "Export ISDOC…");
        EXPECT_TRUE(preview->findChild<QMenu*>("ExportMenu")->actions().contains(isdoc));
        isdoc->trigger();
        preview->reject();
    });
    reporting::ReportRunner runner(nullptr, {"dorvik"});
    printInvoice(db(), runner, "07", "1100001", "11");
    QStandardPaths::setTestModeEnabled(false);

    // The notice, then the template the invoice came from.
    EXPECT_EQ(status, "QR Platba se netiskne: číslo účtu „123456789/0100“ neprošlo kontrolou bank (modulo 11); Šablona: "
                          + common::shippedTemplateFolder() + "fa1.fr3");
    EXPECT_EQ(offered.name, "Faktura 1100001.isdoc");
    // The saved file must equal the ISDOC built from the invoice's data in id order.
    EXPECT_EQ(test::readAll(target), isdocDocument(query(invoiceDataStatement("1100001", "11") + "\n order by f.id")));

    // The next print of the same runner is a document's: no invoice export.
    bool isdocOffered = true;
    QTimer::singleShot(0, [&] {
        auto* preview = QApplication::activeModalWidget();
        ASSERT_TRUE(preview);
        // A missing action is a null pointer from findChild, which means no ISDOC export is
        // offered.
        isdocOffered = preview->findChild<QAction*>("ExportIsdoc") != nullptr;
        preview->close();
    });
    printIssueDocument(db(), runner, "11000123", 1);
    EXPECT_FALSE(isdocOffered);
}

} // namespace
} // namespace dorvik::invoicing
