#pragma once

#include <QString>

namespace dorvik::db {

// A workstation number goes unquoted into table names, statements that drop tables among them:
// ASCII letters, digits and "_", at most 20 of them, so every scratch name stays within the
// server's 64 characters.
inline bool isWorkstationNumber(const QString& number) {
    if (number.isEmpty() || number.size() > 20) return false;
    for (const QChar c : number) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_')) return false;
    }
    return true;
}

// A workstation's working table: "tmp" + workstation number + suffix (tmp01dl).
inline QString scratchTable(const QString& workstation, const QString& suffix) {
    return QStringLiteral("tmp") + workstation + suffix;
}

} // namespace dorvik::db
