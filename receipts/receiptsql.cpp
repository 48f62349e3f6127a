/*
 * Builds the SQL text for booking till lines out of stock and for the report of lines not yet
 * written off. It covers the selection of lines to book, one procedure call per line, a checked
 * list of cost centre codes and the report plan. Every typed value passes through db::sqlQuoted.
 * The quoted list from costCentreList goes into unwrittenSelect as it stands, so it must come from
 * that function. Statements are built as lines joined by newlines.
 */
#include "receipts/receiptsql.h"

#include "common/dateedit.h"
#include "common/routines.h"
#include "db/sqltext.h"
#include "text/displayformat.h"

#include <QStringList>

namespace dorvik::receipts {

QString writeOffSelection(const QString& centre) {
    return QStringList{QStringLiteral("select stredisko,jkpov,mnoz,id from uctenky"),
                       QStringLiteral(" where stredisko=") + db::sqlQuoted(centre) + QStringLiteral(" AND nc=0 AND povaha<>\"P\""),
                       QStringLiteral(" order by jkpov,mnoz ASC")}
        .join(QLatin1Char('\n'));
}

// Any comma in the formatted number becomes a point, so "2,5" is sent as "2.5".
QString writeOffQuantity(double quantity) {
    return text::generalDecimal(quantity).replace(QLatin1Char(','), QLatin1Char('.'));
}

// All four arguments, the numeric ones included, are quoted as text, and the statement ends with a
// semicolon.
QString writeOffCall(const QString& centre, const QString& code, double quantity, qint64 id) {
    return QStringList{QStringLiteral("call uctenky_odpis(") + db::sqlQuoted(centre),
                       QStringLiteral(",") + db::sqlQuoted(code),
                       QStringLiteral(",") + db::sqlQuoted(writeOffQuantity(quantity)),
                       QStringLiteral(",") + db::sqlQuoted(QString::number(id)) + QStringLiteral(");")}
        .join(QLatin1Char('\n'));
}

// A blank or all-space text gives an empty string, not nullopt, and the caller reads that as every
// cost centre.
std::optional<QString> costCentreList(const QString& text) {
    if (text.trimmed().isEmpty()) return QString();
    QStringList quoted;
    // Each comma-separated item is trimmed and checked. An empty item ("11,,12" or a trailing
    // "11,"), an item over 10 characters, or any character that is not a letter or digit ("11 12",
    // "11;12") rejects the whole text. For example, " 11, 12 " gives two quoted codes joined by a
    // comma.
    for (const QString& item : text.split(QLatin1Char(','))) {
        const QString code = item.trimmed();
        if (code.isEmpty() || code.size() > 10) return std::nullopt;
        for (const QChar c : code)
            if (!c.isLetterOrNumber()) return std::nullopt;
        quoted << db::sqlQuoted(code);
    }
    return quoted.join(QLatin1Char(','));
}

// The lines with nc=0 up to the date `to`.
QString unwrittenSelect(const QDate& to, const QString& list) {
    QStringList lines{QStringLiteral("select * from uctenky"), QStringLiteral(" where nc=0 "),
                      QStringLiteral(" and datum<=") + db::sqlQuoted(common::sqlDate(to))};
    // Without a list, the IN clause is left out and every cost centre counts.
    if (!list.isEmpty()) lines << QStringLiteral(" and stredisko IN (") + list + QStringLiteral(")");
    lines << QStringLiteral(" order by stredisko,jkpov,cisuctenky");
    return lines.join(QLatin1Char('\n'));
}

// The report has no preparatory steps. The typed `centres` only reaches the heading, while the
// checked `list` only reaches the select. The template is neouct2 for sums and neouct1 for lines,
// and dodata carries the date field's text.
reporting::ReportPlan unwrittenPlan(const QDate& to, const QString& centres, const QString& list, bool sumsOnly) {
    return {.steps = {},
            .select = unwrittenSelect(to, list),
            .trace = QStringLiteral("a.txt"),
            .templateName = sumsOnly ? QStringLiteral("neouct2.fr3") : QStringLiteral("neouct1.fr3"),
            .variables = {{QStringLiteral("dodata"), common::dateFieldText(to)}},
            .centre = centres,
            .filters = {}};
}

} // namespace dorvik::receipts
