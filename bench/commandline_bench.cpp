// The month-end from the command line beside the window: the warehouse turnover of every cost
// centre for the whole year on the large data set, written to PDF and XLSX.
//   commandline_turnover_window_s   "OK" in the window to both files written from its preview
//   commandline_turnover_cli_s      `dorvik sestava sklad ... --pdf --xlsx` as a process, start to exit
// The command line should take no longer than the window plus the program's start and connection.
// When velmo lacks the large data set, scripts/gen-bench-data makes it (DORVIK_BENCH_SCALE, default 1).

#include "bench/benchsupport.h"
#include "common/routines.h"
#include "reporting/layout/preparedreport.h"
#include "reporting/screens/spreadsheetexport.h"
#include "reports/tfsest1.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

using namespace dorvik;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::WindowBench bench("commandline bench");
    try {
        bench.db.open();
        bench::ensureLargeDataSet(bench.db);
        QTemporaryDir out;

        reports::TFsest1 w(bench.context(QStringLiteral("1"), true));
        w.show();
        w.findChild<QDateEdit*>("DateEdit1")->setDate(QDate(2026, 1, 1));
        w.findChild<QDateEdit*>("DateEdit2")->setDate(QDate(2026, 12, 31));
        w.findChild<QLineEdit*>("suiEdit2")->clear();
        bool written = false;
        w.report().setPreview([&](const reporting::PreparedReport& report, QWidget*) {
            reporting::writePdf(report, out.filePath("w.pdf"));
            reporting::writeXlsx(w.report().source(), out.filePath("w.xlsx"));
            written = true;
        });
        const double window = bench::timed([&] { w.findChild<QPushButton*>("Button1")->click(); }) / 1e3;
        if (!written) throw std::runtime_error("the window's report did not reach the preview");
        w.close();

        QTemporaryDir config;
        QDir().mkpath(config.filePath("dorvik"));
        QFile ini(config.filePath("dorvik/velmo.ini"));
        if (!ini.open(QIODevice::WriteOnly)) throw std::runtime_error("velmo.ini cannot be written");
        ini.write(QStringLiteral("[LogON]\nIP=127.0.0.1\nSQLport=%1\nCisloPC=96\nStredisko=1\ncentrum=A\n").arg(bench::serverPort()).toUtf8());
        ini.close();
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.insert("XDG_CONFIG_HOME", config.path());
        cli.setProcessEnvironment(env);
        cli.setWorkingDirectory(out.path());
        cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        cli.start(common::programFolder() + QStringLiteral("../app/dorvik"),
                  {"sestava", "sklad", "--od", "1.1.2026", "--do", "31.12.2026", "--typ", "Obrat skladu", "--pdf", out.filePath("c.pdf"),
                   "--xlsx", out.filePath("c.xlsx")});
        if (!cli.waitForFinished(-1) || cli.exitCode() != 0) throw std::runtime_error("dorvik sestava failed");
        const double commandLine = double(clock.nsecsElapsed()) / 1e9;
        std::printf("commandline_turnover_window_s %.2f\n", window);
        std::printf("commandline_turnover_cli_s %.2f\n", commandLine);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "commandline bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
