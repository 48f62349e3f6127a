/*
 * Formats doubles for display the way Delphi does. digitsOf turns a value into at most 15
 * significant decimal digits, roundTo cuts them to a number of decimals, and then either general
 * prints them as FloatToStr would or DisplayFormat::format lays them out by a pattern. The
 * constructor parses that pattern once into prefix, suffix, digit counts and a grouping flag, and
 * format reads them on each call. generalDecimal works on its own, taking its digits from Qt's
 * exponent text instead of Digits.
 */
#include "text/displayformat.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace dorvik::text {
namespace {

// A value as Delphi holds it for display: 15 significant decimal digits,
// value = 0.d1d2d3... x 10^exponent, no trailing zeros; count 0 means zero.
struct Digits {
    bool negative = false;
    char d[16] = {};
    int count = 0;
    int exponent = 0;

    void dropTrailingZeros() {
        while (count > 0 && d[count - 1] == '0') --count;
    }
    char at(int i) const { return i >= 0 && i < count ? d[i] : '0'; }
};

Digits digitsOf(double value) {
    Digits r;
    if (value == 0) return r;
    r.negative = value < 0;
    char buf[32];
    // Example: 123.5 prints as "1.23500000000000e+02", so buf[0] and buf[2..15] hold the 15 digits
    // and buf[17] starts the signed exponent.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value)); // "d.dddddddddddddde+XX"
    r.d[0] = buf[0];
    for (int i = 1; i < 15; ++i) r.d[i] = buf[i + 1];
    r.count = 15;
    // One more than the printed exponent, because Digits reads 0.d1d2…; 123.5 gives digits 1235,
    // exponent 3.
    r.exponent = std::atoi(buf + 17) + 1;
    r.dropTrailingZeros();
    return r;
}

// Keeps `decimals` places, the dropped part rounded half away from zero.
void roundTo(Digits& r, int decimals) {
    // The number of leading digits that stay. For 2.675 with 2 decimals: digits 2675, exponent 1,
    // keep 3, and d[3] is '5', so the result is 268.
    const int keep = r.exponent + decimals;
    if (keep >= r.count) return;
    // The value lies wholly below the last kept place, e.g. 0.0004 with 2 decimals, so it becomes
    // zero.
    if (keep < 0) {
        r.count = 0;
        return;
    }
    const bool up = r.d[keep] >= '5';
    r.count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && r.d[i] == '9') --i;
        // Every kept digit was 9 and the carry runs out of them: 9.996 with 2 decimals becomes
        // digit 1 with exponent 2, that is 10.
        if (i < 0) {
            r.d[0] = '1';
            r.count = 1;
            ++r.exponent;
        } else {
            ++r.d[i];
            r.count = i + 1;
        }
    }
    r.dropTrailingZeros();
}

// Delphi's FloatToStr: fixed notation from 0.00001 up to 15 integer digits, scientific outside.
QString general(const Digits& r) {
    if (r.count == 0) return QStringLiteral("0");
    std::string out;
    if (r.negative) out += '-';
    // Exponent -4 is 0.00001, the smallest fixed value; exponent 16 means 16 integer digits.
    if (r.exponent > 15 || r.exponent < -4) {
        out += r.d[0];
        if (r.count > 1) {
            out += ',';
            out.append(r.d + 1, size_t(r.count - 1));
        }
        out += 'E';
        out += std::to_string(r.exponent - 1);
        return QString::fromLatin1(out.data(), qsizetype(out.size()));
    }
    if (r.exponent <= 0) out += '0';
    for (int i = 0; i < r.exponent; ++i) out += r.at(i);
    if (r.count > r.exponent) {
        out += ',';
        // Negative positions are zeros between the comma and the first digit: 0.005 (exponent -2)
        // gives "0,005".
        for (int i = r.exponent; i < r.count; ++i) out += i < 0 ? '0' : r.d[i];
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

bool isNumberChar(QChar c) {
    return c == u'#' || c == u'0' || c == u'.' || c == u',';
}

} // namespace

// Only an empty pattern gives the general form, even one without any placeholders.
DisplayFormat::DisplayFormat(QStringView pattern) : general_(pattern.isEmpty()) {
    qsizetype begin = 0;
    qsizetype end = pattern.size();
    while (begin < end && !isNumberChar(pattern[begin])) ++begin;
    while (end > begin && !isNumberChar(pattern[end - 1])) --end;
    prefix_ = pattern.first(begin).toString();
    suffix_ = pattern.sliced(end).toString();

    bool inDecimals = false;
    int integerPlaceholders = 0;
    int firstZero = 0; // 1-based position of the leftmost '0' among the integer placeholders
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = pattern[i];
        // Only the first '.' starts the decimals; any later '.' counts for nothing.
        if (c == u'.' && !inDecimals) {
            inDecimals = true;
        } else if (c == u'#' || c == u'0') {
            if (inDecimals) {
                ++maxDecimals_;
                if (c == u'0') minDecimals_ = maxDecimals_;
            } else {
                ++integerPlaceholders;
                if (c == u'0' && firstZero == 0) firstZero = integerPlaceholders;
            }
        } else if (!inDecimals && (c == u' ' || c == u',')) {
            grouping_ = true;
        }
    }
    // "### ##0.00" has six integer placeholders with its first 0 at the sixth, so at least one
    // integer digit shows.
    minIntegerDigits_ = firstZero ? integerPlaceholders - firstZero + 1 : 0;
}

