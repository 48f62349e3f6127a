/*
 * Checks that the installed program's command line prints what the report windows print, and how
 * it refuses bad runs. CommandLineReports loads the demo shop's data. For each Case it sets a
 * window's controls and presses print, with the preview hook writing a PDF and a spreadsheet. It
 * then runs `dorvik sestava <kind>` with the matching options and compares the PDF text, the cells
 * and the trace file. The InstalledProgram tests check exit statuses and messages for bad
 * arguments, a missing template and a workstation number held by an open connection.
 * CommandLineWriteOff plants a failing trigger to show how `odpis` books till lines and how a
 * later run picks up the rest.
 */
#include "app/installedprogram.h"
#include "common/tracefile.h"
#include "db/connection.h"
#include "receipts/tfneouct.h"
#include "receipts/tftrzby1.h"
#include "reporting/layout/preparedreport.h"
#include "reporting/screens/spreadsheetexport.h"
#include "reports/tfsest1.h"
#include "reports/tfsest3.h"
#include "reports/tfsest4.h"
#include "reports/tfsest5.h"
#include "reports/tfsest6.h"
#include "support/scriptedprompter.h"
#include "support/xlsx.h"
#include "text/cp1250.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <functional>
#include <memory>

using namespace dorvik;

namespace {

using test::InstalledProgram;

using WindowMaker = std::function<std::unique_ptr<reporting::ReportWindow>(const common::RegisterContext&)>;
// Turns a window class into a factory, so expectSame can build a fresh window of type W for every
// case; W must be constructible from a RegisterContext.
template <class W>
WindowMaker window() {
    return [](const common::RegisterContext& c) { return std::make_unique<W>(c); };
}

// One run: what the window's controls are set to, and the same as options of the command line.
struct Case {
    // Arguments that follow `sestava <kind>`; they must describe the same inputs that `set` gives
    // the window's controls, or the comparison fails.
    QStringList options;
    // Runs on the already shown window, before its print button is pressed.
    std::function<void(QWidget&)> set;
};

// Precondition: the window has a QLineEdit with this object name; findChild returns null
// otherwise.
void text(QWidget& w, const char* field, const QString& value) { w.findChild<QLineEdit*>(field)->setText(value); }
// `item` indexes the buttons in the order findChildren returns them and must be below their count.
// Clicking rather than setChecked emits clicked, as a user's click would.
void choose(QWidget& w, const char* group, int item) {
    w.findChild<QGroupBox*>(group)->findChildren<QRadioButton*>().at(item)->click();
}
// Sets the window's period to 1 to 31 December 2026, the same span that `december` gives the
// command line.
void period(QWidget& w) {
    w.findChild<QDateEdit*>("DateEdit1")->setDate(QDate(2026, 12, 1));
    w.findChild<QDateEdit*>("DateEdit2")->setDate(QDate(2026, 12, 31));
}
// Gives the two ends of the period in different forms, d.m.yyyy and ISO, so the command line's two
// date forms are both used in every case built on it.
const QStringList december{"--od", "1.12.2026", "--do", "2026-12-31"};

// The demo shop's December: every report window has rows to print. The window and the command
// line share the workstation number, so their scratch tables and traces are named alike.
class CommandLineReports : public test::InstalledProgram {
protected:
    void SetUp() override {
        InstalledProgram::SetUp();
        // Skips rather than fails. The demo data need the full table layout, and a NAZEV column in
        // strediska is how this fixture tells.
        if (!db::hasColumn(db(), QStringLiteral("strediska"), QStringLiteral("NAZEV")))
            GTEST_SKIP() << "the demo shop's data need the suite's whole tables, not the columns they promise";
        {
            // Feeds sql/demo.sql to the mariadb client on the test server's host and port, into
            // database velmo. The --no-defaults option keeps the user's option files out of it.
            const db::ConnectionSettings s = test::testServerSettings();
            QProcess mariadb;
            mariadb.setStandardInputFile(DORVIK_SOURCE_DIR "/sql/demo.sql");
            mariadb.start("mariadb", {"--no-defaults", "-uroot", "-h" + s.host, "-P" + QString::number(s.port),
                                      "--default-character-set=utf8mb4", "velmo"});
            // Waits at most two minutes. A timeout or a non-zero exit stops the test and shows the
            // client's standard error.
            ASSERT_TRUE(mariadb.waitForFinished(120000));
            ASSERT_EQ(mariadb.exitCode(), 0) << mariadb.readAllStandardError().toStdString();
        }
        // Gives workstation 01, cost centre 1 and centrum on to the command line through
        // velmo.ini. The window gets the same number from settings.workstation.
        writeSettings("CisloPC=01\nStredisko=1\ncentrum=A\n");
        settings.workstation = "01";
        // Kept for TearDown. The window's trace a.txt lands in the current folder, which becomes
        // windowDir here.
        previous = QDir::currentPath();
        QDir::setCurrent(windowDir.path());
        qputenv("DORVIK_STATE_DIR", windowDir.path().toUtf8());
    }
    void TearDown() override { QDir::setCurrent(previous); }

