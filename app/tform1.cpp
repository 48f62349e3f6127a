/*
 * The program's main window lists issue documents of one cost centre by kind (DL, FA, VP) and
 * year, shows the current document's lines below, and opens the editors, reports, printing, export
 * and version check from its menus. Nothing is read or connected until the window is first shown:
 * FormShow then reads the settings, claims the workstation, opens the connection and loads the DL
 * list. Every mode button, year change, cost centre change and return from an editor goes through
 * loadList, which refetches the own IČO and the document list; a change of current row refetches
 * the lines. The connection, settings, cost centre, own IČO and current row reach other windows
 * through context().
 */
#include "app/tform1.h"

#include "app/costcentredialog.h"
#include "app/programinfo.h"
#include "app/versioncheck.h"
#include "common/dailymarker.h"
#include "common/errordisplay.h"
#include "common/formstorage.h"
#include "common/gridmodel.h"
#include "common/gridview.h"
#include "common/installation.h"
#include "common/progresswindow.h"
#include "common/routines.h"
#include "invoicing/documentprint.h"
#include "invoicing/tfvytfakt.h"
#include "receipts/tfneouct.h"
#include "receipts/tfodpis.h"
#include "receipts/tftrzby1.h"
#include "reporting/screens/reportrunner.h"
#include "reports/tfsest1.h"
#include "reports/tfsest5.h"
#include "reports/tfsest3.h"
#include "reports/tfsest4.h"
#include "reports/tfsest6.h"
#include "text/displayformat.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace dorvik::app {
namespace {

using common::GridColumn;

// Settings group under which the chosen year index is kept between runs.
const QString formSection = QStringLiteral("TForm1");

// Columns of the document grid in display order; reloadAndLocate finds documents in this model by
// the CISLODOKLA name.
QList<GridColumn> documentColumns() {
    return {
        {"CISLODOKLA", "Číslo dokladu", 90, {}}, {"STREDISKO", "Středisko", 60, {}},
        {"DATUM", "Datum", 150, {}},             {"CISLOFAKT", "Faktura", 80, {}},
        {"ZAKAZKA", "Zakázka", 80, {}},          {"OBJEDNAVKA", "Objednávka", 80, {}},
        {"KODPAR", {}, 60, {}},                  {"ICO", "IČO", 70, {}},
        {"NAZEVPODNI", "Název podniku", 200, {}}, {"SIDLO", "Sídlo", 120, {}},
        {"ULICECISLO", "Ulice, číslo", 140, {}}, {"PSC", "PSČ", 50, {}},
        {"POSTA", "Pošta", 120, {}},             {"DIC", "DIČ", 90, {}},
        {"VNITRO", "Vnitro příjem", 80, {}},
    };
}

// Only the quantity and the two price columns get a display format.
QList<GridColumn> lineColumns() {
    return {
        {"JKPOV", "JKP", 110, {}},
        {"NAZEV", "Název", 260, {}},
        {"MNOZ", "Množství", 80, text::QuantityFormat},
        {"MJ", {}, 35, {}},
        {"PC", "Cena", 90, text::MoneyFormat},
        {"PCR", "Celkem řádek", 100, text::MoneyFormat},
        {"DPH", {}, 40, {}},
        {"VYDEJKA", {}, 70, {}},
    };
}

QLabel* boldLabel(const QString& text, const QString& name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// Builds the widgets only; the settings file and the database are first touched in FormShow, after
// the window is shown.
TForm1::TForm1(QString settingsPath, QWidget* parent)
    : QMainWindow(parent),
      settingsPath_(std::move(settingsPath)),
      documents_(new common::GridModel(this)),
      lines_(new common::GridModel(this)),
      report_(std::make_unique<reporting::ReportRunner>(this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Dorvik"));

    documents_->setColumns(documentColumns());
    lines_->setColumns(lineColumns());
    // Only the document grid gets column search.
    DBGrid1 = new common::GridView(documents_);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Doklady"));
    DBGrid1->applyColumnWidths();
    DBGrid1->enableColumnSearch();
    DBGrid2 = new common::GridView(lines_);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setAccessibleName(QStringLiteral("Řádky dokladu"));
    DBGrid2->applyColumnWidths();

    auto* linesPanel = new QWidget;
    linesPanel->setObjectName(QStringLiteral("Panel2"));
    auto* linesLayout = new QVBoxLayout(linesPanel);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    linesLayout->setSpacing(0);
    auto* linesCaption = boldLabel(QStringLiteral("Řádky dokladu"), QStringLiteral("LabelRadky"));
    linesCaption->setAlignment(Qt::AlignCenter);
    linesCaption->setAutoFillBackground(true);
    linesCaption->setBackgroundRole(QPalette::Mid);
    linesCaption->setMargin(3);
    linesLayout->addWidget(linesCaption);
    linesLayout->addWidget(DBGrid2);

    splitter_ = new QSplitter(Qt::Vertical);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    splitter_->addWidget(DBGrid1);
    splitter_->addWidget(linesPanel);
    splitter_->setChildrenCollapsible(false);

    auto* bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("Panel1"));
    buildBottomPanel(bottom);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter_, 1);
    layout->addWidget(bottom);
    setCentralWidget(central);
    buildMenu();

    // The 625 pixels of client height exclude the menu bar, so its height is added on top; the
    // height left above the bottom panel is split 44 to 56 between documents and lines. With a
    // 40-pixel panel, 585 splits into 257 and 328.
    const int menuHeight = menuBar()->sizeHint().height();
    resize(952, 625 + menuHeight);
    const int listArea = 625 - bottom->sizeHint().height();
    splitter_->setSizes({listArea * 44 / 100, listArea - listArea * 44 / 100});

    // A new current document reloads its lines; a double click on a document opens it for
    // correction exactly like Ctrl+O.
    connect(documents_, &common::GridModel::currentRowChanged, this, [this] { common::guarded([this] { currentDocumentChanged(); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, common::guard(this, &TForm1::OpravitDokladClick));
}

TForm1::~TForm1() = default;

void TForm1::buildBottomPanel(QWidget* panel) {
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 6, 8, 6);
    auto* Label3 = boldLabel(QStringLiteral("&Rok"), QStringLiteral("Label3"));
    suiComboBoxRok = new QComboBox;
    suiComboBoxRok->setObjectName(QStringLiteral("suiComboBoxRok"));
    // The year entries are fixed when the window is built; restoreYear picks the saved index
    // later, on the first show.
    suiComboBoxRok->addItems(yearEntries(QDate::currentDate().year()));
    suiComboBoxRok->setMaxVisibleItems(11);
    Label3->setBuddy(suiComboBoxRok);
    ButtonDL = new QPushButton(QStringLiteral("DL"));
    ButtonFA = new QPushButton(QStringLiteral("FA"));
    ButtonVP = new QPushButton(QStringLiteral("VP"));
    ButtonDL->setObjectName(QStringLiteral("ButtonDL"));
    ButtonFA->setObjectName(QStringLiteral("ButtonFA"));
    ButtonVP->setObjectName(QStringLiteral("ButtonVP"));
    auto* Label2 = boldLabel(QStringLiteral("Středisko"), QStringLiteral("Label2"));
    Label1 = boldLabel(QString(), QStringLiteral("Label1"));
    Label1->setAccessibleName(QStringLiteral("Středisko"));
    Label1->setMinimumWidth(60);
    row->addWidget(Label3);
    row->addWidget(suiComboBoxRok);
    row->addSpacing(24);
    row->addWidget(ButtonDL);
    row->addWidget(ButtonFA);
    row->addWidget(ButtonVP);
    row->addSpacing(24);
    row->addWidget(Label2);
    row->addWidget(Label1);
    row->addStretch();

    // A year change reloads the list; restoreYear blocks this signal so that restoring does not
    // query before the connection is open.
    connect(suiComboBoxRok, &QComboBox::currentIndexChanged, this, common::guard(this, &TForm1::suiComboBoxRokChange));
    connect(ButtonDL, &QPushButton::clicked, this, common::guard(this, &TForm1::ButtonDLClick));
    connect(ButtonFA, &QPushButton::clicked, this, common::guard(this, &TForm1::ButtonFAClick));
    connect(ButtonVP, &QPushButton::clicked, this, common::guard(this, &TForm1::ButtonVPClick));
}

void TForm1::buildMenu() {
    QMenu* main = menuBar()->addMenu(QStringLiteral("&Hlavní nabídka"));
    NovyDoklad = main->addAction(QStringLiteral("&Nový doklad"), QKeySequence(QStringLiteral("Ctrl+N")));
    OpravitDoklad = main->addAction(QStringLiteral("&Opravit doklad"), QKeySequence(QStringLiteral("Ctrl+O")));
    TiskDokladu = main->addAction(QStringLiteral("&Tisk dokladu"), QKeySequence(QStringLiteral("Ctrl+T")));
    main->addSeparator();
    GeneraceFaktury = main->addAction(QStringLiteral("&Generace faktury"), QKeySequence(QStringLiteral("Ctrl+G")));
    TiskFaktury = main->addAction(QStringLiteral("Tisk &faktury"), QKeySequence(QStringLiteral("Ctrl+F")));
    ExportIsdoc = main->addAction(QStringLiteral("Export &ISDOC…"));
    NovyDoklad->setObjectName(QStringLiteral("NovyDoklad"));
    OpravitDoklad->setObjectName(QStringLiteral("OpravitDoklad"));
    TiskDokladu->setObjectName(QStringLiteral("TiskDokladu"));
    GeneraceFaktury->setObjectName(QStringLiteral("GeneraceFaktury"));
    TiskFaktury->setObjectName(QStringLiteral("TiskFaktury"));
    ExportIsdoc->setObjectName(QStringLiteral("ExportIsdoc"));
    connect(NovyDoklad, &QAction::triggered, this, common::guard(this, &TForm1::NovyDokladClick));
    connect(OpravitDoklad, &QAction::triggered, this, common::guard(this, &TForm1::OpravitDokladClick));
    connect(TiskDokladu, &QAction::triggered, this, common::guard(this, &TForm1::TiskDokladuClick));
    connect(TiskFaktury, &QAction::triggered, this, common::guard(this, &TForm1::TiskFakturyClick));
    connect(ExportIsdoc, &QAction::triggered, this, common::guard(this, &TForm1::ExportIsdocClick));
    connect(GeneraceFaktury, &QAction::triggered, this, common::guard(this, &TForm1::GeneraceFakturyClick));

    QMenu* writeOff = menuBar()->addMenu(QStringLiteral("&Odpis"));
    QAction* receiptWriteOff = writeOff->addAction(QStringLiteral("&Odpis účtenek"));
    receiptWriteOff->setObjectName(QStringLiteral("OdpisUctenek"));
    connect(receiptWriteOff, &QAction::triggered, this, common::guard(this, &TForm1::OdpisUctenekClick));
    writeOff->addSeparator();
    QAction* unwritten = writeOff->addAction(QStringLiteral("&Neodepsané účtenky"));
    unwritten->setObjectName(QStringLiteral("NeodepsaneUctenky"));
    connect(unwritten, &QAction::triggered, this, common::guard(this, &TForm1::NeodepsaneUctenkyClick));

    QMenu* reports = menuBar()->addMenu(QStringLiteral("&Sestavy"));
    QAction* warehouse = reports->addAction(QStringLiteral("&Sklad"));
    warehouse->setObjectName(QStringLiteral("SestavySklad"));
    connect(warehouse, &QAction::triggered, this, common::guard(this, &TForm1::SestavySkladClick));
    QAction* inventory = reports->addAction(QStringLiteral("&Inventura, terminál"));
    inventory->setObjectName(QStringLiteral("SestavyInventura"));
    connect(inventory, &QAction::triggered, this, common::guard(this, &TForm1::SestavyInventuraClick));
    QAction* issueReports = reports->addAction(QStringLiteral("&Výdejky"));
    issueReports->setObjectName(QStringLiteral("SestavyVydejky"));
    connect(issueReports, &QAction::triggered, this, common::guard(this, &TForm1::SestavyVydejkyClick));
    QAction* invoiceReports = reports->addAction(QStringLiteral("&Faktury"));
    invoiceReports->setObjectName(QStringLiteral("SestavyFaktury"));
    connect(invoiceReports, &QAction::triggered, this, common::guard(this, &TForm1::SestavyFakturyClick));
    QAction* orderReports = reports->addAction(QStringLiteral("&Zakázky"));
    orderReports->setObjectName(QStringLiteral("SestavyZakazky"));
    connect(orderReports, &QAction::triggered, this, common::guard(this, &TForm1::SestavyZakazkyClick));
    QAction* revenue = reports->addAction(QStringLiteral("&Tržby účtenky"));
    revenue->setObjectName(QStringLiteral("SestavyTrzby"));
    connect(revenue, &QAction::triggered, this, common::guard(this, &TForm1::SestavyTrzbyClick));

    MenuCentrum = menuBar()->addMenu(QStringLiteral("&Centrum"));
    MenuCentrum->setObjectName(QStringLiteral("MenuCentrum"));
    QAction* centre = MenuCentrum->addAction(QStringLiteral("&Středisko"));
    centre->setObjectName(QStringLiteral("Stredisko"));
    connect(centre, &QAction::triggered, this, common::guard(this, &TForm1::StrediskoClick));

    QMenu* service = menuBar()->addMenu(QStringLiteral("S&ervis"));
    QAction* addresses = service->addAction(QStringLiteral("&Adresář"));
    addresses->setObjectName(QStringLiteral("Adresar"));
    connect(addresses, &QAction::triggered, this, common::guard(this, &TForm1::AdresarClick));
    QAction* orders = service->addAction(QStringLiteral("&Zakázky"));
    orders->setObjectName(QStringLiteral("Zakazky"));
    connect(orders, &QAction::triggered, this, common::guard(this, &TForm1::ZakazkyClick));
    QAction* cards = service->addAction(QStringLiteral("Zákaznické &karty"));
    cards->setObjectName(QStringLiteral("ZakaznickeKarty"));
    connect(cards, &QAction::triggered, this, common::guard(this, &TForm1::ZakaznickeKartyClick));
    service->addSeparator();
    QAction* manual = service->addAction(QStringLiteral("&Dokumentace"));
    manual->setObjectName(QStringLiteral("Dokumentace"));
    connect(manual, &QAction::triggered, this, common::guard(this, &TForm1::DokumentaceClick));
    QAction* about = service->addAction(QStringLiteral("O &programu"));
    about->setObjectName(QStringLiteral("OProgramu"));
    // Unlike most items, "O programu" is connected without common::guard and needs no database.
    connect(about, &QAction::triggered, this, [this] { messages_.show(installationText(), common::MessageIcon::Information); });
    KontrolaVerzeSeparator = service->addSeparator();
    KontrolaVerze = service->addAction(QStringLiteral("Kontrola nové &verze"));
    KontrolaVerze->setObjectName(QStringLiteral("KontrolaVerze"));
    connect(KontrolaVerze, &QAction::triggered, this, common::guard(this, &TForm1::KontrolaVerzeClick));

    QMenu* end = menuBar()->addMenu(QStringLiteral("&Konec"));
    QAction* really = end->addAction(QStringLiteral("&Opravdu"));
    really->setObjectName(QStringLiteral("Opravdu"));
    // Closing goes through closeEvent, which saves the year and closes the connection.
    connect(really, &QAction::triggered, this, &QWidget::close);
}

void TForm1::OdpisUctenekClick() {
    // Each receipt and report window is built from context() and runs modally; it is destroyed
    // when the handler returns.
    receipts::TFodpis window(context(), this);
    window.exec();
}

void TForm1::NeodepsaneUctenkyClick() {
    receipts::TFneouct window(context(), this);
    window.exec();
}

void TForm1::SestavyTrzbyClick() {
    receipts::TFtrzby1 window(context(), this);
    window.exec();
}

void TForm1::SestavySkladClick() {
    reports::TFsest1 window(context(), this);
    window.exec();
}

void TForm1::SestavyInventuraClick() {
    reports::TFsest5 window(context(), this);
    window.exec();
}

void TForm1::SestavyVydejkyClick() {
    reports::TFsest3 window(context(), this);
    window.exec();
}

void TForm1::SestavyFakturyClick() {
    reports::TFsest4 window(context(), this);
    window.exec();
}

void TForm1::SestavyZakazkyClick() {
    reports::TFsest6 window(context(), this);
    window.exec();
}

// Centre mode is read back from the menu's enabled state, which FormShow sets when the settings'
// centrumMode is "A".
bool TForm1::centrumMode() const {
    return MenuCentrum->isEnabled();
}

// The model's current row is a view position; sourceRow maps it to the row of the result set,
// which the result lookups in this window need.
int TForm1::currentDocumentRow() const {
    const int row = documents_->currentRow();
    return row < 0 ? -1 : documents_->sourceRow(row);
}

common::RegisterContext TForm1::context() {
    return {connection_, settings_, costCentre_, ownIco_, centrumMode(), documents_->result(), currentDocumentRow()};
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Show events can arrive more than once; only the first restores the year and schedules
    // FormShow.
    if (shown_) return;
    shown_ = true;
    restoreYear();
    // Run once the window is up, so the register is on screen before the connection is tried.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

// The year is saved before the connection closes, and the event is always accepted, so closing is
// never refused here.
void TForm1::closeEvent(QCloseEvent* event) {
    saveYear();
    connection_.close();
    event->accept();
}

void TForm1::FormShow() {
    // Any earlier connection is closed first, so a repeated FormShow starts again from the
    // settings file.
    connection_.close();
    settings_ = common::readStartupSettings(settingsPath_);
    if (const QString refusal = common::workstationNumberRefusal(settings_, settingsPath_); !refusal.isEmpty()) {
        // The number names the tables the program drops; nothing may reach the server with it.
        showOnScreen();
        messages_.show(refusal, common::MessageIcon::Stop);
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    // The connection gets its settings before it is opened below; the cost centre starts as the
    // one in the settings and may later be changed through the Centrum menu.
    connection_.setSettings(settings_.connectionSettings());
    costCentre_ = settings_.costCentre;
    MenuCentrum->setEnabled(settings_.centrumMode == QLatin1String("A"));
    // Only "X" hides the version check item; "A" additionally checks at start in
    // versionCheckAtStart.
    if (settings_.versionTestMode == QLatin1String("X")) {
        KontrolaVerzeSeparator->setVisible(false);
        KontrolaVerze->setVisible(false);
    }
    // Painted before the version check and the connection attempt, both of which can take long.
    showOnScreen();
    common::guarded([this] {
        versionCheckAtStart();
        try {
            // The workstation is claimed before the connection opens; when it is already in use
            // the window closes without loading anything.
            connection_.claimWorkstation(settings_.workstation);
            connection_.open();
        } catch (const db::WorkstationInUse& inUse) {
            // Two copies on one workstation number would share their scratch tables.
            messages_.show(inUse.message(), common::MessageIcon::Stop);
            QTimer::singleShot(0, this, &QWidget::close);
            return;
        }
        Label1->setText(costCentre_);
        // The label and the first list load wait for the open connection, and every start begins
        // in DL mode.
        ButtonDLClick();
    });
}

// Pumps events in 50 ms slices until the native window is exposed or two seconds have passed, then
// paints at once; without a native window it only repaints.
void TForm1::showOnScreen() {
    QWindow* window = windowHandle();
    QElapsedTimer waited;
    waited.start();
    while (window && !window->isExposed() && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    repaint();
}

void TForm1::selectMode(RegisterMode mode) {
    mode_ = mode;
    // Everything is first re-enabled, then each mode turns off its own button and what does not
    // apply: FA has no new document or invoice generation, DL no invoice print or ISDOC export, VP
    // none of those three.
    for (QPushButton* b : {ButtonDL, ButtonFA, ButtonVP}) b->setEnabled(true);
    for (QAction* a : {NovyDoklad, OpravitDoklad, GeneraceFaktury, TiskFaktury, ExportIsdoc}) a->setEnabled(true);
    switch (mode) {
    case RegisterMode::DL:
        ButtonDL->setEnabled(false);
        TiskFaktury->setEnabled(false);
        ExportIsdoc->setEnabled(false);
        break;
    case RegisterMode::FA:
        ButtonFA->setEnabled(false);
        NovyDoklad->setEnabled(false);
        GeneraceFaktury->setEnabled(false);
        break;
    case RegisterMode::VP:
        ButtonVP->setEnabled(false);
        GeneraceFaktury->setEnabled(false);
        TiskFaktury->setEnabled(false);
        ExportIsdoc->setEnabled(false);
        break;
    }
    loadList();
}

void TForm1::suiComboBoxRokChange() {
    loadList();
}

void TForm1::loadList() {
    common::BusyCursor busy;
    // The own IČO is refetched on each load, so a cost centre change updates it; a centre missing
    // from strediska leaves it empty.
    const db::ResultSet centre = connection_.query(ownIcoSql(costCentre_));
    ownIco_ = centre.rowCount() > 0 ? centre.text(0, QStringLiteral("ico")) : QString();
    // Index 0 is "Vše" and goes in as an empty year, so no year condition is added.
    const QString year = suiComboBoxRok->currentIndex() > 0 ? suiComboBoxRok->currentText() : QString();
    documents_->setResult(connection_.query(documentListSql(costCentre_, year, mode_)));
    // An empty list also clears the lines, so lines of a document no longer listed are not left on
    // screen.
    if (documents_->rowCount() == 0) lines_->setResult(db::ResultSet());
}

void TForm1::currentDocumentChanged() {
    const int row = currentDocumentRow();
    if (row < 0) {
        lines_->setResult(db::ResultSet());
        return;
    }
    const db::ResultSet& list = documents_->result();
    // Outside FA, invoice generation is allowed only for a document whose vnitro is 0 or less; in
    // FA it stays off as selectMode left it.
    if (mode_ != RegisterMode::FA) GeneraceFaktury->setEnabled(list.integer(row, QStringLiteral("vnitro")) <= 0);
    lines_->setResult(connection_.query(lineListSql(list.integer(row, QStringLiteral("cislodokla")))));
}

void TForm1::NovyDokladClick() {
    // FA has no new document; the check holds even when the handler is called directly rather than
    // through the disabled action.
    if (mode_ == RegisterMode::FA) return;
    openEditor(newDocumentRequest(mode_, settings_.terminal));
}

void TForm1::OpravitDokladClick() {
    const int row = currentDocumentRow();
    if (row < 0) return;
    const db::ResultSet& list = documents_->result();
    // Either posting date after 1999-11-11 blocks the correction, and the editor is not opened.
    if (isPosted(list.date(row, list.columnIndex(QStringLiteral("datumzauct"))),
                 list.date(row, list.columnIndex(QStringLiteral("datumzaucf"))))) {
        messages_.show(QStringLiteral("Doklad nelze opravit. Je již zaúčtován."), common::MessageIcon::Stop);
        return;
    }
    openEditor(correctionRequest(list.integer(row, QStringLiteral("cislodokla")), list.integer(row, QStringLiteral("vnitro")),
                                 settings_.terminal));
}

void TForm1::openEditor(const EditorRequest& request) {
    // Without an editorOpener set, new and correction do nothing; the number it returns, 0 when
    // nothing was saved, is the document reloadAndLocate tries to show.
    if (!editorOpener) return;
    reloadAndLocate(editorOpener(request));
}

void TForm1::openMasterData(MasterDataWindow window) {
    if (masterDataOpener) masterDataOpener(window);
}

void TForm1::GeneraceFakturyClick() {
    const int row = currentDocumentRow();
    if (row < 0) return;
    // The number is read before the invoice window runs, and the inner block destroys that window
    // before the list is reloaded and the register returns to this document.
    const qint64 document = documents_->result().integer(row, QStringLiteral("cislodokla"));
    {
        invoicing::TFvytfakt window(context(), 0, this, settingsPath_);
        window.exec();
    }
    reloadAndLocate(document);
}

void TForm1::TiskDokladuClick() {
    const int row = currentDocumentRow();
    if (row < 0) return;
    // The document number goes to printing as text, with the delivery note layout from the
    // settings.
    invoicing::printIssueDocument(connection_, *report_, documents_->result().text(row, QStringLiteral("cislodokla")),
                                  settings_.deliveryNoteLayout);
}

void TForm1::TiskFakturyClick() {
    const int row = currentDocumentRow();
    if (row < 0) return;
    const db::ResultSet& list = documents_->result();
    // The invoice is printed by its invoice number and cost centre, with the workstation number
    // from the settings.
    invoicing::printInvoice(connection_, *report_, settings_.workstation, list.text(row, QStringLiteral("cislofakt")),
                            list.text(row, QStringLiteral("stredisko")));
}

void TForm1::ExportIsdocClick() {
    const int row = currentDocumentRow();
    if (row < 0) return;
    const db::ResultSet& list = documents_->result();
    const QString path = invoicing::exportInvoiceIsdoc(connection_, this, list.text(row, QStringLiteral("cislofakt")),
                                                       list.text(row, QStringLiteral("stredisko")));
    // An empty path means no file was written, and no message is shown.
    if (!path.isEmpty())
        messages_.show(QStringLiteral("Faktura je uložena v souboru %1.").arg(QDir::toNativeSeparators(path)), common::MessageIcon::Information);
}

void TForm1::reloadAndLocate(qint64 documentNumber) {
    // The row index alone would land on whichever document now holds it; the register stays
    // on the document it was on when that one is still listed.
    const int before = currentDocumentRow();
    const qint64 beforeDocument = before >= 0 ? documents_->result().integer(before, QStringLiteral("cislodokla")) : 0;
    loadList();
    // Example: after the editor saves document 120 the list reloads and moves to 120; when it
    // returns 0, the register goes back to the document that was current, and if neither is listed
    // it stays where the reload left it.
    if (documents_->locate(QStringLiteral("CISLODOKLA"), documentNumber) < 0 && beforeDocument != 0)
        documents_->locate(QStringLiteral("CISLODOKLA"), beforeDocument);
}

void TForm1::StrediskoClick() {
    // exec's result is not checked: the centre the dialog reports becomes current, and the label,
    // own IČO and list are refreshed in every case.
    const db::ResultSet rs = connection_.query(QStringLiteral("select stredisko from strediska\n order by stredisko"));
    QStringList centres;
    for (int r = 0; r < rs.rowCount(); ++r) centres << rs.text(r, 0);
    CostCentreDialog dialog(centres, costCentre_, this);
    dialog.exec();
    costCentre_ = dialog.centre();
    Label1->setText(costCentre_);
    loadList();
}

void TForm1::DokumentaceClick() {
    // The manual is looked for in the current working directory, not beside the settings file.
    common::openDocument(QDir::current().absoluteFilePath(QStringLiteral("velmo.pdf")));
}

void TForm1::versionCheckAtStart() {
    // The start check runs only when versionTestMode is "A" and common::startedToday reports false
    // for "dorvik".
    if (settings_.versionTestMode != QLatin1String("A")) return;
    if (common::startedToday(QStringLiteral("dorvik"))) return;
    runVersionCheck(false);
}

void TForm1::runVersionCheck(bool reportConnectionError) {
    // Without an address there is nothing to connect to: say what is missing, not that a connection failed.
    if (settings_.updateAddress.trimmed().isEmpty()) {
        if (reportConnectionError)
            messages_.show(QStringLiteral("Adresa aktualizací není nastavena (velmo.ini, adresaVerze)."), common::MessageIcon::Information);
        return;
    }
    // A copy the system's package installed is the package manager's to update: nothing is
    // fetched or run, and the version file and log go to the user's own folder.
    const bool packaged = common::installedFromPackage();
    // An unpackaged copy keeps the version file next to its settings file; a packaged one uses the
    // user's configuration folder, created here if missing.
    const QString folder = packaged ? common::userConfigFolder() : QFileInfo(settingsPath_).absolutePath() + u'/';
    if (packaged) QDir().mkpath(folder);
    const UpdateSource source{settings_.updateAddress, folder};
    VersionCheckResult result;
    {
        // The progress window exists only for the check; leaving the block closes it before any
        // message appears.
        common::ProgressWindow progress(QStringLiteral("Velmo - kontrola nové verze"));
        progress.showNow();
        // The last argument is false for a packaged copy.
        result = checkVersion(source, QStringLiteral("dorodozir"), programFileName(), !packaged);
    }
    switch (result) {
    case VersionCheckResult::NewVersion:
        if (packaged) {
            messages_.show(QStringLiteral("Je zveřejněna nová verze programu. Nainstaluje ji správce balíčků systému "
                                          "(například apt upgrade), ne Dorvik sám."),
                           common::MessageIcon::Information);
            break;
        }
        messages_.show(QStringLiteral("Nyní bude aktualizován program Dizidir.\nBude proveden restart programu!"),
                       common::MessageIcon::Information);
        QCoreApplication::processEvents();
        // The installer is started from the same folder the check used, and the window then closes
        // so it can replace the program.
        common::startProgram(source.folder + installerFileName(QStringLiteral("dorodozir")), {}, false);
        // Queued, so that the program also ends when this runs before the event loop.
        QTimer::singleShot(0, this, &QWidget::close);
        break;
    case VersionCheckResult::NoNewVersion:
        messages_.show(QStringLiteral("Není nová verze."), common::MessageIcon::Information);
        break;
    case VersionCheckResult::ConnectionError:
        // At start a failed check stays silent: the user did not ask for it.
        if (reportConnectionError) messages_.show(QStringLiteral("Chyba připojení."), common::MessageIcon::Stop);
        break;
    }
}

void TForm1::restoreYear() {
    // The stored index falls back to the current one; an index out of range, such as a saved 12
    // when the list now has fewer entries, is ignored. The signal blocker keeps this change from
    // loading the list before FormShow opens the connection.
    const int index = common::FormStorage().readInt(formSection, QStringLiteral("suiComboBoxRok_ItemIndex"), suiComboBoxRok->currentIndex());
    if (index < 0 || index >= suiComboBoxRok->count()) return;
    const QSignalBlocker quiet(suiComboBoxRok);
    suiComboBoxRok->setCurrentIndex(index);
}

void TForm1::saveYear() {
    // The index is stored, not the year, so after the year turns the same saved index names a
    // different year, with index 1 still the current one.
    common::FormStorage().write(formSection, QStringLiteral("suiComboBoxRok_ItemIndex"), suiComboBoxRok->currentIndex());
}

} // namespace dorvik::app
