// Opens and closes pages in rounds on the real engine and reports the main process's memory
// after each round, to show that closed pages give their memory back.
//
//   page_churn [rounds=3] [pages=50]

#include "host/EngineProfile.h"
#include "host/QtWebEngine.h"
#include "pages/PageArea.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <malloc.h>

namespace {

// Resident memory of this process in megabytes.
double residentMegabytes() {
    // Linux only: the kernel's VmRSS line is in kilobytes, so 0 comes back when the file cannot be
    // read or has no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    // For a line "VmRSS:    204800 kB", the text after the tag trims to "204800 kB", its first
    // word becomes 204800, and dividing by 1024 gives 200.0 MB.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void settle(ondrel::PageArea &pages) {
    QElapsedTimer timer;
    timer.start();
    // Waits up to a minute while pages still load or the engine still counts more live pages than
    // the area holds, so closed pages are really gone.
    while ((pages.IsLoading() || ondrel::QtWebEngine::LiveCount() > pages.PageCount()) && timer.elapsed() < 60000)
        QTest::qWait(50);
    // The extra half second lets late work finish; deferred deletes then run before the heap is
    // trimmed, so freed objects return to the system before reading.
    QTest::qWait(500);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ::malloc_trim(0);
}

}  // namespace

int main(int argc, char **argv) {
    ondrel::test::TestEnvironment environment;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // A non-numeric argument reads as 0, giving no rounds or no pages.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const int count = argc > 2 ? std::atoi(argv[2]) : 50;

    ondrel::test::TestHttpServer server;
    if (!server.listen()) return 1;
    server.setPage(QStringLiteral("/page"), "<title>page</title><body><h1>A page</h1><p>" + QByteArray(4000, 'x') +
                                                "</p><script>let a = [];"
                                                "for (let i = 0; i < 20000; ++i) a.push({i});</script></body>");
    QTemporaryDir dir;
    ondrel::RegistryHive hive(dir.filePath(QStringLiteral("registry.sqlite")));
    ondrel::TkrSettings settings(hive);
    ondrel::test::ScriptedQuestions questions(true);
    ondrel::EngineProfile profile;
    QWidget window;
    window.resize(1000, 700);
    ondrel::PageArea pages(settings, questions, false, {profile.pageHostFactory(), {}}, &window);
    pages.resize(1000, 700);
    window.show();
    // One blank page first, so the start figure already includes a page and the window.
    pages.OpenPage(QStringLiteral("about:blank"), true, ondrel::LoadKind::Navigate, false);
    settle(pages);
    std::printf("start: %.1f MB, %d engine pages\n", residentMegabytes(), ondrel::QtWebEngine::LiveCount());
    for (int round = 1; round <= rounds; ++round) {
        QStringList urls;
        // The query makes every address distinct, e.g. round 2, page 7 gives "/page?2.7".
        for (int i = 0; i < count; ++i)
            urls << server.url(QStringLiteral("/page")).toString() + QStringLiteral("?%1.%2").arg(round).arg(i);
        pages.OpenUrlList(urls);
        settle(pages);
        const double open = residentMegabytes();
        pages.CloseAllPages(true, false, QString());
        // Settling again before reading, so the figure after closing counts only what was not
        // given back.
        settle(pages);
        std::printf("round %d: %.1f MB with %d pages open, %.1f MB after closing them, %d engine pages left\n", round, open,
                    count, residentMegabytes(), ondrel::QtWebEngine::LiveCount());
        std::fflush(stdout);
    }
    return 0;
}
