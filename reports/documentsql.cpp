/*
 * Builds the selects, template names and plans of the issue-document and order reports from a
 * request. Each select joins the headers dl h to their rows dlrad r and narrows them with a shared
 * middle of conditions: cost centre, period, document kind and, for orders, the order. sqlLines
 * drops the pieces left empty. The plan functions put the select, the template, the period and
 * centre variables and the filter phrases together for the runner.
 */
#include "reports/documentsql.h"

#include "common/routines.h"
#include "db/sqltext.h"
#include "reporting/windows/reportstep.h"

#include <QStringList>

namespace dorvik::reports {

namespace {

// Each condition begins with " and" so it can follow the join in the where clause; All adds none.
QString documentKindCondition(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::All: return {};
    // NotInvoiced and Invoiced both need h.vnitro=0 and split on whether h.cislofakt is empty.
    case DocumentKind::NotInvoiced: return QStringLiteral(" and h.vnitro=0 and h.cislofakt=\"\"");
    case DocumentKind::Invoiced: return QStringLiteral(" and h.vnitro=0 and h.cislofakt<>\"\"");
    case DocumentKind::Internal: return QStringLiteral(" and h.vnitro=1");
    }
    Q_UNREACHABLE();
}

// dl.DATUM holds the time of day as well: the range ends before the day after the to-date,
// so the documents of the last day's afternoon count too.
QStringList period(const DocumentFilter& f) {
    return {QStringLiteral(" and h.datum>=") + db::sqlQuoted(common::sqlDate(f.from)),
            QStringLiteral(" and h.datum<") + db::sqlQuoted(common::sqlDate(f.to.addDays(1)))};
}

QString centre(const DocumentFilter& f) {
    // An empty centre leaves the condition out, so every cost centre is reported.
    return f.centre.isEmpty() ? QString() : QStringLiteral(" and h.STREDISKO=") + db::sqlQuoted(f.centre);
}

QStringList issueMiddle(const DocumentFilter& f) {
    // The pieces go in this order: join, centre, from, to, kind; the kind piece may be empty.
    return QStringList{QStringLiteral(" where (h.CISLODOKLA=r.CISLODOKLA)"), centre(f)} + period(f)
         + QStringList{documentKindCondition(f.kind)};
}

QStringList orderMiddle(const OrderRequest& r) {
    // Without an order, every document that has one is reported; with one, only that order's
    // documents.
    const QString order = r.order.isEmpty() ? QStringLiteral(" and h.zakazka<>\"\"") : QStringLiteral(" and h.ZAKAZKA=") + db::sqlQuoted(r.order);
    return QStringList{QStringLiteral(" where (h.CISLODOKLA=r.CISLODOKLA)"), centre(r.filter), order} + period(r.filter)
         + QStringList{documentKindCondition(r.filter.kind)};
}

// Sums over groups of rows; the GROUP BY each select adds decides whether a group is one item in
// one document or one item overall.
const QString itemSums = QStringLiteral("select r.CISLODOKLA,r.STREDISKO,r.JKPOV,r.NAZEV,r.MJ,sum(r.MNOZ) as mnoz,sum(r.CENAR) as suma,sum(r.PCR) as sumapc from dl h, dlrad r");

} // namespace

QStringList documentKindItems() {
    return {QStringLiteral("Vše"), QStringLiteral("Neodfakturované"), QStringLiteral("Odfakturované"), QStringLiteral("Vnitropodnik")};
}

QStringList documentKindFilters() {
    QStringList phrases = documentKindItems();
    // The items stay in radio order, so a kind's int value indexes both lists; "Vše" becomes empty
    // and adds no phrase to the filter line.
    phrases[0].clear(); // every document narrows nothing
    return phrases;
}

QString issueSelect(const IssueRequest& r) {
    const QStringList middle = issueMiddle(r.filter);
    switch (r.report) {
    case IssueReport::Documents:
        return reporting::sqlLines(QStringList{QStringLiteral("select h.*,sum(r.cenar) as suma,sum(r.pcr) as sumapc from dl h, dlrad r")} + middle
                            + QStringList{QStringLiteral(" group by h.CISLODOKLA"), QStringLiteral(" order by h.CISLODOKLA")});
    case IssueReport::Breakdown:
        // Without per-item sums, Breakdown lists each row with the customer fields; with them, it
        // sums by document and item.
        if (!r.perItem)
            return reporting::sqlLines(QStringList{QStringLiteral("select h.ico,h.nazevpodni,h.posta,r.* from dl h, dlrad r")} + middle
                                + QStringList{QStringLiteral(" order by r.CISLODOKLA,r.JKPOV")});
        return reporting::sqlLines(QStringList{itemSums} + middle
                            + QStringList{QStringLiteral(" group by r.CISLODOKLA,r.JKPOV"), QStringLiteral(" order by r.CISLODOKLA,r.JKPOV")});
    case IssueReport::Items:
        // Items groups by item only, so each item's sums run over all the period's documents.
        return reporting::sqlLines(QStringList{itemSums} + middle + QStringList{QStringLiteral(" group by r.JKPOV"), QStringLiteral(" order by r.JKPOV")});
    }
    Q_UNREACHABLE();
}

