/*
 * Shows one item's stock movements with totals per document type. On the first shown event
 * FormShow fills a per-workstation history table through historyFillStatements, writes the P, V
 * and U totals into three labels, resets the filters and lists the rows. After that, each click of
 * a type or date box and each date change rebuilds the list query from filter(). "Tisk" prints the
 * listed rows with the item's code and name. done drops the table again, so the list is read only
 * between the first show and closing.
 */
#include "pickers/tfhistorie.h"

#include "common/dateedit.h"
#include "common/sumfield.h"
#include "text/displayformat.h"
#include "common/errordisplay.h"
#include "common/gridview.h"
#include "common/progresswindow.h"
#include "common/routines.h"
#include "common/tracefile.h"
#include "reporting/screens/reportrunner.h"
#include "reporting/windows/resultsetdata.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace dorvik::pickers {
namespace {

QList<common::GridColumn> historyColumns() {
    return {
        {QStringLiteral("CISLODOKLA"), QStringLiteral("Číslo dokladu"), 100, {}},
        {QStringLiteral("TYP"), QStringLiteral("TYP"), 36, {}},
        {QStringLiteral("DATUM"), QStringLiteral("Datum"), 80, {}},
        {QStringLiteral("MNOZ"), QStringLiteral("Množství"), 80, {}},
        {QStringLiteral("NC"), QStringLiteral("NC"), 80, text::MoneyFormat},
        {QStringLiteral("NAZEVPODNI"), QStringLiteral("      Podnik"), 240, {}},
    };
}

// Builds a right-aligned total that reads 0 until FormShow finds that type in the totals query.
QLabel* total(const char* name, const QString& accessible) {
    auto* label = new QLabel(QStringLiteral("0"));
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(accessible);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    common::fitLargestSum(label);
    return label;
}

} // namespace

TFhistorie::TFhistorie(db::Connection& connection, QString workstation, QString item, QString itemName,
                       QString costCentre, QWidget* parent)
    : QDialog(parent),
      connection_(connection),
      workstation_(std::move(workstation)),
      item_(std::move(item)),
      itemName_(std::move(itemName)),
      costCentre_(std::move(costCentre)),
      model_(new common::GridModel(this)) {
    setObjectName(QStringLiteral("Fhistorie"));
    setWindowTitle(QStringLiteral("Historie zboží"));
    model_->setColumns(historyColumns());
    DBGrid1 = new common::GridView(model_);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Pohyby"));
    DBGrid1->applyColumnWidths();
    DBGrid1->enableColumnSearch();

    Label1 = new QLabel(item_);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(itemName_);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont title = Label1->font();
    title.setBold(true);
    // The title is bold and 1.2 times the default size, and both title labels share this font.
    title.setPointSizeF(title.pointSizeF() * 1.2);
    Label1->setFont(title);
    Label2->setFont(title);

    auto* suiCheckGroup1 = new QGroupBox(QStringLiteral("Doklady"));
    suiCheckGroup1->setObjectName(QStringLiteral("suiCheckGroup1"));
    checkReceipts_ = new QCheckBox(QStringLiteral("příjem"));
    checkReceipts_->setObjectName(QStringLiteral("CheckBoxP"));
    checkIssues_ = new QCheckBox(QStringLiteral("výdej, fakturace"));
    checkIssues_->setObjectName(QStringLiteral("CheckBoxV"));
    checkSales_ = new QCheckBox(QStringLiteral("účtenky"));
    checkSales_->setObjectName(QStringLiteral("CheckBoxU"));
    Label3 = total("Label3", QStringLiteral("Celkem příjem"));
    Label4 = total("Label4", QStringLiteral("Celkem výdej, fakturace"));
    Label5 = total("Label5", QStringLiteral("Celkem účtenky"));
    auto* types = new QGridLayout(suiCheckGroup1);
    types->addWidget(checkReceipts_, 0, 0);
    types->addWidget(Label3, 0, 1);
    types->addWidget(checkIssues_, 1, 0);
    types->addWidget(Label4, 1, 1);
    types->addWidget(checkSales_, 2, 0);
    types->addWidget(Label5, 2, 1);

    suiCheckBox1 = new QCheckBox(QStringLiteral("od data"));
    suiCheckBox1->setObjectName(QStringLiteral("suiCheckBox1"));
    DateEdit1 = new common::DateEdit(QStringLiteral("DateEdit1"));
    DateEdit1->setAccessibleName(QStringLiteral("od data"));
    suiButton1 = new QPushButton(QStringLiteral("Tisk"));
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    Button2 = new QPushButton(QStringLiteral("Zpět"));
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* dates = new QHBoxLayout;
    dates->addWidget(suiCheckBox1);
    dates->addWidget(DateEdit1);
    dates->addStretch();
    auto* side = new QVBoxLayout;
    side->addWidget(suiCheckGroup1);
    side->addLayout(dates);
    side->addStretch();
    side->addWidget(suiButton1);
    side->addWidget(Button2);
    auto* titles = new QVBoxLayout;
    titles->addWidget(Label1);
    titles->addWidget(Label2);
    titles->addWidget(DBGrid1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(titles, 1);
    layout->addLayout(side);
    setFixedSize(960, 520);

    // clicked fires only for user clicks, not for setChecked, so FormShow can tick the boxes
    // without running the query each time.
    for (QCheckBox* box : {checkReceipts_, checkIssues_, checkSales_, suiCheckBox1})
        connect(box, &QCheckBox::clicked, this, common::guard(this, &TFhistorie::UdelejSQL));
    connect(DateEdit1, &QDateEdit::dateChanged, this, common::guard(this, &TFhistorie::UdelejSQL));
    connect(suiButton1, &QPushButton::clicked, this, common::guard(this, &TFhistorie::suiButton1Click));
    connect(Button2, &QPushButton::clicked, this, common::guard(this, &TFhistorie::Button2Click));
}

void TFhistorie::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow runs once, on the first non-spontaneous show; a show from the window system, as
    // after restoring a minimised window, neither refills the table nor resets the filters.
    if (opened_ || event->spontaneous()) return;
    // Set before FormShow because UdelejSQL returns early while opened_ is false.
    opened_ = true;
    common::guarded([this] { FormShow(); });
}

