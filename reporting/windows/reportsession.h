#pragma once

#include <QString>

namespace dorvik::db {
class Connection;
}

namespace dorvik::reporting {

// The session a report run needs, for the run's length; what the session had is put back
// when the run ends.
// - Its reads take no locks: the steps' INSERT … SELECT and CREATE TABLE … SELECT read the
//   suite's InnoDB tables as consistent reads (READ COMMITTED), so a shop's till and the
//   other workstations never wait for a month-end report. A server that logs statements
//   (binary log on, binlog_format=STATEMENT) refuses such reads to INSERT … SELECT; there the
//   server's default stays.
// - Its grouping stays in memory: tmp_table_size and max_heap_table_size large enough for
//   a year of a chain's movements (ReportTempTableBytes), never less than the session had.
class ReportSession {
public:
    explicit ReportSession(db::Connection& connection);
    ~ReportSession();
    ReportSession(const ReportSession&) = delete;
    ReportSession& operator=(const ReportSession&) = delete;

    bool consistentReads() const { return consistentReads_; }

private:
    db::Connection& connection_;
    QString isolation_; // as the server names it: "REPEATABLE-READ"
    QString tmpTableSize_, maxHeapTableSize_;
    bool consistentReads_ = false;
};

inline constexpr qint64 ReportTempTableBytes = qint64(1) << 30;

// Whether a run's reads can be consistent (READ COMMITTED) on a server whose binary log is
// `logBin` ("ON"/"OFF") in `binlogFormat` (the session's).
bool consistentReadsAllowed(const QString& logBin, const QString& binlogFormat);

} // namespace dorvik::reporting
