/*
 * Edits one issue slip in a dialog. Its header row and its lines live in two per-workstation
 * scratch tables, which are filled on first show: empty for a new slip, or prepared from document
 * number_ when the mode is 'O'. saveDocument writes them back. Header fields write each user edit
 * straight into the header table. Lines are edited one at a time in a panel below the grid: the
 * entry field resolves a fast number, EAN or item code into a line, the quantity and price fields
 * are checked on leaving, and Button4 posts the line. Two shortcut sets are switched in turn,
 * header keys while the line panel is hidden and line keys while it shows. SoucetD recomputes the
 * totals after line changes, and closing runs a cleanup batch once, from done() or from the
 * destructor.
 */
#include "issue/tfvydej.h"

#include "common/databasetext.h"
#include "common/dateedit.h"
#include "common/sumfield.h"
#include "text/displayformat.h"
#include "common/errordisplay.h"
#include "common/gridmodel.h"
#include "common/gridview.h"
#include "common/progresswindow.h"
#include "common/routines.h"
#include "common/tracefile.h"
#include "db/connection.h"
#include "db/savecheck.h"
#include "db/scratchtable.h"
#include "db/scriptrunner.h"
#include "invoicing/invoicebuilder.h"
#include "invoicing/tfvytfakt.h"
#include "issue/documentsave.h"
#include "issue/issuesql.h"
#include "issue/linelogic.h"
#include "issue/tfterm.h"
#include "pickers/pickerqueries.h"
#include "pickers/tfnabadres.h"
#include "pickers/tfnabzakaz.h"
#include "pickers/tfnabzbozi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

