// A session of many pages restored after a crash by the real program. The program runs in a
// profile of its own on a display of its own (Xvfb with openbox) and finds a crash-recovery
// entry of a window that is gone: 100 pages on 100 site names (siteN.test, all answered by one
// loopback server), each with two pages behind it in its history. It asks whether to restore;
// the answer is the Enter key (Yes is the default button).
//
//   session_restore [pages=100]                 the runs below, one after the other
//   session_restore --run lazy|eager|one|chromium [pages=100]
//
//   lazy:     "load background pages when shown" on: only the active page loads.
//   eager:    the option off: every page loads.
//   one:      a session of one page, for the memory of one page and the window.
//   chromium: Chromium (when installed) restores its own session of the same pages with
//             --restore-last-session, each tab with the same two pages behind it.
//
// Reported: the time from the start to the main window shown; from the answer to the active
// page loaded (its load handler's request reaching the server) and to every page loaded; the
// proportional memory (PSS) of the program and its helpers once that has settled; and whether
// the recovery entry the restored window writes still holds every page with its history.

#include "host/PageState.h"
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
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

const QString kRecoveryKey = QStringLiteral("software\\Ondrel\\SafeRecovery");

// About 20 KB of text and a table built by the page's script; its load handler reports itself.
QByteArray pageHtml(int id) {
    QByteArray text;
    for (int i = 0; i < 200; ++i) text += "<p>Paragraph " + QByteArray::number(i) + ": " + QByteArray(90, 'x') + "</p>";
    return "<!DOCTYPE html><html><head><title>Site " + QByteArray::number(id) + "</title></head><body><h1>A page</h1>" + text +
           "<table id=t></table><script>addEventListener('load', () => {"
           "  const t = document.getElementById('t');"
           "  for (let i = 0; i < 60; ++i) { const r = t.insertRow(); for (let j = 0; j < 6; ++j) r.insertCell().textContent = i "
           "* j; }"
           "  new Image().src = '/loaded-" +
           QByteArray::number(id) + "';});</script></body></html>";
}

// The pages behind each page: /first goes on to /before, and /before to the site's page, as
// links followed one after the other (for Chromium's own session; the restored program loads
// only the current entry).
QByteArray forwardingPage(const QByteArray &to) {
    return "<!DOCTYPE html><title>On the way</title><script>addEventListener('load', () => setTimeout(() => { location.href = " +
           to + "; }, 50));</script>";
}

QString siteUrl(int id, quint16 port, const QString &path) {
    return QStringLiteral("http://site%1.test:%2%3").arg(id).arg(port).arg(path);
}

// Every page with two pages of its site behind it.
QList<ondrel::PageStateDocument> session(int pages, quint16 port) {
    QList<ondrel::PageStateDocument> documents;
    for (int id = 1; id <= pages; ++id) {
        ondrel::PageStateDocument page;
        page.current = {siteUrl(id, port, QStringLiteral("/page-%1").arg(id)), QStringLiteral("Site %1").arg(id)};
        page.back = {{siteUrl(id, port, QStringLiteral("/before")), QStringLiteral("Before %1").arg(id)},
                     {siteUrl(id, port, QStringLiteral("/first")), QStringLiteral("First %1").arg(id)}};
        documents << page;
    }
    return documents;
}

