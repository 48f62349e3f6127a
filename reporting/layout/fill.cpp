#include "reporting/layout/fill.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace dorvik::reporting {
namespace {

// Hatch lines are drawn, not a pattern brush: a pattern brush is laid in device pixels and
// would shrink to dust at a PDF's resolution.
constexpr double HatchStep = 8;

// The first line of a grid of HatchStep that begins at `origin` which lies at or after `from`.
double firstStep(double origin, double from) {
    return origin + std::max(0.0, std::ceil((from - origin) / HatchStep)) * HatchStep;
}

// The hatching of `r` over its part `v`: only the lines that cross `v`, each only across it,
// so an object of any size costs no more than the page it is seen on.
void paintHatch(QPainter& p, const QRectF& r, const QRectF& v, const Fill& f) {
    p.setPen(QPen(f.second, 1));
    const auto across = [&](bool horizontal) {
        if (horizontal)
            for (double y = firstStep(r.top() + HatchStep / 2, v.top()); y < v.bottom(); y += HatchStep)
                p.drawLine(QPointF(v.left(), y), QPointF(v.right(), y));
        else
            for (double x = firstStep(r.left() + HatchStep / 2, v.left()); x < v.right(); x += HatchStep)
                p.drawLine(QPointF(x, v.top()), QPointF(x, v.bottom()));
    };
    const auto diagonal = [&](bool forward) {
        // Lines of slope 1 (or -1) through every step along the top edge and beyond: a forward
        // line from (x, bottom) keeps X + Y, a backward one from (x, top) keeps X - Y.
        const double origin = r.left() - r.height();
        const double from = forward ? v.left() + v.top() - r.bottom() : v.left() - v.bottom() + r.top();
        const double to = forward ? v.right() + v.bottom() - r.bottom() : v.right() - v.top() + r.top();
        for (double x = firstStep(origin, from); x <= to; x += HatchStep) {
            if (forward) {
                const double sum = x + r.bottom();
                p.drawLine(QPointF(sum - v.bottom(), v.bottom()), QPointF(sum - v.top(), v.top()));
            } else {
                const double difference = x - r.top();
                p.drawLine(QPointF(difference + v.top(), v.top()), QPointF(difference + v.bottom(), v.bottom()));
            }
        }
    };
    switch (f.hatch) {
    case Hatch::Horizontal: across(true); break;
    case Hatch::Vertical: across(false); break;
    case Hatch::ForwardDiagonal: diagonal(true); break;
    case Hatch::BackwardDiagonal: diagonal(false); break;
    case Hatch::Cross: across(true); across(false); break;
    case Hatch::DiagonalCross: diagonal(true); diagonal(false); break;
    }
}

QColor lightened(const QColor& c, double blend) {
    const double b = std::clamp(blend, 0.0, 1.0);
    return QColor::fromRgbF(float(c.redF() + (1 - c.redF()) * b), float(c.greenF() + (1 - c.greenF()) * b),
                            float(c.blueF() + (1 - c.blueF()) * b));
}

// A rectangle gradient runs from every edge to the middle: four triangles, each with its
// own linear gradient from its edge to the centre.
void paintRectangleGradient(QPainter& p, const QRectF& r, const QRectF& v, const Fill& f) {
    const QPointF c = r.center();
    const QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    const QPointF edgeMiddles[] = {QPointF(c.x(), r.top()), QPointF(r.right(), c.y()), QPointF(c.x(), r.bottom()), QPointF(r.left(), c.y())};
    for (int i = 0; i < 4; ++i) {
        QLinearGradient g(edgeMiddles[i], c);
        g.setColorAt(0, f.color);
        g.setColorAt(1, f.second);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPolygon(QPolygonF({corners[i], corners[(i + 1) % 4], c}).intersected(QPolygonF(v)));
    }
}

QBrush gradientBrush(const QRectF& r, const Fill& f) {
    switch (f.gradient) {
    case GradientStyle::Horizontal:
    case GradientStyle::Vertical: {
        const bool across = f.gradient == GradientStyle::Horizontal;
        QLinearGradient g(r.topLeft(), across ? r.topRight() : r.bottomLeft());
        g.setColorAt(0, f.color);
        g.setColorAt(1, f.second);
        return g;
    }
    case GradientStyle::HorizCenter:
    case GradientStyle::VertCenter: {
        const bool across = f.gradient == GradientStyle::HorizCenter;
        QLinearGradient g(r.topLeft(), across ? r.topRight() : r.bottomLeft());
        g.setColorAt(0, f.color);
        g.setColorAt(0.5, f.second);
        g.setColorAt(1, f.color);
        return g;
    }
    case GradientStyle::Rectangle: break; // four triangles, painted by paintRectangleGradient
    case GradientStyle::Elliptic: {
        QRadialGradient g(r.center(), std::hypot(r.width(), r.height()) / 2);
        g.setColorAt(0, f.second);
        g.setColorAt(1, f.color);
        return g;
    }
    }
    return {};
}

QBrush glassBrush(const QRectF& r, const Fill& f) {
    const bool splitAcross = f.glass == GlassOrientation::Horizontal || f.glass == GlassOrientation::HorizontalMirror;
    const bool mirrored = f.glass == GlassOrientation::VerticalMirror || f.glass == GlassOrientation::HorizontalMirror;
    QLinearGradient g(r.topLeft(), splitAcross ? r.bottomLeft() : r.topRight());
    const QColor light = lightened(f.color, f.blend);
    g.setColorAt(0, mirrored ? f.color : light);
    g.setColorAt(0.5, mirrored ? f.color : light);
    g.setColorAt(0.5001, mirrored ? light : f.color);
    g.setColorAt(1, mirrored ? light : f.color);
    return g;
}

} // namespace

void paintFill(QPainter& p, const QRectF& rect, const Fill& f, const QRectF& visible) {
    if (!f.isVisible()) return;
    if (f.kind == Fill::Kind::Solid) {
        p.fillRect(rect.normalized() & visible, f.color);
        return;
    }
    QPainterPath area;
    area.addRect(rect);
    paintFill(p, area, f, visible);
}

void paintFill(QPainter& p, const QPainterPath& area, const Fill& f, const QRectF& visible) {
    if (!f.isVisible()) return;
    const QRectF r = area.boundingRect();
    // A line of hatching stands a pixel wide: the seen part reaches a pixel beyond the page.
    const QRectF v = r & visible.adjusted(-1, -1, 1, 1);
    if (v.isEmpty()) return;
    if (f.kind == Fill::Kind::Solid) {
        p.fillPath(area, f.color);
        return;
    }
    p.save();
    p.setClipPath(area, Qt::IntersectClip);
    switch (f.kind) {
    case Fill::Kind::Solid: break; // above
    case Fill::Kind::Hatched:
        if (f.color.isValid()) p.fillRect(v, f.color);
        paintHatch(p, r, v, f);
        break;
    case Fill::Kind::Gradient:
        if (f.gradient == GradientStyle::Rectangle) paintRectangleGradient(p, r, v, f);
        else p.fillRect(v, gradientBrush(r, f));
        break;
    case Fill::Kind::Glass: p.fillRect(v, glassBrush(r, f)); break;
    }
    p.restore();
}

} // namespace dorvik::reporting
