/*
 * A report window for the till's revenue over a period. The base window supplies the two date
 * fields and the run button. The constructor adds a code field and a group of revenue kinds.
 * request() gathers what the fields hold, and Button1Click turns that request into a plan and runs
 * it.
 */
#include "receipts/tftrzby1.h"

#include "common/databasetext.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>

namespace dorvik::receipts {

TFtrzby1::TFtrzby1(const common::RegisterContext& context, QWidget* parent)
    : ReportWindow(context,
                   {.objectName = QStringLiteral("Ftrzby1"),
                    .caption = QStringLiteral("Tržby za období"),
                    .dateLabels = {QStringLiteral("&Od data"), QStringLiteral("&Do data")},
                    .stateSection = {},
                    .runCaption = QStringLiteral("&Tisk"),
                    .closingDrops = revenueScratchSuffixes()},
                   parent) {
    suiEdit3 = new QLineEdit;
    suiEdit3->setObjectName(QStringLiteral("suiEdit3"));
    // The code field is cut at 20 characters and limited to characters the database can store.
    suiEdit3->setMaxLength(20);
    common::keepToDatabaseCharacters(suiEdit3, messages_);
    addField(QStringLiteral("&JKP"), suiEdit3);

    // kind_ receives the button group, and request() casts its checked id straight to RevenueKind,
    // so the ids the group gives its buttons must match that enum's values.
    RadioGroup1 = addRadioGroup("RadioGroup1", QStringLiteral("Součet"), revenueKindItems(), kind_);
    resize(480, 380);
}

RevenueRequest TFtrzby1::request() const {
    return {.workstation = context_.workstation(),
            .kind = RevenueKind(kind_->checkedId()),
            .from = dateField(0)->date(),
            .to = dateField(1)->date(),
            .centre = suiEdit2->text(),
            .code = suiEdit3->text()};
}

void TFtrzby1::Button1Click() {
    run([this] {
        const RevenueRequest r = request();
        endRun();
        runPlan(revenuePlan(r));
        endRun();
    });
}

} // namespace dorvik::receipts
