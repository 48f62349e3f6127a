/*
 * Checks whether a newer build is published and, when asked, fetches its installer. It downloads
 * the version file into the program folder and takes the published timestamp from that file's
 * second line. It compares that timestamp with the local program file's last-change timestamp and
 * writes both to a log. When the published build is newer and fetchInstaller is set, it downloads
 * the installer and adds execute permission to it. The helpers in the anonymous namespace serve
 * checkVersion in that order, and secondLine reads the version file only after it has been saved.
 */
#include "app/versioncheck.h"

#include "common/download.h"
#include "common/filetime.h"
#include "common/routines.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <stdexcept>

namespace dorvik::app {
namespace {

// The version file is a few bytes; a server that accepts and then stalls must not hold up
// the start of the program for longer than this.
constexpr int versionFileTimeLimitMs = 5000;

// Only 2xx statuses count as success, so for example 304 or 404 are treated like no answer.
bool succeeded(int httpStatus) {
    return httpStatus >= 200 && httpStatus < 300;
}

// Splits on CRLF, CR or LF alike. value(1) gives an empty string when the file has fewer than two
// lines. Failure to open throws, and that error leaves checkVersion, because this call sits
// outside its try blocks.
QString secondLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot open file \"%1\": %2").arg(path, file.errorString()).toStdString());
    return QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))).value(1);
}

// Replaces the program file name (any case) and ".000" with "|", then trims field 1 of the
// "|"-separated text. For example, "prog.exe T.000" becomes "| T|", and the result is "T".
QString publishedTimestamp(const QString& line, const QString& programFile) {
    QString marked = common::replaceIgnoringCase(line, programFile, QStringLiteral("|"));
    marked.replace(QStringLiteral(".000"), QStringLiteral("|"));
    return common::token(marked, u'|', 1).trimmed();
}

// A missing program file counts as the oldest possible, so any published build is newer.
QString localTimestamp(const QString& path) {
    // The timestamp goes through sqlDateTime so it has the same text form as the published one and
    // can be compared byte by byte.
    const auto changed = common::fileTimestamp(path);
    return common::sqlDateTime(changed ? *changed : QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

// Truncates the log, so it holds only the latest check. Open, write and flush failures all throw
// with the path and Qt's error text.
void writeLog(const QString& path, const QString& local, const QString& published) {
    QFile log(path);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)
        || log.write(QStringLiteral("Verze programu: %1\nVerze internet: %2\n").arg(local, published).toUtf8()) < 0
        || !log.flush())
        throw std::runtime_error(QStringLiteral("Cannot write file \"%1\": %2").arg(path, log.errorString()).toStdString());
}

} // namespace

VersionCheckResult checkVersion(const UpdateSource& source, const QString& baseName, const QString& programFile,
                                bool fetchInstaller, int installerTimeLimitMs) {
    const QUrl base(source.baseAddress);
    // Rejected before any network call: a non-https or hostless address downloads nothing and
    // counts as a connection error.
    if (base.scheme() != QLatin1String("https") || base.host().isEmpty()) return VersionCheckResult::ConnectionError;

    const QString versionFile = baseName + QStringLiteral(".ver");
    const QString versionPath = source.folder + versionFile;
    // Clears the previous run's file, so the file read below can only be this run's download.
    QFile::remove(versionPath);
    // If download leaves status unset, 0 fails succeeded() and the result is ConnectionError.
    int status = 0;
    try {
        if (!common::download(source.baseAddress + versionFile, versionPath, &status, versionFileTimeLimitMs))
            return VersionCheckResult::ConnectionError;
    } catch (const std::runtime_error&) {
        // A runtime_error here comes from saving the download, not from the connection.
        return VersionCheckResult::NoNewVersion;
    }
    if (!succeeded(status)) return VersionCheckResult::ConnectionError;

    const QString published = publishedTimestamp(secondLine(versionPath), programFile);
    const QString local = localTimestamp(source.folder + programFile);
    // Both texts are fixed-width date-time strings, so digits in the same positions compare in
    // numeric order. An empty published text is never greater.
    const bool newer = published.toUtf8() > local.toUtf8();
    // Logged before the decision, so every check that got the version file records both values,
    // newer or not.
    writeLog(source.folder + QStringLiteral("verze.log"), local, published);
    if (!newer) return VersionCheckResult::NoNewVersion;
    if (!fetchInstaller) return VersionCheckResult::NewVersion;

    const QString installer = installerFileName(baseName);
    const QString installerPath = source.folder + installer;
    try {
        if (!common::download(source.baseAddress + installer, installerPath, &status, installerTimeLimitMs)
            || !succeeded(status)) {
            // Removed so that a partial file or an error page is not left under the installer's
            // name.
            QFile::remove(installerPath);
            return VersionCheckResult::ConnectionError;
        }
    } catch (const std::runtime_error&) {
        return VersionCheckResult::NoNewVersion;
    }
    // Adds execute bits for owner, user, group and others to the existing permissions. The result
    // of setPermissions is not checked.
    QFile::setPermissions(installerPath, QFile::permissions(installerPath) | QFileDevice::ExeOwner
                                             | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    return VersionCheckResult::NewVersion;
}

QString installerFileName(const QString& baseName) {
#ifdef Q_OS_WIN
    return baseName + QStringLiteral(".exe");
#else
    return baseName;
#endif
}

// Only the file name, without the folder, matching how checkVersion joins it to source.folder.
QString programFileName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

} // namespace dorvik::app
