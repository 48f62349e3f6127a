/*
 * Chooses the mode of the run from the first argument. Version, help and unknown options are
 * answered before any Qt application exists. Report and write-off runs use an offscreen
 * QGuiApplication and return the status of the command functions. Every other run starts a
 * QApplication with Czech locale and translations, then either checks the installation or opens
 * the register window, whose editor and master-data openers share three pickers kept for the whole
 * run.
 */
#include "app/commandline.h"
#include "app/programinfo.h"
#include "app/tform1.h"
#include "common/screenfit.h"
#include "common/startupsettings.h"
#include "invoicing/paymentfunction.h"
#include "issue/tfvydej.h"
#include "masterdata/tfadre.h"
#include "masterdata/tfzakarty.h"
#include "masterdata/tfzakazky.h"
#include "pickers/tfnabadres.h"
#include "pickers/tfnabzakaz.h"
#include "pickers/tfnabzbozi.h"
#include "reporting/screens/designerwindow.h"
#include "reporting/screens/reportrunner.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>
#include <cstdio>
#include <unistd.h>

using namespace dorvik;

int main(int argc, char** argv) {
    QStringList arguments;
    // Arguments are decoded with the local 8-bit encoding, as the system passes them.
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const app::Command command = app::commandOf(arguments);
    if (command == app::Command::Version || command == app::Command::Help || command == app::Command::Unknown) {
        // No display and no database needed: answered before the application starts.
        QTextStream out(command == app::Command::Unknown ? stderr : stdout);
        if (command == app::Command::Version) out << app::versionText() << '\n';
        else if (command == app::Command::Unknown) out << "dorvik: neznámá volba " << arguments[1] << "\n\n" << app::helpText();
        else out << app::helpText();
        // The 2 matches WrongArguments of the command-line runs.
        return command == app::Command::Unknown ? 2 : 0;
    }
    if (command == app::Command::Report || command == app::Command::WriteOff) {
        // Nothing is shown and nobody is asked: no display is needed, only fonts to paint PDF text with.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication batch(argc, argv);
        QGuiApplication::setApplicationName(QStringLiteral("dorvik"));
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        invoicing::registerPaymentFunction();
        QTextStream out(stdout), err(stderr);
        // The progress line is drawn only when stderr is a terminal.
        const bool terminal = isatty(fileno(stderr));
        // mid(2) drops the program path and the command word, leaving the kind and options.
        return command == app::Command::Report ? app::runReportCommand(arguments.mid(2), out, err, terminal)
                                               : app::runWriteOffCommand(arguments.mid(2), out, err, terminal);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dorvik"));
    // Dates, month names and numbers are Czech whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    // Qt's own dialogs (print, page setup, files) speak Czech like the rest of the program.
    QTranslator qtTexts;
    // If the translation file is missing, the Qt dialogs stay in English and the program still
    // starts.
    if (qtTexts.load(QLocale(QLocale::Czech), QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    // The check runs after the QApplication exists, since it prepares a report that needs fonts.
    if (command == app::Command::Check) {
        QTextStream out(stdout);
        return app::checkInstallation(out);
    }
    common::keepWindowsOnScreen();
    invoicing::registerPaymentFunction();
    reporting::ReportRunner::installDesigner(reporting::designReport);
    reporting::ReportRunner::setProgramArguments(arguments);
    app::TForm1 register_(common::startupSettingsPath());
    // The shared pickers live, hidden, for the whole run.
    pickers::TFnabzakaz orders(register_.connection());
    pickers::TFnabzbozi goods(register_.connection());
    pickers::TFnabadres addresses(register_.connection());
    // The editor is modal; the opener returns the number of the document it ended on.
    register_.editorOpener = [&](const app::EditorRequest& r) {
        issue::TFvydej editor(register_.context(), r.documentMode, r.documentNumber, r.internal, r.terminalEnabled,
                              issue::EditorPickers{goods, addresses, orders}, &register_);
        editor.exec();
        return editor.documentNumber();
    };
    register_.masterDataOpener = [&](app::MasterDataWindow which) {
        db::Connection& db = register_.connection();
        const QString& workstation = register_.settings().workstation;
        switch (which) {
        case app::MasterDataWindow::Addresses: masterdata::TFadre(db, workstation, &register_).exec(); break;
        case app::MasterDataWindow::Orders: masterdata::TFzakazky(db, workstation, addresses, &register_).exec(); break;
        case app::MasterDataWindow::Cards: masterdata::TFzakarty(db, workstation, addresses, &register_).exec(); break;
        }
    };
    // Centres the window on the primary screen when one is reported.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        register_.move(screen->availableGeometry().center() - register_.rect().center());
    register_.show();
    return app.exec();
}