namespace dorvik::issue {

using common::MessageIcon;

namespace {

// When the register's own ICO equals this value, lineFromItem gets false as its third argument;
// for any other ICO it gets true.
const QString NoOwnDescriptions = QStringLiteral("27354910");

// Accepts a QDateTime variant or text in yyyy-MM-dd hh:mm:ss form. Anything else gives an invalid
// QDateTime, which callers test with isValid() before use.
QDateTime asDateTime(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime();
    return QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Formats the value through its double, so a null or non-numeric value is formatted as zero.
QString numberText(const QVariant& value) { return text::generalDecimal(value.toDouble()); }

// Switches a set of hot keys back on when the handler ends, however it ends.
class KeysBack {
public:
    explicit KeysBack(std::function<void()> on) : on_(std::move(on)) {}
    ~KeysBack() { on_(); }
    KeysBack(const KeysBack&) = delete;
    KeysBack& operator=(const KeysBack&) = delete;

private:
    std::function<void()> on_;
};

} // namespace

// header_ and lines_ work on scratch tables whose names are built from the workstation and the
// suffixes "dl" and "dlrad", so each workstation edits its own copy. Nothing is read until the
// first show.
TFvydej::TFvydej(const common::RegisterContext& context, QChar documentMode, qint64 documentNumber, bool internal,
                 bool terminalEnabled, const EditorPickers& pickers, QWidget* parent)
    : QDialog(parent), context_(context), mode_(documentMode), number_(documentNumber), internal_(internal),
      pickers_(pickers), header_(context.connection, db::scratchTable(context.workstation(), QStringLiteral("dl"))),
      lines_(context.connection, db::scratchTable(context.workstation(), QStringLiteral("dlrad"))) {
    setObjectName(QStringLiteral("Fvydej"));
    setWindowTitle(QStringLiteral("Dorvik"));
    build();
    suiButton2->setEnabled(terminalEnabled);
}

TFvydej::~TFvydej() {
    // closeStep runs here only if the dialog was shown and done() has not already run it. A dialog
    // destroyed without being closed therefore still runs its cleanup batch.
    if (shown_ && !closed_) common::guarded([this] { closeStep(); });
}

// True while lines_ holds a row that is being inserted or edited and has not yet been posted or
// cancelled.
bool TFvydej::lineOpen() const { return lines_.state() != db::EditableTable::State::Browse; }

// ---- building -------------------------------------------------------------------------------

namespace {

// A maxLength of 0 or less leaves Qt's default length.
QLineEdit* field(const char* name, QWidget* parent, int maxLength = 0, bool readOnly = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    e->setReadOnly(readOnly);
    return e;
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLabel* label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    if (buddy) l->setBuddy(buddy);
    return l;
}

// Total fields are for display only: they are read-only, never take focus, and show 0,00 until
// SoucetD fills them.
QLineEdit* total(const char* name, QWidget* parent) {
    QLineEdit* e = field(name, parent, 0, true);
    e->setText(QStringLiteral("0,00"));
    e->setAlignment(Qt::AlignRight);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

QWidget* TFvydej::buildHeader() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelHlavicka"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(panel);

    DBDateEdit1 = new common::DateEdit(QStringLiteral("DBDateEdit1"), panel);
    EditICO = field("EditICO", panel);
    // The company name is read-only and is not bound to a column below. It changes only through
    // takePartner followed by showHeader.
    DBEdit8 = field("DBEdit8", panel, 50, true);
    DBEdit10 = field("DBEdit10", panel);
    DBEdit7 = field("DBEdit7", panel);
    DBEdit7->setAccessibleName(QStringLiteral("Ulice, číslo"));
    suiDBEdit1 = field("suiDBEdit1", panel);
    DBEdit9 = field("DBEdit9", panel);
    DBEdit11 = field("DBEdit11", panel);
    suiDBEdit2 = field("suiDBEdit2", panel);
    suiDBEdit3 = field("suiDBEdit3", panel);
    suiDBEdit4 = field("suiDBEdit4", panel);
    Button8 = button("Button8", QStringLiteral("Nabídka   F3"), panel);
    Button1 = button("Button1", QStringLiteral("Nabídka"), panel);
    Button9 = button("Button9", QStringLiteral("Uložit"), panel);
    Button10 = button("Button10", QStringLiteral("Zpět"), panel);
    Label15 = new QLabel(QStringLiteral("VNITRO"), panel);
    Label15->setObjectName(QStringLiteral("Label15"));
    Label20 = new QLabel(QStringLiteral("Sleva 8 %"), panel);
    Label20->setObjectName(QStringLiteral("Label20"));
    for (QLabel* l : {Label15, Label20}) l->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    // takePartner shows this label only for a partner with a positive discount; each new partner
    // lookup hides it first.
    Label20->hide();
    EditSoucetS = total("EditSoucetS", panel);
    EditSoucetN = total("EditSoucetN", panel);
    EditSoucetV = total("EditSoucetV", panel);
    EditSoucetC = total("EditSoucetC", panel);
    EditSoucetC->setToolTip(QStringLiteral("Celkem bez DPH: součet S + N + V"));
    EditCelkemDPH = total("EditCelkemDPH", panel);
    for (QLineEdit* sum : {EditSoucetS, EditSoucetN, EditSoucetV, EditSoucetC, EditCelkemDPH}) common::fitLargestSum(sum);

    g->addWidget(label(QStringLiteral("&Datum"), DBDateEdit1, panel), 0, 0);
    g->addWidget(DBDateEdit1, 0, 1);
    g->addWidget(Label15, 0, 2);
    g->addWidget(Label20, 0, 3);
    g->addWidget(label(QStringLiteral("&IČO"), EditICO, panel), 1, 0);
    g->addWidget(EditICO, 1, 1);
    g->addWidget(Button8, 1, 2);
    g->addWidget(label(QStringLiteral("&Název"), DBEdit8, panel), 2, 0);
    g->addWidget(DBEdit8, 2, 1, 1, 3);
    g->addWidget(label(QStringLiteral("&Sídlo"), DBEdit10, panel), 3, 0);
    g->addWidget(DBEdit10, 3, 1, 1, 3);
    g->addWidget(DBEdit7, 4, 1, 1, 3);
    g->addWidget(label(QStringLiteral("DI&Č"), suiDBEdit1, panel), 5, 0);
    g->addWidget(suiDBEdit1, 5, 1);
    g->addWidget(label(QStringLiteral("&Objednávka"), DBEdit9, panel), 1, 4);
    g->addWidget(DBEdit9, 1, 5);
    g->addWidget(label(QStringLiteral("&Zakázka"), DBEdit11, panel), 2, 4);
    g->addWidget(DBEdit11, 2, 5);
    g->addWidget(Button1, 2, 6);
    g->addWidget(label(QStringLiteral("&Text na fa"), suiDBEdit2, panel), 3, 4);
    g->addWidget(suiDBEdit2, 3, 5, 1, 2);
    g->addWidget(label(QStringLiteral("z&ačátek"), suiDBEdit3, panel), 4, 4);
    g->addWidget(suiDBEdit3, 4, 5, 1, 2);
    g->addWidget(label(QStringLiteral("&konec"), suiDBEdit4, panel), 5, 4);
    g->addWidget(suiDBEdit4, 5, 5, 1, 2);

    auto* totals = new QHBoxLayout;
    totals->addWidget(label(QStringLiteral("Součet S"), EditSoucetS, panel));
    totals->addWidget(EditSoucetS);
    totals->addWidget(label(QStringLiteral("Součet N"), EditSoucetN, panel));
    totals->addWidget(EditSoucetN);
    totals->addWidget(label(QStringLiteral("Součet V"), EditSoucetV, panel));
    totals->addWidget(EditSoucetV);
    totals->addWidget(label(QStringLiteral("Bez DPH"), EditSoucetC, panel));
    totals->addWidget(EditSoucetC);
    totals->addWidget(label(QStringLiteral("Celkem s DPH"), EditCelkemDPH, panel));
    totals->addWidget(EditCelkemDPH);
    totals->addStretch();
    totals->addWidget(Button9);
    totals->addWidget(Button10);
    g->addLayout(totals, 6, 0, 1, 7);
    return panel;
}

QWidget* TFvydej::buildLinePanel() {
    PanelRadek = new QFrame(this);
    PanelRadek->setObjectName(QStringLiteral("PanelRadek"));
    PanelRadek->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(PanelRadek);

    // Edit1 is the entry line for a scanned or typed code. Edit1Exit reads and resolves it when
    // focus leaves the field.
    Edit1 = field("Edit1", PanelRadek, 255);
    Button3 = button("Button3", QStringLiteral("Nabídka   F3"), PanelRadek);
    // Read-only values are shown, not visited: Enter after a scan goes straight on.
    EditJKP = field("EditJKP", PanelRadek, 0, true);
    DBEdit1 = field("DBEdit1", PanelRadek, 0, true);
    DBEdit2 = field("DBEdit2", PanelRadek, 0, true);
    suiButton3 = button("suiButton3", QStringLiteral("T"), PanelRadek);
    suiButton3->setToolTip(QStringLiteral("Uvolní text"));
    // The T button appears only on a service line, where it unlocks the name field through
    // suiButton3Click.
    suiButton3->hide();
    DBEdit4 = field("DBEdit4", PanelRadek);
    DBEdit3 = field("DBEdit3", PanelRadek, 0, true);
    DBEdit3->setAccessibleName(QStringLiteral("MJ"));
    DBEdit12 = field("DBEdit12", PanelRadek, 0, true);
    DBEdit5 = field("DBEdit5", PanelRadek);
    DBEdit6 = field("DBEdit6", PanelRadek, 0, true);
    for (QLineEdit* e : {EditJKP, DBEdit1, DBEdit2, DBEdit3, DBEdit12, DBEdit6}) e->setFocusPolicy(Qt::NoFocus);
    for (QLineEdit* e : {DBEdit4, DBEdit5, DBEdit6}) e->setAlignment(Qt::AlignRight);
    Button4 = button("Button4", QStringLiteral("Zapsat  ^Enter"), PanelRadek);
    Button5 = button("Button5", QStringLiteral("Zpět"), PanelRadek);
    LabelDPH = label(QStringLiteral("DPH"), DBEdit12, PanelRadek);
    LabelDPH->setObjectName(QStringLiteral("LabelDPH"));
    LabelPC = label(QStringLiteral("&PC bez DPH"), DBEdit5, PanelRadek);
    LabelPC->setObjectName(QStringLiteral("LabelPC"));

    g->addWidget(label(QStringLiteral("&Vstup"), Edit1, PanelRadek), 0, 0);
    g->addWidget(Edit1, 0, 1, 1, 2);
    g->addWidget(Button3, 0, 3);
    g->addWidget(label(QStringLiteral("JKP"), EditJKP, PanelRadek), 1, 0);
    g->addWidget(EditJKP, 1, 1);
    g->addWidget(label(QStringLiteral("EAN"), DBEdit1, PanelRadek), 1, 2);
    g->addWidget(DBEdit1, 1, 3);
    g->addWidget(label(QStringLiteral("Náz&ev"), DBEdit2, PanelRadek), 2, 0);
    g->addWidget(DBEdit2, 2, 1, 1, 3);
    g->addWidget(suiButton3, 2, 4);
    g->addWidget(label(QStringLiteral("&Množství"), DBEdit4, PanelRadek), 3, 0);
    g->addWidget(DBEdit4, 3, 1);
    g->addWidget(DBEdit3, 3, 2);
    g->addWidget(LabelDPH, 3, 3);
    g->addWidget(DBEdit12, 3, 4);
    g->addWidget(LabelPC, 4, 0);
    g->addWidget(DBEdit5, 4, 1);
    g->addWidget(label(QStringLiteral("Celkem"), DBEdit6, PanelRadek), 4, 2);
    g->addWidget(DBEdit6, 4, 3);
    g->addWidget(Button4, 5, 3);
    g->addWidget(Button5, 5, 4);
    // Hidden until a line is added or edited; openPanel shows it and Button5Click hides it.
    PanelRadek->hide();
    return PanelRadek;
}

void TFvydej::build() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildHeader());

