#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace dorvik::reporting {

// The rows a report is prepared from, read by row and column. The engine reads data only
// through this, so it does not care whether the rows came from a server or from memory.
class DataSource {
public:
    enum class Kind { Text, Number, Date, DateTime };

    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int col) const = 0;
    virtual Kind kind(int col) const = 0;
    virtual bool isNull(int row, int col) const = 0;
    virtual QString text(int row, int col) const = 0;
    virtual double number(int row, int col) const = 0;
    // Invalid for a date that is none (a zero date).
    virtual QDateTime dateTime(int row, int col) const = 0;
    // The cell as stored (a picture's file, a value as the source holds it); valid while the source lives.
    virtual QByteArray bytes(int row, int col) const = 0;

    // Index of a column by name without regard to case; -1 when absent.
    virtual int columnIndex(const QString& name) const;
    QStringList columnNames() const;
};

// Rows held in memory: for reports made from no query, and for preparing a template over
// rows of one's own.
class MemoryData : public DataSource {
public:
    MemoryData() = default;
    MemoryData(QStringList names, QList<Kind> kinds) : names_(std::move(names)), kinds_(std::move(kinds)) {}
    // One value per column: a null QVariant is a null cell; numbers, texts, date-times and
    // byte arrays as they are.
    void addRow(QVariantList values) { rows_ << std::move(values); }

    int rowCount() const override { return int(rows_.size()); }
    int columnCount() const override { return int(names_.size()); }
    QString columnName(int col) const override { return names_.at(col); }
    Kind kind(int col) const override { return kinds_.at(col); }
    bool isNull(int row, int col) const override { return rows_.at(row).at(col).isNull(); }
    QString text(int row, int col) const override { return rows_.at(row).at(col).toString(); }
    double number(int row, int col) const override { return rows_.at(row).at(col).toDouble(); }
    QDateTime dateTime(int row, int col) const override { return rows_.at(row).at(col).toDateTime(); }
    QByteArray bytes(int row, int col) const override;

private:
    QStringList names_;
    QList<Kind> kinds_;
    QList<QVariantList> rows_;
};

} // namespace dorvik::reporting
