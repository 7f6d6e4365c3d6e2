/*
 * Maps addresses to zone numbers stored in the hive, and turns patterns typed by the person into
 * those stored entries and back. Host names live under Domains keys, with one integer value per
 * scheme or "*"; numeric hosts live under Ranges subkeys that carry the address in ":Range".
 * splitPattern and siteKey turn a pattern into a key and value name for SetZoneMapping, ZoneOf
 * reads the same keys from the most specific one down, and SitesIn lists them again in a form
 * splitPattern reads back.
 */
#include "ZoneMap.h"

#include "RegistryHive.h"

#include <QRegularExpression>
#include <QUrl>

#include <array>

namespace ondrel {

namespace {

// Starts with a colon, so SitesIn never lists it as a scheme, and splitPattern accepts only
// schemes that start with a letter, so no scheme can overwrite it.
const QString kRangeValue = QStringLiteral(":Range");

// "www.example.com" -> ("example.com", "www"); a name of one or two labels has no sub-domain.
std::pair<QString, QString> splitHost(const QString &host) {
    // For "a.b.example.com" last is the dot before "com" and second the dot before "example",
    // giving ("example.com", "a.b"); "example.com" and "localhost" give second = -1 and no
    // sub-domain.
    const qsizetype last = host.lastIndexOf(QLatin1Char('.'));
    const qsizetype second = last > 0 ? host.lastIndexOf(QLatin1Char('.'), last - 1) : -1;
    if (second < 0) return {host, QString()};
    return {host.mid(second + 1), host.left(second)};
}

// The four numbers of a dotted IPv4 address, or nothing.
std::optional<std::array<int, 4>> ipv4(const QString &host) {
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4) return std::nullopt;
    std::array<int, 4> numbers{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        // Rejects empty parts ("1..2.3"), parts longer than three characters ("0001") and values
        // above 255.
        if (!ok || parts[i].isEmpty() || parts[i].size() > 3 || numbers[i] < 0 || numbers[i] > 255) return std::nullopt;
    }
    return numbers;
}

// Any colon counts as a version 6 address; QUrl::host gives such addresses without their brackets.
bool isNumericHost(const QString &host) { return ipv4(host).has_value() || host.contains(QLatin1Char(':')); }

// Addresses of private networks: 10/8, 172.16/12, 192.168/16 and the IPv6 unique local fc00::/7.
bool isPrivateAddress(const QString &host) {
    if (const auto v4 = ipv4(host)) {
        const auto &n = *v4;
        return n[0] == 10 || (n[0] == 172 && n[1] >= 16 && n[1] <= 31) || (n[0] == 192 && n[1] == 168);
    }
    // Only the text is checked: "fd12::1" and "fc00::" are private, and the host is expected in
    // lower case.
    return host.contains(QLatin1Char(':')) && (host.startsWith(QLatin1String("fc")) || host.startsWith(QLatin1String("fd")));
}

}  // namespace

