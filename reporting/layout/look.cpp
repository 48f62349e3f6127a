/*
 * Turns template attributes for colours, fonts, fills and frames into the layout's own values.
 * Colours are stored as integers. Non-negative ones pack red, green and blue from the low byte up,
 * negative ones pick a system colour by their low byte, and one special value yields an invalid
 * colour, read as none. Each reader takes a prefix, so the same code reads an object's own
 * attributes and those of a highlight. The sets* tests tell a highlight which of these groups it
 * names at all.
 */
#include "reporting/layout/look.h"

#include "reporting/layout/fontmap.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace dorvik::reporting {
namespace {

// True when some attribute name is the prefix followed by one of `names`: with prefix "Highlight."
// the name "Font." matches "Highlight.Font.Style".
bool setsAny(const Node& n, const QString& prefix, std::initializer_list<const char*> names) {
    return std::any_of(n.attributes.begin(), n.attributes.end(), [&](const Attribute& a) {
        if (!a.name.startsWith(prefix)) return false;
        const QStringView rest = QStringView(a.name).mid(prefix.size());
        return std::any_of(names.begin(), names.end(), [&](const char* name) { return rest.startsWith(QLatin1String(name)); });
    });
}

GradientStyle gradientStyle(const QString& name) {
    static const QHash<QString, GradientStyle> styles = {
        {QStringLiteral("gsHorizontal"), GradientStyle::Horizontal}, {QStringLiteral("gsVertical"), GradientStyle::Vertical},
        {QStringLiteral("gsElliptic"), GradientStyle::Elliptic}, {QStringLiteral("gsRectangle"), GradientStyle::Rectangle},
        {QStringLiteral("gsVertCenter"), GradientStyle::VertCenter}, {QStringLiteral("gsHorizCenter"), GradientStyle::HorizCenter}};
    // A missing or unknown style name gives Horizontal.
    return styles.value(name, GradientStyle::Horizontal);
}

} // namespace

QColor delphiColor(qint64 v) {
    // An invalid QColor, which callers treat as no colour.
    if (v == 0x1FFFFFFF) return {};
    if (v < 0) {
        switch (v & 0xFF) {
        case 5: case 14: return Qt::white;                 // clWindow, clHighlightText
        case 15: return QColor(0xF0, 0xF0, 0xF0);          // clBtnFace
        case 16: return QColor(0xA0, 0xA0, 0xA0);          // clBtnShadow
        case 13: return QColor(0x00, 0x78, 0xD7);          // clHighlight
        default: return Qt::black;                         // the text colours
        }
    }
    // The low byte is red: 255 gives QColor(255, 0, 0), 0xFF0000 gives blue.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QColor delphiColor(const Node& n, const QString& name, QColor fallback) {
    if (!n.has(name)) return fallback;
    bool ok = false;
    const qint64 v = n.text(name).toLongLong(&ok);
    // A missing attribute gives the fallback, but one that is present and not an integer gives an
    // invalid colour, that is none.
    return ok ? delphiColor(v) : QColor();
}

Frame frameOf(const Node& n, const QString& prefix) {
    Frame f;
    f.lines = n.integer(prefix + QStringLiteral("Frame.Typ"), 0, 0, 15);
    f.width = n.number(prefix + QStringLiteral("Frame.Width"), 1);
    f.color = delphiColor(n, prefix + QStringLiteral("Frame.Color"), Qt::black);
    // A frame with no colour draws no lines.
    if (!f.color.isValid()) f.lines = 0;
    const QString style = n.text(prefix + QStringLiteral("Frame.Style"), QStringLiteral("fsSolid"));
    // Unknown names keep Frame's default pen style; fsDouble sets isDouble and leaves the style as
    // it is.
    if (style == QLatin1String("fsDash")) f.style = Qt::DashLine;
    else if (style == QLatin1String("fsDot")) f.style = Qt::DotLine;
    else if (style == QLatin1String("fsDashDot")) f.style = Qt::DashDotLine;
    else if (style == QLatin1String("fsDashDotDot")) f.style = Qt::DashDotDotLine;
    else if (style == QLatin1String("fsDouble")) f.isDouble = true;
    return f;
}

// Font.Height is in pixels at 96 dpi, negative for the character height: -13 is 10 pt.
TextStyle fontOf(const Node& n, const QString& prefix, const TextStyle& base) {
    TextStyle s = base;
    const QString name = prefix + QStringLiteral("Font.Name"), height = prefix + QStringLiteral("Font.Height"),
                  style = prefix + QStringLiteral("Font.Style"), color = prefix + QStringLiteral("Font.Color");
    if (n.has(name)) s.family = installedFamily(n.text(name));
    // -13 gives 13 × 72 / 96 = 9.75, which rounds to 10 pt; the sign is dropped and the result
    // clamped to 1..1000.
    if (n.has(height)) s.pointSize = std::clamp(std::round(std::fabs(n.number(height, -13)) * 72.0 / 96.0), 1.0, 1000.0);
    if (n.has(style)) {
        // Bit 1 is bold, 2 italic, 4 underline and 8 strike-out; a present Style replaces all four
        // flags.
        const int bits = n.integer(style, 0, 0, 15);
        s.bold = bits & 1;
        s.italic = bits & 2;
        s.underline = bits & 4;
        s.strikeOut = bits & 8;
    }
    if (n.has(color)) {
        s.color = delphiColor(n, color, Qt::black);
        // Unlike fills, an unreadable text colour falls back to black, not to none.
        if (!s.color.isValid()) s.color = Qt::black;
    }
    return s;
}

