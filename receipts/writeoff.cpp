#include "receipts/writeoff.h"

#include "common/tracefile.h"
#include "db/conflict.h"
#include "db/connection.h"
#include "receipts/receiptsql.h"

namespace dorvik::receipts {

int writeOff(db::Connection& connection, const QString& centre, const std::function<void(int line, int lines)>& beforeLine) {
    const QString selection = writeOffSelection(centre);
    common::writeTrace(QStringLiteral("a.txt"), selection);
    const db::ResultSet lines = connection.query(selection);
    for (int row = 0; row < lines.rowCount(); ++row) {
        if (beforeLine) beforeLine(row + 1, lines.rowCount());
        const QString call = writeOffCall(lines.text(row, 0), lines.text(row, 1), lines.number(row, 2), lines.integer(row, 3));
        common::writeTrace(QStringLiteral("a1.txt"), call);
        // The procedure books a line once: run again after a conflict, it finds what is done.
        db::executeWhole(connection, call);
    }
    return lines.rowCount();
}

} // namespace dorvik::receipts