    // Everything one run leaves behind: the PDF's text, the spreadsheet's cells and the trace's
    // text.
    struct Output {
        QString pdf;
        test::XlsxSheet sheet;
        QString trace; // a.txt, empty when none was written
    };

    // Builds the window and applies the case, then presses print. The preview hook writes the
    // prepared report to w.pdf and the report's source to w.xlsx instead of showing anything, and
    // both files are read back once Button1Click returns.
    Output byWindow(const WindowMaker& make, const Case& c) {
        // Removes the previous case's trace, so an empty trace means this run wrote none.
        QFile::remove(windowDir.filePath("a.txt"));
        const auto w = make({db(), settings, "1", "28365933", true, {}, -1});
        w->show();
        c.set(*w);
        const QString pdf = windowDir.filePath("w.pdf"), xlsx = windowDir.filePath("w.xlsx");
        // The lambda captures the locals and `w` by reference. The files are read right after
        // Button1Click, so the preview is expected to run inside that call.
        w->report().setPreview([&](const reporting::PreparedReport& report, QWidget*) {
            reporting::writePdf(report, pdf);
            reporting::writeXlsx(w->report().source(), xlsx);
        });
        w->Button1Click();
        return {test::pdfText(pdf), test::readXlsx(xlsx), trace(windowDir.filePath("a.txt"))};
    }
    // Runs the installed program in `work`, reads c.pdf, c.xlsx and work/a.txt, and still returns
    // the outputs after a non-zero status so the comparison shows what differs.
    Output byCommandLine(const QString& kind, const Case& c) {
        const QString pdf = work.filePath("c.pdf"), xlsx = work.filePath("c.xlsx");
        // For the plain December case of sklad the arguments are: sestava sklad --od 1.12.2026
        // --do 2026-12-31 --pdf <work>/c.pdf --xlsx <work>/c.xlsx.
        const auto [status, printed] = run(QStringList{"sestava", kind} + c.options + QStringList{"--pdf", pdf, "--xlsx", xlsx});
        EXPECT_EQ(status, 0) << printed.toStdString();
        return {test::pdfText(pdf), test::readXlsx(xlsx), trace(work.filePath("a.txt"))};
    }
    // The two runs may fall into two minutes of the heading's print time.
    static QString withoutPrintTime(QString pdf) {
        // Compiled once, being static. A stamp such as "Vytištěno 31.12.2026 14:05" becomes
        // "Vytištěno", so runs that straddle a minute still compare equal.
        static const QRegularExpression printed(QStringLiteral("Vytištěno [0-9.]+ [0-9]+:[0-9]+"));
        return pdf.replace(printed, QStringLiteral("Vytištěno"));
    }
    static QString trace(const QString& path) {
        // Decoded from CP1250, then deleted, so the next run cannot pick up this one's trace.
        const QString t = text::fromCp1250(test::readAll(path));
        QFile::remove(path);
        return t;
    }

