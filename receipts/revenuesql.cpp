/*
 * Builds the SQL for the revenue ("Součet") report in its nine kinds. A private Statements object
 * keeps a reference to the request and derives from it two things: the statements that fill
 * scratch tables, and the final select that reads them or reads uctenky directly. The public
 * functions wrap it, and revenuePlan puts the steps, select, template and heading variables into
 * one ReportPlan. Scratch tables are named by db::scratchTable from the workstation and a suffix
 * (trz1 to trz3), and each is dropped and recreated before it is filled. Every kind restricts the
 * sale time to the whole days from..to.
 */
#include "receipts/revenuesql.h"

#include "common/routines.h"
#include "db/scratchtable.h"
#include "db/sqltext.h"
#include "reporting/windows/reportstep.h"

#include <QLocale>

namespace dorvik::receipts {

namespace {

class Statements {
public:
    // Only a reference is kept, so a Statements must not outlive the request; the functions below
    // use it only as a temporary.
    explicit Statements(const RevenueRequest& r) : r_(r) {}

    QString table(const char* suffix) const { return db::scratchTable(r_.workstation, QLatin1String(suffix)); }
    QString from() const { return db::sqlQuoted(common::sqlDate(r_.from)); }
    // The sale times of the whole days from..to, as a range the index on datum serves
    // (date(datum) would read every till line of all time).
    QStringList period(const QString& prefix = {}) const {
        // The upper bound is the day after `to`, exclusive. For from = 1 March and to = 31 March,
        // this gives datum >= 1 March and datum < 1 April, so the whole of 31 March counts.
        return {QStringLiteral(" where %1datum >= %2").arg(prefix, from()),
                QStringLiteral(" and %1datum < %2").arg(prefix, db::sqlQuoted(common::sqlDate(r_.to.addDays(1))))};
    }

    // The centre and item lines, when asked for; `prefix` names the table ("u.").
    QStringList optionalFilters(const QString& prefix = {}) const {
        // Each line starts with " and", so it can only follow a where from period().
        QStringList out;
        if (!r_.centre.isEmpty()) out << QStringLiteral(" and %1STREDISKO=%2").arg(prefix, db::sqlQuoted(r_.centre));
        if (!r_.code.isEmpty()) out << QStringLiteral(" and %1JKPOV=%2").arg(prefix, db::sqlQuoted(r_.code));
        return out;
    }
    // Whole days of the sale time.
    QStringList standardFilter() const {
        // This is unprefixed, so it suits only selects from a single table; the join in Groups
        // uses period and optionalFilters with "u.".
        return period() + optionalFilters();
    }

    // IF EXISTS lets the first run, with no table yet, go through.
    QString drop(const char* suffix) const { return QStringLiteral("DROP table IF EXISTS %1;").arg(table(suffix)); }
    // `keys` holds index definitions placed in parentheses before the select. Without it, the
    // table takes its columns from the select alone.
    QString create(const char* suffix, const QStringList& select, const QString& keys = {}) const {
        const QString head = keys.isEmpty() ? QStringLiteral("CREATE table %1 ENGINE=MyISAM ").arg(table(suffix))
                                            : QStringLiteral("CREATE table %1 (%2) ENGINE=MyISAM ").arg(table(suffix), keys);
        return reporting::sqlLines(QStringList{head} + select);
    }

    // One row per receipt: its header values repeat on each of its lines.
    QStringList receiptHeaders(const QString& extra) const {
        // When an item filter is set, only the receipts having a line of that item are selected,
        // but each still brings its whole-receipt totals. In the VAT recapitulation, cisuod and
        // cisudo start as copies of the receipt number and are overwritten by dayRange.
        return QStringList{QStringLiteral("select DISTINCT cisuctenky,%1stredisko,typplatby,soucetuzao,soucetu,z0,z5,z23,d5,d23,z1,d1%2 from uctenky")
                               .arg(r_.kind == RevenueKind::VatRecapitulation ? QStringLiteral("cisuctenky as cisuod,cisuctenky as cisudo,") : QString(), extra)} +
               standardFilter();
    }

