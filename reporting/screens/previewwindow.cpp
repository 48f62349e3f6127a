/*
 * Shows a prepared report one page at a time in a zoomable PageView inside a scroll area, with
 * toolbar actions to print, save or export, set up the page, zoom, move between pages and find
 * text. The current page, the zoom and the last find hit (hitPage_, hitItem_) are the shared
 * state, and updateView pushes all three into the PageView and the page spin box. Data exports
 * stay disabled until setSource supplies the run's data. A callback given through setRelayout lets
 * a new page layout rebuild the pages.
 */
#include "reporting/screens/previewwindow.h"

#include "common/errordisplay.h"
#include "common/routines.h"
#include "reporting/screens/zoomactions.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace dorvik::reporting {

namespace {

// The paper size is taken from the first page only, so every later page prints on that size. An
// empty report returns before the painter begins, so no print job is started.
void printReport(const PreparedReport& report, QPrinter& printer) {
    printer.setFullPage(true);
    QPainter painter;
    if (report.pages.isEmpty()) return;
    printer.setPageSize(pageSizeOf(report.pages.first()));
    // The printer shows the whole sheet, so pages paint at their own coordinates with no margin
    // offset.
    if (!painter.begin(&printer)) throw std::runtime_error("Tisk nelze zahájit");
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        if (i > 0) printer.newPage();
        paintPageOnDevice(painter, report.pages[i]);
    }
    painter.end();
}

} // namespace

// Paints one page at the window's zoom, with the find hit marked.
class PageView : public QWidget {
public:
    // The page, hit and zoom fields are plain values that updateView sets before each repaint. The
    // view owns none of them.
    explicit PageView(QWidget* parent) : QWidget(parent) {}
    const PreparedPage* page = nullptr;
    QRectF hit;
    double zoom = 1.0;

    // The code treats page sizes as units of 96 per inch and scales them by zoom and screen DPI.
    // Two pixels are added for the one-pixel frame on each side. Example: a page 794 wide at zoom
    // 1.0 on a 96 DPI screen gives 796.
    QSize sizeHint() const override {
        if (!page) return {200, 200};
        return (page->size * zoom * logicalDpiX() / 96.0).toSize() + QSize(2, 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().dark());
        if (!page) return;
        // This matches the extra two pixels in sizeHint, leaving a dark edge around the page.
        p.translate(1, 1);
        paintPageOnDevice(p, *page, zoom);
        if (!hit.isNull()) {
            // The hit rectangle is in page units, so it gets the same scale factor as sizeHint. It
            // is drawn as a translucent amber box over the found item.
            const double f = logicalDpiX() / 96.0 * zoom;
            p.fillRect(QRectF(hit.topLeft() * f, hit.size() * f), QColor(255, 200, 0, 90));
        }
    }
};

