/*
 * Edits a report template held as a tree: the root's children include pages, a page's children
 * include bands, and a band's children are its objects. An ObjectRef names an item by those
 * indices, with object -1 for a band. Every edit first calls step(), which pushes the template and
 * selection onto the undo stack; successive steps with the same non-empty key share one entry. An
 * object's place on the page is the page's content origin plus its band's Left/Top plus its own
 * Left/Top. Edits that move bands keep the bands below in place relative to them.
 */
#include "reporting/screens/designermodel.h"

#include "reporting/layout/engine.h"
#include "reporting/format/fr3reader.h"
#include "reporting/format/fr3writer.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace dorvik::reporting {
namespace {

// Pages are the root's children with this tag. Other root children are skipped but still count in
// the indices.
const QString Page = QStringLiteral("TfrxReportPage");
const QString Name = QStringLiteral("Name");

// Collects every Name in the whole tree in lower case, so uniqueName compares names
// case-insensitively across all pages.
void collectNames(const Node& n, QSet<QString>& names) {
    if (n.has(Name)) names.insert(n.text(Name).toLower());
    for (const Node& c : n.children) collectNames(c, names);
}

QString px(double v) { return formatNumber(v); }

} // namespace

// These are the only tags treated as bands. A page child with any other tag is neither listed by
// bands() nor picked by hit().
const QList<BandKind>& bandKinds() {
    static const QList<BandKind> kinds = {
        {QStringLiteral("TfrxReportTitle"), QStringLiteral("Titulek sestavy")},
        {QStringLiteral("TfrxPageHeader"), QStringLiteral("Záhlaví stránky")},
        {QStringLiteral("TfrxColumnHeader"), QStringLiteral("Záhlaví sloupce")},
        {QStringLiteral("TfrxHeader"), QStringLiteral("Záhlaví dat")},
        {QStringLiteral("TfrxGroupHeader"), QStringLiteral("Záhlaví skupiny")},
        {QStringLiteral("TfrxMasterData"), QStringLiteral("Data")},
        {QStringLiteral("TfrxDetailData"), QStringLiteral("Data 2. úrovně")},
        {QStringLiteral("TfrxSubdetailData"), QStringLiteral("Data 3. úrovně")},
        {QStringLiteral("TfrxChild"), QStringLiteral("Podřízený pás")},
        {QStringLiteral("TfrxGroupFooter"), QStringLiteral("Zápatí skupiny")},
        {QStringLiteral("TfrxFooter"), QStringLiteral("Zápatí dat")},
        {QStringLiteral("TfrxColumnFooter"), QStringLiteral("Zápatí sloupce")},
        {QStringLiteral("TfrxReportSummary"), QStringLiteral("Souhrn sestavy")},
        {QStringLiteral("TfrxPageFooter"), QStringLiteral("Zápatí stránky")},
    };
    return kinds;
}

QString bandCaption(const QString& tag) {
    for (const BandKind& k : bandKinds())
        if (k.tag == tag) return k.caption;
    // An unknown tag is shown as its own caption.
    return tag;
}

bool isBand(const QString& tag) {
    return std::any_of(bandKinds().begin(), bandKinds().end(), [&](const BandKind& k) { return k.tag == tag; });
}

// Only these bands get the dataset attributes when addBand creates them.
bool isDataBand(const QString& tag) {
    return tag == QLatin1String("TfrxMasterData") || tag == QLatin1String("TfrxDetailData") || tag == QLatin1String("TfrxSubdetailData");
}

DesignerModel::DesignerModel(Template report, QString path) : report_(std::move(report)), path_(std::move(path)) {
    // A missing template: an empty A4 page on the program's dataset.
    if (report_.root.tag.isEmpty()) {
        report_.root.tag = QStringLiteral("TfrxReport");
        report_.root.attributes = {{QStringLiteral("Version"), QStringLiteral("4.13")}};
    }
    // A page is added only when the root has none.
    if (pages().isEmpty())
        report_.root.children.append({Page,
                                      {{Name, QStringLiteral("Page1")}, {QStringLiteral("PaperWidth"), QStringLiteral("210")},
                                       {QStringLiteral("PaperHeight"), QStringLiteral("297")}, {QStringLiteral("PaperSize"), QStringLiteral("9")},
                                       {QStringLiteral("LeftMargin"), QStringLiteral("10")}, {QStringLiteral("RightMargin"), QStringLiteral("10")},
                                       {QStringLiteral("TopMargin"), QStringLiteral("10")}, {QStringLiteral("BottomMargin"), QStringLiteral("10")}},
                                      {}});
    if (report_.datasets.isEmpty()) report_.datasets.append({DatasetName, DatasetName});
}

