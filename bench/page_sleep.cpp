// The whole program's memory with many pages on as many sites, all awake and after the sleep
// delays. The real program runs in a profile of its own on a display of its own (Xvfb with
// openbox); a second start hands it every address at once, as a person opening links from
// elsewhere would. Each page is on a site of its own (a server on 127.0.0.N), so that the
// engine cannot share processes among them. Once every page has loaded,
// the proportional memory (PSS) of the program and all its helper processes is read:
//
//   awake:  the sleep delays set to never, after the memory settles;
//   asleep: a freeze delay of 5 s and a discard delay of 15 s, after the delays and a settling.
//
//   page_sleep [pages=100]              both runs, one after the other, and their ratio
//   page_sleep --run awake|asleep [pages=100]
//
// The figure to watch: asleep at most 0.4 of awake.

#include "ProcessMemory.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"
#include "support/XDesktop.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kFreezeSeconds = 5;
constexpr int kDiscardSeconds = 15;

QByteArray pageHtml() {
    // About 20 KB of text, a table built by the page's script and a note of its load.
    QByteArray text;
    for (int i = 0; i < 200; ++i) text += "<p>Paragraph " + QByteArray::number(i) + ": " + QByteArray(90, 'x') + "</p>";
    return "<!DOCTYPE html><html><head><title>page</title></head><body><h1>A page</h1>" + text +
           "<table id=t></table><script>"
           "addEventListener('load', () => {"
           "  const t = document.getElementById('t'); const data = [];"
           "  for (let i = 0; i < 60; ++i) { const r = t.insertRow(); for (let j = 0; j < 6; ++j) r.insertCell().textContent = i "
           "* j; }"
           "  for (let i = 0; i < 20000; ++i) data.push({i, text: 'item ' + i});"
           "  window.kept = data;"
           "  new Image().src = '/loaded' + location.search;"
           "});</script></body></html>";
}

int runOnce(bool asleep, int pages) {
    std::vector<std::unique_ptr<ondrel::test::TestHttpServer>> servers;
    QStringList urls;
    for (int i = 1; i <= pages; ++i) {
        auto server = std::make_unique<ondrel::test::TestHttpServer>();
        const QString host = QStringLiteral("127.0.%1.%2").arg(i / 250).arg(i % 250 + 1);
        if (!server->listenOn(QHostAddress(host))) {
            std::fprintf(stderr, "page_sleep: cannot listen on %s\n", qPrintable(host));
            return 1;
        }
        server->setPage(QStringLiteral("/page"), pageHtml());
        server->setResponse(QStringLiteral("/loaded"), {204, "text/plain", QByteArray()});
        server->setResponse(QStringLiteral("/favicon.ico"), {404, "text/plain", QByteArray()});
        urls << QStringLiteral("http://%1:%2/page?id=%3").arg(host).arg(server->port()).arg(i);
        servers.push_back(std::move(server));
    }
    const auto loadedPages = [&servers] {
        int count = 0;
        for (const auto &server : servers) count += server->requestCount(QStringLiteral("/loaded")) > 0;
        return count;
    };
    {
        ondrel::RegistryHive hive(ondrel::RegistryHive::defaultPath());
        ondrel::TkrSettings settings(hive);
        settings.SetConfirmCloseAll(false);
        settings.SetAskDefaultBrowserMode(2);
        settings.SetPageFreezeDelay(asleep ? kFreezeSeconds : 0);
        settings.SetPageDiscardDelay(asleep ? kDiscardSeconds : 0);
    }
    ondrel::test::XDesktop desktop;
    if (!desktop.start() ||
        !desktop.launch(QStringLiteral(ONDREL_BINARY), {QStringLiteral("--no-first-run"), QStringLiteral("about:blank")})) {
        std::fprintf(stderr, "page_sleep: %s\n", qPrintable(desktop.error()));
        return 1;
    }
    const qint64 pid = desktop.program().processId();
    QElapsedTimer clock;
    clock.start();
    QProcess handOver;
    handOver.setProcessEnvironment(desktop.environment());
    handOver.start(QStringLiteral(ONDREL_BINARY), urls);
    handOver.waitForFinished(60000);
    const bool loaded = ondrel::test::waitUntil([&] { return loadedPages() >= pages; }, 600000);
    const double loadSeconds = clock.elapsed() / 1000.0;
    if (asleep) QTest::qWait((kDiscardSeconds + 10) * 1000);  // every page is out of sight past the delays
    int processes = 0;
    const double megabytes = ondrel::bench::settledMegabytes(pid, &processes, 120000);
    std::printf("%s: %.1f MB PSS in %d processes, %d of %d pages loaded in %.1f s%s\n", asleep ? "asleep" : "awake", megabytes,
                processes, loadedPages(), pages, loadSeconds, loaded ? "" : " (not all loaded)");
    std::fflush(stdout);
    desktop.stopProgram();
    return loaded ? 0 : 2;
}

// Runs one measurement in a process of its own (a fresh profile) and returns its megabytes.
double measureInChild(const QString &mode, int pages) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), mode, QString::number(pages)});
    child.waitForFinished(-1);
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    std::fputs(qPrintable(output), stdout);
    std::fflush(stdout);
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("([0-9.]+) MB PSS")).match(output);
    return child.exitCode() == 0 && match.hasMatch() ? match.captured(1).toDouble() : 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 2 && QByteArray(argv[1]) == "--run") {
        ondrel::test::TestEnvironment environment;
        QApplication app(argc, argv);
        return runOnce(QByteArray(argv[2]) == "asleep", argc > 3 ? std::atoi(argv[3]) : 100);
    }
    QCoreApplication app(argc, argv);
    const int pages = argc > 1 ? std::atoi(argv[1]) : 100;
    std::printf("load average before: %s\n", qPrintable(ondrel::bench::loadAverage()));
    const double awake = measureInChild(QStringLiteral("awake"), pages);
    const double asleep = measureInChild(QStringLiteral("asleep"), pages);
    std::printf("load average after: %s\n", qPrintable(ondrel::bench::loadAverage()));
    if (awake <= 0 || asleep <= 0) {
        std::printf("a run failed: no ratio\n");
        return 1;
    }
    std::printf("asleep / awake: %.2f\n", asleep / awake);
    return 0;
}
