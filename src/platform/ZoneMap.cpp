#include "ZoneMap.h"

#include "RegistryHive.h"

#include <QUrl>

#include <algorithm>

namespace ondrel {

namespace {

// "www.example.com" -> ("example.com", "www"); a name of one or two labels has no sub-domain.
std::pair<QString, QString> splitHost(const QString &host) {
    const qsizetype last = host.lastIndexOf(QLatin1Char('.'));
    const qsizetype second = last > 0 ? host.lastIndexOf(QLatin1Char('.'), last - 1) : -1;
    if (second < 0) return {host, QString()};
    return {host.mid(second + 1), host.left(second)};
}

}  // namespace

bool ZoneMap::siteKey(const QString &pattern, SiteKey &out) {
    QString text = pattern.trimmed().toLower();
    QString scheme = QStringLiteral("*");
    if (const qsizetype colon = text.indexOf(QLatin1String("://")); colon > 0) {
        scheme = text.left(colon);
        text = text.mid(colon + 3);
    }
    text = text.section(QLatin1Char('/'), 0, 0).section(QLatin1Char(':'), 0, 0);
    bool wildcard = false;
    if (text.startsWith(QLatin1String("*."))) {
        wildcard = true;
        text = text.mid(2);
    }
    if (text.isEmpty() || text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('\\'))) return false;
    // Numeric addresses belong to the zone manager's address ranges, which are not kept here.
    if (text.contains(QLatin1Char(':')) ||
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || c == u'.'; }))
        return false;
    const auto [domain, sub] = splitHost(text);
    out.key = QLatin1String(kDomainsKey) + QLatin1Char('\\') + domain;
    if (!sub.isEmpty() && !wildcard) out.key += QLatin1Char('\\') + sub;
    else if (!sub.isEmpty()) out.key += QLatin1Char('\\') + QStringLiteral("*.") + sub;
    out.scheme = scheme;
    return true;
}

ZoneMap::Zone ZoneMap::ZoneOf(const QString &address) const {
    const QUrl url(address);
    if (url.isLocalFile()) return LocalMachine;
    const QString host = url.host().toLower();
    if (host.isEmpty()) return Internet;
    const QString scheme = url.scheme().toLower();
    const auto [domain, sub] = splitHost(host);
    const QString domainKey = QLatin1String(kDomainsKey) + QLatin1Char('\\') + domain;
    // Most specific first: the exact site, each "*.parent" pattern, then the whole domain.
    QStringList keys;
    if (!sub.isEmpty()) {
        keys << domainKey + QLatin1Char('\\') + sub;
        QString rest = sub;
        for (qsizetype dot = rest.indexOf(QLatin1Char('.')); dot >= 0; dot = rest.indexOf(QLatin1Char('.'))) {
            rest = rest.mid(dot + 1);
            keys << domainKey + QStringLiteral("\\*.") + rest;
        }
    }
    keys << domainKey;
    for (const QString &key : std::as_const(keys)) {
        for (const QString &name : {scheme, QStringLiteral("*")}) {
            const std::optional<qint32> zone = m_hive.readInteger(key, name);
            if (zone && *zone >= LocalMachine && *zone <= Restricted) return Zone(*zone);
        }
    }
    return Internet;
}

bool ZoneMap::SetZoneMapping(Zone zone, const QString &pattern, bool create) {
    SiteKey site;
    if (!siteKey(pattern, site)) return false;
    if (create) return m_hive.writeInteger(site.key, site.scheme, qint32(zone));
    const std::optional<qint32> stored = m_hive.readInteger(site.key, site.scheme);
    if (!stored || *stored != qint32(zone)) return false;
    return m_hive.deleteValue(site.key, site.scheme);
}

}  // namespace ondrel
