/*
 * Resolves where settings and report templates live. Settings come from the first candidate that
 * exists. Templates are saved into the fr3 folder beside the settings file when it can be written
 * or created, otherwise into the user's config folder, which is then looked at first. Lookup then
 * continues with the shop's folder and the shipped folder. findTemplate skips any file outside the
 * shipped folder whose SHA-256 appears in the shipped list.
 */
#include "common/installation.h"

#include "common/routines.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace dorvik::common {
namespace {

QString withSlash(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

// A folder the user can save into: it is writable, or it can be made in a writable parent.
bool canWriteInto(const QString& folder) {
    // Walks up to the nearest existing ancestor and stops at the root, where the parent path
    // equals the path itself. If /srv/shop/fr3 is missing but /srv/shop is writable, the result is
    // true.
    QFileInfo info(folder);
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath()) return false;
        info = QFileInfo(parent);
    }
    return info.isDir() && info.isWritable();
}

QByteArray sha256Of(const QString& path) {
    QFile f(path);
    // An unreadable file gives an empty hash, which never matches, since only 64-character entries
    // are listed.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    // Lowercase hex, compared byte for byte with the list's first fields.
    return hash.result().toHex();
}

// Every version of our templates ever shipped ("<sha256>  <name>" a line).
const QSet<QByteArray>& shippedVersions(const QString& shippedFolder) {
    // Cached in statics and reread only when another folder is asked for; a change to the list
    // file during the run is not seen.
    static QString readFrom;
    static QSet<QByteArray> versions;
    if (readFrom != shippedFolder) {
        readFrom = shippedFolder;
        versions.clear();
        QFile list(shippedFolder + QStringLiteral("shipped.sha256"));
        if (list.open(QIODevice::ReadOnly))
            for (const QByteArray& line : list.readAll().split('\n'))
                if (const QByteArray hash = line.trimmed().split(' ').value(0); hash.size() == 64) versions.insert(hash);
    }
    return versions;
}

} // namespace

QStringList settingsCandidates() {
    return {programFolder() + QStringLiteral("velmo.ini"), userConfigFolder() + QStringLiteral("velmo.ini"),
            QStringLiteral("/etc/dorvik/velmo.ini")};
}

QString findSettings(const QStringList& candidates) {
    for (const QString& path : candidates)
        if (QFileInfo(path).isFile()) return path;
    // With no candidates at all, value(0) gives an empty path.
    return candidates.value(0);
}

QString startupSettingsPath() { return findSettings(settingsCandidates()); }

QString userConfigFolder() {
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) + QStringLiteral("dorvik/");
}

QString shippedTemplateFolder() {
    // cleanPath resolves the "..", so <prefix>/bin/../share/... becomes <prefix>/share/....
    return QDir::cleanPath(programFolder() + QStringLiteral("../share/dorvik/fr3")) + u'/';
}

bool installedFromPackage() {
    return QFileInfo::exists(shippedTemplateFolder() + QStringLiteral("../installed-from-package"));
}

TemplateFolders templateFolders(const QString& settingsPath, const QString& shippedFolder, const QString& userFolder) {
    const QString shop = withSlash(QFileInfo(settingsPath).absolutePath()) + QStringLiteral("fr3/");
    const QString user = withSlash(userFolder) + QStringLiteral("fr3/");
    TemplateFolders folders;
    // When the shop's folder is the user's folder, it is chosen without testing writability.
    folders.saving = shop == user || canWriteInto(shop) ? shop : user;
    // The user's folder is looked at only when saving goes there, and then before the shop's
    // folder.
    if (folders.saving == user && user != shop) folders.lookup << user;
    folders.lookup << shop << withSlash(shippedFolder);
    return folders;
}

TemplateFolders templateFolders() {
    return templateFolders(startupSettingsPath(), shippedTemplateFolder(), userConfigFolder());
}

QString findTemplate(const QString& name, const TemplateFolders& folders, const QString& shippedFolder) {
    const QString shipped = withSlash(shippedFolder);
    for (const QString& folder : folders.lookup) {
        const QString path = folder + name;
        if (!QFileInfo(path).isFile()) continue;
        // Files in the shipped folder itself are never skipped.
        if (folder != shipped && shippedVersions(shipped).contains(sha256Of(path))) continue;
        return path;
    }
    return {};
}

QString findTemplate(const QString& name) {
    return findTemplate(name, templateFolders(), shippedTemplateFolder());
}

} // namespace dorvik::common
