// The longest stall of the user-interface thread while a person works: a timer ticks every
// millisecond on that thread, and the longest gap between two ticks is reported for each step.
// The main window is made with the parts that write stores or build big menus (history,
// favorites, site icons, feeds, the address bar), all on real files in a profile of its own,
// and pages come from a loopback server under 30 site names.
//
//   ui_heartbeat [rounds=3]
//
// With UI_HEARTBEAT_GAPS set, every gap over 10 ms is written to stderr with its time on the
// steady clock, to match against a trace of the program's own steps.
//
// Steps: 30 pages on 30 sites opened and loaded; all of them closed; a 10 MB feed opened as a
// page; the favorites menu with 1,000 entries shown. The goal: at most 16 ms (one frame at
// 60 Hz) in each.

#include "app/MainWindow.h"
#include "favorites/FavIconWindowPart.h"
#include "favorites/FavoritesWindowPart.h"
#include "favorites/ShellFolder.h"
#include "favorites/SiteIcons.h"
#include "feeds/FeedWindowPart.h"
#include "history/HistoryStore.h"
#include "history/HistoryWindowPart.h"
#include "host/QtWebEngine.h"
#include "host/ZTWebBrowser.h"
#include "nav/NavBarsWindowPart.h"
#include "pages/PageArea.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>

namespace {

using ondrel::test::waitUntil;

// The gaps between the ticks of a timer on this thread.
class Heartbeat {
public:
    Heartbeat() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            if (now - m_last > 10'000'000 && m_showGaps)
                std::fprintf(stderr, "gap of %.1f ms ending at %.3f s (steady clock)\n", (now - m_last) / 1e6,
                             std::chrono::steady_clock::now().time_since_epoch().count() / 1e9);
            if (now - m_last > 16'000'000) ++m_overFrame;
            m_last = now;
            ++m_ticks;
        });
        m_clock.start();
        m_timer.start();
    }
    qint64 ticks() const { return m_ticks; }
    void restart() {
        m_last = m_clock.nsecsElapsed();
        m_longest = 0;
        m_overFrame = 0;
    }
    double longestMs() const { return m_longest / 1e6; }
    int overFrame() const { return m_overFrame; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_overFrame = 0;
    qint64 m_ticks = 0;
    const bool m_showGaps = qEnvironmentVariableIsSet("UI_HEARTBEAT_GAPS");
};

QByteArray bigFeed() {
    QByteArray feed = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Big</title><link>http://feed.test/</link>";
    for (int i = 0; feed.size() < 10 * 1024 * 1024; ++i)
        feed += "<item><title>Entry " + QByteArray::number(i) + "</title><link>http://feed.test/" + QByteArray::number(i) +
                "</link><description>" + QByteArray(1000, 'w') + "</description></item>";
    return feed + "</channel></rss>";
}

struct Step {
    const char *name;
    double longestMs;
    int overFrame;
};

}  // namespace

