#pragma once

#include "reporting/layout/fill.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QRectF>
#include <QSharedData>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

class QPainter;

namespace dorvik::reporting {

// Sizes and positions are pixels at 96 dpi on the whole sheet, margins included.
struct Frame {
    int lines = 0; // bits: left 1, right 2, top 4, bottom 8
    double width = 1;
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;
    bool isDouble = false;

    bool operator==(const Frame&) const = default;
};

struct TextStyle {
    QString family;
    double pointSize = 10;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    QColor color = Qt::black;

    bool operator==(const TextStyle&) const = default;
};

// A piece of a line in a style of its own, from x on the line, raised by rise (lowered when negative).
struct TextRun {
    QString text;
    TextStyle style;
    double x = 0;
    double rise = 0;
};

enum class HAlign { Left, Right, Center, Block };
enum class VAlign { Top, Bottom, Center };
enum class ShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond };

// How an item looks. The items one object prints row after row look alike, so they share
// one: a long report holds a million items, and this is most of an item's size.
struct ItemLook : QSharedData {
    Fill fill;
    Frame frame;
    TextStyle style;
    double lineHeight = 0;
    double ascent = 0;
    double gapX = 2, gapY = 1;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool clipped = true;
    ShapeKind shape = ShapeKind::Rectangle;
    int rotation = 0; // of text, degrees counter-clockwise: 0, 90, 180 or 270

    bool operator==(const ItemLook& o) const {
        return fill == o.fill && frame == o.frame && style == o.style && lineHeight == o.lineHeight && ascent == o.ascent
               && gapX == o.gapX && gapY == o.gapY && hAlign == o.hAlign && vAlign == o.vAlign && clipped == o.clipped
               && shape == o.shape && rotation == o.rotation;
    }
};

// What few items carry: text in several styles, a picture, a barcode.
struct ItemExtras : QSharedData {
    QList<QList<TextRun>> runs; // per line, for text in several styles; empty: all in the look's style
    // Picture, and where it goes relative to rect's top left; rect clips it
    QImage image;
    QRectF imageArea;
    // Barcode: bars relative to rect, and the text under them
    QList<QRectF> bars;
    QString caption;
};

// One thing drawn on a page. Text arrives broken into lines as it was measured, so every
// device shows the same lines. Line: from rect.topLeft() to rect.bottomRight().
struct PreparedItem {
    enum class Kind : quint8 { Text, Line, Shape, Picture, Barcode };
    Kind kind = Kind::Text;
    QRectF rect;
    QString text; // the lines, each after a '\n' but the first
    QVarLengthArray<double, 1> lineWidths; // as measured, one per line

    const ItemLook& look() const { return look_ ? *look_ : plainLook(); }
    // The item's own look to change (shared ones stay as they are).
    ItemLook& changeLook();
    // Takes `last` for the item's look where the two are alike; else the item's look becomes
    // the `last` the next item may take.
    void shareLook(QExplicitlySharedDataPointer<ItemLook>& last);
    const ItemExtras& extras() const { return extras_ ? *extras_ : noExtras(); }
    ItemExtras& changeExtras();

    qsizetype lineCount() const { return lineWidths.size(); }
    QStringList lines() const { return lineCount() ? text.split(QLatin1Char('\n')) : QStringList(); }
    void addLine(const QString& line, double width);
    const QString& plainText() const { return text; }

private:
    static const ItemLook& plainLook();
    static const ItemExtras& noExtras();
    QExplicitlySharedDataPointer<ItemLook> look_;
    QExplicitlySharedDataPointer<ItemExtras> extras_;
};

struct PreparedPage {
    QSizeF size;          // px at 96 dpi
    QColor background;    // invalid: white paper
    QList<PreparedItem> items;
};

struct PreparedReport {
    QList<PreparedPage> pages;
    QStringList notices;         // what could not print as the template meant, for the status line
};

// The font the engine uses for a style (its family already an installed one).
QFont fontFor(const TextStyle& style);

// A page's paper for a printer or PDF.
QPageSize pageSizeOf(const PreparedPage& page);

// Paints one page on a painter whose units are 96-dpi pixels.
void paintPage(QPainter& painter, const PreparedPage& page);
// Sets up the painter's scale for the device and paints.
void paintPageOnDevice(QPainter& painter, const PreparedPage& page, double scale = 1.0);

// Writes the pages to a PDF: real text with embedded fonts, page backgrounds, no outline,
// no protection. Replaces an existing file. Raises std::runtime_error when it cannot write.
void writePdf(const PreparedReport& report, const QString& path);

} // namespace dorvik::reporting
