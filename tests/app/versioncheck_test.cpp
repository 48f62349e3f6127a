/*
 * Tests the update check. app::checkVersion fetches a version file from an HTTPS base address into
 * a program folder and compares the timestamp on the line naming the program with the local
 * program file's modification time; when asked, it also downloads the installer. UpdateFolders
 * pairs a temporary folder with a local test web server, so each case publishes files, places a
 * program and then reads back what was requested and written. RegisterVersionTest drives the same
 * check through TForm1, where velmo.ini's testovatVerzi mode decides whether it runs at start,
 * from the menu or not at all. A scripted prompter records each message shown.
 */
#include "app/tform1.h"
#include "app/versioncheck.h"
#include "common/installation.h"
#include "common/inifile.h"
#include "support/dbfixture.h"
#include "support/files.h"
#include "support/scriptedprompter.h"
#include "support/webserver.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace dorvik;
using app::VersionCheckResult;
using test::WebServer;

namespace {

// Reference time for the published build; cases shift it by a few seconds so the local file is
// older than, equal to or newer than the published 10:22:36.
const QDateTime built(QDate(2015, 2, 14), QTime(10, 22, 36));

// A program folder with a local program file, and the maker's download folder on a local
// HTTPS server whose authority the test trusts.
class UpdateFolders {
public:
    // The server is built with the given identity while trust always holds serverIdentity, so
    // passing strangerIdentity gives a certificate the client has no authority for.
    explicit UpdateFolders(const test::TlsIdentity& identity = test::serverIdentity()) : server(&identity) {}

    QString folder() const { return dir.path() + u'/'; }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString baseAddress() const { return server.url(QStringLiteral("/soubory/")); }

    // Serves the version file and the installer under the base address; the default installer is a
    // bare shell header, so cases that only compare timestamps still have something to download.
    void publish(const QByteArray& versionFile, const QByteArray& installer = "#!/bin/sh\n") {
        server.serve(QStringLiteral("/soubory/dorodozir.ver"), versionFile);
        server.serve(QStringLiteral("/soubory/") + app::installerFileName("dorodozir"), installer);
    }
    // Writes the content first and sets the modification time afterwards, because that time, not
    // the content, is what the check compares against the published one.
    void placeProgram(const QString& name, const QDateTime& changed) {
        test::writeAll(path(name), "program");
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
    }
    // True once any request for the installer path reached the server, whether or not it was
    // served.
    bool installerRequested() const {
        return server.requested().contains(QStringLiteral("/soubory/") + app::installerFileName("dorodozir"));
    }

    QTemporaryDir dir;
    // Members are built in declaration order, so the trust exists before the server is constructed
    // and is destroyed after it.
    test::TrustedAuthority trust{test::serverIdentity()};
    WebServer server;
};

// Runs the check with fetching on: dorodozir names the version and installer files, and dorvik is
// the program whose line and local file are compared.
VersionCheckResult check(UpdateFolders& f, const QString& baseAddress) {
    return app::checkVersion({baseAddress, f.folder()}, "dorodozir", "dorvik", true);
}

TEST(VersionCheck, ComparesThePublishedTimestampWithTheProgramFile) {
    const struct {
        const char* name;
        QByteArray versionFile;
        std::optional<QDateTime> local;
        VersionCheckResult expected;
    } cases[] = {
        {"equal is not newer", "Dorvik\r\ndorvik 2015-02-14 10:22:36.000\r\n", built, VersionCheckResult::NoNewVersion},
        {"two seconds newer", "Dorvik\r\ndorvik 2015-02-14 10:22:36.000\r\n", built.addSecs(-2),
         VersionCheckResult::NewVersion},
        {"timestamp before the name", "Dorvik\r\n2015-02-14 10:22:36.000 dorvik\r\n", built.addSecs(-2),
         VersionCheckResult::NoNewVersion},
        {"name in upper case", "Dorvik\nDORVIK 2015-02-14 10:22:38.000\n", built, VersionCheckResult::NewVersion},
        {"no local program file", "Dorvik\r\ndorvik 2001-01-01 00:00:00.000\r\n", std::nullopt,
         VersionCheckResult::NewVersion},
        {"one line only", "dorvik 2099-01-01 00:00:00.000", built, VersionCheckResult::NoNewVersion},
    };
    // The table pins the rules: the line must start with the name (any case), equal times are not
    // newer, a missing local file counts as older, and a single line with no header line yields no
    // answer of newer even for 2099.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateFolders f;
        f.publish(c.versionFile);
        if (c.local) f.placeProgram("dorvik", *c.local);
        EXPECT_EQ(check(f, f.baseAddress()), c.expected);
        // The downloaded version file stays in the program folder byte for byte, whatever the
        // outcome.
        EXPECT_EQ(test::readAll(f.path("dorodozir.ver")), c.versionFile);
        // The installer is requested and saved only when the answer is NewVersion.
        const bool fetched = c.expected == VersionCheckResult::NewVersion;
        EXPECT_EQ(f.installerRequested(), fetched);
        EXPECT_EQ(QFileInfo::exists(f.path(app::installerFileName("dorodozir"))), fetched);
    }
}

