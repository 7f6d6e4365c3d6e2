#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Free functions on address texts. Scheme prefixes and keys compare without regard to case.
//
// The system code page here is UTF-8: a text becomes bytes as UTF-8, and bytes become a text
// as UTF-8 when they are valid UTF-8, else as Latin-1 (so no byte is lost). The byte-level
// forms (URLEncodeBytes, URLDecodeBytes, IsUTF8) keep the exact byte rules.
namespace ondrel {

struct UrlResult {
    bool ok = false;
    QString value;
};

bool IsAboutURL(QStringView text);
// A drive path ("C:\..."), an absolute local path ("/..."), or a "file://" address.
bool IsFileURL(QStringView text);
bool IsLocalFileURL(QStringView text);
bool IsNetworkFileURL(QStringView text);
bool IsHttpURL(QStringView text);
bool IsIPv4Address(QStringView text);
// At least one well-formed two- or three-byte sequence and no byte that cannot start one.
bool IsUTF8(const QByteArray &bytes);

// The local path of a "file://" address (percent-decoded); any other text unchanged.
QString FileURLToPath(const QString &text);

// "+" becomes a space, "%" and two hexadecimal digits the byte they give. A "%" not followed
// by two hexadecimal digits leaves the whole input unchanged.
QByteArray URLDecodeBytes(const QByteArray &bytes);
QString URLDecode(const QString &text);
// A space becomes "+", ASCII letters and digits stay, every other byte becomes %XX.
QByteArray URLEncodeBytes(const QByteArray &bytes);
QString URLEncode(const QString &text);

// Bytes as a text: UTF-8 when valid, else Latin-1.
QString BytesToText(const QByteArray &bytes);

QString ExtractHost(const QString &address);
QString ExtractDomain(const QString &address);

UrlResult CombineURL(const QString &base, const QString &reference);
UrlResult ResolveAgainstPage(const QString &pageAddress, const QString &reference);
UrlResult GetQueryParam(const QString &address, const QString &key);

// The address ("URL" of the section "InternetShortcut") of a shortcut file; empty if none.
QString ReadInternetShortcut(const QString &fileName);
UrlResult URLToLocalFile(const QString &address);
// Whether the address can be shown without the network: addresses of other schemes than the
// web's always; web addresses when the engine's disk cache holds them.
bool IsAvailableOffline(const QString &address);
// The folder the engine keeps its HTTP cache below, and whether that cache holds an address.
QString EngineCachePath();
bool IsInEngineCache(const QString &address);

struct ProxyLine {
    bool ok = false;
    QString address;
    QString name;
};
ProxyLine ParseProxyLine(const QString &line);

// The template with the text put in; the first placeholder kind found decides.
QString ExpandURLTemplate(const QString &urlTemplate, const QString &text);

}  // namespace ondrel
