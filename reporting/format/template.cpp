/*
 * Gives attribute access for template nodes and page geometry for templates. Node looks attributes
 * up by exact name, taking the first match, and converts them to numbers, integers and booleans
 * with a fallback. Template looks variables up by name regardless of case. Paper size and margins
 * come from the first TfrxReportPage, in millimetres for a QPageLayout or in 96-dpi pixels for
 * drawing a page. setPageLayout writes a layout back to every page through formatNumber.
 */
#include "reporting/format/template.h"

#include "reporting/format/fr3writer.h"

#include <QRectF>
#include <algorithm>
#include <cmath>

namespace dorvik::reporting {

bool Node::has(const QString& name) const {
    for (const Attribute& a : attributes)
        if (a.name == name) return true;
    return false;
}

QString Node::text(const QString& name, const QString& fallback) const {
    for (const Attribute& a : attributes)
        if (a.name == name) return a.value;
    return fallback;
}

double Node::number(const QString& name, double fallback) const {
    for (const Attribute& a : attributes) {
        if (a.name != name) continue;
        bool ok = false;
        // A decimal comma is accepted, so "12,5" reads as 12.5. Text that is not a number, or
        // gives a non-finite result, yields the fallback.
        const double v = QString(a.value).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok && std::isfinite(v) ? v : fallback;
    }
    return fallback;
}

int Node::integer(const QString& name, int fallback, int low, int high) const {
    // Truncates toward zero, then clamps. So 7.9 gives 7 and -3.5 gives -3, and with high at 5 a
    // value of 12 gives 5. The fallback is clamped the same way.
    return int(std::clamp(std::trunc(number(name, fallback)), double(low), double(high)));
}

bool Node::boolean(const QString& name, bool fallback) const {
    for (const Attribute& a : attributes)
        if (a.name == name) return a.value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    return fallback;
}

// The first attribute of that name is changed in place and keeps its position; a new attribute
// goes to the end.
void Node::set(const QString& name, const QString& value) {
    for (Attribute& a : attributes)
        if (a.name == name) {
            a.value = value;
            return;
        }
    attributes.append({name, value});
}

void Node::remove(const QString& name) {
    attributes.removeIf([&](const Attribute& a) { return a.name == name; });
}

void Template::setVariable(const QString& name, const QString& expression) {
    for (Variable& v : variables)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            v.value = expression;
            return;
        }
    variables.append({name, expression});
}

const Variable* Template::variable(const QString& name) const {
    for (const Variable& v : variables)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) return &v;
    return nullptr;
}

namespace {

const QString PageTag = QStringLiteral("TfrxReportPage");
// Sizes in a template are 96-dpi pixels, the paper is in mm.
constexpr double PxPerMm = 96.0 / 25.4;
// The paper where the template says nothing.
constexpr double DefaultPaperWidth = 210, DefaultPaperHeight = 297, DefaultMargin = 10;

QMarginsF marginsMm(const Node& page) {
    return QMarginsF(page.number(QStringLiteral("LeftMargin"), DefaultMargin), page.number(QStringLiteral("TopMargin"), DefaultMargin),
                     page.number(QStringLiteral("RightMargin"), DefaultMargin), page.number(QStringLiteral("BottomMargin"), DefaultMargin));
}

} // namespace

QSizeF sheetSize(const Node& page) {
    QSizeF size(page.number(QStringLiteral("PaperWidth"), DefaultPaperWidth) * PxPerMm, page.number(QStringLiteral("PaperHeight"), DefaultPaperHeight) * PxPerMm);
    // Width and height are swapped only when the stored paper is taller than wide, so a page that
    // already stores landscape sizes is not turned back.
    if (page.text(QStringLiteral("Orientation")) == QLatin1String("poLandscape") && size.width() < size.height()) size.transpose();
    return size;
}

QMarginsF sheetMargins(const Node& page) { return marginsMm(page) * PxPerMm; }

QPageLayout Template::pageLayout() const {
    // Without a page element the defaults apply: A4 portrait with 10 mm margins.
    Node none;
    const Node* page = &none;
    for (const Node& n : root.children)
        if (n.tag == PageTag) {
            page = &n;
            break;
        }
    const double w = page->number(QStringLiteral("PaperWidth"), DefaultPaperWidth), h = page->number(QStringLiteral("PaperHeight"), DefaultPaperHeight);
    const bool landscape = page->text(QStringLiteral("Orientation")) == QLatin1String("poLandscape") || w > h;
    // The orientation comes from the attribute or from a width greater than the height. The paper
    // is passed short side first, and the orientation turns it.
    const QPageSize paper(QSizeF(std::min(w, h), std::max(w, h)), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(paper, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, marginsMm(*page), QPageLayout::Millimeter);
}

void Template::setPageLayout(const QPageLayout& layout) {
    // fullRect is already turned by the orientation, so a landscape A4 is stored as 297 by 210
    // together with poLandscape, which sheetSize then leaves as it is.
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size();
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    const int windowsPaper = layout.pageSize().windowsId();
    for (Node& page : root.children) {
        if (page.tag != PageTag) continue;
        page.set(QStringLiteral("PaperWidth"), formatNumber(paper.width()));
        page.set(QStringLiteral("PaperHeight"), formatNumber(paper.height()));
        page.set(QStringLiteral("PaperSize"), QString::number(windowsPaper > 0 ? windowsPaper : 256)); // 256: user-defined
        page.set(QStringLiteral("Orientation"), layout.orientation() == QPageLayout::Landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"));
        page.set(QStringLiteral("LeftMargin"), formatNumber(margins.left()));
        page.set(QStringLiteral("TopMargin"), formatNumber(margins.top()));
        page.set(QStringLiteral("RightMargin"), formatNumber(margins.right()));
        page.set(QStringLiteral("BottomMargin"), formatNumber(margins.bottom()));
    }
}

// Wraps text in single quotes and doubles any quote inside, so it's becomes 'it''s'.
QString quotedLiteral(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace dorvik::reporting
