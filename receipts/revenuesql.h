#pragma once

#include "reporting/windows/reportplan.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace dorvik::receipts {

// The items of "Součet", in their order.
enum class RevenueKind {
    PaymentKinds = 0,    // "typu platby"
    DaysPaymentKinds,    // "dny, typ platby"
    Receipts,            // "doklady"
    ReceiptsLines,       // "doklady, položky"
    LinesReceipts,       // "položky, doklady "
    Groups,              // "skupiny"
    Profit,              // "zisk"
    VatRecapitulation,   // "rekapitulace DPH"
    CardDiscounts,       // "slevy, karty"
};

// The inputs of one revenue report run, as the window's fields hold them.
struct RevenueRequest {
    QString workstation;
    RevenueKind kind = RevenueKind::PaymentKinds;
    QDate from;
    QDate to;
    QString centre; // empty: every cost centre
    QString code;   // empty: every item
};

// The statements a run sends before its final select (scratch tables), in order, with the
// progress bar spread over them.
QList<reporting::ReportStep> revenueSteps(const RevenueRequest& request);
QString revenueFinalSelect(const RevenueRequest& request);
// How the heading names an item filter: the receipt totals count whole receipts that contain
// the item, the other kinds its lines only; empty without one.
QString revenueItemFilter(RevenueKind kind, const QString& code);
// The template file in fr3/.
QString revenueTemplate(RevenueKind kind);
// The scratch table suffixes the window drops on closing.
QStringList revenueScratchSuffixes();

// The items of "Součet", in their order.
QStringList revenueKindItems();
// A whole run: the final select is left in a.txt.
reporting::ReportPlan revenuePlan(const RevenueRequest& request);

} // namespace dorvik::receipts
