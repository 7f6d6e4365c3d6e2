/*
 * Keeps the address a page shows together with its zone and that zone's display name, taking the
 * zone from a ZoneMap over the same hive. AssignURL is the only place the three change together:
 * it stores the address, asks ZoneMap for the zone, then looks up the name. Zone indexes passed in
 * from outside are range-checked before they reach ZoneMap or the name table.
 */
#include "TkrSecurity.h"

#include "RegistryHive.h"

#include <array>

namespace ondrel {

namespace {

const std::array<const char *, TkrSecurity::kZoneCount> kBuiltInNames{"My Computer", "Local intranet", "Trusted sites",
                                                                      "Internet", "Restricted sites"};

}  // namespace

TkrSecurity::TkrSecurity(RegistryHive &hive, std::function<QString(int zone)> builtInName)
    : m_hive(hive), m_builtInName(std::move(builtInName)), m_zones(hive) {
    // m_zone already holds its default (Internet) here, so a new object shows that zone's name
    // before any AssignURL.
    m_displayName = DisplayNameOf(m_zone);
}

void TkrSecurity::AssignURL(const QString &address) {
    m_url = address;
    m_zone = ZoneOf(address);
    m_displayName = DisplayNameOf(m_zone);
}

QString TkrSecurity::DisplayNameOf(int zone) const {
    // Guards the index into kBuiltInNames as well as the key built below.
    if (zone < 0 || zone >= kZoneCount) return {};
    // For zone 3 the key is kZonesKey followed by "\3"; a stored name is cut to 260 characters,
    // and an empty or missing one falls through to the built-in name.
    const QString key = QLatin1String(kZonesKey) + QLatin1Char('\\') + QString::number(zone);
    const QString stored = m_hive.readString(key, QStringLiteral("DisplayName")).value_or(QString()).left(260);
    if (!stored.isEmpty()) return stored;
    // A given builtInName callback replaces the English table for every zone.
    return m_builtInName ? m_builtInName(zone) : QString::fromLatin1(kBuiltInNames[size_t(zone)]);
}

int TkrSecurity::ZoneOf(const QString &address) const { return int(m_zones.ZoneOf(address)); }

bool TkrSecurity::SetZoneMapping(int zone, const QString &pattern, bool create) {
    if (zone < ZoneMap::LocalMachine || zone > ZoneMap::Restricted) return false;
    return m_zones.SetZoneMapping(ZoneMap::Zone(zone), pattern, create);
}

QStringList TkrSecurity::SitesIn(int zone) const {
    if (zone < ZoneMap::LocalMachine || zone > ZoneMap::Restricted) return {};
    return m_zones.SitesIn(ZoneMap::Zone(zone));
}

}  // namespace ondrel