// How many of the pages the window's own recovery entry holds whole (address, title, history).
int pagesKept(ondrel::RegistryHive &hive, const QList<ondrel::PageStateDocument> &pages) {
    QString entries;
    for (const ondrel::RegValue &value : hive.values(kRecoveryKey)) entries += value.text();
    int kept = 0;
    static const QRegularExpression item(QStringLiteral("<urlItem\\b.*?</urlItem>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QHash<QString, ondrel::ParsedPageState> byAddress;
    for (auto match = item.globalMatch(entries); match.hasNext();)
        if (const auto state = ondrel::ReadPageState(match.next().captured(0))) byAddress.insert(state->current.url, *state);
    for (const auto &page : pages) {
        const auto found = byAddress.constFind(page.current.url);
        kept += found != byAddress.cend() && found->back == page.back && found->current.title == page.current.title;
    }
    return kept;
}

int runOnce(const char *mode, bool lazy, int pages) {
    ondrel::test::TestHttpServer server;
    if (!server.listen()) return 1;
    for (const QString &path : {QStringLiteral("/favicon.ico"), QStringLiteral("/before"), QStringLiteral("/first")})
        server.setResponse(path, {404, "text/plain", QByteArray()});
    // One server answers every site name.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--host-resolver-rules=\"MAP *.test 127.0.0.1\"");
    QHash<int, qint64> loadedAt;
    QElapsedTimer clock;
    QObject::connect(&server, &ondrel::test::TestHttpServer::requestReceived, [&](const QString &path) {
        if (path.startsWith(QLatin1String("/loaded-"))) loadedAt.insert(path.mid(8).toInt(), clock.elapsed());
    });
    for (int id = 1; id <= pages; ++id) server.setPage(QStringLiteral("/page-%1").arg(id), pageHtml(id));
    const QList<ondrel::PageStateDocument> documents = session(pages, server.port());
    QString sessionText;
    for (const auto &page : documents) sessionText += ondrel::WritePageState(page);
    ondrel::RegistryHive hive(ondrel::RegistryHive::defaultPath());
    {
        ondrel::TkrSettings settings(hive);
        settings.SetConfirmCloseAll(false);
        settings.SetAskDefaultBrowserMode(2);
        settings.SetLoadPagesWhenShown(lazy);
        settings.SetPageFreezeDelay(0);
        settings.SetPageDiscardDelay(0);
    }
    hive.writeString(kRecoveryKey, QStringLiteral("4242"), sessionText);  // a window that is gone
    ondrel::test::XDesktop desktop;
    if (!desktop.start()) {
        std::fprintf(stderr, "session_restore: %s\n", qPrintable(desktop.error()));
        return 1;
    }
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setProcessEnvironment(desktop.environment());
    clock.start();
    program.start(QStringLiteral(ONDREL_BINARY), {QStringLiteral("--no-first-run")});
    program.waitForStarted(10000);
    const auto windows = [&] {
        QString found;
        desktop.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                         QString::number(program.processId())},
                        &found);
        return found.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
    };
    if (!ondrel::test::waitUntil([&] { return windows() > 0 || program.state() != QProcess::Running; }, 60000) ||
        program.state() != QProcess::Running) {
        std::fprintf(stderr, "session_restore: the program showed no window\n");
        return 1;
    }
    const double windowSeconds = clock.elapsed() / 1000.0;
    const qint64 pid = program.processId();
    // The question comes as a second window, with the focus.
    if (!ondrel::test::waitUntil([&] { return windows() > 1; }, 30000) || !desktop.key(QStringLiteral("Return"))) {
        std::fprintf(stderr, "session_restore: no restore question\n");
        return 1;
    }
    const qint64 answeredAt = clock.elapsed();
    const bool activeLoaded = ondrel::test::waitUntil([&] { return loadedAt.contains(1); }, 120000);
    const bool allLoaded = !lazy && ondrel::test::waitUntil([&] { return loadedAt.size() >= pages; }, 600000);
    const auto secondsAfterAnswer = [&](qint64 at) { return (at - answeredAt) / 1000.0; };
    int processes = 0;
    const double megabytes = ondrel::bench::settledMegabytes(pid, &processes, 60000);
    const int kept = pagesKept(hive, documents);
    double mainKilobytes = 0;  // the program's own process, without its helpers
    if (QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid)); rollup.open(QIODevice::ReadOnly))
        for (const QByteArray &line : rollup.readAll().split('\n'))
            if (line.startsWith("Pss:")) mainKilobytes = line.mid(4).trimmed().split(' ').first().toDouble();
    std::printf("%s: window shown %.2f s after the start; active page loaded %.2f s after the answer (%.2f s after the start)",
                mode, windowSeconds, activeLoaded ? secondsAfterAnswer(loadedAt.value(1)) : -1.0,
                activeLoaded ? loadedAt.value(1) / 1000.0 : -1.0);
    if (!lazy) {
        qint64 last = 0;
        for (qint64 at : std::as_const(loadedAt)) last = qMax(last, at);
        std::printf(", %lld of %d loaded %.2f s after it (%.2f s after the start)", qlonglong(loadedAt.size()), pages,
                    secondsAfterAnswer(last), last / 1000.0);
    } else {
        std::printf(", %lld of %d pages loaded", qlonglong(loadedAt.size()), pages);
    }
    std::printf("; %.1f MB PSS in %d processes (the program's own %.1f MB); recovery entry keeps %d of %d pages whole\n",
                megabytes, processes, mainKilobytes / 1024.0, kept, pages);
    std::fflush(stdout);
    program.terminate();
    if (!program.waitForFinished(30000)) program.kill();
    program.waitForFinished();
    return activeLoaded && (lazy || allLoaded) && kept == pages ? 0 : 2;
}

