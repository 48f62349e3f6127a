/*
 * Builds the order report window, an order field and three radio groups below the base window's
 * two dates, and turns their state into an OrderRequest that Button1Click runs through orderPlan.
 * The Součet group starts disabled; RadioGroupTypClick, called on each click in the type group,
 * enables it for every type but the orders one.
 */
#include "reports/tfsest6.h"

#include "common/errordisplay.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>

namespace dorvik::reports {

TFsest6::TFsest6(const common::RegisterContext& context, QWidget* parent)
    : ReportWindow(context,
                   {.objectName = QStringLiteral("Fsest6"),
                    .caption = QStringLiteral("Sestavy zakázky"),
                    .dateLabels = {QStringLiteral("Datum &od"), QStringLiteral("Datum &do")},
                    .stateSection = QStringLiteral("TFsest6"),
                    .closingDrops = {},
                    .progressBar = false},
                   parent) {
    suiEdit1 = new QLineEdit;
    suiEdit1->setObjectName(QStringLiteral("suiEdit1"));
    // Order numbers longer than 15 characters cannot be typed.
    suiEdit1->setMaxLength(15);
    addField(QStringLiteral("&Zakázka"), suiEdit1);

    RadioGroupTyp = addRadioGroup("RadioGroupTyp", QStringLiteral("Typ sestavy "), orderReportItems(), report_);
    RadioGroupJake = addRadioGroup("RadioGroupJake", QStringLiteral(" Doklady "), documentKindItems(), documents_);
    RadioGroup2 = addRadioGroup("RadioGroup2", QStringLiteral(" Součet "), perItemItems(), summing_);
    // Disabled here; only a click in the type group changes it.
    RadioGroup2->setEnabled(false);
    connect(report_, &QButtonGroup::idClicked, this, common::guard(this, &TFsest6::RadioGroupTypClick));
}

void TFsest6::RadioGroupTypClick() {
    RadioGroup2->setEnabled(report_->checkedId() != int(OrderReport::Orders));
}

// Both enums are cast straight from the checked button ids, and perItem holds only when the Součet
// button with id 1 is checked.
OrderRequest TFsest6::request() const {
    return {.filter = {.from = dateField(0)->date(),
                       .to = dateField(1)->date(),
                       .centre = suiEdit2->text(),
                       .kind = DocumentKind(documents_->checkedId())},
            .order = suiEdit1->text(),
            .report = OrderReport(report_->checkedId()),
            .perItem = summing_->checkedId() == 1};
}

void TFsest6::Button1Click() {
    run([this] {
        runPlan(orderPlan(request()));
        endRun();
    });
}

} // namespace dorvik::reports
