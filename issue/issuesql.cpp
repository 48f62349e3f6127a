/*
 * Builds the SQL text of the issue document editor without running any of it: each function
 * returns one statement or a list whose entries are separate statements. The editor works on
 * per-workstation scratch tables named by scratchTable. These are a stock snapshot, a header copy
 * of dl and a lines copy of dlrad. They start empty for a new document, are copied from the stored
 * rows for a correction and can be filled from a terminal list, and saveBatch writes them back
 * into dl and dlrad.
 */
#include "issue/issuesql.h"

#include "db/scratchtable.h"
#include "db/sqltext.h"

namespace dorvik::issue {

using db::scratchTable;
using db::sqlNumber;
using db::sqlQuoted;

namespace {
// Joins the pieces of one statement with line breaks, so a long statement stays a single list
// entry.
QString lines(const QStringList& pieces) { return pieces.join(u'\n'); }
} // namespace

// Holds only items of the cost centre with stock above zero, ordered by item code; the table is
// dropped first, so a snapshot left from an earlier session is replaced rather than added to.
QStringList stockSnapshotBatch(const QString& pc, const QString& centre) {
    const QString t = scratchTable(pc, QStringLiteral("stav"));
    return {QStringLiteral("START TRANSACTION;"),
            QStringLiteral("DROP TABLE IF EXISTS %1;").arg(t),
            lines({QStringLiteral("CREATE TABLE %1 COLLATE cp1250_general_ci ENGINE=MyISAM").arg(t),
                   QStringLiteral("(select jkpov,polozka,nc,zustatek,mj,id from prirad"),
                   QStringLiteral("WHERE stredisko=") + sqlQuoted(centre),
                   QStringLiteral(" AND zustatek>0 order by jkpov);")}),
            lines({QStringLiteral("ALTER TABLE %1").arg(t),
                   QStringLiteral(" ADD INDEX `jkpov` (`jkpov`),  ADD INDEX `id` (`id`);")}),
            QStringLiteral("COMMIT;")};
}

namespace {
// LIMIT 0,0 selects no rows, so only the source's columns are copied.
QStringList emptyCopy(const QString& table, const QString& source) {
    return {QStringLiteral("DROP TABLE IF EXISTS %1").arg(table),
            QStringLiteral("CREATE TABLE %1 COLLATE cp1250_general_ci ENGINE=MyISAM (select * from %2 LIMIT 0,0)")
                .arg(table, source),
            QStringLiteral("DELETE from %1").arg(table)};
}
} // namespace

QStringList newHeaderStatements(const QString& pc) { return emptyCopy(scratchTable(pc, QStringLiteral("dl")), QStringLiteral("dl")); }

QStringList newLinesStatements(const QString& pc) {
    return emptyCopy(scratchTable(pc, QStringLiteral("dlrad")), QStringLiteral("dlrad"));
}

// Copies the stored header of `number` into the scratch header (the lines function below does the
// same for dlrad); copiedDocumentSql later reads these copies back.
QStringList correctionHeaderStatements(const QString& pc, qint64 number) {
    const QString t = scratchTable(pc, QStringLiteral("dl"));
    return {QStringLiteral("DROP TABLE IF EXISTS %1").arg(t),
            lines({QStringLiteral("CREATE TABLE %1 COLLATE cp1250_general_ci ENGINE=MyISAM ").arg(t),
                   QStringLiteral("(select * from dl WHERE cislodokla = ") + sqlNumber(number) + u')'})};
}

QStringList correctionLinesStatements(const QString& pc, qint64 number) {
    const QString t = scratchTable(pc, QStringLiteral("dlrad"));
    return {QStringLiteral("DROP TABLE IF EXISTS %1").arg(t),
            lines({QStringLiteral("CREATE TABLE %1 COLLATE cp1250_general_ci ENGINE=MyISAM").arg(t),
                   QStringLiteral("(select * from dlrad WHERE cislodokla = ") + sqlNumber(number) + u')'})};
}

QString fastNumberListSql(const QString& centre) {
    return lines({QStringLiteral("select FOFRCISLO,JKPOV from seznam"), QStringLiteral(" where STREDISKO=") + sqlQuoted(centre),
                  QStringLiteral(" and FOFRCISLO>0"), QStringLiteral(" and AKTIVNI=\"A\""),
                  QStringLiteral(" order by FOFRCISLO;")});
}

QStringList closeBatch(const QString& pc) {
    QStringList batch{QStringLiteral("START TRANSACTION;")};
    // IF EXISTS lets closing succeed when some of the four scratch tables were never created.
    for (const char* suffix : {"stav", "dl", "dlrad", "dlrad10"})
        batch << QStringLiteral("DROP TABLE IF EXISTS %1;").arg(scratchTable(pc, QLatin1String(suffix)));
    batch << QStringLiteral("COMMIT;");
    return batch;
}

// Searches the extra EAN list and the item list, the latter only for active items; UNION drops an
// (EAN, JKPOV) pair found in both.
QString eanSql(const QString& centre, const QString& code) {
    return lines({QStringLiteral("select EAN,JKPOV from seznamean"), QStringLiteral(" where STREDISKO=") + sqlQuoted(centre),
                  QStringLiteral(" and EAN=") + sqlQuoted(code), QStringLiteral("UNION "),
                  QStringLiteral("select EAN,JKPOV from seznam"), QStringLiteral(" where STREDISKO=") + sqlQuoted(centre),
                  QStringLiteral(" and EAN=") + sqlQuoted(code), QStringLiteral(" and AKTIVNI=\"A\"")});
}

QString itemSql(const QString& centre, const QString& code) {
    return lines({QStringLiteral("select * from seznam"), QStringLiteral(" where STREDISKO=") + sqlQuoted(centre),
                  QStringLiteral(" and JKPOV=") + sqlQuoted(code)});
}

QString closedPeriodSql() { return QStringLiteral("select uzavreneuo from velmo"); }

// Rows come highest first: saveDocument adds 1 to the first row, or uses base + 1 when there is
// none. Internal slips (vnitro > 0) and delivery notes count separately. Example: base 3251000
// with 3251004 stored gives 3251005.
QString lastNumberSql(const QString& centre, qint32 base, bool internal) {
    return lines({QStringLiteral("select cislodokla from dl"),
                  QStringLiteral(" where stredisko = ") + sqlQuoted(centre) + QStringLiteral(" and cislodokla > ") +
                      sqlNumber(qint64(base)),
                  internal ? QStringLiteral(" and vnitro > 0") : QStringLiteral(" and vnitro = 0"),
                  QStringLiteral(" order by cislodokla DESC")});
}

// Header first and lines second, in the same order as copiedDocumentSql, so the two reads line up
// when compared.
QStringList storedDocumentSql(qint64 number) {
    return {QStringLiteral("select * from dl where cislodokla = ") + sqlNumber(number),
            QStringLiteral("select * from dlrad where cislodokla = ") + sqlNumber(number)};
}

QStringList copiedDocumentSql(const QString& pc) {
    return {QStringLiteral("select * from ") + scratchTable(pc, QStringLiteral("dl")),
            QStringLiteral("select * from ") + scratchTable(pc, QStringLiteral("dlrad"))};
}

QStringList saveBatch(const QString& pc, const QString& centre, QChar documentMode, qint64 number,
                      const QString& terminalKey) {
    const QString dl = scratchTable(pc, QStringLiteral("dl"));
    const QString dlrad = scratchTable(pc, QStringLiteral("dlrad"));
    QStringList batch{QStringLiteral("START TRANSACTION;")};
    // A correction deletes the stored header and lines of `number` first, so the inserts below can
    // write that number again without a duplicate key.
    if (documentMode == u'O')
        batch << QStringLiteral("DELETE from dl WHERE cislodokla = ") + sqlNumber(number) + u';'
              << QStringLiteral("DELETE from dlrad WHERE cislodokla = ") + sqlNumber(number) + u';';
    // A new document's number is given inside the transaction, to the scratch header.
    batch << lines({QStringLiteral("UPDATE %1").arg(dlrad), QStringLiteral(" SET cislodokla = (select cislodokla from %1);").arg(dl)});
    // saveDocument treats a duplicate-key error on a statement starting with "insert into dl " as
    // a number taken by another writer and retries. Keep this exact prefix, or those retries stop.
    batch << QStringLiteral("insert into dl select * from %1;").arg(dl)
          << QStringLiteral("insert into dlrad select * from %1;").arg(dlrad);
    // Deletes the imported terminal list of the customer named by the key, inside the same
    // transaction as the document's rows.
    if (!terminalKey.isEmpty())
        batch << lines({QStringLiteral("DELETE from dlterm"),
                        QStringLiteral(" where stredisko=") + sqlQuoted(centre) + QStringLiteral(" and odberatel=") +
                            sqlQuoted(terminalKey) + u';'});
    batch << QStringLiteral("COMMIT;");
    return batch;
}

// Refreshes name, unit, prices and VAT of every terminal row in every cost centre from the item
// with the same code and centre.
QString refreshTerminalSql() {
    return QStringLiteral("UPDATE dlterm t, seznam s SET t.NAZEV=s.NAZEV, t.MJ=s.MJ, t.PC=s.PC, t.DPH=s.DPH, t.PCSD=s.PCSD"
                          " where t.JKPOV=s.JKPOV and t.STREDISKO=s.STREDISKO;");
}

QString terminalListsSql(const QString& centre) {
    return lines({QStringLiteral("select id, datum, odberatel, max(cas) as cas, SUM(mnoz*pc) as suma, SUM(mnoz*pcsd) as sumasd"),
                  QStringLiteral(" from dlterm where stredisko=") + sqlQuoted(centre),
                  QStringLiteral(" group by odberatel order by datumcas;")});
}

QString terminalLinesSql(const QString& centre, const QString& customer) {
    return lines({QStringLiteral("select * from dlterm where stredisko=") + sqlQuoted(centre),
                  QStringLiteral(" and odberatel=") + sqlQuoted(customer)});
}

QString deleteTerminalSql(const QString& centre, const QString& customer) {
    return lines({QStringLiteral("DELETE from dlterm where stredisko=") + sqlQuoted(centre),
                  QStringLiteral(" and odberatel=") + sqlQuoted(customer)});
}

// Replaces the scratch lines with the customer's terminal rows. Only after the columns are filled
// from the item list are the lines valued, so cenar uses the item's NC.
QStringList terminalImportBatch(const QString& pc, const QString& centre, const QString& customer, bool internal) {
    const QString t = scratchTable(pc, QStringLiteral("dlrad"));
    QStringList update{QStringLiteral("UPDATE %1 SET ").arg(t)};
    // MySQL assigns a single-table UPDATE's columns left to right, so on an internal slip pcr
    // below is computed from the price just set to NC.
    if (internal) update << QStringLiteral(" dph=0, pc=nc,");
    // The line value the totals, prints and reports read, rounded half away from zero
    // as line entry rounds it (DECIMAL rounding; ROUND of a double would round half to even).
    update << QStringLiteral(" cenar=nc*mnoz,") << QStringLiteral(" pcr=ROUND(CAST(pc*mnoz AS DECIMAL(30,10)),2);");
    return {QStringLiteral("START TRANSACTION;"),
            QStringLiteral("DELETE from %1;").arg(t),
            lines({QStringLiteral("INSERT into %1").arg(t), QStringLiteral(" (STREDISKO,JKPOV,MNOZ,NAZEV,MJ,PC,DPH,PCSD)"),
                   QStringLiteral(" (select STREDISKO,JKPOV,MNOZ,NAZEV,MJ,PC,DPH,PCSD from dlterm"),
                   QStringLiteral(" where stredisko=") + sqlQuoted(centre),
                   QStringLiteral(" and odberatel=") + sqlQuoted(customer) + QStringLiteral(");")}),
            lines({QStringLiteral("UPDATE %1 u, seznam s SET").arg(t),
                   QStringLiteral(" u.EAN=s.EAN, u.FOFRCISLO=s.FOFRCISLO, u.POVAHA=s.POVAHA, u.NC=s.NC"),
                   QStringLiteral(" where u.STREDISKO=s.STREDISKO and u.JKPOV=s.JKPOV;")}),
            lines(update),
            QStringLiteral("commit;")};
}

} // namespace dorvik::issue
