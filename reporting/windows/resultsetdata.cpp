/*
 * Maps the server's column kinds onto the report's number, date and date-time kinds; every other
 * kind, time included, reaches the report as text.
 */
#include "reporting/windows/resultsetdata.h"

namespace dorvik::reporting {

DataSource::Kind ResultSetData::kind(int col) const {
    switch (rows_.column(col).kind) {
    case db::ColumnKind::Integer: case db::ColumnKind::Float: case db::ColumnKind::Decimal: return Kind::Number;
    case db::ColumnKind::Date: return Kind::Date;
    case db::ColumnKind::DateTime: return Kind::DateTime;
    case db::ColumnKind::Text: case db::ColumnKind::Time: case db::ColumnKind::Other: break;
    }
    return Kind::Text;
}

} // namespace dorvik::reporting