    linesModel_ = new common::GridModel(this);
    linesModel_->setColumns({{QStringLiteral("JKPOV"), QStringLiteral("JKP"), 110, {}},
                             {QStringLiteral("NAZEV"), QStringLiteral("Název"), 260, {}},
                             {QStringLiteral("MNOZ"), QStringLiteral("Množství"), 80, text::QuantityFormat},
                             {QStringLiteral("MJ"), QStringLiteral("MJ"), 40, {}},
                             {QStringLiteral("PC"), QStringLiteral("Cena"), 90, text::MoneyFormat},
                             {QStringLiteral("PCR"), QStringLiteral("Celkem řádek"), 100, text::MoneyFormat}});
    DBGrid1 = new common::GridView(linesModel_, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->applyColumnWidths();
    Button2 = button("Button2", QStringLiteral("Přidat    ^P"), this);
    ButtonOpravit = button("ButtonOpravit", QStringLiteral("Opravit  ^O"), this);
    suiButton1 = button("suiButton1", QStringLiteral("Smazat řádek"), this);
    suiButton2 = button("suiButton2", QStringLiteral("Terminál"), this);
    auto* grid = new QHBoxLayout;
    grid->addWidget(DBGrid1, 1);
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {Button2, ButtonOpravit, suiButton1, suiButton2}) side->addWidget(b);
    side->addStretch();
    grid->addLayout(side);
    layout->addLayout(grid, 1);
    layout->addWidget(buildLinePanel());

    // Focus order: the header fields, then the buttons; the line panel's fields.
    const QList<QWidget*> order{DBDateEdit1, EditICO, DBEdit8, DBEdit10, DBEdit7, suiDBEdit1, DBEdit9, DBEdit11,
                                suiDBEdit2, suiDBEdit3, suiDBEdit4, Button8, Button1, DBGrid1, Button2, ButtonOpravit,
                                suiButton1, suiButton2, Edit1, DBEdit2, DBEdit4, DBEdit5, Button4, Button5, Button3,
                                suiButton3, Button9, Button10};
    // The pairs are chained in turn, so the list order is the Tab order and also the order that
    // Enter follows through focusNextChild.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    // bind records each field with its column for limitToColumnWidths and writes each user edit to
    // the header. textEdited fires only on typing, not on setText, so showHeader filling the
    // fields does not set changed_.
    const auto bind = [this](QLineEdit* e, const char* column) {
        headerColumns_.append({e, QLatin1String(column)});
        connect(e, &QLineEdit::textEdited, this, [this, column](const QString& text) {
            common::guarded([&] { setHeader(QLatin1String(column), text); });
        });
    };
    for (QLineEdit* e : {EditICO, DBEdit10, DBEdit7, suiDBEdit1, DBEdit9, DBEdit11, suiDBEdit2, suiDBEdit3, suiDBEdit4,
                         Edit1, DBEdit2})
        common::keepToDatabaseCharacters(e, messages_);
    bind(EditICO, "ICO");
    bind(DBEdit10, "SIDLO");
    bind(DBEdit7, "ULICECISLO");
    bind(suiDBEdit1, "DIC");
    bind(DBEdit9, "OBJEDNAVKA");
    bind(DBEdit11, "ZAKAZKA");
    bind(suiDBEdit2, "TEXT1");
    bind(suiDBEdit3, "TEXT2");
    bind(suiDBEdit4, "TEXT3");
    // Unlike textEdited, dateChanged also fires on setDate, so showing_ blocks it while showHeader
    // runs. The new date keeps the stored time of day, or midnight when the stored value is not a
    // valid date-time.
    connect(DBDateEdit1, &QDateEdit::dateChanged, this, [this](QDate date) {
        if (showing_) return;
        common::guarded([&] {
            const QDateTime old = asDateTime(header_.value(QStringLiteral("DATUM")));
            setHeader(QStringLiteral("DATUM"), QDateTime(date, old.isValid() ? old.time() : QTime(0, 0)));
        });
    });
    // The line name can be typed only after suiButton3 unlocks it, and it is written only while a
    // line is open.
    connect(DBEdit2, &QLineEdit::textEdited, this, [this](const QString& text) {
        common::guarded([&] {
            if (lineOpen()) lines_.setValue(QStringLiteral("NAZEV"), text);
        });
    });

    connect(Button8, &QPushButton::clicked, this, common::guard(this, &TFvydej::Button8Click));
    connect(Button1, &QPushButton::clicked, this, common::guard(this, &TFvydej::Button1Click));
    connect(Button9, &QPushButton::clicked, this, common::guard(this, &TFvydej::Button9Click));
    // Zpět asks before discarding a changed slip. Button10Click on its own does not ask, and it is
    // also called at the end of a save.
    connect(Button10, &QPushButton::clicked, this, [this] {
        common::guarded([this] {
            if (discardAgreed()) Button10Click();
        });
    });
    connect(Button2, &QPushButton::clicked, this, common::guard(this, &TFvydej::Button2Click));
    connect(ButtonOpravit, &QPushButton::clicked, this, common::guard(this, &TFvydej::ButtonOpravitClick));
    // Double-clicking a line opens it for editing, just as ButtonOpravit does.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, common::guard(this, &TFvydej::ButtonOpravitClick));
    connect(suiButton1, &QPushButton::clicked, this, common::guard(this, &TFvydej::suiButton1Click));
    connect(suiButton2, &QPushButton::clicked, this, common::guard(this, &TFvydej::suiButton2Click));
    connect(Button3, &QPushButton::clicked, this, common::guard(this, &TFvydej::Button3Click));
    connect(suiButton3, &QPushButton::clicked, this, common::guard(this, &TFvydej::suiButton3Click));
    connect(Button4, &QPushButton::clicked, this, common::guard(this, &TFvydej::Button4Click));
    connect(Button5, &QPushButton::clicked, this, common::guard(this, &TFvydej::Button5Click));
    // These fields are checked when they are left: eventFilter passes their FocusOut to the
    // matching exit handler.
    for (QWidget* w : {static_cast<QWidget*>(EditICO), static_cast<QWidget*>(suiDBEdit1), static_cast<QWidget*>(Edit1),
                       static_cast<QWidget*>(DBEdit4), static_cast<QWidget*>(DBEdit5)})
        w->installEventFilter(this);

