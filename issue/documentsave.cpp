#include "issue/documentsave.h"

#include "db/conflict.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/editabletable.h"
#include "db/savecheck.h"
#include "db/scratchtable.h"
#include "db/scriptrunner.h"
#include "db/sqltext.h"
#include "issue/issuesql.h"
#include "issue/linelogic.h"

namespace dorvik::issue {

namespace {

constexpr unsigned DuplicateKey = 1062;

// Inside the save's transaction, before anything of the stored document is touched: the
// scratch header holds the one row to write. A connection opened again on another server of
// a cluster finds the scratch tables there empty (they are not replicated); a correction would
// then delete the stored document and write nothing back.
void requireScratchHeader(db::Connection& connection, const QString& workstation) {
    const QString table = db::scratchTable(workstation, QStringLiteral("dl"));
    const db::ResultSet rows = connection.query(QStringLiteral("select count(*) from ") + table);
    if (rows.integer(0, 0) != 1)
        throw db::DbError(QStringLiteral("Rozpracovaný doklad na serveru chybí (spojení bylo obnoveno na jiném serveru). "
                                         "Nic nebylo uloženo; zavřete editor a doklad pořiďte znovu."),
                          0, table);
}

// Runs the batch; a commit whose answer was lost is settled by the stored document.
bool runSave(db::Connection& connection, const SaveRequest& request, qint64 n, const std::function<void()>& check) {
    try {
        db::runScript(connection,
                      saveBatch(request.workstation, request.costCentre, request.documentMode, n, request.terminalKey),
                      [&] {
                          if (request.server) request.server->require();
                          requireScratchHeader(connection, request.workstation);
                          if (check) check();
                      });
        return false;
    } catch (const db::CommitUnknown&) {
        const bool stored = db::storedAsSent(
            connection, storedDocumentSql(n), copiedDocumentSql(request.workstation), {QStringLiteral("id")},
            QStringLiteral("Spojení se serverem se přerušilo při potvrzení uložení dokladu %1 a nelze zjistit, zda byl "
                           "uložen (%2). Než ho uložíte znovu, podívejte se do seznamu dokladů.")
                .arg(n)
                .arg(QStringLiteral("%1")));
        if (!stored)
            throw db::NotStored(QStringLiteral("Spojení se serverem se přerušilo při potvrzení uložení. Doklad nebyl "
                                               "uložen; uložte ho znovu."));
        return true;
    }
}

} // namespace

QByteArray copiedDocumentStamp(db::Connection& connection, const QString& workstation) {
    return db::rowsStamp(connection, copiedDocumentSql(workstation));
}

SaveResult saveDocument(db::Connection& connection, const SaveRequest& request, const std::function<void(qint64)>& numbered) {
    SaveResult result;
    if (request.documentMode != u'N') {
        const qint64 n = request.documentNumber;
        const auto unchanged = [&] {
            if (!request.copied.isEmpty()) db::requireUnchanged(connection, storedDocumentSql(n), request.copied);
        };
        db::retryConflicts([&] { result = {n, runSave(connection, request, n, unchanged)}; });
        return result;
    }

    db::EditableTable header(connection, db::scratchTable(request.workstation, QStringLiteral("dl")));
    header.open();
    if (header.rowCount() != 1) throw db::DbError(QStringLiteral("The document header is missing"), 0, header.table());
    const int year = header.rows().dateTime(0, QStringLiteral("DATUM")).date().year();
    const qint32 base = numberBase(year, request.internal, request.costCentre);

    // The document's primary key keeps two documents of one number apart: the second insert
    // fails on the duplicate (one server) or fails its commit with a conflict (cluster).
    const auto numberTaken = [](const db::DbError& e) {
        return e.code() == DuplicateKey && e.statement().startsWith(QStringLiteral("insert into dl "));
    };
    db::retryConflicts(
        [&] {
            const db::ResultSet last = connection.query(lastNumberSql(request.costCentre, base, request.internal));
            const qint64 n = last.rowCount() > 0 ? last.integer(0, 0) + 1 : qint64(base) + 1;
            header.edit(0);
            header.setValue(QStringLiteral("cislodokla"), n);
            if (request.internal) header.setValue(QStringLiteral("vnitro"), 1);
            header.post();
            if (numbered) numbered(n);
            result = {n, runSave(connection, request, n, {})};
        },
        numberTaken);
    return result;
}

} // namespace dorvik::issue