int main(int argc, char **argv) {
    // Each page's own site name, all served by the one loopback server.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            "--disable-gpu --disable-background-networking --disable-component-update "
            "--no-first-run --host-resolver-rules=\"MAP *.test 127.0.0.1\"");
    ondrel::test::TestEnvironment environment;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    ondrel::test::TestHttpServer server;
    if (!server.listen()) return 1;
    server.setPage(QStringLiteral("/page"), "<title>A page</title><body><h1>A page</h1><p>" + QByteArray(4000, 'x') +
                                                "</p><link rel=\"alternate\" type=\"application/rss+xml\" href=\"/feed.xml\">"
                                                "</body>");
    server.setResponse(QStringLiteral("/feed.xml"), {200, "application/rss+xml", bigFeed()});
    const QString port = QString::number(server.port());
    for (int i = 0; i < 1000; ++i)
        ondrel::Shortcut::Write(ondrel::ShellFolders::FavoritesFolder() + QStringLiteral("/Favorite %1.url").arg(i),
                                QStringLiteral("http://fav%1.test:%2/page").arg(i).arg(port));

    const QString data = ondrel::ShellFolders::DataFolder();
    QDir().mkpath(data);
    ondrel::RegistryHive hive(data + QStringLiteral("/registry.sqlite"));
    ondrel::TkrSettings settings(hive);
    ondrel::test::ScriptedQuestions questions(true);
    ondrel::HistoryStore history(data + QStringLiteral("/history.sqlite"));
    ondrel::SiteIcons siteIcons(data + QStringLiteral("/icons.sqlite"));
    ondrel::FavIconWindowPart favIcons(siteIcons);
    ondrel::NavBarsWindowPart navBars(QString(), &history);
    ondrel::HistoryWindowPart historyPart(history);
    ondrel::FavoritesWindowPart favorites(history, &siteIcons);
    ondrel::FeedWindowPart feeds;
    auto window = ondrel::test::StartMainWindow(settings, questions,
                                                {.parts = {&favIcons, &navBars, &historyPart, &favorites, &feeds},
                                                 .beforeShow = [](ondrel::TFrmMain &made) { made.resize(1200, 800); }});
    ondrel::PageArea &pages = window->pages();
    auto *favoritesMenu = window->findChild<QMenu *>(QStringLiteral("pmFavorites"));
    if (!favoritesMenu) return 1;

    Heartbeat heartbeat;
    QList<Step> steps;
    const auto measure = [&](const char *name, const std::function<bool()> &step) {
        heartbeat.restart();
        if (!step())
            std::fprintf(stderr, "ui_heartbeat: the step \"%s\" did not finish (%d pages, %d in the engine)\n", name,
                         pages.PageCount(), ondrel::QtWebEngine::LiveCount());
        // The tick after the step's end closes the gap that covers its last stretch.
        const qint64 ticks = heartbeat.ticks();
        waitUntil([&] { return heartbeat.ticks() > ticks; }, 1000);
        steps.append({name, heartbeat.longestMs(), heartbeat.overFrame()});
    };
    // Loaded, and the closed pages gone from the engine but for one on its way out.
    const auto settled = [&] {
        return waitUntil([&] { return !pages.IsLoading() && ondrel::QtWebEngine::LiveCount() <= pages.PageCount() + 1; }, 60000);
    };
    for (int round = 0; round < rounds; ++round) {
        // As the program opens many pages at once (a group, "open all", a second start with
        // many addresses): one list.
        measure("open 30 pages on 30 sites", [&] {
            QStringList addresses;
            for (int i = 0; i < 30; ++i) addresses << QStringLiteral("http://site%1.test:%2/page").arg(i).arg(port);
            pages.OpenUrlList(addresses);
            return waitUntil([&] { return pages.PageCount() >= 30; }, 10000) && settled();
        });
        measure("close all pages", [&] {
            pages.CloseAllPages(true, false, QString());
            return settled();
        });
        measure("open a 10 MB feed", [&] {
            ondrel::TkrWebBrowser *feed =
                pages.OpenPage(QStringLiteral("http://feed.test:%1/feed.xml").arg(port), true, ondrel::LoadKind::Navigate, true);
            // Loaded, and shown as the feed's page.
            return feed && waitUntil([&] { return !pages.IsLoading() && feed->IsConvertedFeed(); }, 60000);
        });
        measure("show the favorites menu of 1,000 entries", [&] {
            favoritesMenu->popup(window->mapToGlobal(QPoint(100, 40)));
            const bool shown =
                waitUntil([&] { return favoritesMenu->isVisible() && favoritesMenu->actions().size() > 1000; }, 10000);
            favoritesMenu->hide();
            return shown;
        });
        pages.CloseAllPages(true, false, QString());
        settled();
    }
    std::printf("| step | longest gap (ms), by round | gaps over 16 ms |\n|---|---|---|\n");
    for (int s = 0; s < 4; ++s) {
        QStringList longest;
        int over = 0;
        for (int round = 0; round < rounds; ++round) {
            longest << QString::number(steps.at(round * 4 + s).longestMs, 'f', 1);
            over += steps.at(round * 4 + s).overFrame;
        }
        std::printf("| %s | %s | %d |\n", steps.at(s).name, qPrintable(longest.join(QStringLiteral(", "))), over);
    }
    window.reset();
    return 0;
}
