// Zone patterns as a person types them into the zones' sites dialog, and addresses asked for
// their zone: each input line is a zone digit and a pattern. Mapping any pattern and asking any
// address never fails; a pattern that was taken is listed under its zone, the listed patterns
// are taken back as they are written, and removing them leaves the zone empty.

#include "FuzzSupport.h"
#include "platform/RegistryHive.h"
#include "platform/ZoneMap.h"

#include <QStringList>

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    RegistryHive hive{QString()};
    ZoneMap zones(hive);
    const QStringList lines = QString::fromUtf8(fuzz::bytesOf(data, size)).split(QLatin1Char('\n'));
    for (const QString &line : lines.mid(0, 64)) {
        if (line.isEmpty()) continue;
        const auto zone = ZoneMap::Zone(qBound(1, line.at(0).digitValue(), 4));
        const QString pattern = line.mid(1);
        const bool taken = zones.SetZoneMapping(zone, pattern, true);
        zones.ZoneOf(pattern);
        if (taken) fuzz::require(!zones.SitesIn(zone).isEmpty(), "a pattern taken is listed under its zone");
    }
    for (ZoneMap::Zone zone : {ZoneMap::Intranet, ZoneMap::Trusted, ZoneMap::Restricted}) {
        for (const QString &listed : zones.SitesIn(zone))
            fuzz::require(zones.SetZoneMapping(zone, listed, false), "a listed pattern is taken back as written");
        fuzz::require(zones.SitesIn(zone).isEmpty(), "removing the listed patterns empties the zone");
    }
    return 0;
}