QList<int> DesignerModel::pages() const {
    QList<int> out;
    for (int i = 0; i < report_.root.children.size(); ++i)
        if (report_.root.children[i].tag == Page) out << i;
    return out;
}

QSizeF DesignerModel::pageSize(int page) const {
    return sheetSize(report_.root.children.at(page));
}

QRectF DesignerModel::contentRect(int page) const {
    return QRectF(QPointF(0, 0), pageSize(page)).marginsRemoved(sheetMargins(report_.root.children.at(page)));
}

const Node& DesignerModel::node(const ObjectRef& ref) const {
    // ref.band indexes all of the page's children, not only its bands, and ref.object indexes the
    // band's children.
    const Node& band = report_.root.children.at(ref.page).children.at(ref.band);
    return ref.isBand() ? band : band.children.at(ref.object);
}

Node& DesignerModel::nodeRef(const ObjectRef& ref) {
    Node& band = report_.root.children[ref.page].children[ref.band];
    return ref.isBand() ? band : band.children[ref.object];
}

// Works for a band or for any of its objects. With a content rect starting at (10,10) and a band
// Top of 40, the origin is (10,50).
QPointF DesignerModel::bandOrigin(const ObjectRef& band) const {
    const Node& n = node(band.bandRef());
    return contentRect(band.page).topLeft() + QPointF(n.number(QStringLiteral("Left")), n.number(QStringLiteral("Top")));
}

QRectF DesignerModel::rect(const ObjectRef& ref) const {
    const Node& n = node(ref);
    const QPointF origin = bandOrigin(ref);
    if (ref.isBand())
        return QRectF(origin, QSizeF(n.number(QStringLiteral("Width"), contentRect(ref.page).width()), n.number(QStringLiteral("Height"))));
    return QRectF(origin + QPointF(n.number(QStringLiteral("Left")), n.number(QStringLiteral("Top"))),
                  QSizeF(n.number(QStringLiteral("Width")), n.number(QStringLiteral("Height"))));
}

// Returns only band-tagged children, each keeping its index among all of the page's children.
QList<ObjectRef> DesignerModel::bands(int page) const {
    QList<ObjectRef> out;
    const QList<Node>& children = report_.root.children.at(page).children;
    for (int i = 0; i < children.size(); ++i)
        if (isBand(children[i].tag)) out.append({page, i, -1});
    return out;
}

QList<ObjectRef> DesignerModel::objects(const ObjectRef& band) const {
    QList<ObjectRef> out;
    for (int i = 0; i < node(band).children.size(); ++i) out.append({band.page, band.band, i});
    return out;
}

// Objects are tried before bands, the last drawn first. An object's box is normalized and widened
// by 3 on each side, so a line of height 0 can still be hit. Bands are then tried with their exact
// rect.
std::optional<ObjectRef> DesignerModel::hit(int page, QPointF at) const {
    const QList<ObjectRef> all = bands(page);
    for (auto b = all.rbegin(); b != all.rend(); ++b) {
        const QList<ObjectRef> objs = objects(*b);
        for (auto o = objs.rbegin(); o != objs.rend(); ++o)
            if (rect(*o).normalized().adjusted(-3, -3, 3, 3).contains(at)) return *o;
    }
    for (auto b = all.rbegin(); b != all.rend(); ++b)
        if (rect(*b).contains(at)) return *b;
    return std::nullopt;
}

void DesignerModel::select(QList<ObjectRef> refs) {
    selection_ = std::move(refs);
    // Clearing the merge key makes the next edit a fresh undo entry.
    lastMerge_.clear();
}

