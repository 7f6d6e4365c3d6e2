// The whole program's memory while pages open and close: the real program runs in a profile of
// its own on a display of its own (Xvfb with openbox), a second start hands it the addresses
// of a round of pages (as a person opening links from elsewhere would), Ctrl+Shift+W closes
// them all, and the main process's resident memory is reported after each round.
//
//   program_churn [rounds=5] [pages=30]
//
// The figures to watch: the last round's memory after closing within 10% of the first round's,
// and within 30 MB of the memory at start.

#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/XDesktop.h"
#include "support/Waits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cstdio>

namespace {

// Resident memory of a process in megabytes (0 when it is gone).
double residentMegabytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Waits until the memory stops moving (two readings a second apart within 1 MB), at most a minute.
double settledMegabytes(qint64 pid) {
    double last = residentMegabytes(pid);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        QTest::qWait(1000);
        const double now = residentMegabytes(pid);
        if (qAbs(now - last) < 1.0) return now;
        last = now;
    }
    return last;
}

}  // namespace

int main(int argc, char **argv) {
    ondrel::test::TestEnvironment environment;
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const int count = argc > 2 ? std::atoi(argv[2]) : 30;

    ondrel::test::TestHttpServer server;
    if (!server.listen()) return 1;
    server.setPage(QStringLiteral("/page"), "<title>page</title><body><h1>A page</h1><p>" + QByteArray(4000, 'x') +
                                                "</p><script>let a = [];"
                                                "for (let i = 0; i < 20000; ++i) a.push({i});</script></body>");
    {
        // No question in the way: closing all pages and the default-browser question.
        ondrel::RegistryHive hive(ondrel::RegistryHive::defaultPath());
        ondrel::TkrSettings settings(hive);
        settings.SetConfirmCloseAll(false);
        settings.SetAskDefaultBrowserMode(2);
        if (qEnvironmentVariableIsSet("PROGRAM_CHURN_TRIM")) settings.SetMemoryTrim(true);
    }

    ondrel::test::XDesktop desktop;
    if (!desktop.start()) {
        std::fprintf(stderr, "program_churn: %s\n", qPrintable(desktop.error()));
        return 1;
    }
    if (!desktop.launch(QStringLiteral(ONDREL_BINARY), {QStringLiteral("--no-first-run"), QStringLiteral("about:blank")})) {
        std::fprintf(stderr, "program_churn: %s\n", qPrintable(desktop.error()));
        return 1;
    }
    const qint64 pid = desktop.program().processId();
    const double start = settledMegabytes(pid);
    std::printf("start: %.1f MB\n", start);
    std::fflush(stdout);

    double first = 0, last = 0;
    for (int round = 1; round <= rounds; ++round) {
        QStringList urls;
        for (int i = 0; i < count; ++i) urls << server.url(QStringLiteral("/page?%1.%2").arg(round).arg(i)).toString();
        QProcess handOver;
        handOver.setProcessEnvironment(desktop.environment());
        handOver.start(QStringLiteral(ONDREL_BINARY), urls);
        handOver.waitForFinished(60000);
        const bool loaded =
            ondrel::test::waitUntil([&] { return server.requestCount(QStringLiteral("/page")) >= round * count; }, 120000);
        const double open = settledMegabytes(pid);
        desktop.activate();
        desktop.key(QStringLiteral("ctrl+shift+w"));
        const bool closed = ondrel::test::waitUntil([&] { return desktop.windowName() == u"Ondrel"; }, 60000);
        QTest::qWait(12000);  // the program gives closed pages' memory back within seconds
        last = settledMegabytes(pid);
        if (round == 1) first = last;
        std::printf("round %d: %.1f MB with %d pages open%s, %.1f MB after closing them%s\n", round, open, count,
                    loaded ? "" : " (not all loaded)", last, closed ? "" : " (not all closed)");
        std::fflush(stdout);
    }
    std::printf("last round against the first: %+.1f%%, against the start: %+.1f MB\n", (last / first - 1) * 100, last - start);
    desktop.stopProgram();
    return 0;
}
