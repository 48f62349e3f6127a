#pragma once

#include <QString>

namespace dorvik::reporting {

// The face a template names where the machine has it; otherwise an installed face with the
// same character widths (Arial to Liberation Sans, Arial Narrow to Liberation Sans Narrow,
// Calibri to Carlito ...), so texts wrap where the template's author saw them wrap. The old
// Windows code-page names ("Arial CE") count as their face.
QString installedFamily(const QString& templateFamily);

} // namespace dorvik::reporting