// Picks the band of the first selected item on this page. Otherwise it picks the first Data band,
// then the first band, and gives none when the page has no bands.
std::optional<ObjectRef> DesignerModel::targetBand(int page) const {
    for (const ObjectRef& r : selection_)
        if (r.page == page) return r.bandRef();
    const QList<ObjectRef> all = bands(page);
    for (const ObjectRef& b : all)
        if (node(b).tag == QLatin1String("TfrxMasterData")) return b;
    if (all.isEmpty()) return std::nullopt;
    return all.first();
}

// Rounds to the nearest grid multiple: with a grid of 8, 13 becomes 16.
double DesignerModel::snapped(double v) const { return snap_ ? std::round(v / grid_) * grid_ : v; }

// Must run before the change it records. An empty key always adds an entry. A key equal to the
// last one adds nothing, so repeated edits of one field undo together. Any new entry drops the
// redo stack.
void DesignerModel::step(const QString& mergeKey) {
    if (mergeKey.isEmpty() || mergeKey != lastMerge_) {
        undo_.append({report_, selection_});
        redo_.clear();
    }
    lastMerge_ = mergeKey;
    modified_ = true;
}

void DesignerModel::shiftBandsBelow(const ObjectRef& band, double oldBottom, double delta) {
    for (const ObjectRef& b : bands(band.page)) {
        Node& n = nodeRef(b);
        // The 0.5 tolerance catches bands that start at the old bottom despite rounding. Growing a
        // band at Top 0 from height 24 to 30 moves a band at Top 24 to 30.
        if (b != band && n.number(QStringLiteral("Top")) >= oldBottom - 0.5)
            n.set(QStringLiteral("Top"), px(n.number(QStringLiteral("Top")) + delta));
    }
}

bool DesignerModel::moveBand(const ObjectRef& band, int direction) {
    QList<ObjectRef> order = bands(band.page);
    // Sorting is by Top, and stable so bands with equal Tops keep their document order. Only Top
    // changes; the order of the children does not.
    std::stable_sort(order.begin(), order.end(), [this](const ObjectRef& a, const ObjectRef& b) {
        return node(a).number(QStringLiteral("Top")) < node(b).number(QStringLiteral("Top"));
    });
    const qsizetype at = order.indexOf(band), other = at + direction;
    if (at < 0 || other < 0 || other >= order.size()) return false;
    const ObjectRef upper = order[std::min(at, other)], lower = order[std::max(at, other)];
    const double top = node(upper).number(QStringLiteral("Top"));
    // The gap is kept when the two bands swap. With upper Top 0 and Height 20, and lower Top 30
    // and Height 10, the gap is 10. The lower band goes to 0 and the upper to 0+10+10=20.
    const double gap = node(lower).number(QStringLiteral("Top")) - top - node(upper).number(QStringLiteral("Height"));
    step();
    nodeRef(lower).set(QStringLiteral("Top"), px(top));
    nodeRef(upper).set(QStringLiteral("Top"), px(top + node(lower).number(QStringLiteral("Height")) + gap));
    return true;
}

void DesignerModel::moveSelection(double dx, double dy) {
    // Bands in the selection are not moved. Each call adds its own undo entry.
    QList<QPair<ObjectRef, QRectF>> rects;
    for (const ObjectRef& r : selection_)
        if (!r.isBand()) rects.append({r, rect(r).translated(dx, dy)});
    if (!rects.isEmpty()) setRects(rects, true);
}

