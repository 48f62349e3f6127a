#pragma once

#include "db/resultset.h"
#include "reporting/layout/datasource.h"

#include <memory>

namespace dorvik::reporting {

// A server's result as the rows of a report. Shares the result; converts cells on demand.
class ResultSetData : public DataSource {
public:
    explicit ResultSetData(db::ResultSet rows) : rows_(std::move(rows)) {}

    int rowCount() const override { return rows_.rowCount(); }
    int columnCount() const override { return rows_.columnCount(); }
    QString columnName(int col) const override { return rows_.column(col).name; }
    Kind kind(int col) const override;
    bool isNull(int row, int col) const override { return rows_.isNull(row, col); }
    QString text(int row, int col) const override { return rows_.text(row, col); }
    double number(int row, int col) const override { return rows_.number(row, col); }
    QDateTime dateTime(int row, int col) const override { return rows_.dateTime(row, col); }
    QByteArray bytes(int row, int col) const override {
        return QByteArray::fromRawData(rows_.cell(row, col), qsizetype(rows_.cellLength(row, col)));
    }
    int columnIndex(const QString& name) const override { return rows_.columnIndex(name); }

private:
    db::ResultSet rows_;
};

// The rows a report runner, preview or designer keeps: the result shared, not copied.
inline std::shared_ptr<const DataSource> reportData(db::ResultSet rows) { return std::make_shared<ResultSetData>(std::move(rows)); }

} // namespace dorvik::reporting
