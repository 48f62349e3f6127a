/*
 * Builds the SQL of the invoice reports over fakt. The plain list is one select. The two summing
 * reports first copy one row per invoice into the workstation's scratch table sest1 and then sum
 * that table. Date, cost-centre and payment conditions are text pieces appended after the where
 * clause, and invoicePlan gathers the steps, select, template and the oddata caption into one
 * plan.
 */
#include "reports/invoicesql.h"

#include "common/dateedit.h"
#include "common/routines.h"
#include "db/scratchtable.h"
#include "db/sqltext.h"
#include "reporting/windows/reportstep.h"

#include <QDateTime>

namespace dorvik::reports {

using reporting::ReportStep;

namespace {

QString midnight(const QDate& date) {
    // Midnight at the start of the day; for the to-date it serves as an inclusive end.
    return db::sqlQuoted(common::sqlDateTime(QDateTime(date, QTime(0, 0))));
}

QStringList dateCondition(const InvoiceRequest& r) {
    const QString column = r.supplyDate ? QStringLiteral("plneni") : QStringLiteral("vystaveni");
    // Example with supplyDate: " where plneni>=<from midnight>" and " and plneni<=<to midnight>".
    // The conditions that follow then start with and.
    return {QStringLiteral(" where %1>=").arg(column) + midnight(r.from), QStringLiteral(" and %1<=").arg(column) + midnight(r.to)};
}

QString centre(const InvoiceRequest& r) {
    // Unlike the inventory condition, an empty centre adds nothing here and so takes every cost
    // centre.
    return r.centre.isEmpty() ? QString() : QStringLiteral(" and STREDISKO=") + db::sqlQuoted(r.centre);
}

QString paymentCondition(PaymentMethod payment) {
    // Indexed by the PaymentMethod value: Transfer 1 gives P, Cash 2 gives H, CashOnDelivery 3
    // gives D and Card 4 gives K, the first letters of the captions in paymentMethodItems.
    // Position 0 is never read, because All returns first.
    const char* letters = " PHDK";
    if (payment == PaymentMethod::All) return {};
    return QStringLiteral(" and LEFT(UHRADA,1)=\"%1\"").arg(QLatin1Char(letters[int(payment)]));
}

QString perInvoice(const InvoiceRequest& r) {
    return db::scratchTable(r.workstation, QStringLiteral("sest1"));
}

} // namespace

QStringList invoiceSteps(const InvoiceRequest& r) {
    // The plain list needs no scratch table.
    if (r.report == InvoiceReport::Invoices) return {};
    // One row per invoice, so that the sums count each invoice once however many lines it has.
    return {QStringLiteral("DROP TABLE IF EXISTS ") + perInvoice(r),
            reporting::sqlLines(QStringList{QStringLiteral("CREATE TABLE ") + perInvoice(r), QStringLiteral("select * from fakt")} + dateCondition(r)
                         + QStringList{centre(r), QStringLiteral(" group by CFAKT"), QStringLiteral(" order by UHRADA")})};
}

QString invoiceFinalSelect(const InvoiceRequest& r) {
    // Grouping by CFAKT shows an invoice with several lines in fakt only once.
    if (r.report == InvoiceReport::Invoices)
        return reporting::sqlLines(QStringList{QStringLiteral("select * from fakt")} + dateCondition(r)
                            + QStringList{centre(r), paymentCondition(r.payment), QStringLiteral(" group by CFAKT"), QStringLiteral(" order by CFAKT")});
    // ByPayment sums per cost centre and payment text, with UHRADA descending. WithVat groups per
    // cost centre and invoice, so each of its rows is one invoice with its bases and VAT.
    const QString last = r.report == InvoiceReport::ByPayment
                             ? QStringLiteral(" from %1 group by STREDISKO,UHRADA order by STREDISKO,UHRADA DESC").arg(perInvoice(r))
                             : QStringLiteral(" from %1 group by STREDISKO,CFAKT order by STREDISKO,CFAKT ").arg(perInvoice(r));
    // The sums read sest1, which has one row per invoice, so each invoice's amounts count once.
    return reporting::sqlLines({QStringLiteral("select CFAKT,odb1,STREDISKO,UHRADA,SUM(SUMA_Z0) as Z0,SUM(SUMA_ZN) as ZN,SUM(SUMA_ZV) as ZV,"),
                         QStringLiteral(" SUM(SUMA_DPHN) as DN,SUM(SUMA_DPHV) as DV,SUM(SUMA_FA) as FA,SUM(ZAOK) as ZAOK,"),
                         QStringLiteral(" SUM(SUMA_ZS) as ZS,SUM(SUMA_DPHS) as DS"), last});
}

QString invoiceTemplate(const InvoiceRequest& r) {
    switch (r.report) {
    case InvoiceReport::Invoices: return QStringLiteral("sestf1.fr3");
    case InvoiceReport::ByPayment: return QStringLiteral("sestf2.fr3");
    case InvoiceReport::WithVat: return QStringLiteral("sestf3.fr3");
    }
    // Each InvoiceReport value returns in the switch above.
    Q_UNREACHABLE();
}

QString invoicePeriodCaption(const InvoiceRequest& r, const QString& fromText, const QString& toText) {
    // Example with supplyDate: "Datum DPH ", then the from-text, " - " and the to-text.
    return (r.supplyDate ? QStringLiteral("Datum DPH ") : QStringLiteral("Datum vystaveni ")) + fromText + QStringLiteral(" - ") + toText;
}

// The three item lists keep enum order, because the window casts the checked ids to InvoiceReport
// and PaymentMethod. paymentMethodItems also supplies the filter caption in invoicePlan.
QStringList invoiceReportItems() {
    return {QStringLiteral("Seznam faktur"), QStringLiteral("Součet dle platby"), QStringLiteral("Seznam s DPH")};
}

QStringList paymentMethodItems() {
    return {QStringLiteral("Vše"), QStringLiteral("Převodem"), QStringLiteral("Hotově"), QStringLiteral("Dobírkou"), QStringLiteral("Kartou")};
}

QStringList invoiceDateItems() { return {QStringLiteral("Vystavení"), QStringLiteral("Zdanit.plnění")}; }

reporting::ReportPlan invoicePlan(const InvoiceRequest& r) {
    reporting::ReportPlan plan{.steps = {},
                               .select = invoiceFinalSelect(r),
                               .trace = r.report == InvoiceReport::Invoices ? QString() : QStringLiteral("a.txt"),
                               .templateName = invoiceTemplate(r),
                               .variables = {},
                               .centre = r.centre,
                               .filters = {}};
    // Each step runs with the number -1.
    for (const QString& sql : invoiceSteps(r)) plan.steps << ReportStep{sql, -1};
    // oddata uses the date texts that common::dateFieldText makes of the request's dates, plus the
    // cost-centre variable.
    plan.variables = reporting::ReportVariables{{QStringLiteral("oddata"), invoicePeriodCaption(r, common::dateFieldText(r.from), common::dateFieldText(r.to))}}
                     + reporting::costCentreVariable(r.centre);
    // The sums per payment text take every payment method.
    if (r.report != InvoiceReport::ByPayment && r.payment != PaymentMethod::All) plan.filters << paymentMethodItems().value(int(r.payment));
    return plan;
}

} // namespace dorvik::reports
