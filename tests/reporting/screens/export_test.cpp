/*
 * Tests exporting report data to XLSX and CSV, turning template number formats into spreadsheet
 * codes, suggesting file names from the report's title, and the preview and runner paths that lead
 * to them. The Export fixture builds one grouped template, with a name and two date variables,
 * plus two rows in memory, and wraps them in a ReportSource with the title reportTitle makes.
 * writeXlsx, csvBytes and writeCsv take that source. PreviewWindow and ReportRunner are driven
 * through their actions and calls, with save dialogs and messages answered by scripted helpers.
 */
#include "reporting/reportfixture.h"

#include "common/routines.h"
#include "reporting/screens/previewwindow.h"
#include "reporting/screens/reportrunner.h"
#include "reporting/screens/spreadsheetexport.h"
#include "support/files.h"
#include "support/savedialog.h"
#include "support/scriptedprompter.h"
#include "support/xlsx.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace dorvik::reporting {
namespace {

// A report grouped by SKUPINA whose data band prints the fields out of the dataset's order,
// through a data field, FormatFloat, Format and an inline text.
const QString GroupedBands =
    "<TfrxPageHeader Name=\"PageHeader1\" Top=\"20\" Height=\"30\">"
    "<TfrxMemoView Width=\"400\" Height=\"20\" Text=\"Obrat [oddata] – [dodata]\"/></TfrxPageHeader>"
    "<TfrxMasterData Name=\"MasterData1\" Top=\"120\" Height=\"20\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\">"
    "<TfrxMemoView Left=\"400\" Width=\"100\" Height=\"20\" DataField=\"CENA\" DataSetName=\"frxDBDataset1\""
    " DisplayFormat.FormatStr=\"# ##0.00\" DisplayFormat.Kind=\"fkNumeric\"/>"
    "<TfrxMemoView Left=\"300\" Width=\"100\" Height=\"20\" Text=\"[FormatFloat('### ###.####', &lt;frxDBDataset1.&quot;MNOZ&quot;&gt;)]\"/>"
    "<TfrxMemoView Width=\"300\" Height=\"20\" Text=\"[frxDBDataset1.&quot;NAZEV&quot;] ([frxDBDataset1.&quot;KOD&quot;])\"/>"
    "<TfrxMemoView Left=\"500\" Width=\"100\" Height=\"20\" Text=\"[Format('%2.1n', [&lt;frxDBDataset1.&quot;SLEVA&quot;&gt;])] %\"/>"
    "</TfrxMasterData>"
    "<TfrxGroupHeader Name=\"GroupHeader1\" Top=\"80\" Height=\"20\" Condition=\"frxDBDataset1.&quot;SKUPINA&quot;\">"
    "<TfrxMemoView Width=\"300\" Height=\"20\" Text=\"Skupina [frxDBDataset1.&quot;SKUPINA&quot;]\"/></TfrxGroupHeader>"
    "<TfrxGroupFooter Name=\"GroupFooter1\" Top=\"160\" Height=\"20\">"
    "<TfrxMemoView Left=\"400\" Width=\"100\" Height=\"20\" Text=\"[SUM(&lt;frxDBDataset1.&quot;CENA&quot;&gt;,MasterData1)]\"/></TfrxGroupFooter>";

// Each test gets the same two-row source and its own temporary folder.
class Export : public ::testing::Test {
protected:
    void SetUp() override {
        // The replace gives the report root its name, which the title and the suggested file names
        // start from.
        Template t = parseTemplate(test::templateXml(GroupedBands).replace("<TfrxReport>", "<TfrxReport ReportOptions.Name=\"Obrat skladu\">"));
        // quotedLiteral makes each variable a string expression, so the title reads it as text.
        t.setVariable("oddata", quotedLiteral("01.12.2026"));
        t.setVariable("dodata", quotedLiteral("11.12.2026"));
        // The dataset's column order differs from the order in which the template uses the
        // columns.
        const QStringList columns = {"POCET", "SKUPINA", "KOD", "NAZEV", "MNOZ", "CENA", "SLEVA", "DATUM", "ZMENA", "POZN"};
        source = {t,
                  std::make_shared<MemoryData>(test::rows(columns, {
                      {7, "Stavebniny", "A100", "Cement; \"Portland\" 25 kg", 4.5, 1234.5, 12.25, QDate(2026, 12, 1),
                       QDateTime(QDate(2026, 12, 1), QTime(10, 30)), QVariant()},
                      {8, "Stavebniny", "B200", "Písek praný", 1, 0.1, 0, QDate(2026, 12, 11), QDateTime(QDate(2026, 12, 11), QTime(0, 0)),
                       "žluťoučký kůň"},
                  })),
                  reportTitle(t), {}};
    }
    ReportSource source;
    QTemporaryDir dir;
};

TEST_F(Export, XlsxHasTheTemplatesColumnsFirstWithTheirFormats) {
    const QString path = dir.filePath("obrat.xlsx");
    writeXlsx(source, path);
    const test::XlsxSheet sheet = test::readXlsx(path);

    // Columns the template uses come first: the group condition's SKUPINA, then the data band's
    // memos from left to right (NAZEV and KOD at 0, MNOZ at 300, CENA at 400, SLEVA at 500). The
    // unused POCET, DATUM, ZMENA and POZN follow in dataset order.
    const QStringList heads{"SKUPINA", "NAZEV", "KOD", "MNOZ", "CENA", "SLEVA", "POCET", "DATUM", "ZMENA", "POZN"};
    for (int c = 0; c < heads.size(); ++c) {
        // One letter per column, which covers the ten columns here.
        const test::XlsxCell head = sheet.cells.value(QChar('A' + c) + QString("1"));
        EXPECT_EQ(head.value, heads[c]);
        EXPECT_TRUE(head.bold) << heads[c].toStdString();
    }
    EXPECT_EQ(sheet.frozenAt, "A2") << "the heads stay in view";
    ASSERT_EQ(sheet.widths.size(), heads.size());
    // widths[1] is the NAZEV column, the one holding the longest text.
    EXPECT_GE(sheet.widths[1], 26) << "the longest name fits";
    EXPECT_LT(sheet.widths[0], sheet.widths[1]);

    const auto cell = [&](const char* ref) { return sheet.cells.value(ref); };
    // Spreadsheet dates are day counts from the base day used here; a time of day is the fraction
    // of a day.
    const double firstDay = QDate(1899, 12, 30).daysTo(QDate(2026, 12, 1));
    const struct {
        const char* ref;
        bool number;
        QString value;
        QString format;
    } cases[] = {
        {"B2", false, "Cement; \"Portland\" 25 kg", "General"},
        {"B3", false, "Písek praný", "General"},
        {"J3", false, "žluťoučký kůň", "General"},
        {"D2", true, "4.5", "General"},         // only optional decimals: the spreadsheet's own
        {"E2", true, "1234.5", "#,##0.00"},     // "# ##0.00"
        {"E3", true, "0.1", "#,##0.00"},
        {"F2", true, "12.25", "#,##0.0"},       // Format('%2.1n')
        {"G2", true, "7", "General"},
        {"H2", true, QString::number(firstDay, 'g', 17), "dd.mm.yyyy"},
        {"I2", true, QString::number(firstDay + 0.4375, 'g', 17), "dd.mm.yyyy hh:mm:ss"},
        {"H3", true, QString::number(firstDay + 10, 'g', 17), "dd.mm.yyyy"},
    };
    for (const auto& c : cases) {
        const test::XlsxCell got = cell(c.ref);
        SCOPED_TRACE(c.ref);
        // Cell types s, inlineStr and str hold text; any other type must be a number.
        EXPECT_EQ(got.type == "s" || got.type == "inlineStr" || got.type == "str", !c.number) << got.type.toStdString();
        if (c.number) EXPECT_DOUBLE_EQ(got.value.toDouble(), c.value.toDouble());
        else EXPECT_EQ(got.value, c.value);
        EXPECT_EQ(got.format, c.format);
    }
    // A null value writes no cell at all.
    EXPECT_FALSE(sheet.cells.contains("J2")) << "NULL leaves the cell empty";
}

TEST_F(Export, CsvIsUtf8WithSemicolonsQuotesAndDecimalCommas) {
    // The bytes start with the UTF-8 byte order mark and rows end in CR LF. Columns follow the
    // XLSX order, decimals use commas, a field holding a semicolon or quotes is quoted with its
    // quotes doubled, and the null POZN is an empty last field.
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "SKUPINA;NAZEV;KOD;MNOZ;CENA;SLEVA;POCET;DATUM;ZMENA;POZN\r\n"
        "Stavebniny;\"Cement; \"\"Portland\"\" 25 kg\";A100;4,5;1234,5;12,25;7;01.12.2026;01.12.2026 10:30:00;\r\n"
        "Stavebniny;Písek praný;B200;1;0,1;0;8;11.12.2026;11.12.2026 00:00:00;žluťoučký kůň\r\n";
    EXPECT_EQ(csvBytes(source), expected);
    writeCsv(source, dir.filePath("obrat.csv"));
    EXPECT_EQ(test::readAll(dir.filePath("obrat.csv")), expected);
    // Writing into a folder that does not exist throws std::runtime_error for both formats.
    EXPECT_THROW(writeCsv(source, dir.filePath("nikde/obrat.csv")), std::runtime_error);
    EXPECT_THROW(writeXlsx(source, dir.filePath("nikde/obrat.xlsx")), std::runtime_error);
}

TEST(SpreadsheetNumberFormat, TemplateFormatsBecomeSpreadsheetCodes) {
    const struct {
        const char* format;
        const char* code;
    } cases[] = {
        {"# ##0.00", "#,##0.00"}, {"#,##0.00", "#,##0.00"}, {"0.000", "0.000"}, {"0.0#", "0.0#"}, {"# ##0", "#,##0"},
        {"### ###.####", "General"}, {"#", "#"}, {"# ##0.00 Kč", "#,##0.00\" Kč\""}, {"%2.2n", "#,##0.00"}, {"%d", "0"},
        {"%.3f", "0.000"}, {"%g", "General"}, {"", "General"}, {"text", "General"},
    };
    // Grouping spaces become commas, literal text is quoted, printf-style codes map to decimals,
    // and a format that is empty, unknown or made only of optional digits falls back to General.
    for (const auto& c : cases) EXPECT_EQ(spreadsheetNumberFormat(c.format), c.code) << c.format;
}

TEST(SuggestedName, ReportNameAndVariablesWithDatesTurned) {
    const auto titled = [](const QString& name, const QList<std::pair<QString, QString>>& variables) {
        // A null name gives a report root without ReportOptions.Name.
        const QString root = name.isNull() ? QString("<TfrxReport>") : "<TfrxReport ReportOptions.Name=\"" + name + "\">";
        Template t = parseTemplate(test::templateXml({}).replace("<TfrxReport>", root.toUtf8()));
        for (const auto& [variable, text] : variables) t.setVariable(variable, quotedLiteral(text));
        return suggestedFileName(reportTitle(t), "xlsx");
    };
    // Dates in the variables are turned into year-month-day order and joined to the name with a
    // dash.
    EXPECT_EQ(titled("Obrat skladu", {{"oddata", "01.12.2026"}, {"dodata", "11.12.2026"}}), "Obrat skladu 2026-12-01 – 2026-12-11.xlsx");
    EXPECT_EQ(titled("Neodepsané účtenky", {{"dodata", "1.3.2024"}}), "Neodepsané účtenky 2024-03-01.xlsx");
    // Colons, slashes and quotes become hyphens, and the empty variable adds nothing.
    EXPECT_EQ(titled("Historie zboží", {{"tex1", "Zboží: A/100 \"x\""}, {"tex2", ""}}), "Historie zboží Zboží- A-100 -x-.xlsx");
    // Without a report name the title is Sestava; an empty title gives the name dorvik.
    EXPECT_EQ(titled({}, {}), "Sestava.xlsx");
    EXPECT_EQ(suggestedFileName("", "pdf"), "dorvik.pdf");
}

TEST_F(Export, PreviewAsksForTheFileWithTheSuggestedNameAndWrites) {
    // Test mode points the standard locations, Documents included, at folders meant for tests.
    QStandardPaths::setTestModeEnabled(true);
    PreviewWindow w(prepareReport(source.report, *source.data));
    auto* excel = w.findChild<QAction*>("ExportExcel");
    ASSERT_TRUE(excel);
    // The preview made from a prepared report alone has no data to export until setSource.
    EXPECT_FALSE(excel->isEnabled()) << "no data, no export";
    w.setSource(source);
    EXPECT_TRUE(excel->isEnabled());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    for (const QString extension : {"xlsx", "csv", "pdf"}) {
        SCOPED_TRACE(extension.toStdString());
        const QString target = dir.filePath("vystup." + extension);
        test::OfferedFile offered;
        // answerSaveDialog records the name and folder the dialog offers and answers it with
        // target.
        test::answerSaveDialog(target, offered);
        w.findChild<QAction*>(extension == "xlsx" ? "ExportExcel" : extension == "csv" ? "ExportCsv" : "UlozitPdf")->trigger();
        EXPECT_EQ(offered.name, "Obrat skladu 2026-12-01 – 2026-12-11." + extension);
        EXPECT_EQ(offered.directory, QDir(documents).absolutePath());
        EXPECT_GT(QFileInfo(target).size(), 0);
        // The status label names the written file in native separators.
        EXPECT_TRUE(w.findChild<QLabel*>("Stav")->text().contains(QDir::toNativeSeparators(target)));
    }
    EXPECT_EQ(test::readXlsx(dir.filePath("vystup.xlsx")).cells.value("B3").value, "Písek praný");
    EXPECT_EQ(test::readAll(dir.filePath("vystup.csv")), csvBytes(source));
    EXPECT_TRUE(test::pdfText(dir.filePath("vystup.pdf")).contains("Skupina Stavebniny"));
    QStandardPaths::setTestModeEnabled(false);
}

TEST_F(Export, QuickPdfTellsWhereItWentAndWhenNoViewerOpenedIt) {
    const QString previous = QDir::currentPath();
    // The quick PDF goes to the current folder under the name dorvik.pdf, so that folder is the
    // temporary one here.
    QDir::setCurrent(dir.path());
    test::ScriptedPrompter prompter;
    PreviewWindow w(prepareReport(source.report, *source.data));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // No viewer is installed here and no handler is set: opening the file fails.
    QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
    const QString path = QDir::toNativeSeparators(QDir(dir.path()).filePath("dorvik.pdf"));
    EXPECT_TRUE(QFile::exists("dorvik.pdf"));
    EXPECT_EQ(w.findChild<QLabel*>("Stav")->text(), "PDF uloženo: " + path);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].caption, "Náhled tisku");
    // The message names the saved file and adds a second line saying no viewer opened it.
    EXPECT_EQ(prompter.lastText(), "PDF je uloženo v souboru " + path + ".\nProhlížeč PDF se nepodařilo otevřít.");
    QDir::setCurrent(previous);
}

