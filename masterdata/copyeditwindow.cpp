/*
 * A dialog that lists the rows of one master table and edits one row at a time through the
 * workstation's scratch copy. The caller adds fields with the add*Field methods and then calls
 * finishPanel. Přidat and Opravit rebuild the scratch table and open its row in the panel. Typing
 * goes straight into scratch_, except for number fields, which are read only when the row is
 * stored. Zapsat checks the row, posts it and hands it to writeCopy, then reloads the list on the
 * row it wrote; done asks before throwing away typed work.
 */
#include "masterdata/copyeditwindow.h"

#include "common/databasetext.h"
#include "common/dateedit.h"
#include "text/displayformat.h"
#include "common/errordisplay.h"
#include "common/gridview.h"
#include "common/progresswindow.h"
#include "common/routines.h"
#include "db/dberror.h"
#include "db/savecheck.h"
#include "pickers/tfnabadres.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace dorvik::masterdata {
namespace {

QPushButton* button(const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    // Enter in a field must not press a button behind the user's back.
    b->setAutoDefault(false);
    return b;
}

// Accepts a QDateTime or text such as "2024-01-31 14:30:00"; any other value gives an invalid
// QDateTime, and the callers test for that.
QDateTime asDateTime(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime();
    return QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

CopyEditWindow::CopyEditWindow(db::Connection& connection, const QString& workstation, CopyEditSetup setup,
                               pickers::TFnabadres* addresses, QWidget* parent)
    : QDialog(parent),
      connection_(connection),
      workstation_(workstation),
      setup_(std::move(setup)),
      messages_(setup_.messageCaption),
      model_(new common::GridModel(this)),
      addresses_(addresses),
      scratch_(connection, scratchName(setup_.table, workstation)) {
    setObjectName(setup_.objectName);
    setWindowTitle(setup_.caption);
    setSizeGripEnabled(true);

    // The columns are set before the view is made, so applyColumnWidths has columns to size.
    model_->setColumns(setup_.columns);
    DBGrid1 = new common::GridView(model_);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(setup_.caption);
    DBGrid1->applyColumnWidths();
    DBGrid1->enableColumnSearch();

    Button1 = button(QStringLiteral("Button1"), QStringLiteral("OK"));
    Button2 = button(QStringLiteral("Button2"), QStringLiteral("&Přidat"));
    ButtonOpravit = button(setup_.editButtonName, QStringLiteral("&Opravit"));
    Button4 = button(QStringLiteral("Button4"), QStringLiteral("&Zapsat"));
    Button5 = button(QStringLiteral("Button5"), QStringLiteral("Zpě&t"));
    // finishPanel lays out these buttons and places them in the tab order after the fields.
    panelButtons_ << Button4 << Button5;
    if (addresses_) {
        Button6 = button(QStringLiteral("Button6"), QStringLiteral("&Nabídka"));
        panelButtons_ << Button6;
        connect(Button6, &QPushButton::clicked, this, common::guard(this, &CopyEditWindow::Button6Click));
    }

    listButtons_ = new QVBoxLayout;
    listButtons_->addWidget(Button2);
    listButtons_->addWidget(ButtonOpravit);
    auto* top = new QHBoxLayout;
    top->addWidget(DBGrid1, 1);
    top->addLayout(listButtons_);

    auto* panel = new QFrame;
    panel->setFrameShape(QFrame::StyledPanel);
    Panel1 = panel;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    fieldGrid_ = new QGridLayout;
    fieldGrid_->setHorizontalSpacing(10);
    fieldGrid_->setColumnStretch(1, 1);
    // Fields sit in grid columns 1 and 3 (col*2+1 for col 0 and 1), so fields stretch and labels
    // keep their width.
    fieldGrid_->setColumnStretch(3, 1);
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->addLayout(fieldGrid_, 1);
    // Stays hidden until an add or an edit opens a row.
    Panel1->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(Panel1);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, common::guard(this, &CopyEditWindow::Button2Click));
    connect(ButtonOpravit, &QPushButton::clicked, this, common::guard(this, &CopyEditWindow::ButtonOpravitClick));
    connect(Button4, &QPushButton::clicked, this, common::guard(this, &CopyEditWindow::Button4Click));
    connect(Button5, &QPushButton::clicked, this, common::guard(this, &CopyEditWindow::Button5Click));
    if (setup_.doubleClickEdits)
        connect(DBGrid1, &QAbstractItemView::doubleClicked, this, common::guard(this, &CopyEditWindow::ButtonOpravitClick));
}

CopyEditWindow::~CopyEditWindow() = default;

QLabel* CopyEditWindow::labelFor(const QString& text, QWidget* field) {
    auto* label = new QLabel(text);
    // With a buddy, the label's & shortcut moves focus to the field.
    label->setBuddy(field);
    return label;
}

// For field column col, the label goes to grid column col*2 and the field to col*2+1: col 1 gives
// columns 2 and 3. With an empty label, row and col are ignored.
void CopyEditWindow::addField(QWidget* widget, const QString& label, const QString& column, Kind kind, int row, int col) {
    if (label.isEmpty() && !fields_.isEmpty()) {
        // The second field of a pair ("PSČ, Pošta") shares the first one's cell.
        QWidget* first = fields_.last().widget;
        int r = 0, c = 0, rows = 0, cols = 0;
        // The pair keeps the first field's cell; the first field moves into a horizontal layout,
        // and the new field takes the extra width.
        fieldGrid_->getItemPosition(fieldGrid_->indexOf(first), &r, &c, &rows, &cols);
        fieldGrid_->removeWidget(first);
        auto* pair = new QHBoxLayout;
        pair->addWidget(first);
        pair->addWidget(widget, 1);
        fieldGrid_->addLayout(pair, r, c);
    } else {
        fieldGrid_->addWidget(labelFor(label, widget), row, col * 2);
        fieldGrid_->addWidget(widget, row, col * 2 + 1);
    }
    // The order of fields_ is the tab order and the order showScratch fills them in.
    fields_ << Field{widget, column, kind};
}

void CopyEditWindow::changed(const QString& column, const QVariant& value) {
    common::guarded([&] {
        // Changes made while no row is open are ignored; otherwise the value goes into the scratch
        // row, and typed_ makes done ask before closing.
        if (!editing()) return;
        scratch_.setValue(column, value);
        typed_ = true;
    });
}

QLineEdit* CopyEditWindow::addTextField(const QString& name, const QString& label, const QString& column, int row, int col) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    common::keepToDatabaseCharacters(edit, messages_);
    addField(edit, label, column, Kind::Text, row, col);
    // textEdited fires only for user edits, not for setText, so showing a row does not count as
    // typing.
    connect(edit, &QLineEdit::textEdited, this, [this, column](const QString& text) { changed(column, text); });
    return edit;
}

