#pragma once

#include "reporting/format/template.h"

namespace dorvik::reporting {

// A template made in the designer by inheriting another one stores only what it changes:
// its root is <inherited ParentReport="base.fr3">, an element it takes over from the parent
// is an <inherited Name="..."> holding the attributes it changed, and any other element is
// one it adds. Returns the parent with the child's changes applied.
bool isInherited(const Node& root);
QString parentReportOf(const Node& root);
Node applyInheritance(Node parent, const Node& child);

} // namespace dorvik::reporting
