// The engine's page is made when first needed, on the real engine: what a page that never
// loaded is asked does not make it, what is set for it reaches the page once made, and the
// page's view takes the place of the stand-in in its host.

#include "HostTestSupport.h"
#include "host/PageState.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <functional>

using namespace ondrel;
using ondrel::test::navigateAndWait;
using ondrel::test::TestHttpServer;

namespace {

using Question = std::function<void(TkrWebBrowser &)>;

// qobject_cast gives null if the host runs another kind of engine. These tests use the real one.
QtWebEngine *engineOf(TkrWebBrowser &host) { return qobject_cast<QtWebEngine *>(host.Engine()); }

}  // namespace

// Lets std::function rows be stored in a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(Question)

class HostEnginePageTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/a"), "<title>Page A</title><p>A");
        m_server.setPage(QStringLiteral("/b"), "<title>Page B</title><p>B");
    }

    // What the program asks of every page (its address and history for the session, its
    // state for the sleep rules, the commands of the window) finds no document and leaves the
    // engine's page unmade.
    void questionsLeaveThePageUnmade_data() {
        // Each row is run against a shown host that never loaded anything. A failed QVERIFY inside
        // a row returns only from the lambda, but still marks the test failed.
        QTest::addColumn<Question>("question");
        QTest::newRow("address, title and document") << Question([](TkrWebBrowser &host) {
            QVERIFY(host.LocationURL().isEmpty());
            QVERIFY(host.CurrentURL().isEmpty());
            QVERIFY(host.Engine()->LocationName().isEmpty());
            QVERIFY(!host.HasDocument());
            QVERIFY(!host.Busy());
        });
        QTest::newRow("history and travel") << Question([](TkrWebBrowser &host) {
            QVERIFY(host.Engine()->BackEntries().isEmpty());
            QVERIFY(host.Engine()->ForwardEntries().isEmpty());
            QVERIFY(!host.TravelBy(-1));
            bool ok = true;
            // With no page, there is no state to save, so ok is set to false.
            host.SavePageState(&ok);
            QVERIFY(!ok);
        });
        QTest::newRow("refresh and stop") << Question([](TkrWebBrowser &host) {
            // These only have to return without making the page; PageMade is checked after the row
            // runs.
            host.Refresh();
            host.Refresh2(3);
            host.Stop();
        });
        QTest::newRow("sleep rules") << Question([](TkrWebBrowser &host) {
            WebEngine *engine = host.Engine();
            // With no page, both state and limit read Awake, and a request to discard is refused.
            QCOMPARE(engine->LifecycleState(), WebEngine::Lifecycle::Awake);
            QCOMPARE(engine->LifecycleLimit(), WebEngine::Lifecycle::Awake);
            QVERIFY(!engine->SetLifecycleState(WebEngine::Lifecycle::Discarded));
            QVERIFY(!engine->HoldsEngineForQuestion());
            std::optional<PageActivity> activity;
            // The answer is checked at once, without waiting, so it must arrive before
            // QueryActivity returns. FindText and LinkAt below are checked the same way.
            // QueryDocument and RunIsolatedScript may answer later.
            engine->QueryActivity([&activity](const PageActivity &answer) { activity = answer; });
            QVERIFY(activity && !activity->unsentInput && !activity->playingMedia);
        });
        QTest::newRow("document questions") << Question([](TkrWebBrowser &host) {
            WebEngine *engine = host.Engine();
            std::optional<DocumentSnapshot> snapshot;
            engine->QueryDocument([&snapshot](const DocumentSnapshot &answer) { snapshot = answer; });
            QTRY_VERIFY(snapshot);
            QVERIFY(!snapshot->valid);
            std::optional<QVariant> result;
            engine->RunIsolatedScript(QStringLiteral("1 + 1"), [&result](const QVariant &answer) { result = answer; });
            QTRY_VERIFY(result);
            QVERIFY(!result->isValid());
            std::optional<FindMatches> found;
            engine->FindText(QStringLiteral("A"), false, [&found](const FindMatches &matches) { found = matches; });
            QVERIFY(found && found->count == 0);
            engine->StopFinding();
            std::optional<QUrl> link;
            engine->LinkAt(QPoint(5, 5), [&link](const QUrl &at) { link = at; });
            QVERIFY(link && link->isEmpty());
            QCOMPARE(engine->CertificateErrorShown(), 0);
        });
        QTest::newRow("edit commands and saving") << Question([](TkrWebBrowser &host) {
            // Copy, select all and save as each return QVariant(false) when there is no page.
            for (const int command : {WebEngine::CmdCopy, WebEngine::CmdSelectAll, WebEngine::CmdSaveAs})
                QCOMPARE(host.ExecWB(command, 0), QVariant(false));
            std::optional<bool> saved;
            // Saving reports failure at once, and the file is never created.
            host.Engine()->SaveDocument(QDir::temp().filePath(QStringLiteral("never-written.html")),
                                        WebEngine::SaveFormat::HtmlOnly, [&saved](bool done) { saved = done; });
            QVERIFY(saved && !*saved);
            QVERIFY(!QFileInfo::exists(QDir::temp().filePath(QStringLiteral("never-written.html"))));
            QVERIFY(!host.PrintPage(QtWebEngine::printer()));
        });
    }
    void questionsLeaveThePageUnmade() {
        QFETCH(Question, question);
        // MadeCount counts engine pages made in the whole process. The before/after compare
        // therefore needs the host below to be the only one making pages meanwhile.
        const int madeBefore = QtWebEngine::MadeCount();
        TkrWebBrowser host;
        host.resize(400, 300);
        host.show();
        QVERIFY(!host.Engine()->PageMade());
        question(host);
        QVERIFY(!host.Engine()->PageMade());
        QCOMPARE(QtWebEngine::MadeCount(), madeBefore);
        // Until a page exists, the host shows a widget whose object name is pageStandIn.
        QCOMPARE(host.Engine()->widget()->objectName(), QStringLiteral("pageStandIn"));
        // The page comes with the first load, and loads as any other.
        QVERIFY(navigateAndWait(host, m_server.url(QStringLiteral("/a"))));
        QVERIFY(host.Engine()->PageMade());
        QCOMPARE(QtWebEngine::MadeCount(), madeBefore + 1);
        QTRY_COMPARE(host.LastTitle(), QStringLiteral("Page A"));
    }

    // Switches, sizes and the sound set while no page exists are the page's once it is made.
    void whatWasSetReachesThePage() {
        TkrWebBrowser host;
        // These options turn image loading on and scripts off. They are checked against the page's
        // settings after the load.
        host.SetDownloadOptions({DL_DLIMAGES, DL_NO_SCRIPTS});
        host.SetZoom(150);
        host.SetTextSize(4);
        host.Engine()->SetDefaultCharset(QStringLiteral("windows-1251"));
        host.Engine()->SetFocusOnNavigation(false);
        host.Engine()->SetBackgroundSound(false);
        QVERIFY(!host.Engine()->PageMade());
        // Before the page exists, Zoom and TextSize read back the stored values.
        QCOMPARE(host.Zoom(), 150);
        QCOMPARE(host.TextSize(), 4);

        QVERIFY(navigateAndWait(host, m_server.url(QStringLiteral("/a"))));
        QWebEnginePage *page = engineOf(host)->page();
        QWebEngineSettings *settings = page->settings();
        QVERIFY(!settings->testAttribute(QWebEngineSettings::JavascriptEnabled));
        QVERIFY(settings->testAttribute(QWebEngineSettings::AutoLoadImages));
        QVERIFY(!settings->testAttribute(QWebEngineSettings::FocusOnNavigationEnabled));
        QCOMPARE(settings->defaultTextEncoding(), QStringLiteral("windows-1251"));
        // Text size 4 maps to a default font size of 24.
        QCOMPARE(settings->fontSize(QWebEngineSettings::DefaultFontSize), 24);
        // The zoom is a percentage: 150 becomes a factor of 1.5.
        QCOMPARE(page->zoomFactor(), 1.5);
        // SetBackgroundSound(false) shows up as a muted page.
        QVERIFY(page->isAudioMuted());
        QCOMPARE(host.TextSize(), 4);
        // The program's own scripts are in the page as in any other.
        QCOMPARE(ondrel::test::programScript(host, QStringLiteral("document.title")).toString(), QStringLiteral("Page A"));
    }

    // A page restored from its saved state makes the engine's page with the whole history.
    void aSavedStateMakesThePageWithItsHistory() {
        TkrWebBrowser host;
        PageStateDocument state;
        // The saved state is B as the current page, with A as its only back entry.
        state.current = {m_server.url(QStringLiteral("/b")).toString(), QStringLiteral("Page B")};
        state.back = {{m_server.url(QStringLiteral("/a")).toString(), QStringLiteral("Page A")}};
        QSignalSpy completed(host.Engine(), &WebEngine::DocumentComplete);
        // Opening a saved state makes the page at once, without waiting for a load.
        QVERIFY(host.OpenPageState(WritePageState(state)));
        QVERIFY(host.Engine()->PageMade());
        QTRY_VERIFY_WITH_TIMEOUT(ondrel::test::topDocumentCompleted(completed), 30000);
        // The back history rebuilt in the page equals the saved one.
        QCOMPARE(host.Engine()->BackEntries(), state.back);
        QVERIFY(host.TravelBack());
        QTRY_COMPARE_WITH_TIMEOUT(host.LastTitle(), QStringLiteral("Page A"), 30000);
    }

    // The view takes the stand-in's place in the host: its slot in the layout, the focus proxy,
    // the input focus, and its visibility (hidden while the host is hidden).
    void theViewTakesTheStandInsPlace_data() {
        QTest::addColumn<bool>("hostShown");
        QTest::newRow("shown, with the focus") << true;
        QTest::newRow("hidden") << false;
    }
    void theViewTakesTheStandInsPlace() {
        QFETCH(bool, hostShown);
        // The host sits in a layout inside a real window. hostShown decides whether the host
        // itself is visible when the window shows.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *host = new TkrWebBrowser(&window);
        layout->addWidget(host);
        window.resize(500, 400);
        host->setVisible(hostShown);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<QWidget> standIn = host->Engine()->widget();
        QCOMPARE(host->focusProxy(), standIn.data());
        if (hostShown) {
            window.activateWindow();
            host->setFocus();
            QTRY_VERIFY(standIn->hasFocus());
        }

        // Navigate swaps the widgets at once: right after the call, the engine's widget is already
        // a QWebEngineView.
        host->Navigate(m_server.url(QStringLiteral("/a")).toString());
        auto *view = qobject_cast<QWebEngineView *>(host->Engine()->widget());
        QVERIFY(view);
        QCOMPARE(view, engineOf(*host)->view());
        QCOMPARE(view->parentWidget(), host);
        QVERIFY(host->layout()->indexOf(view) >= 0);
        QVERIFY(host->layout()->indexOf(standIn) < 0);
        QCOMPARE(host->focusProxy(), view);
        // The view follows the host's visibility. isHidden is false, so it will appear when the
        // host is shown.
        QCOMPARE(view->isVisible(), hostShown);
        QCOMPARE(view->isHidden(), false);
        // The focus may sit on the view or on a widget inside it.
        if (hostShown) QTRY_VERIFY(view->hasFocus() || view->isAncestorOf(QApplication::focusWidget()));
        QTRY_VERIFY(!standIn);  // it goes from the event loop
        QTRY_COMPARE_WITH_TIMEOUT(host->LastTitle(), QStringLiteral("Page A"), 30000);
        if (!hostShown) {
            host->show();
            QVERIFY(view->isVisible());
        }
        // Through the layout, the view fills the host's width.
        QTRY_COMPARE(view->width(), host->width());
    }
};

ONDREL_TEST_MAIN(HostEnginePageTest)
#include "tst_host_engine_page.moc"
