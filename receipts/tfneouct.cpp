/*
 * Report window for the till lines not written off: one "to" date, a text of cost centre codes,
 * and a sums-only check box. Button1Click first checks the text through costCentreList. An invalid
 * text gets a stop message and nothing runs; otherwise the report plan is built and run.
 */
#include "receipts/tfneouct.h"

#include "receipts/receiptsql.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

namespace dorvik::receipts {

// With a single date label, dateField(0) is the "Datum do" field.
TFneouct::TFneouct(const common::RegisterContext& context, QWidget* parent)
    : ReportWindow(context,
                   {.objectName = QStringLiteral("Fneouct"),
                    .caption = QStringLiteral("Neodepsané položky účtenek"),
                    .dateLabels = {QStringLiteral("Datum &do")},
                    .stateSection = {},
                    .runCaption = QStringLiteral("&Tisk"),
                    .closingDrops = {}},
                   parent) {
    // A list of cost centres: "11,12".
    suiEdit2->setMaxLength(100);
    suiEdit2->setToolTip(QStringLiteral("Kódy středisek oddělené čárkami; prázdné = všechna střediska"));
    // The check box picks the sums template in unwrittenPlan.
    suiCheckBox1 = new QCheckBox(QStringLiteral("&pouze součty"));
    suiCheckBox1->setObjectName(QStringLiteral("suiCheckBox1"));
    addControl(suiCheckBox1);
    resize(420, 170);
}

void TFneouct::Button1Click() {
    // The text is checked before the run starts, so "11;12" or "11,,12" only brings up the
    // message.
    const std::optional<QString> list = costCentreList(suiEdit2->text());
    if (!list) {
        message_.show(QStringLiteral("Středisko: zadejte kódy středisek oddělené čárkami, například 11,12."),
                      common::MessageIcon::Stop);
        return;
    }
    // The lambda captures by reference. The typed text goes to the heading and the checked list to
    // the select, and endRun follows the plan.
    run([&] {
        runPlan(unwrittenPlan(dateField(0)->date(), suiEdit2->text(), *list, suiCheckBox1->isChecked()));
        endRun();
    });
}

} // namespace dorvik::receipts