    // Every shortcut starts disabled, and FormShow switches the header set on. F3 is in both sets
    // with different handlers, so the sets are switched on and off in turn rather than together.
    const auto key = [this](QList<QShortcut*>& keys, const QKeySequence& sequence, void (TFvydej::*handler)()) {
        auto* s = new QShortcut(sequence, this);
        s->setEnabled(false);
        connect(s, &QShortcut::activated, this, common::guard(this, handler));
        keys << s;
    };
    key(headerKeys_, QKeySequence(Qt::Key_F3), &TFvydej::Button8Click);
    key(headerKeys_, QKeySequence(Qt::CTRL | Qt::Key_P), &TFvydej::Button2Click);
    key(headerKeys_, QKeySequence(Qt::CTRL | Qt::Key_O), &TFvydej::ButtonOpravitClick);
    // Key_Return and Key_Enter are separate keys, so Ctrl is bound with both.
    key(lineKeys_, QKeySequence(Qt::CTRL | Qt::Key_Return), &TFvydej::Button4Click);
    key(lineKeys_, QKeySequence(Qt::CTRL | Qt::Key_Enter), &TFvydej::Button4Click);
    key(lineKeys_, QKeySequence(Qt::Key_F3), &TFvydej::Button3Click);
    resize(900, 640);
}

void TFvydej::setHeaderKeys(bool on) {
    for (QShortcut* s : headerKeys_) s->setEnabled(on);
}

void TFvydej::setLineKeys(bool on) {
    for (QShortcut* s : lineKeys_) s->setEnabled(on);
}

// ---- keys and focus ---------------------------------------------------------------------------

void TFvydej::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ControlModifier)) {
        // Enter moves on as Tab does; on a button it presses the button.
        if (auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget()); b && isAncestorOf(b))
            b->click();
        else
            focusNextChild();
        return;
    }
    // There is no leaving without "Zpět" or the close box.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

bool TFvydej::eventFilter(QObject* watched, QEvent* event) {
    // inExit_ is set while an exit handler runs. The message boxes and setFocus calls it makes
    // cause more FocusOut events, and these pass straight through instead of starting a second
    // check.
    if (event->type() != QEvent::FocusOut || inExit_) return QDialog::eventFilter(watched, event);
    // Only a move inside the window is leaving a field; a message box or another window is not.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return QDialog::eventFilter(watched, event);
    // The widget now holding focus. Handlers compare it with the buttons that let a field be left
    // unchecked, such as the pickers and Zpět.
    QWidget* next = QApplication::focusWidget();
    inExit_ = true;
    common::guarded([&] {
        if (watched == EditICO)
            EditICOExit(next);
        else if (watched == suiDBEdit1)
            suiDBEdit1Exit(next);
        else if (watched == Edit1)
            Edit1Exit(next);
        else if (watched == DBEdit4 || watched == DBEdit5)
            DBEdit4Exit(next);
    });
    inExit_ = false;
    return QDialog::eventFilter(watched, event);
}

// ---- opening and closing ----------------------------------------------------------------------

void TFvydej::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    common::guarded([this] { FormShow(); });
}

void TFvydej::FormShow() {
    common::BusyCursor busy;
    const QString& pc = context_.workstation();
    // The address picker's query depends on internal_, and nactiCiselniky later fills partners_
    // with this same query.
    pickers_.addresses.setQuery(pickers::addressQuery(internal_));
    Label15->setVisible(internal_);
    // An internal slip labels the price N&C and keeps it read-only except on service lines. It
    // also hides the VAT rate.
    if (internal_) {
        LabelPC->setText(QStringLiteral("N&C"));
        DBEdit5->setReadOnly(true);
        LabelDPH->hide();
        DBEdit12->hide();
    }
    // The stock snapshot batch runs before the scratch tables are prepared. If it throws, server_
    // stays empty and a later save request carries a null server.
    db::runScript(context_.connection, stockSnapshotBatch(pc, context_.costCentre));
    // The scratch tables are on this server from here on.
    server_.emplace(context_.connection);
    setHeaderKeys(true);
    // Mode 'O' prepares document number_ for correction; any other mode starts a new slip.
    if (mode_ == u'O')
        PripravOprava();
    else
        PripravNovy();
    // A field takes no more than its column holds.
    common::limitToColumnWidths(header_.rows(), headerColumns_);
    common::limitToColumnWidths(lines_.rows(), {{DBEdit2, QStringLiteral("NAZEV")}});
    // Cleared so a save carries no terminal list until suiButton2Click imports one.
    terminalKey_.clear();
}

