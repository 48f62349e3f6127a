#pragma once

#include "reporting/layout/preparedreport.h"

#include <QStringList>

namespace dorvik::test {

// The texts of a prepared report that do not fit their boxes and are cut when printed,
// with their page: what a reader of the page would miss.
inline QStringList cutTexts(const reporting::PreparedReport& report) {
    QStringList out;
    for (qsizetype p = 0; p < report.pages.size(); ++p)
        for (const reporting::PreparedItem& item : report.pages[p].items) {
            if (item.kind != reporting::PreparedItem::Kind::Text || !item.look().clipped) continue;
            for (qsizetype i = 0; i < item.lineWidths.size(); ++i)
                if (item.lineWidths[i] > item.rect.width() - 2 * item.look().gapX + 0.5)
                    out << QStringLiteral("%1: %2").arg(p + 1).arg(item.lines().value(i));
        }
    return out;
}

} // namespace dorvik::test