QLineEdit* CopyEditWindow::addNumberField(const QString& name, const QString& label, const QString& column, int row, int col) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    addField(edit, label, column, Kind::Number, row, col);
    // Read when the row is stored, so a number half typed is not judged yet.
    connect(edit, &QLineEdit::textEdited, this, [this, column] {
        // Only columns listed here are parsed by storeNumbers; an untouched number keeps its
        // stored value, not the text shown for it.
        typedNumbers_ << column;
        typed_ = true;
    });
    return edit;
}

QDateEdit* CopyEditWindow::addDateField(const QString& name, const QString& label, const QString& column, int row, int col) {
    auto* edit = new common::DateEdit(name);
    addField(edit, label, column, Kind::Date, row, col);
    connect(edit, &QDateEdit::dateChanged, this, [this, column](QDate date) {
        // dateChanged also fires when showScratch sets the date; without filling_, showing a row
        // would count as a change.
        if (filling_ || !editing()) return;
        // The day changes; the time of day the row had stays.
        const QDateTime old = asDateTime(scratch_.value(column));
        // A row stored at 14:30 and moved to another day stays at 14:30; a row with no valid date
        // gets midnight.
        changed(column, QDateTime(date, old.isValid() ? old.time() : QTime(0, 0)));
    });
    return edit;
}

QComboBox* CopyEditWindow::addChoiceField(const QString& name, const QString& label, const QString& column,
                                          const QStringList& items, int row, int col) {
    auto* choice = new QComboBox;
    choice->setObjectName(name);
    choice->addItems(items);
    addField(choice, label, column, Kind::Choice, row, col);
    // textActivated fires only when the user picks an item, not when showScratch sets the text.
    connect(choice, &QComboBox::textActivated, this, [this, column](const QString& text) { changed(column, text); });
    return choice;
}

QPushButton* CopyEditWindow::addListButton(const QString& name, const QString& caption) {
    QPushButton* b = button(name, caption);
    listButtons_->addWidget(b);
    return b;
}

// Call it once, after the last add*Field and addListButton: OK goes to the bottom of the list
// buttons, and the tab order runs through the fields, then the panel buttons.
void CopyEditWindow::finishPanel() {
    listButtons_->addStretch();
    listButtons_->addWidget(Button1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : panelButtons_) buttons->addWidget(b);
    buttons->addStretch();
    static_cast<QHBoxLayout*>(Panel1->layout())->addLayout(buttons);
    QList<QWidget*> order;
    for (const Field& f : fields_) order << f.widget;
    for (QPushButton* b : panelButtons_) order << b;
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

QWidget* CopyEditWindow::fieldOf(const QString& column) const {
    for (const Field& f : fields_)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0) return f.widget;
    return nullptr;
}

