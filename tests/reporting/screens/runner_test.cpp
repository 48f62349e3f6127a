/*
 * Drives ReportRunner end to end against templates written into an fr3 folder beside the test
 * program. It catches what the runner would preview through setPreview, and what it would design
 * through the static installDesigner hook. Each test loads a template by relative path, sets data
 * and variables, then calls show(), which either prepares and previews the report or hands the
 * template to the designer. The fixture moves the working directory into a temporary folder so
 * exported files land there, and clears the designer hook afterwards because the hook outlives
 * each runner. The last tests drive PreviewWindow itself, through the modal loop or directly,
 * checking paging, zoom, search and PDF export.
 */
#include "reporting/reportfixture.h"

#include "common/installation.h"
#include "common/routines.h"
#include "reporting/screens/previewwindow.h"
#include "reporting/screens/reportrunner.h"
#include "support/files.h"
#include "support/scriptedprompter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

namespace dorvik::reporting {
namespace {

using test::pageTexts;

// A template of the runner's own, written beside the test program as fr3/<name>.
void writeTemplate(const QString& name, const QByteArray& xml) {
    // mkpath first, so the write also succeeds on a build folder that has no fr3 folder yet; these
    // files sit outside the temporary directory and stay after the test unless removed.
    QDir().mkpath(common::programFolder() + "fr3");
    QFile f(common::programFolder() + "fr3/" + name);
    // ASSERT_TRUE in a void helper only returns from this helper; the calling test goes on and
    // fails on the template it cannot load.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml);
}

class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous directory is kept so TearDown can return to it; relative paths such as the
        // exported dorvik.pdf then resolve inside the temporary directory.
        previousDir = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override {
        QDir::setCurrent(previousDir);
        // The hook is set through a static call, so a lambda capturing a finished test's locals
        // would otherwise be called by a later test.
        ReportRunner::installDesigner({});
    }
    // The preview callback appends to the caller's list by reference, so that list must outlive
    // the runner and each show(); replacing the preview also means no window opens.
    ReportRunner runner(const QStringList& args, QList<PreparedReport>& shown) {
        ReportRunner r(nullptr, args);
        r.setPreview([&shown](const PreparedReport& report, QWidget*) { shown << report; });
        return r;
    }
    QTemporaryDir dir;
    QString previousDir;
};

TEST_F(Runner, VariablesArriveAsTextAndMissingTemplatesAreEmpty) {
    // The memo prints tex1 and the template's own variable oddata, whose default 'x' setVariable
    // must override.
    writeTemplate("runner_var.fr3", test::templateXml(
        "<TfrxReportTitle Name=\"T\" Height=\"20\"><TfrxMemoView Width=\"400\" Height=\"20\" Text=\"[tex1]|[&lt;oddata&gt;]\"/></TfrxReportTitle>")
        .replace("<TfrxReport>", "<TfrxReport><Variables><item Name=\"oddata\" Value=\"'x'\"/></Variables>"));
    test::ScriptedPrompter prompter;
    QList<PreparedReport> shown;
    ReportRunner r = runner({"dorvik"}, shown);
    r.loadTemplate("fr3/runner_var.fr3");
    r.setDataset(std::make_shared<MemoryData>(test::numbers(1)));
    r.setVariable("tex1", "Pekař's [klíč] ''");
    r.setVariable("oddata", "1.3.2024");
    r.show();
    ASSERT_EQ(shown.size(), 1);
    // Values given through setVariable come out verbatim: the apostrophe, brackets and doubled
    // quotes are not read as expression syntax.
    EXPECT_EQ(pageTexts(shown[0].pages.at(0)), QStringList({"Pekař's [klíč] ''|1.3.2024"}));

    r.loadTemplate("fr3/neni_takova.fr3");
    // Loading a file that does not exist empties the report rather than keeping the earlier one.
    EXPECT_TRUE(r.report().isEmpty()) << "the earlier template is cleared";
    // show() still calls the preview, with zero pages, and the prompter records that nothing was
    // asked.
    r.show();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].pages.isEmpty());
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST_F(Runner, AFieldTheDataLackIsNamedWithTheTemplate) {
    writeTemplate("runner_field.fr3", test::templateXml(
        "<TfrxReportTitle Name=\"T\" Height=\"20\"><TfrxMemoView Width=\"400\" Height=\"20\" Text=\"[frxDBDataset1.&quot;TELEFON&quot;]\"/></TfrxReportTitle>"));
    QList<PreparedReport> shown;
    ReportRunner r = runner({"dorvik"}, shown);
    r.loadTemplate("fr3/runner_field.fr3");
    r.setDataset(std::make_shared<MemoryData>(test::numbers(1)));
    // show() throws ExpressionError before the preview is reached; the message has to name both
    // the field and the template file so the user knows which file to fix.
    try {
        r.show();
        FAIL() << "a missing field must not print";
    } catch (const ExpressionError& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains("TELEFON")) << message.toStdString();
        EXPECT_TRUE(message.contains("runner_field.fr3")) << message.toStdString();
    }
    EXPECT_TRUE(shown.isEmpty());
}

