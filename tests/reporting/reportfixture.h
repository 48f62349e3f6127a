#pragma once

#include "reporting/layout/datasource.h"
#include "reporting/layout/engine.h"
#include "reporting/language/expression.h"
#include "reporting/format/fr3reader.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

namespace dorvik::test {

// A template of one A4 page (10 mm margins) around the given bands.
inline QByteArray templateXml(const QString& bands, const QString& pageAttributes = {}) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TfrxReport>"
                           "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" %1>")
                .arg(pageAttributes)
            + bands + QStringLiteral("</TfrxReportPage></TfrxReport>"))
        .toUtf8();
}

// Rows in memory: the column names, then the rows. A column's kind is that of its first value
// that is not null: numbers, dates, date-times, else text.
inline reporting::MemoryData rows(const QStringList& names, const QList<QVariantList>& values) {
    using Kind = reporting::DataSource::Kind;
    QList<Kind> kinds;
    for (qsizetype c = 0; c < names.size(); ++c) {
        Kind kind = Kind::Text;
        for (const QVariantList& row : values) {
            const QVariant& v = row.at(c);
            if (v.isNull()) continue;
            switch (v.typeId()) {
            case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double: kind = Kind::Number; break;
            case QMetaType::QDate: kind = Kind::Date; break;
            case QMetaType::QDateTime: kind = Kind::DateTime; break;
            default: break;
            }
            break;
        }
        kinds << kind;
    }
    reporting::MemoryData out(names, kinds);
    for (const QVariantList& row : values) out.addRow(row);
    return out;
}

// The numbers 1 to n in the column N.
inline reporting::MemoryData numbers(int n) {
    QList<QVariantList> values;
    for (int i = 1; i <= n; ++i) values << QVariantList{i};
    return rows({"N"}, values);
}

// All texts of a page in drawing order, and the text items themselves.
inline QStringList pageTexts(const reporting::PreparedPage& page) {
    QStringList out;
    for (const reporting::PreparedItem& item : page.items)
        if (item.kind == reporting::PreparedItem::Kind::Text) out << item.plainText();
    return out;
}

inline const reporting::PreparedItem* findText(const reporting::PreparedPage& page, const QString& text) {
    for (const reporting::PreparedItem& item : page.items)
        if (item.kind == reporting::PreparedItem::Kind::Text && item.plainText() == text) return &item;
    return nullptr;
}

} // namespace dorvik::test

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
