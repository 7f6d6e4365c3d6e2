// The queue of engine loads on fake engines: held loads start one per turn of the event loop,
// the active page's first; a page waits with its state, its load replaced or dropped; with "load
// pages when shown" background pages wait until they are shown.

#include "host/ZTWebBrowser.h"
#include "pages/PageLoadQueue.h"
#include "support/FakeEngine.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <memory>
#include <vector>

using namespace ondrel;
using ondrel::test::FakeEngine;

namespace {

FakeEngine *engineOf(TkrWebBrowser *browser) { return static_cast<FakeEngine *>(browser->Engine()); }

}  // namespace

class PageLoadQueueTest : public QObject {
    Q_OBJECT

    std::vector<std::unique_ptr<TkrWebBrowser>> m_pages;
    TkrWebBrowser *m_active = nullptr;
    bool m_stopped = false;
    bool m_loadWhenShown = false;
    QStringList m_started;  // the pages' names, in the order their loads started
    QStringList m_parked;   // the state texts parked pages were shown with
    std::unique_ptr<PageLoadQueue> m_queue;

    TkrWebBrowser *page(int index) const { return m_pages.at(size_t(index)).get(); }

    // The page's load: navigates its engine to a page named by the text.
    // Pages a, b and c opened as one list while the first is active: only a starts.
    bool openThreeAndStartTheFirst() {
        m_queue->hold();
        load(0, QStringLiteral("a"));
        load(1, QStringLiteral("b"));
        load(2, QStringLiteral("c"));
        m_queue->resume();
        return test::waitUntil([&] { return m_started == QStringList{QStringLiteral("a")}; }, 5000);
    }
    void load(int index, const QString &name) {
        m_queue->start(page(index), QStringLiteral("state of ") + name, [this, name](TkrWebBrowser *browser) {
            m_started << name;
            browser->Navigate(QStringLiteral("http://%1.test/").arg(name));
        });
    }

    static void oneTurn() { QCoreApplication::processEvents(); }

private Q_SLOTS:
    void init() {
        m_pages.clear();
        for (int i = 0; i < 4; ++i) m_pages.push_back(std::make_unique<TkrWebBrowser>(nullptr, new FakeEngine));
        m_active = page(0);
        m_stopped = false;
        m_loadWhenShown = false;
        m_started.clear();
        m_parked.clear();
        m_queue = std::make_unique<PageLoadQueue>(
            PageLoadQueue::Context{[this] { return m_active; }, [this] { return m_stopped; }, [this] { return m_loadWhenShown; },
                                   [this](TkrWebBrowser *, const QString &stateText) { m_parked << stateText; }});
    }

    void cleanup() {
        m_queue.reset();
        m_pages.clear();
    }

    void loadsRunAtOnceWhenNotHeld() {
        load(1, QStringLiteral("b"));
        QCOMPARE(m_started, QStringList{QStringLiteral("b")});
        QCOMPARE(engineOf(page(1))->navigated, QList<QUrl>{QUrl(QStringLiteral("http://b.test/"))});
        QVERIFY(!m_queue->waitingState(page(1)));
        QCOMPARE(m_queue->size(), 0);
    }

