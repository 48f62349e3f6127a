#pragma once

#include "reporting/layout/preparedreport.h"
#include "reporting/format/template.h"

namespace dorvik::reporting {

// Reading an object's look from its attributes. `prefix` names a nested set of the same
// attributes ("Highlight." for a highlight kept on the object itself).

// Delphi TColor: 0x00BBGGRR, negative a system colour; clNone is an invalid colour.
QColor delphiColor(qint64 value);
QColor delphiColor(const Node& n, const QString& name, QColor fallback);
Frame frameOf(const Node& n, const QString& prefix = {});
// The font set at the prefix; what it leaves out is taken from `base`.
TextStyle fontOf(const Node& n, const QString& prefix, const TextStyle& base);
// An object's own font, or its band's where it keeps the parent's font.
TextStyle styleOf(const Node& own, const Node& band);
// Color, or the Fill.* set of newer templates: brush (back colour, hatch style and colour),
// gradient (start and end colour, style) or glass (colour, blend, orientation).
Fill fillOf(const Node& n, const QString& prefix = {});
// The gradient object's own fill: BeginColor to EndColor in its Style.
Fill gradientViewFill(const Node& n);
// Whether the node sets any of the font's, fill's or frame's attributes at the prefix.
bool setsFont(const Node& n, const QString& prefix);
bool setsFill(const Node& n, const QString& prefix);
bool setsFrame(const Node& n, const QString& prefix);

} // namespace dorvik::reporting