// After a drag, an object whose top edge has left its band's vertical range moves into the band
// whose range holds that edge. Its place on the page is unchanged. An object over no band stays
// where it is. No undo step is taken here.
void DesignerModel::settleSelection() {
    struct Move {
        ObjectRef from;
        ObjectRef to;
        QRectF box;
    };
    QList<Move> moves;
    for (const ObjectRef& r : selection_) {
        if (r.isBand()) continue;
        const QRectF box = rect(r);
        const auto holds = [&](const ObjectRef& band) {
            const QRectF area = rect(band);
            // The range is half-open, so an edge on the boundary belongs to the lower band.
            return area.top() <= box.top() && box.top() < area.bottom();
        };
        if (holds(r.bandRef())) continue;
        for (const ObjectRef& band : bands(r.page))
            if (holds(band)) {
                moves.append({r, band, box});
                break;
            }
    }
    if (moves.isEmpty()) return;
    // Out of their bands from the last one backwards, so that the other indices hold.
    std::sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return std::tie(a.from.band, a.from.object) > std::tie(b.from.band, b.from.object); });
    QList<Node> taken;
    // taken lines up index for index with moves.
    for (const Move& m : moves) taken.append(nodeRef(m.from.bandRef()).children.takeAt(m.from.object));
    QList<ObjectRef> settled;
    for (ObjectRef r : selection_) {
        if (std::any_of(moves.cbegin(), moves.cend(), [&](const Move& m) { return m.from == r; })) continue;
        // Objects that stay shift down by the number of moved objects that preceded them in the
        // same band. If objects 1 and 3 leave, object 4 becomes 2.
        if (!r.isBand())
            r.object -= int(std::count_if(moves.cbegin(), moves.cend(), [&](const Move& m) { return m.from.band == r.band && m.from.object < r.object; }));
        settled.append(r);
    }
    for (qsizetype i = 0; i < moves.size(); ++i) {
        Node& band = nodeRef(moves[i].to);
        const QPointF origin = bandOrigin(moves[i].to);
        // Left/Top are recomputed against the new band's origin so the box keeps its page
        // position. The object goes to the end of its new band.
        taken[i].set(QStringLiteral("Left"), px(moves[i].box.left() - origin.x()));
        taken[i].set(QStringLiteral("Top"), px(moves[i].box.top() - origin.y()));
        band.children.append(taken[i]);
        settled.append({moves[i].to.page, moves[i].to.band, int(band.children.size()) - 1});
    }
    selection_ = settled;
}

void DesignerModel::resizeSelection(double dw, double dh) {
    QList<QPair<ObjectRef, QRectF>> rects;
    for (const ObjectRef& r : selection_) {
        QRectF box = rect(r);
        // Bands are included too, though setRects uses only their height. Sizes are clamped at
        // zero.
        box.setSize(QSizeF(std::max(0.0, box.width() + dw), std::max(0.0, box.height() + dh)));
        rects.append({r, box});
    }
    if (!rects.isEmpty()) setRects(rects, true);
}

void DesignerModel::setRects(const QList<QPair<ObjectRef, QRectF>>& rects, bool newStep) {
    if (newStep) step();
    for (const auto& [ref, box] : rects) {
        Node& n = nodeRef(ref);
        // For a band only the height is applied, and the bands below shift by the difference. Its
        // position and width are ignored.
        if (ref.isBand()) {
            const double oldHeight = n.number(QStringLiteral("Height"));
            if (std::fabs(box.height() - oldHeight) < 1e-9) continue;
            n.set(QStringLiteral("Height"), px(box.height()));
            shiftBandsBelow(ref, n.number(QStringLiteral("Top")) + oldHeight, box.height() - oldHeight);
            continue;
        }
        const QRectF old = rect(ref);
        const QPointF origin = bandOrigin(ref);
        // Only what changed is written, so an untouched coordinate keeps its text.
        if (std::fabs(box.left() - old.left()) > 1e-9) n.set(QStringLiteral("Left"), px(box.left() - origin.x()));
        if (std::fabs(box.top() - old.top()) > 1e-9) n.set(QStringLiteral("Top"), px(box.top() - origin.y()));
        if (std::fabs(box.width() - old.width()) > 1e-9) n.set(QStringLiteral("Width"), px(box.width()));
        if (std::fabs(box.height() - old.height()) > 1e-9) n.set(QStringLiteral("Height"), px(box.height()));
    }
}

// A value equal to the default removes the attribute instead of writing it.
void DesignerModel::setAttribute(const QString& name, const QString& value, const QString& defaultValue) {
    if (value == defaultValue) setAttributes({}, {name});
    else setAttributes({{name, value}});
}

