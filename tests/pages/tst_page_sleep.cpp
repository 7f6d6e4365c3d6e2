// Pages out of sight fall asleep on the real engine: frozen, then discarded, and whole again
// when shown; pages that would lose something stay awake.

#include "favorites/FavIconThread.h"
#include "host/QtWebEngine.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageSleepPolicy.h"
#include "pages/TabsMenu.h"
#include "support/PageAreaHarness.h"
#include "support/PageScripts.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/TestImages.h"

#include <QDir>
#include <QFileInfo>
#include <QTabBar>
#include <QTest>

#include <memory>
#include <optional>

using namespace ondrel;
using ondrel::test::pageScript;
using ondrel::test::TestHttpServer;

namespace {

constexpr qint64 kFreezeMs = 400;
constexpr qint64 kDiscardMs = 1500;

// A second of silence as 8-bit mono PCM: a sound the engine plays without any codec.
QByteArray silentWave() {
    const QByteArray samples(8000, char(0x80));
    QByteArray wave("RIFF");
    const auto le32 = [&wave](quint32 v) {
        for (int i = 0; i < 4; ++i) wave.append(char((v >> (8 * i)) & 0xFF));
    };
    const auto le16 = [&wave](quint16 v) {
        for (int i = 0; i < 2; ++i) wave.append(char((v >> (8 * i)) & 0xFF));
    };
    le32(36 + quint32(samples.size()));
    wave.append("WAVEfmt ");
    le32(16), le16(1), le16(1), le32(8000), le32(8000), le16(1), le16(8);
    wave.append("data");
    le32(quint32(samples.size()));
    return wave + samples;
}

}  // namespace

class PageSleepTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    std::optional<ondrel::test::PageAreaHarness> m_area;
    PageArea *m_pages = nullptr;
    std::unique_ptr<PageSleepPolicy> m_policy;

    QString url(const char *path) const { return m_server.url(QLatin1String(path)).toString(); }

    TkrWebBrowser *open(const char *path) {
        TkrWebBrowser *page = m_pages->OpenPage(url(path), true, LoadKind::Navigate, false);
        return m_area->waitIdle() ? page : nullptr;
    }

    PageSleep sleepOf(const TkrWebBrowser *page) const {
        const TPageRec *record = m_pages->model().recordOf(page);
        return record ? record->sleep : PageSleep::Awake;
    }

    int requestsFor(const QString &path) const { return m_server.requestCount(path); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        for (const char *name : {"a", "b", "c", "d", "e"})
            m_server.setPage(QLatin1Char('/') + QLatin1String(name),
                             QByteArray("<title>page ") + name + "</title><link rel=\"shortcut icon\" href=/red.png><p>" + name);
        m_server.setResponse(QStringLiteral("/red.png"), {200, "image/png", ondrel::test::solidImageBytes(16, Qt::red)});
        m_server.setPage(QStringLiteral("/form"), "<title>form</title><form action=/a><input id=field name=q></form>");
        m_server.setPage(QStringLiteral("/media"), "<title>media</title><audio id=sound src=/silence.wav loop autoplay muted>");
        m_server.setResponse(QStringLiteral("/silence.wav"), {200, "audio/wav", silentWave()});
    }

    void init() {
        m_area.emplace();
        // Real engine pages that fetch their site icons.
        m_pages = &m_area->start(
            {.services = {ondrel::test::sharedEngine().pageHostFactory(),
                          [](const QString &icon, const QString &, QObject *target) { TkrFaviconThread::Start(icon, target); }}});
        m_policy = std::make_unique<PageSleepPolicy>(m_pages->model(), [] {
            return PageSleepPolicy::Delays{kFreezeMs, kDiscardMs};
        });
    }

    void cleanup() {
        m_policy.reset();
        m_area.reset();
        m_pages = nullptr;
    }

    // A page out of sight is frozen, then discarded with its title, history and recovery state
    // kept; shown again it loads in place with its history. The page in view never sleeps.
    void pagesOutOfSightSleepAndComeBackWhole() {
        TkrWebBrowser *page = open("/a");
        QVERIFY(page);
        page->Navigate(url("/b"));
        QVERIFY(m_area->waitIdle());
        QTRY_COMPARE(page->LastTitle(), QStringLiteral("page b"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->FavIcon().isNull(), 30000);
        const QString stateAwake = page->SavePageState();
        TkrWebBrowser *front = open("/c");
        QVERIFY(front);

        QTRY_COMPARE_WITH_TIMEOUT(sleepOf(page), PageSleep::Frozen, 10000);
        QCOMPARE(page->Engine()->LifecycleState(), WebEngine::Lifecycle::Frozen);
        QTRY_COMPARE_WITH_TIMEOUT(sleepOf(page), PageSleep::Discarded, 10000);
        QCOMPARE(page->Engine()->LifecycleState(), WebEngine::Lifecycle::Discarded);
        QCOMPARE(sleepOf(front), PageSleep::Awake);
        QCOMPARE(front->Engine()->LifecycleState(), WebEngine::Lifecycle::Awake);

        // Asleep, nothing of it is lost: what the tab, the closed pages and recovery read.
        QCOMPARE(page->LastTitle(), QStringLiteral("page b"));
        QCOMPARE(m_pages->TabText(m_pages->IndexOf(page)), QStringLiteral("page b"));
        QCOMPARE(m_pages->pageUrl(m_pages->IndexOf(page)), url("/b"));
        QCOMPARE(page->SavePageState(), stateAwake);
        QVERIFY(!page->FavIcon().isNull());
        QCOMPARE(QColor(m_pages->tabBar()->tabIcon(m_pages->IndexOf(page)).pixmap(16, 16).toImage().pixel(8, 8)),
                 QColor(Qt::red));
        QVERIFY(m_pages->SessionText().contains(url("/b")));

        const int loadsBefore = requestsFor(QStringLiteral("/b"));
        m_pages->SetActivePage(m_pages->IndexOf(page));
        QTRY_COMPARE(sleepOf(page), PageSleep::Awake);
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(QStringLiteral("/b")), loadsBefore + 1, 20000);
        QVERIFY(m_area->waitIdle());
        QCOMPARE(pageScript(page, QStringLiteral("document.title")).toString(), QStringLiteral("page b"));
        QCOMPARE(page->Engine()->BackEntries().value(0).url, url("/a"));
        QVERIFY(page->CanGoBack());
        // The page put away now sleeps in turn; the one in view stays awake.
        QTRY_COMPARE_WITH_TIMEOUT(sleepOf(front), PageSleep::Frozen, 10000);
        QVERIFY(ondrel::test::holdsFor([&] { return sleepOf(page) == PageSleep::Awake; }, int(kDiscardMs)));
        page->TravelBack();
        QTRY_COMPARE(page->LastTitle(), QStringLiteral("page a"));
    }

    // Closed while discarded, a page goes to the closed pages with its history and comes back
    // from there whole.
    void aDiscardedPageClosesWithItsHistory() {
        TkrWebBrowser *page = open("/a");
        QVERIFY(page);
        page->Navigate(url("/d"));
        QVERIFY(m_area->waitIdle());
        QVERIFY(open("/c"));
        QTRY_COMPARE_WITH_TIMEOUT(sleepOf(page), PageSleep::Discarded, 15000);
        m_pages->ClosePageAt(m_pages->IndexOf(page), false);
        QCOMPARE(m_pages->closedPages().size(), 1);
        QCOMPARE(m_pages->closedPages().records().first().url, url("/d"));
        m_pages->ReopenLastClosed();
        QVERIFY(m_area->waitIdle());
        TkrWebBrowser *back = m_pages->ActivePageBrowser();
        QTRY_COMPARE(back->LastTitle(), QStringLiteral("page d"));
        QCOMPARE(back->Engine()->BackEntries().value(0).url, url("/a"));
    }

    // A page waiting to be shown has no engine page; the sleep rules leave it so (awake, as it
    // holds nothing to free), and shown it loads as any other page.
    void aPageWaitingToBeShownStaysUnmade() {
        m_area->settings().SetLoadPagesWhenShown(true);
        QCOMPARE(m_pages->OpenUrlList({url("/a"), url("/b")}), 2);
        QVERIFY(m_area->waitIdle());
        TkrWebBrowser *waiting = m_pages->BrowserAt(1);
        QVERIFY(!waiting->Engine()->PageMade());
        QVERIFY(ondrel::test::holdsFor([&] { return !waiting->Engine()->PageMade() && sleepOf(waiting) == PageSleep::Awake; },
                                       int(kDiscardMs * 2)));
        m_pages->SetActivePage(1);
        QVERIFY(m_area->waitIdle());
        QVERIFY(waiting->Engine()->PageMade());
        QTRY_COMPARE(waiting->LastTitle(), QStringLiteral("page b"));
    }

    // Saving a discarded page loads its document again and writes it.
    void aDiscardedPageIsSavedFromItsDocument() {
        TkrWebBrowser *page = open("/e");
        QVERIFY(page);
        QVERIFY(open("/c"));
        QTRY_COMPARE_WITH_TIMEOUT(sleepOf(page), PageSleep::Discarded, 15000);
        const QString path = m_area->filePath(QStringLiteral("saved.htm"));
        std::optional<bool> saved;
        page->Engine()->SaveDocument(path, WebEngine::SaveFormat::HtmlOnly, [&saved](bool ok) { saved = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(saved.has_value(), 30000);
        QVERIFY(*saved);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("page e"));
    }

    // A sleeping page's tab and Tabs-menu entry are faded; kept awake, the page wakes where it
    // is and looks as before.
    void asleepPagesLookSo() {
        TkrWebBrowser *page = open("/a");
        QVERIFY(page);
        QVERIFY(open("/c"));
        QTRY_COMPARE_WITH_TIMEOUT(sleepOf(page), PageSleep::Discarded, 15000);
        const int index = m_pages->IndexOf(page);
        QTabBar *bar = m_pages->tabBar();
        const auto tabPicture = [&] { return bar->grab(bar->tabRect(index)).toImage(); };
        const QImage asleep = tabPicture();
        auto *menu = qobject_cast<TkrTabsMenu *>(m_pages->tabsMenu());
        QVERIFY(menu);
        const auto menuEntryAsleep = [&] {
            QMetaObject::invokeMethod(menu, "aboutToShow");
            const TkrTabsMenu::EntryLook *look = menu->entryLook(menu->actions().value(index));
            return look && look->asleep;
        };
        QVERIFY(menuEntryAsleep());
        if (const QByteArray shots = qgetenv("ONDREL_TEST_SHOTS"); !shots.isEmpty()) {
            m_area->window().grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/sleeping-tab.png"));
            menu->popup(bar->mapToGlobal(QPoint(0, bar->height())));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            menu->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/sleeping-tabs-menu.png"));
            menu->hide();
        }

        m_policy->setKeepAwake(index, true);
        QTRY_COMPARE(sleepOf(page), PageSleep::Awake);
        QVERIFY(m_area->waitIdle());
        QTRY_COMPARE(page->LastTitle(), QStringLiteral("page a"));
        QTRY_VERIFY(tabPicture() != asleep);
        QVERIFY(!menuEntryAsleep());
    }

    void pagesThatWouldLoseSomethingStayAwake_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("setUp");  // what is done to the page before it is put away
        QTest::newRow("form input not sent") << "/form"
                                             << "type";
        QTest::newRow("media playing") << "/media"
                                       << "play";
        QTest::newRow("kept awake by the person") << "/a"
                                                  << "keep";
        QTest::newRow("refreshing by itself") << "/a"
                                              << "refresh";
    }

    // Beside a plain page that sleeps, the page that would lose something stays awake.
    void pagesThatWouldLoseSomethingStayAwake() {
        QFETCH(QString, path);
        QFETCH(QString, setUp);
        TkrWebBrowser *plain = open("/b");
        QVERIFY(plain);
        TkrWebBrowser *page = m_pages->OpenPage(m_server.url(path).toString(), true, LoadKind::Navigate, false);
        QVERIFY(m_area->waitIdle());
        if (setUp == u"type") {
            // What typing leaves: a value the form has not sent.
            QVERIFY(pageScript(page, QStringLiteral("var f = document.getElementById('field'); f.focus(); f.value = 'draft';"
                                                    " f.dispatchEvent(new Event('input')); true"))
                        .toBool());
        } else if (setUp == u"play") {
            QTRY_VERIFY_WITH_TIMEOUT(!pageScript(page, QStringLiteral("document.getElementById('sound').paused")).toBool(),
                                     10000);
        } else if (setUp == u"keep") {
            m_policy->setKeepAwake(m_pages->IndexOf(page), true);
            QVERIFY(m_pages->model().recordOf(page)->keepAwake);
        } else {
            page->SetAutoRefreshInterval(60000);
        }
        QVERIFY(open("/c"));
        QTRY_COMPARE_WITH_TIMEOUT(sleepOf(plain), PageSleep::Discarded, 15000);
        QVERIFY(ondrel::test::holdsFor([&] { return sleepOf(page) == PageSleep::Awake; }, int(kDiscardMs)));
        QCOMPARE(page->Engine()->LifecycleState(), WebEngine::Lifecycle::Awake);
        if (setUp == u"type")
            QCOMPARE(pageScript(page, QStringLiteral("document.getElementById('field').value")).toString(),
                     QStringLiteral("draft"));
        if (setUp == u"keep") {
            // Let go again, it sleeps like any other.
            m_policy->setKeepAwake(m_pages->IndexOf(page), false);
            QTRY_COMPARE_WITH_TIMEOUT(sleepOf(page), PageSleep::Discarded, 15000);
        }
    }
};

ONDREL_TEST_MAIN(PageSleepTest)
#include "tst_page_sleep.moc"