TEST_F(Export, RunnerHandsTheTemplateDataAndTitleToThePreview) {
    QDir().mkpath(common::programFolder() + "fr3");
    test::writeAll(common::programFolder() + "fr3/export_grouped.fr3",
                   test::templateXml(GroupedBands).replace("<TfrxReport>", "<TfrxReport ReportOptions.Name=\"Obrat skladu\">"));
    ReportRunner r(nullptr, {"dorvik"});
    QList<ReportSource> shown;
    // The preview hook records the runner's source instead of opening a window, one entry per
    // show().
    r.setPreview([&](const PreparedReport&, QWidget*) { shown << r.source(); });
    r.loadTemplate("fr3/export_grouped.fr3");
    // Other tests read every template beside the program; this one needs its variables.
    QFile::remove(common::programFolder() + "fr3/export_grouped.fr3");
    r.setDataset(source.data);
    r.setVariable("oddata", "01.12.2026");
    r.setVariable("dodata", "11.12.2026");
    r.show();
    r.setTitle("Faktura 6261001");
    // Shown again after setTitle, the given title replaces the one built from the template.
    r.show();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].title, "Obrat skladu 2026-12-01 – 2026-12-11");
    EXPECT_EQ(shown[0].data->rowCount(), 2);
    // exportColumns puts the group's SKUPINA first here too.
    EXPECT_EQ(exportColumns(shown[0].report, *shown[0].data).first().name, "SKUPINA");
    EXPECT_EQ(shown[1].title, "Faktura 6261001");
    r.loadTemplate("fr3/runner_missing.fr3");
    // Loading another template drops the title set before, and the fallback title is Sestava.
    EXPECT_EQ(r.source().title, "Sestava") << "another template forgets the title";
}

} // namespace
} // namespace dorvik::reporting