    // Each case from the command line prints what the window prints for the same inputs.
    // `runTime` names a column that holds the time of the run itself.
    void expectSame(const QString& kind, const WindowMaker& make, const QList<Case>& cases, const QString& runTime = {}) {
        for (const Case& c : cases) {
            // Labels every failure inside this iteration with the kind and its options.
            SCOPED_TRACE((kind + ' ' + c.options.join(' ')).toStdString());
            const Output window = byWindow(make, c);
            const Output line = byCommandLine(kind, c);
            // An empty window PDF would make the equality below hold trivially, so it stops the
            // case instead.
            ASSERT_FALSE(window.pdf.trimmed().isEmpty());
            EXPECT_EQ(withoutPrintTime(line.pdf), withoutPrintTime(window.pdf));
            // Same guard for the spreadsheet: no cells would let every per-cell check pass.
            ASSERT_FALSE(window.sheet.cells.isEmpty());
            // The sets of cell references are compared first, so a missing or extra cell shows up
            // once before the value checks.
            EXPECT_EQ(line.sheet.cells.keys(), window.sheet.cells.keys());
            // Gives -1 when no runTime column is named; a negative headColumn result also leaves
            // every column compared.
            const int skipped = runTime.isEmpty() ? -1 : window.sheet.headColumn(runTime);
            // A reference such as "C1" loses its last character, leaving the column letters "C";
            // the row is 1, a single digit, so one character is enough.
            const QString skippedLetters = skipped < 0 ? QString() : test::XlsxSheet::ref(skipped, 1).chopped(1);
            for (const QString& ref : window.sheet.cells.keys()) {
                // The digit check keeps column C from also skipping CA1 or CB2. Only the run-time
                // column's cells are left out; the PDFs were still compared whole.
                if (!skippedLetters.isEmpty() && ref.startsWith(skippedLetters) && ref.at(skippedLetters.size()).isDigit()) continue;
                // Value and format are checked separately, so the failure says which one differs
                // and at which reference.
                EXPECT_EQ(line.sheet.cells.value(ref).value, window.sheet.cells.value(ref).value) << ref.toStdString();
                EXPECT_EQ(line.sheet.cells.value(ref).format, window.sheet.cells.value(ref).format) << ref.toStdString();
            }
            // The whole trace must match, which holds only if both runs used the same workstation
            // number.
            EXPECT_EQ(line.trace, window.trace);
        }
    }