void TFhistorie::FormShow() {
    common::BusyCursor busy;
    // The fill statements run in the order given, before the totals and the list are queried.
    for (const QString& statement : historyFillStatements(workstation_, item_, costCentre_)) connection_.execute(statement);

    const db::ResultSet totals = connection_.query(historyTotalsQuery(workstation_));
    for (int r = 0; r < totals.rowCount(); ++r) {
        const QString type = totals.text(r, QStringLiteral("typ"));
        // Only a type text of exactly "P", "V" or "U" picks a label; rows of any other type are
        // skipped, and a type with no row leaves its label at 0.
        QLabel* label = type == u'P' ? Label3 : type == u'V' ? Label4 : type == u'U' ? Label5 : nullptr;
        if (label) label->setText(text::generalDecimal(totals.number(r, QStringLiteral("summa"))));
    }

    for (QCheckBox* box : {checkReceipts_, checkIssues_, checkSales_}) box->setChecked(true);
    suiCheckBox1->setChecked(false);
    {
        // Blocked so that setting the date doesn't emit dateChanged and run UdelejSQL before the
        // final call below.
        const QSignalBlocker quiet(DateEdit1);
        // Thirty days back, which narrows the list only once "od data" is ticked.
        DateEdit1->setDate(QDate::currentDate().addDays(-30));
    }
    UdelejSQL();
}

HistoryFilter TFhistorie::filter() const {
    HistoryFilter f;
    f.receipts = checkReceipts_->isChecked();
    f.issues = checkIssues_->isChecked();
    f.sales = checkSales_->isChecked();
    // Without "od data" ticked, from stays at its default and the date edit's value doesn't narrow
    // the list.
    if (suiCheckBox1->isChecked()) f.from = DateEdit1->date();
    return f;
}

void TFhistorie::UdelejSQL() {
    if (!opened_) return;
    const QString sql = historyListQuery(workstation_, filter());
    common::writeTrace(QStringLiteral("a.txt"), sql);
    // Cleared first, so if the query fails the grid shows no rows rather than those of the
    // previous filter.
    model_->setResult(db::ResultSet());
    model_->setResult(connection_.query(sql));
}

void TFhistorie::suiButton1Click() {
    reporting::ReportRunner report(this);
    report.loadTemplate(QStringLiteral("fr3/his1.fr3"));
    // Prints what the grid holds now, so the type and date filters apply to the report; tex1 and
    // tex2 carry the item code and name.
    report.setDataset(reporting::reportData(model_->result()));
    report.setVariable(QStringLiteral("tex1"), item_);
    report.setVariable(QStringLiteral("tex2"), itemName_);
    report.show();
}

void TFhistorie::Button2Click() { close(); }

void TFhistorie::done(int result) {
    // Runs however the dialog ends, since accept, reject and the close from Zpět all reach done in
    // a QDialog; the table is dropped before the base class hides the window.
    common::guarded([this] { connection_.execute(QStringLiteral("DROP TABLE IF EXISTS ") + historyTable(workstation_)); });
    QDialog::done(result);
}

} // namespace dorvik::pickers
