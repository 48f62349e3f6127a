/*
 * A modal report designer: a toolbar of actions, a DesignView showing one page of the template
 * inside a scroll area, and a side tab widget with a property panel and lists of data fields and
 * variables. Every edit goes through DesignerModel, and each handler then calls changed(), which
 * rebuilds the view, refills the panel from the first selected element and enables actions to
 * match the selection and undo stacks. Panel widgets write back through a commit wrapper that
 * stays silent while fillPanel sets them, so loading values never creates edits. DesignView turns
 * mouse and keys into selection, moves, resizes and drops, and designReport runs the dialog and
 * copies the template back.
 */
#include "reporting/screens/designerwindow.h"

#include "common/errordisplay.h"
#include "common/prompter.h"
#include "reporting/layout/barcode.h"
#include "reporting/layout/engine.h"
#include "reporting/format/fr3writer.h"
#include "reporting/layout/picture.h"
#include "reporting/screens/previewwindow.h"
#include "reporting/screens/zoomactions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QSyntaxHighlighter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace dorvik::reporting {
namespace {

// Paste only accepts this format; copying also puts the fragment on the clipboard as plain text
// for other applications.
const QString ClipboardType = QStringLiteral("application/x-dorvik-fr3");
// In sheet pixels, so it is scaled by the zoom factor along with the sheet.
constexpr double Border = 12; // px of desk around the sheet

// The expression a field list item drags or inserts, e.g. field CENA gives [<dataset
// name>."CENA"].
QString fieldExpression(const QString& field) { return QStringLiteral("[%1.\"%2\"]").arg(DatasetName, field); }

// Delphi TColor text of a colour; an invalid colour is clNone.
QString delphiColorText(const QColor& c) {
    // Red fills the low byte, green the next and blue the third, e.g. QColor(0x12, 0x34, 0x56)
    // gives 0x563412, written as 5649426.
    if (!c.isValid()) return QStringLiteral("536870911");
    return QString::number(c.red() | c.green() << 8 | c.blue() << 16);
}

// The inverse of delphiColorText: a missing attribute gives the fallback, the clNone value or any
// negative number gives an invalid colour, and otherwise the three low bytes are unpacked as red,
// green and blue.
QColor colorOf(const Node& n, const QString& name, const QColor& fallback) {
    if (!n.has(name)) return fallback;
    const qint64 v = n.text(name).toLongLong();
    if (v == 536870911 || v < 0) return {};
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Expressions in brackets stand out in the text editor.
class ExpressionHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    // The bracket depth is carried from line to line in the block state, so a bracket opened on
    // one line keeps highlighting on the next. For "[a[b]c]" the depth goes 1, 2, 1, 0, and only
    // the outermost pair is formatted, from index 0 through 6.
    void highlightBlock(const QString& text) override {
        QTextCharFormat f;
        f.setForeground(QColor(0x00, 0x50, 0xA0));
        f.setFontWeight(QFont::Bold);
        // previousBlockState() is -1 for a block that has no state yet, hence the clamp to 0; a
        // continued bracket highlights from the start of this line.
        int depth = previousBlockState() > 0 ? previousBlockState() : 0, start = 0;
        bool quoted = false;
        for (int i = 0; i < text.size(); ++i) {
            // Apostrophes only count inside brackets, so brackets within a quoted string are
            // ignored, while an apostrophe in plain text changes nothing.
            if (depth > 0 && text[i] == QLatin1Char('\'')) quoted = !quoted;
            if (quoted) continue;
            // start is recorded only when the depth leaves 0, so it always marks the outermost
            // opening bracket.
            if (text[i] == QLatin1Char('[') && depth++ == 0) start = i;
            else if (text[i] == QLatin1Char(']') && depth > 0 && --depth == 0) setFormat(start, i - start + 1, f);
        }
        // A bracket left open at the end of the line is highlighted to the line's end, and the
        // stored depth continues it on the next line.
        if (depth > 0) setFormat(start, int(text.size()) - start, f);
        setCurrentBlockState(depth);
    }
};

} // namespace

// The sheet at the window's zoom: bands, objects as written, the grid and the selection.
class DesignView : public QWidget {
public:
    // Strong focus lets the arrow keys reach the sheet; drops come from the field and variable
    // lists.
    explicit DesignView(DesignerWindow* window) : QWidget(window), w_(window) {
        setObjectName(QStringLiteral("NavrhStranky"));
        setAccessibleName(QStringLiteral("Návrh stránky"));
        setFocusPolicy(Qt::StrongFocus);
        setAcceptDrops(true);
        setMouseTracking(true);
    }

    // Model geometry is in 96-dpi pixels, so the scale is the zoom times the screen's dpi over 96,
    // e.g. zoom 1.5 at 144 dpi gives 2.25.
    double factor() const { return w_->zoom() * logicalDpiX() / 96.0; }
    // Undoes the paint transform (scale, then shift by Border): at factor 2, widget point (54, 54)
    // becomes (27, 27) minus (12, 12), giving sheet point (15, 15).
    QPointF toSheet(QPointF widget) const { return widget / factor() - QPointF(Border, Border); }

