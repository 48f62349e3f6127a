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

// The answer to the commit was lost and the stored document cannot tell whether it went
// through: the one failure after which the save may not simply be sent again.
class OutcomeUnknown : public db::DbError {
public:
    explicit OutcomeUnknown(const db::DbError& e) : DbError(e.message(), e.code(), e.statement()) {}
};

// Runs the batch; `inTransaction` runs right after it opened (a new document is numbered
// there). A commit whose answer was lost is settled by the stored document `n`.
bool runSave(db::Connection& connection, const SaveRequest& request, const qint64& n,
             const std::function<void()>& inTransaction) {
    try {
        db::runScript(connection,
                      saveBatch(request.workstation, request.costCentre, request.documentMode, request.documentNumber,
                                request.terminalKey),
                      [&] {
                          if (request.server) request.server->require();
                          inTransaction();
                          requireScratchHeader(connection, request.workstation);
                      });
        return false;
    } catch (const db::CommitUnknown&) {
        bool stored = false;
        try {
            stored = db::storedAsSent(
                connection, storedDocumentSql(n), copiedDocumentSql(request.workstation), {QStringLiteral("id")},
                QStringLiteral("Spojení se serverem se přerušilo při potvrzení uložení dokladu %1 a nelze zjistit, zda byl "
                               "uložen (%2). Než ho uložíte znovu, podívejte se do seznamu dokladů.")
                    .arg(n)
                    .arg(QStringLiteral("%1")));
        } catch (const db::DbError& unknown) {
            throw OutcomeUnknown(unknown);
        }
        if (!stored)
            throw db::NotStored(QStringLiteral("Spojení se serverem se přerušilo při potvrzení uložení. Doklad nebyl "
                                               "uložen; uložte ho znovu."));
        return true;
    }
}

// Runs the save with its retries. A batch the server refused or the link broke off was
// rolled back whole, and the scratch tables still hold the document as typed: that failure is
// told as db::NotStored, so the editor keeps the document for another "Uložit". The program's
// own refusals (error code 0) say what to do themselves.
void notStoredWhenRolledBack(const std::function<void()>& save) {
    try {
        save();
    } catch (const OutcomeUnknown&) {
        throw;
    } catch (const db::DbError& e) {
        if (e.code() == 0) throw;
        throw db::NotStored(QStringLiteral("Doklad nebyl uložen; zůstal v editoru a můžete ho uložit znovu. %1").arg(e.message()));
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
        notStoredWhenRolledBack([&] { db::retryConflicts([&] { result = {n, runSave(connection, request, n, unchanged)}; }); });
        return result;
    }

    db::EditableTable header(connection, db::scratchTable(request.workstation, QStringLiteral("dl")));
    header.open();
    if (header.rowCount() != 1) throw db::DbError(QStringLiteral("The document header is missing"), 0, header.table());
    const int year = header.rows().dateTime(0, QStringLiteral("DATUM")).date().year();
    const qint32 base = numberBase(year, request.internal, request.costCentre);

    // Inside the transaction: saves of the series on this server wait here for each other, and
    // the highest number is read once the series is this save's.
    qint64 n = 0;
    const auto number = [&] {
        db::claimSeries(connection, QStringLiteral("dl.%1.%2").arg(request.costCentre).arg(request.internal ? 4 : 3));
        const db::ResultSet last = connection.query(lastNumberSql(request.costCentre, base, request.internal));
        n = last.rowCount() > 0 ? last.integer(0, 0) + 1 : qint64(base) + 1;
        header.edit(0);
        header.setValue(QStringLiteral("cislodokla"), n);
        if (request.internal) header.setValue(QStringLiteral("vnitro"), 1);
        header.post();
        if (numbered) numbered(n);
    };
    // The document's primary key keeps two documents of one number apart: a writer that does
    // not claim the series makes the insert fail on the duplicate; a save on another node of a
    // cluster makes the commit fail with a conflict.
    const auto numberTaken = [](const db::DbError& e) {
        return e.code() == DuplicateKey && e.statement().startsWith(QStringLiteral("insert into dl "));
    };
    notStoredWhenRolledBack([&] {
        db::retryConflicts(
            [&] {
                const bool answerLost = runSave(connection, request, n, number);
                result = {n, answerLost};
            },
            numberTaken);
    });
    return result;
}

} // namespace dorvik::issue