    // The receipt numbers of each day and cost centre: MIN into cisuod, MAX into cisudo.
    QStringList dayRange(const char* aggregate, const char* column) const {
        // Each call drops and refills trz2, so the MAX pass replaces the MIN pass's table. For
        // example, centre 11 with receipts 101 to 140 on one day gets cisuod 101 and cisudo 140 on
        // every receipt row of that day.
        return {drop("trz2"),
                // Keyed by day and cost centre: the update below looks every receipt up in it.
                create("trz2",
                       {QStringLiteral("select stredisko,%1(cisuctenky) as cisu,datumu").arg(QLatin1String(aggregate)),
                        QStringLiteral(" from ") + table("trz1"), QStringLiteral("group by datumu,stredisko")},
                       QStringLiteral("KEY DEN (datumu,stredisko)")),
                reporting::sqlLines({QStringLiteral("UPDATE %1 h, %2 p").arg(table("trz1"), table("trz2")),
                       QStringLiteral("SET h.%1=p.cisu").arg(QLatin1String(column)),
                       QStringLiteral(" where h.datumu=p.datumu and h.stredisko=p.stredisko")})};
    }

    // Receipts, ReceiptsLines, LinesReceipts and Groups fall through to the default and have no
    // steps; their final select reads uctenky directly.
    QStringList steps() const {
        switch (r_.kind) {
        case RevenueKind::PaymentKinds:
            return {drop("trz1"), create("trz1", receiptHeaders({}))};
        case RevenueKind::DaysPaymentKinds:
            return {drop("trz1"), create("trz1", receiptHeaders(QStringLiteral(",date(datum) as datumu")))};
        case RevenueKind::Profit: {
            // The cost rows carry the sale time: the whole to-date counts, as on the revenue side.
            return {drop("trz2"),
                    create("trz2", QStringList{QStringLiteral("select stredisko,sum(cenar) as cenar from uctenkynakl")} + period() +
                                       optionalFilters() + QStringList{QStringLiteral(" group by STREDISKO")}),
                    drop("trz3"),
                    create("trz3", QStringList{QStringLiteral("select stredisko,sum(CENAR*100/(100+DPH)) as soucetu from uctenky")} +
                                       standardFilter() + QStringList{QStringLiteral(" group by STREDISKO")})};
        }
        case RevenueKind::VatRecapitulation:
            // This order is required: both day ranges read the real receipt numbers, and only then
            // is cisuctenky replaced by the centre code followed by the day as yymmdd. The final
            // group by then gives one row per centre and day.
            return QStringList{drop("trz1"), create("trz1", receiptHeaders(QStringLiteral(",date(datum) as datumu")))} +
                   dayRange("MIN", "cisuod") + dayRange("MAX", "cisudo") +
                   QStringList{reporting::sqlLines({QStringLiteral("UPDATE ") + table("trz1"),
                                      QStringLiteral("SET cisuctenky=CONCAT(stredisko,DATE_FORMAT(datumu,\"%y%m%d\"))")})};
        case RevenueKind::CardDiscounts:
            // Only discounted lines are copied. The first update fills, from the card list, the
            // holder, the discount percent and the card's ico (into ean), and it clears povaha.
            // The second update marks with "Z" the cards whose ico is a cost centre's ico, so it
            // must run after the first. Lines whose card is not in zakarty keep their own povaha.
            return {drop("trz1"),
                    create("trz1", QStringList{QStringLiteral("select * from uctenky")} + period() +
                                       QStringList{QStringLiteral(" and sleva <> 0")} + optionalFilters()),
                    reporting::sqlLines({QStringLiteral("update %1 u, zakarty k SET u.popis2=k.nazevpodni,u.slevaproc=k.sleva,u.ean=k.ico,u.povaha=\"\"").arg(table("trz1")),
                           QStringLiteral(" where u.cislokarty=k.cislokarty")}),
                    reporting::sqlLines({QStringLiteral("update %1 u, strediska s SET u.povaha=\"Z\"").arg(table("trz1")),
                           QStringLiteral(" where u.ean=s.ico")})};
        default:
            return {};
        }
    }