QString DisplayFormat::format(double value) const {
    // NaN and infinities have no digits, so Qt's text is used instead of the pattern.
    if (!std::isfinite(value)) return QString::number(value);
    Digits r = digitsOf(value);
    if (general_) return general(r);
    roundTo(r, maxDecimals_);

    std::string digits;
    // With no required integer digits, 0.5 has none to show and becomes ",5".
    const int integerDigits = std::max(r.exponent, minIntegerDigits_);
    for (int k = 0; k < integerDigits; ++k) {
        // Puts a space before each group of three counted from the right: 1234567 gives "1 234
        // 567".
        if (grouping_ && k > 0 && (integerDigits - k) % 3 == 0) digits += ' ';
        digits += r.at(r.exponent - integerDigits + k);
    }
    int decimals = maxDecimals_;
    while (decimals > minDecimals_ && r.at(r.exponent + decimals - 1) == '0') --decimals;
    if (decimals > 0) {
        digits += ',';
        for (int p = 0; p < decimals; ++p) digits += r.at(r.exponent + p);
    }
    // A value rounded to zero loses its sign.
    QString out = r.negative && r.count > 0 ? QStringLiteral("-") : QString();
    out += prefix_;
    out += QLatin1StringView(digits.data(), qsizetype(digits.size()));
    out += suffix_;
    return out;
}

QString formatDate(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString formatDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid()) return QString();
    if (dateTime.time() == QTime(0, 0)) return formatDate(dateTime.date());
    return dateTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QString upperCase(const QString& text) {
    return QLocale().toUpper(text);
}

QString generalDecimal(double x) {
    if (std::isnan(x)) return QStringLiteral("NAN");
    if (std::isinf(x)) return x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (x == 0) return QStringLiteral("0");

    // "-d.dddddddddddddde±xx": the 15 significant digits and the exponent, rounded once.
    const QString e = QString::number(x, 'e', 14);
    const bool negative = e.startsWith(u'-');
    const qsizetype ePos = e.indexOf(u'e');
    QString digits = e.mid(negative ? 1 : 0, ePos - (negative ? 1 : 0)).remove(u'.');
    const int exponent = e.mid(ePos + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(u'0')) digits.chop(1);

    QString out = negative ? QStringLiteral("-") : QString();
    if (exponent > 14 || exponent < -5) {
        out += digits.front();
        if (digits.size() > 1) out += u',' + digits.mid(1);
        return out + u'E' + QString::number(exponent);
    }
    // 0.00025 gives digits "25" with exponent -4, so the text is "0,00025".
    if (exponent < 0) return out + QStringLiteral("0,") + QString(-exponent - 1, u'0') + digits;
    // A whole number pads its digits with zeros: 1200 gives "12" and exponent 3, so the text is
    // "1200".
    if (digits.size() <= exponent + 1) return out + digits + QString(exponent + 1 - digits.size(), u'0');
    return out + digits.left(exponent + 1) + u',' + digits.mid(exponent + 1);
}

} // namespace dorvik::text
