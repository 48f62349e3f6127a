/*
 * Builds the stock report window on ReportWindow. The base supplies the date fields, the
 * cost-centre field suiEdit2 and the run machinery, and this class adds the group and item-code
 * fields and three radio groups. request() turns the fields into a WarehouseRequest, and
 * Button1Click runs warehousePlan of it inside run().
 */
#include "reports/tfsest1.h"

#include "common/errordisplay.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>

namespace dorvik::reports {

TFsest1::TFsest1(const common::RegisterContext& context, QWidget* parent)
    : ReportWindow(context,
                   {.objectName = QStringLiteral("Fsest1"),
                    .caption = QStringLiteral("Sestavy sklad"),
                    .dateLabels = {QStringLiteral("Datum &od"), QStringLiteral("Datum &do")},
                    .stateSection = QStringLiteral("TFsest1"),
                    .closingDrops = warehouseScratchSuffixes()},
                   parent) {
    suiEdit1 = new QLineEdit;
    suiEdit1->setObjectName(QStringLiteral("suiEdit1"));
    suiEdit1->setMaxLength(10);
    addField(QStringLiteral("S&kupina"), suiEdit1);
    suiEdit3 = new QLineEdit;
    suiEdit3->setObjectName(QStringLiteral("suiEdit3"));
    suiEdit3->setMaxLength(20);
    addField(QStringLiteral("&JKP"), suiEdit3);

    // addRadioGroup fills the button group pointer passed last. The checked ids are later cast to
    // the enums, so the item lists keep enum order.
    RadioGroupTyp = addRadioGroup("RadioGroupTyp", QStringLiteral("Typ sestavy "), warehouseKindItems(), kind_);
    RadioGroup2 = addRadioGroup("RadioGroup2", QStringLiteral(" Součet "), warehouseGroupingItems(), grouping_);
    suiRadioGroupTridit = addRadioGroup("suiRadioGroupTridit", QStringLiteral(" Třídit "), warehouseSortItems(), sort_);
    // Only a change of report kind locks or frees the grouping.
    connect(kind_, &QButtonGroup::idClicked, this, common::guard(this, &TFsest1::RadioGroupTypClick));
}

void TFsest1::RadioGroupTypClick() {
    // The card list has no group sums.
    const bool cardList = kind_->checkedId() == int(WarehouseKind::CardList);
    // Button 0 is the ungrouped choice, since request() reads grouping_ id 1 as grouped.
    if (cardList) grouping_->button(0)->setChecked(true);
    RadioGroup2->setEnabled(!cardList);
}

WarehouseRequest TFsest1::request() const {
    // salesLinesHaveId asks the database on every call whether uctenkynakl has an id column, so
    // the plan follows the schema of the server connected at the time.
    return {.workstation = context_.workstation(),
            .kind = WarehouseKind(kind_->checkedId()),
            .from = dateField(0)->date(),
            .to = dateField(1)->date(),
            .centre = suiEdit2->text(),
            .group = suiEdit1->text(),
            .codeFragment = suiEdit3->text(),
            .grouped = grouping_->checkedId() == 1,
            .alphabetical = sort_->checkedId() == 1,
            .salesLinesHaveId = db::hasColumn(context_.connection, QStringLiteral("uctenkynakl"), QStringLiteral("id"))};
}

void TFsest1::Button1Click() {
    run([this] {
        const WarehouseRequest r = request();
        // The control report's result stays open until the next run.
        endRun();
        runPlan(warehousePlan(r));
        // Every other kind ends at once.
        if (r.kind != WarehouseKind::Control) endRun();
    });
}

} // namespace dorvik::reports