    // The objects drawn by the engine, rebuilt after every change.
    void rebuild() {
        // Each object may give several engine items; their rects are relative to the band and are
        // shifted by the band's top-left to land on the sheet.
        DesignerModel& m = w_->model();
        page_ = PreparedPage();
        page_.size = m.pageSize(w_->page());
        // Transparent so the band fills painted before paintPage still show through.
        page_.background = Qt::transparent;
        for (const ObjectRef& band : m.bands(w_->page())) {
            const QPointF origin = m.rect(band).topLeft();
            for (const ObjectRef& o : m.objects(band)) {
                for (PreparedItem& item : designItems(m.node(o), m.node(band))) {
                    item.rect.translate(origin);
                    page_.items.append(std::move(item));
                }
            }
        }
        // The widget covers the sheet plus the desk border on every side, e.g. an 800 x 1100 sheet
        // at factor 1 gives 824 x 1124.
        resize(((page_.size + QSizeF(2 * Border, 2 * Border)) * factor()).toSize());
        update();
    }

protected:
    // Painted in layers: desk, white sheet, dashed content rectangle, band fills with captions and
    // grid dots, then the engine's items over them, then selection outlines and the rubber band on
    // top.
    void paintEvent(QPaintEvent*) override {
        DesignerModel& m = w_->model();
        const int page = w_->page();
        QPainter p(this);
        p.fillRect(rect(), palette().dark());
        // Pens below use width 0, a cosmetic line that stays one device pixel wide at every zoom.
        p.scale(factor(), factor());
        p.translate(Border, Border);
        p.fillRect(QRectF(QPointF(0, 0), page_.size), Qt::white);
        const QRectF content = m.contentRect(page);
        p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 0, Qt::DashLine));
        p.drawRect(content);
        QFont captionFont = font();
        captionFont.setPointSizeF(7);
        p.setFont(captionFont);
        for (const ObjectRef& band : m.bands(page)) {
            const QRectF r = m.rect(band);
            const Node& n = m.node(band);
            p.fillRect(r, QColor(0xEE, 0xF3, 0xFA));
            p.setPen(QPen(QColor(0x9A, 0xB0, 0xD0), 0));
            p.drawLine(r.bottomLeft(), r.bottomRight());
            // The band caption reads like "MasterData1: <band caption> (<dataset>)", the dataset
            // part only when the band names one.
            QString caption = n.text(QStringLiteral("Name")) + QStringLiteral(": ") + bandCaption(n.tag);
            const QString dataset = n.text(QStringLiteral("DataSetName"), n.text(QStringLiteral("DataSet")));
            if (!dataset.isEmpty()) caption += QStringLiteral(" (%1)").arg(dataset);
            p.setPen(QColor(0x50, 0x6A, 0x90));
            p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignTop, caption);
            // Dots every two grid steps are drawn only while snapping is on and the zoom is at
            // least 0.75, where they would otherwise crowd together.
            if (m.snap() && w_->zoom() >= 0.75) {
                QPolygonF dots;
                for (double y = 0; y <= r.height(); y += m.grid() * 2)
                    for (double x = 0; x <= r.width(); x += m.grid() * 2) dots << r.topLeft() + QPointF(x, y);
                p.setPen(QPen(QColor(0xB8, 0xC4, 0xD8), 0));
                p.drawPoints(dots);
            }
        }
        paintPage(p, page_);
        p.setBrush(Qt::NoBrush);
        // Selections on other pages are skipped; bands get a dashed outline, objects a solid one
        // with four 5 px corner handles.
        for (const ObjectRef& s : m.selection()) {
            if (s.page != page) continue;
            // Normalized so the outline and corners come out right even when the stored width or
            // height is negative.
            const QRectF r = m.rect(s).normalized();
            p.setPen(QPen(QColor(0x00, 0x60, 0xE0), 0, s.isBand() ? Qt::DashLine : Qt::SolidLine));
            p.drawRect(r);
            if (!s.isBand())
                for (const QPointF c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
                    p.fillRect(QRectF(c - QPointF(2.5, 2.5), QSizeF(5, 5)), QColor(0x00, 0x60, 0xE0));
        }
        if (!rubber_.isNull()) {
            p.setPen(QPen(QColor(0x00, 0x60, 0xE0), 0, Qt::DotLine));
            p.drawRect(rubber_.normalized());
        }
    }

    // Handles are checked first so a press on a selected object's corner resizes instead of
    // starting a move; otherwise hit testing decides between toggling, rubber band selection and
    // moving.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        DesignerModel& m = w_->model();
        const QPointF at = toSheet(e->position());
        start_ = at;
        moved_ = false;
        mode_ = Mode::None;
        // The bottom right corner of a selected object, or a band's bottom edge, resizes.
        for (const ObjectRef& s : m.selection()) {
            const QRectF r = m.rect(s).normalized();
            // Zones are in sheet pixels: within 5 px of an object's bottom right corner, or within
            // 3 px of a band's bottom edge inside its horizontal span; at zoom 2 they are twice as
            // wide on screen.
            if ((!s.isBand() && QLineF(r.bottomRight(), at).length() < 5) ||
                (s.isBand() && std::fabs(at.y() - r.bottom()) < 3 && r.left() <= at.x() && at.x() <= r.right())) {
                mode_ = Mode::Resize;
                // The starting rects are kept so every move event computes from them rather than
                // adding up small offsets.
                remember();
                return;
            }
        }
        const std::optional<ObjectRef> hit = m.hit(w_->page(), at);
        QList<ObjectRef> selection = m.selection();
        // Shift or Ctrl toggles the element under the point in the selection and never starts a
        // drag.
        if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
            if (hit) {
                if (selection.contains(*hit)) selection.removeAll(*hit);
                else selection.append(*hit);
            }
            m.select(selection);
        } else if (!hit || hit->isBand()) {
            m.select(hit ? QList<ObjectRef>{*hit} : QList<ObjectRef>{});
            mode_ = Mode::Rubber;
            rubber_ = QRectF(at, at);
        } else {
            // Pressing an object already selected keeps the whole selection, so all selected
            // elements move together.
            if (!selection.contains(*hit)) m.select({*hit});
            mode_ = Mode::Move;
            remember();
        }
        // Refreshes even for a plain click so the panel shows the new selection.
        w_->changed();
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        DesignerModel& m = w_->model();
        const QPointF at = toSheet(e->position());
        // Mouse tracking sends moves without buttons too; those and moves with no drag mode are
        // ignored.
        if (!(e->buttons() & Qt::LeftButton) || mode_ == Mode::None) return;
        // The offset from the press point, passed through the model's snapping on each axis.
        const QPointF d(m.snapped(at.x() - start_.x()), m.snapped(at.y() - start_.y()));
        if (mode_ == Mode::Rubber) {
            rubber_.setBottomRight(at);
            update();
            return;
        }
        // Until the first non-zero offset nothing is written, so a click without movement makes no
        // undo step; once moved, a zero offset still applies, putting elements back at their
        // start.
        if (d.isNull() && !moved_) return;
        QList<QPair<ObjectRef, QRectF>> rects;
        for (const auto& [ref, r] : original_) {
            QRectF box = r;
            if (mode_ == Mode::Move) box.translate(d);
            else box.setSize(QSizeF(std::max(0.0, r.width() + (ref.isBand() ? 0 : d.x())), std::max(0.0, r.height() + d.y())));
            rects.append({ref, box});
        }
        // Only the first write of a drag asks for a new step, so the whole drag undoes as one
        // step.
        m.setRects(rects, !moved_);
        moved_ = true;
        w_->changed();
    }

    void mouseReleaseEvent(QMouseEvent*) override {
        // A rubber band of zero width or height, as from a simple click, keeps the band selection
        // made on press.
        if (mode_ == Mode::Rubber && rubber_.width() != 0 && rubber_.height() != 0) {
            DesignerModel& m = w_->model();
            QList<ObjectRef> inside;
            for (const ObjectRef& band : m.bands(w_->page()))
                for (const ObjectRef& o : m.objects(band))
                    if (rubber_.normalized().intersects(m.rect(o).normalized().adjusted(-1, -1, 1, 1))) inside << o;
            // An empty rubber band leaves the selection made on press in place.
            if (!inside.isEmpty()) m.select(inside);
        }
        // Only a move drag that really moved settles, letting objects whose top edge left their
        // band move into the band they now lie on.
        if (mode_ == Mode::Move && moved_) w_->model().settleSelection();
        rubber_ = QRectF();
        mode_ = Mode::None;
        w_->changed();
    }

    // Arrow keys step by one grid unit: plain arrows move the selection, Shift with an arrow
    // resizes it.
    void keyPressEvent(QKeyEvent* e) override {
        DesignerModel& m = w_->model();
        const double g = m.grid();
        QPointF d;
        switch (e->key()) {
        case Qt::Key_Left: d = {-g, 0}; break;
        case Qt::Key_Right: d = {g, 0}; break;
        case Qt::Key_Up: d = {0, -g}; break;
        case Qt::Key_Down: d = {0, g}; break;
        // Other keys go to the base class, so they are not swallowed here.
        default: QWidget::keyPressEvent(e); return;
        }
        const QList<ObjectRef>& selection = m.selection();
        if (selection.size() == 1 && selection.first().isBand() && d.y() != 0 && !(e->modifiers() & Qt::ShiftModifier)) {
            // Up and down take a selected band past its neighbour.
            m.moveBand(selection.first(), d.y() < 0 ? -1 : 1);
            w_->changed();
            return;
        }
        if (e->modifiers() & Qt::ShiftModifier) m.resizeSelection(d.x(), d.y());
        else m.moveSelection(d.x(), d.y());
        w_->changed();
    }

    // Only drags that carry text are accepted; once accepted, every move over the sheet is
    // accepted as well.
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (e->mimeData()->hasText()) e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override { e->acceptProposedAction(); }
    // A drop onto an object goes into that object's band, a drop outside any band goes to the
    // target band, and the memo holds the dragged text at the drop point.
    void dropEvent(QDropEvent* e) override {
        DesignerModel& m = w_->model();
        const QPointF at = toSheet(e->position());
        std::optional<ObjectRef> band = m.hit(w_->page(), at);
        if (band) band = band->bandRef();
        else band = m.targetBand(w_->page());
        // No bands on the page: the drop is left unaccepted.
        if (!band) return;
        m.insertMemo(*band, at, e->mimeData()->text());
        e->acceptProposedAction();
        w_->changed();
    }

