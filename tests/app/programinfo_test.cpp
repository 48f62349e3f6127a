#include "app/programinfo.h"
#include "common/installation.h"
#include "common/routines.h"
#include "support/dbfixture.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dorvik;

namespace {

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

// The program installed as the package installs it: <root>/bin/dorvik beside <root>/share/dorvik/fr3,
// its settings in the user's config folder.
class InstalledProgram : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        QDir().mkpath(root.filePath("bin"));
        QDir().mkpath(root.filePath("share/dorvik"));
        ASSERT_TRUE(QFile::copy(common::programFolder() + "../app/dorvik", program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::link(common::shippedTemplateFolder(), root.filePath("share/dorvik/fr3")));
        QDir().mkpath(config.filePath("dorvik"));
        const db::ConnectionSettings s = test::testServerSettings();
        test::writeAll(config.filePath("dorvik/velmo.ini"),
                       QStringLiteral("[LogON]\nIP=%1\nSQLport=%2\nCisloPC=pk\nStredisko=1\n").arg(s.host).arg(s.port).toUtf8());
    }
    // Runs the program without a display; its exit status and what it printed.
    std::pair<int, QString> run(const QString& option) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        env.insert("XDG_CONFIG_HOME", config.path());
        if (option == "--check") env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(program, {option});
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
    }
    QTemporaryDir root, config;
    const QString program = root.filePath("bin/dorvik");
};

TEST_F(InstalledProgram, AnswersVersionAndHelpWithoutADisplayAndChecksItsInstallation) {
    EXPECT_EQ(run("--version"), std::make_pair(0, QStringLiteral("Dorvik " DORVIK_VERSION "\n")));
    const auto [helpStatus, help] = run("--help");
    EXPECT_EQ(helpStatus, 0);
    EXPECT_TRUE(help.startsWith("Použití: dorvik")) << help.toStdString();
    EXPECT_EQ(run("--nic").first, 2);

    const auto [status, report] = run("--check");
    EXPECT_EQ(status, 0) << report.toStdString();
    EXPECT_TRUE(report.contains("Nastavení: " + config.filePath("dorvik/velmo.ini"))) << report.toStdString();
    EXPECT_TRUE(report.contains("Sestava " + root.filePath("bin/../share/dorvik/fr3/sestv1.fr3").replace("bin/../", "")))
        << report.toStdString();
    EXPECT_TRUE(report.contains("Instalace je v pořádku.")) << report.toStdString();
}

} // namespace
