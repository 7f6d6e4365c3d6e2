// The page timers on real pages: the auto-refresh sub-menu, the custom period and the slide show.

#include "common/CommandRegistry.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageTimers.h"
#include "support/PageAreaHarness.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using namespace ondrel;
using ondrel::test::TestHttpServer;

class PageTimersTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    // Optional so that init() can build a new harness for each test and cleanup() can drop it with
    // reset().
    std::optional<test::PageAreaHarness> m_area;
    // Non-owning pointers into the current harness, valid only between init() and cleanup().
    TkrSettings *m_settings = nullptr;
    PageArea *m_pages = nullptr;
    std::unique_ptr<CommandRegistry> m_commands;
    PageTimers *m_timers = nullptr;
    // The answer the custom-period prompt callback returns. init() does not reset it, so it keeps
    // its value from test to test, and each test that triggers the custom entry sets it first.
    std::optional<QString> m_answer;
    // The text PageTimers offered to the prompt, kept so customPeriod can check that the offer is
    // the current period in seconds.
    QString m_proposed;

    // Actions are reached by object name through the registry that PageTimers filled, not through
    // the menu.
    QAction *entry(const char *name) const { return m_commands->Find(QLatin1String(name)); }

    // Opens each name as a path on the test server, then waits until the area is idle. It returns
    // the wait's result so the caller can QVERIFY it.
    bool openPages(const QStringList &names) {
        for (const QString &name : names)
            m_pages->OpenPage(m_server.url(QLatin1Char('/') + name).toString(), true, LoadKind::Navigate, false);
        return m_area->waitIdle();
    }

    // Object names of the ticked entries of the auto-refresh sub-menu, in menu order. The tests
    // expect exactly one.
    QStringList checked() const {
        QStringList names;
        for (QAction *a : m_timers->autoRefreshMenu()->actions())
            if (a->isChecked()) names << a->objectName();
        return names;
    }

    // The active page's period in milliseconds, as the expected values 2000, 7000 and 60000 show.
    int activePeriod() const { return m_pages->ActivePageBrowser()->AutoRefreshInterval(); }

