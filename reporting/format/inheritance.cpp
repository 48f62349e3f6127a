#include "reporting/format/inheritance.h"

#include <algorithm>

namespace dorvik::reporting {
namespace {

const QString Inherited = QStringLiteral("inherited");
const QString Name = QStringLiteral("Name");

Node* namedChild(Node& n, const QString& name) {
    for (Node& c : n.children)
        if (c.text(Name) == name) return &c;
    return nullptr;
}

// An element the child takes over from an ancestor may have been moved elsewhere in the parent.
Node* namedAnywhere(Node& n, const QString& name) {
    if (Node* c = namedChild(n, name)) return c;
    for (Node& c : n.children)
        if (Node* found = namedAnywhere(c, name)) return found;
    return nullptr;
}

// The child's variables join the parent's list; one of a name the parent has takes its place.
void mergeVariables(Node& into, const Node& changes) {
    for (const Node& item : changes.children) {
        const QString name = item.text(Name);
        const auto same = std::find_if(into.children.begin(), into.children.end(), [&](const Node& old) { return old.text(Name) == name; });
        if (same != into.children.end()) *same = item;
        else into.children.append(item);
    }
}

// Older designers keep the report's lists in its PropData: the child's stream follows the
// parent's, whose closing empty name goes, and the reader lets a later item of a name win.
QString joinedPropData(QString parent, const QString& child) {
    if (parent.endsWith(QLatin1String("00"))) parent.chop(2);
    return parent + child;
}

void merge(Node& into, const Node& changes) {
    for (const Attribute& a : changes.attributes) {
        if (a.name == QLatin1String("ParentReport")) continue;
        if (a.name == QLatin1String("PropData") && into.tag == QLatin1String("TfrxReport") && into.has(a.name))
            into.set(a.name, joinedPropData(into.text(a.name), a.value));
        else
            into.set(a.name, a.value);
    }
    for (const Node& c : changes.children) {
        const QString name = c.text(Name);
        if (c.tag == Inherited) {
            Node* target = name.isEmpty() ? nullptr : namedAnywhere(into, name);
            if (target) merge(*target, c);
            continue; // an element the parent no longer has: nothing to change
        }
        // An added element replaces one of its name; an unnamed list (Datasets, Variables) one of its kind.
        Node* same = nullptr;
        if (!name.isEmpty()) same = namedChild(into, name);
        else
            for (Node& old : into.children)
                if (old.tag == c.tag && !old.has(Name)) same = &old;
        if (same && c.tag == QLatin1String("Variables")) mergeVariables(*same, c);
        else if (same) *same = c;
        else into.children.append(c);
    }
}

} // namespace

bool isInherited(const Node& root) { return root.tag == Inherited; }

QString parentReportOf(const Node& root) { return root.text(QStringLiteral("ParentReport")); }

Node applyInheritance(Node parent, const Node& child) {
    merge(parent, child);
    return parent;
}

} // namespace dorvik::reporting