// Any state other than Browse means a row is open for add or edit.
bool CopyEditWindow::editing() const { return scratch_.state() != db::EditableTable::State::Browse; }

int CopyEditWindow::currentRow() const {
    const int row = model_->currentRow();
    // The view's row is mapped to its row in result(), so sorting or searching in the grid does
    // not change which id is read.
    return row < 0 ? -1 : model_->sourceRow(row);
}

qint64 CopyEditWindow::currentId() const {
    const int row = currentRow();
    // 0 when no row is current.
    return row < 0 ? 0 : model_->result().integer(row, QStringLiteral("id"));
}

void CopyEditWindow::loadList(qint64 locateId) {
    const int before = model_->currentRow();
    model_->setResult(db::ResultSet());
    const db::ResultSet rows = connection_.query(setup_.listQuery);
    if (!setup_.optionalColumns.isEmpty()) {
        QList<common::GridColumn> shown;
        for (const common::GridColumn& c : setup_.columns)
            if (!setup_.optionalColumns.contains(c.field) || rows.columnIndex(c.field) >= 0) shown << c;
        model_->setColumns(shown);
    }
    model_->setResult(rows);
    // A negative locateId, or an id the list no longer has, keeps the previous row position if
    // that position still exists.
    if (locateId >= 0 && model_->locate(QStringLiteral("id"), locateId) >= 0) return;
    if (before >= 0 && before < model_->rowCount()) model_->setCurrentRow(before);
}

void CopyEditWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; only the show the program causes reloads the list.
    if (!event->spontaneous()) common::guarded([this] { FormShow(); });
}

void CopyEditWindow::FormShow() {
    common::BusyCursor busy;
    loadList();
    closePanel();
}

void CopyEditWindow::Button2Click() {
    // The open edit is cancelled before its scratch table is dropped and recreated.
    scratch_.cancel();
    for (const QString& statement : addStatements(setup_.table, workstation_)) connection_.execute(statement);
    // A new row has no stored version to compare with, so writeCopy skips that check.
    copiedRow_.clear();
    openScratch();
}

void CopyEditWindow::ButtonOpravitClick() {
    if (currentRow() < 0) return;
    scratch_.cancel();
    for (const QString& statement : editStatements(setup_.table, workstation_, currentId())) connection_.execute(statement);
    // Stamp of the row as copied; writeCopy compares it with the stored row at write time.
    copiedRow_ = db::rowsStamp(connection_, {QStringLiteral("select * from ") + scratch_.table()});
    openScratch();
}

void CopyEditWindow::openScratch() {
    // Records the server the scratch copy was just made on, which writeCopy requires again.
    server_.emplace(connection_);
    scratch_.open();
    // No row means the stored row was not there when it was copied.
    if (scratch_.rowCount() == 0) {
        // Another workstation deleted the row meanwhile: the list shows it is gone.
        closePanel();
        loadList();
        return;
    }
    scratch_.edit(0);
    // Widths are read on the first open only, since the scratch table always has the master's
    // columns.
    if (!widthsRead_) {
        // The scratch copy has the master table's columns: a field takes no more than its column holds.
        QList<std::pair<QLineEdit*, QString>> texts;
        for (const Field& f : fields_)
            if (f.kind == Kind::Text) texts.append({static_cast<QLineEdit*>(f.widget), f.column});
        common::limitToColumnWidths(scratch_.rows(), texts);
        widthsRead_ = true;
    }
    typedNumbers_.clear();
    typed_ = false;
    showScratch();
    Panel1->show();
    if (firstField_) firstField_->setFocus();
}

void CopyEditWindow::showScratch() {
    // filling_ marks these field changes as coming from the row, not from the user.
    filling_ = true;
    for (const Field& f : fields_) {
        const QVariant value = scratch_.value(f.column);
        switch (f.kind) {
        case Kind::Text: static_cast<QLineEdit*>(f.widget)->setText(value.toString()); break;
        case Kind::Number: static_cast<QLineEdit*>(f.widget)->setText(text::generalDecimal(value.toDouble())); break;
        case Kind::Date: {
            const QDateTime when = asDateTime(value);
            // An invalid date leaves the field showing its previous date.
            if (when.isValid()) static_cast<QDateEdit*>(f.widget)->setDate(when.date());
            break;
        }
        case Kind::Choice: static_cast<QComboBox*>(f.widget)->setCurrentText(value.toString()); break;
        }
    }
    filling_ = false;
}

