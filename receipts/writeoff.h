#pragma once

#include <QString>
#include <functional>

namespace dorvik::db {
class Connection;
}

namespace dorvik::receipts {

// Books every till line of `centre` not written off yet, one procedure call per line, each
// left in a1.txt before it is sent (the selection in a.txt). `beforeLine` hears of each line
// (from 1) and the number of lines before its call. The calls are not one transaction: an
// error stops the run there with the earlier lines booked, and the next run takes exactly the
// rest. Returns the number of lines booked.
int writeOff(db::Connection& connection, const QString& centre, const std::function<void(int line, int lines)>& beforeLine);

} // namespace dorvik::receipts