// The high-resolution printer is kept for the whole dialog, so print and page-setup choices
// persist between uses. pageNumber_ must exist before updatePageCount and the final showPage,
// since both use it.
PreviewWindow::PreviewWindow(PreparedReport report, QWidget* parent)
    : QDialog(parent), report_(std::move(report)), printer_(QPrinter::HighResolution) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("Náhled tisku"));
    setModal(true);
    resize(1000, 800);

    view_ = new PageView(this);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* tools = new QToolBar(this);
    // Window-wide actions, so their shortcuts work whether they sit on the bar or in a menu.
    const auto action = [&](const char* name, const QString& caption, const QList<QKeySequence>& keys, auto handler) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, handler] { common::guarded([&] { (this->*handler)(); }); });
        return a;
    };
    tools->addAction(action("Tisk", QStringLiteral("Tisk"), {QKeySequence(Qt::CTRL | Qt::Key_P)}, &PreviewWindow::print));
    tools->addAction(action("ExportPdf", QStringLiteral("PDF"), {QKeySequence(Qt::CTRL | Qt::Key_E)}, &PreviewWindow::exportPdf));
    exportMenu_ = new QMenu(this);
    exportMenu_->setObjectName(QStringLiteral("ExportMenu"));
    exportMenu_->addAction(action("UlozitPdf", QStringLiteral("Uložit jako PDF…"), {QKeySequence(Qt::CTRL | Qt::Key_S)}, &PreviewWindow::saveAsPdf));
    exportMenu_->addSeparator();
    // These exports need the run's data, so they start disabled; setSource enables them.
    dataExports_ << action("ExportExcel", QStringLiteral("Export do Excelu…"), {}, &PreviewWindow::exportXlsx)
                 << action("ExportCsv", QStringLiteral("Export do CSV…"), {}, &PreviewWindow::exportCsv);
    exportMenu_->addActions(dataExports_);
    for (QAction* a : dataExports_) a->setEnabled(false);
    auto* exportButton = new QToolButton(this);
    exportButton->setObjectName(QStringLiteral("Export"));
    exportButton->setText(QStringLiteral("Export"));
    exportButton->setMenu(exportMenu_);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    tools->addWidget(exportButton);
    tools->addAction(action("VzhledStranky", QStringLiteral("Vzhled stránky…"), {}, &PreviewWindow::pageSetup));
    tools->addSeparator();
    // The zoom controls read and write through these lambdas, so zoom_ stays the only zoom value
    // and setZoom's clamp always applies.
    addZoomActions(tools, scroll_, [this] { return zoom_; }, [this](double z) { setZoom(z); });
    connect(tools->addAction(QStringLiteral("Na šířku")), &QAction::triggered, this, &PreviewWindow::fitWidth);
    connect(tools->addAction(QStringLiteral("Celá stránka")), &QAction::triggered, this, &PreviewWindow::fitPage);
    tools->addSeparator();
    const auto nav = [&](const char* name, const QString& caption, Qt::Key key, auto target) {
        QAction* a = tools->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(QKeySequence(key));
        // Each target is computed from the current page and the page count. showPage clamps the
        // result, so Previous on page 0 gives -1, which becomes 0.
        connect(a, &QAction::triggered, this, [this, target] { showPage(target(page_, int(report_.pages.size()))); });
    };
    nav("Prvni", QStringLiteral("|<"), Qt::Key_Home, [](int, int) { return 0; });
    nav("Predchozi", QStringLiteral("<"), Qt::Key_PageUp, [](int p, int) { return p - 1; });
    pageNumber_ = new QSpinBox(this);
    pageNumber_->setObjectName(QStringLiteral("CisloStranky"));
    tools->addWidget(pageNumber_);
    pageCount_ = new QLabel(this);
    tools->addWidget(pageCount_);
    updatePageCount();
    // The spin box is one-based. The comparison skips a redundant showPage, and updateView blocks
    // this signal when it sets the value itself.
    connect(pageNumber_, &QSpinBox::valueChanged, this, [this](int v) { if (v - 1 != page_) showPage(v - 1); });
    nav("Dalsi", QStringLiteral(">"), Qt::Key_PageDown, [](int p, int) { return p + 1; });
    nav("Posledni", QStringLiteral(">|"), Qt::Key_End, [](int, int n) { return n - 1; });
    tools->addSeparator();
    find_ = new QLineEdit(this);
    find_->setObjectName(QStringLiteral("Hledat"));
    find_->setPlaceholderText(QStringLiteral("Hledat"));
    find_->setAccessibleName(QStringLiteral("Hledat"));
    find_->setMaximumWidth(180);
    tools->addWidget(find_);
    // Pressing Enter again continues from the last hit, not from the top.
    connect(find_, &QLineEdit::returnPressed, this, [this] { findNext(find_->text()); });
    // This action has no caption and sits on no bar. It only gives Ctrl+F a way to focus and
    // select the find field.
    QAction* findAction = new QAction(this);
    findAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    addAction(findAction);
    connect(findAction, &QAction::triggered, this, [this] { find_->setFocus(); find_->selectAll(); });

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Stav"));
    status_->setText(report_.notices.join(QStringLiteral("; ")));
    status_->setToolTip(report_.notices.join(QLatin1Char('\n')));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tools);
    layout->addWidget(scroll_, 1);
    layout->addWidget(status_);
    showPage(0);
}

PreviewWindow::~PreviewWindow() = default;

// The name is fixed in the current directory, so each quick PDF export overwrites the previous
// one.
QString PreviewWindow::exportFileName() { return QDir::current().filePath(QStringLiteral("dorvik.pdf")); }

void PreviewWindow::showPage(int index) {
    if (report_.pages.isEmpty()) {
        updateView();
        return;
    }
    // Example: with 5 pages, index 7 becomes 4 and index -1 becomes 0.
    page_ = std::clamp(index, 0, int(report_.pages.size()) - 1);
    updateView();
}

void PreviewWindow::setZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    updateView();
}

void PreviewWindow::fitWidth() {
    if (report_.pages.isEmpty()) return;
    // The 4 pixels leave room for the view's frame. Example: an 804-pixel viewport and a page 794
    // wide at 96 DPI give zoom 1.0.
    const double w = scroll_->viewport()->width() - 4;
    setZoom(w / (report_.pages[page_].size.width() * logicalDpiX() / 96.0));
}