private Q_SLOTS:
    // Pages /a, /b and /c, each only a title, serve the whole test case.
    void initTestCase() {
        QVERIFY(m_server.listen());
        for (const char *name : {"a", "b", "c"})
            m_server.setPage(QLatin1Char('/') + QLatin1String(name), QByteArray("<title>") + name + "</title>");
    }

    void init() {
        m_area.emplace();
        m_settings = &m_area->settings();
        m_pages = &m_area->make({.size = QSize(600, 400)});
        m_commands = std::make_unique<CommandRegistry>();
        // The callback replaces the period dialog: it records the proposal and returns the
        // scripted answer.
        m_timers = new PageTimers(*m_pages, *m_settings, *m_commands, &m_area->window(), [this](const QString &proposal) {
            m_proposed = proposal;
            return m_answer;
        });
        m_area->show();
    }

    void cleanup() {
        m_area.reset();
        m_commands.reset();
    }

    // Each row holds the text typed into the custom prompt and the period expected afterwards. The
    // 10-second entry is chosen first, so an expected 10000 means the input was refused and the
    // period kept.
    void customPeriod_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("expected");
        // Input is in seconds: 2 × 1000 = 2000 ms.
        QTest::newRow("2 seconds") << QStringLiteral("2") << 2000;
        QTest::newRow("0 switches it off") << QStringLiteral("0") << 0;
        QTest::newRow("no number is ignored") << QStringLiteral("soon") << 10000;
        QTest::newRow("empty is ignored") << QString() << 10000;
        // 99999999999 seconds does not fit the period, and the expected 10000 shows it is refused
        // rather than stored.
        QTest::newRow("too large is ignored") << QStringLiteral("99999999999") << 10000;
    }
    void customPeriod() {
        QFETCH(QString, input);
        QFETCH(int, expected);
        QVERIFY(openPages({"a"}));
        // Sets a known 10 s period, so the prompt has something to propose and a refused input has
        // something to leave in place.
        entry("actTab_AutoRefresh_10S")->trigger();
        m_answer = input;
        entry("actTab_AutoRefresh_Custom")->trigger();
        // 10000 ms is offered as "10", in whole seconds.
        QCOMPARE(m_proposed, QStringLiteral("10"));
        QCOMPARE(activePeriod(), expected);
    }

    void checkMarksFollowThePeriodAndTheCustomCaption() {
        QVERIFY(openPages({"a"}));
        // The marks are refreshed directly here. Later in this test they are refreshed through the
        // menu's aboutToShow signal.
        m_timers->UpdateCheckMarks();
        QCOMPARE(checked(), QStringList{QStringLiteral("actTab_AutoRefresh_Disable")});
        m_answer = QStringLiteral("7");
        entry("actTab_AutoRefresh_Custom")->trigger();
        QCOMPARE(activePeriod(), 7000);
        // Emitting aboutToShow runs the same update as when the menu opens.
        Q_EMIT m_timers->autoRefreshMenu()->aboutToShow();
        QCOMPARE(checked(), QStringList{QStringLiteral("actTab_AutoRefresh_Custom")});
        // A period that matches no fixed entry ticks the custom entry and puts its seconds into
        // the caption.
        QCOMPARE(entry("actTab_AutoRefresh_Custom")->text(), QStringLiteral("&Custom... (7)"));
        entry("actTab_AutoRefresh_5S")->trigger();
        Q_EMIT m_timers->autoRefreshMenu()->aboutToShow();
        QCOMPARE(checked(), QStringList{QStringLiteral("actTab_AutoRefresh_5S")});
        // Once a fixed entry holds the period, the custom caption loses its seconds again.
        QCOMPARE(entry("actTab_AutoRefresh_Custom")->text(), QStringLiteral("&Custom..."));
        entry("actTab_AutoRefresh_Disable")->trigger();
        QCOMPARE(activePeriod(), 0);
    }

    void applyToAllGivesEveryPageTheActivePeriod() {
        QVERIFY(openPages({"a", "b", "c"}));
        // The middle page becomes active, so ApplyToAll copies from a page other than the last one
        // opened.
        m_pages->SetActivePage(1);
        entry("actTab_AutoRefresh_1M")->trigger();
        entry("actTab_AutoRefresh_ApplyToAll")->trigger();
        // One minute, 60000 ms, on every page.
        for (int i = 0; i < 3; ++i) QCOMPARE(m_pages->BrowserAt(i)->AutoRefreshInterval(), 60000);
    }

    void theRefreshReloadsThePage() {
        QVERIFY(openPages({"a"}));
        const int before = m_server.requestCount(QStringLiteral("/a"));
        m_pages->ActivePageBrowser()->SetAutoRefreshInterval(1);  // raised to 500 ms
        // The server counts requests per path, so any count above `before` is a reload made by the
        // timer.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount(QStringLiteral("/a")) > before, 5000);
    }

    void slideShowSteps_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QList<int>>("steps");  // active index after each tick, from the last page
        // Forward from index 2 of 3: 0, 1, 2, 0, wrapping past the end twice.
        QTest::newRow("forward wraps") << 1 << 3 << QList<int>{0, 1, 2, 0};
        // Backward from index 2: 1, 0, then wrapping to 2.
        QTest::newRow("backward wraps") << 2 << 3 << QList<int>{1, 0, 2};
        QTest::newRow("one page stays") << 1 << 1 << QList<int>{0, 0};
        // Mode 9 leaves the active page at 2 on every tick.
        QTest::newRow("unknown mode changes nothing") << 9 << 3 << QList<int>{2, 2};
    }
    void slideShowSteps() {
        QFETCH(int, mode);
        QFETCH(int, pages);
        QFETCH(QList<int>, steps);
        m_settings->SetSlideShowMode(mode);
        // mid(0, pages) takes the first `pages` names, so the one-page row opens only "a".
        QVERIFY(openPages(QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}.mid(0, pages)));
        // Each row starts on the last page, so wrapping shows on the first forward tick.
        m_pages->SetActivePage(pages - 1);
        for (int expected : steps) {
            // Each tick is called directly rather than waiting for the timer, so every step is
            // checked in order.
            m_timers->SlideShowTick();
            QCOMPARE(m_pages->ActivePageIndex(), expected);
        }
    }

    void slideShowRunsOnItsTimerAndRandomStaysInRange() {
        // A 50 ms interval lets the timer tick many times within the 5 s wait.
        m_settings->SetSlideShowInterval(50);
        m_settings->SetSlideShowMode(3);
        QVERIFY(openPages({"a", "b", "c"}));
        QSet<int> seen;
        // Records each index the area switches to. The QSet keeps each index once, so its size
        // counts distinct pages.
        QObject::connect(m_pages, &PageArea::activePageChanged, this, [&] { seen.insert(m_pages->ActivePageIndex()); });
        // The same command starts the show and, when triggered again, stops it.
        entry("actOther_SlideShow")->trigger();
        QVERIFY(m_timers->slideShowRunning());
        QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= 2, 5000);
        for (int index : seen) QVERIFY(index >= 0 && index < 3);
        entry("actOther_SlideShow")->trigger();
        QVERIFY(!m_timers->slideShowRunning());
    }

    // A new interval stored while the slide show runs takes effect without restarting it.
    void slideShowFollowsANewInterval() {
        // A 60 s interval keeps the show from stepping during the 300 ms check.
        m_settings->SetSlideShowInterval(60000);
        QVERIFY(openPages({"a", "b"}));
        entry("actOther_SlideShow")->trigger();
        QVERIFY(m_timers->slideShowRunning());
        QSignalSpy changes(m_pages, &PageArea::activePageChanged);
        // No page change for 300 ms shows the long interval is in force.
        QVERIFY(test::holdsFor([&] { return changes.isEmpty(); }, 300));
        // The show must still be running afterwards: storing the interval changes the timer
        // without stopping it.
        m_settings->SetSlideShowInterval(50);
        QVERIFY(m_timers->slideShowRunning());
        // Two changes within 5 s can only come from the new 50 ms interval.
        QTRY_VERIFY_WITH_TIMEOUT(changes.size() >= 2, 5000);
        // Stops the show before cleanup() drops the pages.
        entry("actOther_SlideShow")->trigger();
    }
};

ONDREL_TEST_MAIN(PageTimersTest)
#include "tst_page_timers.moc"
