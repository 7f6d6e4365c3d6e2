// Proxy list files and proxy addresses: every proxy read has an address and a name, what the
// export writes reads back the same, and an address the engine takes is one switch without
// blanks.

#include "FuzzSupport.h"
#include "proxy/ProxyChoice.h"

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QList<TProxyItem> items = ReadProxyListFile(fuzz::scratchFile(QStringLiteral("proxies.txt"), bytes));
    for (const TProxyItem &item : items)
        fuzz::require(!item.address.isEmpty() && !item.name.isEmpty(), "a proxy has an address and a name");
    const QString copy = fuzz::scratchFile(QStringLiteral("copy.txt"), QByteArray());
    fuzz::require(WriteProxyListFile(copy, items), "the list is written");
    const QList<TProxyItem> again = ReadProxyListFile(copy);
    fuzz::require(again.size() == items.size(), "as many proxies read back as were written");

    for (const QString &line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        const std::optional<QString> server = EngineProxyServer(line);
        if (!server) continue;
        for (const QChar c : *server)
            fuzz::require(!c.isSpace() && c.unicode() >= 0x21 && c.unicode() < 0x7f, "a server is one plain switch");
        fuzz::require(EngineProxyServer(*server) == server, "a server is an address of itself");
    }
    const QString bypass = EngineBypassList(QString::fromUtf8(bytes));
    for (const QChar c : bypass) fuzz::require(!c.isSpace() && c.unicode() >= 0x20, "the bypass list holds no blanks");
    return 0;
}
