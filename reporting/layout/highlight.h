#pragma once

#include "reporting/language/expression.h"
#include "reporting/layout/preparedreport.h"
#include "reporting/format/template.h"

#include <optional>

namespace dorvik::reporting {

// A conditional look: for the rows where the condition holds, the object takes the font,
// fill or frame the highlight sets, or is hidden.
struct Highlight {
    ExprPtr condition;
    std::optional<TextStyle> font;
    std::optional<Fill> fill;
    std::optional<Frame> frame;
    bool visible = true;
};

// What a highlight may change.
struct Look {
    TextStyle style;
    Fill fill;
    Frame frame;
    bool visible = true;
};

// The object's highlights: the older single set of Highlight.* attributes, or the items of a
// Highlights list. `own` is the object's look, the base for the attributes a highlight leaves out.
// Raises ExpressionError for a condition that does not parse.
QList<Highlight> readHighlights(const Node& object, const Look& own);

// Applies, in order, every highlight whose condition holds; later ones win. Returns whether
// any held.
bool applyHighlights(const QList<Highlight>& highlights, EvalContext& context, Look& look);

} // namespace dorvik::reporting