void TFvydej::PripravNovy() {
    db::Connection& c = context_.connection;
    // These statements prepare the header scratch table. It is then opened with one inserted row
    // that holds the cost centre and the current time.
    for (const QString& sql : newHeaderStatements(context_.workstation())) c.execute(sql);
    header_.open();
    header_.insert();
    header_.setValue(QStringLiteral("STREDISKO"), context_.costCentre);
    const QDateTime now = QDateTime::currentDateTime();
    // The time is rebuilt from hours, minutes and seconds, which drops the milliseconds;
    // Button4Click stamps KDY the same way.
    header_.setValue(QStringLiteral("DATUM"), QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
    for (const QString& sql : newLinesStatements(context_.workstation())) c.execute(sql);
    lines_.open();
    showHeader();
    showLines(0);
    nactiCiselniky();
    DBDateEdit1->setFocus();
}

void TFvydej::PripravOprava() {
    db::Connection& c = context_.connection;
    for (const QString& sql : correctionHeaderStatements(context_.workstation(), number_)) c.execute(sql);
    header_.open();
    // Row 0 is the prepared header of document number_, and it is put into editing at once.
    header_.edit(0);
    for (const QString& sql : correctionLinesStatements(context_.workstation(), number_)) c.execute(sql);
    // Read after both the header and the lines statements have run, and passed to saveDocument as
    // part of the save request.
    copied_ = copiedDocumentStamp(c, context_.workstation());
    lines_.open();
    showHeader();
    showLines(0);
    // A correction starts with lines, so its totals are shown at once; a new slip has none yet.
    SoucetD();
    nactiCiselniky();
    DBDateEdit1->setFocus();
}

void TFvydej::nactiCiselniky() {
    // The progress window lasts to the end of the method. processEvents at the end lets pending
    // events run before the window is destroyed.
    common::ProgressWindow progress(QStringLiteral("Výdejka - načítám číselníky"));
    progress.showNow();
    progress.setText(QStringLiteral("Výdejka - načítám adresář"));
    // partners_ is the address list that EditICOExit searches for a typed ICO.
    partners_ = context_.connection.query(pickers_.addresses.query());
    pickers_.goods.setQuery(pickers::goodsQuery(context_.costCentre));
    progress.setText(QStringLiteral("Výdejka - načítám seznam 2"));
    progress.setText(QStringLiteral("Výdejka - načítám EAN"));
    progress.setText(QStringLiteral("Výdejka - načítám FOFR"));
    const db::ResultSet fast = context_.connection.query(fastNumberListSql(context_.costCentre));
    fastNumbers_.clear();
    fastNumbers_.reserve(fast.rowCount());
    // fastNumbers_ maps each fast number in column 0 to the code in column 1. Edit1Exit swaps a
    // typed fast number for its code.
    for (int r = 0; r < fast.rowCount(); ++r) fastNumbers_.insert(fast.integer(r, 0), fast.text(r, 1));
    QCoreApplication::processEvents();
}

void TFvydej::done(int result) {
    // closeStep runs before the dialog closes, whether through accept or reject, and closed_ keeps
    // it from running twice.
    if (!closed_) common::guarded([this] { closeStep(); });
    QDialog::done(result);
}

void TFvydej::closeStep() {
    // closed_ is set first, so if the close batch throws, the destructor does not run closeStep
    // again.
    closed_ = true;
    fastNumbers_.clear();
    partners_ = {};
    pickers_.addresses.closeList();
    pickers_.goods.closeList();
    // Both shortcut sets are switched off, because they belong to this dialog, which can still
    // exist after closing.
    setHeaderKeys(false);
    setLineKeys(false);
    db::runScript(context_.connection, closeBatch(context_.workstation()));
}

bool TFvydej::discardAgreed() {
    // No question is asked when nothing changed or the slip has no lines. Header edits alone are
    // therefore dropped without asking.
    if (!changed_ || lines_.rowCount() == 0) return true;
    return messages_.show(QStringLiteral("Zahodit rozpracovaný doklad?"), MessageIcon::Question,
                          {QStringLiteral("Zahodit"), QStringLiteral("Ne")});
}

void TFvydej::closeEvent(QCloseEvent* event) {
    bool agreed = true;
    // The close box asks the same question as Zpět, and a refusal keeps the dialog open.
    common::guarded([&] { agreed = discardAgreed(); });
    if (!agreed) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFvydej::Button10Click() {
    Button9->setEnabled(true);
    reject();
}

// ---- header -------------------------------------------------------------------------------------

void TFvydej::setHeader(const QString& column, const QVariant& value) {
    // Writes are ignored while the header is in browse state, as after header_.post() in
    // Button9Click. Otherwise each write marks the slip changed.
    if (header_.state() == db::EditableTable::State::Browse) return;
    header_.setValue(column, value);
    changed_ = true;
}

void TFvydej::showHeader() {
    // showing_ keeps the dateChanged handler from writing the date back while it is being shown.
    showing_ = true;
    const auto text = [this](const char* column) { return header_.value(QLatin1String(column)).toString(); };
    const QDateTime datum = asDateTime(header_.value(QStringLiteral("DATUM")));
    // An invalid stored date leaves the date editor as it was.
    if (datum.isValid()) DBDateEdit1->setDate(datum.date());
    EditICO->setText(text("ICO"));
    DBEdit8->setText(text("NAZEVPODNI"));
    DBEdit10->setText(text("SIDLO"));
    DBEdit7->setText(text("ULICECISLO"));
    suiDBEdit1->setText(text("DIC"));
    DBEdit9->setText(text("OBJEDNAVKA"));
    DBEdit11->setText(text("ZAKAZKA"));
    suiDBEdit2->setText(text("TEXT1"));
    suiDBEdit3->setText(text("TEXT2"));
    suiDBEdit4->setText(text("TEXT3"));
    showing_ = false;
}

// Copies name, address and DIC (from kod_platce) out of one partner row. ICO is set by
// Button8Click, or is already in the field in EditICOExit.
void TFvydej::takePartner(const db::ResultSet& partners, int row) {
    for (const char* column : {"NAZEVPODNI", "SIDLO", "ULICECISLO", "PSC", "POSTA"})
        setHeader(QLatin1String(column), partners.text(row, QLatin1String(column)));
    setHeader(QStringLiteral("DIC"), partners.text(row, QStringLiteral("kod_platce")));
    const double sleva = partners.number(row, QStringLiteral("sleva"));
    // Only a positive discount shows Label20; otherwise the label stays hidden, as the caller left
    // it.
    if (sleva > 0) {
        Label20->setText(discountText(sleva));
        Label20->show();
    }
}

void TFvydej::EditICOExit(QWidget* next) {
    // Moving to the address picker or to Zpět skips the lookup, so an unknown ICO can still be
    // replaced from the picker or abandoned.
    if (next == Button8 || next == Button10) return;
    Label20->hide();
    const QString ico = EditICO->text();
    const int icoColumn = partners_.columnIndex(QStringLiteral("ICO"));
    // The first partner whose ICO matches the typed text exactly is taken. A missing ICO column or
    // no match leads to the refusal below, and focus goes back to the field.
    for (int r = 0; icoColumn >= 0 && r < partners_.rowCount(); ++r) {
        if (partners_.text(r, icoColumn) != ico) continue;
        takePartner(partners_, r);
        showHeader();
        return;
    }
    messages_.show(QStringLiteral("IČO nenalezeno."), MessageIcon::Stop);
    EditICO->setFocus();
}

void TFvydej::Button8Click() {
    Label20->hide();
    setHeaderKeys(false);
    // However the picker ends, the header keys come back only if the line panel is hidden.
    KeysBack back([this] { setHeaderKeys(!PanelRadek->isVisible()); });
    pickers::TFnabadres& picker = pickers_.addresses;
    // A cancelled picker, or one closed with no row selected, changes nothing.
    if (!picker.choose() || !picker.hasRow()) return;
    const db::ResultSet& partners = picker.list().result();
    const int row = picker.list().sourceRow(picker.list().currentRow());
    // The header is put into editing first, because setHeader ignores writes while it is in browse
    // state.
    if (header_.state() == db::EditableTable::State::Browse) header_.edit(0);
    setHeader(QStringLiteral("ICO"), partners.text(row, QStringLiteral("ICO")));
    takePartner(partners, row);
    showHeader();
    DBEdit9->setFocus();
}

void TFvydej::Button1Click() {
    setHeaderKeys(false);
    KeysBack back([this] { setHeaderKeys(!PanelRadek->isVisible()); });
    const QString ico = header_.value(QStringLiteral("ICO")).toString();
    const QString name = header_.value(QStringLiteral("NAZEVPODNI")).toString();
    pickers::TFnabzakaz& picker = pickers_.orders;
    // The order picker gets the current customer's ICO and a caption built from that ICO and the
    // company name.
    picker.setCustomer(ico, pickers::customerCaption(ico, name));
    if (!picker.choose() || !picker.hasRow()) return;
    if (header_.state() == db::EditableTable::State::Browse) header_.edit(0);
    setHeader(QStringLiteral("ZAKAZKA"), picker.text(QStringLiteral("zakazka")));
    showHeader();
    DBEdit11->setFocus();
}

// ---- lines --------------------------------------------------------------------------------------

QString TFvydej::lineText(const QString& column) const { return lines_.value(column).toString(); }

double TFvydej::lineNumber(const QString& column) const { return lines_.value(column).toDouble(); }

void TFvydej::showLines(int currentRow) {
    linesModel_->setResult(lines_.rows());
    // The wanted row is kept within the new row count: asking for row 5 of 3 rows selects row 2,
    // and with no rows nothing is selected.
    if (linesModel_->rowCount() > 0) linesModel_->setCurrentRow(qBound(0, currentRow, linesModel_->rowCount() - 1));
}

void TFvydej::showLine() {
    EditJKP->setText(lineText(QStringLiteral("JKPOV")));
    DBEdit1->setText(lineText(QStringLiteral("EAN")));
    DBEdit2->setText(lineText(QStringLiteral("NAZEV")));
    DBEdit4->setText(numberText(lines_.value(QStringLiteral("MNOZ"))));
    DBEdit3->setText(lineText(QStringLiteral("MJ")));
    DBEdit12->setText(numberText(lines_.value(QStringLiteral("DPH"))));
    DBEdit5->setText(numberText(lines_.value(QStringLiteral("PC"))));
    DBEdit6->setText(numberText(lines_.value(QStringLiteral("PCR"))));
}

void TFvydej::openPanel() {
    setHeaderKeys(false);
    // The name stays locked while the panel is open until suiButton3 unlocks it; Button5Click
    // locks it again.
    DBEdit2->setReadOnly(true);
    DBEdit2->setFocusPolicy(Qt::NoFocus);
    PanelRadek->show();
}

void TFvydej::Button2Click() {
    openPanel();
    // The new line gets the cost centre and number_ as its document number.
    lines_.insert();
    lines_.setValue(QStringLiteral("STREDISKO"), context_.costCentre);
    lines_.setValue(QStringLiteral("CISLODOKLA"), number_);
    suiButton3->hide();
    showLine();
    Edit1->clear();
    Edit1->setFocus();
    setLineKeys(true);
}

void TFvydej::ButtonOpravitClick() {
    if (linesModel_->currentRow() < 0) return;
    openPanel();
    // The grid's row is mapped to the table row before that row is edited.
    lines_.edit(linesModel_->sourceRow(linesModel_->currentRow()));
    showLine();
    Edit1->clear();
    DBEdit4->setFocus();
    setLineKeys(true);
    // Service lines (POVAHA 'P') skip the stock checks. On an internal slip only they take a typed
    // price, and only they show the T button that unlocks the name.
    const bool service = lineText(QStringLiteral("POVAHA")) == u'P';
    if (internal_) DBEdit5->setReadOnly(!service);
    suiButton3->setVisible(service);
}

bool TFvydej::refuseEntry(const QString& text) {
    messages_.show(text, MessageIcon::Stop);
    Edit1->setFocus();
    // The next scan replaces the refused code instead of being appended to it. Selected once
    // the focus change that ran this check is over: leaving the field clears a selection.
    QTimer::singleShot(0, Edit1, &QLineEdit::selectAll);
    // Always returns false.
    return false;
}

void TFvydej::Edit1Exit(QWidget* next) {
    if (!lineOpen()) return;
    // With no open line, an empty entry, or a move to the goods picker or to either Zpět, the
    // entry is left unresolved.
    if (next == Button3 || next == Button5 || next == Button10 || Edit1->text().isEmpty()) return;
    // parseEntry splits the typed text into a code and an optional quantity, and the field is
    // rewritten with the parsed text.
    const EntryCode entry = parseEntry(Edit1->text());
    Edit1->setText(entry.text);
    QString code = entry.code;
    const QString notFound = QStringLiteral("Položka nenalezena.");
    db::Connection& c = context_.connection;
    // A fast number is replaced by its code from fastNumbers_. A number that does not parse, or is
    // not listed, is refused.
    if (isFastNumber(code)) {
        bool ok = false;
        const qint64 fast = code.toLongLong(&ok);
        const auto found = ok ? fastNumbers_.constFind(fast) : fastNumbers_.cend();
        if (found == fastNumbers_.cend()) {
            refuseEntry(notFound);
            return;
        }
        code = *found;
    }
    // An EAN, typed directly or reached through a fast number, is turned into the JKPOV of the
    // first matching row.
    if (isEan(code)) {
        const db::ResultSet ean = c.query(eanSql(context_.costCentre, code));
        if (ean.rowCount() == 0) {
            refuseEntry(notFound);
            return;
        }
        code = ean.text(0, QStringLiteral("JKPOV"));
    }
    const db::ResultSet item = c.query(itemSql(context_.costCentre, code));
    // Zero rows and more than one row both count as not found.
    if (item.rowCount() != 1) {
        refuseEntry(notFound);
        return;
    }
    const QString povaha = item.text(0, QStringLiteral("POVAHA"));
    // Goods that are not services are refused here only when their stock is exactly zero.
    if (povaha != u'P' && item.number(0, QStringLiteral("ZUSTATEK")) == 0) {
        refuseEntry(QStringLiteral("Položka není na skladě"));
        return;
    }
    // lineFromItem supplies the column values of the line; its third argument depends on
    // NoOwnDescriptions.
    for (const auto& [column, value] : lineFromItem(item, internal_, context_.ownIco != NoOwnDescriptions)) lines_.setValue(column, value);
    // On an internal slip only a service's price is typed.
    if (internal_) DBEdit5->setReadOnly(povaha != u'P');
    // A quantity given in the entry is used, rounded to four places. Without one, the line keeps
    // what lineFromItem set.
    if (entry.quantity > 0) lines_.setValue(QStringLiteral("MNOZ"), common::roundTo(4, entry.quantity));
    suiButton3->setVisible(povaha == u'P');
    showLine();
    DBEdit4->setFocus();
}

std::optional<double> TFvydej::typedNumber(QLineEdit* field, int places) {
    try {
        // Callers pass 4 places for the quantity and 2 for the price.
        return common::roundTo(qint16(places), common::parseNumber(field->text()));
    } catch (const std::invalid_argument& e) {
        // parseNumber reports bad text as std::invalid_argument. Its message is shown, and the
        // caller gets no value.
        messages_.show(QString::fromUtf8(e.what()), MessageIcon::Stop);
        field->setFocus();
        // Selected once the focus change that ran this check is over, so the next keys replace it.
        QTimer::singleShot(0, field, &QLineEdit::selectAll);
        return std::nullopt;
    }
}

// Reads both quantity and price whichever of the two fields was left. Returns false when either
// does not parse, and true otherwise, even after the warnings below.
bool TFvydej::DBEdit4Exit(QWidget* next) {
    if (!lineOpen()) return true;
    // The line's "Zpět" drops the line: nothing typed in it is judged.
    if (next == Button5) return true;
    const std::optional<double> typedQuantity = typedNumber(DBEdit4, 4);
    if (!typedQuantity) return false;
    const std::optional<double> typedPrice = typedNumber(DBEdit5, 2);
    if (!typedPrice) return false;
    const double quantity = *typedQuantity;
    const double price = *typedPrice;
    lines_.setValue(QStringLiteral("MNOZ"), quantity);
    lines_.setValue(QStringLiteral("PC"), price);
    DBEdit4->setText(text::generalDecimal(quantity));
    DBEdit5->setText(text::generalDecimal(price));
    // A move to the goods picker or to the header's Zpět keeps the typed numbers but skips the
    // checks and the line totals.
    if (next == Button3 || next == Button10) return true;
    const QString povaha = lineText(QStringLiteral("POVAHA"));
    // The piece-rule and stock warnings put focus back on the quantity but do not stop the line:
    // the totals below are still computed and true is returned.
    if (breaksPieceRule(povaha, quantity)) {
        messages_.show(QStringLiteral("Položka jen na celé KS."), MessageIcon::Stop);
        DBEdit4->setFocus();
    }
    const double stock = lineNumber(QStringLiteral("ZUSTATEK"));
    if (povaha != u'P' && stock < quantity) {
        messages_.show(stockMessage(stock, lineText(QStringLiteral("MJ"))), MessageIcon::Stop);
        DBEdit4->setFocus();
    }
    // CENAR is NC times the quantity and PCR is the price times the quantity, both rounded to 2
    // places: PC 12.50 and quantity 3 give PCR 37.50.
    lines_.setValue(QStringLiteral("CENAR"), common::roundTo(2, lineNumber(QStringLiteral("NC")) * quantity));
    lines_.setValue(QStringLiteral("PCR"), common::roundTo(2, price * quantity));
    DBEdit6->setText(numberText(lines_.value(QStringLiteral("PCR"))));
    return true;
}

void TFvydej::Button4Click() {
    if (!lineOpen()) return;
    // Reached by Ctrl+Enter from a value field: that field has not been left yet.
    if (QWidget* focus = QApplication::focusWidget(); focus == DBEdit4 || focus == DBEdit5) {
        // inExit_ stops the FocusOut from any message box from running the check again. The line
        // is not posted if the check threw or refused a number.
        inExit_ = true;
        bool taken = false;
        const bool ok = common::guarded([&] { taken = DBEdit4Exit(Button4); });
        inExit_ = false;
        if (!ok || !taken) return;
    }
    // A line with no item, as after an unresolved entry, is refused, and focus goes back to the
    // entry field.
    if (lineText(QStringLiteral("JKPOV")).isEmpty()) {
        refuseEntry(QStringLiteral("Položka nenalezena."));
        return;
    }
    // A zero quantity and a zero price are each refused, with focus sent to the field concerned.
    if (lineNumber(QStringLiteral("MNOZ")) == 0) {
        messages_.show(QStringLiteral("Není vyplněno množství."), MessageIcon::Stop);
        DBEdit4->setFocus();
        return;
    }
    if (lineNumber(QStringLiteral("PC")) == 0) {
        messages_.show(QStringLiteral("Není vyplněna PC."), MessageIcon::Stop);
        DBEdit5->setFocus();
        return;
    }
    const bool added = lines_.state() == db::EditableTable::State::Insert;
    const QDateTime now = QDateTime::currentDateTime();
    lines_.setValue(QStringLiteral("KDY"), QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
    // For an added line, the row count before post() is taken as its new position; showLines
    // clamps it to the last row if it is out of range.
    const int current = added ? lines_.rowCount() : linesModel_->currentRow();
    lines_.post();
    changed_ = true;
    showLines(current);
    // Button5Click then closes the panel; the row is already posted, so there is nothing to
    // cancel.
    Button5Click();
}

void TFvydej::Button5Click() {
    if (lineOpen()) {
        // Drops the open line and shows the grid again at the current row.
        lines_.cancel();
        showLines(linesModel_->currentRow());
    }
    SoucetD();
    setLineKeys(false);
    DBEdit2->setReadOnly(true);
    DBEdit2->setFocusPolicy(Qt::NoFocus);
    PanelRadek->hide();
    setHeaderKeys(true);
}

void TFvydej::suiButton3Click() {
    DBEdit2->setReadOnly(false);
    DBEdit2->setFocusPolicy(Qt::StrongFocus);
    DBEdit2->setFocus();
}

void TFvydej::Button3Click() {
    setLineKeys(false);
    KeysBack back([this] { setLineKeys(PanelRadek->isVisible()); });
    pickers::TFnabzbozi& picker = pickers_.goods;
    picker.setWorkstation(context_.workstation());
    // The picker recalculates stock when the recalculateStock setting is 'A'.
    picker.setRecalculateStock(context_.settings.recalculateStock == u'A');
    if (!picker.choose() || !picker.hasRow()) return;
    // The chosen code goes into the entry field and is resolved when focus leaves it, just like a
    // typed code.
    Edit1->setText(picker.text(QStringLiteral("JKPOV")));
    Edit1->setFocus();
}

void TFvydej::suiButton1Click() {
    if (linesModel_->currentRow() < 0) return;
    setHeaderKeys(false);
    KeysBack back([this] { setHeaderKeys(!PanelRadek->isVisible()); });
    const int row = linesModel_->currentRow();
    if (!messages_.show(QStringLiteral("Opravdu smazat řádek?"), MessageIcon::Question,
                        {QStringLiteral("Smazat"), QStringLiteral("Ne")}))
        return;
    lines_.remove(linesModel_->sourceRow(row));
    changed_ = true;
    // showLines keeps the selection at the same index, or moves it to the new last row when the
    // last row was deleted.
    showLines(row);
    SoucetD();
}

void TFvydej::SoucetD() {
    const int current = linesModel_->currentRow();
    // Grid updates are held while the totals are recomputed; afterwards the selected row is
    // restored and focus goes to the grid.
    DBGrid1->setUpdatesEnabled(false);
    Totals totals;
    const db::ResultSet& rows = lines_.rows();
    const int dph = rows.columnIndex(QStringLiteral("DPH"));
    const int pcr = rows.columnIndex(QStringLiteral("PCR"));
    // Totals adds up PCR per VAT rate. S, N and V are its three sums, and total() is their total,
    // as the tooltip on EditSoucetC says.
    for (int r = 0; r < rows.rowCount(); ++r) totals.add(int(rows.integer(r, dph)), rows.number(r, pcr));
    EditSoucetC->setText(totalText(totals.total()));
    EditSoucetN->setText(totalText(totals.n));
    EditSoucetV->setText(totalText(totals.v));
    EditSoucetS->setText(totalText(totals.s));
    // As the invoice will compute it, so the two never differ by a heller.
    EditCelkemDPH->setText(totalText(invoicing::totalWithVat(rows, DBDateEdit1->date().year())));
    if (current >= 0 && current < linesModel_->rowCount()) linesModel_->setCurrentRow(current);
    DBGrid1->setUpdatesEnabled(true);
    DBGrid1->setFocus();
}

// ---- saving and terminal lists --------------------------------------------------------------------

void TFvydej::Button9Click() {
    // A non-empty refusal from laterYearRefusal stops the save before anything is posted.
    if (const QString refusal = common::laterYearRefusal(QStringLiteral("Datum"), DBDateEdit1->date()); !refusal.isEmpty()) {
        messages_.show(refusal, MessageIcon::Stop, {QStringLiteral("Zpět")});
        DBDateEdit1->setFocus();
        return;
    }
    // Disabled for the rest of the save so it cannot run twice; each path that lets the user try
    // again enables it.
    Button9->setEnabled(false);
    // The header is posted so its stored DATUM can be read; each refusal below puts it back into
    // editing.
    header_.post();
    const db::ResultSet closed = context_.connection.query(closedPeriodSql());
    // The closed month is the first column of the first row, and it is compared with the slip's
    // month as yyyyMM text.
    const QString closedMonth = closed.rowCount() > 0 ? closed.text(0, 0) : QString();
    const QString month = header_.rows().dateTime(0, QStringLiteral("DATUM")).toString(QStringLiteral("yyyyMM"));
    if (inClosedPeriod(closedMonth, month)) {
        messages_.show(QStringLiteral("Datum DPH je v již uzavřeném ÚO!"), MessageIcon::Stop, {QStringLiteral("Zpět")});
        header_.edit(0);
        DBDateEdit1->setFocus();
        Button9->setEnabled(true);
        return;
    }
    const QString invoice = header_.rows().text(0, QStringLiteral("CISLOFAKT")).trimmed();
    // The invoice is made again from the saved lines; one it could not make must not leave
    // the document and its invoice disagreeing.
    if (const QString unknown = invoicing::unknownRateText(lines_.rows(), DBDateEdit1->date().year());
        !invoice.isEmpty() && !unknown.isEmpty()) {
        messages_.show(unknown + QStringLiteral(" Doklad má fakturu %1, oprava nebyla uložena.").arg(invoice), MessageIcon::Stop,
                       {QStringLiteral("Zpět")});
        header_.edit(0);
        Button9->setEnabled(true);
        return;
    }
    // The tables are closed while the batch runs; a save that wrote nothing opens them again.
    linesModel_->setResult({});
    SaveRequest request{context_.workstation(), context_.costCentre, mode_,   number_,
                        internal_,              terminalKey_,        copied_, server_ ? &*server_ : nullptr};
    // saveDocument can change number_ through the callback, and before lets a failed save restore
    // it.
    const qint64 before = number_;
    SaveResult saved;
    try {
        saved = saveDocument(context_.connection, request, [this](qint64 n) { number_ = n; });
    } catch (const db::ChangedMeanwhile&) {
        // Nothing was written; what the user typed stays on screen, but it cannot be saved over
        // the other workstation's change.
        showLines(0);
        // Button9 stays disabled here, so only Zpět is left, as the message says.
        messages_.show(QStringLiteral("Doklad %1 mezitím změnila jiná stanice (opravila ho nebo vystavila jeho fakturu). "
                                      "Oprava nebyla uložena. Zavřete okno tlačítkem Zpět a doklad otevřete znovu.")
                           .arg(number_),
                       MessageIcon::Stop);
        return;
    } catch (const db::NotStored& notStored) {
        // Rolled back, or not committed after all: nothing was written and the scratch tables
        // are whole, so the same save may go again.
        number_ = before;
        header_.open();
        header_.edit(0);
        lines_.open();
        showLines(0);
        messages_.show(notStored.message(), MessageIcon::Stop);
        Button9->setEnabled(true);
        return;
    }
    // The save went through even though the server's answer was lost, and the user is told the
    // stored number.
    if (saved.answerLost)
        messages_.show(QStringLiteral("Spojení se serverem se při ukládání přerušilo, doklad %1 ale byl uložen.").arg(saved.number),
                       MessageIcon::Information);
    // Cleared once the save has succeeded.
    terminalKey_.clear();
    if (!invoice.isEmpty()) {
        bool ok = false;
        // CISLOFAKT must be a whole number. Otherwise the exception ends the handler after the
        // document is stored and before the window closes.
        const qint64 invoiceNumber = invoice.toLongLong(&ok);
        if (!ok) throw std::invalid_argument(QStringLiteral("'%1' není platné celé číslo").arg(invoice).toStdString());
        // The invoice of the saved document is made again in a modal dialog before this one
        // closes.
        invoicing::TFvytfakt rewrite(context_, invoiceNumber, this);
        rewrite.exec();
    }
    // Closes without asking the discard question.
    Button10Click();
}

void TFvydej::suiButton2Click() {
    setHeaderKeys(false);
    KeysBack back([this] { setHeaderKeys(!PanelRadek->isVisible()); });
    // Cleared first, so a cancelled or failed import leaves no terminal key for the next save.
    terminalKey_.clear();
    TFterm lists(context_.connection, context_.costCentre, this);
    // The import runs only when the list dialog is accepted, and its selected customer becomes the
    // list key.
    if (lists.exec() != QDialog::Accepted) return;
    const QString key = lists.currentCustomer();
    // The grid's rows are released while the batch runs, as in Button9Click.
    linesModel_->setResult({});
    const QStringList batch = terminalImportBatch(context_.workstation(), context_.costCentre, key, internal_);
    // The batch is written to the trace file before it runs.
    common::writeTrace(QStringLiteral("a4.txt"), batch);
    try {
        db::runScript(context_.connection, batch);
    } catch (...) {
        // After a failed batch the lines and totals are still reloaded, so the grid shows the
        // table as it is, and then the error is rethrown.
        lines_.open();
        showLines(0);
        SoucetD();
        throw;
    }
    // terminalKey_ goes into the next save request.
    terminalKey_ = key;
    changed_ = true;
    lines_.open();
    showLines(0);
    SoucetD();
}

} // namespace dorvik::issue
