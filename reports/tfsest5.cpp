/*
 * Builds the terminal inventory window. It evaluates the terminal's counting rows into scratch
 * tables or reloads an archived count, shows the result, and can move a finished evaluation into
 * the archive. The archive button is enabled only by a completed evaluation, and it is disabled
 * again by a new run, the archive view, a checkbox toggle and archiving itself, because
 * inventoryArchiving works on whatever the last run left in sest1 and sest3. The checkbox fills
 * the combo with the cost centre's stamps, which chosenStamp reads back.
 */
#include "reports/tfsest5.h"

#include "common/errordisplay.h"
#include "common/prompter.h"
#include "db/conflict.h"
#include "db/connection.h"
#include "db/scriptrunner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace dorvik::reports {

TFsest5::TFsest5(const common::RegisterContext& context, QWidget* parent)
    : ReportWindow(context,
                   {.objectName = QStringLiteral("Fsest5"),
                    .caption = QStringLiteral("Sestava inventura - terminál"),
                    .dateLabels = {},
                    .stateSection = {}, // nothing is remembered
                    .closingDrops = inventoryScratchSuffixes()},
                   parent) {
    suiEdit1 = new QLineEdit;
    suiEdit1->setObjectName(QStringLiteral("suiEdit1"));
    suiEdit1->setMaxLength(10);
    addField(QStringLiteral("S&kupina"), suiEdit1);

    suiRadioGroupTridit = addRadioGroup("suiRadioGroupTridit", QStringLiteral(" Třídit "), inventorySortItems(), sort_);

    suiCheckBox1 = new QCheckBox(QStringLiteral("inventura z &archivu"));
    suiCheckBox1->setObjectName(QStringLiteral("suiCheckBox1"));
    addControl(suiCheckBox1);
    suiDBLookupComboBox1 = new QComboBox;
    suiDBLookupComboBox1->setObjectName(QStringLiteral("suiDBLookupComboBox1"));
    suiDBLookupComboBox1->setAccessibleName(QStringLiteral("Inventura z archivu"));
    suiDBLookupComboBox1->setEnabled(false);
    addControl(suiDBLookupComboBox1);

    suiButton1 = new QPushButton(QStringLiteral("Archiv\ninventury"));
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    suiButton1->setEnabled(false);
    addButton(suiButton1);

    connect(suiCheckBox1, &QCheckBox::clicked, this, common::guard(this, &TFsest5::suiCheckBox1Click));
    connect(suiButton1, &QPushButton::clicked, this, [this] {
        // Archiving is ignored while a run is busy, since the scratch tables are then being
        // rebuilt.
        if (!running()) common::guarded([this] { suiButton1Click(); });
    });
}

InventoryRequest TFsest5::request() const {
    return {.workstation = context_.workstation(),
            .centre = suiEdit2->text(),
            .group = suiEdit1->text(),
            .sort = InventorySort(sort_->checkedId()),
            .countsHaveId = countsHaveId()};
}

bool TFsest5::countsHaveId() const {
    // Asked of the database on each call, so evaluation and archiving use the same key form as
    // long as the schema does not change between them.
    return db::hasColumn(context_.connection, QStringLiteral("sklinv"), QStringLiteral("id"));
}

ArchiveStamp TFsest5::chosenStamp() const {
    const int row = suiDBLookupComboBox1->currentIndex();
    // A combo with no rows gives row -1 and so an empty stamp.
    if (row < 0) return {};
    // DATUM sits in Qt::UserRole, where addItem stores its data, and CAS sits in UserRole + 1, as
    // suiCheckBox1Click fills them.
    return {suiDBLookupComboBox1->itemData(row, Qt::UserRole).toString(), suiDBLookupComboBox1->itemData(row, Qt::UserRole + 1).toString()};
}

void TFsest5::Button1Click() {
    run([this] {
        const InventoryRequest r = request();
        // The tables the button would archive are rebuilt now; only a finished evaluation enables it again.
        suiButton1->setEnabled(false);
        const bool archived = suiCheckBox1->isChecked();
        // The archive view loads the stamp chosen in the combo; otherwise the counts are evaluated
        // afresh.
        const reporting::ReportPlan plan = archived ? inventoryPlan(r, chosenStamp()) : inventoryPlan(r);
        runSteps(plan.steps);
        // Only an evaluation leaves sest3 behind, so only an evaluation enables archiving.
        if (!archived) suiButton1->setEnabled(true);
        openResult(plan);
        handOff(plan);
        endRun();
    });
}

void TFsest5::suiButton1Click() {
    // The counts to archive are the last run's scratch tables, on the server of that run.
    db::retryConflicts([this] {
        // The batch goes to runScript with requireSameServer as its callback, all inside
        // db::retryConflicts.
        db::runScript(connection(), inventoryArchiving(context_.workstation(), countsHaveId()), [this] { requireSameServer(); });
    });
    // The recorded counting rows are already deleted, so the same evaluation cannot be archived a
    // second time.
    suiButton1->setEnabled(false);
    // The count left the working tables without a question: say what went to the archive.
    const db::ResultSet archived = connection().query(inventoryArchivedSummary(context_.workstation()));
    QStringList lines;
    for (int r = 0; r < archived.rowCount(); ++r) {
        // DATUM arrives in the archive's yyyy-MM-dd form and is shown as dd.MM.yyyy.
        const QDate day = QDate::fromString(archived.text(r, QStringLiteral("DATUM")), QStringLiteral("yyyy-MM-dd"));
        lines << QStringLiteral("Archivována inventura střediska %1: počet položek %2, razítko %3 %4.")
                     .arg(archived.text(r, QStringLiteral("STREDISKO")))
                     .arg(archived.integer(r, QStringLiteral("POCET")))
                     .arg(day.toString(QStringLiteral("dd.MM.yyyy")), archived.text(r, QStringLiteral("CAS")));
    }
    // An empty summary shows no message.
    if (!lines.isEmpty())
        common::MessageBox(windowTitle()).show(lines.join(u'\n'), common::MessageIcon::Information);
}

void TFsest5::suiCheckBox1Click() {
    // Clearing first keeps the combo's row indexes equal to the result rows, which setItemData by
    // row relies on.
    suiDBLookupComboBox1->clear();
    suiButton1->setEnabled(false);
    if (!suiCheckBox1->isChecked()) {
        suiDBLookupComboBox1->setEnabled(false);
        return;
    }
    // The Czech weekday names must be in force before the list's %W is evaluated.
    connection().execute(inventoryTimeNames());
    // The list is for the cost centre in the field at the time of the click; a later edit of the
    // field does not refresh it.
    const db::ResultSet list = connection().query(inventoryArchiveList(suiEdit2->text()));
    for (int row = 0; row < list.rowCount(); ++row) {
        suiDBLookupComboBox1->addItem(list.text(row, QStringLiteral("DCCZ")), list.text(row, QStringLiteral("DATUM")));
        suiDBLookupComboBox1->setItemData(row, list.text(row, QStringLiteral("CAS")), Qt::UserRole + 1);
    }
    suiDBLookupComboBox1->setEnabled(true);
}

} // namespace dorvik::reports