TEST(VersionCheck, LogsBothTimestampsAndMakesTheInstallerExecutable) {
    UpdateFolders f;
    f.publish("Dorvik\r\ndorvik 2015-02-14 10:22:36.000\r\n", "#!/bin/sh\nexit 0\n");
    f.placeProgram("dorvik", built.addSecs(-2));
    ASSERT_EQ(check(f, f.baseAddress()), VersionCheckResult::NewVersion);
    // The log gives the local time (built minus two seconds, so 10:22:34) and then the published
    // one, both without milliseconds.
    EXPECT_EQ(test::readAll(f.path("verze.log")),
              "Verze programu: 2015-02-14 10:22:34\nVerze internet: 2015-02-14 10:22:36\n");
    const QFileInfo installer(f.path(app::installerFileName("dorodozir")));
    EXPECT_EQ(test::readAll(installer.filePath()), "#!/bin/sh\nexit 0\n");
    // The saved installer is expected to carry execute permission so it can be started directly.
    EXPECT_TRUE(installer.isExecutable());

    // Without fetching, the answer alone.
    UpdateFolders quiet;
    quiet.publish("Dorvik\r\ndorvik 2015-02-14 10:22:36.000\r\n");
    // With the fetch flag false the answer is still NewVersion, but the installer is never
    // requested.
    EXPECT_EQ(app::checkVersion({quiet.baseAddress(), quiet.folder()}, "dorodozir", "dorvik", false),
              VersionCheckResult::NewVersion);
    EXPECT_FALSE(quiet.installerRequested());
}

TEST(VersionCheck, WhatCannotBeCheckedIsAConnectionError) {
    const QByteArray newer = "Dorvik\r\ndorvik 2099-01-01 00:00:00.000\r\n";
    {
        SCOPED_TRACE("certificate from an authority nobody trusts");
        // The handshake fails against an untrusted certificate, so no request is ever recorded and
        // nothing is written to the folder.
        UpdateFolders f(test::strangerIdentity());
        f.publish(newer);
        EXPECT_EQ(check(f, f.baseAddress()), VersionCheckResult::ConnectionError);
        EXPECT_TRUE(f.server.requested().isEmpty());
        EXPECT_TRUE(QDir(f.folder()).isEmpty());
    }
    {
        SCOPED_TRACE("no version file on the server");
        UpdateFolders f;
        // Nothing is published, so the version file gets a 404; that is a connection error and no
        // log is written.
        EXPECT_EQ(check(f, f.baseAddress()), VersionCheckResult::ConnectionError);
        EXPECT_FALSE(f.installerRequested());
        EXPECT_FALSE(QFileInfo::exists(f.path("verze.log")));
    }
    {
        SCOPED_TRACE("an installer that is not there is not kept");
        UpdateFolders f;
        // Only the version file is served, so the installer request gets a 404; the check fails
        // and leaves no partial installer behind.
        f.server.serve("/soubory/dorodozir.ver", newer);
        EXPECT_EQ(check(f, f.baseAddress()), VersionCheckResult::ConnectionError);
        EXPECT_TRUE(f.installerRequested());
        EXPECT_FALSE(QFileInfo::exists(f.path(app::installerFileName("dorodozir"))));
    }
    {
        SCOPED_TRACE("plain http and no address are refused before asking");
        WebServer plain;
        plain.serve("/soubory/dorodozir.ver", newer);
        UpdateFolders f;
        // A plain http URL, an empty address and a relative path are each rejected without
        // contacting any server.
        for (const QString& address : {plain.url("/soubory/"), QString(), QStringLiteral("soubory/")})
            EXPECT_EQ(check(f, address), VersionCheckResult::ConnectionError) << address.toStdString();
        EXPECT_TRUE(plain.requested().isEmpty());
        EXPECT_TRUE(QDir(f.folder()).isEmpty());
    }
}