QString issueTemplate(const IssueRequest& r) {
    switch (r.report) {
    case IssueReport::Documents: return QStringLiteral("sestv1.fr3");
    // perItem picks the template the same way issueSelect picks the select: sestv3 with sums,
    // sestv2 without.
    case IssueReport::Breakdown: return r.perItem ? QStringLiteral("sestv3.fr3") : QStringLiteral("sestv2.fr3");
    case IssueReport::Items: return QStringLiteral("sestv4.fr3");
    }
    Q_UNREACHABLE();
}

QString orderSelect(const OrderRequest& r) {
    const QStringList middle = orderMiddle(r);
    const QString orderSums = QStringLiteral("sum(r.MNOZ) as mnoz,sum(r.CENAR) as suma from dl h, dlrad r");
    switch (r.report) {
    case OrderReport::Orders:
    // Orders and Documents share one select grouped by order, then document; only their templates
    // differ.
    case OrderReport::Documents:
        return reporting::sqlLines(QStringList{QStringLiteral("select h.*,sum(r.cenar) as sumanc,sum(r.pcr) as sumapc from dl h, dlrad r")} + middle
                            + QStringList{QStringLiteral(" group by h.ZAKAZKA,h.CISLODOKLA"), QStringLiteral(" order by h.ZAKAZKA,h.CISLODOKLA")});
    case OrderReport::Breakdown:
        if (!r.perItem)
            return reporting::sqlLines(QStringList{QStringLiteral("select h.ZAKAZKA,h.ico,h.nazevpodni,h.posta,r.* from dl h, dlrad r")} + middle
                                + QStringList{QStringLiteral(" order by h.ZAKAZKA,r.CISLODOKLA,r.JKPOV")});
        return reporting::sqlLines(QStringList{QStringLiteral("select h.ZAKAZKA,r.CISLODOKLA,r.STREDISKO,r.JKPOV,r.NAZEV,r.MJ,") + orderSums} + middle
                            + QStringList{QStringLiteral(" group by h.ZAKAZKA,r.CISLODOKLA,r.JKPOV"), QStringLiteral(" order by h.ZAKAZKA,r.CISLODOKLA,r.JKPOV")});
    case OrderReport::Items:
        // Items sums by order and item, so an item used in two orders gives two rows.
        return reporting::sqlLines(QStringList{QStringLiteral("select r.CISLODOKLA,r.STREDISKO,r.JKPOV,r.NAZEV,r.MJ,") + orderSums} + middle
                            + QStringList{QStringLiteral(" group by h.ZAKAZKA,r.JKPOV"), QStringLiteral(" order by h.ZAKAZKA,r.JKPOV")});
    }
    Q_UNREACHABLE();
}

QString orderTemplate(const OrderRequest& r) {
    switch (r.report) {
    case OrderReport::Orders: return QStringLiteral("sestz0.fr3");
    case OrderReport::Documents: return QStringLiteral("sestz1.fr3");
    case OrderReport::Breakdown: return r.perItem ? QStringLiteral("sestz3.fr3") : QStringLiteral("sestz2.fr3");
    case OrderReport::Items: return QStringLiteral("sestz4.fr3");
    }
    Q_UNREACHABLE();
}

QStringList issueReportItems() {
    return {QStringLiteral("Seznam dokladů"), QStringLiteral("Rozpis dokladů"), QStringLiteral("Seznam JKP")};
}

QStringList orderReportItems() {
    return {QStringLiteral("Seznam zakázek"), QStringLiteral("Seznam dokladů"), QStringLiteral("Rozpis dokladů"), QStringLiteral("Seznam JKP")};
}

QStringList perItemItems() { return {QStringLiteral("Bez součtu"), QStringLiteral("Součet za JKP")}; }

reporting::ReportPlan issuePlan(const IssueRequest& r) {
    return {.steps = {},
            .select = issueSelect(r),
            .trace = {},
            .templateName = issueTemplate(r),
            .variables = reporting::periodVariables(r.filter.from, r.filter.to) + reporting::costCentreVariable(r.filter.centre),
            .centre = r.filter.centre,
            .filters = {documentKindFilters().value(int(r.filter.kind))}};
}

reporting::ReportPlan orderPlan(const OrderRequest& r) {
    return {.steps = {},
            .select = orderSelect(r),
            .trace = {},
            .templateName = orderTemplate(r),
            .variables = reporting::periodVariables(r.filter.from, r.filter.to) + reporting::costCentreVariable(r.filter.centre),
            .centre = r.filter.centre,
            .filters = {r.order.isEmpty() ? QString() : QStringLiteral("zakázka %1").arg(r.order),
                        documentKindFilters().value(int(r.filter.kind))}};
}

} // namespace dorvik::reports
