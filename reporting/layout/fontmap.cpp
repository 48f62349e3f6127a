/*
 * Maps the font family a template names to one installed on this machine, and remembers each
 * answer. installedFamily locks a mutex, looks the exact string up in a static hash and, on a
 * miss, asks lookUp. lookUp keeps the family itself if it is installed. Otherwise it lowers its
 * case and strips a trailing code-page word, then tries the substitute table, then the stripped
 * name, and finally the fallback. Because the cache is keyed by the string as given, "Arial" and
 * "arial " are asked for separately.
 */
#include "reporting/layout/fontmap.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace dorvik::reporting {
namespace {

// A face a template may name, in lower case, paired with the installed family used in its place.
struct Substitute {
    const char* face;     // lower case
    const char* installed;
};

// Metric-compatible pairs first; where no free face has the same widths, the nearest one.
constexpr Substitute substitutes[] = {
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"arimo", "Liberation Sans"},
    {"ms sans serif", "Liberation Sans"},
    {"microsoft sans serif", "Liberation Sans"},
    {"arial narrow", "Liberation Sans Narrow"},
    {"helvetica narrow", "Liberation Sans Narrow"},
    {"helvetica condensed", "Liberation Sans Narrow"},
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"tinos", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"cousine", "Liberation Mono"},
    {"calibri", "Carlito"},
    {"cambria", "Caladea"},
    {"verdana", "DejaVu Sans"},
    {"tahoma", "DejaVu Sans Condensed"},
    {"lucida console", "DejaVu Sans Mono"},
};

// Returned when nothing else matches; it is never checked against the font database.
constexpr const char* fallback = "Liberation Sans";

QString lookUp(const QString& family) {
    if (!family.isEmpty() && QFontDatabase::hasFamily(family)) return family;
    // "Arial CE" becomes "arial" here and then matches the table's arial entry.
    static const QRegularExpression codePage(QStringLiteral("\\s+(ce|cyr|baltic|greek|tur)$"), QRegularExpression::CaseInsensitiveOption);
    QString face = family.trimmed().toLower();
    face.remove(codePage);
    // An entry counts only if its substitute is installed; faces are unique, so a miss falls
    // through to the next steps.
    for (const Substitute& s : substitutes)
        if (face == QLatin1String(s.face) && QFontDatabase::hasFamily(QLatin1String(s.installed))) return QLatin1String(s.installed);
    // Tried only when a code-page word was stripped: "Georgia Cyr" with no table entry asks for
    // "georgia".
    if (face != family.trimmed().toLower() && QFontDatabase::hasFamily(face)) return face;
    return QLatin1String(fallback);
}

} // namespace

QString installedFamily(const QString& templateFamily) {
    // Every object asks while a template loads; the font database is slow to ask.
    static QMutex mutex;
    // Never emptied; it holds one entry per distinct string asked, including differences of case
    // and spaces.
    static QHash<QString, QString> known;
    // The lock spans the lookup as well, so two threads asking first for one family query the
    // database once.
    const QMutexLocker lock(&mutex);
    auto it = known.constFind(templateFamily);
    if (it == known.constEnd()) it = known.insert(templateFamily, lookUp(templateFamily));
    return *it;
}

} // namespace dorvik::reporting