TEST(VersionCheck, AnInstallerDrippingInPastTheTimeLimitIsAConnectionError) {
    // One byte each 200 ms: 50 s for the whole installer, never silent for long; the limit
    // is a second here.
    UpdateFolders f;
    f.publish("Dorvik\r\ndorvik 2099-01-01 00:00:00.000\r\n");
    // 250 bytes at 200 ms each take 50 s, and the server never goes quiet long enough for an idle
    // timeout, so only the overall limit can stop the download.
    f.server.serveDripping(QStringLiteral("/soubory/") + app::installerFileName("dorodozir"), QByteArray(250, '#'), 200);
    QElapsedTimer took;
    took.start();
    // The fifth argument sets that limit in milliseconds, one second here.
    EXPECT_EQ(app::checkVersion({f.baseAddress(), f.folder()}, "dorodozir", "dorvik", true, 1000),
              VersionCheckResult::ConnectionError);
    // Ten seconds leaves room for setup while still showing the 50 s download was cut off.
    EXPECT_LT(took.elapsed(), 10000);
    EXPECT_TRUE(f.installerRequested());
    EXPECT_FALSE(QFileInfo::exists(f.path(app::installerFileName("dorodozir"))));
}

// The register with a program folder of its own (velmo.ini, the program file, the update
// files) that is also the current directory, where the daily marker lives.
class RegisterVersionTest : public test::DbTest {
protected:
    // Makes the temporary folder both the current directory and DORVIK_STATE_DIR, then places the
    // program file with the built time so published times can be set relative to it.
    void SetUp() override {
        DbTest::SetUp();
        previousDir = QDir::currentPath();
        QDir::setCurrent(f.dir.path());
        qputenv("DORVIK_STATE_DIR", f.dir.path().toUtf8());
        f.placeProgram(app::programFileName(), built);
    }
    void TearDown() override { QDir::setCurrent(previousDir); }

    // velmo.ini with the test database port, cost centre 1, the given testovatVerzi mode and this
    // fixture's base address as adresaVerze.
    void writeIni(const char* versionTestMode) {
        test::writeAll(f.path("velmo.ini"), QStringLiteral("[LogON]\r\nIP=127.0.0.1\r\nSQLport=%1\r\nStredisko=1\r\n"
                                                           "testovatVerzi=%2\r\nadresaVerze=%3\r\n")
                                                .arg(test::testServerSettings().port)
                                                .arg(versionTestMode, f.baseAddress())
                                                .toUtf8());
    }
    // Publishes a line for the program file name with whole seconds and a fixed .000 appended, the
    // format the version file cases use.
    void publish(const QDateTime& published, const QByteArray& installer = "#!/bin/sh\n") {
        f.publish("Dorvik\r\n" + app::programFileName().toUtf8() + " "
                      + published.toString("yyyy-MM-dd hh:mm:ss").toUtf8() + ".000\r\n",
                  installer);
    }
    // Shown, with its start-up steps done (the cost centre shows once the connection is open).
    std::unique_ptr<app::TForm1> start() {
        auto form = std::make_unique<app::TForm1>(f.path("velmo.ini"));
        form->show();
        // Waits up to 20 s for Label1 to get text before handing the form back.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form->findChild<QLabel*>("Label1")->text().isEmpty(); }, 20000));
        return form;
    }
    // Counts requests for the version file, so repeated starts show whether a check ran.
    int versionFileRequests() const { return f.server.requested().count("/soubory/dorodozir.ver"); }

    UpdateFolders f;
    QString previousDir;
    test::ScriptedPrompter prompter;
};

TEST_F(RegisterVersionTest, NewVersionStartsTheInstallerAndEndsTheProgram) {
    writeIni("N");
    const QString mark = f.path("installer-ran");
    // The installer writes a mark file when run, letting the test see that it was launched.
    publish(built.addSecs(2), "#!/bin/sh\necho started > '" + mark.toUtf8() + "'\n");
    auto form = start();
    EXPECT_TRUE(prompter.asked.isEmpty()); // no check at start but with "A"
    form->findChild<QAction*>("KontrolaVerze")->trigger();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.lastText(), "Nyní bude aktualizován program Dizidir.\nBude proveden restart programu!");
    EXPECT_EQ(prompter.asked[0].icon, common::MessageIcon::Information);
    EXPECT_EQ(prompter.asked[0].caption, "Dorvik");
    // After the message the installer runs and then the form hides.
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::readAll(mark) == "started\n"; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 5000));
    // The menu check writes no daily marker.
    EXPECT_FALSE(QFileInfo::exists(f.path("dorvik.ini")));
}

TEST_F(RegisterVersionTest, MenuReportsNoNewVersionAndConnectionErrors) {
    writeIni("N");
    auto form = start();
    const struct {
        const char* text;
        common::MessageIcon icon;
    } expected[] = {{"Chyba připojení.", common::MessageIcon::Stop}, {"Není nová verze.", common::MessageIcon::Information}};
    for (const auto& e : expected) {
        form->findChild<QAction*>("KontrolaVerze")->trigger();
        ASSERT_FALSE(prompter.asked.isEmpty());
        EXPECT_EQ(prompter.lastText(), QString::fromUtf8(e.text));
        EXPECT_EQ(prompter.asked.last().icon, e.icon);
        publish(built); // nothing published at first: 404
    }
    EXPECT_EQ(prompter.asked.size(), 2);
    EXPECT_TRUE(form->isVisible());
}

