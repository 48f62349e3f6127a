/*
 * Answers the command-line questions that need no window: which mode the first argument selects,
 * the version, the help and the installation check. checkInstallation works through its steps in
 * order: settings, workstation number, database connection, template lookup and a trial report. It
 * stops at the first failure with the same status numbers the command-line runs use: 2, 3 or 4.
 */
#include "app/programinfo.h"

#include "common/installation.h"
#include "common/startupsettings.h"
#include "db/connection.h"
#include "reporting/screens/reportrunner.h"
#include "reporting/windows/resultsetdata.h"
#include "reports/documentsql.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <exception>

namespace dorvik::app {
namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

} // namespace

QString versionText() { return QStringLiteral("Dorvik " DORVIK_VERSION); }

Command commandOf(const QStringList& arguments) {
    // value(1) is empty when the program is started without arguments, which falls through to
    // Command::Window.
    const QString first = arguments.value(1);
    if (first == QLatin1String("--version")) return Command::Version;
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) return Command::Help;
    if (first == QLatin1String("--check")) return Command::Check;
    if (first == QLatin1String("sestava")) return Command::Report;
    if (first == QLatin1String("odpis")) return Command::WriteOff;
    // Arguments that do not start with "--", such as "/ES", leave the choice to the window.
    if (first.startsWith(QLatin1String("--"))) return Command::Unknown;
    return Command::Window;
}

QString helpText() {
    return QStringLiteral(
        "Použití: dorvik [/ES | --check | --version | --help]\n"
        "         dorvik sestava <sestava> [volby] --pdf | --xlsx | --csv SOUBOR\n"
        "         dorvik odpis [--stredisko S]\n"
        "\n"
        "  (bez voleb)  spustí program\n"
        "  /ES          tisk sestav otevírá návrh šablon\n"
        "  --check      ověří instalaci: najde velmo.ini, připojí se k databázi, najde šablony\n"
        "               a připraví z nich jednu sestavu\n"
        "  --version    vypíše verzi programu\n"
        "  --help       vypíše tuto nápovědu\n"
        "  sestava      sestava bez okna zapsaná do souborů; dorvik sestava --help vypíše druhy\n"
        "  odpis        odpis účtenek bez okna; dorvik odpis --help\n"
        "\n"
        "Nastavení se čte z prvního nalezeného souboru velmo.ini: vedle programu,\n"
        "~/.config/dorvik/velmo.ini, /etc/dorvik/velmo.ini. Vlastní šablony obchodu patří do\n"
        "složky fr3 vedle použitého velmo.ini; dodané šablony jsou v share/dorvik/fr3.\n");
}

QString installationText() {
    const QString settings = common::startupSettingsPath();
    const common::TemplateFolders templates = common::templateFolders();
    // The settings path is shown even when no file exists, marked as not found.
    return QStringLiteral("%1\n\nNastavení: %2%3\nŠablony obchodu: %4\nDodané šablony: %5")
        .arg(versionText(), native(settings),
             QFileInfo(settings).isFile() ? QString() : QStringLiteral(" (nenalezeno, platí výchozí hodnoty)"),
             native(templates.saving), native(common::shippedTemplateFolder()));
}

// Each step runs only if the one before it succeeded: 2 for the workstation number, 3 for the
// database, 4 for the template, 0 when all pass.
int checkInstallation(QTextStream& out) {
    out << installationText() << '\n';
    const QString path = common::startupSettingsPath();
    const common::StartupSettings settings = common::readStartupSettings(path);
    if (const QString refusal = common::workstationNumberRefusal(settings, path); !refusal.isEmpty()) {
        out << refusal << '\n';
        return 2;
    }
    db::Connection connection;
    connection.setSettings(settings.connectionSettings());
    out << QStringLiteral("Server: %1:%2%3\n").arg(settings.host).arg(settings.port).arg(settings.tls ? QStringLiteral(", TLS") : QString());
    try {
        connection.open();
        // A plain version query proves the connection answers, and its result is printed.
        out << QStringLiteral("Připojeno: %1\n").arg(connection.query(QStringLiteral("SELECT VERSION()")).text(0, 0));
    } catch (const db::DbError& e) {
        out << QStringLiteral("Připojení selhalo: %1\n").arg(e.message());
        return 3;
    }
    // The issue documents of the cost centre this month: a report every installation can make.
    reports::IssueRequest request;
    request.filter.to = QDate::currentDate();
    // The period runs from the first day of the current month to today, for example the 1st to the
    // 14th.
    request.filter.from = QDate(request.filter.to.year(), request.filter.to.month(), 1);
    request.filter.centre = settings.costCentre;
    try {
        reporting::ReportRunner runner(nullptr, {});
        runner.loadTemplate(QStringLiteral("fr3/") + reports::issueTemplate(request));
        if (runner.report().isEmpty()) {
            out << QStringLiteral("Šablona %1 nebyla nalezena.\n").arg(reports::issueTemplate(request));
            return 4;
        }
        runner.setDataset(reporting::reportData(connection.query(reports::issueSelect(request))));
        // The date variables are set empty; only the cost centre variable gets a value.
        for (const char* name : {"oddata", "dodata"}) runner.setVariable(QLatin1String(name), QString());
        runner.setVariable(QStringLiteral("stredisko"), settings.costCentre);
        const reporting::PreparedReport prepared = runner.prepare();
        // Printing the page count shows the template was found and prepared with real data.
        out << QStringLiteral("Sestava %1: %2 str.\n").arg(native(runner.templatePath())).arg(prepared.pages.size());
    } catch (const db::DbError& e) {
        out << QStringLiteral("Sestavu nelze připravit: %1\n").arg(e.message());
        // Database errors while reading the data return 3; any other failure counts as a template
        // error and returns 4.
        return 3;
    } catch (const std::exception& e) {
        out << QStringLiteral("Sestavu nelze připravit: %1\n").arg(QString::fromUtf8(e.what()));
        return 4;
    }
    out << QStringLiteral("Instalace je v pořádku.\n");
    return 0;
}

} // namespace dorvik::app
