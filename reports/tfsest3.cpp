/*
 * Builds the issue-document report window: three radio groups on top of the base's date and
 * cost-centre fields. request() reads them into an IssueRequest, and issuePlan turns that into the
 * report's select. No workstation is passed and no scratch table is dropped on closing.
 */
#include "reports/tfsest3.h"

#include "common/errordisplay.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>

namespace dorvik::reports {

TFsest3::TFsest3(const common::RegisterContext& context, QWidget* parent)
    : ReportWindow(context,
                   {.objectName = QStringLiteral("Fsest3"),
                    .caption = QStringLiteral("Sestavy výdej"),
                    .dateLabels = {QStringLiteral("Datum &od"), QStringLiteral("Datum &do")},
                    .stateSection = QStringLiteral("TFsest3"),
                    .closingDrops = {},
                    .progressBar = false},
                   parent) {
    RadioGroupTyp = addRadioGroup("RadioGroupTyp", QStringLiteral("Typ sestavy "), issueReportItems(), report_);
    RadioGroupJake = addRadioGroup("RadioGroupJake", QStringLiteral(" Doklady "), documentKindItems(), documents_);
    RadioGroup2 = addRadioGroup("RadioGroup2", QStringLiteral(" Součet "), perItemItems(), summing_);
    // Stays disabled until a report other than the document list is chosen.
    RadioGroup2->setEnabled(false);
    connect(report_, &QButtonGroup::idClicked, this, common::guard(this, &TFsest3::RadioGroupTypClick));
}

void TFsest3::RadioGroupTypClick() {
    // The document list has nothing to sum per item; the other two keep the choice.
    RadioGroup2->setEnabled(report_->checkedId() != int(IssueReport::Documents));
}

IssueRequest TFsest3::request() const {
    // The kinds are cast straight from the checked ids, so documentKindItems and issueReportItems
    // must stay in enum order. perItem is true only for the second Součet item.
    return {.filter = {.from = dateField(0)->date(),
                       .to = dateField(1)->date(),
                       .centre = suiEdit2->text(),
                       .kind = DocumentKind(documents_->checkedId())},
            .report = IssueReport(report_->checkedId()),
            .perItem = summing_->checkedId() == 1};
}

void TFsest3::Button1Click() {
    run([this] {
        // One plan and one end per click, so no result stays open as in the stock window's control
        // report.
        runPlan(issuePlan(request()));
        endRun();
    });
}

} // namespace dorvik::reports
