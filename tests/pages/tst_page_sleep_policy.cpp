// When the sleep policy puts a page to sleep, on the fake engine: the engine's limit, delays
// that mean never or change, the clock starting anew when a page is shown, and a page whose
// document would lose something tried again later. The real engine's side is tst_page_sleep.

#include "host/ZTWebBrowser.h"
#include "pages/PageListModel.h"
#include "pages/PageSleepPolicy.h"
#include "support/FakeEngine.h"
#include "support/ScriptedQuestions.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <optional>

using namespace ondrel;
using ondrel::test::FakeEngine;
using ondrel::test::holdsFor;

class PageSleepPolicyTest : public QObject {
    Q_OBJECT

    std::optional<test::TempHive> m_hive;
    test::ScriptedQuestions m_questions{true};
    std::unique_ptr<PageListModel> m_model;
    std::vector<std::unique_ptr<TkrWebBrowser>> m_hosts;
    PageSleepPolicy::Delays m_delays;
    std::unique_ptr<PageSleepPolicy> m_policy;

    // A loaded page out of sight, behind the active page in view.
    FakeEngine &backgroundPage() {
        auto record = std::make_unique<TPageRec>();
        auto *engine = new FakeEngine;
        engine->location = QStringLiteral("http://example.test/");
        engine->hasDocument = true;
        engine->shown = false;
        m_hosts.push_back(std::make_unique<TkrWebBrowser>(nullptr, engine));
        record->Browser = m_hosts.back().get();
        m_model->insert(std::move(record), 0, false);
        return *engine;
    }

    PageSleep sleepOf(const FakeEngine &engine) const {
        for (int i = 0; i < m_model->count(); ++i)
            if (m_model->browserAt(i)->Engine() == &engine) return m_model->at(i)->sleep;
        return PageSleep::Awake;
    }

private Q_SLOTS:
    void init() {
        m_hive.emplace();
        m_model = std::make_unique<PageListModel>(m_hive->settings(), m_questions);
        backgroundPage().setShown(true);  // the active page, in view
        m_delays = {200, 600};
        m_policy = std::make_unique<PageSleepPolicy>(*m_model, [this] { return m_delays; });
    }

    void cleanup() {
        m_policy.reset();
        m_model.reset();
        m_hosts.clear();
        m_hive.reset();
    }

    void aPageSleepsNoDeeperThanTheEngineAllows_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<qint64>("freeze");
        QTest::addColumn<int>("expected");
        QTest::newRow("no limit") << int(PageSleep::Discarded) << qint64(200) << int(PageSleep::Discarded);
        QTest::newRow("frozen at most") << int(PageSleep::Frozen) << qint64(200) << int(PageSleep::Frozen);
        QTest::newRow("frozen at most, freezing off") << int(PageSleep::Frozen) << qint64(0) << int(PageSleep::Awake);
        QTest::newRow("awake only") << int(PageSleep::Awake) << qint64(200) << int(PageSleep::Awake);
    }

    void aPageSleepsNoDeeperThanTheEngineAllows() {
        QFETCH(int, limit);
        QFETCH(qint64, freeze);
        QFETCH(int, expected);
        m_delays.freeze = freeze;
        FakeEngine &page = backgroundPage();
        page.limit = WebEngine::Lifecycle(limit);
        if (expected != int(PageSleep::Awake)) QTRY_COMPARE_WITH_TIMEOUT(int(sleepOf(page)), expected, 5000);
        QVERIFY(holdsFor([&] { return int(sleepOf(page)) == expected; }, 1500));
        QCOMPARE(int(page.lifecycle), expected);
        QCOMPARE(int(m_model->at(0)->sleep), int(PageSleep::Awake));  // the page in view
    }

    // Delays of 0 mean never; a delay set later counts from when the page was put away.
    void delaysOfNothingMeanNeverUntilTheyChange() {
        m_delays = {0, 0};
        m_policy->delaysChanged();
        FakeEngine &page = backgroundPage();
        QVERIFY(holdsFor([&] { return sleepOf(page) == PageSleep::Awake; }, 800));
        m_delays = {300, 0};
        m_policy->delaysChanged();
        QTRY_COMPARE_WITH_TIMEOUT(sleepOf(page), PageSleep::Frozen, 5000);
        QVERIFY(holdsFor([&] { return sleepOf(page) == PageSleep::Frozen; }, 800));
    }

    // A page shown for a moment starts its time out of sight anew.
    void aPageShownAgainCountsItsTimeAnew() {
        m_delays = {600, 0};
        FakeEngine &page = backgroundPage();
        QVERIFY(holdsFor([&] { return sleepOf(page) == PageSleep::Awake; }, 400));
        page.setShown(true);
        page.setShown(false);
        QVERIFY(holdsFor([&] { return sleepOf(page) == PageSleep::Awake; }, 450));
        QTRY_COMPARE_WITH_TIMEOUT(sleepOf(page), PageSleep::Frozen, 5000);
        // Shown, a sleeping page wakes (the engine wakes it) and the list follows.
        page.lifecycle = WebEngine::Lifecycle::Awake;
        Q_EMIT page.LifecycleChanged(int(WebEngine::Lifecycle::Awake));
        page.setShown(true);
        QCOMPARE(sleepOf(page), PageSleep::Awake);
        QVERIFY(holdsFor([&] { return sleepOf(page) == PageSleep::Awake; }, 900));
    }

    // A document that would lose something is asked again later, and sleeps once it would not.
    void aPageThatWouldLoseSomethingIsAskedAgain() {
        FakeEngine &page = backgroundPage();
        page.activity.unsentInput = true;
        QTRY_VERIFY_WITH_TIMEOUT(page.activityQueries >= 1, 5000);
        QVERIFY(holdsFor([&] { return sleepOf(page) == PageSleep::Awake; }, 600));
        page.activity = {};
        QTRY_COMPARE_WITH_TIMEOUT(sleepOf(page), PageSleep::Discarded, 10000);
        QVERIFY(page.activityQueries >= 2);
    }
};

ONDREL_TEST_MAIN(PageSleepPolicyTest)
#include "tst_page_sleep_policy.moc"