void PreviewWindow::fitPage() {
    if (report_.pages.isEmpty()) return;
    const QSizeF page = report_.pages[page_].size * (logicalDpiX() / 96.0);
    const QSize room = scroll_->viewport()->size() - QSize(4, 4);
    // The smaller of the two ratios is used, so the whole page fits both ways.
    setZoom(std::min(room.width() / page.width(), room.height() / page.height()));
}

void PreviewWindow::updateView() {
    view_->page = report_.pages.isEmpty() ? nullptr : &report_.pages[page_];
    view_->zoom = zoom_;
    // The highlight shows only while the hit lies on the displayed page.
    view_->hit = hitPage_ == page_ && hitItem_ >= 0 ? report_.pages[page_].items[hitItem_].rect : QRectF();
    // Resizing to the hint lets the scroll area's range follow the zoom.
    view_->resize(view_->sizeHint());
    view_->update();
    // The blocker keeps setValue from firing valueChanged back into showPage.
    const QSignalBlocker block(pageNumber_);
    pageNumber_->setValue(page_ + 1);
}

bool PreviewWindow::findNext(const QString& text) {
    if (text.isEmpty() || report_.pages.isEmpty()) return false;
    // The search resumes right after the last hit. With no hit it starts before the first item of
    // the current page.
    int p = hitPage_ < 0 ? page_ : hitPage_;
    int i = hitPage_ < 0 ? -1 : hitItem_;
    const int total = int(report_.pages.size());
    // It visits total+1 pages, so after wrapping it rescans the start page from its first item. A
    // lone match on that page is therefore found again. Example: with 3 pages and a hit at page 1
    // item 4, the order is page 1 from item 5, then page 2, page 0, and page 1 from item 0.
    for (int visited = 0; visited <= total; ++visited) {
        const QList<PreparedItem>& items = report_.pages[p].items;
        for (++i; i < items.size(); ++i) {
            const PreparedItem& item = items[i];
            // Only text items match, case-insensitively, on their plain text.
            if (item.kind == PreparedItem::Kind::Text && item.plainText().contains(text, Qt::CaseInsensitive)) {
                hitPage_ = p;
                hitItem_ = i;
                showPage(p);
                // The item's centre is scaled to widget pixels so the scroll area can bring it
                // into view.
                const QPointF centre = item.rect.center() * (zoom_ * view_->logicalDpiX() / 96.0);
                scroll_->ensureVisible(int(centre.x()), int(centre.y()));
                status_->clear();
                return true;
            }
        }
        p = (p + 1) % total;
        i = -1;
    }
    // A miss clears the hit, and the following updateView removes the highlight.
    hitPage_ = hitItem_ = -1;
    status_->setText(QStringLiteral("Text „%1“ nebyl nalezen.").arg(text));
    updateView();
    return false;
}

void PreviewWindow::exportPdf() {
    const QString path = exportFileName();
    writePdf(report_, path);
    status_->setText(QStringLiteral("PDF uloženo: ") + QDir::toNativeSeparators(path));
    // The PDF is written before the viewer is tried. If opening fails, the message still tells
    // where the file is.
    if (!common::openDocument(path))
        messages_.show(QStringLiteral("PDF je uloženo v souboru %1.\nProhlížeč PDF se nepodařilo otevřít.").arg(QDir::toNativeSeparators(path)),
                       common::MessageIcon::Information);
}

// The template path is added after the preparation notices, not in place of them.
void PreviewWindow::setSource(ReportSource source) {
    source_ = std::move(source);
    if (!source_.file.isEmpty()) {
        // Which of the shop's or our templates printed it: the one to open when it needs mending.
        QStringList status = report_.notices;
        status << QStringLiteral("Šablona: ") + QDir::toNativeSeparators(source_.file);
        status_->setText(status.join(QStringLiteral("; ")));
        status_->setToolTip(status.join(QLatin1Char('\n')));
    }
    for (QAction* a : dataExports_) a->setEnabled(true);
}

void PreviewWindow::addDataExport(const DataExport& format) {
    auto* a = new QAction(format.caption, this);
    a->setObjectName(format.name);
    // A new export copies the enabled state of the first data export, which the constructor always
    // creates. It is therefore active only once setSource has run.
    a->setEnabled(dataExports_.constFirst()->isEnabled());
    connect(a, &QAction::triggered, this, [this, format] { common::guarded([&] { exportData(format); }); });
    dataExports_ << a;
    exportMenu_->addAction(a);
}