private:
    // Snapshot of the selection's rects at the start of a move or resize, which mouseMoveEvent
    // offsets.
    void remember() {
        original_.clear();
        for (const ObjectRef& s : w_->model().selection()) original_.append({s, w_->model().rect(s)});
    }

    enum class Mode { None, Move, Resize, Rubber };
    DesignerWindow* w_;
    PreparedPage page_;
    Mode mode_ = Mode::None;
    // The press point in sheet coordinates.
    QPointF start_;
    // Whether the current drag has written any rects, and so opened its undo step.
    bool moved_ = false;
    // Null when no rubber band is being dragged.
    QRectF rubber_;
    QList<QPair<ObjectRef, QRectF>> original_;
};

namespace {

// Field and variable lists drag the expression they stand for.
class ExpressionList : public QListWidget {
public:
    // Drag only, so items can be dragged onto the sheet but nothing can be dropped on the list.
    ExpressionList(const char* name, QWidget* parent) : QListWidget(parent) {
        setObjectName(QLatin1String(name));
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
    }

protected:
    // The drag carries the first item's stored expression, not its visible caption, so a dropped
    // field becomes a memo with the expression.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
        if (items.isEmpty()) return nullptr;
        auto* data = new QMimeData;
        data->setText(items.first()->data(Qt::UserRole).toString());
        return data;
    }
};

} // namespace

// A null data source is replaced by an empty MemoryData, so the field list and preview always have
// a source.
DesignerWindow::DesignerWindow(Template report, QString path, std::shared_ptr<const DataSource> data, QWidget* parent)
    : QDialog(parent), model_(std::move(report), std::move(path)), data_(data ? std::move(data) : std::make_shared<MemoryData>()) {
    setObjectName(QStringLiteral("DesignerWindow"));
    // The whole path: the shop's folder the design is saved into, never our shipped one.
    setWindowTitle(QStringLiteral("Návrh sestavy – %1[*]").arg(QDir::toNativeSeparators(model_.path())));
    setModal(true);
    resize(1280, 860);
    // Expects the model to list at least one page; the designer starts on the first.
    page_ = model_.pages().first();

    auto* tools = new QToolBar(this);
    // Builds a toolbar action with its shortcuts, shows the first shortcut in the tooltip, and
    // runs the member handler through common::guarded.
    const auto action = [&](const char* name, const QString& caption, const QList<QKeySequence>& keys, auto handler) {
        QAction* a = tools->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcuts(keys);
        a->setToolTip(keys.isEmpty() ? caption : caption + QStringLiteral(" (") + keys.first().toString(QKeySequence::NativeText) + QLatin1Char(')'));
        connect(a, &QAction::triggered, this, [this, handler] { common::guarded([&] { (this->*handler)(); }); });
        return a;
    };
    action("Ulozit", QStringLiteral("Uložit"), {QKeySequence(Qt::CTRL | Qt::Key_S)}, &DesignerWindow::UlozitClick);
    action("Nahled", QStringLiteral("Náhled"), {QKeySequence(Qt::Key_F5)}, &DesignerWindow::NahledClick);
    tools->addSeparator();
    undo_ = action("Zpet", QStringLiteral("Zpět"), {QKeySequence(Qt::CTRL | Qt::Key_Z)}, &DesignerWindow::ZpetClick);
    redo_ = action("Znovu", QStringLiteral("Znovu"), {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
                   &DesignerWindow::ZnovuClick);
    // Order matters: changed() enables indices 0 and 1 (cut and copy) only when an object is
    // selected, while delete at index 2 needs any selection.
    selectionActions_ << action("Vyjmout", QStringLiteral("Vyjmout"), {QKeySequence(Qt::CTRL | Qt::Key_X)}, &DesignerWindow::VyjmoutClick)
                      << action("Kopirovat", QStringLiteral("Kopírovat"), {QKeySequence(Qt::CTRL | Qt::Key_C)}, &DesignerWindow::KopirovatClick);
    action("Vlozit", QStringLiteral("Vložit"), {QKeySequence(Qt::CTRL | Qt::Key_V)}, &DesignerWindow::VlozitClick);
    selectionActions_ << action("Smazat", QStringLiteral("Smazat"), {QKeySequence(Qt::Key_Delete)}, &DesignerWindow::SmazatClick);
    tools->addSeparator();
    // Toolbar buttons that insert a new object of the given kind into the target band.
    const auto inserter = [&](const char* name, const QString& caption, ObjectKind kind) {
        QAction* a = tools->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, kind] { common::guarded([&] { insert(kind); }); });
    };
    inserter("VlozitText", QStringLiteral("Text"), ObjectKind::Memo);
    inserter("VlozitCaru", QStringLiteral("Čára"), ObjectKind::Line);
    inserter("VlozitObdelnik", QStringLiteral("Obdélník"), ObjectKind::Rectangle);
    inserter("VlozitObrazek", QStringLiteral("Obrázek"), ObjectKind::Picture);
    inserter("VlozitKod", QStringLiteral("Čárový kód"), ObjectKind::Barcode);
    auto* bandMenu = new QMenu(this);
    for (const BandKind& k : bandKinds()) {
        QAction* a = bandMenu->addAction(k.caption);
        // The object name drops the four-character tag prefix, e.g. TfrxMasterData gives
        // PasMasterData.
        a->setObjectName(QStringLiteral("Pas") + k.tag.mid(4));
        connect(a, &QAction::triggered, this, [this, tag = k.tag] {
            model_.addBand(page_, tag);
            changed();
        });
    }
    auto* addBand = new QToolButton(this);
    addBand->setObjectName(QStringLiteral("PridatPas"));
    addBand->setText(QStringLiteral("Přidat pás"));
    addBand->setMenu(bandMenu);
    addBand->setPopupMode(QToolButton::InstantPopup);
    tools->addWidget(addBand);
    // Acts only with exactly one element selected, and refreshes only when the model actually
    // swapped the band.
    const auto bandMover = [&](const char* name, const QString& caption, int direction) {
        QAction* a = tools->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(caption + QStringLiteral(" (šipka u vybraného pásu)"));
        connect(a, &QAction::triggered, this, [this, direction] {
            if (model_.selection().size() == 1 && model_.moveBand(model_.selection().first(), direction)) changed();
        });
        return a;
    };
    bandActions_ << bandMover("PasVys", QStringLiteral("Pás výš"), -1) << bandMover("PasNiz", QStringLiteral("Pás níž"), 1);
    tools->addSeparator();
    QAction* grid = tools->addAction(QStringLiteral("Mřížka"));
    grid->setObjectName(QStringLiteral("Mrizka"));
    grid->setCheckable(true);
    grid->setChecked(model_.snap());
    // Toggling the grid also refreshes, so the grid dots appear or vanish.
    connect(grid, &QAction::toggled, this, [this](bool on) {
        model_.setSnap(on);
        changed();
    });
    view_ = new DesignView(this);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(view_);
    scroll_->setBackgroundRole(QPalette::Dark);
    // The zoom actions read zoom_ and change it only through setZoom, which clamps it and rebuilds
    // the view.
    addZoomActions(tools, scroll_, [this] { return zoom_; }, [this](double z) { setZoom(z); });

    auto* side = new QTabWidget(this);
    side->setObjectName(QStringLiteral("Panel"));
    auto* panel = new QWidget;
    buildPanel(panel);
    auto* panelScroll = new QScrollArea;
    panelScroll->setWidget(panel);
    panelScroll->setWidgetResizable(true);
    side->addTab(panelScroll, QStringLiteral("Vlastnosti"));

    fields_ = new ExpressionList("SeznamPoli", side);
    // Each field shows its column name and stores the field expression that drags and
    // double-clicks insert.
    for (const QString& column : data_->columnNames()) {
        auto* item = new QListWidgetItem(column, fields_);
        item->setData(Qt::UserRole, fieldExpression(column));
    }
    connect(fields_, &QListWidget::itemDoubleClicked, this, &DesignerWindow::SeznamPoliDoubleClick);
    side->addTab(fields_, QStringLiteral("Pole (%1)").arg(DatasetName));
    variables_ = new ExpressionList("SeznamPromennych", side);
    for (const Variable& v : model_.report().variables) {
        if (v.name.startsWith(QLatin1Char(' '))) continue; // a category heading, not a variable
        auto* item = new QListWidgetItem(v.name, variables_);
        item->setToolTip(v.value);
        // A variable is inserted as [name].
        item->setData(Qt::UserRole, QStringLiteral("[%1]").arg(v.name));
    }
    connect(variables_, &QListWidget::itemDoubleClicked, this, &DesignerWindow::SeznamPromennychDoubleClick);
    side->addTab(variables_, QStringLiteral("Proměnné"));

    auto* split = new QSplitter(this);
    split->addWidget(scroll_);
    split->addWidget(side);
    split->setStretchFactor(0, 1);
    // The properties are read whole; the sheet scrolls.
    side->setMinimumWidth(panel->sizeHint().width() + panelScroll->verticalScrollBar()->sizeHint().width() + 2 * panelScroll->frameWidth() + 8);
    // Initial splitter sizes; the sheet takes any extra width through its stretch factor.
    split->setSizes({900, side->minimumWidth()});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tools);
    layout->addWidget(split, 1);
    // Fills the view and the panel once, and gives the sheet focus so the arrow keys work at once.
    changed();
    view_->setFocus();
}

