/*
 * The goods picker: a grid over the goods list read by a caller-set query, with a toggle for the
 * purchase price column, a stock recalculation that re-reads the list and returns to the same
 * item, and an item history dialog. setQuery stores the SQL and empties the grid through
 * closeList. FormShow reads the list only while loaded_ is false, so the rows and the current row
 * last across showings until closeList or setQuery. The "zobrazit NC" state is applied at
 * construction and again at each showing. With recalculation switched on, every showing runs it
 * after the list is loaded.
 */
#include "pickers/tfnabzbozi.h"

#include "text/displayformat.h"
#include "common/errordisplay.h"
#include "common/gridview.h"
#include "common/progresswindow.h"
#include "db/conflict.h"
#include "pickers/tfhistorie.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace dorvik::pickers {
namespace {

// The PNC width, both in the column list and whenever the check box shows the column again.
constexpr int PurchasePriceWidth = 65;

// Each entry gives the field name, the heading, the width and the display format; only the two
// prices are formatted as money.
QList<common::GridColumn> goodsColumns() {
    return {
        {QStringLiteral("JKPOV"), QStringLiteral("JKP"), 100, {}},
        {QStringLiteral("NAZEV"), QStringLiteral("Název"), 280, {}},
        {QStringLiteral("MJ"), QStringLiteral("MJ"), 36, {}},
        {QStringLiteral("PCSD"), QStringLiteral("Prodejní cena"), 90, text::MoneyFormat},
        {QStringLiteral("PNC"), QStringLiteral("Nákup.cena"), PurchasePriceWidth, text::MoneyFormat},
        {QStringLiteral("STAV"), QStringLiteral("Stav"), 80, {}},
    };
}

} // namespace

// The widgets made here without a parent get this window as parent when their layouts are
// installed below.
TFnabzbozi::TFnabzbozi(db::Connection& connection, QWidget* parent)
    : Picker(connection, goodsColumns(), parent),
      suiCheckBox1(new QCheckBox(QStringLiteral("zobrazit NC"))),
      suiButton1(new QPushButton(QStringLiteral("Přepočítat\n stav"))),
      suiButton2(new QPushButton(QStringLiteral("Historie"))) {
    setObjectName(QStringLiteral("Fnabzbozi"));
    setWindowTitle(QStringLiteral("Zboží"));
    DBGrid1->setAccessibleName(QStringLiteral("Zboží"));
    // The grid searches with the same SearchPosition mode that F3 uses on NAZEV.
    DBGrid1->enableColumnSearch(SearchPosition);
    suiCheckBox1->setObjectName(QStringLiteral("suiCheckBox1"));
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    suiButton1->setAccessibleName(QStringLiteral("Přepočítat stav"));
    suiButton2->setObjectName(QStringLiteral("suiButton2"));
    // A focused button that is not auto-default does not take Return, so Return and Enter reach
    // the hot keys below and choose the row.
    for (QPushButton* b : {suiButton1, suiButton2}) b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(suiCheckBox1);
    buttons->addStretch();
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);
    buttons->addSpacing(24);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    resize(720, 560);

    // Return and keypad Enter both choose the row, Escape cancels through Button2Click, and F3
    // starts the name search.
    addHotKey(QKeySequence(Qt::Key_Return), [this] { Button1Click(); });
    addHotKey(QKeySequence(Qt::Key_Enter), [this] { Button1Click(); });
    addHotKey(QKeySequence(Qt::Key_Escape), [this] { Button2Click(); });
    addHotKey(QKeySequence(Qt::Key_F3), [this] { F3Press(); });

    connect(suiButton1, &QPushButton::clicked, this, common::guard(this, &TFnabzbozi::suiButton1Click));
    connect(suiButton2, &QPushButton::clicked, this, common::guard(this, &TFnabzbozi::suiButton2Click));
    connect(suiCheckBox1, &QCheckBox::clicked, this, common::guard(this, &TFnabzbozi::suiCheckBox1Click));
    // Applies the unchecked state at once, so the PNC column starts hidden.
    suiCheckBox1Click();
}

void TFnabzbozi::setQuery(const QString& sql) {
    query_ = sql;
    closeList();
}

// An empty result clears the rows, and loaded_ false makes the next FormShow read the query again.
void TFnabzbozi::closeList() {
    model_->setResult(db::ResultSet());
    loaded_ = false;
}

// The window opens at a fixed position on each showing, and the PNC column is shown or hidden
// again from the check box.
void TFnabzbozi::FormShow() {
    move(0, 100);
    suiCheckBox1Click();
    if (!loaded_) load();
    // The grid takes focus so that typing, Return and F3 act on the list straight away.
    DBGrid1->setFocus();
    // This runs after the load: on a first showing with recalculation on, the list is read twice,
    // once above and once inside suiButton1Click.
    if (recalculateStock_) suiButton1Click();
}

void TFnabzbozi::load() {
    common::BusyCursor busy;
    // A failing query leaves the last content in place.
    model_->setResult(connection_.query(query_));
    loaded_ = true;
}

// The stock procedure runs even when no list has been read; the re-read happens only for a loaded
// list.
void TFnabzbozi::suiButton1Click() {
    common::BusyCursor busy;
    db::executeWhole(connection_, QStringLiteral("call seznam_stav()"));
    if (!loaded_) return;
    // Re-read and come back to the same item; the row's position may have moved.
    const bool hasId = model_->result().columnIndex(QStringLiteral("id")) >= 0;
    // The key is the id column when the query returns one, otherwise the item code.
    const QString key = hasId ? QStringLiteral("id") : QStringLiteral("JKPOV");
    const QString current = text(key);
    const int position = model_->currentRow();
    load();
    // When the item is not found again, the old position is kept but clamped to the last row:
    // position 7 in a list that now has 5 rows becomes row 4. No current row before the re-read
    // (position -1) leaves the grid as the load left it.
    if (position >= 0 && model_->locate(key, current) < 0)
        model_->setCurrentRow(std::min(position, model_->rowCount() - 1));
}

// Without a current row nothing opens. The history gets the current row's code, name and cost
// centre plus workstation_, and exec blocks until it is closed.
void TFnabzbozi::suiButton2Click() {
    if (!hasRow()) return;
    TFhistorie history(connection_, workstation_, text(QStringLiteral("JKPOV")), text(QStringLiteral("NAZEV")),
                       text(QStringLiteral("STREDISKO")), this);
    history.exec();
}

// The column is looked up by name, so its place in goodsColumns does not matter. It is hidden
// while unchecked, and its width is set again each time it is shown.
void TFnabzbozi::suiCheckBox1Click() {
    const int column = model_->columnOf(QStringLiteral("PNC"));
    DBGrid1->setColumnHidden(column, !suiCheckBox1->isChecked());
    if (suiCheckBox1->isChecked()) DBGrid1->setColumnWidth(column, PurchasePriceWidth);
}

void TFnabzbozi::F3Press() { searchColumn(QStringLiteral("NAZEV"), SearchPosition); }

} // namespace dorvik::pickers
