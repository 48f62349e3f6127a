/*
 * Small shared helpers: turning keys typed on a Czech or US layout into digits, rounding half away
 * from zero, SQL date text, string slicing and replacing, parsing numbers with a decimal comma,
 * and opening documents or starting programs.
 */
#include "common/routines.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLocale>
#include <QProcess>
#include <QUrl>
#include <cmath>
#include <stdexcept>

namespace dorvik::common {

// Keeps at most 255 characters and maps both the Czech number row and the shifted US symbols to
// digits, so "+ěš" and "!@#" both give "123".
QString normaliseKeys(const QString& text) {
    QString out = text.left(255);
    for (QChar& c : out) {
        switch (c.unicode()) {
        case u'+': case u'!': c = u'1'; break;
        case u'ě': case u'@': c = u'2'; break;
        case u'š': case u'#': c = u'3'; break;
        case u'č': case u'$': c = u'4'; break;
        case u'ř': case u'%': c = u'5'; break;
        case u'ž': case u'^': c = u'6'; break;
        case u'ý': case u'&': c = u'7'; break;
        case u'á': case u'*': c = u'8'; break;
        case u'í': case u'(': c = u'9'; break;
        case u'é': case u')': c = u'0'; break;
        // The item code entry takes the degree sign as its prefix character.
        case u'~': c = u'°'; break;
        default: break;
        }
    }
    return out;
}

double roundHalfAwayFromZero(double x) {
    // In extended precision the half is added exactly: in double 0.49999999999999994 + 0.5
    // would become 1, and odd integers above 2^52 would move to the next even one.
    const long double shifted = x >= 0 ? static_cast<long double>(x) + 0.5L : static_cast<long double>(x) - 0.5L;
    // Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<double>(std::trunc(shifted));
}

// p is 10 to the |places|, inverted when places is negative; roundTo(1, 0.25) scales to 2.5,
// rounds to 3 and returns 0.3.
double roundTo(qint16 places, double x) {
    long double p = 1.0L;
    for (int i = 0; i < std::abs(int(places)); ++i) p *= 10.0L;
    if (places < 0) p = 1.0L / p;
    const double y = static_cast<double>(p * static_cast<long double>(x));
    const double r = roundHalfAwayFromZero(y);
    return static_cast<double>(static_cast<long double>(r) / p);
}

QString sqlDate(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString sqlDateTime(const QDateTime& dateTime) {
    return dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

int yearOf(const QDate& date) {
    return date.year();
}

QString laterYearRefusal(const QString& field, const QDate& date, const QDate& today) {
    // An empty result means the date is accepted; only years are compared, so a later day in the
    // current year passes.
    if (date.year() <= today.year()) return {};
    return QStringLiteral("%1 %2 je v pozdějším roce než dnešní datum. Opravte ho, nic nebylo uloženo.")
        .arg(field, date.toString(QStringLiteral("dd.MM.yyyy")));
}

QString programFolder() {
    return QCoreApplication::applicationDirPath() + u'/';
}

QString leftPart(const QString& text, qsizetype n) {
    // QString::left with a negative count returns the whole string, so a count of zero or less is
    // turned into an empty result here.
    return n <= 0 ? QString() : text.left(n);
}

QString rightPart(const QString& text, qsizetype n) {
    return n <= 0 ? QString() : text.right(n);
}

// Returns the zero-based n-th field; token("a;b;c", ';', 1) gives "b", the last field runs to the
// end, and an n past the last field gives an empty result.
QString token(const QString& text, QChar separator, qsizetype n) {
    if (n < 0) return {};
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype at = text.indexOf(separator, start);
        if (at < 0) return {};
        start = at + 1;
    }
    const qsizetype end = text.indexOf(separator, start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

QString replaceChar(const QString& text, QChar from, const QString& to) {
    return QString(text).replace(from, to);
}

QString replaceIgnoringCase(const QString& text, const QString& from, const QString& to) {
    // An empty pattern would otherwise be inserted between every two characters.
    if (from.isEmpty()) return text;
    return QString(text).replace(from, to, Qt::CaseInsensitive);
}

// Blank text gives 0; grouping spaces are removed and a decimal comma accepted, so "1 234,5" gives
// 1234.5. "1,234.5" becomes "1.234.5" and throws, as do infinity and NaN.
double parseNumber(const QString& text) {
    QString t = text.trimmed();
    t.remove(u' ');
    t.remove(QChar(0xA0));
    if (t.isEmpty()) return 0;
    t.replace(u',', u'.');
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value)) throw std::invalid_argument(QStringLiteral("'%1' není platné číslo").arg(text).toStdString());
    return value;
}

bool openDocument(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool startProgram(const QString& program, const QStringList& arguments, bool wait) {
    // Without waiting, the result only tells whether the program started.
    if (!wait) return QProcess::startDetached(program, arguments);
    // -2: the program could not be started; any other value is its end.
    return QProcess::execute(program, arguments) != -2;
}

} // namespace dorvik::common
