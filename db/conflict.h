#pragma once

#include "db/dberror.h"

#include <functional>

namespace dorvik::db {

class Connection;

// The server ended the work to settle a conflict with another session's writes and rolled it
// back whole: a deadlock on one server, and on a Galera cluster a certification failure at
// commit or a write of another node that aborted it, both reported as error 1213.
bool isConflict(const DbError& error);

// How often one write is tried when conflicts keep ending it. Workstations saving one series
// on three nodes at full speed need this many now and then: each node's next save races the
// other nodes' and one of them wins each round.
inline constexpr int ConflictAttempts = 20;

// Runs `work`, one whole write from reading what it needs (its number included) to its commit,
// and runs it again from the start while it fails with a conflict, or with an error `again`
// accepts (db::NumberTaken, a duplicate number), at most `attempts` times in all. Between tries
// it waits a short random while that grows with each try, so the sessions that collided do
// not collide again at once. The last failure propagates. `work` leaves nothing half-done
// when it fails: a runScript batch, a Transaction, or a CALL of a procedure that keeps its
// own transaction; and running it again is harmless (it renumbers, or finds what is done).
// One server and a cluster go through here alike.
void retryConflicts(const std::function<void()>& work, const std::function<bool(const DbError&)>& again = {},
                    int attempts = ConflictAttempts);

// One statement that is a whole write by itself (autocommit, or a CALL of a procedure that keeps
// its own transaction: the write-off of a till line, the stock recalculation), through
// retryConflicts. Outside a transaction only.
void executeWhole(Connection& connection, const QString& sql);

// Inside the transaction that writes a numbered record: marks the series `series` as written
// by this transaction (its row of table cislovani). Until the commit, another transaction of
// the series waits for it on one server; on a cluster, of two nodes writing the series at once
// one fails its commit with a conflict. Read the series' highest number after this call.
void claimSeries(Connection& connection, const QString& series);

// Adds the series table to a database made before it existed (its definition is the one of
// sql/schema.sql), so saving goes on working after an update of the program. Outside a
// transaction only: creating a table commits.
void ensureSeriesTable(Connection& connection);

// The number given to a new record is taken by a record another workstation wrote meanwhile.
// Nothing was written; retryConflicts numbers it again.
class NumberTaken : public DbError {
public:
    explicit NumberTaken(qint64 number)
        : DbError(QStringLiteral("Číslo %1 mezitím použila jiná stanice.").arg(number), 0, {}) {}
};

bool isNumberTaken(const DbError& error);

} // namespace dorvik::db