// Chromium restores its own session of the same pages: it first opens every site's /first and
// follows it to the site's page (two entries behind it), is closed once all loaded and its
// session was written, and is started again with --restore-last-session; that start is timed.
int runChromium(int pages) {
    // How long the restored Chromium is given to load every page: it loads background tabs a
    // few at a time, and may leave some until they are shown.
    constexpr int kChromiumWaitMs = 120000;
    const QString chromium = QStringLiteral("/usr/bin/chromium");
    if (!QFileInfo::exists(chromium)) {
        std::printf("chromium: not installed\n");
        return 0;
    }
    ondrel::test::TestHttpServer server;
    if (!server.listen()) return 1;
    server.setResponse(QStringLiteral("/favicon.ico"), {404, "text/plain", QByteArray()});
    server.setPage(QStringLiteral("/first"), forwardingPage("'/before'"));
    server.setPage(QStringLiteral("/before"), forwardingPage("'/page-' + location.hostname.match(/\\d+/)[0]"));
    for (int id = 1; id <= pages; ++id) server.setPage(QStringLiteral("/page-%1").arg(id), pageHtml(id));
    QHash<int, qint64> loadedAt;
    QElapsedTimer clock;
    QObject::connect(&server, &ondrel::test::TestHttpServer::requestReceived, [&](const QString &path) {
        if (path.startsWith(QLatin1String("/loaded-"))) loadedAt.insert(path.mid(8).toInt(), clock.elapsed());
    });
    ondrel::test::XDesktop desktop;
    if (!desktop.start()) {
        std::fprintf(stderr, "session_restore: %s\n", qPrintable(desktop.error()));
        return 1;
    }
    QTemporaryDir profile;
    // The flags the shared side-by-side tool starts Chromium with, and the site names' map.
    const QStringList flags = {QStringLiteral("--user-data-dir=") + profile.path(),
                               QStringLiteral("--no-first-run"),
                               QStringLiteral("--no-default-browser-check"),
                               QStringLiteral("--disable-background-networking"),
                               QStringLiteral("--disable-component-update"),
                               QStringLiteral("--disable-sync"),
                               QStringLiteral("--disable-default-apps"),
                               QStringLiteral("--disable-extensions"),
                               QStringLiteral("--password-store=basic"),
                               QStringLiteral("--no-sandbox"),
                               QStringLiteral("--disable-gpu"),
                               QStringLiteral("--host-resolver-rules=MAP *.test 127.0.0.1")};
    const auto stop = [](QProcess &browser) {
        browser.terminate();
        if (!browser.waitForFinished(30000)) browser.kill();
        browser.waitForFinished();
    };
    QStringList firsts;
    for (int id = 1; id <= pages; ++id) firsts << siteUrl(id, server.port(), QStringLiteral("/first"));
    {
        QProcess browser;
        browser.setProcessEnvironment(desktop.environment());
        browser.start(chromium, flags + firsts);
        clock.start();
        if (!ondrel::test::waitUntil([&] { return loadedAt.size() >= pages; }, 300000)) {
            std::fprintf(stderr, "session_restore: Chromium loaded %lld of %d pages\n", qlonglong(loadedAt.size()), pages);
            stop(browser);
            return 1;
        }
        // Chromium writes its session a few seconds after the last change.
        ondrel::test::holdsFor([] { return true; }, 8000);
        stop(browser);
    }
    // The pages its saved session holds (the session files keep each tab's addresses as text).
    QSet<QString> inSession;
    static const QRegularExpression pageAddress(QStringLiteral("site(\\d+)\\.test:\\d+/page-\\1\\b"));
    for (const QFileInfo &file : QDir(profile.path() + QStringLiteral("/Default/Sessions")).entryInfoList(QDir::Files)) {
        QFile session(file.filePath());
        if (!session.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromLatin1(session.readAll());
        for (auto match = pageAddress.globalMatch(text); match.hasNext();) inSession.insert(match.next().captured(1));
    }
    loadedAt.clear();
    QProcess browser;
    browser.setProcessEnvironment(desktop.environment());
    clock.start();
    browser.start(chromium, flags + QStringList{QStringLiteral("--restore-last-session")});
    const bool activeLoaded = ondrel::test::waitUntil([&] { return loadedAt.contains(1); }, 120000);
    const bool allLoaded = ondrel::test::waitUntil([&] { return loadedAt.size() >= pages; }, kChromiumWaitMs);
    qint64 last = 0;
    for (qint64 at : std::as_const(loadedAt)) last = qMax(last, at);
    int processes = 0;
    const double megabytes = ondrel::bench::settledMegabytes(browser.processId(), &processes, 60000);
    std::printf(
        "chromium: its session holds %lld of %d pages; active page loaded %.2f s after the start, %lld of %d loaded "
        "%.2f s after it (waited %d s for all); %.1f MB PSS in %d processes\n",
        qlonglong(inSession.size()), pages, activeLoaded ? loadedAt.value(1) / 1000.0 : -1.0, qlonglong(loadedAt.size()), pages,
        last / 1000.0, kChromiumWaitMs / 1000, megabytes, processes);
    std::fflush(stdout);
    stop(browser);
    return activeLoaded && allLoaded ? 0 : 2;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 2 && QByteArray(argv[1]) == "--run") {
        ondrel::test::TestEnvironment environment;
        QApplication app(argc, argv);
        const QByteArray mode = argv[2];
        if (mode == "chromium") return runChromium(argc > 3 ? std::atoi(argv[3]) : 100);
        return runOnce(argv[2], mode != "eager", mode == "one" ? 1 : argc > 3 ? std::atoi(argv[3]) : 100);
    }
    QCoreApplication app(argc, argv);
    const QString pages = QString::number(argc > 1 ? std::atoi(argv[1]) : 100);
    std::printf("load average before: %s\n", qPrintable(ondrel::bench::loadAverage()));
    int failed = 0;
    for (const QString &mode :
         {QStringLiteral("one"), QStringLiteral("lazy"), QStringLiteral("eager"), QStringLiteral("chromium")}) {
        QProcess child;  // a fresh profile for each run
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), mode, pages});
        child.waitForFinished(-1);
        failed += child.exitCode() != 0;
    }
    std::printf("load average after: %s\n", qPrintable(ondrel::bench::loadAverage()));
    return failed;
}
