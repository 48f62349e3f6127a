/*
 * Measures and shapes text for one style at 96 dpi, with faces cached per thread under a key of
 * family, size and four flags. of() finds or builds a face. width() and glyphRun() look up each
 * character through glyph(), which reads it once from the raw font. When any character has no
 * glyph they fall back: width() measures the whole string with Qt's metrics, and glyphRun()
 * returns nullopt.
 */
#include "reporting/layout/textface.h"

#include <QImage>
#include <map>

namespace dorvik::reporting {

namespace {

// 3780 dots per metre is about 96 dpi, so metrics measured on this image come out in 96-dpi pixels
// whatever the screen.
const QPaintDevice* device96() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return &device;
}

QString styleKey(const TextStyle& s) {
    return s.family + QLatin1Char('/') + QString::number(s.pointSize) + QLatin1Char(s.bold ? 'b' : '-') + QLatin1Char(s.italic ? 'i' : '-')
           + QLatin1Char(s.underline ? 'u' : '-') + QLatin1Char(s.strikeOut ? 's' : '-');
}

} // namespace

TextFace::TextFace(const TextStyle& style) : style_(style), metrics_(fontFor(style), device96()) {
    raw_ = QRawFont::fromFont(fontFor(style));
    // Converts points to 96-dpi pixels, the same scale as metrics_: 9 pt gives 12 px.
    raw_.setPixelSize(style.pointSize * 96.0 / 72.0);
}

TextFace& TextFace::of(const TextStyle& style) {
    static thread_local std::map<QString, TextFace> faces;
    // Item after item asks for the same face: that one is found without making its key.
    static thread_local const TextStyle* lastStyle = nullptr;
    // Faces live as std::map values, whose addresses stay put as others are added, so these
    // pointers stay valid.
    static thread_local TextFace* last = nullptr;
    if (last && lastStyle->pointSize == style.pointSize && lastStyle->bold == style.bold && lastStyle->italic == style.italic
        && lastStyle->underline == style.underline && lastStyle->strikeOut == style.strikeOut && lastStyle->family == style.family)
        return *last;
    const QString key = styleKey(style);
    auto it = faces.find(key);
    if (it == faces.end()) it = faces.try_emplace(key, style).first;
    last = &it->second;
    lastStyle = &last->style_;
    return *last;
}

const TextFace::Glyph* TextFace::glyph(QChar c) {
    if (c.isSurrogate()) return nullptr;
    Glyph& g = c.unicode() < latin_.size() ? latin_[c.unicode()] : others_[c.unicode()];
    // The glyph is marked known before the lookup, so a character the font lacks is looked up only
    // once.
    if (!g.known) {
        g.known = true;
        const QList<quint32> indexes = raw_.isValid() ? raw_.glyphIndexesForString(QString(c)) : QList<quint32>();
        if (indexes.size() == 1 && indexes.first() != 0) {
            g.index = indexes.first();
            g.advance = raw_.advancesForGlyphIndexes(indexes, QRawFont::UseDesignMetrics).value(0).x();
        }
    }
    // Glyph index 0 counts as missing, so such a character gives null and sends its caller to the
    // fallback.
    return g.index ? &g : nullptr;
}

double TextFace::width(const QString& text) {
    double w = 0;
    for (QChar c : text) {
        const Glyph* g = glyph(c);
        if (!g) return metrics_.horizontalAdvance(text);
        w += g->advance;
    }
    return w;
}

std::optional<QGlyphRun> TextFace::glyphRun(const QString& text) {
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    double x = 0;
    for (QChar c : text) {
        const Glyph* g = glyph(c);
        if (!g) return std::nullopt;
        indexes << g->index;
        positions << QPointF(x, 0);
        x += g->advance;
    }
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    run.setUnderline(style_.underline);
    run.setStrikeOut(style_.strikeOut);
    return run;
}

} // namespace dorvik::reporting
