/*
 * Starts the register window TForm1 from generated velmo ini files and watches the boxes the
 * scripted prompter records. One test holds a workstation number with a first window and expects a
 * second to refuse and hide. Another gives a number made of table names and checks that the
 * connection never opened and no table changed. A silent proxy checks that the window is on screen
 * when the error box comes.
 */
#include "app/tform1.h"
#include "common/gridmodel.h"
#include "support/dbfixture.h"
#include "support/loopbackproxy.h"
#include "support/scriptedprompter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace dorvik;
using app::TForm1;

namespace {

// The register coming up against a server that is there, busy with the same workstation
// number, or silent.
class StartupTest : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        qputenv("DORVIK_STATE_DIR", dir.path().toUtf8());
        // Leaves one delivery note in centre 1, so a started register shows exactly one row.
        resetTables({"dl", "strediska"});
        exec("INSERT INTO dl (CISLODOKLA, STREDISKO, NAZEVPODNI) VALUES (3261001, '1', 'Listed')");
    }
    // Writes velmo<port>.ini with CRLF line ends, so every port gets its own file. The workstation
    // defaults to 96.
    QString ini(int port, const QString& workstation = QStringLiteral("96")) {
        const QString path = dir.filePath(QStringLiteral("velmo%1.ini").arg(port));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[LogON]\r\nIP=127.0.0.1\r\nSQLport=%1\r\nCisloPC=%2\r\nStredisko=1\r\ntestovatVerzi=X\r\n")
                    .arg(port)
                    .arg(workstation)
                    .toUtf8());
        return path;
    }
    std::unique_ptr<TForm1> start(int port) {
        auto form = std::make_unique<TForm1>(ini(port));
        form->show();
        // Lets the steps queued for after show run before the caller looks at the window.
        QCoreApplication::processEvents();
        return form;
    }

    QTemporaryDir dir;
    test::ScriptedPrompter prompter;
};

TEST_F(StartupTest, ASecondCopyWithTheSameWorkstationNumberDoesNotStart) {
    auto first = start(test::testServerSettings().port);
    EXPECT_EQ(first->documents().rowCount(), 1);
    auto second = start(test::testServerSettings().port);
    // Exactly one box, raised by the second window. It names the number and the settings file, so
    // the user knows what to change.
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(prompter.lastText().contains("96") && prompter.lastText().contains("velmo.ini"))
        << prompter.lastText().toStdString();
    QCoreApplication::processEvents();
    // After one more event pass the refused window is hidden and has loaded no documents.
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(second->documents().rowCount(), 0);
    // The first one works on.
    first->reloadAndLocate(3261001);
    EXPECT_EQ(first->documents().rowCount(), 1);
    first->close();
    // Closing and destroying the first window frees the number, so the third start loads its one
    // document with no new box.
    first.reset();

    // Once it has ended, the number is free again.
    auto third = start(test::testServerSettings().port);
    EXPECT_EQ(third->documents().rowCount(), 1);
    EXPECT_EQ(prompter.asked.size(), 1);
}

// The cases pin the rule: ASCII letters, digits and underscore, from 1 to 20 characters. Every
// refused number gets a message quoting CisloPC=<value> and the settings path.
TEST(WorkstationNumberTest, OnlyWhatCanNameATableUnquotedIsAccepted) {
    const auto refusal = [](const char* number, const QString& path) {
        common::StartupSettings s;
        s.workstation = QString::fromUtf8(number);
        return common::workstationNumberRefusal(s, path);
    };
    for (const char* accepted : {"00", "7", "pc_01", "AbC", "12345678901234567890"})
        EXPECT_TRUE(refusal(accepted, "velmo.ini").isEmpty()) << accepted;
    // The empty string is refused too, and the 21-character case is one over the 20 accepted just
    // above.
    for (const char* refused : {"", "x,dlrad,fakt,tmpy", "0'1", "a b", "a-b", "č1", "0`1", "01;", "123456789012345678901"}) {
        const QString text = refusal(refused, "/opt/dorvik/velmo.ini");
        EXPECT_TRUE(text.contains("CisloPC=" + QString::fromUtf8(refused)) && text.contains("/opt/dorvik/velmo.ini"))
            << refused << " " << text.toStdString();
    }
}

TEST_F(StartupTest, AWorkstationNumberThatWouldDropTablesIsRefusedBeforeTheServerIsAsked) {
    // tmpx and tmpyadr are made so the check below can see them survive next to dlrad and fakt.
    exec("CREATE TABLE IF NOT EXISTS tmpx (a int)");
    exec("CREATE TABLE IF NOT EXISTS tmpyadr (a int)");
    const int before = query("select count(*) from dlrad").integer(0, 0);
    const QString path = ini(test::testServerSettings().port, QStringLiteral("x,dlrad,fakt,tmpy"));
    auto form = std::make_unique<TForm1>(path);
    form->show();
    QCoreApplication::processEvents();
    // Two event passes let the steps queued for after show reach the refusal box.
    QCoreApplication::processEvents();
    ASSERT_EQ(prompter.asked.size(), 1);
    // A stop icon, and the connection never opened: the number is refused before any server call.
    EXPECT_EQ(prompter.asked.first().icon, common::MessageIcon::Stop);
    EXPECT_TRUE(prompter.lastText().contains("CisloPC=x,dlrad,fakt,tmpy") && prompter.lastText().contains(path))
        << prompter.lastText().toStdString();
    EXPECT_FALSE(form->connection().isOpen());
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    // Every table is still there.
    for (const char* table : {"dlrad", "fakt", "tmpx", "tmpyadr"})
        EXPECT_EQ(query(QStringLiteral("SHOW TABLES LIKE '%1'").arg(table)).rowCount(), 1) << table;
    // Beyond the tables existing, dlrad still holds as many rows as before.
    EXPECT_EQ(query("select count(*) from dlrad").integer(0, 0), before);
    exec("DROP TABLE tmpx, tmpyadr");
}

// Notes whether the register was on screen when the box came.
class WitnessPrompter : public test::ScriptedPrompter {
public:
    // Records whether the watched window was exposed on screen at the moment a box was asked for,
    // then answers as the scripted prompter does.
    int ask(const common::MessageRequest& request) override {
        registerOnScreen = watched && watched->windowHandle() && watched->windowHandle()->isExposed();
        return ScriptedPrompter::ask(request);
    }
    QWidget* watched = nullptr;
    bool registerOnScreen = false;
};

TEST_F(StartupTest, ASilentServerLeavesTheRegisterOnScreenWithTheClientsMessage) {
    // The window is pointed at the silent proxy's port.
    test::LoopbackProxy silent(0);
    WitnessPrompter witness;
    QElapsedTimer t;
    t.start();
    auto form = std::make_unique<TForm1>(ini(silent.port()));
    witness.watched = form.get();
    form->show();
    while (witness.asked.isEmpty() && t.elapsed() < 30000) QCoreApplication::processEvents();
    ASSERT_EQ(witness.asked.size(), 1);
    // The box came while the register was on screen, and afterwards the window stays visible.
    EXPECT_TRUE(witness.registerOnScreen);
    EXPECT_LT(t.elapsed(), 15000);
    EXPECT_FALSE(witness.lastText().isEmpty());
    EXPECT_TRUE(form->isVisible());
}

} // namespace
