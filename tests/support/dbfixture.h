#pragma once

#include "db/connection.h"

#include <gtest/gtest.h>
#include <functional>
#include <initializer_list>

namespace dorvik::test {

// Settings of the private test server (scripts/testdb); the port comes from DORVIK_TEST_PORT,
// or on a cluster from DORVIK_GALERA_PORTS, each call the next node's.
db::ConnectionSettings testServerSettings();

// A workstation's settings with two servers: the first reached through `first` (a relay in
// front of `server`), the further one `server` itself. When the relay goes, the connection is
// opened again on the further server, as on a cluster whose node went down.
db::ConnectionSettings withFurtherServer(int first, const db::ConnectionSettings& server);

// Runs `undo` when it goes: a change a test made to the shared schema is put back whatever happens.
class Restore {
public:
    explicit Restore(std::function<void()> undo) : undo_(std::move(undo)) {}
    ~Restore() { undo_(); }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    std::function<void()> undo_;
};

// A test against the real server: an open connection to velmo.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;

    db::Connection& db() { return connection_; }
    void exec(const QString& sql) { connection_.execute(sql); }
    db::ResultSet query(const QString& sql) { return connection_.query(sql); }
    // Empties the named tables so a test starts from its own rows only.
    void resetTables(std::initializer_list<const char*> tables);

private:
    db::Connection connection_;
};

} // namespace dorvik::test
