// The program's second start after a change of proxy: reads the settings of the hive it is
// given, hands the proxy to the engine as the program does at start, opens the address and
// says "loaded" when the page has settled.

#include "platform/RegistryHive.h"
#include "proxy/ProxyChoice.h"
#include "settings/TkrSettings.h"
#include "support/PageAreaHarness.h"
#include "support/TestEnvironment.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc < 3) return 2;
    ondrel::test::TestEnvironment environment;
    int proxyType = 0;
    {
        ondrel::RegistryHive hive(QString::fromLocal8Bit(argv[1]));
        ondrel::TkrSettings settings(hive);
        proxyType = int(ondrel::StartProxy(settings).type);
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ondrel::test::PageAreaHarness area;
    area.start();
    ondrel::TkrWebBrowser *page = area.open(QString::fromLocal8Bit(argv[2]));
    const bool proxied = page && page->LastTitle() == QLatin1String("Through the proxy");
    std::printf("loaded %d %d %d\n", page ? 1 : 0, proxied ? 1 : 0, proxyType);
    std::fflush(stdout);
    area.close();
    return 0;
}
