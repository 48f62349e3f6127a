/*
 * Checks single values of a master row before it is written: an empty refusal lets the value stay,
 * otherwise the column to correct and a message naming the value come back.
 */
#include "masterdata/rowchecks.h"

#include "common/routines.h"
#include "text/displayformat.h"

namespace dorvik::masterdata {

bool icoHolds(const QString& ico) {
    // Any other length passes, the empty string included.
    if (ico.size() != 8) return true;
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        if (ico[i] < QLatin1Char('0') || ico[i] > QLatin1Char('9')) return false;
        // Digits one to seven weigh 8 down to 2: 12345679 sums to 112, 112 % 11 is 2, and (11 - 2)
        // % 10 makes the last digit 9.
        if (i < 7) sum += (ico[i].unicode() - '0') * (8 - i);
    }
    return ico[7].unicode() - '0' == (11 - sum % 11) % 10;
}

RowRefusal checkIco(const QString& ico) {
    if (icoHolds(ico)) return {};
    return {QStringLiteral("ICO"),
            QStringLiteral("IČO %1 není platné: osmimístné IČO má osm číslic a poslední z nich je kontrolní číslice ostatních.").arg(ico)};
}

RowRefusal checkDiscount(double percent) {
    if (percent >= 0 && percent <= 100) return {};
    return {QStringLiteral("SLEVA"), QStringLiteral("Sleva %1 % není možná: sleva je od 0 do 100 %.").arg(text::generalDecimal(percent))};
}

RowRefusal checkOrderNumber(const QString& order) {
    if (!order.trimmed().isEmpty()) return {};
    return {QStringLiteral("ZAKAZKA"), QStringLiteral("Zakázka č. není vyplněna: zakázka bez čísla se nedá vybrat.")};
}

} // namespace dorvik::masterdata