// The shop's templates sit beside its velmo.ini (here, with none found: beside the program);
// ours live apart and are never written.
TEST_F(Runner, AShopsTemplateWinsOverOursAndTheDesignerSavesIntoTheShopsFolder) {
    const QString shop = common::programFolder() + "fr3/sestz0.fr3";
    // Removing a copy left by an earlier run makes the first half start with no shop template.
    QFile::remove(shop);
    QList<PreparedReport> shown;
    QStringList designed;
    ReportRunner::installDesigner([&](const QString& path, Template&, const std::shared_ptr<const DataSource>&, QWidget*) { designed << path; });
    ReportRunner designer = runner({"dorvik", "/ES"}, shown);
    designer.loadTemplate("fr3/sestz0.fr3");
    // With no shop copy, loadTemplate falls back to the shipped folder and the report is not
    // empty.
    EXPECT_EQ(designer.templatePath(), common::shippedTemplateFolder() + "sestz0.fr3");
    EXPECT_FALSE(designer.report().isEmpty());
    designer.show();
    // The designer is still handed the shop path, not the shipped one, so a save lands there and
    // the shipped copy stays untouched.
    EXPECT_EQ(designed, QStringList({shop}));

    writeTemplate("sestz0.fr3", test::templateXml(
        "<TfrxReportTitle Name=\"T\" Height=\"20\"><TfrxMemoView Width=\"400\" Height=\"20\" Text=\"the shop's\"/></TfrxReportTitle>"));
    ReportRunner r = runner({"dorvik"}, shown);
    r.loadTemplate("fr3/sestz0.fr3");
    // Once the shop copy exists it wins, and both templatePath and source().file point at it.
    EXPECT_EQ(r.templatePath(), shop);
    EXPECT_EQ(r.source().file, shop);
    r.setDataset(std::make_shared<MemoryData>(test::numbers(1)));
    r.show();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(pageTexts(shown[0].pages.at(0)), QStringList({"the shop's"}));
    // Removed again so the next run's first half sees no shop copy.
    QFile::remove(shop);
}

