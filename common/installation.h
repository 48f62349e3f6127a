#pragma once

#include <QString>
#include <QStringList>

namespace dorvik::common {

// Where the program finds its settings and templates: in a program folder of its own (a
// share, a portable copy), in a build tree, or installed by the system's package.

// velmo.ini beside the program, $XDG_CONFIG_HOME/dorvik/velmo.ini (~/.config by default),
// /etc/dorvik/velmo.ini: the places looked at, in order.
QStringList settingsCandidates();
// The first of the places that holds the file; none: the first place (read as missing, so the
// defaults hold).
QString findSettings(const QStringList& candidates);
QString startupSettingsPath();

// $XDG_CONFIG_HOME/dorvik/ (~/.config/dorvik/), ending with "/".
QString userConfigFolder();

// The templates we ship: read-only, replaced by every build and every update;
// <prefix>/share/dorvik/fr3/ beside <prefix>/bin (the build tree has the same shape).
QString shippedTemplateFolder();
// Whether this copy was installed by the system's package manager (which then also updates it).
bool installedFromPackage();

// The shop's templates: never written by a build, an install or an update. The folder fr3
// beside the velmo.ini in use; where the user cannot write that folder, the designer saves into
// $XDG_CONFIG_HOME/dorvik/fr3, which is then looked at first.
struct TemplateFolders {
    QStringList lookup; // in order: the shop's (and the user's), then the shipped ones
    QString saving;     // where the designer saves a shop's template
};
TemplateFolders templateFolders(const QString& settingsPath, const QString& shippedFolder, const QString& userFolder);
TemplateFolders templateFolders();

// The file a template `name` ("vyd1.fr3") is read from: the first folder that holds it, a
// copy of one of our own shipped versions in a shop's folder (older builds put them there)
// not counting as the shop's. Empty when none holds it.
QString findTemplate(const QString& name, const TemplateFolders& folders, const QString& shippedFolder);
QString findTemplate(const QString& name);

} // namespace dorvik::common
