#pragma once

#include <QColor>

class QPainter;
class QPainterPath;
class QRectF;

namespace dorvik::reporting {

// Which way a gradient's colour runs: across, down, out from the middle, or mirrored about
// the middle line.
enum class GradientStyle { Horizontal, Vertical, Elliptic, Rectangle, VertCenter, HorizCenter };
// Which half of a glass fill is lightened: the split is vertical or horizontal, the light half
// left/top, or right/bottom when mirrored.
enum class GlassOrientation { Vertical, Horizontal, VerticalMirror, HorizontalMirror };
enum class Hatch { Horizontal, Vertical, ForwardDiagonal, BackwardDiagonal, Cross, DiagonalCross };

// An object's background: a colour, hatching over a colour, a two-colour gradient or glass
// (a colour with one half lightened). Implicitly made from a plain colour.
struct Fill {
    enum class Kind { Solid, Hatched, Gradient, Glass };
    Kind kind = Kind::Solid;
    QColor color;  // the back colour, the gradient's start or the glass; invalid: none
    QColor second; // the hatch lines or the gradient's end
    Hatch hatch = Hatch::Horizontal;
    GradientStyle gradient = GradientStyle::Horizontal;
    GlassOrientation glass = GlassOrientation::Horizontal;
    double blend = 0; // glass: how much white the light half takes, 0..1

    Fill() = default;
    Fill(const QColor& c) : color(c) {} // NOLINT: a colour is a fill
    bool operator==(const Fill&) const = default;
    bool isVisible() const { return color.isValid() || (kind == Kind::Hatched && second.isValid()); }
};

// Paints the fill over a rectangle, or over a shape's outline within its bounding rectangle,
// as far as it lies within `visible` (the page): the hatching, gradient or glass keeps the
// places it has over the whole object, but only the part that can be seen is drawn.
void paintFill(QPainter& painter, const QRectF& rect, const Fill& fill, const QRectF& visible);
void paintFill(QPainter& painter, const QPainterPath& area, const Fill& fill, const QRectF& visible);

} // namespace dorvik::reporting
