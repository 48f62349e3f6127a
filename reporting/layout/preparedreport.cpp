#include "reporting/layout/preparedreport.h"

#include "reporting/layout/textface.h"

#include <QFileInfo>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace dorvik::reporting {

QFont fontFor(const TextStyle& style) {
    QFont font(style.family);
    font.setPointSizeF(style.pointSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

namespace {

QPen framePen(const Frame& f) {
    QPen pen(f.color, f.width, f.style);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

// The part of the line from a to b that lies within `bounds`, as the stretch [t0, t1] of it.
std::optional<std::pair<double, double>> stretchWithin(QPointF a, QPointF b, const QRectF& bounds) {
    double t0 = 0, t1 = 1;
    const QPointF d = b - a;
    // Each edge of the bounds, as the distance of a inside it along p and q.
    const double p[] = {-d.x(), d.x(), -d.y(), d.y()};
    const double q[] = {a.x() - bounds.left(), bounds.right() - a.x(), a.y() - bounds.top(), bounds.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    if (t0 > t1) return std::nullopt;
    return std::pair(t0, t1);
}

// A line drawn only where it crosses `bounds` (the page and a pen's width around it): a
// dashed line of an object kilometres long would be cut into millions of dashes. The dashes
// keep the places they have on the whole line.
void drawLineWithin(QPainter& p, QPen pen, QPointF a, QPointF b, const QRectF& page) {
    const double margin = pen.widthF() + 1;
    const auto stretch = stretchWithin(a, b, page.adjusted(-margin, -margin, margin, margin));
    if (!stretch) return;
    const QPointF d = b - a;
    if (pen.style() != Qt::SolidLine && stretch->first > 0) {
        double patternLength = 0;
        for (const double dash : pen.dashPattern()) patternLength += dash;
        const double cut = stretch->first * std::hypot(d.x(), d.y()) / std::max(pen.widthF(), 1.0);
        if (patternLength > 0) pen.setDashOffset(pen.dashOffset() + std::fmod(cut, patternLength));
    }
    p.setPen(pen);
    p.drawLine(a + d * stretch->first, a + d * stretch->second);
}

void drawFrame(QPainter& p, const PreparedItem& item, const QRectF& page) {
    const Frame& frame = item.look().frame;
    if (!frame.lines) return;
    const QPen pen = framePen(frame);
    const QRectF r = item.rect;
    const auto line = [&](QPointF a, QPointF b, QPointF offset) {
        drawLineWithin(p, pen, a, b, page);
        if (frame.isDouble) drawLineWithin(p, pen, a + offset, b + offset, page);
    };
    const double d = frame.width * 2;
    if (frame.lines & 1) line(r.topLeft(), r.bottomLeft(), {d, 0});
    if (frame.lines & 2) line(r.topRight(), r.bottomRight(), {-d, 0});
    if (frame.lines & 4) line(r.topLeft(), r.topRight(), {0, d});
    if (frame.lines & 8) line(r.bottomLeft(), r.bottomRight(), {0, -d});
}

// The part of a picture that falls on its frame and on the page, taken from the image's
// matching part: a picture stretched over kilometres is not scaled whole.
void drawPictureWithin(QPainter& p, const PreparedItem& item, const QRectF& page) {
    const ItemExtras& extras = item.extras();
    const QRectF target = extras.imageArea.translated(item.rect.topLeft());
    const QRectF shown = target & item.rect.normalized() & page;
    if (shown.isEmpty()) return;
    const double sx = extras.image.width() / target.width(), sy = extras.image.height() / target.height();
    // Whole pixels of the image (a PDF takes no part of one), placed where they fall.
    const QRect source = QRectF((shown.left() - target.left()) * sx, (shown.top() - target.top()) * sy,
                                shown.width() * sx, shown.height() * sy)
                             .toAlignedRect();
    p.save();
    p.setClipRect(shown, Qt::IntersectClip);
    p.drawImage(QRectF(target.left() + source.left() / sx, target.top() + source.top() / sy, source.width() / sx,
                       source.height() / sy),
                extras.image, source);
    p.restore();
}

// Points in 96-dpi units: the painter's scale then brings them to the device. The device
// font is scaled down by the device's resolution, so that its metrics come in page units.
const QFont& deviceFont(QPainter& p, const TextStyle& s) {
    struct Cached {
        QPaintDevice* device = nullptr;
        int dpi = 0;
        TextStyle style;
        QFont font;
    };
    // Consecutive items mostly share a style: keep the last font.
    static thread_local Cached cache;
    if (cache.device != p.device() || cache.dpi != p.device()->logicalDpiY() || cache.style.family != s.family
        || cache.style.pointSize != s.pointSize || cache.style.bold != s.bold || cache.style.italic != s.italic
        || cache.style.underline != s.underline || cache.style.strikeOut != s.strikeOut) {
        TextStyle scaled = s;
        scaled.pointSize = s.pointSize * 96.0 / p.device()->logicalDpiY();
        cache = Cached{p.device(), p.device()->logicalDpiY(), s, fontFor(scaled)};
    }
    return cache.font;
}

// Draws the glyphs that were measured; text the font cannot carry alone goes through shaping.
void drawLine(QPainter& p, TextFace& face, const TextStyle& style, QPointF baseline, const QString& text) {
    if (const std::optional<QGlyphRun> run = face.glyphRun(text)) {
        p.drawGlyphRun(baseline, *run);
        return;
    }
    p.setFont(deviceFont(p, style));
    p.drawText(baseline, text);
}

void drawText(QPainter& p, const PreparedItem& item) {
    const qsizetype count = item.lineCount();
    if (count == 0) return;
    const ItemLook& look = item.look();
    if (look.rotation != 0) {
        // Drawn upright in a box turned with the text, about the object's centre.
        PreparedItem upright = item;
        upright.changeLook().rotation = 0;
        const bool quarter = look.rotation == 90 || look.rotation == 270;
        const QSizeF size = quarter ? item.rect.size().transposed() : item.rect.size();
        upright.rect = QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
        p.save();
        p.translate(item.rect.center());
        p.rotate(-look.rotation);
        drawText(p, upright);
        p.restore();
        return;
    }
    const QList<QList<TextRun>>& runs = item.extras().runs;
    const QStringList lines = item.lines();
    TextFace& face = TextFace::of(look.style);
    p.setPen(look.style.color);
    const QRectF inner = item.rect.adjusted(look.gapX, look.gapY, -look.gapX, -look.gapY);
    const double textHeight = count * look.lineHeight;
    double top = inner.top();
    if (look.vAlign == VAlign::Bottom) top = inner.bottom() - textHeight;
    else if (look.vAlign == VAlign::Center) top = inner.top() + (inner.height() - textHeight) / 2;
    const auto lineLeft = [&](qsizetype i) {
        if (look.hAlign == HAlign::Right) return inner.right() - item.lineWidths[i];
        if (look.hAlign == HAlign::Center) return inner.left() + (inner.width() - item.lineWidths[i]) / 2;
        return inner.left();
    };
    // A clip costs a saved graphics state per item in a PDF: set it only where text reaches out.
    constexpr double tolerance = 0.01;
    bool clip = look.clipped
                && (top < item.rect.top() - tolerance
                    || top + (count - 1) * look.lineHeight + face.metrics().height() > item.rect.bottom() + tolerance);
    for (qsizetype i = 0; look.clipped && !clip && i < count; ++i) {
        const double left = lineLeft(i);
        clip = left < item.rect.left() - tolerance || left + item.lineWidths[i] > item.rect.right() + tolerance;
    }
    if (clip) {
        p.save();
        p.setClipRect(item.rect, Qt::IntersectClip);
    }
    double y = top;
    for (qsizetype i = 0; i < count; ++i, y += look.lineHeight) {
        const QString& line = lines[i];
        const double baseline = y + look.ascent;
        if (!runs.isEmpty()) {
            for (const TextRun& run : runs.value(i)) {
                p.setPen(run.style.color);
                drawLine(p, TextFace::of(run.style), run.style, QPointF(lineLeft(i) + run.x, baseline - run.rise), run.text);
            }
            continue;
        }
        const bool lastOfParagraph = i + 1 == count;
        if (look.hAlign == HAlign::Block && !lastOfParagraph && line.contains(QLatin1Char(' '))) {
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            double wordsWidth = 0;
            for (const QString& w : words) wordsWidth += face.width(w);
            const double gap = words.size() > 1 ? (inner.width() - wordsWidth) / (words.size() - 1) : 0;
            double x = inner.left();
            for (const QString& w : words) {
                drawLine(p, face, look.style, QPointF(x, baseline), w);
                x += face.width(w) + gap;
            }
            continue;
        }
        drawLine(p, face, look.style, QPointF(lineLeft(i), baseline), line);
    }
    if (clip) p.restore();
}

// Everything is drawn only as far as it falls on the page, so that no size a template gives
// an object makes painting a page slow.
void drawItem(QPainter& p, const PreparedItem& item, const QRectF& page) {
    const ItemLook& look = item.look();
    switch (item.kind) {
    case PreparedItem::Kind::Text:
        paintFill(p, item.rect, look.fill, page);
        drawText(p, item);
        drawFrame(p, item, page);
        break;
    case PreparedItem::Kind::Line:
        drawLineWithin(p, framePen(look.frame), item.rect.topLeft(), item.rect.bottomRight(), page);
        break;
    case PreparedItem::Kind::Shape: {
        // A shape reaching further than a page beyond the page is cut there: its outline, and
        // the dashes along it, stay a few pages long.
        const QRectF r = item.rect.normalized() & page.adjusted(-page.width(), -page.height(), page.width(), page.height());
        if (r.isEmpty()) break;
        QPainterPath outline;
        switch (look.shape) {
        case ShapeKind::Rectangle: outline.addRect(r); break;
        case ShapeKind::RoundRectangle: outline.addRoundedRect(r, 8, 8); break;
        case ShapeKind::Ellipse: outline.addEllipse(r); break;
        case ShapeKind::Triangle:
            outline.addPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
            outline.closeSubpath();
            break;
        case ShapeKind::Diamond:
            outline.addPolygon(QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                                          QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
            outline.closeSubpath();
            break;
        }
        if (look.shape == ShapeKind::Rectangle) paintFill(p, r, look.fill, page);
        else paintFill(p, outline, look.fill, page);
        if (look.frame.width > 0) p.strokePath(outline, framePen(look.frame));
        break;
    }
    case PreparedItem::Kind::Picture: {
        paintFill(p, item.rect, look.fill, page);
        if (!item.extras().image.isNull()) drawPictureWithin(p, item, page);
        drawFrame(p, item, page);
        break;
    }
    case PreparedItem::Kind::Barcode: {
        paintFill(p, item.rect, look.fill, page);
        const ItemExtras& extras = item.extras();
        for (const QRectF& bar : extras.bars) p.fillRect(bar.translated(item.rect.topLeft()), Qt::black);
        if (!extras.caption.isEmpty()) {
            p.setFont(deviceFont(p, look.style));
            p.setPen(Qt::black);
            const double captionTop = item.rect.bottom() - look.lineHeight;
            p.drawText(QRectF(item.rect.left(), captionTop, item.rect.width(), look.lineHeight),
                       Qt::AlignHCenter | Qt::AlignTop, extras.caption);
        }
        drawFrame(p, item, page);
        break;
    }
    }
}

} // namespace

ItemLook& PreparedItem::changeLook() {
    if (!look_) look_ = new ItemLook;
    else look_.detach();
    return *look_;
}

ItemExtras& PreparedItem::changeExtras() {
    if (!extras_) extras_ = new ItemExtras;
    else extras_.detach();
    return *extras_;
}

void PreparedItem::shareLook(QExplicitlySharedDataPointer<ItemLook>& last) {
    if (!look_) return;
    if (last && *last == *look_) look_ = last;
    else last = look_;
}

void PreparedItem::addLine(const QString& line, double width) {
    if (!lineWidths.isEmpty()) text += QLatin1Char('\n');
    text += line;
    lineWidths.append(width);
}

const ItemLook& PreparedItem::plainLook() {
    static const ItemLook plain;
    return plain;
}

const ItemExtras& PreparedItem::noExtras() {
    static const ItemExtras none;
    return none;
}

void paintPage(QPainter& painter, const PreparedPage& page) {
    const QRectF sheet(QPointF(0, 0), page.size);
    painter.fillRect(sheet, page.background.isValid() ? page.background : QColor(Qt::white));
    for (const PreparedItem& item : page.items) drawItem(painter, item, sheet);
}

void paintPageOnDevice(QPainter& painter, const PreparedPage& page, double scale) {
    painter.save();
    const double factor = painter.device()->logicalDpiX() / 96.0 * scale;
    painter.scale(factor, factor);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintPage(painter, page);
    painter.restore();
}

QPageSize pageSizeOf(const PreparedPage& page) {
    return QPageSize(QSizeF(page.size.width() / 96.0 * 25.4, page.size.height() / 96.0 * 25.4), QPageSize::Millimeter);
}

void writePdf(const PreparedReport& report, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Dorvik"));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!report.pages.isEmpty()) writer.setPageSize(pageSizeOf(report.pages.first()));
    QPainter painter;
    if (!painter.begin(&writer)) throw std::runtime_error(("Nelze zapsat " + path).toStdString());
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(pageSizeOf(report.pages[i]));
            writer.newPage();
        }
        paintPageOnDevice(painter, report.pages[i]);
    }
    painter.end();
    if (!QFileInfo::exists(path)) throw std::runtime_error(("Nelze zapsat " + path).toStdString());
}

} // namespace dorvik::reporting