TEST_F(Runner, OnlyAnExactFirstArgumentOpensTheDesigner) {
    writeTemplate("runner_es.fr3", test::templateXml(""));
    QStringList designed;
    // The designer receives the template with tex1 already declared and the one-row dataset set
    // before show().
    ReportRunner::installDesigner([&](const QString& path, Template& t, const std::shared_ptr<const DataSource>& data, QWidget*) {
        designed << path;
        EXPECT_NE(t.variable("tex1"), nullptr);
        EXPECT_EQ(data->rowCount(), 1);
    });
    // Only the exact, upper-case "/ES" as the first argument after the program name opens the
    // designer; lower case or a later position previews instead.
    const struct {
        QStringList args;
        bool design;
    } cases[] = {
        {{"dorvik", "/ES"}, true},
        {{"dorvik", "/es"}, false},
        {{"dorvik"}, false},
        {{"dorvik", "x", "/ES"}, false},
    };
    for (const auto& c : cases) {
        QList<PreparedReport> shown;
        designed.clear();
        ReportRunner r = runner(c.args, shown);
        r.loadTemplate("fr3/runner_es.fr3");
        r.setDataset(std::make_shared<MemoryData>(test::numbers(1)));
        r.setVariable("tex1", "a");
        r.show();
        EXPECT_EQ(designed.size(), c.design ? 1 : 0) << c.args.join(' ').toStdString();
        EXPECT_EQ(shown.size(), c.design ? 0 : 1) << c.args.join(' ').toStdString();
        if (c.design) {
            // The designer gets the absolute path under the program folder, not the relative path
            // passed to loadTemplate.
            EXPECT_EQ(designed.value(0), common::programFolder() + "fr3/runner_es.fr3");
        }
    }
    // Without a designer "/ES" shows nothing at all.
    ReportRunner::installDesigner({});
    QList<PreparedReport> shown;
    ReportRunner r = runner({"dorvik", "/ES"}, shown);
    r.loadTemplate("fr3/runner_es.fr3");
    r.show();
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(Runner, TheWindowsRunnersFollowTheCommandLineTheProgramStartedWith) {
    writeTemplate("runner_program.fr3", test::templateXml(""));
    int designed = 0;
    ReportRunner::installDesigner([&](const QString&, Template&, const std::shared_ptr<const DataSource>&, QWidget*) { ++designed; });
    for (const bool design : {true, false}) {
        // A runner built with no arguments reads the command line stored here.
        ReportRunner::setProgramArguments(design ? QStringList{"dorvik", "/ES"} : QStringList{"dorvik"});
        designed = 0;
        QList<PreparedReport> shown;
        ReportRunner r;
        r.setPreview([&shown](const PreparedReport& report, QWidget*) { shown << report; });
        r.loadTemplate("fr3/runner_program.fr3");
        r.show();
        EXPECT_EQ(designed, design ? 1 : 0);
        EXPECT_EQ(shown.size(), design ? 0 : 1);
    }
    // Cleared so later default-constructed runners do not open the designer.
    ReportRunner::setProgramArguments({});
}

// Records what the preview hands to the system viewer.
TEST_F(Runner, PageSetupLaysTheReportOutAgainOnTheChosenPaper) {
    // A 100 px master band holding field N, with LeftMargin 15 and the other margins left at 10,
    // as the checks below confirm.
    writeTemplate("runner_paper.fr3", test::templateXml(
        "<TfrxMasterData Name=\"MasterData1\" Top=\"100\" Height=\"100\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\">"
        "<TfrxMemoView Width=\"300\" Height=\"20\" Text=\"[frxDBDataset1.&quot;N&quot;]\"/></TfrxMasterData>",
        "LeftMargin=\"15\""));
    ReportRunner r(nullptr, {"dorvik"});
    r.loadTemplate("fr3/runner_paper.fr3");
    r.setDataset(std::make_shared<MemoryData>(test::numbers(25)));
    // Kept to prove at the end that a layout chosen in the preview never reaches the template.
    const QPageLayout before = r.report().pageLayout();
    EXPECT_EQ(before.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(before.orientation(), QPageLayout::Portrait);
    EXPECT_EQ(before.margins(QPageLayout::Millimeter), QMarginsF(15, 10, 10, 10));

    PreparedReport portrait, landscape;
    // A zero-delay timer fires inside the modal loop that show() starts, which is when
    // activeModalWidget is the preview.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        portrait = w->report();
        // After the relayout into four pages, the preview stays on page index 2.
        w->showPage(2);
        w->applyPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(20, 5, 20, 5), QPageLayout::Millimeter));
        landscape = w->report();
        EXPECT_EQ(w->pageIndex(), 2);
        // The page spin box's maximum follows the new page count.
        EXPECT_EQ(w->findChild<QSpinBox*>("CisloStranky")->maximum(), landscape.pages.size());
        // reject() ends the modal loop so show() returns; without it the test would wait forever.
        w->reject();
    });
    r.show();
    // Portrait A4 leaves 297 − 20 = 277 mm ≈ 1047 px, ten 100 px rows a page, so 25 rows fill 10,
    // 10 and 5 rows: three pages.
    ASSERT_EQ(portrait.pages.size(), 3);
    // The 15 mm left margin at 96 dpi: 15 × 96 / 25.4 ≈ 56.69 px.
    EXPECT_NEAR(portrait.pages[0].items[0].rect.left(), 15 * 96 / 25.4, 0.01);
    // 210 mm less 10 mm of margins leave room for seven 100 px rows a page.
    ASSERT_EQ(landscape.pages.size(), 4);
    // Landscape A4 is 297 × 210 mm, about 1122.5 × 793.7 px.
    EXPECT_NEAR(landscape.pages[0].size.width(), 297 * 96 / 25.4, 0.1);
    EXPECT_NEAR(landscape.pages[0].size.height(), 210 * 96 / 25.4, 0.1);
    EXPECT_NEAR(landscape.pages[0].items[0].rect.left(), 20 * 96 / 25.4, 0.01);
    EXPECT_NEAR(landscape.pages[0].items[0].rect.top(), 5 * 96 / 25.4, 0.01);
    // Seven rows a page put rows 1 to 7 on the first page, so the second opens with 8; 25 rows
    // make 7, 7, 7 and 4.
    EXPECT_EQ(landscape.pages[1].items[0].plainText(), "8");
    EXPECT_EQ(r.report().pageLayout(), before) << "the template itself stays on its paper";
}

