/*
 * Holds the line-entry rules of the issue editor that need no query of their own. They cover
 * scanned text, code kinds, VAT sums, messages, series numbering, the closed-period check and an
 * item's line values.
 */
#include "issue/linelogic.h"

#include "common/routines.h"
#include "db/resultset.h"
#include "text/displayformat.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace dorvik::issue {

// "2,5°°123" gives quantity 2.5 and code "123". "°°123" and "x°°123" give that code with quantity
// 0. Without the mark, the whole text is the code; after the mark, at most 20 characters are kept.
EntryCode parseEntry(const QString& typed) {
    EntryCode entry;
    entry.text = common::normaliseKeys(typed);
    const QString mark = QStringLiteral("°°");
    const qsizetype at = entry.text.indexOf(mark);
    entry.code = at < 0 ? entry.text : entry.text.mid(at + mark.size(), 20);
    if (at > 0) {
        QString prefix = entry.text.left(at);
        prefix.replace(u',', u'.');
        bool ok = false;
        const double quantity = prefix.toDouble(&ok);
        if (ok && std::isfinite(quantity) && quantity > 0) entry.quantity = quantity;
    }
    return entry;
}

// Only the length decides, so a code of 5 to 7 characters is neither kind.
bool isFastNumber(const QString& code) { return code.size() >= 1 && code.size() <= 4; }
bool isEan(const QString& code) { return code.size() == 8 || code.size() == 13; }

// Rates such as 0 or 15 fall into n.
void Totals::add(int dph, double pcr) {
    if (dph == 10)
        s += pcr;
    else if (dph >= 17)
        v += pcr;
    else
        n += pcr;
}

// 0.1 + 0.2 passes through 12 digits as 0.3, not 0.30000000000000004.
QString totalText(double value) {
    // At most 12 significant digits, as the fields show them.
    return text::formatNumber(QString::number(value, 'g', 12).toDouble(), text::MoneyFormat);
}

QString discountText(double sleva) { return QStringLiteral("Sleva ") + text::generalDecimal(sleva) + QStringLiteral(" %"); }

// A fractional quantity shows a decimal comma, so a kind "K" item of 1.5 breaks the rule and 2
// does not.
bool breaksPieceRule(const QString& povaha, double quantity) {
    return povaha == u'K' && text::generalDecimal(quantity).contains(u',');
}

QString stockMessage(double stock, const QString& unit) {
    return QStringLiteral("Nelze. Na skladě pouze ") + text::generalDecimal(stock) + u' ' + unit;
}

// Year 2025, centre "12", delivery note: prefix 325, base 32512000; an internal slip gives
// 42512000. Centre "9999" gives 3259999000, which is outside 32 bits, so it throws.
qint32 numberBase(int year, bool internal, const QString& centre) {
    const int prefix = year - 2000 + (internal ? 400 : 300);
    bool ok = false;
    const qint64 head = (QString::number(prefix) + centre).toLongLong(&ok);
    const qint64 base = head * 1000;
    if (!ok || centre.isEmpty() || head > std::numeric_limits<qint32>::max() || base > std::numeric_limits<qint32>::max() ||
        base < std::numeric_limits<qint32>::min())
        throw std::invalid_argument(
            QStringLiteral("'%1' není platné celé číslo").arg(QString::number(prefix) + centre).toStdString());
    return qint32(base);
}

// Plain string comparison of six-digit yyyymm: "202412" >= "202501" is false.
bool inClosedPeriod(const QString& closedMonth, const QString& documentMonth) { return closedMonth >= documentMonth; }

QList<std::pair<QString, QVariant>> lineFromItem(const db::ResultSet& item, bool internal, bool copyDescriptions) {
    const QString povaha = item.text(0, QStringLiteral("POVAHA"));
    QList<std::pair<QString, QVariant>> line;
    for (const char* column : {"JKPOV", "NAZEV", "MJ"}) line.append({QLatin1String(column), item.text(0, QLatin1String(column))});
    if (copyDescriptions)
        for (const char* column : {"POPIS", "POPIS2"}) line.append({QLatin1String(column), item.text(0, QLatin1String(column))});
    line.append({QStringLiteral("EAN"), item.text(0, QStringLiteral("EAN"))});
    const bool atPurchasePrice = internal && povaha != u'P';
    line.append({QStringLiteral("PC"), item.number(0, atPurchasePrice ? QStringLiteral("NC") : QStringLiteral("PC"))});
    line.append({QStringLiteral("DPH"), internal ? qint64(0) : item.integer(0, QStringLiteral("DPH"))});
    line.append({QStringLiteral("POVAHA"), povaha});
    line.append({QStringLiteral("FOFRCISLO"), item.integer(0, QStringLiteral("FOFRCISLO"))});
    line.append({QStringLiteral("NC"), item.number(0, QStringLiteral("NC"))});
    line.append({QStringLiteral("ZUSTATEK"), item.number(0, QStringLiteral("ZUSTATEK"))});
    return line;
}

} // namespace dorvik::issue