DesignerWindow::~DesignerWindow() = default;

void DesignerWindow::setZoom(double zoom) {
    // The zoom is kept between 0.25 and 6, e.g. a request for 8 gives 6, and the view is rebuilt
    // at the new scale.
    zoom_ = std::clamp(zoom, 0.25, 6.0);
    view_->rebuild();
}

// Creates every property row once; fillPanel later shows only the rows that fit the selection and
// loads their values.
void DesignerWindow::buildPanel(QWidget* panel) {
    form_ = new QFormLayout(panel);
    kind_ = new QLabel(panel);
    kind_->setObjectName(QStringLiteral("Druh"));
    QFont bold = kind_->font();
    bold.setBold(true);
    kind_->setFont(bold);
    form_->addRow(kind_);

    // Wraps a panel edit: it is skipped while fillPanel is setting values (which would otherwise
    // write them back as edits) or when nothing is selected, and after it runs the window
    // refreshes.
    const auto commit = [this](auto f) {
        // Takes and ignores whatever arguments the signal passes.
        return [this, f](auto&&...) {
            if (filling_ || model_.selection().isEmpty()) return;
            common::guarded(f);
            changed();
        };
    };
    const auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    name_ = new QLineEdit(panel);
    form_->addRow(QStringLiteral("&Název"), named(name_, "Nazev"));
    connect(name_, &QLineEdit::editingFinished, this, commit([this] {
        // Only with one element selected, since setAttribute writes every selected element and two
        // would get the same name; a blank name is ignored.
        if (model_.selection().size() == 1 && !name_->text().trimmed().isEmpty()) model_.setAttribute(QStringLiteral("Name"), name_->text().trimmed());
    }));
    const auto spin = [&](QDoubleSpinBox*& box, const char* name, const QString& label, const char* attribute) {
        box = new QDoubleSpinBox(panel);
        box->setRange(-10000, 10000);
        box->setDecimals(2);
        box->setSuffix(QStringLiteral(" px"));
        form_->addRow(label, named(box, name));
        // Fires on every step or keystroke; repeated edits of the same attribute merge into one
        // undo step in the model.
        connect(box, &QDoubleSpinBox::valueChanged, this,
                commit([this, box, attribute] { model_.setAttribute(QLatin1String(attribute), formatNumber(box->value()));}));
    };
    spin(left_, "Vlevo", QStringLiteral("V&levo"), "Left");
    spin(top_, "Nahore", QStringLiteral("Na&hoře"), "Top");
    spin(width_, "Sirka", QStringLiteral("Šíř&ka"), "Width");
    spin(height_, "Vyska", QStringLiteral("&Výška"), "Height");

    text_ = new QPlainTextEdit(panel);
    text_->setMinimumHeight(90);
    text_->setTabChangesFocus(true);
    new ExpressionHighlighter(text_->document());
    form_->addRow(QStringLiteral("&Text"), named(text_, "Text"));
    text_->setToolTip(QStringLiteral("Výrazy v hranatých závorkách: [frxDBDataset1.\"POLE\"], [<proměnná>], [Page#],\n"
                                     "[FormatFloat('#,##0.00', <frxDBDataset1.\"CENA\">)], [SUM(<frxDBDataset1.\"CENA\">, MasterData1)]"));
    connect(text_, &QPlainTextEdit::textChanged, this, commit([this] {
        // Barcodes keep their text in Expression, other objects in Text; line breaks are stored as
        // CRLF, e.g. "a\nb" becomes "a\r\nb", and fillPanel strips the CR again.
        const bool barcode = isBarcodeTag(model_.node(model_.selection().first()).tag);
        model_.setAttributes({{barcode ? QStringLiteral("Expression") : QStringLiteral("Text"), text_->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"))}});
    }));

    dataField_ = new QComboBox(panel);
    dataField_->addItem(QString());
    dataField_->addItems(data_->columnNames());
    form_->addRow(QStringLiteral("&Datové pole"), named(dataField_, "DatovePole"));
    // activated fires only on a user's choice. The empty first entry removes the field together
    // with the dataset attributes, and any other entry sets all three, binding the memo to the
    // dataset.
    connect(dataField_, &QComboBox::activated, this, commit([this] {
        if (dataField_->currentText().isEmpty())
            model_.setAttributes({}, {QStringLiteral("DataField"), QStringLiteral("DataSet"), QStringLiteral("DataSetName")});
        else
            model_.setAttributes({{QStringLiteral("DataSet"), DatasetName}, {QStringLiteral("DataSetName"), DatasetName},
                                  {QStringLiteral("DataField"), dataField_->currentText()}});
    }));

    font_ = new QFontComboBox(panel);
    form_->addRow(QStringLiteral("&Písmo"), named(font_, "Pismo"));
    fontSize_ = new QSpinBox(panel);
    fontSize_->setRange(4, 96);
    fontSize_->setSuffix(QStringLiteral(" b"));
    form_->addRow(QStringLiteral("Velikost pís&ma"), named(fontSize_, "VelikostPisma"));
    auto* styles = new QWidget(panel);
    auto* stylesLayout = new QHBoxLayout(styles);
    stylesLayout->setContentsMargins(0, 0, 0, 0);
    bold_ = new QCheckBox(QStringLiteral("&Tučné"), styles);
    italic_ = new QCheckBox(QStringLiteral("&Kurzíva"), styles);
    underline_ = new QCheckBox(QStringLiteral("&Podtržené"), styles);
    for (QCheckBox* c : {bold_, italic_, underline_}) stylesLayout->addWidget(c);
    bold_->setObjectName(QStringLiteral("Tucne"));
    italic_->setObjectName(QStringLiteral("Kurziva"));
    underline_->setObjectName(QStringLiteral("Podtrzene"));
    form_->addRow(QStringLiteral("Řez písma"), named(styles, "RezPisma"));
    styles->setAccessibleName(QStringLiteral("Řez písma"));
    fontColor_ = new QToolButton(panel);
    form_->addRow(QStringLiteral("Barva písma"), named(fontColor_, "BarvaPisma"));
    // The object gets a font of its own: every Font attribute, no longer the band's.
    const auto applyFont = [this](const QColor& color) {
        const Node& n = model_.node(model_.selection().first());
        // Style bits: 1 bold, 2 italic, 4 underline, e.g. bold and underlined gives 5.
        const int style = (bold_->isChecked() ? 1 : 0) | (italic_->isChecked() ? 2 : 0) | (underline_->isChecked() ? 4 : 0);
        // Charset keeps the object's own value or 1; the colour is the chosen one, else the
        // object's own, else 0.
        QList<Attribute> values = {{QStringLiteral("Font.Charset"), n.text(QStringLiteral("Font.Charset"), QStringLiteral("1"))},
                                   {QStringLiteral("Font.Color"), color.isValid() ? delphiColorText(color) : n.text(QStringLiteral("Font.Color"), QStringLiteral("0"))},
                                   {QStringLiteral("Font.Height"), QString::number(-std::lround(fontSize_->value() * 96.0 / 72.0))},
                                   {QStringLiteral("Font.Name"), font_->currentFont().family()},
                                   {QStringLiteral("Font.Style"), QString::number(style)},
                                   {QStringLiteral("ParentFont"), QStringLiteral("False")}};
        model_.setAttributes(values);
    };
    // Font, size and style changes pass an invalid colour so the current font colour is kept.
    connect(font_, &QFontComboBox::currentFontChanged, this, commit([applyFont] { applyFont(QColor()); }));
    connect(fontSize_, &QSpinBox::valueChanged, this, commit([applyFont] { applyFont(QColor()); }));
    for (QCheckBox* c : {bold_, italic_, underline_}) connect(c, &QCheckBox::toggled, this, commit([applyFont] { applyFont(QColor()); }));

    // Colour buttons: none, black, white or any from the colour dialog.
    const auto colorMenu = [this, commit](QToolButton* button, auto apply, bool allowNone) {
        auto* menu = new QMenu(button);
        // The none entry passes an invalid colour, which delphiColorText writes as clNone.
        if (allowNone) connect(menu->addAction(QStringLiteral("Žádná")), &QAction::triggered, this, commit([apply] { apply(QColor()); }));
        connect(menu->addAction(QStringLiteral("Černá")), &QAction::triggered, this, commit([apply] { apply(QColor(Qt::black)); }));
        connect(menu->addAction(QStringLiteral("Šedá")), &QAction::triggered, this, commit([apply] { apply(QColor(0x80, 0x80, 0x80)); }));
        connect(menu->addAction(QStringLiteral("Vybrat…")), &QAction::triggered, this, commit([this, apply] {
            const QColor c = QColorDialog::getColor(Qt::black, this);
            if (c.isValid()) apply(c);
        }));
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
    };
    // The font colour has no none entry and rewrites the whole font through applyFont.
    colorMenu(fontColor_, applyFont, false);

    // The first item's value is passed as the default, so choosing the first entry removes the
    // attribute, e.g. horizontal "vlevo" removes HAlign rather than writing haLeft.
    const auto combo = [&](QComboBox*& box, const char* name, const QString& label, const char* attribute,
                           const QList<QPair<QString, QString>>& items) {
        box = new QComboBox(panel);
        for (const auto& [caption, value] : items) box->addItem(caption, value);
        form_->addRow(label, named(box, name));
        connect(box, &QComboBox::activated, this, commit([this, box, attribute] {
            model_.setAttribute(QLatin1String(attribute), box->currentData().toString(), box->itemData(0).toString());
        }));
    };
    combo(hAlign_, "ZarovnaniVodorovne", QStringLiteral("Zarovnání &vodorovně"), "HAlign",
          {{QStringLiteral("vlevo"), QStringLiteral("haLeft")}, {QStringLiteral("vpravo"), QStringLiteral("haRight")},
           {QStringLiteral("na střed"), QStringLiteral("haCenter")}, {QStringLiteral("do bloku"), QStringLiteral("haBlock")}});
    combo(vAlign_, "ZarovnaniSvisle", QStringLiteral("Zarovnání &svisle"), "VAlign",
          {{QStringLiteral("nahoru"), QStringLiteral("vaTop")}, {QStringLiteral("dolů"), QStringLiteral("vaBottom")},
           {QStringLiteral("na střed"), QStringLiteral("vaCenter")}});
    wordWrap_ = new QCheckBox(QStringLiteral("Zalamovat řádky"), panel);
    form_->addRow(QString(), named(wordWrap_, "Zalamovat"));
    // WordWrap defaults to True, so checking the box removes the attribute and unchecking writes
    // False.
    connect(wordWrap_, &QCheckBox::toggled, this, commit([this] {
        model_.setAttribute(QStringLiteral("WordWrap"), wordWrap_->isChecked() ? QStringLiteral("True") : QStringLiteral("False"), QStringLiteral("True"));
    }));
    combo(stretch_, "Roztazeni", QStringLiteral("&Roztažení"), "StretchMode",
          {{QStringLiteral("neroztahovat"), QStringLiteral("smDontStretch")}, {QStringLiteral("podle textu"), QStringLiteral("smActualHeight")},
           {QStringLiteral("na nejvyšší v pásu"), QStringLiteral("smMaxHeight")}});

    auto* frame = new QWidget(panel);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    const char* frameNames[] = {"RamecekVlevo", "RamecekVpravo", "RamecekNahore", "RamecekDole"};
    const QString frameCaptions[] = {QStringLiteral("vlevo"), QStringLiteral("vpravo"), QStringLiteral("nahoře"), QStringLiteral("dole")};
    // Frame lines map to bits 1 left, 2 right, 4 top, 8 bottom, e.g. left and bottom give 9; no
    // lines gives 0, which removes Frame.Typ.
    for (int i = 0; i < 4; ++i) {
        frameLines_[i] = new QCheckBox(frameCaptions[i], frame);
        frameLines_[i]->setObjectName(QLatin1String(frameNames[i]));
        frameLayout->addWidget(frameLines_[i]);
        connect(frameLines_[i], &QCheckBox::toggled, this, commit([this] {
            int bits = 0;
            for (int b = 0; b < 4; ++b)
                if (frameLines_[b]->isChecked()) bits |= 1 << b;
            model_.setAttribute(QStringLiteral("Frame.Typ"), QString::number(bits), QStringLiteral("0"));
        }));
    }
    form_->addRow(QStringLiteral("Rámeček"), named(frame, "Ramecek"));
    frame->setAccessibleName(QStringLiteral("Rámeček"));
    frameWidth_ = new QDoubleSpinBox(panel);
    // A width of 1 is the default and removes Frame.Width.
    frameWidth_->setRange(0.1, 20);
    frameWidth_->setSingleStep(0.5);
    form_->addRow(QStringLiteral("Šířka &rámečku"), named(frameWidth_, "SirkaRamecku"));
    connect(frameWidth_, &QDoubleSpinBox::valueChanged, this,
            commit([this] { model_.setAttribute(QStringLiteral("Frame.Width"), formatNumber(frameWidth_->value()), QStringLiteral("1")); }));
    frameColor_ = new QToolButton(panel);
    form_->addRow(QStringLiteral("Barva rámečku"), named(frameColor_, "BarvaRamecku"));
    // Black (0) is the default and removes Frame.Color.
    colorMenu(frameColor_, [this](const QColor& c) { model_.setAttribute(QStringLiteral("Frame.Color"), delphiColorText(c), QStringLiteral("0")); }, false);
    combo(frameStyle_, "StylRamecku", QStringLiteral("S&tyl rámečku"), "Frame.Style",
          {{QStringLiteral("plná čára"), QStringLiteral("fsSolid")}, {QStringLiteral("čárkovaná"), QStringLiteral("fsDash")},
           {QStringLiteral("tečkovaná"), QStringLiteral("fsDot")}, {QStringLiteral("čerchovaná"), QStringLiteral("fsDashDot")},
           {QStringLiteral("dvojitě čerchovaná"), QStringLiteral("fsDashDotDot")}, {QStringLiteral("dvojitá"), QStringLiteral("fsDouble")}});
    fill_ = new QToolButton(panel);
    form_->addRow(QStringLiteral("Výplň"), named(fill_, "Vypln"));
    // The none entry writes the clNone text, which equals the default and so removes Color.
    colorMenu(fill_, [this](const QColor& c) { model_.setAttribute(QStringLiteral("Color"), delphiColorText(c), QStringLiteral("536870911")); }, true);

    picture_ = new QPushButton(QStringLiteral("Načíst…"), panel);
    form_->addRow(QStringLiteral("Obrázek"), named(picture_, "NacistObrazek"));
    connect(picture_, &QPushButton::clicked, this, [this] { common::guarded([this] { NacistObrazekClick(); }); });

    combo(formatKind_, "DruhFormatu", QStringLiteral("Druh &formátu"), "DisplayFormat.Kind",
          {{QStringLiteral("text"), QStringLiteral("fkText")}, {QStringLiteral("číslo"), QStringLiteral("fkNumeric")},
           {QStringLiteral("datum a čas"), QStringLiteral("fkDateTime")}, {QStringLiteral("logická hodnota"), QStringLiteral("fkBoolean")}});
    format_ = new QLineEdit(panel);
    format_->setPlaceholderText(QStringLiteral("%2.2n, dd.mm.yyyy"));
    form_->addRow(QStringLiteral("F&ormát"), named(format_, "Format"));
    connect(format_, &QLineEdit::editingFinished, this,
            commit([this] { model_.setAttribute(QStringLiteral("DisplayFormat.FormatStr"), format_->text()); }));
    QList<QPair<QString, QString>> barTypes;
    // The barcode type list comes from the types the layout code knows for TfrxBarCodeView.
    for (const BarcodeType& t : barcodeTypes(QStringLiteral("TfrxBarCodeView"))) barTypes.append({t.caption, t.name});
    combo(barType_, "TypKodu", QStringLiteral("Typ čárového &kódu"), "BarType", barTypes);

    dataset_ = new QComboBox(panel);
    // The first entry's empty value removes DataSet and DataSetName from the band.
    dataset_->addItem(QStringLiteral("(bez datové sady)"), QString());
    dataset_->addItem(DatasetName, DatasetName);
    form_->addRow(QStringLiteral("Datová s&ada"), named(dataset_, "DatovaSada"));
    connect(dataset_, &QComboBox::activated, this, commit([this] {
        const QString ds = dataset_->currentData().toString();
        if (ds.isEmpty()) model_.setAttributes({}, {QStringLiteral("DataSet"), QStringLiteral("DataSetName")});
        else model_.setAttributes({{QStringLiteral("DataSet"), ds}, {QStringLiteral("DataSetName"), ds}});
    }));
    condition_ = new QLineEdit(panel);
    condition_->setPlaceholderText(QStringLiteral("frxDBDataset1.\"POLE\""));
    form_->addRow(QStringLiteral("Podmínka s&kupiny"), named(condition_, "Podminka"));
    connect(condition_, &QLineEdit::editingFinished, this,
            commit([this] { model_.setAttribute(QStringLiteral("Condition"), condition_->text()); }));
    // Writes True or False, and the value matching byDefault removes the attribute, e.g.
    // unchecking PrintOnFirstPage (default True) writes False.
    const auto flag = [&](QCheckBox*& box, const char* name, const QString& caption, const char* attribute, bool byDefault) {
        box = new QCheckBox(caption, panel);
        form_->addRow(QString(), named(box, name));
        const QString on = QStringLiteral("True"), off = QStringLiteral("False");
        connect(box, &QCheckBox::toggled, this, commit([this, box, attribute, byDefault, on, off] {
            model_.setAttribute(QLatin1String(attribute), box->isChecked() ? on : off, byDefault ? on : off);
        }));
    };
    flag(newPage_, "NovaStranka", QStringLiteral("Začít novou stránku"), "StartNewPage", false);
    flag(firstPage_, "NaPrvniStrance", QStringLiteral("Tisknout na první stránce"), "PrintOnFirstPage", true);
    flag(lastPage_, "NaPosledniStrance", QStringLiteral("Tisknout na poslední stránce"), "PrintOnLastPage", true);
    flag(keepTogether_, "Pohromade", QStringLiteral("Udržet skupinu na jedné stránce"), "KeepTogether", false);
    flag(reprint_, "Opakovat", QStringLiteral("Opakovat na každé stránce"), "ReprintOnNewPage", false);
}

// Loads the panel from the first selected element and shows only the rows that apply to its kind;
// filling_ is set throughout so the commit handlers ignore the signals these setters raise.
void DesignerWindow::fillPanel() {
    const QList<ObjectRef>& selection = model_.selection();
    filling_ = true;
    const bool any = !selection.isEmpty();
    // With nothing selected every value is read from an empty node, so the widgets show the
    // defaults.
    const Node empty;
    // With several elements selected the first one's values are shown, while edits still go to all
    // of them.
    const Node& n = any ? model_.node(selection.first()) : empty;
    const bool band = any && selection.first().isBand();
    const QString& tag = n.tag;
    const bool memo = tag == QLatin1String("TfrxMemoView") || tag == QLatin1String("TfrxSysMemoView");
    const bool barcode = isBarcodeTag(tag);
    const bool object = any && !band;

    if (!any) kind_->setText(QStringLiteral("Nic není vybráno"));
    else if (band) kind_->setText(bandCaption(tag) + QStringLiteral(" ") + n.text(QStringLiteral("Name")));
    else if (selection.size() > 1) kind_->setText(QStringLiteral("Vybráno objektů: %1").arg(selection.size()));
    else kind_->setText(n.text(QStringLiteral("Name")) + QStringLiteral(" (") + tag.mid(4) + QLatin1Char(')'));

    const auto show = [this](QWidget* w, bool visible) { form_->setRowVisible(w, visible); };
    show(name_, any);
    name_->setText(n.text(QStringLiteral("Name")));
    // Left, top and width are for objects only; bands show their height as well.
    for (QDoubleSpinBox* box : {left_, top_, width_}) show(box, object);
    show(height_, any);
    left_->setValue(n.number(QStringLiteral("Left")));
    top_->setValue(n.number(QStringLiteral("Top")));
    width_->setValue(n.number(QStringLiteral("Width")));
    height_->setValue(n.number(QStringLiteral("Height")));

    show(text_, memo || barcode);
    // Skipped while the editor has focus: each keystroke commits and refreshes, and resetting the
    // text would move the cursor.
    if (!text_->hasFocus()) text_->setPlainText(QString(n.text(barcode ? QStringLiteral("Expression") : QStringLiteral("Text"))).remove(QLatin1Char('\r')));
    for (QWidget* w : {static_cast<QWidget*>(dataField_), static_cast<QWidget*>(hAlign_), static_cast<QWidget*>(vAlign_),
                       static_cast<QWidget*>(wordWrap_), static_cast<QWidget*>(stretch_), static_cast<QWidget*>(formatKind_),
                       static_cast<QWidget*>(format_)})
        show(w, memo);
    // A field not in the list gives index -1, raised to the empty first entry.
    dataField_->setCurrentIndex(std::max(0, dataField_->findText(n.text(QStringLiteral("DataField")))));
    if (dataField_->currentText() != n.text(QStringLiteral("DataField"))) dataField_->setEditText(n.text(QStringLiteral("DataField")));
    // A value not found among the items selects the first item.
    const auto pick = [](QComboBox* box, const QString& value) { box->setCurrentIndex(std::max(0, box->findData(value))); };
    pick(hAlign_, n.text(QStringLiteral("HAlign"), QStringLiteral("haLeft")));
    pick(vAlign_, n.text(QStringLiteral("VAlign"), QStringLiteral("vaTop")));
    pick(stretch_, n.text(QStringLiteral("StretchMode"), QStringLiteral("smDontStretch")));
    pick(formatKind_, n.text(QStringLiteral("DisplayFormat.Kind"), QStringLiteral("fkText")));
    wordWrap_->setChecked(n.boolean(QStringLiteral("WordWrap"), true));
    format_->setText(n.text(QStringLiteral("DisplayFormat.FormatStr")));

    // The font the object prints with: its own, or its band's.
    const bool textual = memo || barcode;
    for (QWidget* w : {static_cast<QWidget*>(font_), static_cast<QWidget*>(fontSize_), bold_->parentWidget(), static_cast<QWidget*>(fontColor_)})
        show(w, textual);
    if (textual) {
        const Node& bandNode = model_.node(selection.first().bandRef());
        // The object prints with its band's font while ParentFont is True (the default) and it has
        // no Font.Name of its own.
        const bool parent = n.boolean(QStringLiteral("ParentFont"), true) && !n.has(QStringLiteral("Font.Name"));
        const Node& f = parent ? bandNode : n;
        font_->setCurrentFont(QFont(f.text(QStringLiteral("Font.Name"), QStringLiteral("Arial"))));
        // Font.Height back to points, e.g. the default -13 gives 13 x 72 / 96 = 9.75, shown as 10.
        fontSize_->setValue(int(std::lround(std::abs(f.integer(QStringLiteral("Font.Height"), -13, -2000, 2000)) * 72.0 / 96.0)));
        const int style = f.integer(QStringLiteral("Font.Style"), 0, 0, 15);
        bold_->setChecked(style & 1);
        italic_->setChecked(style & 2);
        underline_->setChecked(style & 4);
        const QColor fc = colorOf(f, QStringLiteral("Font.Color"), Qt::black);
        // The font colour button shows #rrggbb, or a dash when the colour is invalid.
        fontColor_->setText(fc.isValid() ? fc.name() : QStringLiteral("—"));
    }

    show(frameLines_[0]->parentWidget(), object);
    show(frameWidth_, object);
    // Lines get no fill row.
    show(fill_, object && tag != QLatin1String("TfrxLineView"));
    const int bits = n.integer(QStringLiteral("Frame.Typ"), 0, 0, 15);
    for (int b = 0; b < 4; ++b) frameLines_[b]->setChecked(bits & (1 << b));
    frameWidth_->setValue(n.number(QStringLiteral("Frame.Width"), 1));
    show(frameColor_, object);
    show(frameStyle_, object);
    const QColor lineColor = colorOf(n, QStringLiteral("Frame.Color"), Qt::black);
    frameColor_->setText(lineColor.isValid() ? lineColor.name() : QStringLiteral("žádná"));
    pick(frameStyle_, n.text(QStringLiteral("Frame.Style"), QStringLiteral("fsSolid")));
    const QColor fc = colorOf(n, QStringLiteral("Color"), QColor());
    fill_->setText(fc.isValid() ? fc.name() : QStringLiteral("žádná"));
    show(picture_, object && tag == QLatin1String("TfrxPictureView"));
    show(barType_, tag == QLatin1String("TfrxBarCodeView")); // a 2D object keeps its own type
    pick(barType_, n.text(QStringLiteral("BarType"), QStringLiteral("bcCode39")));

    // The dataset row is only for data bands, the group condition only for group headers.
    show(dataset_, band && isDataBand(tag));
    pick(dataset_, n.text(QStringLiteral("DataSetName"), n.text(QStringLiteral("DataSet"))));
    show(condition_, band && tag == QLatin1String("TfrxGroupHeader"));
    condition_->setText(n.text(QStringLiteral("Condition")));
    show(newPage_, band);
    newPage_->setChecked(n.boolean(QStringLiteral("StartNewPage"), false));
    // First and last page printing apply only to page headers and footers.
    const bool pageBand = tag == QLatin1String("TfrxPageHeader") || tag == QLatin1String("TfrxPageFooter");
    show(firstPage_, band && pageBand);
    show(lastPage_, band && pageBand);
    firstPage_->setChecked(n.boolean(QStringLiteral("PrintOnFirstPage"), true));
    lastPage_->setChecked(n.boolean(QStringLiteral("PrintOnLastPage"), true));
    show(keepTogether_, band && tag == QLatin1String("TfrxGroupHeader"));
    keepTogether_->setChecked(n.boolean(QStringLiteral("KeepTogether"), false));
    show(reprint_, band && (tag == QLatin1String("TfrxGroupHeader") || tag == QLatin1String("TfrxHeader")));
    reprint_->setChecked(n.boolean(QStringLiteral("ReprintOnNewPage"), false));
    filling_ = false;
}

void DesignerWindow::changed() {
    view_->rebuild();
    fillPanel();
    bool objects = false;
    // Cut and copy need at least one object among the selection.
    for (const ObjectRef& r : model_.selection()) objects = objects || !r.isBand();
    for (QAction* a : selectionActions_) a->setEnabled(!model_.selection().isEmpty());
    selectionActions_[0]->setEnabled(objects);
    selectionActions_[1]->setEnabled(objects);
    // The band up and down actions need exactly one band selected.
    const bool oneBand = model_.selection().size() == 1 && model_.selection().first().isBand();
    for (QAction* a : bandActions_) a->setEnabled(oneBand);
    undo_->setEnabled(model_.canUndo());
    redo_->setEnabled(model_.canRedo());
    setWindowModified(model_.modified());
}

void DesignerWindow::insert(ObjectKind kind) {
    // A new object goes to the top-left of the target band; with no band on the page nothing is
    // inserted.
    const std::optional<ObjectRef> band = model_.targetBand(page_);
    if (!band) return;
    model_.insertObject(kind, *band, model_.rect(*band).topLeft());
    changed();
    // A new picture asks for its file at once; cancelling leaves the picture object empty.
    if (kind == ObjectKind::Picture) NacistObrazekClick();
}

// A field or variable goes to the target band, right of what is already on its first row.
void DesignerWindow::insertText(const QString& text) {
    const std::optional<ObjectRef> band = model_.targetBand(page_);
    if (!band) return;
    const QRectF area = model_.rect(*band);
    double x = area.left();
    for (const ObjectRef& o : model_.objects(*band)) {
        const QRectF r = model_.rect(o);
        // Objects whose top lies within one grid step of the band's top count as its first row,
        // and x becomes their rightmost edge.
        if (r.top() < area.top() + model_.grid()) x = std::max(x, r.right());
    }
    // With less than 100 px left before the band's right edge, the new memo starts again at the
    // band's left.
    if (x + 100 > area.right()) x = area.left();
    // The offset is rounded up to the grid, e.g. band left 20, grid 4, rightmost edge 57: (57 -
    // 20) / 4 = 9.25, up to 10, giving x = 60.
    model_.insertMemo(*band, QPointF(std::ceil((x - area.left()) / model_.grid()) * model_.grid() + area.left(), area.top()), text);
    changed();
}

void DesignerWindow::UlozitClick() {
    // The refresh after saving clears the modified mark in the title.
    model_.save();
    changed();
}

void DesignerWindow::NahledClick() {
    // The preview prepares the template as it stands in the designer, with the window's data
    // source, and gets the template, data, title and path as its source.
    PreviewWindow preview(prepareReport(model_.report(), *data_, DatasetName, BrokenExpressions::AsWritten), this);
    preview.setSource({model_.report(), data_, reportTitle(model_.report()), model_.path()});
    preview.exec();
}

void DesignerWindow::ZpetClick() {
    model_.undo();
    changed();
}

void DesignerWindow::ZnovuClick() {
    model_.redo();
    changed();
}

void DesignerWindow::KopirovatClick() {
    const QByteArray fragment = model_.copySelection();
    // An empty fragment leaves the clipboard untouched.
    if (fragment.isEmpty()) return;
    auto* data = new QMimeData;
    data->setData(ClipboardType, fragment);
    data->setText(QString::fromUtf8(fragment));
    QApplication::clipboard()->setMimeData(data);
}

void DesignerWindow::VyjmoutClick() {
    // Copies first, since deleting clears the selection that copySelection reads.
    KopirovatClick();
    SmazatClick();
}

void DesignerWindow::VlozitClick() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Only this designer's own format is pasted; plain text on the clipboard is ignored.
    if (!data || !data->hasFormat(ClipboardType)) return;
    model_.paste(data->data(ClipboardType), page_);
    changed();
}

void DesignerWindow::SmazatClick() {
    model_.deleteSelection();
    changed();
}

// Double-clicking a field inserts its expression beside what is already on the target band's first
// row.
void DesignerWindow::SeznamPoliDoubleClick(QListWidgetItem* item) { insertText(item->data(Qt::UserRole).toString()); }

void DesignerWindow::SeznamPromennychDoubleClick(QListWidgetItem* item) { insertText(item->data(Qt::UserRole).toString()); }

void DesignerWindow::NacistObrazekClick() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Načíst obrázek"), QString(),
                                                      QStringLiteral("Obrázky (*.png *.jpg *.jpeg *.bmp)"));
    // A cancelled dialog returns an empty path and loads nothing.
    if (!path.isEmpty()) loadPicture(path);
}

