/*
 * Checks the connection's TLS rules against the private test server and against a fake server.
 * With the server's own authority the link must be encrypted, and a foreign authority must be
 * refused. A client that asked for TLS from a server without it, or that is asked for a clear-text
 * password, must refuse before its login or password is sent. Each outcome is read through
 * refusal(), which turns a thrown db::DbError into its message text, and the fake server's
 * received() bytes show what the client actually sent.
 */
#include "db/connection.h"
#include "support/dbfixture.h"
#include "support/fakedbserver.h"
#include "support/webserver.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dorvik;

namespace {

const QString Password = QStringLiteral("heslo-Tajne-42");

// The authority that signed the private server's certificate (scripts/testdb).
QString serverAuthority() {
    // The path is rebuilt from DORVIK_DB_DIR on every call; the first test skips when no file
    // exists there.
    return QString::fromLocal8Bit(qgetenv("DORVIK_DB_DIR")) + QStringLiteral("/tls/ca.crt");
}

// Starts from the private server's plain settings, so TLS and its authority are the only
// differences from the connection the first test opens last.
db::ConnectionSettings withTls(const QString& authority) {
    db::ConnectionSettings s = test::testServerSettings();
    s.tls = true;
    s.tlsCa = authority;
    return s;
}

// Loopback settings for the fake server; no authority is given, so these tests rely only on the
// client's refusal and never on certificate checks.
db::ConnectionSettings fake(const test::FakeDbServer& server, bool tls) {
    db::ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.user = QStringLiteral("prodej");
    s.password = Password;
    s.tls = tls;
    return s;
}

// The refusal the connection raised, or "" when it opened.
QString refusal(const db::ConnectionSettings& settings) {
    // A fresh connection per call; only db::DbError is caught, so any other exception escapes and
    // fails the calling test.
    db::Connection c;
    c.setSettings(settings);
    try {
        c.open();
    } catch (const db::DbError& e) {
        return e.message();
    }
    return {};
}

TEST(TlsTest, WithTheServersAuthorityTheLinkIsEncryptedAndAStrangersAuthorityIsRefused) {
    if (!QFile::exists(serverAuthority())) GTEST_SKIP() << "the private server has no certificate";
    db::Connection c;
    c.setSettings(withTls(serverAuthority()));
    c.open();
    // Row 0, column 1 is the status value; a non-empty cipher name shows the session is encrypted.
    EXPECT_FALSE(c.query("SHOW STATUS LIKE 'Ssl_cipher'").text(0, 1).isEmpty());

    QTemporaryDir dir;
    const QString stranger = dir.filePath("stranger.crt");
    QFile f(stranger);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The stranger's authority goes into a temporary file so the connection loads it exactly as it
    // loads the real one.
    f.write(test::strangerIdentity().authority.toPem());
    f.close();
    const QString text = refusal(withTls(stranger));
    // The refusal must mention TLS and the server's address, host and port.
    EXPECT_TRUE(text.contains("TLS") && text.contains(QStringLiteral("127.0.0.1:%1").arg(test::testServerSettings().port)))
        << text.toStdString();
    // Without TLS the same server still takes the program as before.
    EXPECT_TRUE(refusal(test::testServerSettings()).isEmpty());
}

TEST(TlsTest, AServerWithoutTlsIsRefusedBeforeTheLoginIsSent) {
    test::FakeDbServer server("mysql_native_password", false);
    // The client asks for TLS from a fake server that, as the test name says, offers none.
    const QString text = refusal(fake(server, true));
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Zabezpečené spojení (TLS)"))
                && text.contains(QStringLiteral("127.0.0.1:%1").arg(server.port())))
        << text.toStdString();
    // The user name anywhere in the received bytes would mean the login packet went out.
    EXPECT_FALSE(server.received().contains("prodej"));
}

// A server, or someone in between, that asks for the password in clear never gets it.
TEST(TlsTest, APasswordIsNeverSentInClear) {
    // Each case gives the plugin named at the greeting and the plugin a later switch asks for; an
    // empty switchTo means no switch.
    const struct {
        const char* what;
        QByteArray plugin, switchTo;
    } cases[] = {{"asked for at the greeting", "mysql_clear_password", {}},
                 {"asked for by a switch after the login", "mysql_native_password", "mysql_clear_password"},
                 {"asked for by PAM's dialog", "mysql_native_password", "dialog"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        test::FakeDbServer server(k.plugin, false, k.switchTo);
        // TLS is off in the client, so the refusal must come from the client's own check of the
        // requested plugin.
        const QString text = refusal(fake(server, false));
        EXPECT_TRUE(text.contains("TLS=A") && text.contains(QStringLiteral("127.0.0.1:%1").arg(server.port())))
            << text.toStdString();
        // The password's UTF-8 bytes must not appear anywhere in what the server received.
        EXPECT_FALSE(server.received().contains(Password.toUtf8()));
    }
}

} // namespace
