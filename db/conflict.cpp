/*
 * Tells a server conflict (error 1213) and a taken number apart from other database errors, and
 * reruns whole writes over them with growing random pauses. It also keeps table cislovani, whose
 * row for each series is written inside a numbered record's transaction to make writers of one
 * series wait or conflict.
 */
#include "db/conflict.h"

#include "db/connection.h"
#include "db/sqltext.h"

#include <QRandomGenerator>
#include <QThread>

namespace dorvik::db {

namespace {
constexpr unsigned Deadlock = 1213;
constexpr int firstPauseMs = 10;
} // namespace

bool isConflict(const DbError& error) {
    return error.code() == Deadlock;
}

bool isNumberTaken(const DbError& error) {
    return dynamic_cast<const NumberTaken*>(&error) != nullptr;
}

void retryConflicts(const std::function<void()>& work, const std::function<bool(const DbError&)>& again, int attempts) {
    for (int attempt = 1;; ++attempt) {
        try {
            work();
            return;
        } catch (const DbError& e) {
            // The error propagates unchanged once the last try has failed, or when it is neither a
            // conflict nor one that `again` accepts; an empty `again` accepts nothing.
            if (attempt >= attempts || !(isConflict(e) || (again && again(e)))) throw;
        }
        // The pause limit doubles from 10 ms and stops at 80 ms: try 1 waits 5 to 10 ms, try 2 10
        // to 20, try 4 and later 40 to 80.
        const int ceiling = firstPauseMs << std::min(attempt - 1, 3);
        QThread::msleep(ulong(QRandomGenerator::global()->bounded(ceiling / 2, ceiling + 1)));
    }
}

void executeWhole(Connection& connection, const QString& sql) {
    retryConflicts([&] { connection.execute(sql); });
}

void ensureSeriesTable(Connection& connection) {
    // A CREATE is tried only when the table is missing.
    if (connection.query(QStringLiteral("SELECT 1 FROM information_schema.TABLES"
                                        " WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'cislovani'"))
            .rowCount() > 0)
        return;
    try {
        connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS cislovani (RADA VARCHAR(40) NOT NULL, ZAPISU BIGINT NOT NULL DEFAULT 0,"
                                          " PRIMARY KEY (RADA)) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE cp1250_general_ci"));
    } catch (const DbError&) {
        // A user without the grant: reading and reporting still work, a save names the missing table.
    }
}

void claimSeries(Connection& connection, const QString& series) {
    // The first write of a series inserts its row with 1, and each later write adds 1.
    connection.execute(QStringLiteral("INSERT INTO cislovani (RADA, ZAPISU) VALUES (%1, 1)"
                                      " ON DUPLICATE KEY UPDATE ZAPISU = ZAPISU + 1")
                           .arg(sqlQuoted(series)));
}

} // namespace dorvik::db