TextStyle styleOf(const Node& own, const Node& band) {
    // The band's font is used unless the object sets ParentFont false or names its own Font.Name.
    const bool parent = own.boolean(QStringLiteral("ParentFont"), true) && !own.has(QStringLiteral("Font.Name"));
    TextStyle base;
    // Attributes absent from the chosen node keep Arial's installed face and TextStyle's defaults.
    base.family = installedFamily(QStringLiteral("Arial"));
    return fontOf(parent ? band : own, {}, base);
}

Fill fillOf(const Node& n, const QString& prefix) {
    const auto attr = [&](const char* name) { return prefix + QLatin1String(name); };
    const QString type = n.text(attr("FillType"), QStringLiteral("ftBrush"));
    Fill f;
    if (type == QLatin1String("ftGradient")) {
        f.kind = Fill::Kind::Gradient;
        f.color = delphiColor(n, attr("Fill.StartColor"), Qt::white);
        f.second = delphiColor(n, attr("Fill.EndColor"), Qt::black);
        f.gradient = gradientStyle(n.text(attr("Fill.GradientStyle")));
        // An end colour of none takes the start colour, so the gradient is flat.
        if (!f.second.isValid()) f.second = f.color;
        return f;
    }
    if (type == QLatin1String("ftGlass")) {
        f.kind = Fill::Kind::Glass;
        f.color = delphiColor(n, attr("Fill.Color"), Qt::white);
        // Not clamped here; the glass painter clamps the blend to 0..1.
        f.blend = n.number(attr("Fill.Blend"), 0.2);
        static const QHash<QString, GlassOrientation> orientations = {
            {QStringLiteral("foVertical"), GlassOrientation::Vertical}, {QStringLiteral("foHorizontal"), GlassOrientation::Horizontal},
            {QStringLiteral("foVerticalMirror"), GlassOrientation::VerticalMirror},
            {QStringLiteral("foHorizontalMirror"), GlassOrientation::HorizontalMirror}};
        f.glass = orientations.value(n.text(attr("Fill.Orientation")), GlassOrientation::Horizontal);
        return f;
    }
    // A brush: Fill.BackColor where the template has it, the older Color otherwise.
    f.color = n.has(attr("Fill.BackColor")) ? delphiColor(n, attr("Fill.BackColor"), QColor()) : delphiColor(n, attr("Color"), QColor());
    static const QHash<QString, Hatch> hatches = {
        {QStringLiteral("bsHorizontal"), Hatch::Horizontal}, {QStringLiteral("bsVertical"), Hatch::Vertical},
        {QStringLiteral("bsFDiagonal"), Hatch::ForwardDiagonal}, {QStringLiteral("bsBDiagonal"), Hatch::BackwardDiagonal},
        {QStringLiteral("bsCross"), Hatch::Cross}, {QStringLiteral("bsDiagCross"), Hatch::DiagonalCross}};
    const QString style = n.text(attr("Fill.Style"), QStringLiteral("bsSolid"));
    // An empty Fill: its colour is invalid, so it paints nothing whatever Color said.
    if (style == QLatin1String("bsClear")) return {};
    // Only the six hatch names make a hatched fill; bsSolid and unknown styles stay a solid fill
    // of the back colour.
    if (const auto it = hatches.constFind(style); it != hatches.constEnd()) {
        f.kind = Fill::Kind::Hatched;
        f.hatch = *it;
        // The back colour may be none, leaving only the lines; a hatched fill still counts as
        // visible then.
        f.second = delphiColor(n, attr("Fill.ForeColor"), Qt::black);
    }
    return f;
}

// Reads a gradient object's BeginColor, EndColor and Style, with no prefix and the same fallbacks
// as ftGradient.
Fill gradientViewFill(const Node& n) {
    Fill f;
    f.kind = Fill::Kind::Gradient;
    f.color = delphiColor(n, QStringLiteral("BeginColor"), Qt::white);
    f.second = delphiColor(n, QStringLiteral("EndColor"), Qt::black);
    if (!f.second.isValid()) f.second = f.color;
    f.gradient = gradientStyle(n.text(QStringLiteral("Style")));
    return f;
}

bool setsFont(const Node& n, const QString& prefix) { return setsAny(n, prefix, {"Font."}); }
// Any Color, Fill.* or FillType attribute under the prefix makes a highlight carry its own fill.
bool setsFill(const Node& n, const QString& prefix) { return setsAny(n, prefix, {"Color", "Fill.", "FillType"}); }
bool setsFrame(const Node& n, const QString& prefix) { return setsAny(n, prefix, {"Frame."}); }

} // namespace dorvik::reporting
