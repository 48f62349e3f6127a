/*
 * Checks how the program reads its first argument and what it answers without a display. commandOf
 * maps argument lists to commands, and helpText must name every option and the system settings
 * path. The installed copy must answer --version, --help and --check with status 0, and an unknown
 * option with 2.
 */
#include "app/programinfo.h"
#include "common/installation.h"
#include "common/routines.h"
#include "app/installedprogram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dorvik;

namespace {

using test::InstalledProgram;

// /ES still opens the window, as no option does, while the misspelt --verze maps to Unknown rather
// than being ignored.
TEST(CommandLineTest, TheOptionsBesidesTheWindow) {
    const struct {
        QStringList arguments;
        app::Command command;
    } cases[] = {{{"dorvik"}, app::Command::Window},         {{"dorvik", "/ES"}, app::Command::Window},
                 {{"dorvik", "--version"}, app::Command::Version}, {{"dorvik", "--help"}, app::Command::Help},
                 {{"dorvik", "--check"}, app::Command::Check},     {{"dorvik", "--verze"}, app::Command::Unknown}};
    for (const auto& c : cases) EXPECT_EQ(app::commandOf(c.arguments), c.command) << c.arguments.join(' ').toStdString();
    for (const char* option : {"/ES", "--check", "--version", "--help", "/etc/dorvik/velmo.ini"})
        EXPECT_TRUE(app::helpText().contains(QLatin1String(option))) << option;
}

TEST_F(InstalledProgram, AnswersVersionAndHelpWithoutADisplayAndChecksItsInstallation) {
    EXPECT_EQ(run({"--version"}), std::make_pair(0, QStringLiteral("Dorvik " DORVIK_VERSION "\n")));
    const auto [helpStatus, help] = run({"--help"});
    EXPECT_EQ(helpStatus, 0);
    EXPECT_TRUE(help.startsWith("Použití: dorvik")) << help.toStdString();
    // Unknown options exit with 2, the status the command line also uses for its argument
    // refusals.
    EXPECT_EQ(run({"--nic"}).first, 2);

    const auto [status, report] = run({"--check"});
    EXPECT_EQ(status, 0) << report.toStdString();
    EXPECT_TRUE(report.contains("Nastavení: " + config.filePath("dorvik/velmo.ini"))) << report.toStdString();
    // The check prints the template path with "bin/../" folded away, so the expected text drops it
    // the same way.
    EXPECT_TRUE(report.contains("Sestava " + root.filePath("bin/../share/dorvik/fr3/sestv1.fr3").replace("bin/../", "")))
        << report.toStdString();
    EXPECT_TRUE(report.contains("Instalace je v pořádku.")) << report.toStdString();
}

} // namespace