    // While a list opens nothing loads; then the active page's load alone, until it ends; then
    // one load per turn, the others in the order they were asked for.
    void heldLoadsStartOnePerTurnActiveFirst() {
        m_active = page(2);
        m_queue->hold();
        load(0, QStringLiteral("a"));
        load(1, QStringLiteral("b"));
        load(2, QStringLiteral("c"));
        QCOMPARE(*m_queue->waitingState(page(1)), QStringLiteral("state of b"));
        QVERIFY(test::holdsFor([&] { return m_started.isEmpty(); }, 50));
        m_queue->resume();
        QVERIFY(m_started.isEmpty());  // from the event loop, never inside the resume
        oneTurn();
        QCOMPARE(m_started, QStringList{QStringLiteral("c")});
        QVERIFY(test::holdsFor([&] { return m_started.size() == 1; }, PageLoadQueue::kLeadMs / 2));
        m_queue->loadEnded(page(0));  // another page's load ending changes nothing
        QVERIFY(test::holdsFor([&] { return m_started.size() == 1; }, 50));
        m_queue->loadEnded(page(2));
        QCOMPARE(m_started.size(), 1);
        oneTurn();
        QCOMPARE(m_started, (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
        QTRY_COMPARE(m_started, (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(m_queue->size(), 0);
        QCOMPARE(engineOf(page(0))->navigated, QList<QUrl>{QUrl(QStringLiteral("http://a.test/"))});
    }

    // The others do not wait for ever for an active page whose load never ends or that goes.
    void theActivePagesLeadIsBounded_data() {
        QTest::addColumn<bool>("activeGoes");
        QTest::newRow("load never ends") << false;
        QTest::newRow("active page closed") << true;
    }
    void theActivePagesLeadIsBounded() {
        QFETCH(bool, activeGoes);
        QVERIFY(openThreeAndStartTheFirst());
        QElapsedTimer waited;
        waited.start();
        if (activeGoes) {
            m_active = page(1);
            m_pages.at(0).reset();
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_started, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}),
                                  PageLoadQueue::kLeadMs * 10);
        QVERIFY(waited.elapsed() >= PageLoadQueue::kLeadMs / 2);
    }

    // A page opened alone loads at once, and a list of one page has nobody waiting behind it.
    void aLoneLoadHasNoLead() {
        m_queue->hold();
        load(1, QStringLiteral("b"));
        m_queue->resume();
        QTRY_COMPARE(m_started, QStringList{QStringLiteral("b")});
        load(2, QStringLiteral("c"));
        QCOMPARE(m_started, (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    }

    // Lists opened inside a list's opening: the loads wait for the outer one's end.
    void nestedHoldsWaitForTheLastResume() {
        m_queue->hold();
        m_queue->hold();
        load(1, QStringLiteral("b"));
        m_queue->resume();
        QVERIFY(test::holdsFor([&] { return m_started.isEmpty(); }, 50));
        m_queue->resume();
        QTRY_COMPARE(m_started, QStringList{QStringLiteral("b")});
    }

    // A page asked to load again waits with its newest load only; a page that closes or goes
    // before its turn loads nothing.
    void replacedDroppedAndDestroyedLoads() {
        m_queue->hold();
        load(1, QStringLiteral("old"));
        load(1, QStringLiteral("new"));
        load(2, QStringLiteral("dropped"));
        load(3, QStringLiteral("destroyed"));
        QCOMPARE(m_queue->size(), 3);
        QCOMPARE(*m_queue->waitingState(page(1)), QStringLiteral("state of new"));
        m_queue->drop(page(2));
        QVERIFY(!m_queue->waitingState(page(2)));
        m_pages.at(3).reset();
        m_queue->resume();
        QVERIFY(test::holdsFor([&] { return m_started.size() <= 1; }, 100));
        QCOMPARE(m_started, QStringList{QStringLiteral("new")});
        QCOMPARE(engineOf(page(1))->navigated, QList<QUrl>{QUrl(QStringLiteral("http://new.test/"))});
        QVERIFY(engineOf(page(2))->navigated.isEmpty());
    }

    void stoppingDropsWhatWaits() {
        m_queue->hold();
        load(0, QStringLiteral("a"));
        load(1, QStringLiteral("b"));
        m_stopped = true;
        m_queue->resume();
        QVERIFY(test::holdsFor([&] { return m_started.isEmpty(); }, 100));
        QCOMPARE(m_queue->size(), 0);
    }

    // With "load pages when shown" the background pages wait with their state (shown by the
    // area) and load once shown; the active page loads at once.
    void backgroundPagesWaitUntilShown() {
        m_loadWhenShown = true;
        QVERIFY(openThreeAndStartTheFirst());
        QCOMPARE(m_parked, (QStringList{QStringLiteral("state of b"), QStringLiteral("state of c")}));
        QVERIFY(test::holdsFor([&] { return m_started.size() == 1; }, 100));
        QCOMPARE(*m_queue->waitingState(page(2)), QStringLiteral("state of c"));
        // A parked page is parked once; one that is not parked cannot be brought forward.
        QVERIFY(!m_queue->unpark(page(0)));
        m_active = page(2);
        QVERIFY(m_queue->unpark(page(2)));
        QVERIFY(!m_queue->unpark(page(2)));
        QTRY_COMPARE(m_started, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
        QVERIFY(test::holdsFor([&] { return m_started.size() == 2; }, 100));
        QCOMPARE(m_parked.size(), 2);
        QVERIFY(m_queue->waitingState(page(1)));
    }
};

ONDREL_TEST_MAIN(PageLoadQueueTest)
#include "tst_page_load_queue.moc"
