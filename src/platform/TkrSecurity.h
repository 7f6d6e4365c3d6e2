#pragma once

#include "platform/ZoneMap.h"

#include <QString>

#include <functional>

namespace ondrel {

class RegistryHive;

// The security zone of the address a page shows, as the status bar tells it: the zone map of
// the hive decides the zone, and the zones' display names are those kept under the system's
// key names ("...\Internet Settings\Zones\<n>", value "DisplayName"), or the program's own.
class TkrSecurity {
public:
    static constexpr const char *kZonesKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones";
    static constexpr int kZoneCount = 5;

    // builtInName: the name of a zone the hive names none for (English without it).
    explicit TkrSecurity(RegistryHive &hive, std::function<QString(int zone)> builtInName = {});

    // Maps the address to its zone and takes that zone's display name.
    void AssignURL(const QString &address);
    QString URL() const { return m_url; }
    int ZoneIndex() const { return m_zone; }
    QString ZoneDisplayName() const { return m_displayName; }

    // The display name of a zone index; empty for an index that names no zone.
    QString DisplayNameOf(int zone) const;
    int ZoneOf(const QString &address) const;
    // Adds (create) or removes the address's site in the zone; false when the pattern names
    // no site or, for a removal, the site was not in that zone.
    bool SetZoneMapping(int zone, const QString &pattern, bool create);
    QStringList SitesIn(int zone) const;

private:
    RegistryHive &m_hive;
    std::function<QString(int zone)> m_builtInName;
    ZoneMap m_zones;
    QString m_url = QStringLiteral("about:blank");
    int m_zone = ZoneMap::Internet;
    QString m_displayName;
};

}  // namespace ondrel
