/*
 * Joins a statement's non-empty pieces with newlines: {"select …", "", " where …"} gives two
 * lines.
 */
#include "reporting/windows/reportstep.h"

namespace dorvik::reporting {

QString sqlLines(const QStringList& pieces) {
    QStringList kept;
    for (const QString& p : pieces)
        if (!p.isEmpty()) kept << p;
    return kept.join(QLatin1Char('\n'));
}

} // namespace dorvik::reporting