bool ZoneMap::splitPattern(const QString &pattern, QString &scheme, QString &host, bool &wildcard) {
    // Lower case makes keys, schemes and addresses compare without regard to case; a pattern
    // without "://" maps every scheme.
    QString text = pattern.trimmed().toLower();
    scheme = QStringLiteral("*");
    if (const qsizetype colon = text.indexOf(QLatin1String("://")); colon > 0) {
        scheme = text.left(colon);
        text = text.mid(colon + 3);
        // Only a scheme's own characters: the scheme names a value of the site's key, and a name
        // like ":Range" is the key's own.
        static const QRegularExpression validScheme(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
        if (!validScheme.match(scheme).hasMatch()) return false;
    }
    text = text.section(QLatin1Char('/'), 0, 0);
    const bool bracketed = text.startsWith(QLatin1Char('['));
    // "[fd00::1]:8080" becomes "fd00::1"; without brackets a port is cut at the first colon, as in
    // "example.com:8080".
    if (bracketed) text = text.section(QLatin1Char(']'), 0, 0).mid(1);  // [v6]:port
    else text = text.section(QLatin1Char(':'), 0, 0);
    wildcard = false;
    // "*.example.com" sets wildcard and leaves "example.com"; a bracketed address never takes the
    // wildcard.
    if (!bracketed && text.startsWith(QLatin1String("*."))) {
        wildcard = true;
        text = text.mid(2);
    }
    host = text;
    // Only what a host is made of, so that every key stored can be listed and taken back: an
    // address of version 6 in its brackets, or labels of letters, digits, "-" and "_" between
    // single dots.
    static const QRegularExpression v6(QStringLiteral("^[0-9a-f:.]*:[0-9a-f:.]*$"));
    static const QRegularExpression name(QStringLiteral("^[\\w-]+(\\.[\\w-]+)*$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    // The version 6 form needs at least one colon; names use Unicode word characters, so non-ASCII
    // labels pass.
    return bracketed ? v6.match(text).hasMatch() : name.match(text).hasMatch();
}

bool ZoneMap::siteKey(const QString &scheme, const QString &host, bool wildcard, SiteKey &out) {
    const auto [domain, sub] = splitHost(host);
    out.key = QLatin1String(kDomainsKey) + QLatin1Char('\\') + domain;
    if (!sub.isEmpty() && !wildcard) out.key += QLatin1Char('\\') + sub;
    else if (!sub.isEmpty()) out.key += QLatin1Char('\\') + QStringLiteral("*.") + sub;
    out.scheme = scheme;
    return true;
}

// Scans every range key for a stored address equal to the host; within a match the scheme's own
// value wins over "*", and stored numbers outside 0..4 are passed over.
std::optional<ZoneMap::Zone> ZoneMap::rangeZone(const QString &address, const QString &scheme) const {
    const QString rangesKey = QLatin1String(kRangesKey);
    for (const QString &range : m_hive.subKeyNames(rangesKey)) {
        const QString key = rangesKey + QLatin1Char('\\') + range;
        if (m_hive.readString(key, kRangeValue).value_or(QString()).trimmed().toLower() != address) continue;
        for (const QString &name : {scheme, QStringLiteral("*")}) {
            const std::optional<qint32> zone = m_hive.readInteger(key, name);
            if (zone && *zone >= LocalMachine && *zone <= Restricted) return Zone(*zone);
        }
    }
    return std::nullopt;
}

ZoneMap::Zone ZoneMap::ZoneOf(const QString &address) const {
    const QUrl url(address);
    // Local files are decided before the host is read, whatever the map holds.
    if (url.isLocalFile()) return LocalMachine;
    const QString host = url.host().toLower();
    // An address with no host, such as "about:blank", falls in the Internet zone.
    if (host.isEmpty()) return Internet;
    const QString scheme = url.scheme().toLower();
    // A mapped range wins; otherwise private addresses are intranet and all other numeric hosts
    // Internet.
    if (isNumericHost(host)) {
        if (const std::optional<Zone> zone = rangeZone(host, scheme)) return *zone;
        return isPrivateAddress(host) ? Intranet : Internet;
    }
    const auto [domain, sub] = splitHost(host);
    const QString domainKey = QLatin1String(kDomainsKey) + QLatin1Char('\\') + domain;
    // Most specific first: the exact site, each "*.parent" pattern, then the whole domain.
    QStringList keys;
    if (!sub.isEmpty()) {
        keys << domainKey + QLatin1Char('\\') + sub;
        QString rest = sub;
        // For host "x.a.b.example.com" (sub "x.a.b") the keys are \x.a.b, then \*.a.b and \*.b,
        // then the domain key itself.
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
    // A dotless host nobody mapped, such as "intranet", is intranet.
    return host.contains(QLatin1Char('.')) ? Internet : Intranet;
}

// Finds the range holding the address; creating overwrites that scheme's zone there, removing
// needs the stored zone to be the given one.
bool ZoneMap::setRangeMapping(Zone zone, const QString &address, const QString &scheme, bool create) {
    const QString rangesKey = QLatin1String(kRangesKey);
    const QStringList ranges = m_hive.subKeyNames(rangesKey);
    for (const QString &range : ranges) {
        const QString key = rangesKey + QLatin1Char('\\') + range;
        if (m_hive.readString(key, kRangeValue).value_or(QString()).trimmed().toLower() != address) continue;
        if (create) return m_hive.writeInteger(key, scheme, qint32(zone));
        const std::optional<qint32> stored = m_hive.readInteger(key, scheme);
        if (!stored || *stored != qint32(zone)) return false;
        if (!m_hive.deleteValue(key, scheme)) return false;
        // A range that maps no scheme any more goes with its address.
        if (m_hive.valueNames(key) == QStringList{kRangeValue}) m_hive.deleteKey(key);
        return true;
    }
    if (!create) return false;
    // Takes the lowest free number: with Range1 and Range2 present the new key is Range3, names
    // compared without case.
    int number = 1;
    while (ranges.contains(QStringLiteral("Range%1").arg(number), Qt::CaseInsensitive)) ++number;
    const QString key = rangesKey + QStringLiteral("\\Range%1").arg(number);
    return m_hive.writeString(key, kRangeValue, address) && m_hive.writeInteger(key, scheme, qint32(zone));
}

QStringList ZoneMap::SitesIn(Zone zone) const {
    QStringList sites;
    const auto addMapped = [&](const QString &key, const QString &site) {
        for (const QString &scheme : m_hive.valueNames(key)) {
            if (scheme.startsWith(QLatin1Char(':')) || m_hive.readInteger(key, scheme) != std::optional<qint32>(zone)) continue;
            sites << (scheme == QLatin1String("*") ? site : scheme + QStringLiteral("://") + site);
        }
    };
    const QString domains = QLatin1String(kDomainsKey);
    for (const QString &domain : m_hive.subKeyNames(domains)) {
        const QString domainKey = domains + QLatin1Char('\\') + domain;
        // A dotted domain key maps the whole domain, so it comes back as "*.example.com"; a
        // dotless one as its bare name, which siteKey stores under the same key.
        addMapped(domainKey, domain.contains(QLatin1Char('.')) ? QStringLiteral("*.") + domain : domain);
        for (const QString &sub : m_hive.subKeyNames(domainKey))
            addMapped(domainKey + QLatin1Char('\\') + sub, sub + QLatin1Char('.') + domain);
    }
    const QString ranges = QLatin1String(kRangesKey);
    for (const QString &range : m_hive.subKeyNames(ranges)) {
        const QString key = ranges + QLatin1Char('\\') + range;
        QString address = m_hive.readString(key, kRangeValue).value_or(QString()).trimmed();
        // Brackets make splitPattern read a version 6 address whole instead of cutting it at its
        // first colon.
        if (address.contains(QLatin1Char(':'))) address = QLatin1Char('[') + address + QLatin1Char(']');
        if (!address.isEmpty()) addMapped(key, address);
    }
    return sites;
}

bool ZoneMap::SetZoneMapping(Zone zone, const QString &pattern, bool create) {
    QString scheme, host;
    bool wildcard = false;
    if (!splitPattern(pattern, scheme, host, wildcard)) return false;
    // A wildcard over a numeric host ("*.10.0.0.1") is refused.
    if (isNumericHost(host)) return !wildcard && setRangeMapping(zone, host, scheme, create);
    SiteKey site;
    siteKey(scheme, host, wildcard, site);
    // Creating overwrites any zone the site had for that scheme.
    if (create) return m_hive.writeInteger(site.key, site.scheme, qint32(zone));
    const std::optional<qint32> stored = m_hive.readInteger(site.key, site.scheme);
    // Removal leaves the value alone unless it names exactly this zone.
    if (!stored || *stored != qint32(zone)) return false;
    return m_hive.deleteValue(site.key, site.scheme);
}

}  // namespace ondrel
