/*
 * Builds connection settings for the test database server from environment variables, and gives
 * each DbTest one connection opened before the test body runs. A test that needs a relay in front
 * of the server gets, from withFurtherServer, settings that name the relay first and the real
 * server second.
 */
#include "support/dbfixture.h"

#include <QStringList>
#include <atomic>

namespace dorvik::test {

db::ConnectionSettings testServerSettings() {
    db::ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = qEnvironmentVariableIntValue("DORVIK_TEST_PORT");
    // On a cluster each connection goes to the next node: a test's workstations are spread.
    static const QStringList nodes = qEnvironmentVariable("DORVIK_GALERA_PORTS").split(u',', Qt::SkipEmptyParts);
    static std::atomic<int> next = 0;
    // The counter is static, so it is shared by every call in the process; with "3307,3308" the
    // calls get 3307, 3308, 3307 and so on. Without cluster ports, DORVIK_TEST_PORT stands.
    if (!nodes.isEmpty()) s.port = nodes.at(next++ % nodes.size()).toInt();
    return s;
}

db::ConnectionSettings withFurtherServer(int first, const db::ConnectionSettings& server) {
    db::ConnectionSettings s = server;
    // The host is kept for both entries: only the first port is swapped for the relay's, and the
    // original host and port become the sole fallback.
    s.fallbacks = {{server.host, server.port}};
    s.port = first;
    return s;
}

void DbTest::SetUp() {
    const db::ConnectionSettings settings = testServerSettings();
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so this
    // stops the test before it opens anything.
    ASSERT_NE(settings.port, 0) << "DORVIK_TEST_PORT is not set; run the tests through scripts/test";
    connection_.setSettings(settings);
    connection_.open();
}

void DbTest::resetTables(std::initializer_list<const char*> tables) {
    for (const char* table : tables) exec(QStringLiteral("TRUNCATE TABLE %1").arg(QLatin1String(table)));
}

} // namespace dorvik::test
