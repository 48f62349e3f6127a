#pragma once

#include "common/installation.h"
#include "common/routines.h"
#include "support/dbfixture.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dorvik::test {

// The program installed as the package installs it: <root>/bin/dorvik beside <root>/share/dorvik/fr3,
// its settings in the user's config folder.
class InstalledProgram : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        QDir().mkpath(root.filePath("bin"));
        QDir().mkpath(root.filePath("share/dorvik"));
        ASSERT_TRUE(QFile::copy(common::programFolder() + "../app/dorvik", program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::link(common::shippedTemplateFolder(), root.filePath("share/dorvik/fr3")));
        QDir().mkpath(config.filePath("dorvik"));
        writeSettings("CisloPC=pk\nStredisko=1\n");
    }
    // velmo.ini's section LogON: the test server and `keys`.
    void writeSettings(const QString& keys) {
        const db::ConnectionSettings s = testServerSettings();
        writeAll(config.filePath("dorvik/velmo.ini"),
                 QStringLiteral("[LogON]\nIP=%1\nSQLport=%2\n%3").arg(s.host).arg(s.port).arg(keys).toUtf8());
    }
    // Runs the program without a display in `work`; its exit status and what it printed.
    std::pair<int, QString> run(const QStringList& arguments) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        env.insert("XDG_CONFIG_HOME", config.path());
        if (arguments.value(0) == "--check") env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work.path());
        p.start(program, arguments);
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
    }
    QTemporaryDir root, config, work;
    const QString program = root.filePath("bin/dorvik");
};

} // namespace dorvik::test
