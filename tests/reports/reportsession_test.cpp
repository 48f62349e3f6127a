/*
 * Checks the rule that decides when a report session may switch to consistent reads, and what a
 * ReportSession does to the database session while it lives. The fixture resets dl to one row and
 * creates a MyISAM scratch table. The first test keeps a report transaction open while a second
 * connection writes to dl. The second test runs under statement binary logging. Both read session
 * variables through variable() before, inside and after the session's scope.
 */
#include "db/connection.h"
#include "reporting/windows/reportsession.h"
#include "support/dbfixture.h"

#include <gtest/gtest.h>

using namespace dorvik;
using reporting::ReportSession;

namespace {

// Only the pair ON with STATEMENT refuses consistent reads. The other three pairs allow them,
// including STATEMENT when the first value is OFF.
TEST(ReportSessionRules, ConsistentReadsExceptWhereTheServerLogsStatements) {
    EXPECT_TRUE(reporting::consistentReadsAllowed("OFF", "STATEMENT"));
    EXPECT_TRUE(reporting::consistentReadsAllowed("ON", "ROW"));
    EXPECT_TRUE(reporting::consistentReadsAllowed("ON", "MIXED"));
    EXPECT_FALSE(reporting::consistentReadsAllowed("ON", "STATEMENT"));
}

class ReportSessionTest : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        resetTables({"dl"});
        exec("INSERT INTO dl (CISLODOKLA, STREDISKO, DATUM) VALUES (3261001, '1', NOW())");
        exec("DROP TABLE IF EXISTS tmp96sest1");
        exec("CREATE TABLE tmp96sest1 (CISLODOKLA INT NOT NULL DEFAULT 0) ENGINE=MyISAM");
    }
    void TearDown() override { exec("DROP TABLE IF EXISTS tmp96sest1"); }
    // Reads the current session's value, so a change made by ReportSession shows here.
    QString variable(const QString& name) { return query("SELECT @@SESSION." + name).text(0, 0); }
};

// A month-end report must not hold up the counter: a delivery note saved while a step reads
// the documents goes in at once.
TEST_F(ReportSessionTest, AStepReadsWithoutLocksAndTheSessionIsPutBack) {
    // Saved before the session so the end of the test can check that they were put back.
    const QString isolation = variable("tx_isolation"), tmp = variable("tmp_table_size");
    {
        const ReportSession session(db());
        EXPECT_EQ(variable("tx_isolation"), "READ-COMMITTED");
        EXPECT_GE(variable("tmp_table_size").toLongLong(), reporting::ReportTempTableBytes);
        EXPECT_GE(variable("max_heap_table_size").toLongLong(), reporting::ReportTempTableBytes);
        exec("START TRANSACTION");
        exec("INSERT INTO tmp96sest1 (CISLODOKLA) SELECT CISLODOKLA FROM dl WHERE DATUM >= CURDATE()");
        db::Connection counter;
        counter.setSettings(db().settings());
        counter.open();
        // With a one-second lock wait, an insert blocked by the report's read would fail with a
        // lock wait timeout and throw, instead of only waiting.
        counter.execute("SET SESSION innodb_lock_wait_timeout = 1");
        EXPECT_NO_THROW(counter.execute("INSERT INTO dl (CISLODOKLA, STREDISKO, DATUM) VALUES (3261002, '1', NOW())"));
        exec("COMMIT");
    }
    EXPECT_EQ(variable("tx_isolation"), isolation);
    EXPECT_EQ(variable("tmp_table_size"), tmp);
}

// A server that logs statements refuses consistent reads to INSERT … SELECT: there the
// report reads as before and still runs.
TEST_F(ReportSessionTest, WhereTheServerLogsStatementsTheReportReadsAsBefore) {
    // binlog_format matters only where a binary log is kept, so without one there is nothing to
    // show.
    if (query("SELECT @@GLOBAL.log_bin").integer(0, 0) != 1) GTEST_SKIP() << "the server keeps no binary log";
    exec("SET SESSION binlog_format = 'STATEMENT'");
    {
        const ReportSession session(db());
        EXPECT_FALSE(session.consistentReads());
        EXPECT_EQ(variable("tx_isolation"), "REPEATABLE-READ");
        EXPECT_NO_THROW(exec("INSERT INTO tmp96sest1 (CISLODOKLA) SELECT CISLODOKLA FROM dl"));
    }
    exec("SET SESSION binlog_format = 'MIXED'");
}

} // namespace
