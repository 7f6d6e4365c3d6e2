#pragma once

#include "settings/TkrSettings.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondrel {

// The proxy kinds of the setting "ProxyType".
enum class ProxyType { System = 0, Direct = 1, FromList = 2 };

// The proxy the engine took at this run's start.
struct ProxyInForce {
    ProxyType type = ProxyType::System;
    QString address;  // the list's address, for FromList
    QString bypass;
};

// An address of the proxy list as the engine takes it: "host:port" is an HTTP proxy, and
// "http://" or "socks5://" before it chooses the kind. Nothing for anything else (no port, a
// port out of range, a host with other characters than a host name or an IP address has).
std::optional<QString> EngineProxyServer(const QString &address);

// The stored bypass text as the engine takes it: the patterns without blanks, empty ones left out.
QString EngineBypassList(const QString &bypass);

// The bypass text the options page stores: "<local>" when the box is ticked, joined by ";"
// with the field's text; ";;" becomes ";" and a trailing ";" goes.
QString JoinBypass(bool local, const QString &field);
// The other way: whether the stored text holds "<local>" (letter case ignored) and the rest.
struct BypassParts {
    bool local = false;
    QString rest;
};
BypassParts SplitBypass(const QString &stored);

// Proxy list files: one proxy a line, the address, a blank and the name.
QList<TProxyItem> ReadProxyListFile(const QString &filePath);
bool WriteProxyListFile(const QString &filePath, const QList<TProxyItem> &items);

// Hands the stored choice to the engine before it starts; returns what it took. A list
// address the engine cannot take leaves the connection direct.
ProxyInForce StartProxy(const TkrSettings &settings);

}  // namespace ondrel
