/*
 * Builds the SQL for editing one master-table row through a per-workstation scratch copy, and
 * writes that copy back. addStatements or editStatements fill the scratch table with one row:
 * starting values for an add, or the stored row for an edit. writeCopy then deletes the master row
 * and inserts the scratch row in one transaction, which db::retryConflicts runs again when it hits
 * a conflict. numberCard's parameters match CopyWrite::afterInsert, so it can run inside that same
 * transaction.
 */
#include "masterdata/copyedit.h"

#include "db/connection.h"
#include "db/conflict.h"
#include "db/resultset.h"
#include "db/savecheck.h"
#include "db/scratchtable.h"
#include "db/transaction.h"

namespace dorvik::masterdata {

QString scratchName(const CopyEditTable& t, const QString& workstation) {
    return db::scratchTable(workstation, t.suffix);
}

// CREATE TABLE with no column list; the callers append a select, and the scratch table takes its
// columns (and, for an edit, its row) from that select.
static QString createLine(const CopyEditTable& t, const QString& workstation) {
    return QStringLiteral("CREATE TABLE ") + scratchName(t, workstation) + t.engine;
}

QStringList addStatements(const CopyEditTable& t, const QString& workstation) {
    QStringList quoted;
    // Backquoting lets column names that are also SQL keywords be listed.
    for (const QString& c : t.newColumns) quoted << u'`' + c + u'`';
    // Dropping first keeps rows left from an earlier edit on this workstation out of the copy; the
    // LIMIT 0,0 select gives the master's columns with no rows, so the insert leaves exactly one
    // row.
    return {QStringLiteral("DROP TABLE IF EXISTS ") + scratchName(t, workstation),
            createLine(t, workstation) + QStringLiteral("\n select * from ") + t.table + QStringLiteral(" LIMIT 0,0"),
            QStringLiteral("INSERT into ") + scratchName(t, workstation) + QStringLiteral("\n(") + quoted.join(u',')
                + QStringLiteral(")\n VALUES (") + t.newValues + u')'};
}

QString storedRowSelect(const CopyEditTable& t, qint64 id) {
    return QStringLiteral("select * from ") + t.table + QStringLiteral("\n where id = ") + QString::number(id);
}

// The copy holds one row, or none when the stored row is gone; openScratch checks for that case.
QStringList editStatements(const CopyEditTable& t, const QString& workstation, qint64 id) {
    return {QStringLiteral("DROP TABLE IF EXISTS ") + scratchName(t, workstation),
            createLine(t, workstation) + QStringLiteral("\n ") + storedRowSelect(t, id)};
}

QString deleteStatement(const CopyEditTable& t, qint64 id) {
    return QStringLiteral(" DELETE from ") + t.table + QStringLiteral("\n where id = ") + QString::number(id);
}

QString insertStatement(const CopyEditTable& t, const QString& workstation) {
    // SELECT * into the master works because the scratch table was created from the master's own
    // select, so its columns match in number and order.
    return QStringLiteral("INSERT into ") + t.table + QStringLiteral(" SELECT * from ") + scratchName(t, workstation);
}

QString cardNumberStatement(qint64 id) {
    // LPAD fills the id to five characters: id 42 gives "00042" and the card number "20900042".
    return QStringLiteral("UPDATE zakarty SET cislokarty=concat(\"209\",LPAD(id,5,\"0\"))\n where id = ") + QString::number(id);
}

text::Outcome<qint64> writeCopy(db::Connection& db, const CopyEditTable& t, const QString& workstation, const CopyWrite& write) {
    text::Outcome<qint64> out;
    db::retryConflicts([&] {
        // Reset on each attempt, so a problem from a rolled-back try does not carry into the next
        // one.
        out = {};
        db::Transaction transaction(db);
        // Elsewhere the row would be deleted and nothing written back.
        if (write.server) write.server->require();
        // Written over a row another workstation changed or deleted since, the copy would undo
        // that work without a word.
        if (write.id != 0 && !write.copiedRow.isEmpty())
            db::requireUnchanged(db, {storedRowSelect(t, write.id)}, write.copiedRow,
                                 QStringLiteral("Záznam mezitím změnila nebo smazala jiná stanice. Nic nebylo zapsáno; "
                                                "stiskněte „Zpět“ a opravte záznam znovu."));
        // The old row goes first, so the copy, which carries the same id, can take its place.
        db.execute(deleteStatement(t, write.id));
        db.execute(insertStatement(t, workstation));
        // The scratch table holds one row after an add or edit; any other count means that row is
        // no longer there to write.
        if (db.affectedRows() != 1)
            throw db::DbError(QStringLiteral("Rozpracovaný záznam na serveru chybí. Nic nebylo zapsáno."), 0, scratchName(t, workstation));
        // A new row goes in with id 0 and gets its id from the server, so lastInsertId gives the
        // value: the next free id, for example 1057.
        out.value = write.id != 0 ? write.id : qint64(db.lastInsertId());
        if (write.afterInsert) {
            out.problem = write.afterInsert(db.query(QStringLiteral("select * from ") + scratchName(t, workstation)), out.value);
            // Returning before commit leaves the transaction uncommitted, so the refusal writes
            // nothing.
            if (!out.ok()) return;
        }
        transaction.commit();
    });
    return out;
}

QString numberCard(db::Connection& db, const db::ResultSet& scratchRow, qint64 id) {
    // A card that already has a number keeps it; the empty string means no refusal.
    if (!scratchRow.text(0, QStringLiteral("CISLOKARTY")).isEmpty()) return {};
    // Five digits hold the id; beyond them a number would be cut into another card's.
    if (id > HighestNumberedCard)
        return QStringLiteral("Kartu nelze zapsat: číslo karty pojme id nejvýše %1, tato karta má id %2.").arg(HighestNumberedCard).arg(id);
    // For id 1234 the card number becomes "20901234".
    db.execute(cardNumberStatement(id));
    return {};
}

} // namespace dorvik::masterdata
