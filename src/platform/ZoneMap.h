#pragma once

#include <QString>

#include <optional>

namespace ondrel {

class RegistryHive;

// The security zones of addresses, kept in the hive under the key names the system's zone
// manager uses: "...\ZoneMap\Domains\<domain>\<sub-domain>" holds, per scheme (or "*" for
// every scheme), the zone number of the sites it names. A key without a sub-domain covers the
// domain and all its sub-domains. Numeric addresses are kept as the zone manager's ranges:
// "...\ZoneMap\Ranges\Range<N>" holds the address in ":Range" and the zone per scheme. A site
// that no mapping names is in the local intranet when its host has no dot or is an address of
// a private network, and in the Internet zone otherwise.
class ZoneMap {
public:
    enum Zone { LocalMachine = 0, Intranet = 1, Trusted = 2, Internet = 3, Restricted = 4 };
    static constexpr const char *kDomainsKey =
        "\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains";
    static constexpr const char *kRangesKey =
        "\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Ranges";

    explicit ZoneMap(RegistryHive &hive) : m_hive(hive) {}

    // The zone of an address: local files are the local machine, mapped sites and addresses
    // their zone, hosts without a dot and private network addresses the local intranet,
    // everything else the Internet.
    Zone ZoneOf(const QString &address) const;
    // Adds (create) or removes the mapping of the address's site (or a "*.domain" pattern, or
    // a numeric address) to the zone; false when the pattern names no site.
    bool SetZoneMapping(Zone zone, const QString &pattern, bool create);
    // The patterns mapped to the zone, as SetZoneMapping takes them back: "scheme://" before a
    // site mapped for one scheme only, "*." before a whole domain.
    QStringList SitesIn(Zone zone) const;

private:
    struct SiteKey {
        QString key;
        QString scheme;  // "*" for every scheme
    };
    // The site part of a pattern: its scheme ("*" when it names none) and its host.
    static bool splitPattern(const QString &pattern, QString &scheme, QString &host, bool &wildcard);
    static bool siteKey(const QString &scheme, const QString &host, bool wildcard, SiteKey &out);
    std::optional<Zone> rangeZone(const QString &address, const QString &scheme) const;
    bool setRangeMapping(Zone zone, const QString &address, const QString &scheme, bool create);
    RegistryHive &m_hive;
};

}  // namespace ondrel