    // Handed to every window. Only workstation is set, to match CisloPC in velmo.ini.
    common::StartupSettings settings;
    // Lives as long as the fixture, so message boxes raised while printing go to it rather than to
    // a user.
    test::ScriptedPrompter prompter;
    // Holds the window runs' files: w.pdf, w.xlsx and the window's a.txt. The command line's files
    // go to `work`.
    QTemporaryDir windowDir;
    QString previous;
};

// Five sklad cases: the period alone, then report type, cost centre, group, code, totals and sort
// choices. Each option is matched by the button position or edit field the window uses for it.
TEST_F(CommandLineReports, WarehouseKindsPrintWhatTheWindowPrints) {
    expectSame("sklad", window<reports::TFsest1>(),
               {{december, period},
                {december + QStringList{"--stredisko", "1", "--typ", "Obrat skladu", "--soucet", "Skupiny", "--tridit", "Abecedně"},
                 [](QWidget& w) {
                     period(w);
                     text(w, "suiEdit2", "1");
                     choose(w, "RadioGroup2", 1);
                     choose(w, "suiRadioGroupTridit", 1);
                 }},
                {december + QStringList{"--typ", "inventura", "--skupina", "NAR", "--jkp", "100"},
                 [](QWidget& w) {
                     period(w);
                     choose(w, "RadioGroupTyp", 1);
                     text(w, "suiEdit1", "NAR");
                     text(w, "suiEdit3", "100");
                 }},
                {december + QStringList{"--typ", "Seznam karet", "--stredisko", "11"},
                 [](QWidget& w) {
                     period(w);
                     choose(w, "RadioGroupTyp", 2);
                     text(w, "suiEdit2", "11");
                 }},
                {december + QStringList{"--typ", "Kontrola"}, [](QWidget& w) {
                     period(w);
                     choose(w, "RadioGroupTyp", 3);
                 }}});
}

// Two inventura cases without a period. The second adds a sort order and a group.
TEST_F(CommandLineReports, InventoryPrintsWhatTheWindowPrints) {
    // DATUMCAS is passed as runTime, so that column's cells are left out of the cell comparison.
    expectSame("inventura", window<reports::TFsest5>(),
               {{{"--stredisko", "1"}, [](QWidget& w) { text(w, "suiEdit2", "1"); }},
                {{"--stredisko", "1", "--tridit", "Skupina, abecedně", "--skupina", "NAR"}, [](QWidget& w) {
                     text(w, "suiEdit2", "1");
                     text(w, "suiEdit1", "NAR");
                     choose(w, "suiRadioGroupTridit", 3);
                 }}},
               // Items of the group nobody counted are stamped with the evaluation's time.
               "DATUMCAS");
}

// A fatal assertion inside expectSame returns only from that call, so the next kind still runs and
// reports its own failures.
TEST_F(CommandLineReports, DocumentAndInvoiceKindsPrintWhatTheWindowsPrint) {
    expectSame("vydejky", window<reports::TFsest3>(),
               {{december, period},
                {december + QStringList{"--typ", "Rozpis dokladů", "--doklady", "Neodfakturované", "--soucet", "Součet za JKP"},
                 [](QWidget& w) {
                     period(w);
                     choose(w, "RadioGroupTyp", 1);
                     choose(w, "RadioGroupJake", 1);
                     choose(w, "RadioGroup2", 1);
                 }}});
    expectSame("zakazky", window<reports::TFsest6>(),
               {{december, period},
                {december + QStringList{"--typ", "Seznam JKP", "--stredisko", "1"}, [](QWidget& w) {
                     period(w);
                     choose(w, "RadioGroupTyp", 3);
                     text(w, "suiEdit2", "1");
                 }}});
    expectSame("faktury", window<reports::TFsest4>(),
               {{december, period},
                {december + QStringList{"--typ", "Součet dle platby", "--datumy", "Zdanit.plnění"},
                 [](QWidget& w) {
                     period(w);
                     choose(w, "RadioGroupTyp", 1);
                     choose(w, "suiRadioGroup1", 1);
                 }},
                {december + QStringList{"--typ", "Seznam s DPH", "--platba", "Převodem"}, [](QWidget& w) {
                     period(w);
                     choose(w, "RadioGroupTyp", 2);
                     choose(w, "RadioGroup2", 1);
                 }}});
}

// trzby takes a period. neodepsane takes only an end date, kept in the window's DateEdit1. Its
// --stredisko takes a comma list such as 1,11, and --soucty matches the check box.
TEST_F(CommandLineReports, TillKindsPrintWhatTheWindowsPrint) {
    expectSame("trzby", window<receipts::TFtrzby1>(),
               {{december, period},
                {december + QStringList{"--soucet", "doklady, položky", "--stredisko", "1"},
                 [](QWidget& w) {
                     period(w);
                     choose(w, "RadioGroup1", 3);
                     text(w, "suiEdit2", "1");
                 }},
                {december + QStringList{"--soucet", "rekapitulace DPH"}, [](QWidget& w) {
                     period(w);
                     choose(w, "RadioGroup1", 7);
                 }}});
    expectSame("neodepsane", window<receipts::TFneouct>(),
               {{{"--do", "31.12.2026"}, [](QWidget& w) { w.findChild<QDateEdit*>("DateEdit1")->setDate(QDate(2026, 12, 31)); }},
                {{"--do", "31.12.2026", "--stredisko", "1,11", "--soucty"}, [](QWidget& w) {
                     w.findChild<QDateEdit*>("DateEdit1")->setDate(QDate(2026, 12, 31));
                     text(w, "suiEdit2", "1,11");
                     w.findChild<QCheckBox*>("suiCheckBox1")->setChecked(true);
                 }}});
}

// The refusals of the command line: the exit status says which, standard error says it in Czech,
// and no file is left behind.
TEST_F(InstalledProgram, RefusalsSayWhyAndExitWithTheirStatus) {
    // Every case but the last writes to this one path, so checking it after each run shows that
    // none of them left a file behind.
    const QString pdf = work.filePath("x.pdf");
    // Each refusal lists the arguments, the exit status expected and a UTF-8 fragment that the
    // combined output must contain.
    const struct {
        QStringList arguments;
        int status;
        const char* message;
    } cases[] = {
        {{"sestava", "sklady", "--pdf", pdf}, 2, "Neznámá sestava: sklady."},
        {{"sestava", "sklad", "--od", "31.2.2026", "--pdf", pdf}, 2, "Neplatné datum --od 31.2.2026"},
        {{"sestava", "sklad", "--od", "2026-12-02", "--do", "1.12.2026", "--pdf", pdf}, 2,
         "Začátek období 02.12.2026 je až po jeho konci 01.12.2026. Opravte data."},
        {{"sestava", "sklad", "--typ", "Obrat", "--pdf", pdf}, 2, "Volba --typ nezná „Obrat“"},
        {{"sestava", "sklad", "--zakazka", "Z1", "--pdf", pdf}, 2, "Sestava sklad nezná volbu --zakazka."},
        {{"sestava", "sklad"}, 2, "Chybí výstup"},
        {{"sestava", "sklad", "--stanice", "a b", "--pdf", pdf}, 2, "CisloPC"},
        // Outside centrum mode only the workstation's own cost centre.
        {{"sestava", "sklad", "--stredisko", "11", "--pdf", pdf}, 2, "Středisko 11: tato stanice pracuje jen se střediskem 1"},
        {{"odpis", "--stredisko", "11"}, 2, "Středisko 11: tato stanice pracuje jen se střediskem 1"},
        {{"sestava", "vydejky", "--pdf", work.filePath("chybi/x.pdf")}, 5, "Soubor " + work.filePath("chybi/x.pdf").toUtf8() + " nelze zapsat"},
    };
    for (const auto& c : cases) {
        const auto [status, printed] = run(c.arguments);
        // The failure message carries the arguments and the output, so a wrong status names its
        // case.
        EXPECT_EQ(status, c.status) << c.arguments.join(' ').toStdString() << "\n" << printed.toStdString();
        EXPECT_TRUE(printed.contains(QString::fromUtf8(c.message))) << printed.toStdString();
        // For the last case the target sits in a folder that does not exist, so this line only
        // shows the shared path stayed absent.
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// Replaces the template folder with an empty one of the same name. The program finds the folder
// but no sestv1.fr3 in it, exits with 4 and writes no PDF.
TEST_F(InstalledProgram, AMissingTemplateIsATemplateError) {
    // QFile::remove deletes the symbolic link SetUp made, not the shipped templates it points to.
    ASSERT_TRUE(QFile::remove(root.filePath("share/dorvik/fr3")));
    QDir().mkpath(root.filePath("share/dorvik/fr3"));
    const auto [status, printed] = run({"sestava", "vydejky", "--pdf", work.filePath("x.pdf")});
    EXPECT_EQ(status, 4) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Šablona sestv1.fr3 nebyla nalezena.")) << printed.toStdString();
    EXPECT_FALSE(QFile::exists(work.filePath("x.pdf")));
}

TEST_F(InstalledProgram, AWorkstationNumberARunningCopyHoldsIsRefused) {
    db::Connection running;
    running.setSettings(test::testServerSettings());
    // pk is the number InstalledProgram writes into velmo.ini, so the program's own runs collide
    // with this connection.
    running.claimWorkstation("pk");
    running.open();
    // Both commands, sestava and odpis, must refuse the held number with status 3 and name it in
    // the output.
    for (const QStringList& arguments : {QStringList{"sestava", "vydejky", "--pdf", work.filePath("x.pdf")}, QStringList{"odpis"}}) {
        const auto [status, printed] = run(arguments);
        EXPECT_EQ(status, 3) << printed.toStdString();
        EXPECT_TRUE(printed.contains("pk")) << printed.toStdString();
    }
    EXPECT_FALSE(QFile::exists(work.filePath("x.pdf")));
    // Another number runs beside it.
    const auto [status, printed] = run({"sestava", "vydejky", "--stanice", "pl", "--pdf", work.filePath("x.pdf")});
    EXPECT_EQ(status, 0) << printed.toStdString();
}

// Till lines of cost centre 11 with a lot to book them against.
class CommandLineWriteOff : public test::InstalledProgram {
protected:
    // Empties the till and stock tables and drops any leftover trigger. It then adds one lot of
    // ten A1 pieces in centre 11, plus three one-piece till lines A1 to A3 whose ids go into
    // `lines`.
    void SetUp() override {
        InstalledProgram::SetUp();
        resetTables({"uctenky", "uctenkynakl", "prirad", "prijem", "seznam"});
        // Dropped here as well as in TearDown, in case a trigger from an earlier run is still
        // there.
        exec("DROP TRIGGER IF EXISTS odpis_selze");
        // Centrum on lets this workstation name centre 11. Without it, the refusal test shows the
        // run is limited to centre 1.
        writeSettings("CisloPC=pk\nStredisko=1\ncentrum=A\n");
        exec("INSERT INTO prirad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, ZUSTATEK, NC, CENAR)"
             " VALUES (1, '11', 'A1', 'Zboží', 'ks', 10, 10, 4, 40)");
        // The ids are collected in insert order, so lines[1] is the A2 line.
        for (const char* code : {"A1", "A2", "A3"}) {
            exec(QStringLiteral("INSERT INTO uctenky (cisuctenky, stredisko, datum, jkpov, nazev, mnoz, nc, povaha)"
                                " VALUES (1, '11', '2026-11-04 10:00:00', '%1', 'Zboží', 1, 0, '')").arg(QLatin1String(code)));
            lines << qint64(db().lastInsertId());
        }
    }
    // Drops the trigger even when the test stopped before its own DROP.
    void TearDown() override { exec("DROP TRIGGER IF EXISTS odpis_selze"); }
    // How often each line was booked.
    QList<qint64> bookings() {
        QList<qint64> counts;
        for (qint64 id : lines)
            counts << query(QStringLiteral("SELECT COUNT(*) FROM uctenkynakl WHERE IDUCTENKY = %1").arg(id)).integer(0, 0);
        return counts;
    }
    QList<qint64> lines;
};

TEST_F(CommandLineWriteOff, BooksEachLineOnceAndResumesAfterAFailure) {
    // The trigger raises SQLSTATE 45000 on an insert for the second line only. The first run books
    // A1, stops at A2 and never reaches A3.
    exec(QStringLiteral("CREATE TRIGGER odpis_selze BEFORE INSERT ON uctenkynakl FOR EACH ROW"
                        " IF NEW.IDUCTENKY = %1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Sklad zamčen'; END IF")
             .arg(lines[1]));
    auto [status, printed] = run({"odpis", "--stredisko", "11"});
    // Status 3 carries the server's message and a count of 1, so the output tells how far the run
    // got.
    EXPECT_EQ(status, 3) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Sklad zamčen")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Odepsáno položek: 1.")) << printed.toStdString();
    EXPECT_EQ(bookings(), QList<qint64>({1, 0, 0}));
    // a1.txt ends with the failing statement, whose last value is the A2 line's id.
    EXPECT_TRUE(text::fromCp1250(test::readAll(work.filePath("a1.txt"))).endsWith(QStringLiteral(",'%1');").arg(lines[1])));

    // With the trigger gone the second run books only A2 and A3. A1 already has its row, so the
    // count is 2 and every line ends with exactly one booking.
    exec("DROP TRIGGER odpis_selze");
    std::tie(status, printed) = run({"odpis", "--stredisko", "11"});
    EXPECT_EQ(status, 0) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Odpis účtenek proveden. Odepsáno položek: 2.")) << printed.toStdString();
    EXPECT_EQ(bookings(), QList<qint64>({1, 1, 1}));

    // A third run finds nothing left to book: the count is 0 and the bookings stay at one each.
    std::tie(status, printed) = run({"odpis", "--stredisko", "11"});
    EXPECT_EQ(status, 0) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Odepsáno položek: 0.")) << printed.toStdString();
    EXPECT_EQ(bookings(), QList<qint64>({1, 1, 1}));
}

} // namespace
