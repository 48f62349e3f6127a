/*
 * Column lookup by name for any data source, and the raw bytes of a memory source's cell.
 */
#include "reporting/layout/datasource.h"

namespace dorvik::reporting {

int DataSource::columnIndex(const QString& name) const {
    // The first column whose name matches wins, so duplicate names resolve to the lower index.
    for (int c = 0; c < columnCount(); ++c)
        if (columnName(c).compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

QStringList DataSource::columnNames() const {
    QStringList out;
    for (int c = 0; c < columnCount(); ++c) out << columnName(c);
    return out;
}

QByteArray MemoryData::bytes(int row, int col) const {
    const QVariant& v = rows_.at(row).at(col);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

} // namespace dorvik::reporting