    QString finalSelect() const {
        // The shared VAT sums end with the from clause of trz1, so each select adds only its group
        // by after them.
        const QString sums = QStringLiteral("sum(d5) as dph5,sum(d23) as dph23,sum(z1) as zakl1,sum(d1) as dph1 from ") + table("trz1");
        switch (r_.kind) {
        case RevenueKind::PaymentKinds:
            return reporting::sqlLines({QStringLiteral("select stredisko,typplatby,sum(soucetuzao) as soucet,sum(z0) as zakl0,sum(z5) as zakl5,sum(z23) as zakl23,"),
                          sums, QStringLiteral(" group by stredisko,typplatby")});
        case RevenueKind::DaysPaymentKinds:
            return reporting::sqlLines({QStringLiteral("select datumu,stredisko,typplatby,sum(soucetuzao) as soucet,sum(z0) as zakl0,sum(z5) as zakl5,sum(z23) as zakl23,"),
                          sums, QStringLiteral(" group by datumu,stredisko,typplatby")});
        case RevenueKind::Receipts:
            // The grouping gives one row per receipt of each payment kind.
            return reporting::sqlLines(QStringList{QStringLiteral("select stredisko,typplatby,cisuctenky,datum,soucetuzao from uctenky")} + standardFilter() +
                         QStringList{QStringLiteral(" group by stredisko,typplatby,cisuctenky"), QStringLiteral(" order by stredisko,typplatby,cisuctenky")});
        case RevenueKind::ReceiptsLines:
            return reporting::sqlLines(QStringList{QStringLiteral("select * from uctenky")} + standardFilter() +
                         QStringList{QStringLiteral(" order by stredisko,cisuctenky,id2")});
        case RevenueKind::LinesReceipts:
            return reporting::sqlLines(QStringList{QStringLiteral("select * from uctenky")} + standardFilter() +
                         QStringList{QStringLiteral(" order by stredisko,jkpov,cisuctenky")});
        case RevenueKind::Groups:
            // The left join keeps lines that have no goods-list entry; they sum under an empty
            // group. The "u." prefixes are needed because both tables have STREDISKO and JKPOV.
            return reporting::sqlLines(QStringList{QStringLiteral("select u.stredisko,u.jkpov,s.skupina,sum(u.CENAR*100/(100+u.DPH)) as soucet from uctenky u"),
                                     QStringLiteral(" LEFT JOIN seznam s"), QStringLiteral("  ON (s.STREDISKO=u.STREDISKO and s.JKPOV=u.JKPOV)"),
                                     } +
                         period(QStringLiteral("u.")) + optionalFilters(QStringLiteral("u.")) +
                         QStringList{QStringLiteral(" group by stredisko,skupina"), QStringLiteral(" order by stredisko,skupina")});
        case RevenueKind::Profit:
            // beznakl: nothing of the centre was written off, so its cost is unknown, not zero.
            return reporting::sqlLines({QStringLiteral("select *,n.STREDISKO IS NULL as beznakl from %1 u").arg(table("trz3")), QStringLiteral(" LEFT JOIN %1 n").arg(table("trz2")),
                          QStringLiteral("  ON (u.STREDISKO=n.STREDISKO)")});
        case RevenueKind::VatRecapitulation:
            // Grouped by the centre-and-day key built in the steps, so each row is one day of one
            // centre.
            return reporting::sqlLines({QStringLiteral("select cisuctenky,cisuod,cisudo,datumu,stredisko,sum(soucetu) as soucet0,"),
                          QStringLiteral("sum(soucetuzao) as soucet,sum(z0) as zakl0,sum(z5) as zakl5,sum(z23) as zakl23,"), sums,
                          QStringLiteral(" group by cisuctenky"), QStringLiteral(" order by cisuctenky")});
        case RevenueKind::CardDiscounts:
            // The "Z" lines and the other cards are summed and listed apart.
            return reporting::sqlLines({QStringLiteral("select povaha,cislokarty,popis2,slevaproc,sum(cenar0) as cenar0,sum(sleva) as sleva,"),
                          QStringLiteral("sum(cenar) as cenar from ") + table("trz1"), QStringLiteral(" group by povaha,cislokarty"),
                          QStringLiteral(" order by povaha,cislokarty")});
        }
        // Each of the nine kinds returns above.
        Q_UNREACHABLE();
    }

private:
    const RevenueRequest& r_;
};

} // namespace

QList<reporting::ReportStep> revenueSteps(const RevenueRequest& request) {
    const QStringList statements = Statements(request).steps();
    QList<reporting::ReportStep> steps;
    // The progress values run from just above 5 up to 95. With 4 statements they are 5+90/4 = 27,
    // then 50, 72 and 95, by integer division. A kind without steps gives an empty list.
    for (qsizetype i = 0; i < statements.size(); ++i) steps.append({statements[i], int(5 + 90 * (i + 1) / statements.size())});
    return steps;
}

QString revenueFinalSelect(const RevenueRequest& request) {
    return Statements(request).finalSelect();
}

QString revenueItemFilter(RevenueKind kind, const QString& code) {
    if (code.isEmpty()) return {};
    // These are the three kinds built from receiptHeaders, whose rows are whole receipts.
    const bool wholeReceipts = kind == RevenueKind::PaymentKinds || kind == RevenueKind::DaysPaymentKinds || kind == RevenueKind::VatRecapitulation;
    return (wholeReceipts ? QStringLiteral("účtenky obsahující položku %1") : QStringLiteral("položka %1")).arg(code);
}

QString revenueTemplate(RevenueKind kind) {
    // The names are indexed by the enum value, so their order must follow RevenueKind:
    // PaymentKinds takes trz1.fr3, DaysPaymentKinds trz1d.fr3, and CardDiscounts trz8.fr3.
    static const char* const names[] = {"trz1", "trz1d", "trz2", "trz3", "trz4", "trz5", "trz6", "trz7", "trz8"};
    return QLatin1String(names[int(kind)]) + QStringLiteral(".fr3");
}

QStringList revenueScratchSuffixes() {
    // These are the suffixes that the steps above create.
    return {QStringLiteral("trz1"), QStringLiteral("trz2"), QStringLiteral("trz3")};
}

QStringList revenueKindItems() {
    // The texts are listed in the order of RevenueKind's values.
    return {QStringLiteral("typu platby"), QStringLiteral("dny, typ platby"), QStringLiteral("doklady"),
            QStringLiteral("doklady, položky"), QStringLiteral("položky, doklady "), QStringLiteral("skupiny"),
            QStringLiteral("zisk"), QStringLiteral("rekapitulace DPH"), QStringLiteral("slevy, karty")};
}

reporting::ReportPlan revenuePlan(const RevenueRequest& r) {
    // All kinds except ReceiptsLines take the heading dates from periodVariables.
    reporting::ReportVariables period = reporting::periodVariables(r.from, r.to);
    // The receipt list with lines takes the short date format, the others the fields' texts; Czech
    // whatever the machine's locale.
    if (r.kind == RevenueKind::ReceiptsLines) {
        const QLocale czech(QLocale::Czech, QLocale::Czechia);
        period = {{QStringLiteral("oddata"), czech.toString(r.from, QLocale::ShortFormat)},
                  {QStringLiteral("dodata"), czech.toString(r.to, QLocale::ShortFormat)}};
    }
    // An empty step at 5 comes before the scratch statements. The filters list always has one
    // entry, and it is empty without an item code.
    return {.steps = QList<reporting::ReportStep>{{QString(), 5}} + revenueSteps(r),
            .select = revenueFinalSelect(r),
            .trace = QStringLiteral("a.txt"),
            .templateName = revenueTemplate(r.kind),
            .variables = period,
            .centre = r.centre,
            .filters = {revenueItemFilter(r.kind, r.code)}};
}

} // namespace dorvik::receipts
