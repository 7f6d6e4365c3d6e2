#pragma once

#include <QString>

namespace ondrel {

class RegistryHive;

// The security zones of addresses, kept in the hive under the key names the system's zone
// manager uses: "...\ZoneMap\Domains\<domain>\<sub-domain>" holds, per scheme (or "*" for
// every scheme), the zone number of the sites it names. A key without a sub-domain covers the
// domain and all its sub-domains.
class ZoneMap {
public:
    enum Zone { LocalMachine = 0, Intranet = 1, Trusted = 2, Internet = 3, Restricted = 4 };
    static constexpr const char *kDomainsKey =
        "\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains";

    explicit ZoneMap(RegistryHive &hive) : m_hive(hive) {}

    // The zone of an address: local files are the local machine, mapped sites their zone,
    // everything else the Internet.
    Zone ZoneOf(const QString &address) const;
    // Adds (create) or removes the mapping of the address's site (or a "*.domain" pattern) to
    // the zone; false when the pattern names no site.
    bool SetZoneMapping(Zone zone, const QString &pattern, bool create);

private:
    struct SiteKey {
        QString key;
        QString scheme;  // "*" for every scheme
    };
    static bool siteKey(const QString &pattern, SiteKey &out);
    RegistryHive &m_hive;
};

}  // namespace ondrel
