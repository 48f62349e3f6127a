/*
 * Reads an object's conditional looks from its template node and applies them row by row.
 * readHighlights parses every condition once, when the template loads. applyHighlights then
 * evaluates those conditions against each row's context and lays the font, fill and frame they
 * carry over a Look. These parts come from the readers in look.cpp, so a highlight stores only
 * what it sets.
 */
#include "reporting/layout/highlight.h"

#include "reporting/layout/look.h"

namespace dorvik::reporting {
namespace {

// Conditions may stand in brackets, as memo expressions do.
ExprPtr conditionOf(const QString& text) {
    QString condition = text.trimmed();
    // "[Amount > 0]" becomes "Amount > 0"; only one outer pair is removed, and only when both ends
    // are brackets.
    if (condition.startsWith(QLatin1Char('[')) && condition.endsWith(QLatin1Char(']'))) condition = condition.mid(1, condition.size() - 2);
    // An empty condition gives null rather than a parse error.
    return condition.isEmpty() ? nullptr : parseExpression(condition);
}

std::optional<Highlight> readOne(const Node& n, const QString& prefix, const Look& own) {
    Highlight h;
    h.condition = conditionOf(n.text(prefix + QStringLiteral("Condition")));
    // A highlight without a condition, or with Active false, is dropped at load instead of being
    // tested on every row.
    if (!h.condition || !n.boolean(prefix + QStringLiteral("Active"), true)) return std::nullopt;
    // The font starts from the object's own style, so font attributes the highlight leaves out
    // keep the object's values.
    if (n.boolean(prefix + QStringLiteral("ApplyFont"), true) && setsFont(n, prefix)) h.font = fontOf(n, prefix, own.style);
    if (n.boolean(prefix + QStringLiteral("ApplyFill"), true) && setsFill(n, prefix)) h.fill = fillOf(n, prefix);
    // Unlike font and fill, a frame applies only when ApplyFrame is set.
    if (n.boolean(prefix + QStringLiteral("ApplyFrame"), false) && setsFrame(n, prefix)) h.frame = frameOf(n, prefix);
    h.visible = n.boolean(prefix + QStringLiteral("Visible"), true);
    return h;
}

} // namespace

QList<Highlight> readHighlights(const Node& object, const Look& own) {
    QList<Highlight> out;
    // The single Highlight.* set comes first, so list items that also hold override it.
    if (auto single = readOne(object, QStringLiteral("Highlight."), own)) out.append(std::move(*single));
    for (const Node& list : object.children) {
        if (list.tag != QLatin1String("Highlights")) continue;
        for (const Node& item : list.children)
            if (auto h = readOne(item, {}, own)) out.append(std::move(*h));
    }
    return out;
}

bool applyHighlights(const QList<Highlight>& highlights, EvalContext& context, Look& look) {
    bool any = false;
    for (const Highlight& h : highlights) {
        if (!evaluate(*h.condition, context).toBool()) continue;
        any = true;
        if (h.font) look.style = *h.font;
        if (h.fill) look.fill = *h.fill;
        if (h.frame) look.frame = *h.frame;
        // Visibility only narrows: once a holding highlight hides the object, later ones cannot
        // show it again.
        look.visible = look.visible && h.visible;
    }
    return any;
}

} // namespace dorvik::reporting
