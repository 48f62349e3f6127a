/*
 * Reads section LogON of an ini file into a StartupSettings, starting from the struct's defaults
 * so a missing key keeps its default. It also turns those settings into connection settings for a
 * fixed database, checks the workstation number before any database work, and reads prefixFakt on
 * its own whenever asked.
 */
#include "common/startupsettings.h"

#include "common/inifile.h"
#include "db/scratchtable.h"

#include <QDir>

namespace dorvik::common {
namespace {

const QString section = QStringLiteral("LogON");

} // namespace

db::ConnectionSettings StartupSettings::connectionSettings() const {
    db::ConnectionSettings s;
    s.host = host;
    s.port = port;
    s.user = user;
    s.password = password;
    // The database name is fixed here and not read from the ini file.
    s.database = QStringLiteral("velmo");
    s.fallbacks = fallbacks;
    s.tls = tls;
    s.tlsCa = tlsCa;
    return s;
}

StartupSettings readStartupSettings(const QString& iniPath) {
    const IniFile ini(iniPath);
    StartupSettings s;
    s.host = ini.readString(section, QStringLiteral("IP"), s.host);
    s.user = ini.readString(section, QStringLiteral("User"), s.user);
    s.password = ini.readString(section, QStringLiteral("Password"), s.password);
    // SQLport is read before DalsiIP because a fallback written without a port takes this value,
    // whether from the file or the default.
    s.port = ini.readInteger(section, QStringLiteral("SQLport"), s.port);
    // Each comma-separated item becomes one fallback server in its written order, and empty items
    // are skipped: "db2:3307, db3" gives db2 on 3307, then db3 on SQLport.
    for (const QString& item : ini.readString(section, QStringLiteral("DalsiIP"), QString()).split(u',', Qt::SkipEmptyParts)) {
        const QString server = item.trimmed();
        const qsizetype colon = server.lastIndexOf(u':');
        bool numeric = false;
        // Only a colon after the first character can start a port, so ":3307" and "db2:" both fail
        // the number test and are kept whole as a host on SQLport.
        const int port = colon > 0 ? server.mid(colon + 1).toInt(&numeric) : 0;
        if (numeric) s.fallbacks.append({server.left(colon), port});
        else if (!server.isEmpty()) s.fallbacks.append({server, s.port});
    }
    // Only an exact "A" turns TLS on, so "a" or "Y" leave it off.
    s.tls = ini.readString(section, QStringLiteral("TLS"), QStringLiteral("N")) == QLatin1String("A");
    s.tlsCa = ini.readString(section, QStringLiteral("TLSCA"), s.tlsCa);
    s.workstation = ini.readString(section, QStringLiteral("CisloPC"), s.workstation);
    s.costCentre = ini.readString(section, QStringLiteral("Stredisko"), s.costCentre);
    s.centrumMode = ini.readString(section, QStringLiteral("centrum"), s.centrumMode);
    s.recalculateStock = ini.readString(section, QStringLiteral("prepocitatStav"), s.recalculateStock);
    s.versionTestMode = ini.readString(section, QStringLiteral("testovatVerzi"), s.versionTestMode);
    // Truncation to 16 bits is well defined (modular) since C++20.
    s.terminal = static_cast<qint16>(ini.readInteger(section, QStringLiteral("Terminal"), s.terminal));
    s.deliveryNoteLayout =
        static_cast<qint16>(ini.readInteger(section, QStringLiteral("typvydejky"), s.deliveryNoteLayout));
    s.updateAddress = ini.readString(section, QStringLiteral("adresaVerze"), s.updateAddress);
    return s;
}

QString workstationNumberRefusal(const StartupSettings& settings, const QString& iniPath) {
    if (db::isWorkstationNumber(settings.workstation)) return {};
    return QStringLiteral("Neplatné číslo stanice CisloPC=%1 v souboru %2 (sekce LogON). Číslo stanice smí mít "
                          "1 až 20 znaků a obsahovat jen písmena bez diakritiky, číslice a podtržítko. "
                          "Opravte ho a program spusťte znovu.")
        .arg(settings.workstation, QDir::toNativeSeparators(iniPath));
}

qint64 readPrefixFakt(const QString& iniPath) {
    return IniFile(iniPath).readInteger(section, QStringLiteral("prefixFakt"), 0);
}

} // namespace dorvik::common