// Stands in as the file-scheme URL handler, so QDesktopServices::openUrl records the URL instead
// of launching a viewer. The handler is named by a string, so open must be a slot, hence Q_OBJECT
// and the moc include at the end.
class Opened : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

TEST_F(Runner, PreviewNavigatesFindsAndExportsWithoutAsking) {
    // Prepared directly, without a runner: 25 rows of 100 px make three portrait pages.
    const PreparedReport report = prepareReport(parseTemplate(test::templateXml(
        "<TfrxMasterData Name=\"MasterData1\" Top=\"100\" Height=\"100\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\">"
        "<TfrxMemoView Width=\"300\" Height=\"20\" Text=\"Řádek č. [frxDBDataset1.&quot;N&quot;]\"/></TfrxMasterData>")),
        test::numbers(25));
    Opened opened;
    QDesktopServices::setUrlHandler("file", &opened, "open");
    test::ScriptedPrompter prompter;
    PreviewWindow w(report);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.zoom(), 1.0);
    // PageDown goes 0 → 1, End to the last index 2, PageUp back to 1, and Home to 0.
    QTest::keyClick(&w, Qt::Key_PageDown);
    EXPECT_EQ(w.pageIndex(), 1);
    QTest::keyClick(&w, Qt::Key_End);
    EXPECT_EQ(w.pageIndex(), 2);
    QTest::keyClick(&w, Qt::Key_PageUp);
    QTest::keyClick(&w, Qt::Key_Home);
    EXPECT_EQ(w.pageIndex(), 0);
    // The spin box counts from 1 while pageIndex counts from 0.
    EXPECT_EQ(w.findChild<QSpinBox*>("CisloStranky")->value(), 1);
    // Each Ctrl+Plus or Ctrl+Minus step changes the zoom by 0.25.
    QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(w.zoom(), 1.25);
    QTest::keyClick(&w, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(w.zoom(), 1.0);
    QWidget* viewport = w.findChild<QScrollArea*>()->viewport();
    for (const int delta : {120, -120}) {
        // One wheel notch (±120) with Ctrl held zooms like the keys: up to 1.25, then back to 1.0.
        QWheelEvent wheel(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        EXPECT_DOUBLE_EQ(w.zoom(), delta > 0 ? 1.25 : 1.0) << "Ctrl with the wheel";
    }

    // Ctrl+F must put focus in the find field. The search for "23" then lands on page index 2,
    // which holds rows 21 to 25.
    QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
    QLineEdit* find = w.findChild<QLineEdit*>("Hledat");
    ASSERT_TRUE(find->hasFocus());
    QTest::keyClicks(find, "23");
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(w.pageIndex(), 2);
    // findNext reports a miss as false.
    EXPECT_FALSE(w.findNext("nikde"));

    // Export twice: the file is replaced without a question, then opened each time.
    QFile::remove("dorvik.pdf");
    QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(QFile::exists("dorvik.pdf"));
    // Truncating the first export to nothing means the text checks below only pass if the second
    // export rewrote the file.
    QFile stale("dorvik.pdf");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stale.close();
    QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(prompter.asked.isEmpty());
    ASSERT_EQ(opened.urls.size(), 2);
    // The opened URL is the absolute path of the file in the current, temporary, directory.
    EXPECT_EQ(opened.urls[1], QUrl::fromLocalFile(QDir::current().filePath("dorvik.pdf")));
    const QString text = test::pdfText("dorvik.pdf");
    EXPECT_TRUE(text.contains("Řádek č. 1")) << text.toStdString();
    EXPECT_TRUE(text.contains("Řádek č. 25"));
    // The form-feed count here equals the three prepared pages.
    EXPECT_EQ(text.count(QChar('\f')), 3) << "three pages";
    QDesktopServices::unsetUrlHandler("file");

    // Escape closes the preview.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
} // namespace dorvik::reporting

#include "runner_test.moc"
