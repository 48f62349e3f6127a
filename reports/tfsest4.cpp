/*
 * Builds the invoice report window: report type, payment method and which date selects, over the
 * base's date and cost-centre fields. request() maps the checked ids onto an InvoiceRequest, and
 * Button1Click runs invoicePlan of it as one run.
 */
#include "reports/tfsest4.h"

#include "common/errordisplay.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>

namespace dorvik::reports {

TFsest4::TFsest4(const common::RegisterContext& context, QWidget* parent)
    : ReportWindow(context,
                   {.objectName = QStringLiteral("Fsest4"),
                    .caption = QStringLiteral("Sestavy faktury"),
                    .dateLabels = {QStringLiteral("Datum &od"), QStringLiteral("Datum &do")},
                    .stateSection = QStringLiteral("TFsest4"),
                    .closingDrops = {},
                    .progressBar = false},
                   parent) {
    RadioGroupTyp = addRadioGroup("RadioGroupTyp", QStringLiteral("Typ sestavy "), invoiceReportItems(), report_);
    RadioGroup2 = addRadioGroup("RadioGroup2", QStringLiteral(" Typ platby "), paymentMethodItems(), payment_);
    suiRadioGroup1 = addRadioGroup("suiRadioGroup1", QStringLiteral(" Datumy "), invoiceDateItems(), dates_);
    connect(report_, &QButtonGroup::idClicked, this, common::guard(this, &TFsest4::RadioGroupTypClick));
    // A click on the date choice runs the same check, which leaves the payment group as the report
    // type decides.
    connect(dates_, &QButtonGroup::idClicked, this, common::guard(this, &TFsest4::RadioGroupTypClick));
}

void TFsest4::RadioGroupTypClick() {
    // The sums per payment text take every payment method.
    RadioGroup2->setEnabled(report_->checkedId() != int(InvoiceReport::ByPayment));
}

InvoiceRequest TFsest4::request() const {
    // This passes the workstation because the summing reports build the scratch table sest1 named
    // by it. The dates choice maps id 1, Zdanit.plnění, to the plneni column.
    return {.workstation = context_.workstation(),
            .report = InvoiceReport(report_->checkedId()),
            .from = dateField(0)->date(),
            .to = dateField(1)->date(),
            .supplyDate = dates_->checkedId() == 1,
            .centre = suiEdit2->text(),
            .payment = PaymentMethod(payment_->checkedId())};
}

void TFsest4::Button1Click() {
    run([this] {
        // With no closing drops, sest1 of a summing report stays on the server until the next
        // summing run drops it.
        runPlan(invoicePlan(request()));
        endRun();
    });
}

} // namespace dorvik::reports
