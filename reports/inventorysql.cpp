/*
 * Builds the SQL of the terminal inventory report. It evaluates the counting rows of sklinv
 * against the cards in seznam and the sales in uctenky, or reloads an archived count. It also
 * gives the final select and template, and the batch that archives a finished evaluation. Every
 * step works in per-workstation scratch tables: sest1 holds the result, sest2 the counted totals
 * of a group run, and sest3 the keys of the counting rows taken in. The evaluation's sest3 must
 * still exist when inventoryArchiving runs, because its DELETE removes from sklinv exactly the
 * rows listed there.
 */
#include "reports/inventorysql.h"

#include "db/scratchtable.h"
#include "db/sqltext.h"

namespace dorvik::reports {

namespace {

using reporting::sqlLines;

// The scratch table of this request's workstation with the given suffix; suffix sest1 gives the
// table the header calls tmp<PC>sest1.
QString table(const InventoryRequest& r, const char* suffix) {
    return db::scratchTable(r.workstation, QLatin1String(suffix));
}

// Emitted also for an empty centre, and it opens the where clause, so callers append their further
// conditions with and.
QString centreCondition(const QString& centre) {
    return QStringLiteral(" where STREDISKO=") + db::sqlQuoted(centre);
}

// Clears all three scratch tables so each run starts from nothing, and IF EXISTS lets the first
// run on a workstation pass. The closing step has no SQL and carries only its number.
QList<ReportStep> dropSteps(const InventoryRequest& r) {
    return {{QStringLiteral("DROP TABLE IF EXISTS ") + table(r, "sest1"), 10},
            {QStringLiteral("DROP TABLE IF EXISTS ") + table(r, "sest2"), 15},
            {QStringLiteral("DROP TABLE IF EXISTS ") + table(r, "sest3"), 17},
            {QString(), 20}};
}

// What tells one counting row from another.
QString countKey(bool countsHaveId) {
    // With the id column the key is one column; without it the three columns together stand for
    // one counting row.
    return countsHaveId ? QStringLiteral("id") : QStringLiteral("STREDISKO,JKPOV,DATUMCAS");
}

// The counted rows recorded in sest3, as a condition on sklinv.
QString recordedCondition(const QString& prefix, bool countsHaveId, const QString& sest3) {
    const QString key = countKey(countsHaveId);
    // Example without id and with prefix " and ": " and (STREDISKO,JKPOV,DATUMCAS) in (select
    // STREDISKO,JKPOV,DATUMCAS from <sest3>)". With id no parentheses are needed: " and id in
    // (select id from <sest3>)".
    return prefix + (countsHaveId ? key : u'(' + key + u')') + QStringLiteral(" in (select %1 from %2)").arg(key, sest3);
}

// The counting rows this evaluation takes in: with a group, those of the group's active
// cards (the ones it lists); without one, all of the cost centre. Taken before the sums,
// so a row the terminal uploads meanwhile is neither summed nor archived.
ReportStep recordStep(const InventoryRequest& r) {
    // CREATE TABLE followed by the select below builds sest3 in one statement, keyed on the same
    // columns countKey lists.
    const QString create = r.countsHaveId ? QStringLiteral("CREATE TABLE %1 (PRIMARY KEY (id))").arg(table(r, "sest3"))
                                          : QStringLiteral("CREATE TABLE %1 (KEY COUNTED (STREDISKO, JKPOV, DATUMCAS))").arg(table(r, "sest3"));
    if (r.group.isEmpty())
        return {sqlLines({create, QStringLiteral("select %1 from sklinv").arg(countKey(r.countsHaveId)), centreCondition(r.centre)}), -1};
    // The join names both tables, so the key columns take the i. prefix to come from sklinv.
    const QString joinedKey = r.countsHaveId ? QStringLiteral("i.id") : QStringLiteral("i.STREDISKO,i.JKPOV,i.DATUMCAS");
    return {sqlLines({create, QStringLiteral("select %1 from sklinv i, seznam s").arg(joinedKey),
                      QStringLiteral(" where i.STREDISKO=s.STREDISKO and i.JKPOV=s.JKPOV"),
                      QStringLiteral(" and s.STREDISKO=") + db::sqlQuoted(r.centre),
                      QStringLiteral(" and s.SKUPINA=") + db::sqlQuoted(r.group), QStringLiteral(" and s.AKTIVNI=\"A\"")}),
            -1};
}

// The counted totals per item, from the recorded rows only.
QString countedTotals(const InventoryRequest& r, const QString& into, const QString& columns, const QString& select) {
    // The select is limited twice, to the cost centre and to the rows in sest3, so a row uploaded
    // after recordStep is not summed. Grouping by jkpov alone suffices because only one cost
    // centre is selected. The callers' MIN(DATUMCAS) gives each item its earliest capture time.
    // Example: two counts of one item, 5 and 7, give STAVINV 12.
    return sqlLines({QStringLiteral("INSERT INTO %1 (%2) ").arg(into, columns), select, centreCondition(r.centre),
                     recordedCondition(QStringLiteral(" and "), r.countsHaveId, table(r, "sest3")),
                     QStringLiteral(" group by jkpov order by datumcas desc")});
}

} // namespace

// The order matters: the drops and empty creates come first, then each counting row's group is
// refreshed from its card, then recordStep fixes which rows take part before any sum reads sklinv.
QList<ReportStep> inventoryEvaluationSteps(const InventoryRequest& r) {
    const QString sest1 = table(r, "sest1");
    const QString sest2 = table(r, "sest2");
    QList<ReportStep> steps = dropSteps(r);
    // LIMIT 0,0 gives empty tables with sklinv's columns, the shape inventoryArchiving later
    // copies into sklinvarch with select *. Every counting row's skupina is blanked and then set
    // from its card, so a row whose item has no card in seznam ends with an empty group.
    steps += {
        {QStringLiteral("CREATE TABLE %1 select * from sklinv LIMIT 0,0;").arg(sest1), 30},
        // Keyed for the joined update of the counted totals.
        {QStringLiteral("CREATE TABLE %1 (KEY STRJKP (STREDISKO, JKPOV)) select * from sklinv LIMIT 0,0;").arg(sest2), 33},
        {QStringLiteral("UPDATE sklinv SET skupina=\"\""), 36},
        {sqlLines({QStringLiteral("UPDATE sklinv i, seznam s "), QStringLiteral("SET i.skupina=s.skupina"),
                   QStringLiteral("where i.STREDISKO=s.STREDISKO and i.JKPOV=s.JKPOV")}),
         40},
        recordStep(r),
    };
    // With a group, sest1 starts from the group's active cards, each with the card balance as
    // zustatekpc and NOW() as its time. The counted totals from sest2 are then written onto them.
    // A card nobody counted stays in the result with its NOW() time.
    if (!r.group.isEmpty()) {
        steps += {
            {sqlLines({QStringLiteral("INSERT INTO %1 (STREDISKO,JKPOV,DATUMCAS,mj,zustatekpc,nazev,povaha,skupina) ").arg(sest1),
                       QStringLiteral("select STREDISKO,JKPOV,NOW(),mj,zustatek,nazev,povaha,skupina from seznam"),
                       centreCondition(r.centre), QStringLiteral(" and SKUPINA=") + db::sqlQuoted(r.group),
                       QStringLiteral(" and AKTIVNI=\"A\"")}),
             50},
            {countedTotals(r, sest2, QStringLiteral("STREDISKO,JKPOV,DATUMCAS,STAVINV"),
                           QStringLiteral("select STREDISKO,JKPOV,MIN(DATUMCAS) as DATUMCAS,sum(stavinv) AS STAVINV from sklinv")),
             60},
            {sqlLines({QStringLiteral("UPDATE %1 i, %2 s ").arg(sest1, sest2), QStringLiteral(" SET i.DATUMCAS=s.DATUMCAS, i.STAVINV=s.STAVINV"),
                       QStringLiteral("where i.STREDISKO=s.STREDISKO and i.JKPOV=s.JKPOV")}),
             70},
        };
    } else {
        // Without a group, sest1 holds only the items that were counted. Their mj, nazev, povaha
        // and zustatekpc are filled from the card afterwards, and a counted item without a card
        // keeps those columns as the insert left them.
        steps += {
            {countedTotals(r, sest1, QStringLiteral("STREDISKO,JKPOV,DATUMCAS,STAVINV,SKUPINA"),
                           QStringLiteral("select STREDISKO,JKPOV,MIN(DATUMCAS) as DATUMCAS,sum(stavinv) AS STAVINV,SKUPINA from sklinv")),
             50},
            {sqlLines({QStringLiteral("UPDATE %1 i, seznam s ").arg(sest1), QStringLiteral("SET i.mj=s.mj, i.nazev=s.nazev,"),
                       QStringLiteral(" i.povaha=s.povaha, i.zustatekpc=s.zustatek"),
                       QStringLiteral("where i.STREDISKO=s.STREDISKO and i.JKPOV=s.JKPOV")}),
             60},
        };
    }
    // Sales count only from after the item's earliest capture (s.datum > i.datumcas). Worked
    // example: counted 12, 2 sold after the count and a card balance of 9 give rozdil 12 - 2 - 9 =
    // 1.
    steps += {
        // No sale after the counting is 0 sold, not an unknown quantity: the difference
        // must come out for every item.
        {sqlLines({QStringLiteral("UPDATE %1 i  ").arg(sest1), QStringLiteral("SET i.prodej = IFNULL((SELECT SUM(s.mnoz) from uctenky s "),
                   QStringLiteral("where s.STREDISKO=i.STREDISKO and s.JKPOV=i.JKPOV and s.datum>i.datumcas"),
                   QStringLiteral(" group by s.JKPOV), 0)")}),
         80},
        {sqlLines({QStringLiteral("UPDATE %1 i").arg(sest1), QStringLiteral("SET i.rozdil=i.stavinv-i.prodej-i.zustatekpc")}), 90},
    };
    return steps;
}

// sest3 is dropped here and not rebuilt, which is why the window leaves its archive button
// disabled after showing an archived count.
QList<ReportStep> inventoryArchiveSteps(const InventoryRequest& r, const ArchiveStamp& stamp) {
    // By stamp and cost centre: another shop archived in the same minute is not this count.
    return dropSteps(r) + QList<ReportStep>{
        {sqlLines({QStringLiteral("CREATE TABLE ") + table(r, "sest1"), QStringLiteral(" select * from sklinvarch"),
                   QStringLiteral(" where datum = ") + db::sqlQuoted(stamp.datum), QStringLiteral(" and cas = ") + db::sqlQuoted(stamp.cas),
                   QStringLiteral(" and STREDISKO=") + db::sqlQuoted(r.centre)}),
         30}};
}

// Every order starts with stredisko, so the rows come per cost centre. The name sorts go through
// db::czechOrder on nazev and fall back to jkpov for equal names.
QString inventoryFinalSelect(const InventoryRequest& r) {
    QString order;
    switch (r.sort) {
    case InventorySort::Code: order = QStringLiteral("order by stredisko,jkpov"); break;
    case InventorySort::Name: order = QStringLiteral(" order by stredisko,%1,jkpov").arg(db::czechOrder(QStringLiteral("nazev"))); break;
    case InventorySort::GroupCode: order = QStringLiteral(" order by stredisko,skupina,jkpov"); break;
    case InventorySort::GroupName: order = QStringLiteral(" order by stredisko,skupina,%1,jkpov").arg(db::czechOrder(QStringLiteral("nazev"))); break;
    }
    return sqlLines({QStringLiteral("select * from ") + table(r, "sest1"), order});
}

QString inventoryTemplate(InventorySort sort) {
    // The two plain sorts share sestit1.fr3, and the two group sorts use sestit2.fr3.
    return sort == InventorySort::Code || sort == InventorySort::Name ? QStringLiteral("sestit1.fr3") : QStringLiteral("sestit2.fr3");
}

// The batch reads the scratch tables of this workstation's last evaluation: sest1 for what to
// archive and sest3 for which counting rows to delete.
QStringList inventoryArchiving(const QString& workstation, bool countsHaveId) {
    const QString sest1 = db::scratchTable(workstation, QStringLiteral("sest1"));
    const QString sest3 = db::scratchTable(workstation, QStringLiteral("sest3"));
    // All sest1 rows get the same stamp, the current date and minute in the formats ArchiveStamp
    // describes, and that stamp later picks this count out of sklinvarch. In a group run the
    // stamped rows include the cards nobody counted.
    return {QStringLiteral("START TRANSACTION;"),
            sqlLines({QStringLiteral("UPDATE %1 ").arg(sest1),
                      QStringLiteral(" set datum = DATE_FORMAT(NOW(),\"%Y-%m-%d\"), cas = DATE_FORMAT(NOW(),\"%H:%i\");")}),
            QStringLiteral("INSERT into sklinvarch select * from %1;").arg(sest1),
            // The recorded rows, whatever the fields say now.
            QStringLiteral("DELETE from sklinv") + recordedCondition(QStringLiteral(" where "), countsHaveId, sest3) + u';',
            QStringLiteral("COMMIT;")};
}

QString inventoryArchivedSummary(const QString& workstation) {
    // Run after the batch, sest1 carries the stamp just written, so the count per STREDISKO, DATUM
    // and CAS is what went into the archive.
    return QStringLiteral("select STREDISKO, DATUM, CAS, count(*) as POCET from %1 group by STREDISKO, DATUM, CAS order by STREDISKO")
        .arg(db::scratchTable(workstation, QStringLiteral("sest1")));
}

QString inventoryTimeNames() {
    // The %W of inventoryArchiveList names the weekday in the connection's lc_time_names, so this
    // must run before the list.
    return QStringLiteral("set lc_time_names=\"cs_CZ\";");
}

QString inventoryArchiveList(const QString& centre) {
    // DCCZ joins the weekday, the date as day.month.year without leading zeros, and CAS, each two
    // spaces apart. An archived count has one row per item, and DISTINCT leaves one row per stamp.
    return sqlLines({QStringLiteral("select DISTINCT DATUM, CAS, CONCAT(DATE_FORMAT(DATUM,\"%W\"),\"  \",DATE_FORMAT(datum,\"%e.%c.%Y\"),\"  \",CAS) as DCCZ from sklinvarch"),
                     centreCondition(centre), QStringLiteral("  order by datum DESC, cas DESC")});
}

QStringList inventorySortItems() {
    // Kept in InventorySort's order, because the window casts the checked id to that enum and
    // inventoryTemplate splits the sorts into plain and group ones.
    return {QStringLiteral("JKP"), QStringLiteral("Abecedně"), QStringLiteral("Skupina, JKP"), QStringLiteral("Skupina, abecedně")};
}

QStringList inventoryScratchSuffixes() {
    // The tables the inventory window drops on closing.
    return {QStringLiteral("sest1"), QStringLiteral("sest2"), QStringLiteral("sest3"), QStringLiteral("sest4")};
}

reporting::ReportPlan inventoryPlan(const InventoryRequest& r, const std::optional<ArchiveStamp>& archived) {
    // An empty step numbered 5 comes before either branch. The filter text is "skupina" and the
    // group, and it is empty when no group is set.
    return {.steps = QList<ReportStep>{{QString(), 5}} + (archived ? inventoryArchiveSteps(r, *archived) : inventoryEvaluationSteps(r)),
            .select = inventoryFinalSelect(r),
            .trace = {},
            .templateName = inventoryTemplate(r.sort),
            .variables = {},
            .centre = r.centre,
            .filters = {r.group.isEmpty() ? QString() : QStringLiteral("skupina %1").arg(r.group)}};
}

} // namespace dorvik::reports