void DesignerModel::setAttributes(const QList<Attribute>& values, const QStringList& removed) {
    if (selection_.isEmpty()) return;
    QString key;
    // The merge key is the list of attribute names touched, so changing the same attributes again
    // and again is one undo step.
    for (const Attribute& a : values) key += a.name + QLatin1Char(';');
    for (const QString& r : removed) key += r + QLatin1Char(';');
    step(key);
    for (const ObjectRef& ref : selection_) {
        Node& n = nodeRef(ref);
        for (const QString& r : removed) n.remove(r);
        for (const Attribute& a : values) {
            // Band height here shifts the bands below, as setRects does.
            if (ref.isBand() && a.name == QLatin1String("Height")) {
                const double oldHeight = n.number(a.name);
                n.set(a.name, a.value);
                shiftBandsBelow(ref, n.number(QStringLiteral("Top")) + oldHeight, n.number(a.name) - oldHeight);
            } else {
                n.set(a.name, a.value);
            }
        }
    }
}

// Takes the lowest free number from 1: with Memo1 and memo2 taken, Memo gives Memo3.
QString DesignerModel::uniqueName(const QString& prefix) const {
    QSet<QString> names;
    collectNames(report_.root, names);
    for (int i = 1;; ++i)
        if (!names.contains((prefix + QString::number(i)).toLower())) return prefix + QString::number(i);
}

ObjectRef DesignerModel::insertObject(ObjectKind kind, const ObjectRef& band, QPointF at) {
    struct Shape {
        const char* tag;
        const char* prefix;
        double width, height;
    };
    static const Shape shapes[] = {
        {"TfrxMemoView", "Memo", 100, 18}, {"TfrxLineView", "Line", 100, 0}, {"TfrxShapeView", "Shape", 100, 48},
        {"TfrxPictureView", "Picture", 96, 96}, {"TfrxBarCodeView", "BarCode", 160, 48},
    };
    // The table is indexed by the ObjectKind value, so its order must follow that enum.
    const Shape& s = shapes[int(kind)];
    const QPointF origin = bandOrigin(band);
    // The position is made relative to the band's origin, snapped, and kept at or above 0.
    Node n{QLatin1String(s.tag),
           {{Name, uniqueName(QLatin1String(s.prefix))},
            {QStringLiteral("Left"), px(std::max(0.0, snapped(at.x() - origin.x())))},
            {QStringLiteral("Top"), px(std::max(0.0, snapped(at.y() - origin.y())))},
            {QStringLiteral("Width"), px(s.width)},
            {QStringLiteral("Height"), px(s.height)}},
           {}};
    if (kind == ObjectKind::Line) n.set(QStringLiteral("Frame.Typ"), QStringLiteral("4"));
    if (kind == ObjectKind::Barcode) {
        n.set(QStringLiteral("BarType"), QStringLiteral("bcCode128"));
        n.set(QStringLiteral("Text"), QStringLiteral("12345678"));
    }
    // Nothing has changed until here; uniqueName only reads.
    step();
    Node& b = nodeRef(band.bandRef());
    b.children.append(n);
    const ObjectRef ref{band.page, band.band, int(b.children.size()) - 1};
    selection_ = {ref};
    return ref;
}

ObjectRef DesignerModel::insertMemo(const ObjectRef& band, QPointF at, const QString& text) {
    const ObjectRef ref = insertObject(ObjectKind::Memo, band, at);
    // The text is set after insertObject's step, so it belongs to the same undo entry.
    nodeRef(ref).set(QStringLiteral("Text"), text);
    return ref;
}

ObjectRef DesignerModel::addBand(int page, const QString& tag) {
    double bottom = 0;
    for (const ObjectRef& b : bands(page))
        bottom = std::max(bottom, node(b).number(QStringLiteral("Top")) + node(b).number(QStringLiteral("Height")));
    QString prefix = tag.mid(4);
    Node n{tag,
           {{Name, uniqueName(prefix)}, {QStringLiteral("Height"), px(24)}, {QStringLiteral("Left"), QStringLiteral("0")},
            {QStringLiteral("Top"), px(bottom + (bottom > 0 ? 16 : 0))}, {QStringLiteral("Width"), px(contentRect(page).width())}},
           {}};
    if (isDataBand(tag)) {
        n.set(QStringLiteral("DataSet"), DatasetName);
        n.set(QStringLiteral("DataSetName"), DatasetName);
    }
    step();
    QList<Node>& children = report_.root.children[page].children;
    children.append(n);
    const ObjectRef ref{page, int(children.size()) - 1, -1};
    selection_ = {ref};
    return ref;
}

