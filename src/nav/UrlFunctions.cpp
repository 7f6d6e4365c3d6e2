/*
 * URL helpers shared by the program. They classify addresses (file, about, http, IPv4) and handle
 * plus-and-percent encoding, where decoded bytes are read as UTF-8 with a Latin-1 fallback. They
 * also combine a base with a relative reference, extract hosts, domains and query values, read
 * shortcut files, look entries up in the engine's disk cache, parse proxy-list lines and expand
 * search templates. CombineURL tries QUrl's resolution first and falls back to a purely textual
 * combination when QUrl refuses. BytesToText is the common decoding step, so malformed UTF-8 still
 * yields readable text.
 */
#include "UrlFunctions.h"

#include "StringFunctions.h"
#include "platform/IniFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>
#include <QStringList>
#include <QUrl>

namespace ondrel {

namespace {

// A QUrl result longer than this is discarded, and the textual combination is used instead.
constexpr int kMaxCombinedLength = 2023;
constexpr int kMaxShortcutUrl = 2047;

// Returns -1 for anything that is not a hex digit, so callers can test both digits of an escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent escapes only ("+" stays): used for file addresses, where "+" is a plain character.
QByteArray percentDecodeOnly(const QByteArray &in) {
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        // A "%" that is not followed by two hex digits is copied as it stands.
        if (in[i] == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
            out += char(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

bool isDigits(QStringView text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Matches the "X:\" form. The drive character itself is not checked.
bool isDrivePath(QStringView text) { return text.size() >= 3 && text[1] == u':' && text[2] == u'\\'; }

// The base up to and including its last "/" (after the scheme's "//").
QString baseDirectory(const QString &base) {
    const qsizetype schemeEnd = base.indexOf(QStringLiteral("//"));
    const qsizetype lastSlash = base.lastIndexOf(QLatin1Char('/'));
    if (lastSlash < 0 || (schemeEnd >= 0 && lastSlash <= schemeEnd + 1)) return base + QLatin1Char('/');
    return base.left(lastSlash + 1);
}

// The checks run in order: a file reference is returned as it is, and the base's query is dropped.
// Then anything starting with "http" (in any case) is absolute, a leading "/" keeps the base's
// scheme and host, and "../" climbs directories. Anything else is appended to the base's
// directory.
QString simpleCombine(QString base, const QString &reference) {
    if (IsFileURL(reference)) return reference;
    const qsizetype query = base.indexOf(QLatin1Char('?'));
    if (query >= 0) base.truncate(query);
    if (StartsWithNoCase(reference, u"http")) return reference;
    if (reference.startsWith(QLatin1Char('/'))) {
        const qsizetype schemeEnd = base.indexOf(QStringLiteral("://"));
        const QString scheme = schemeEnd >= 0 ? base.left(schemeEnd) : QString();
        return scheme + QStringLiteral("://") + ExtractHost(base) + QLatin1Char('/') + reference.mid(1);
    }
    if (reference.startsWith(QStringLiteral("../"))) {
        QString dir = baseDirectory(base);
        // Every "../" in the reference is counted, not only the leading ones.
        const qsizetype ups = reference.count(QStringLiteral("../"));
        const qsizetype minimum = dir.indexOf(QStringLiteral("//")) >= 0 ? dir.indexOf(QStringLiteral("//")) + 2 : 0;
        for (qsizetype i = 0; i < ups; ++i) {
            const qsizetype cut = dir.lastIndexOf(QLatin1Char('/'), dir.size() - 2);
            if (cut < minimum || cut < 0) break;
            dir.truncate(cut + 1);
        }
        return dir + reference.mid(reference.lastIndexOf(QStringLiteral("../")) + 3);
    }
    return baseDirectory(base) + reference;
}

QString systemCombine(const QString &base, const QString &reference) {
    // Drive paths are refused here because QUrl would read "C:" as a scheme.
    if (isDrivePath(base)) return QString();
    const QUrl baseUrl(base);
    // The base needs a scheme and a host. File URLs are the one exception to the host requirement.
    if (!baseUrl.isValid() || baseUrl.isRelative() || (baseUrl.host().isEmpty() && baseUrl.scheme() != u"file")) return QString();
    const QUrl ref(reference);
    if (!ref.isValid()) return QString();
    const QString combined = baseUrl.resolved(ref).toString(QUrl::FullyEncoded);
    return combined.size() > kMaxCombinedLength ? QString() : combined;
}

}  // namespace

bool IsAboutURL(QStringView text) { return StartsWithNoCase(text, u"about:"); }

bool IsFileURL(QStringView text) {
    return isDrivePath(text) || (text.startsWith(u'/') && !text.startsWith(u"//")) || StartsWithNoCase(text, u"file://");
}

bool IsLocalFileURL(QStringView text) { return StartsWithNoCase(text, u"file:///"); }

bool IsNetworkFileURL(QStringView text) { return StartsWithNoCase(text, u"file://") && !IsLocalFileURL(text); }

bool IsHttpURL(QStringView text) { return StartsWithNoCase(text, u"http://") || StartsWithNoCase(text, u"https://"); }

bool IsIPv4Address(QStringView text) {
    text = text.trimmed();
    const qsizetype colon = text.indexOf(u':');
    const QStringView address = colon >= 0 ? text.left(colon) : text;
    if (address.isEmpty() || address.size() > 15 || address.count(u'.') != 3) return false;
    for (QStringView part : address.split(u'.')) {
        if (!isDigits(part) || part.toInt() > 255) return false;
    }
    return colon < 0 || isDigits(text.mid(colon + 1));
}

bool IsUTF8(const QByteArray &bytes) {
    // True only when at least one valid two- or three-byte sequence occurs and no stray high byte
    // does. Pure ASCII gives false, and a four-byte lead byte (0xF0 and up) gives false.
    bool sawSequence = false;
    const qsizetype n = bytes.size();
    auto isTrail = [&](qsizetype i) { return i < n && (uchar(bytes[i]) & 0xC0) == 0x80; };
    qsizetype i = 0;
    while (i < n - 1) {
        const uchar b = uchar(bytes[i]);
        if (b >= 0xE0 && b <= 0xEF) {
            if (!isTrail(i + 1) || !isTrail(i + 2)) return false;
            sawSequence = true;
            i += 3;
        } else if (b >= 0xC0 && b <= 0xDF) {
            if (!isTrail(i + 1)) return false;
            sawSequence = true;
            i += 2;
        } else if (b >= 0x80) {
            return false;
        } else {
            ++i;
        }
    }
    return sawSequence;
}

QString BytesToText(const QByteArray &bytes) {
    const QString utf8 = UTF8Decode(bytes);
    // An empty result from non-empty input means the bytes were not valid UTF-8. They are then
    // read as Latin-1, one character per byte.
    if (!utf8.isEmpty() || bytes.isEmpty()) return utf8;
    return QString::fromLatin1(bytes);
}

QString FileURLToPath(const QString &text) {
    if (!StartsWithNoCase(text, u"file://")) return text;
    const bool network = IsNetworkFileURL(text);
    QString rest = BytesToText(percentDecodeOnly(text.toUtf8())).mid(7);
    qsizetype slashes = 0;
    while (slashes < rest.size() && rest[slashes] == u'/') ++slashes;
    rest = rest.mid(slashes);
    if (rest.size() >= 2 && rest[1] == u':' && rest[0].isLetter()) return rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return (network ? QStringLiteral("//") : QStringLiteral("/")) + rest;
}

QByteArray URLDecodeBytes(const QByteArray &bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // A "%" without two hex digits after it makes the whole input come back undecoded, its
            // "+" signs included.
            if (i + 2 >= bytes.size()) return bytes;
            const int hi = hexValue(bytes[i + 1]);
            const int lo = hexValue(bytes[i + 2]);
            if (hi < 0 || lo < 0) return bytes;
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

QString URLDecode(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    const QByteArray decoded = URLDecodeBytes(bytes);
    // When decoding changed nothing, the original text is returned, avoiding a second pass through
    // BytesToText.
    return decoded == bytes ? text : BytesToText(decoded);
}

QByteArray URLEncodeBytes(const QByteArray &bytes) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const uchar b = uchar(c);
        // Only ASCII letters and digits pass through unchanged, and a space becomes "+".
        // Everything else, including "-", "." and "_", becomes an upper-case escape: "a b&" gives
        // "a+b%26".
        if (b == ' ') out += '+';
        else if ((b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) out += c;
        else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

QString URLEncode(const QString &text) { return QString::fromLatin1(URLEncodeBytes(text.toUtf8())); }

QString ExtractHost(const QString &address) {
    QString host = address;
    qsizetype at = host.indexOf(QStringLiteral("///"));
    if (at >= 0) host = host.mid(at + 3);
    at = host.indexOf(QStringLiteral("//"));
    if (at >= 0) host = host.mid(at + 2);
    at = host.indexOf(QLatin1Char('/'));
    if (at >= 0) host.truncate(at);
    return host;
}

QString ExtractDomain(const QString &address) {
    const QString host = ExtractHost(address);
    return StartsWithNoCase(host, u"www.") ? host.mid(4) : host;
}

UrlResult CombineURL(const QString &base, const QString &reference) {
    if (reference.isEmpty()) return {};
    QString combined = systemCombine(base, reference);
    if (combined.isEmpty()) combined = simpleCombine(base, reference);
    // The textual fallback rarely returns empty, so the result is usually ok once the reference is
    // non-empty.
    return {!combined.isEmpty(), combined};
}

UrlResult ResolveAgainstPage(const QString &pageAddress, const QString &reference) {
    if (!IsHttpURL(pageAddress)) return {};
    return CombineURL(pageAddress, reference);
}

UrlResult GetQueryParam(const QString &address, const QString &key) {
    // The key is matched as text anywhere in the address, without regard to case. The value runs
    // to the next "&" or to the end: "q=a+b%21&x" gives "a b!".
    const qsizetype at = PosNoCase(key, address);
    if (at == 0) return {};
    const qsizetype start = at - 1 + key.size();
    const qsizetype amp = address.indexOf(QLatin1Char('&'), start);
    const QString raw = address.mid(start, amp < 0 ? -1 : amp - start);
    const QByteArray decoded = URLDecodeBytes(raw.toUtf8());
    // UTF-8 when the bytes are UTF-8; bytes that only look like it keep their Latin-1 reading.
    const QString value = BytesToText(decoded);
    // An empty value counts as not found.
    return {!value.isEmpty(), value};
}

QString ReadInternetShortcut(const QString &fileName) {
    const auto shortcut = IniFile::load(fileName, FileLimit::Shortcut);
    if (!shortcut) return QString();
    // Only the URL entry of the [InternetShortcut] section is read, cut to 2047 characters.
    return shortcut->value(QStringLiteral("InternetShortcut"), QStringLiteral("URL")).left(kMaxShortcutUrl);
}

UrlResult URLToLocalFile(const QString &address) {
    // The engine's cache cannot be asked for the file behind a web address.
    if (!IsFileURL(address)) return {};
    const QString path = FileURLToPath(address);
    if (!QFileInfo(path).isFile()) return {};
    return {true, path};
}

bool IsAvailableOffline(const QString &address) {
    const QString scheme = QUrl(address).scheme().toLower();
    if (scheme == u"http" || scheme == u"https") return IsInEngineCache(address);
    // Schemes other than http, https and ftp, such as file or about, count as available offline.
    return scheme != u"ftp";
}

QString EngineCachePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/ondrel/engine");
}

bool IsInEngineCache(const QString &address) {
    // The engine's simple cache keeps one file per entry, named by the first eight bytes of the
    // SHA-1 of the entry's key, read as a little-endian number; the file begins with a header
    // that holds the key itself, which is compared so that a hash collision never counts.
    QUrl url(address);
    if (!url.isValid() || url.host().isEmpty()) return false;
    url.setFragment(QString());
    // The scheme's default port is dropped, so the cache key is the same whether or not the
    // address spells the port out.
    if (url.port() == (url.scheme() == u"https" ? 443 : 80)) url.setPort(-1);
    if (url.path().isEmpty()) url.setPath(QStringLiteral("/"));
    const QByteArray key = "1/0/" + url.toEncoded();
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha1);
    quint64 hash = 0;
    // The first eight digest bytes are read little-endian: byte 0 becomes the lowest byte of the
    // number.
    for (int i = 7; i >= 0; --i) hash = (hash << 8) | quint8(digest[i]);
    QFile entry(EngineCachePath() + QStringLiteral("/Cache/Cache_Data/") +
                QStringLiteral("%1_0").arg(hash, 16, 16, QLatin1Char('0')));
    if (!entry.open(QIODevice::ReadOnly)) return false;
    constexpr int kHeaderSize = 24;  // magic number, version, key length, key hash, padding
    const QByteArray head = entry.read(kHeaderSize + key.size());
    // The entry counts only when the whole header and key could be read, the key sits right after
    // the header, and the length field at offset 12 equals the key's length.
    return head.size() == kHeaderSize + key.size() && head.endsWith(key) &&
           qFromLittleEndian<quint32>(head.constData() + 12) == quint32(key.size());
}

// Accepts "ip:port" alone, "ip port name", "ip:port name", and lines holding " HTTP " and a comma.
// Example: "<ip> 8080 Some Name whois" gives the address "<ip>:8080" and the name "Some Name".
ProxyLine ParseProxyLine(const QString &line) {
    const QString text = line.trimmed();
    if (text.isEmpty()) return {};
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space < 0) {
        // A single word must already carry its port.
        if (!text.contains(QLatin1Char(':')) || !IsIPv4Address(text)) return {};
        return {true, text, text};
    }
    const QString first = text.left(space);
    QString address = first;
    QString name;
    const qsizetype http = PosNoCase(u" HTTP ", text);
    if (http > 0 && text.contains(QLatin1Char(','))) {
        // http − 1 is the 0-based index of the space before "HTTP", and adding 6 skips " HTTP ".
        // The first word after that is then skipped as well.
        name = text.mid(http - 1 + 6);
        const qsizetype nameSpace = name.indexOf(QLatin1Char(' '));
        if (nameSpace >= 0) name = name.mid(nameSpace + 1);
        if (!IsIPv4Address(address)) return {};
    } else {
        const QString rest = text.mid(space + 1).trimmed();
        const qsizetype nextSpace = rest.indexOf(QLatin1Char(' '));
        const QString nextWord = nextSpace < 0 ? rest : rest.left(nextSpace);
        // A second word made only of digits becomes the port, unless the first word already has
        // one.
        if (isDigits(nextWord) && !address.contains(QLatin1Char(':'))) {
            address += QLatin1Char(':') + nextWord;
            name = nextSpace < 0 ? QString() : rest.mid(nextSpace + 1);
        } else {
            name = rest;
        }
        if (!IsIPv4Address(address)) return {};
        // " whois" is removed wherever it occurs in the name, in any case.
        name = ReplaceNoCase(name, u" whois", QString());
    }
    name = name.trimmed();
    // Without a name, the address doubles as the name.
    if (name.isEmpty()) name = address;
    return {true, address, name};
}

namespace {

// The template as a format string with the text as its one string argument: "%s" (either case)
// takes the text, "%%" a percent sign; any other "%" stays as written.
QString formatWithText(const QString &format, const QString &text) {
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size()) {
            const QChar next = format[i + 1];
            // A "%" that is last in the template, or followed by any other character, is copied as
            // written.
            if (next == u's' || next == u'S') {
                out += text;
                ++i;
                continue;
            }
            if (next == u'%') {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

}  // namespace

QString ExpandURLTemplate(const QString &urlTemplate, const QString &text) {
    struct Placeholder {
        QStringView name;
        QString (*value)(const QString &);
    };
    // Only the first placeholder found, in this order, is replaced. The rest stay as written.
    // [%DOMAIN%] and [%SITE%] take their value from the search text read as an address.
    static const Placeholder placeholders[] = {
        {u"[%DOMAIN%]", [](const QString &t) { return ExtractDomain(t); }},
        {u"[%SITE%]", [](const QString &t) { return ExtractHost(t); }},
        {u"[%URL%]", [](const QString &t) { return t; }},
        {u"[%UTF8URL%]", [](const QString &t) { return QString::fromLatin1(URLEncodeBytes(UTF8Encode(t))); }},
        // The system code page is UTF-8 here, so this gives the same as the one above.
        {u"[%EncodeURL%]", [](const QString &t) { return URLEncode(t); }},
        // The text is Unicode already; it becomes UTF-8 when the address is sent.
        {u"[%UTF8%]", [](const QString &t) { return t; }},
    };
    for (const Placeholder &p : placeholders) {
        if (PosNoCase(p.name, urlTemplate) > 0) return ReplaceNoCase(urlTemplate, p.name, p.value(text));
    }
    // This is reached only when no bracketed placeholder occurs.
    if (PosNoCase(u"%s", urlTemplate) > 0) return formatWithText(urlTemplate, text);
    // With no placeholder at all, the text is appended, as for a template that ends in "q=".
    return urlTemplate + text;
}

}  // namespace ondrel