QVariant CopyEditWindow::scratchValue(const QString& column) const {
    return scratch_.value(column);
}

// Puts a value in as if typed, opening the row when needed. Removing the column from typedNumbers_
// keeps storeNumbers from replacing the value with a number parsed from the field's text.
void CopyEditWindow::setScratch(const QString& column, const QVariant& value) {
    if (!editing()) scratch_.edit(0);
    scratch_.setValue(column, value);
    typedNumbers_.remove(column);
    typed_ = true;
    filling_ = true;
    if (auto* edit = qobject_cast<QLineEdit*>(fieldOf(column))) edit->setText(value.toString());
    filling_ = false;
}

// The partner taken in the picker becomes the row's ICO and NAZEVPODNI; left without one, nothing changes.
void CopyEditWindow::Button6Click() {
    // choose() is false when the user leaves the picker, and hasRow() is false when it has no
    // current row; in both cases nothing changes.
    if (!addresses_ || !addresses_->choose() || !addresses_->hasRow()) return;
    setScratch(QStringLiteral("ICO"), addresses_->text(QStringLiteral("ICO")));
    setScratch(QStringLiteral("NAZEVPODNI"), addresses_->text(QStringLiteral("NAZEVPODNI")));
    if (QWidget* ico = fieldOf(QStringLiteral("ICO"))) ico->setFocus();
}

void CopyEditWindow::storeNumbers() {
    // Only number fields the user typed in since the row was opened are parsed back into the
    // scratch row.
    for (const Field& f : fields_)
        if (f.kind == Kind::Number && typedNumbers_.contains(f.column))
            scratch_.setValue(f.column, common::parseNumber(static_cast<QLineEdit*>(f.widget)->text()));
}

// The default hook refuses nothing.
QString CopyEditWindow::afterInsert(const db::ResultSet&, qint64) { return {}; }

void CopyEditWindow::Button4Click() {
    if (!editing()) return;
    // Numbers are stored first, so beforeWrite checks the values as typed.
    storeNumbers();
    if (const RowRefusal refusal = beforeWrite(); refusal.refused()) {
        messages_.show(refusal.message, common::MessageIcon::Stop);
        // Focus goes to the refused column's field and selects its text, so the user can correct
        // it straight away.
        if (QWidget* field = fieldOf(refusal.column)) {
            field->setFocus();
            if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
        }
        return;
    }
    // post writes the values to the scratch table on the server, which the INSERT … SELECT in
    // writeCopy reads.
    scratch_.post();
    // Until the master row is written the edit stays open, whatever stops the write.
    scratch_.edit(0);
    // The numbers are in the scratch row now; they are parsed again only if retyped.
    typedNumbers_.clear();
    // The scratch row's id is 0 for an add and the stored id for an edit; afterInsert is passed
    // on, so it runs inside writeCopy's transaction.
    CopyWrite write{scratch_.rows().integer(0, QStringLiteral("id")), copiedRow_, server_ ? &*server_ : nullptr,
                    [this](const db::ResultSet& row, qint64 id) { return afterInsert(row, id); }};
    const text::Outcome<qint64> written = writeCopy(connection_, setup_.table, workstation_, write);
    // On a refusal the panel stays open with what was typed, so the user can correct it and press
    // Zapsat again.
    if (!written.ok()) {
        messages_.show(written.problem, common::MessageIcon::Stop);
        return;
    }
    closePanel();
    // The list is reloaded on the id written, so a new row is current with the id the server gave
    // it.
    loadList(written.value);
}

void CopyEditWindow::Button5Click() { closePanel(); }

void CopyEditWindow::closePanel() {
    // Unposted changes are dropped; the scratch table stays until the next add or edit replaces
    // it, or until close when the setup drops it.
    scratch_.cancel();
    typedNumbers_.clear();
    typed_ = false;
    Panel1->hide();
}

void CopyEditWindow::done(int result) {
    // Esc, the close box or "OK" in the middle of an edit would drop what was typed.
    if (editing() && typed_ &&
        !messages_.show(QStringLiteral("Zahodit rozpracovaný záznam?"), common::MessageIcon::Question,
                        {QStringLiteral("Zahodit"), QStringLiteral("Ne")}))
        return;
    // Only when the setup asks for it; otherwise the scratch table is left on the server.
    if (setup_.dropScratchOnClose)
        common::guarded([this] { connection_.execute(QStringLiteral("DROP TABLE IF EXISTS ") + scratch_.table()); });
    QDialog::done(result);
}

} // namespace dorvik::masterdata
