/*
 * Sets a connection's session up for one report run and puts it back when the run ends. The
 * constructor reads the isolation level, both temporary-table sizes and the binary-log settings.
 * It switches to READ COMMITTED where the log allows it and raises both sizes. The destructor
 * writes back what the constructor read.
 */
#include "reporting/windows/reportsession.h"

#include "db/connection.h"

#include <QHash>
#include <algorithm>

namespace dorvik::reporting {
namespace {

// "REPEATABLE-READ" as SET TRANSACTION writes it.
QString isolationClause(const QString& name) {
    return QString(name).replace(QLatin1Char('-'), QLatin1Char(' '));
}

} // namespace

bool consistentReadsAllowed(const QString& logBin, const QString& binlogFormat) {
    // Reads stay consistent unless both hold, compared without case: "on" with "statement"
    // refuses, while "ON" with "ROW" or an empty log_bin allows.
    return logBin.compare(QLatin1String("ON"), Qt::CaseInsensitive) != 0
           || binlogFormat.compare(QLatin1String("STATEMENT"), Qt::CaseInsensitive) != 0;
}

ReportSession::ReportSession(db::Connection& connection) : connection_(connection) {
    // MySQL 8 knows only transaction_isolation, older servers only tx_isolation.
    const db::ResultSet vars = connection_.query(QStringLiteral(
        "SHOW SESSION VARIABLES WHERE Variable_name IN ('tx_isolation', 'transaction_isolation', 'tmp_table_size',"
        " 'max_heap_table_size', 'log_bin', 'binlog_format')"));
    QHash<QString, QString> value;
    // Names are lowered, so a server that reports them in upper case still matches the keys read
    // below.
    for (int r = 0; r < vars.rowCount(); ++r) value.insert(vars.text(r, 0).toLower(), vars.text(r, 1));
    // transaction_isolation wins when both are present; with neither, isolation_ stays empty and
    // the destructor leaves the level alone.
    isolation_ = value.value(QStringLiteral("transaction_isolation"), value.value(QStringLiteral("tx_isolation")));
    tmpTableSize_ = value.value(QStringLiteral("tmp_table_size"));
    maxHeapTableSize_ = value.value(QStringLiteral("max_heap_table_size"));
    consistentReads_ = consistentReadsAllowed(value.value(QStringLiteral("log_bin")), value.value(QStringLiteral("binlog_format")));
    if (consistentReads_) connection_.execute(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"));
    // The larger of the 1 GiB floor and the session's value: a session at 2 GiB keeps 2 GiB, and
    // an empty or non-numeric value reads as 0 and gets 1 GiB.
    const auto atLeast = [](const QString& current) { return QString::number(std::max(ReportTempTableBytes, current.toLongLong())); };
    try {
        connection_.execute(QStringLiteral("SET SESSION max_heap_table_size = %1, tmp_table_size = %2")
                                .arg(atLeast(maxHeapTableSize_), atLeast(tmpTableSize_)));
    } catch (const db::DbError&) {
        // A server that limits the session below this still runs the report, only slower.
    }
}

ReportSession::~ReportSession() {
    // A connection lost meanwhile was opened again with the server's defaults.
    try {
        if (consistentReads_ && !isolation_.isEmpty())
            connection_.execute(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL ") + isolationClause(isolation_));
        if (!tmpTableSize_.isEmpty())
            connection_.execute(QStringLiteral("SET SESSION max_heap_table_size = %1, tmp_table_size = %2")
                                    .arg(maxHeapTableSize_, tmpTableSize_));
    } catch (const db::DbError&) {
    }
}

} // namespace dorvik::reporting