// Installed by the system's package, the program is the package manager's to update.
TEST_F(RegisterVersionTest, APackagedCopySaysANewVersionIsPublishedAndFetchesAndRunsNothing) {
    // A marker file beside the shipped template folder makes the program count as installed from a
    // package.
    const QString marker = common::shippedTemplateFolder() + "../installed-from-package";
    test::writeAll(marker, "");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME is redirected so the log of a packaged copy can be found under
    // config/dorvik.
    qputenv("XDG_CONFIG_HOME", f.path("config").toUtf8());
    writeIni("N");
    const QString mark = f.path("installer-ran");
    publish(built.addSecs(2), "#!/bin/sh\necho started > '" + mark.toUtf8() + "'\n");
    auto form = start();
    form->findChild<QAction*>("KontrolaVerze")->trigger();
    // Removed right after the trigger so later tests run as an unpackaged copy.
    QFile::remove(marker);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(prompter.lastText().contains(QString::fromUtf8("správce balíčků"))) << prompter.lastText().toStdString();
    EXPECT_FALSE(f.server.requested().contains("/soubory/dorodozir")) << f.server.requested().join(' ').toStdString();
    // Gives a started installer time to leave its mark before checking that none did.
    QTest::qWait(300);
    EXPECT_FALSE(QFileInfo::exists(mark));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(QFileInfo::exists(f.path("config/dorvik/verze.log")));
    qputenv("XDG_CONFIG_HOME", config);
}

TEST_F(RegisterVersionTest, WithoutAnAddressTheMenuSaysWhichSettingIsMissing) {
    // adresaVerze is left empty while mode A asks for a check at start.
    test::writeAll(f.path("velmo.ini"), QStringLiteral("[LogON]\r\nIP=127.0.0.1\r\nSQLport=%1\r\nStredisko=1\r\n"
                                                       "testovatVerzi=A\r\nadresaVerze=\r\n")
                                            .arg(test::testServerSettings().port)
                                            .toUtf8());
    auto form = start();
    EXPECT_TRUE(prompter.asked.isEmpty()); // at start it stays silent
    form->findChild<QAction*>("KontrolaVerze")->trigger();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.lastText(), QString::fromUtf8("Adresa aktualizací není nastavena (velmo.ini, adresaVerze)."));
    EXPECT_TRUE(f.server.requested().isEmpty());
}

// Mode A checks at start and stores today's date as yyyyMMdd under Dnes, Datum in dorvik.ini; a
// start on the same day skips the check.
TEST_F(RegisterVersionTest, StartUpChecksOnceADay) {
    writeIni("A");
    publish(built);
    start();
    EXPECT_EQ(versionFileRequests(), 1);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.lastText(), QString::fromUtf8("Není nová verze."));
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    common::IniFile marker(f.path("dorvik.ini"));
    EXPECT_EQ(marker.readString("Dnes", "Datum", {}), today);

    start(); // the same day: no check
    EXPECT_EQ(versionFileRequests(), 1);
    EXPECT_EQ(prompter.asked.size(), 1);

    // Back-dating the marker by a day makes the next start check again, and that start writes
    // today's date back so the one after it does not.
    marker.writeString("Dnes", "Datum", QDate::currentDate().addDays(-1).toString("yyyyMMdd"));
    start(); // the next day: once
    start();
    EXPECT_EQ(versionFileRequests(), 2);
    EXPECT_EQ(prompter.asked.size(), 2);
    EXPECT_EQ(marker.readString("Dnes", "Datum", {}), today);
}

// Mode X hides the menu action, sends no request and writes no marker.
TEST_F(RegisterVersionTest, ModeXHidesTheMenuItemAndLeavesTheMarkerAlone) {
    writeIni("X");
    publish(built.addSecs(2));
    auto form = start();
    EXPECT_FALSE(form->findChild<QAction*>("KontrolaVerze")->isVisible());
    EXPECT_TRUE(f.server.requested().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(f.path("dorvik.ini")));
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST_F(RegisterVersionTest, AServerThatNeverAnswersDoesNotHoldUpTheStart) {
    writeIni("A");
    // The server accepts connections but never replies.
    f.server.setSilent(true);
    QElapsedTimer started;
    started.start();
    auto form = start();
    // Well under the download's own 30 seconds of silence; at start a failed check is silent.
    EXPECT_LT(started.elapsed(), 15000);
    EXPECT_TRUE(prompter.asked.isEmpty());
    // Start-up still completes and shows cost centre 1 despite the hung check.
    EXPECT_EQ(form->findChild<QLabel*>("Label1")->text(), "1");
}

} // namespace
