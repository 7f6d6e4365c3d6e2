/*
 * Turns the proxy settings into the strings the engine accepts, and reads and writes proxy list
 * files. EngineProxyServer is the single address check: StartProxy falls back to a direct
 * connection when it fails, and ReadProxyListFile keeps unparsed lines only when it passes.
 */
#include "ProxyChoice.h"

#include "host/EngineProfile.h"
#include "nav/UrlFunctions.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

namespace ondrel {

namespace {

// Dot-separated labels of letters, digits, '_' and '-', each starting and ending with a letter or
// digit, with an optional final dot; dotted IPv4 addresses also match.
bool isHostName(const QString &host) {
    static const QRegularExpression name(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9_-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9_-]*[A-Za-z0-9])?)*\\.?$"));
    return host.size() <= 253 && name.match(host).hasMatch();
}

}  // namespace

std::optional<QString> EngineProxyServer(const QString &address) {
    QString text = address.trimmed();
    QString scheme = QStringLiteral("http");
    if (const qsizetype at = text.indexOf(QLatin1String("://")); at >= 0) {
        scheme = text.left(at).toLower();
        text = text.mid(at + 3);
        if (scheme != QLatin1String("http") && scheme != QLatin1String("socks5")) return std::nullopt;
    }
    // The last colon splits off the port, so a bracketed IPv6 host keeps its own colons; no colon,
    // or one at the start (an empty host), is refused.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) return std::nullopt;
    QString host = text.left(colon);
    bool portOk = false;
    const QString portText = text.mid(colon + 1);
    const int port = portText.toInt(&portOk);
    if (!portOk || port < 1 || port > 65535 || portText.startsWith(QLatin1Char('+'))) return std::nullopt;
    // Printable ASCII only: blanks and control characters are refused before any further parsing.
    for (const QChar c : host)
        if (c.unicode() < 0x21 || c.unicode() >= 0x7f) return std::nullopt;
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        QHostAddress ip;
        if (!ip.setAddress(host.mid(1, host.size() - 2)) || ip.protocol() != QAbstractSocket::IPv6Protocol ||
            !ip.scopeId().isEmpty())
            return std::nullopt;
        // The address as the parser understood it: text it skipped never reaches the engine.
        host = QLatin1Char('[') + ip.toString() + QLatin1Char(']');
    } else if (!isHostName(host)) {
        return std::nullopt;
    }
    return scheme + QLatin1String("://") + host + QLatin1Char(':') + QString::number(port);
}

QString EngineBypassList(const QString &bypass) {
    QStringList patterns;
    for (const QString &part : bypass.split(QLatin1Char(';'))) {
        QString pattern = part.trimmed();
        // Blanks and control characters inside a pattern go too, so " a .lan ; ;<local>" yields
        // "a.lan;<local>".
        pattern.remove(QRegularExpression(QStringLiteral("[\\s\\x00-\\x1f\\x7f]")));
        if (!pattern.isEmpty()) patterns << pattern;
    }
    return patterns.join(QLatin1Char(';'));
}

QString JoinBypass(bool local, const QString &field) {
    // With the box ticked and an empty field the text is "<local>;", which the trailing-";" loop
    // cuts to "<local>".
    QString text = local ? QStringLiteral("<local>;") + field : field;
    while (text.contains(QLatin1String(";;"))) text.replace(QLatin1String(";;"), QLatin1String(";"));
    while (text.endsWith(QLatin1Char(';'))) text.chop(1);
    return text;
}

BypassParts SplitBypass(const QString &stored) {
    BypassParts parts;
    QStringList rest;
    // Patterns other than "<local>" keep their blanks; every "<local>" among them sets the flag
    // and is dropped.
    for (const QString &pattern : stored.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (pattern.trimmed().compare(QLatin1String("<local>"), Qt::CaseInsensitive) == 0) parts.local = true;
        else rest << pattern;
    }
    parts.rest = rest.join(QLatin1Char(';'));
    return parts;
}

QList<TProxyItem> ReadProxyListFile(const QString &filePath) {
    QList<TProxyItem> items;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) return items;
    // Proxy lists are short; a file far beyond any list is read only as far as a list goes.
    constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    QTextStream in(file.read(kMaxBytes));
    QString line;
    while (in.readLineInto(&line)) {
        const ProxyLine parsed = ParseProxyLine(line);
        if (parsed.ok) {
            items.append({parsed.address, parsed.name});
            continue;
        }
        // The lines the export writes for proxies named by host name or with a kind before
        // the address: the address, a blank and the name.
        const QString text = line.trimmed();
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        const QString address = blank < 0 ? text : text.left(blank);
        if (!EngineProxyServer(address)) continue;
        const QString name = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
        // The address is kept as written, not in EngineProxyServer's form; a line without a name
        // uses the address as its name.
        items.append({address, name.isEmpty() ? address : name});
    }
    return items;
}

bool WriteProxyListFile(const QString &filePath, const QList<TProxyItem> &items) {
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    for (const TProxyItem &item : items)
        file.write((item.address + QLatin1Char(' ') + (item.name.isEmpty() ? item.address : item.name)).toUtf8() + '\n');
    return file.commit();
}

ProxyInForce StartProxy(const TkrSettings &settings) {
    ProxyInForce inForce;
    const int type = settings.ProxyType();
    if (type == int(ProxyType::Direct)) {
        inForce.type = ProxyType::Direct;
        EngineProfile::SetStartProxy(EngineProfile::ProxyKind::Direct);
    } else if (type == int(ProxyType::FromList)) {
        inForce.address = settings.ProxyAddress();
        inForce.bypass = settings.ProxyBypass();
        const std::optional<QString> server = EngineProxyServer(inForce.address);
        // An unusable list address still leaves address and bypass filled in while the type says
        // Direct.
        inForce.type = server ? ProxyType::FromList : ProxyType::Direct;
        if (server) EngineProfile::SetStartProxy(EngineProfile::ProxyKind::Server, *server, EngineBypassList(inForce.bypass));
        else EngineProfile::SetStartProxy(EngineProfile::ProxyKind::Direct);
    } else {
        EngineProfile::SetStartProxy(EngineProfile::ProxyKind::System);
    }
    return inForce;
}

}  // namespace ondrel
