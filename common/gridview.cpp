/*
 * A table view bound to a GridModel that keeps the view's current row and the model's current row
 * in step in both directions, widens columns to their content after each model reset, and turns
 * header clicks into a column search once enabled. A move in the view goes to setCurrentRow; the
 * model's currentRowChanged comes back to showModelCurrent, whose same-row check ends the round
 * trip. applyColumnWidths is meant to run once the model's columns are set. The copy shortcut puts
 * the selection on the clipboard as tab-separated text.
 */
#include "common/gridview.h"

#include "common/columnsearchdialog.h"
#include "common/errordisplay.h"
#include "common/gridmodel.h"
#include "common/gridroles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

namespace dorvik::common {

namespace {

// A column widens to what its title and the cells it shows need (Qt looks at up to the
// header's precision in rows); never narrower than it was set.
void widenToContent(QTableView& view) {
    // The set widths are kept first so that each column ends at the larger of its set width and
    // its content width; hidden columns are left at whatever the resize gave them.
    QList<int> widths;
    for (int c = 0; c < view.model()->columnCount(); ++c) widths << view.columnWidth(c);
    view.horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    for (int c = 0; c < widths.size(); ++c)
        if (!view.isColumnHidden(c)) view.setColumnWidth(c, std::max(widths[c], view.columnWidth(c)));
}

} // namespace

GridView::GridView(GridModel* model, QWidget* parent) : QTableView(parent), model_(model) {
    setModel(model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(false);
    setWordWrap(false);
    // One line of text plus 4 pixels, fixed so that rows never change height.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Clicks stay off until enableColumnSearch, and view sorting is off, so a click never sorts by
    // itself.
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    // The view's row goes to the model, which then announces it back; showModelCurrent sees the
    // row is already current and stops there.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { model_->setCurrentRow(current.row()); });
    connect(model_, &GridModel::currentRowChanged, this, &GridView::showModelCurrent);
    // After a new result, columns widen to the new content and the model's current row (the first
    // row, or none when empty) is selected.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        widenToContent(*this);
        showModelCurrent(model_->currentRow());
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &GridView::headerClicked);
}

void GridView::applyColumnWidths() {
    const auto& columns = model_->columns();
    // Columns are set in the model's shown order, so column c takes the width of the model's c-th
    // column before being widened.
    for (int c = 0; c < columns.size(); ++c) setColumnWidth(c, columns[c].width);
    widenToContent(*this);
}

void GridView::enableColumnSearch(std::optional<QPoint> dialogPosition) {
    searchEnabled_ = true;
    searchPosition_ = dialogPosition;
    horizontalHeader()->setSectionsClickable(true);
}

void GridView::headerClicked(int column) {
    // An empty list has nothing to search, so the click does nothing.
    if (!searchEnabled_ || model_->rowCount() == 0) return;
    guarded([&] { ColumnSearchDialog::searchColumn(this, column, searchPosition_); });
}

QString GridView::selectedRowsText() const {
    QList<int> rows;
    // Rows are sorted afterwards because the selection lists them in the order they were picked:
    // picking row 5 and then row 2 still copies 2 before 5.
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows << index.row();
    if (rows.isEmpty() && currentIndex().isValid()) rows << currentIndex().row();
    std::sort(rows.begin(), rows.end());
    QList<int> columns;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (!isColumnHidden(c)) columns << c;
    // A tab or line break inside a value would split the row in the spreadsheet.
    const auto cell = [](QString text) { return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r')); };
    QList<bool> numeric;
    for (int c : columns) numeric << model_->headerData(c, Qt::Horizontal, NumericColumnRole).toBool();
    QStringList line;
    for (int c : columns) line << cell(model_->headerData(c, Qt::Horizontal).toString());
    // The first line holds the column titles in the same order as the cells.
    QString out = line.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int r : rows) {
        line.clear();
        for (int i = 0; i < columns.size(); ++i) {
            QString text = cell(model_->index(r, columns[i]).data().toString());
            // Numbers without their grouping spaces, so the spreadsheet reads them as numbers.
            if (numeric[i]) text.remove(QLatin1Char(' ')).remove(QChar(0xA0));
            line << text;
        }
        out += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return out;
}

void GridView::keyPressEvent(QKeyEvent* event) {
    // Compared with the platform's standard copy shortcut, so the keys that trigger it vary by
    // platform.
    if (event == QKeySequence::Copy) {
        QGuiApplication::clipboard()->setText(selectedRowsText());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridView::showModelCurrent(int row) {
    // -1 means the list is empty and there is no index to select.
    if (row < 0) return;
    // Leaves the user's multi-row selection alone when the view is already on that row, and ends
    // the loop with the view's own row changes.
    if (currentIndex().row() == row) return;
    // Keeps the current column, using column 0 when there is no current index (column -1).
    const QModelIndex index = model_->index(row, std::max(currentIndex().column(), 0));
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

} // namespace dorvik::common
