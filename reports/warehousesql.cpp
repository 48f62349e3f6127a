/*
 * Turns a WarehouseRequest into the SQL of one warehouse report run and wraps it in a ReportPlan
 * of numbered steps, a final select and a template name. Statements holds a reference to the
 * request and renders, for every builder, the quoted dates, the optional centre, group and code
 * conditions and the workstation's scratch table names. The control report fills sest1 from seznam
 * and nets receipts against issues and sales. The other kinds leave sest1 empty and fill sest2
 * with per-centre, per-item totals from one INSERT over three movement tables; valuation then
 * averages costs, and the card list builds sest3 and sest4 from those totals.
 */
#include "reports/warehousesql.h"

#include "common/routines.h"
#include "db/scratchtable.h"
#include "db/sqltext.h"

#include <QStringList>

namespace dorvik::reports {

namespace {

using reporting::sqlLines;

// A scratch table column. createTable writes every column NOT NULL and adds a DEFAULT only for a
// non-null defaultValue, so "" gives DEFAULT "" while DATUM gets none.
struct Column {
    const char* name;
    const char* type;
    const char* defaultValue; // nullptr: NOT NULL without a default
};

// Movement lines of the three movement kinds.
const Column movementColumns[] = {
    {"CISLODOKLA", "INT(10)", "0"},       {"STREDISKO", "VARCHAR(10)", ""},   {"DATUM", "DATE", nullptr},
    {"JKPOV", "VARCHAR(20)", ""},         {"NAZEV", "VARCHAR(40)", ""},       {"MJ", "CHAR(3)", ""},
    {"SKUPINA", "VARCHAR(10)", ""},       {"POVAHA", "CHAR(1)", ""},          {"POC", "DECIMAL(12,4)", "0.0000"},
    {"POCNC", "DECIMAL(12,2)", "0.00"},   {"POCVO", "DECIMAL(12,2)", "0.00"}, {"PRI", "DECIMAL(12,4)", "0.0000"},
    {"PRINC", "DECIMAL(12,2)", "0.00"},   {"VYD", "DECIMAL(12,4)", "0.0000"}, {"VYDNC", "DECIMAL(12,2)", "0.00"},
    {"VYDVO", "DECIMAL(12,2)", "0.00"},   {"ZUS", "DECIMAL(12,4)", "0.0000"}, {"ZUSNC", "DECIMAL(12,2)", "0.00"},
    {"MNOZ", "DECIMAL(12,4)", "0.0000"},  {"NC", "DECIMAL(12,2)", "0.00"},    {"CENAR", "DECIMAL(12,2)", "0.00"},
    {"POLOZKA", "CHAR(20)", ""},          {"ZUSTATEK", "DECIMAL(12,4)", "0.0000"},
};

// Totals per cost centre and item.
const char* const totalColumns[] = {"CISLODOKLA", "STREDISKO", "JKPOV", "NAZEV", "MJ",    "SKUPINA", "POVAHA",
                                    "NC",         "POC",       "POCNC", "PRI",   "PRINC", "VYD",     "VYDNC",
                                    "ZUS",        "ZUSNC",     "MNOZ",  "CENAR", "POLOZKA"};

// Looks a name up in movementColumns. A name it lacks reaches Q_UNREACHABLE, so every totalColumns
// entry must be a movement column; the totals table thus leaves out DATUM, POCVO, VYDVO and
// ZUSTATEK.
const Column& movementColumn(const QString& name) {
    for (const Column& c : movementColumns)
        if (name == QLatin1String(c.name)) return c;
    Q_UNREACHABLE();
}

// Writes one column per line with a comma after all but the last. For example, {POC,
// DECIMAL(12,4), 0.0000} becomes `POC` DECIMAL(12,4) NOT NULL DEFAULT "0.0000", and the table
// closes with the MyISAM cp1250 clause.
QString createTable(const QString& table, const QList<const Column*>& columns) {
    QStringList lines{QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (")};
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const Column& c = *columns[i];
        QString line = QStringLiteral("\t`%1` %2 NOT NULL").arg(QLatin1String(c.name), QLatin1String(c.type));
        if (c.defaultValue) line += QStringLiteral(" DEFAULT \"%1\"").arg(QLatin1String(c.defaultValue));
        if (i + 1 < columns.size()) line += QLatin1Char(',');
        lines << line;
    }
    lines << QStringLiteral(") ENGINE=MyISAM DEFAULT CHARSET=cp1250");
    return lines.join(QLatin1Char('\n'));
}

QString createMovementTable(const QString& table) {
    QList<const Column*> columns;
    for (const Column& c : movementColumns) columns << &c;
    return createTable(table, columns);
}

// Columns come in totalColumns order, each with the type and default of the movement column of the
// same name.
QString createTotalsTable(const QString& table) {
    QList<const Column*> columns;
    for (const char* name : totalColumns) columns << &movementColumn(QLatin1String(name));
    return createTable(table, columns);
}

// Every SQL fragment of a run derives from the one request. An empty filter renders as an empty
// string, so its condition drops out of the joined lines.
class Statements {
public:
    explicit Statements(const WarehouseRequest& r) : r_(r) {}

    const WarehouseRequest& request() const { return r_; }
    // Named from the request's workstation and the suffix.
    QString table(const char* suffix) const { return db::scratchTable(r_.workstation, QLatin1String(suffix)); }
    QString from() const { return db::sqlQuoted(common::sqlDate(r_.from)); }
    QString to() const { return db::sqlQuoted(common::sqlDate(r_.to)); }
    // Issue documents and till lines carry the time of day: the to-date counts whole.
    QString dayAfterTo() const { return db::sqlQuoted(common::sqlDate(r_.to.addDays(1))); }
    // The prefix carries the join word and the column. For example, centre 11 with " and
    // STREDISKO=" gives " and STREDISKO=" followed by the quoted 11.
    QString centre(const QString& prefix) const {
        return r_.centre.isEmpty() ? QString() : prefix + db::sqlQuoted(r_.centre);
    }
    QString group(const char* prefix) const {
        return r_.group.isEmpty() ? QString() : QLatin1String(prefix) + db::sqlQuoted(r_.group);
    }
    // The whole pattern is one quoted literal, so nothing typed can end it. A backslash is
    // LIKE's escape character: doubled, it matches itself; % and _ stay wildcards.
    QString code(const QString& column) const {
        if (r_.codeFragment.isEmpty()) return {};
        QString fragment = r_.codeFragment;
        fragment.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        // For example, fragment A_1 gives " and JKPOV LIKE " with the quoted %A_1%, where _ still
        // matches any one character.
        return QStringLiteral(" and %1 LIKE %2").arg(column, db::sqlQuoted(QLatin1Char('%') + fragment + QLatin1Char('%')));
    }

private:
    // Only a reference: the request must outlive this object, as it does in each function here
    // that builds one on the stack from its parameter.
    const WarehouseRequest& r_;
};

// Control rebuilds the quantity from all movements, with no date filter. sest1 copies seznam with
// MNOZ zeroed, and per-centre, per-item sums of prirad, dlrad and uctenkynakl go to temporary
// tables indexed on (STREDISKO,JKPOV) for the joined UPDATEs. MNOZ is set to receipts, then issues
// and sales are subtracted: 10 received, 3 issued and 2 sold give 5. An item never received keeps
// 0 before the subtractions, so its issues make it negative. The temporaries are dropped first so
// that the creates succeed on a rerun.
QList<ReportStep> controlSteps(const Statements& s) {
    const QString sest1 = s.table("sest1");
    return {
        {QStringLiteral("call seznam_stav()"), 10},
        {QStringLiteral("CREATE TABLE %1 \n select JKPOV,STREDISKO,NAZEV,MJ,MNOZ,STAV,ZUSTATEK,NC from seznam").arg(sest1), 20},
        {QStringLiteral("UPDATE %1 SET MNOZ=0").arg(sest1), 30},
        {QStringLiteral("drop temporary table if exists aa1;"), 35},
        {QStringLiteral("drop temporary table if exists aa2;"), 40},
        {QStringLiteral("drop temporary table if exists aa3;"), 45},
        {QStringLiteral("create TEMPORARY  table aa1 select STREDISKO,JKPOV,sum(MNOZ) as MNOZ from prirad group by STREDISKO,JKPOV;"), 55},
        {QStringLiteral("ALTER TABLE `aa1` ADD INDEX `STRJKP` (`STREDISKO`,`JKPOV`);"), 60},
        {QStringLiteral("create TEMPORARY table aa2 select STREDISKO,JKPOV,sum(MNOZ) as MNOZ from dlrad group by STREDISKO,JKPOV;"), 65},
        {QStringLiteral("ALTER TABLE `aa2` ADD INDEX `STRJKP` (`STREDISKO`,`JKPOV`);"), 70},
        {QStringLiteral("create TEMPORARY table aa3 select STREDISKO,JKPOV,sum(MNOZ) as MNOZ from uctenkynakl group by STREDISKO,JKPOV;"), 75},
        {QStringLiteral("ALTER TABLE `aa3` ADD INDEX `STRJKP` (`STREDISKO`,`JKPOV`);"), 80},
        {QStringLiteral("UPDATE %1 s, aa1 p SET s.MNOZ=p.MNOZ where s.STREDISKO=p.STREDISKO and s.JKPOV=p.JKPOV;").arg(sest1), 85},
        {QStringLiteral("UPDATE %1 s, aa2 p SET s.MNOZ=s.MNOZ-p.MNOZ where s.STREDISKO=p.STREDISKO and s.JKPOV=p.JKPOV;").arg(sest1), 90},
        {QStringLiteral("UPDATE %1 s, aa3 p SET s.MNOZ=s.MNOZ-p.MNOZ where s.STREDISKO=p.STREDISKO and s.JKPOV=p.JKPOV;").arg(sest1), 95},
    };
}

// One table of movements: the lines it takes, before the range and inside it.
struct MovementSource {
    int rank;              // of its lines before the range (inside: rank + 1), the order of the
                           // sources when a line stands for the item
    QString from;          // tables and join
    QString line, header;  // prefixes of the line's and the header's columns ("r.", "p.")
    QString inRange;       // the date condition inside the range, on the header; before it: datum < from
    bool outgoing;         // sales and issues: negative before the range, with the cost remainder;
                           // inside it issued, where receipts are received
};

// Per cost centre and item, the table's contribution to the totals, read in one pass over it.
// Every line's values are rounded before they are summed, as the movement table's DECIMAL
// columns round them. FIRSTKEY names the item's first line: the source's rank, the lowest
// document number, then the lowest line id, as a key that sorts as text; its name, unit and
// unit cost are read afterwards by the id, so the sums can come from an index alone.
QString sourceTotals(const Statements& s, const MovementSource& m, bool keyById) {
    // before is the header's date ahead of the from-date. The WHERE keeps only lines that are
    // before the range or inside it, so NOT before selects exactly the in-range lines.
    const QString before = QStringLiteral("%1datum<%2").arg(m.header, s.from());
    const auto sum = [&](const QString& value, bool opening) {
        return QStringLiteral("SUM(CASE WHEN %1%2 THEN %3 ELSE 0 END)").arg(opening ? QString() : QStringLiteral("NOT "), before, value);
    };
    // Outgoing sources sign only the opening sums. For example, 4 sold before the range give POC
    // -4, while 3 issued inside it give VYD 3, positive.
    const QString sign = m.outgoing ? QStringLiteral("-") : QString();
    const auto quantity = [&](const QString& sign) { return QStringLiteral("CAST(%1%2MNOZ AS DECIMAL(12,4))").arg(sign, m.line); };
    const auto value = [&](const QString& sign) {
        QString v = QStringLiteral("CAST(%1%2CENAR AS DECIMAL(12,2))").arg(sign, m.line);
        // Outgoing value adds the line's VOCASEK, with each part rounded on its own.
        if (m.outgoing) v += QStringLiteral(" + CAST(%1%2VOCASEK AS DECIMAL(12,2))").arg(sign, m.line);
        return v;
    };
    const QString zero = QStringLiteral("0");
    // Without ids, the time of the line, then its values: unit cost, unit, name at fixed places.
    const QString after = keyById ? QStringLiteral("LPAD(%1id, 11, '0')").arg(m.line)
                                  : QStringLiteral("DATE_FORMAT(%1DATUM, '%Y%m%d%H%i%s'), LPAD(CAST(%1NC AS DECIMAL(12,2)), 16, ' '),"
                                                   " RPAD(%1MJ, 3, ' '), %1NAZEV")
                                        .arg(m.line);
    // Inside sums are unsigned. An incoming source puts them in PRI and PRINC and zero in VYD and
    // VYDNC; an outgoing one does the reverse.
    const QString inside = sum(quantity({}), false), insideValue = sum(value({}), false);
    // FIRSTKEY is the rank digit, then the document number padded to 11 digits. With ids, the line
    // id padded to 11 follows (positions 13-23). Without them come the 14-digit time (13-26), the
    // unit cost padded to 16 (27-42), the unit padded to 3 (43-45) and the name from 46.
    // movementTotals decodes these exact positions, so both must change together. m.from ends in a
    // WHERE, so the conditions that follow start with and.
    return sqlLines({QStringLiteral("select %1STREDISKO as STREDISKO,%2JKPOV as JKPOV,").arg(m.header, m.line),
                     QStringLiteral("MIN(CONCAT(IF(%1, '%2', '%3'), LPAD(%4CISLODOKLA, 11, '0'), %5)) as FIRSTKEY,")
                         .arg(before).arg(m.rank).arg(m.rank + 1).arg(m.header, after),
                     QStringLiteral("%1 as POC,%2 as PRI,%3 as VYD,%4 as POCNC,%5 as PRINC,%6 as VYDNC")
                         .arg(sum(quantity(sign), true), m.outgoing ? zero : inside, m.outgoing ? inside : zero,
                              sum(value(sign), true), m.outgoing ? zero : insideValue, m.outgoing ? insideValue : zero),
                     m.from, QStringLiteral(" and (%1 or (%2))").arg(before, m.inRange),
                     s.centre(QStringLiteral(" and ") + m.header + QStringLiteral("STREDISKO=")),
                     s.code(m.line + QStringLiteral("JKPOV")),
                     QStringLiteral(" group by %1STREDISKO,%2JKPOV").arg(m.header, m.line)});
}

// The totals per cost centre and item of every movement before the to-date, in one statement:
// receipts, written-off sales and issues, each table read once for before and inside the
// range; then the first line's name, unit and unit cost from its own table.
QString movementTotals(const Statements& s, const QString& sest2, bool salesLinesHaveId) {
    // "where 1=1" gives the sales table, which has no header join, a WHERE for the and-conditions
    // to follow.
    const QString receipts = QStringLiteral(" from prijem p, prirad r where (p.CISLODOKLA=r.CISLODOKLA)");
    const QString sales = QStringLiteral(" from uctenkynakl where 1=1");
    const QString issues = QStringLiteral(" from dl p, dlrad r where (p.CISLODOKLA=r.CISLODOKLA)");
    const QString r = QStringLiteral("r."), p = QStringLiteral("p.");
    // Ranks 1 and 2 are receipt lines before and inside the range, 3 and 4 are sales, and 5 and 6
    // are issues. The smallest key therefore picks a receipt line first, and a sales line only for
    // an item with no receipt line. Receipts close the range with datum<=to; sales and issues use
    // datum before the day after.
    const MovementSource sources[] = {
        {1, receipts, r, p, QStringLiteral("p.datum>=%1 and p.datum<=%2").arg(s.from(), s.to()), false},
        {3, sales, {}, {}, QStringLiteral("datum>=%1 and datum<%2").arg(s.from(), s.dayAfterTo()), true},
        {5, issues, r, p, QStringLiteral("p.datum>=%1 and p.datum<%2").arg(s.from(), s.dayAfterTo()), true},
    };
    QStringList selects;
    // Receipts and issues always key by id; sales do so only when salesLinesHaveId.
    for (const MovementSource& m : sources) selects << sourceTotals(s, m, m.from != sales || salesLinesHaveId);
    // The first line's table by its source's rank, its id from the key; a sales line without id
    // brought its values in the key.
    const QString salesValue[] = {QStringLiteral("SUBSTRING(t.FK,46)"), QStringLiteral("RTRIM(SUBSTRING(t.FK,43,3))"),
                                  QStringLiteral("TRIM(SUBSTRING(t.FK,27,16))")};
    // Picks a first-line column by SRC: below 3 from the receipt line pr, 3 and 4 from the sales
    // line or its key, and from 5 from the issue line dr. For example, SRC 4 without ids gives MJ
    // as RTRIM(SUBSTRING(t.FK,43,3)).
    const auto line = [&](int which) {
        static const char* const columns[] = {"NAZEV", "MJ", "NC"};
        const QString column = QLatin1String(columns[which]);
        return QStringLiteral("CASE WHEN t.SRC<3 THEN pr.%1 WHEN t.SRC<5 THEN %2 ELSE dr.%1 END")
            .arg(column, salesLinesHaveId ? QStringLiteral("un.") + column : salesValue[which]);
    };
    // The union keeps one row per source, centre and item. The outer group sums those rows, and
    // the smallest FIRSTKEY across sources names the first line: SRC is its first character and
    // LINEID its characters 13 to 23. Each left join is limited to its own SRC range. NC is cast
    // because a sales key carries it as text.
    return sqlLines({QStringLiteral("INSERT INTO ") + sest2, QStringLiteral("(STREDISKO,POLOZKA,JKPOV,NAZEV,MJ,NC,POC,PRI,VYD,POCNC,PRINC,VYDNC)"),
                     QStringLiteral("select t.STREDISKO,'',t.JKPOV,%1,%2,CAST(%3 AS DECIMAL(12,2)),").arg(line(0), line(1), line(2)),
                     QStringLiteral("t.POC,t.PRI,t.VYD,t.POCNC,t.PRINC,t.VYDNC from ("),
                     QStringLiteral("select STREDISKO,JKPOV,MIN(FIRSTKEY) as FK,CAST(LEFT(MIN(FIRSTKEY),1) AS UNSIGNED) as SRC,"),
                     QStringLiteral("CAST(SUBSTRING(MIN(FIRSTKEY),13,11) AS UNSIGNED) as LINEID,"),
                     QStringLiteral("sum(POC) as POC,sum(PRI) as PRI,sum(VYD) as VYD,sum(POCNC) as POCNC,sum(PRINC) as PRINC,sum(VYDNC) as VYDNC"),
                     QStringLiteral(" from (") + selects.join(QStringLiteral("\n union all\n")) + QStringLiteral(") m"),
                     QStringLiteral(" group by STREDISKO,JKPOV) t"),
                     QStringLiteral(" left join prirad pr on t.SRC<3 and pr.id=t.LINEID"),
                     salesLinesHaveId ? QStringLiteral(" left join uctenkynakl un on t.SRC between 3 and 4 and un.id=t.LINEID") : QString(),
                     QStringLiteral(" left join dlrad dr on t.SRC>4 and dr.id=t.LINEID"),
                     QStringLiteral(" order by t.STREDISKO,t.JKPOV")});
}

// sest2 is dropped, recreated with the totals columns and filled, then rows with all six sums zero
// are deleted. ZUS=POC+PRI-VYD works because POC already carries the outgoing sign: 10 received
// and 4 sold before, then 5 received and 3 issued inside, give POC 6, PRI 5, VYD 3 and ZUS 8.
// seznam then overwrites group, name and nature where centre and item match, and rows of nature P
// are removed.
QList<ReportStep> movementSteps(const Statements& s) {
    const QString sest1 = s.table("sest1");
    const QString sest2 = s.table("sest2");
    return {
        // The movement table stays, empty: the totals come in one statement.
        {createMovementTable(sest1), 20},
        {QStringLiteral("DROP TABLE IF EXISTS ") + sest2, 25},
        {createTotalsTable(sest2), 30},
        {movementTotals(s, sest2, s.request().salesLinesHaveId), 65},
        {sqlLines({QStringLiteral("DELETE from ") + sest2, QStringLiteral(" where POC=0 and PRI=0 and VYD=0 "), QStringLiteral(" and POCNC=0 and PRINC=0 and VYDNC=0")}), 70},
        {sqlLines({QStringLiteral("UPDATE ") + sest2, QStringLiteral(" SET ZUS=POC+PRI-VYD,ZUSNC=POCNC+PRINC-VYDNC")}), 75},
        {QString(), 80},
        {sqlLines({QStringLiteral("UPDATE %1 t, seznam s").arg(sest2), QStringLiteral(" SET t.SKUPINA=s.SKUPINA, t.NAZEV=s.NAZEV, t.POVAHA=s.POVAHA"),
                QStringLiteral(" where t.STREDISKO=s.STREDISKO and t.JKPOV=s.JKPOV")}),
         85},
        {sqlLines({QStringLiteral("DELETE from %1 ").arg(sest2), QStringLiteral(" where POVAHA=\"P\"")}), 87},
    };
}

// NC becomes the remainder's average unit cost only where ZUS is not zero; for example, ZUSNC
// 80.00 over ZUS 8 gives 10.00. Elsewhere NC keeps the first line's cost. A row is dropped only
// when quantity and value are both zero, so a zero quantity with leftover value stays.
QList<ReportStep> valuationTail(const Statements& s) {
    const QString sest2 = s.table("sest2");
    return {
        {sqlLines({QStringLiteral("UPDATE ") + sest2, QStringLiteral(" SET NC=ZUSNC/ZUS where ZUS<>0")}), 90},
        {sqlLines({QStringLiteral("DELETE from ") + sest2, QStringLiteral(" where ZUS=0 and ZUSNC=0")}), 95},
    };
}

// sest3 sums the remainder per centre and item under a unique key. sest4 copies the active seznam
// rows that pass the centre, group and code filters, sets MNOZ to 0, then to sest3's remainder
// where centre and item match, so a card with no movement shows 0.
QList<ReportStep> cardListTail(const Statements& s) {
    const QString sest2 = s.table("sest2");
    const QString sest3 = s.table("sest3");
    const QString sest4 = s.table("sest4");
    return {
        {QStringLiteral("DROP TABLE IF EXISTS ") + sest3, -1},
        {sqlLines({QStringLiteral("CREATE TABLE ") + sest3, QStringLiteral(" ( UNIQUE KEY `STRJKP` (`STREDISKO`, `JKPOV`)) ENGINE=MyISAM"),
                QStringLiteral("select STREDISKO, JKPOV, sum(ZUS) as ZUS from ") + sest2, QStringLiteral(" group by STREDISKO, JKPOV")}),
         80},
        {QStringLiteral("DROP TABLE IF EXISTS ") + sest4, -1},
        {sqlLines({QStringLiteral("CREATE TABLE ") + sest4, QStringLiteral(" ( UNIQUE KEY `STRJKP` (`STREDISKO`, `JKPOV`)) ENGINE=MyISAM"),
                QStringLiteral("select * from seznam"), QStringLiteral(" where AKTIVNI = \"A\""), s.centre(" and stredisko = "),
                s.group(" and skupina = "), s.code("JKPOV")}),
         90},
        {QStringLiteral("UPDATE %1 SET mnoz=0").arg(sest4), -1},
        {sqlLines({QStringLiteral("UPDATE %1 se, %2 st").arg(sest4, sest3), QStringLiteral(" SET se.MNOZ=st.ZUS"),
                QStringLiteral(" where se.STREDISKO=st.STREDISKO and se.JKPOV=st.JKPOV")}),
         95},
    };
}

// The order line of turnover and valuation.
QString totalsOrder(const WarehouseRequest& r) {
    // Grouped orders sort by centre and group first. Alphabetical ones sort by name through
    // db::czechOrder, with the item code breaking ties.
    if (r.grouped)
        return r.alphabetical ? QStringLiteral(" order by stredisko,skupina,%1,jkpov").arg(db::czechOrder(QStringLiteral("nazev")))
                              : QStringLiteral("order by stredisko,skupina, jkpov");
    if (r.alphabetical) return QStringLiteral(" order by stredisko,%1,jkpov").arg(db::czechOrder(QStringLiteral("nazev")));
    return r.kind == WarehouseKind::Turnover ? QStringLiteral(" order by stredisko,jkpov") : QStringLiteral("order by stredisko,jkpov");
}

} // namespace

// Every kind starts by dropping sest1. Control then takes only its own steps and Turnover only the
// movement steps; Valuation and CardList take the movement steps followed by their tail.
QList<ReportStep> warehouseSteps(const WarehouseRequest& request) {
    const Statements s(request);
    QList<ReportStep> steps{{QStringLiteral("DROP TABLE IF EXISTS ") + s.table("sest1"), 15}};
    if (request.kind == WarehouseKind::Control) return steps + controlSteps(s);
    steps += movementSteps(s);
    if (request.kind == WarehouseKind::Valuation) steps += valuationTail(s);
    if (request.kind == WarehouseKind::CardList) steps += cardListTail(s);
    return steps;
}

// Control lists only the rows where the rebuilt quantity, ZUSTATEK and STAV disagree. The group
// filter of Turnover and Valuation applies only here, since sest2 is filled for every group.
QString warehouseFinalSelect(const WarehouseRequest& request) {
    const Statements s(request);
    switch (request.kind) {
    case WarehouseKind::Control:
        return sqlLines({QStringLiteral("SELECT * from %1 where (mnoz<>zustatek or zustatek<>stav)").arg(s.table("sest1")),
                      s.centre(" and STREDISKO="), QStringLiteral(" order by stredisko,jkpov;")});
    case WarehouseKind::CardList:
        return sqlLines({QStringLiteral("select * from ") + s.table("sest4"),
                      request.alphabetical ? QStringLiteral(" order by stredisko,skupina,%1,jkpov").arg(db::czechOrder(QStringLiteral("nazev")))
                                           : QStringLiteral("order by stredisko,skupina,jkpov")});
    case WarehouseKind::Turnover:
    case WarehouseKind::Valuation:
        break;
    }
    return sqlLines({QStringLiteral("select * from ") + s.table("sest2"), s.group(" where skupina = "), totalsOrder(request)});
}

QString warehouseTemplate(const WarehouseRequest& request) {
    switch (request.kind) {
    case WarehouseKind::Turnover: return request.grouped ? QStringLiteral("sest12.fr3") : QStringLiteral("sest11.fr3");
    case WarehouseKind::Valuation: return request.grouped ? QStringLiteral("sest21.fr3") : QStringLiteral("sest2.fr3");
    case WarehouseKind::CardList: return QStringLiteral("sestsez1.fr3");
    case WarehouseKind::Control: return QStringLiteral("sestkon2.fr3");
    }
    // Reached only for a value outside the four enumerators.
    Q_UNREACHABLE();
}

// The item order follows the enum values 0 to 3: Obrat skladu is Turnover, Inventura is Valuation,
// Seznam karet is CardList and Kontrola is Control.
QStringList warehouseKindItems() {
    return {QStringLiteral("Obrat skladu"), QStringLiteral("Inventura"), QStringLiteral("Seznam karet"), QStringLiteral("Kontrola")};
}

QStringList warehouseGroupingItems() { return {QStringLiteral("Bez součtu"), QStringLiteral("Skupiny")}; }

QStringList warehouseSortItems() { return {QStringLiteral("JKP"), QStringLiteral("Abecedně")}; }

// The four suffixes that Statements::table is given across all kinds.
QStringList warehouseScratchSuffixes() {
    return {QStringLiteral("sest1"), QStringLiteral("sest2"), QStringLiteral("sest3"), QStringLiteral("sest4")};
}

// An empty step numbered 5 comes before the run's own steps. Each filter is an empty string when
// its field is empty; for example, group K1 gives skupina K1.
reporting::ReportPlan warehousePlan(const WarehouseRequest& r) {
    return {.steps = QList<ReportStep>{{QString(), 5}} + warehouseSteps(r),
            .select = warehouseFinalSelect(r),
            .trace = {},
            .templateName = warehouseTemplate(r),
            .variables = reporting::periodVariables(r.from, r.to),
            .centre = r.centre,
            .filters = {r.group.isEmpty() ? QString() : QStringLiteral("skupina %1").arg(r.group),
                        r.codeFragment.isEmpty() ? QString() : QStringLiteral("JKP obsahuje %1").arg(r.codeFragment)}};
}

} // namespace dorvik::reports