bool DesignerWindow::loadPicture(const QString& path) {
    QFile file(path);
    // A file that cannot be opened and data that picturePropData does not accept both give an
    // empty string and the error message.
    const QString data = file.open(QIODevice::ReadOnly) ? picturePropData(file.readAll()) : QString();
    if (data.isEmpty()) {
        common::MessageBox(QStringLiteral("Návrh sestavy"))
            .show(QStringLiteral("Soubor %1 není obrázek BMP, JPEG ani PNG.").arg(QFileInfo(path).fileName()), common::MessageIcon::Stop);
        return false;
    }
    // The encoded image goes to Picture.PropData on every selected element.
    model_.setAttribute(QStringLiteral("Picture.PropData"), data);
    changed();
    return true;
}

bool DesignerWindow::confirmClose() {
    if (!model_.modified()) return true;
    // Returns whether the window may close: nothing changed, a save that common::guarded lets
    // through, or the choice not to save; the third button or dismissing the prompt keeps the
    // window open.
    const int answer = common::Prompter::current().ask(
        {QStringLiteral("Návrh sestavy"),
         QStringLiteral("Šablona %1 byla změněna. Uložit změny?").arg(QFileInfo(model_.path()).fileName()),
         {QStringLiteral("Uložit"), QStringLiteral("Neukládat"), QStringLiteral("Zpět")},
         common::MessageIcon::Question});
    if (answer == 0) return common::guarded([this] { model_.save(); });
    return answer == 1;
}

// Escape and the window's close button go through reject, so unsaved changes are always asked
// about first.
void DesignerWindow::reject() {
    if (confirmClose()) QDialog::reject();
}

void designReport(const QString& path, Template& report, const std::shared_ptr<const DataSource>& data, QWidget* parent) {
    // The window works on its own copy of the template; after the dialog ends the caller's
    // template is replaced by the model's current one, saved or not.
    DesignerWindow window(report, path, data, parent);
    window.exec();
    report = window.model().report();
}

} // namespace dorvik::reporting