void DesignerModel::deleteSelection() {
    if (selection_.isEmpty()) return;
    QList<ObjectRef> refs = selection_;
    // Removal runs from the highest indices down, so each removal leaves the indices still to be
    // removed valid.
    std::sort(refs.begin(), refs.end(), [](const ObjectRef& a, const ObjectRef& b) {
        return std::tie(a.page, a.band, a.object) > std::tie(b.page, b.band, b.object);
    });
    step();
    for (const ObjectRef& r : refs) {
        // An object whose band is also selected is skipped, since removing the band takes it
        // along.
        if (!r.isBand() && selection_.contains(r.bandRef())) continue;
        QList<Node>& siblings = r.isBand() ? report_.root.children[r.page].children : nodeRef(r.bandRef()).children;
        siblings.removeAt(r.isBand() ? r.band : r.object);
    }
    selection_.clear();
}

QByteArray DesignerModel::copySelection() const {
    Template fragment;
    fragment.root.tag = QStringLiteral("TfrxReport");
    // Bands are not copied. With only bands selected the result is empty, and paste then does
    // nothing.
    for (const ObjectRef& r : selection_)
        if (!r.isBand()) fragment.root.children.append(node(r));
    return fragment.root.children.isEmpty() ? QByteArray() : templateXml(fragment);
}

void DesignerModel::paste(const QByteArray& fragment, int page) {
    const std::optional<ObjectRef> band = targetBand(page);
    if (!band || fragment.isEmpty()) return;
    const Template pasted = parseTemplate(fragment);
    step();
    QList<ObjectRef> added;
    for (Node n : pasted.root.children) {
        // Bands and pages in the fragment are skipped; only objects land in the target band.
        if (isBand(n.tag) || n.tag == Page) continue;
        Node& b = nodeRef(*band);
        // Over a copy of itself the paste would be invisible; it goes one grid step aside.
        const bool covers = std::any_of(b.children.begin(), b.children.end(), [&](const Node& o) {
            // Left/Top are compared as text, so equal numbers written differently do not count as
            // covering.
            return o.text(QStringLiteral("Left")) == n.text(QStringLiteral("Left")) && o.text(QStringLiteral("Top")) == n.text(QStringLiteral("Top"));
        });
        if (covers) {
            n.set(QStringLiteral("Left"), px(n.number(QStringLiteral("Left")) + grid_ * 2));
            n.set(QStringLiteral("Top"), px(n.number(QStringLiteral("Top")) + grid_ * 2));
        }
        QString prefix = n.text(Name, n.tag.mid(4));
        while (!prefix.isEmpty() && prefix.back().isDigit()) prefix.chop(1);
        n.set(Name, uniqueName(prefix.isEmpty() ? n.tag.mid(4) : prefix));
        b.children.append(n);
        added.append({band->page, band->band, int(b.children.size()) - 1});
    }
    selection_ = added;
}

void DesignerModel::undo() {
    if (undo_.isEmpty()) return;
    // The current state goes onto the other stack. The merge key is cleared so the next edit does
    // not merge into the restored state.
    redo_.append({report_, selection_});
    const State s = undo_.takeLast();
    report_ = s.report;
    selection_ = s.selection;
    lastMerge_.clear();
    modified_ = true;
}

void DesignerModel::redo() {
    if (redo_.isEmpty()) return;
    undo_.append({report_, selection_});
    const State s = redo_.takeLast();
    report_ = s.report;
    selection_ = s.selection;
    lastMerge_.clear();
    modified_ = true;
}

void DesignerModel::save() {
    // The shop's template as it was before this design session stays beside it.
    if (!backedUp_ && QFileInfo::exists(path_)) {
        const QString backup = path_ + QStringLiteral(".bak");
        QFile::remove(backup);
        if (!QFile::copy(path_, backup))
            throw TemplateError(QStringLiteral("Zálohu %1 nelze uložit.").arg(backup).toStdString());
    }
    // This is set even when no file existed, so a later save never backs up this session's own
    // output.
    backedUp_ = true;
    writeTemplate(report_, path_);
    modified_ = false;
}

} // namespace dorvik::reporting
