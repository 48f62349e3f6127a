#pragma once

#include "reporting/layout/preparedreport.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>

namespace dorvik::reporting {

// A memo's text with the template format's HTML tags (AllowHTMLTags): <b>, <i>, <u>, <s>,
// <font color= size= face=>, <sub>, <sup>, <br>, and the entities &lt; &gt; &amp; &quot;
// &nbsp;. A "<" that opens none of these tags is text.
struct StyledText {
    QString text;
    TextStyle style;
    int shift = 0; // 1 superscript, -1 subscript
};
QList<StyledText> parseHtmlText(const QString& text, const TextStyle& base);

// Rich text as a rich-text object stores it (RTF): its text with bold, italic, underline,
// strike-out, face, size, colour, super- and subscript, and the alignment of its first
// paragraph. What it holds beyond that (pictures, tables ...) is listed in leftOut.
struct RichText {
    QList<StyledText> pieces;
    HAlign align = HAlign::Left;
    QStringList leftOut;
};
RichText parseRtf(const QByteArray& rtf, const TextStyle& base);

// Breaks styled text into the item's lines: plain text and widths in lines/lineWidths (so
// finding and exporting see the text), the styled pieces placed in runs, and a line height
// and ascent tall enough for the largest piece.
void layoutStyledText(const QList<StyledText>& pieces, double width, bool wordWrap, double lineSpacing, PreparedItem& item);

} // namespace dorvik::reporting