namespace {

// The file goes in the user's Documents folder, named from the report title.
QString suggestedExportPath(const QString& title, const QString& extension) {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(suggestedFileName(title, extension));
}

} // namespace


QString askExportPath(QWidget* parent, const QString& caption, const QString& title, const QString& extension,
                      const QString& filter) {
    QFileDialog dialog(parent, caption, suggestedExportPath(title, extension), filter);
    dialog.setObjectName(QStringLiteral("UlozitSoubor"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(extension);
    // Returns an empty string on cancel, and every caller stops on an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

QString PreviewWindow::askFileName(const QString& caption, const QString& extension, const QString& filter) {
    return askExportPath(this, caption, source_.title, extension, filter);
}

void PreviewWindow::exportData(const DataExport& format) {
    // The ellipsis is removed from the caption for the dialog title. Example: "Export do Excelu…"
    // becomes "Export do Excelu".
    const QString path = askFileName(QString(format.caption).remove(QChar(0x2026)), format.extension, format.filter);
    if (path.isEmpty()) return;
    format.write(source_, path);
    status_->setText(QStringLiteral("Uloženo: ") + QDir::toNativeSeparators(path));
}

void PreviewWindow::saveAsPdf() {
    const QString path = askFileName(QStringLiteral("Uložit jako PDF"), QStringLiteral("pdf"), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) return;
    writePdf(report_, path);
    status_->setText(QStringLiteral("Uloženo: ") + QDir::toNativeSeparators(path));
}

void PreviewWindow::exportXlsx() {
    exportData({{}, QStringLiteral("Export do Excelu"), QStringLiteral("xlsx"), QStringLiteral("Sešit Excelu (*.xlsx)"), writeXlsx});
}

void PreviewWindow::exportCsv() {
    exportData({{}, QStringLiteral("Export do CSV"), QStringLiteral("csv"), QStringLiteral("CSV, oddělené středníkem (*.csv)"), writeCsv});
}

void PreviewWindow::print() {
    QPrintDialog dialog(&printer_, this);
    // The upper bound is at least 1, so an empty report still gets a valid range.
    dialog.setMinMax(1, std::max<int>(1, int(report_.pages.size())));
    if (dialog.exec() != QDialog::Accepted) return;
    PreparedReport chosen;
    // A zero from or to page means the whole report. One-based page numbers become indexes.
    // Example: pages 2–3 become indexes 1..2.
    const int from = printer_.fromPage() > 0 ? printer_.fromPage() - 1 : 0;
    const int to = printer_.toPage() > 0 ? printer_.toPage() - 1 : int(report_.pages.size()) - 1;
    // The loop stops at the page count, even if the dialog allowed a higher page.
    for (int i = from; i <= to && i < report_.pages.size(); ++i) chosen.pages << report_.pages[i];
    printReport(chosen, printer_);
}

// The layout seeds the page-setup dialog, and the callback rebuilds the pages when that dialog is
// accepted.
void PreviewWindow::setRelayout(const QPageLayout& current, Relayout relayout) {
    pageLayout_ = current;
    relayout_ = std::move(relayout);
}

void PreviewWindow::pageSetup() {
    // Without a callback, the dialog edits only the printer's own layout, and its result is not
    // applied to the pages.
    if (relayout_) printer_.setPageLayout(pageLayout_);
    QPageSetupDialog dialog(&printer_, this);
    if (dialog.exec() == QDialog::Accepted && relayout_) applyPageLayout(printer_.pageLayout());
}

void PreviewWindow::applyPageLayout(const QPageLayout& layout) {
    // The hit is reset because its item index refers to the old pages. The page count is updated
    // before showPage, so the spin box range fits and page_ is clamped to the new count.
    report_ = relayout_(layout);
    pageLayout_ = layout;
    hitPage_ = hitItem_ = -1;
    updatePageCount();
    showPage(page_);
}

void PreviewWindow::updatePageCount() {
    const QSignalBlocker block(pageNumber_);
    // An empty report gets the range 0..1. Otherwise the range is 1 to the page count, shown after
    // the slash.
    pageNumber_->setRange(report_.pages.isEmpty() ? 0 : 1, std::max<int>(1, int(report_.pages.size())));
    pageCount_->setText(QStringLiteral(" / %1 ").arg(report_.pages.size()));
}

} // namespace dorvik::reporting
