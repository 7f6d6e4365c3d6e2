// The engine's events reach the host from the real engine, with pages from a loopback server;
// the host's owner sets and clears them all at once (on a fake engine).

#include "HostTestSupport.h"
#include "support/FakeEngine.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QTcpServer>
#include <QWebEngineView>

using namespace ondrel;
using ondrel::test::CannedResponse;
using ondrel::test::FakeEngine;
using ondrel::test::navigateAndWait;
using ondrel::test::pageScript;
using ondrel::test::TestHttpServer;

namespace {

// Every event of the host, each adding its name to the list when it is reported.
HostEvents recordingEvents(QStringList &seen) {
    // Every handler of HostEvents is set and appends its fixed name. note captures seen by
    // reference, so the list must outlive these handlers on the host.
    HostEvents events;
    const auto note = [&seen](const char *name) { seen << QLatin1String(name); };
    events.OnBeforeNavigate2 = [note](TZTBaseWB *, BeforeNavigateEvent &) { note("before navigate"); };
    events.OnNewWindow3 = [note](TZTBaseWB *, NewWindowEvent &) { note("new window"); };
    events.OnNavigateComplete2 = [note](TZTBaseWB *, const QString &) { note("navigate complete"); };
    events.OnDocumentComplete = [note](TZTBaseWB *, bool, const QString &) { note("document complete"); };
    events.OnNavigateError = [note](TZTBaseWB *, NavigateErrorEvent &) { note("navigate error"); };
    events.OnTitleChange = [note](TZTBaseWB *, const QString &) { note("title"); };
    events.OnStatusTextChange = [note](TZTBaseWB *, const QString &) { note("status text"); };
    events.OnProgressChange = [note](TZTBaseWB *, int, int) { note("progress"); };
    events.OnCommandStateChange = [note](TZTBaseWB *, int, bool) { note("command state"); };
    events.OnDownloadBegin = [note](TZTBaseWB *) { note("download begin"); };
    events.OnDownloadComplete = [note](TZTBaseWB *) { note("download complete"); };
    events.OnSetSecureLockIcon = [note](TZTBaseWB *, int) { note("lock"); };
    events.OnPrivacyImpactedStateChange = [note](TZTBaseWB *, bool) { note("privacy"); };
    events.OnWindowClosing = [note](TZTBaseWB *, bool, bool &) { note("window closing"); };
    events.OnWindowSetLeft = [note](TZTBaseWB *, int) { note("set left"); };
    events.OnWindowSetTop = [note](TZTBaseWB *, int) { note("set top"); };
    events.OnWindowSetWidth = [note](TZTBaseWB *, int) { note("set width"); };
    events.OnWindowSetHeight = [note](TZTBaseWB *, int) { note("set height"); };
    events.OnWindowMoveTo = [note](TZTBaseWB *, int, int) { note("move to"); };
    events.OnWindowMoveBy = [note](TZTBaseWB *, int, int) { note("move by"); };
    events.OnWindowResizeTo = [note](TZTBaseWB *, int, int) { note("resize to"); };
    events.OnWindowResizeBy = [note](TZTBaseWB *, int, int) { note("resize by"); };
    events.OnFullScreen = [note](TZTBaseWB *, bool, bool &) { note("full screen"); };
    // Refusing keeps the host open when reportEverything calls host.close().
    events.OnCloseQuery = [note](TZTCustomWB *) {
        note("close query");
        return false;
    };
    events.OnScriptError = [note](TZTCustomWB *, const QString &, int, const QString &) { note("script error"); };
    events.OnRSSFeedDiscovery = [note](TZTAdvBrowser *, bool) { note("feed discovery"); };
    events.OnFavIconChanged = [note](TZTAdvBrowser *, const QIcon &) { note("site icon"); };
    return events;
}

// Makes the fake engine report each of its events once, and the host its close question and
// a site icon.
void reportEverything(TkrWebBrowser &host, FakeEngine &engine) {
    // Emits each fake-engine signal once. kEveryEvent must list the names in exactly this order.
    BeforeNavigateEvent before;
    before.url = QUrl(QStringLiteral("http://a.test/"));
    Q_EMIT engine.BeforeNavigate2(&before);
    NewWindowEvent newWindow;
    Q_EMIT engine.NewWindow3(&newWindow);
    Q_EMIT engine.NavigateComplete2(QStringLiteral("http://a.test/"));
    // The fake's location is set to the completed address before the top DocumentComplete is
    // emitted.
    engine.location = QStringLiteral("http://a.test/");
    Q_EMIT engine.DocumentComplete(true, engine.location);
    NavigateErrorEvent error;
    Q_EMIT engine.NavigateError(&error);
    Q_EMIT engine.TitleChange(QStringLiteral("A"));
    Q_EMIT engine.StatusTextChange(QStringLiteral("text"));
    Q_EMIT engine.ProgressChange(50, 100);
    Q_EMIT engine.CommandStateChange(WebEngine::CommandBack, true);
    Q_EMIT engine.DownloadBegin();
    Q_EMIT engine.DownloadComplete();
    Q_EMIT engine.SetSecureLockIcon(WebEngine::LockUnsecure);
    Q_EMIT engine.PrivacyImpactedStateChange(true);
    // cancel and accept are left false; only the report is under test.
    bool cancel = false;
    Q_EMIT engine.WindowClosing(false, &cancel);
    Q_EMIT engine.WindowSetLeft(1);
    Q_EMIT engine.WindowSetTop(2);
    Q_EMIT engine.WindowSetWidth(3);
    Q_EMIT engine.WindowSetHeight(4);
    Q_EMIT engine.WindowMoveTo(1, 2);
    Q_EMIT engine.WindowMoveBy(1, 2);
    Q_EMIT engine.WindowResizeTo(1, 2);
    Q_EMIT engine.WindowResizeBy(1, 2);
    bool accept = false;
    Q_EMIT engine.FullScreenRequested(true, &accept);
    // Closing the host asks OnCloseQuery, which adds "close query".
    host.close();
    Q_EMIT engine.ScriptError(QStringLiteral("error"), 1, QStringLiteral("source"));
    // Even an empty image for the host's current icon address produces a "site icon" report.
    host.FavIconReply(QImage(), host.FavIconURL());
}

// The 27 names in the order reportEverything produces them. No feed signal is emitted, but "feed
// discovery" comes right after "before navigate", so the host reports it while handling
// BeforeNavigate2.
const QStringList kEveryEvent{
    "before navigate", "feed discovery", "new window",    "navigate complete", "document complete", "navigate error", "title",
    "status text",     "progress",       "command state", "download begin",    "download complete", "lock",           "privacy",
    "window closing",  "set left",       "set top",       "set width",         "set height",        "move to",        "move by",
    "resize to",       "resize by",      "full screen",   "close query",       "script error",      "site icon"};

}  // namespace

class HostEventsTest : public QObject {
    Q_OBJECT
private:
    TestHttpServer m_server;

    QUrl url(const QString &path) const { return m_server.url(path); }

private Q_SLOTS:
    // The owner's events arrive together, go together, and a new set replaces the whole old one.
    void eventsAreSetAndClearedAsOne() {
        // The host runs on the fake engine so that every signal can be emitted by hand.
        auto *engine = new FakeEngine;
        TkrWebBrowser host(nullptr, engine);
        QStringList seen;
        host.SetEvents(recordingEvents(seen));
        reportEverything(host, *engine);
        // Comparing whole lists checks that each event arrived exactly once, and in order.
        QCOMPARE(seen, kEveryEvent);

        seen.clear();
        // One call removes all 27 handlers.
        host.ClearEvents();
        reportEverything(host, *engine);
        QCOMPARE(seen, QStringList());

        HostEvents titleOnly;
        titleOnly.OnTitleChange = [&seen](TZTBaseWB *, const QString &title) { seen << title; };
        // The second SetEvents replaces the whole first set. Only the title handler remains, and
        // it records the title "A".
        host.SetEvents(recordingEvents(seen));
        host.SetEvents(titleOnly);
        reportEverything(host, *engine);
        QCOMPARE(seen, QStringList{QStringLiteral("A")});
    }

    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/a.html"), "<html><head><title>Page A</title></head><body>A</body></html>");
        m_server.setPage(QStringLiteral("/b.html"), "<html><head><title>Page B</title></head><body>B</body></html>");
        // The link fills a 400x300 block at the page's corner, so pointer moves to (100,100) or
        // (50,50) land on it.
        m_server.setPage(QStringLiteral("/link.html"),
                         "<html><head><title>Link</title></head><body style='margin:0'>"
                         "<a href='/b.html' style='display:block;width:400px;height:300px'>Hover me</a></body></html>");
        m_server.setPage(QStringLiteral("/allowed"), "<html><head><title>Allowed</title></head><body>ok</body></html>");
        m_server.setPage(QStringLiteral("/blocked"), "<html><head><title>Blocked</title></head><body>no</body></html>");
        m_server.setResponse(QStringLiteral("/missing"), {404, "text/html", "<html><body>gone</body></html>"});
        m_server.setPage(QStringLiteral("/frames.html"),
                         "<html><head><title>Frames</title></head><body>"
                         "<iframe src='/a.html'></iframe><iframe src='/b.html'></iframe></body></html>");
        // The first script throws; the second sets the title only if scripts keep running after
        // the error.
        m_server.setPage(QStringLiteral("/error.html"),
                         "<html><head><title>start</title><script>undefinedFunction();</script>"
                         "<script>document.title = 'second script ran';</script></head><body></body></html>");
        m_server.setPage(QStringLiteral("/form.html"),
                         "<html><head><title>Form</title></head><body><form action='/submitted' method='get'>"
                         "<input id='q' name='q' autofocus></form></body></html>");
        m_server.setPage(QStringLiteral("/submitted"), "<html><head><title>Submitted</title></head><body></body></html>");
        // The page opens /popup.html from script while loading, not from a user action.
        m_server.setPage(QStringLiteral("/opener.html"),
                         "<html><head><title>Opener</title></head><body>"
                         "<script>window.open('/popup.html', 'pop', 'width=300,height=200');</script></body></html>");
        m_server.setPage(QStringLiteral("/popup.html"),
                         "<html><head><title>Popup</title></head><body>"
                         "<script>function go() { window.moveTo(40, 50); window.resizeTo(320, 240); }"
                         "</script></body></html>");
    }

    void titleProgressAndCompletion() {
        TkrWebBrowser host;
        host.resize(800, 600);
        host.show();
        QStringList titles;
        QList<int> progress;
        int topCompletions = 0;
        host.OnTitleChange = [&](TZTBaseWB *, const QString &t) { titles << t; };
        host.OnProgressChange = [&](TZTBaseWB *, int p, int) { progress << p; };
        host.OnDocumentComplete = [&](TZTBaseWB *, bool top, const QString &) { topCompletions += top ? 1 : 0; };
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/a.html"))));
        QTRY_COMPARE_WITH_TIMEOUT(host.LastTitle(), QStringLiteral("Page A"), 20000);
        QVERIFY(titles.contains(QStringLiteral("Page A")));
        QCOMPARE(topCompletions, 1);
        // Progress reports -1 last, at the end of the load, while Progress() reads 100.
        QCOMPARE(progress.last(), -1);
        QCOMPARE(host.Progress(), 100);
        QCOMPARE(host.LocationURL(), url(QStringLiteral("/a.html")).toString());
        QCOMPARE(host.CurrentURL(), url(QStringLiteral("/a.html")).toString());
        // A plain http page reports the unsecure lock state.
        QCOMPARE(host.SecureLockIcon(), int(WebEngine::LockUnsecure));
        QVERIFY(!host.Busy());
    }

    void commandStateFollowsHistory() {
        TkrWebBrowser host;
        QList<QPair<int, bool>> states;
        host.OnCommandStateChange = [&](TZTBaseWB *, int c, bool e) { states.append({c, e}); };
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/a.html"))));
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/b.html"))));
        QTRY_VERIFY_WITH_TIMEOUT(host.CanGoBack(), 20000);
        QVERIFY(!host.CanGoForward());
        QVERIFY(states.contains(qMakePair(int(WebEngine::CommandBack), true)));
        // The spy is attached before travelling so it can catch the completion below.
        QSignalSpy done(host.Engine(), &WebEngine::DocumentComplete);
        QVERIFY(host.TravelBack());
        QTRY_VERIFY_WITH_TIMEOUT(host.CanGoForward(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(host.LocationURL(), url(QStringLiteral("/a.html")).toString(), 20000);
        QVERIFY(states.contains(qMakePair(int(WebEngine::CommandForward), true)));
        // Back is not possible here: nothing happens and the answer is true.
        QTRY_VERIFY_WITH_TIMEOUT(!host.CanGoBack(), 20000);
        // The spy is emptied only after the back load completes. Any completion seen later then
        // comes from the second TravelBack.
        QTRY_VERIFY_WITH_TIMEOUT(ondrel::test::topDocumentCompleted(done), 20000);
        done.clear();
        QVERIFY(host.TravelBack());
        // For 500 there is no completion, and the address stays /a.html.
        QVERIFY(ondrel::test::holdsFor(
            [&] { return done.isEmpty() && host.LocationURL() == url(QStringLiteral("/a.html")).toString(); }, 500));
    }

    void frameCompletionsAreReported() {
        TkrWebBrowser host;
        QStringList frames, frameNavigations;
        host.OnDocumentComplete = [&](TZTBaseWB *, bool top, const QString &u) {
            if (!top) frames << u;
        };
        host.OnBeforeNavigate2 = [&](TZTBaseWB *, BeforeNavigateEvent &e) {
            // Only frame navigations are kept, one for each of the two iframes.
            if (!e.topLevel) frameNavigations << e.url.toString();
        };
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/frames.html"))));
        QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 2, 20000);
        QCOMPARE(frameNavigations.size(), 2);
        QVERIFY(frameNavigations.contains(url(QStringLiteral("/a.html")).toString()));
        // Frame navigations leave the page's pending address alone.
        QCOMPARE(host.PendingAddress(), url(QStringLiteral("/frames.html")).toString());
        QVERIFY(frames.contains(url(QStringLiteral("/a.html")).toString()));
        QVERIFY(frames.contains(url(QStringLiteral("/b.html")).toString()));
    }

    void navigateErrorCarriesStatus() {
        TkrWebBrowser host;
        QList<int> codes;
        QStringList urls;
        host.OnNavigateError = [&](TZTBaseWB *, NavigateErrorEvent &e) {
            codes << e.statusCode;
            urls << e.url.toString();
        };
        // A 404 still ends the load, and the status code goes to OnNavigateError.
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/missing"))));
        QTRY_COMPARE_WITH_TIMEOUT(codes.size(), 1, 20000);
        QCOMPARE(codes.first(), 404);
        QCOMPARE(urls.first(), url(QStringLiteral("/missing")).toString());

        // A refused connection gives the engine's network error code.
        QTcpServer closed;
        // Listening and then closing gives a loopback port that nothing answers, so the connection
        // is refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QUrl dead(QStringLiteral("http://127.0.0.1:%1/x").arg(closed.serverPort()));
        closed.close();
        QVERIFY(navigateAndWait(host, dead));
        QTRY_COMPARE_WITH_TIMEOUT(codes.size(), 2, 20000);
        // Network failures report a negative code, unlike the HTTP status above.
        QVERIFY(codes.last() < 0);
    }

    void beforeNavigateCancelAndRestart() {
        TkrWebBrowser host;
        QList<QUrl> seen;
        host.OnBeforeNavigate2 = [&](TZTBaseWB *wb, BeforeNavigateEvent &e) {
            seen << e.url;
            // Only top-level loads of /blocked are stopped; the same args are reused to start
            // /allowed.
            if (e.topLevel && e.url.path() == u"/blocked") {
                e.cancel = true;
                wb->Navigate2(url(QStringLiteral("/allowed")).toString(), e.args);
            }
        };
        m_server.clearLog();
        NavigateArgs args;
        args.postData = "field=value";
        // This header must arrive at the server under the restarted load.
        args.headers = QStringLiteral("X-Ondrel-Test: kept\r\n");
        QSignalSpy done(host.Engine(), &WebEngine::DocumentComplete);
        host.Navigate(url(QStringLiteral("/blocked")).toString(), args);
        QTRY_COMPARE_WITH_TIMEOUT(host.LastTitle(), QStringLiteral("Allowed"), 30000);
        // The cancelled load never reached the server.
        QVERIFY(!m_server.wasRequested(QStringLiteral("/blocked")));
        QCOMPARE(m_server.requestCount(QStringLiteral("/allowed")), 1);
        ondrel::test::LoggedRequest request;
        // requestCount is 1 above, so this picks the only /allowed request.
        for (const auto &r : m_server.requests())
            if (r.path == u"/allowed") request = r;
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.body, QByteArray("field=value"));
        // The logged request has header names in lower case.
        QCOMPARE(request.headers.value("x-ondrel-test"), QByteArray("kept"));
        QCOMPARE(seen.first().path(), QStringLiteral("/blocked"));
        QVERIFY(seen.contains(url(QStringLiteral("/allowed"))));
        // After the restart, the pending address is /allowed, not /blocked.
        QCOMPARE(host.PendingAddress(), url(QStringLiteral("/allowed")).toString());
    }

    void scriptErrorShowsNothingAndLaterScriptsRun() {
        TkrWebBrowser host;
        host.show();
        QStringList errors;
        host.OnScriptError = [&](TZTCustomWB *, const QString &m, int, const QString &) { errors << m; };
        // ShowScriptError is off by default, so errors go only to OnScriptError.
        QVERIFY(!host.ShowScriptError());
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/error.html"))));
        QTRY_COMPARE_WITH_TIMEOUT(host.LastTitle(), QStringLiteral("second script ran"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 20000);
        QVERIFY2(errors.first().contains(QStringLiteral("undefinedFunction")), qPrintable(errors.join(QLatin1Char('|'))));
        // No visible modal window appeared for the error.
        for (QWidget *w : QApplication::topLevelWidgets()) QVERIFY2(!(w->isVisible() && w->isModal()), "a dialog appeared");
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void enterSubmitsFormDespiteShortcut() {
        QMainWindow window;
        auto *host = new TkrWebBrowser(&window);
        window.setCentralWidget(host);
        int shortcutFired = 0;
        QAction enterAction(QStringLiteral("Go"), &window);
        // A window-wide Return shortcut competes with the page for the key.
        enterAction.setShortcut(QKeySequence(Qt::Key_Return));
        enterAction.setShortcutContext(Qt::WindowShortcut);
        window.addAction(&enterAction);
        connect(&enterAction, &QAction::triggered, this, [&] { ++shortcutFired; });
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        m_server.clearLog();
        QVERIFY(navigateAndWait(*host, url(QStringLiteral("/form.html"))));
        pageScript(*host, QStringLiteral("var q = document.getElementById('q'); q.focus(); q.value = 'hello'; true"));
        auto *view = qobject_cast<QtWebEngine *>(host->Engine())->view();
        view->setFocus();
        // The view's focus proxy exists only once the page is up, so the test waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(view->focusProxy() != nullptr, 20000);
        QWidget *target = view->focusProxy();
        QTRY_VERIFY_WITH_TIMEOUT(pageScript(*host, QStringLiteral("document.activeElement.id")).toString() == u"q", 20000);
        // The key goes to the proxy, the widget that takes the view's input.
        QTest::keyClick(target, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(host->LastTitle(), QStringLiteral("Submitted"), 30000);
        QVERIFY(m_server.wasRequested(QStringLiteral("/submitted")));
        for (const auto &r : m_server.requests())
            if (r.path == u"/submitted") QCOMPARE(r.target, QStringLiteral("/submitted?q=hello"));
        // The page took Return, and the window's shortcut never fired.
        QCOMPARE(shortcutFired, 0);
    }

    void newWindowCloseAndMoveRequests() {
        TkrWebBrowser opener;
        std::unique_ptr<TkrWebBrowser> popup;
        QList<NewWindowEvent> requests;
        opener.OnNewWindow3 = [&](TZTBaseWB *, NewWindowEvent &e) {
            requests.append(e);
            // The handler makes the popup host and gives its engine as openIn. unique_ptr keeps
            // the popup alive after the lambda returns.
            popup = std::make_unique<TkrWebBrowser>();
            e.openIn = popup->Engine();
        };
        QVERIFY(navigateAndWait(opener, url(QStringLiteral("/opener.html"))));
        QTRY_VERIFY_WITH_TIMEOUT(popup != nullptr, 20000);
        QCOMPARE(requests.first().url, url(QStringLiteral("/popup.html")));
        // The window was opened by script during the load, not by the user.
        QVERIFY(!requests.first().userInitiated);
        QTRY_COMPARE_WITH_TIMEOUT(popup->LastTitle(), QStringLiteral("Popup"), 30000);

        QList<int> left, top, width, height;
        popup->OnWindowSetLeft = [&](TZTBaseWB *, int v) { left << v; };
        popup->OnWindowSetTop = [&](TZTBaseWB *, int v) { top << v; };
        popup->OnWindowSetWidth = [&](TZTBaseWB *, int v) { width << v; };
        popup->OnWindowSetHeight = [&](TZTBaseWB *, int v) { height << v; };
        pageScript(*popup, QStringLiteral("go(); true"));
        QTRY_VERIFY_WITH_TIMEOUT(!left.isEmpty() && !width.isEmpty(), 20000);
        QCOMPARE(left.last(), 40);
        QCOMPARE(top.last(), 50);
        // Only moveTo's values are compared exactly; width and height only need to be positive.
        QVERIFY(width.last() > 0);
        QVERIFY(height.last() > 0);

        int closing = 0;
        popup->OnWindowClosing = [&](TZTBaseWB *, bool, bool &) { ++closing; };
        pageScript(*popup, QStringLiteral("window.close(); true"));
        // window.close() is reported exactly once, to OnWindowClosing.
        QTRY_COMPARE_WITH_TIMEOUT(closing, 1, 20000);
    }

    void mouseSideButtonsTravel() {
        TkrWebBrowser host;
        host.resize(400, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/a.html"))));
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/b.html"))));
        QTRY_VERIFY_WITH_TIMEOUT(host.CanGoBack(), 20000);
        // The side buttons are clicked on the view's focus proxy, where mouse input arrives.
        QWidget *target = qobject_cast<QtWebEngine *>(host.Engine())->view()->focusProxy();
        QVERIFY(target);
        QTest::mouseClick(target, Qt::BackButton, {}, QPoint(10, 10));
        QTRY_COMPARE_WITH_TIMEOUT(host.LastTitle(), QStringLiteral("Page A"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(host.CanGoForward(), 20000);
        QTest::mouseClick(target, Qt::ForwardButton, {}, QPoint(10, 10));
        QTRY_COMPARE_WITH_TIMEOUT(host.LastTitle(), QStringLiteral("Page B"), 20000);
    }

    void textSizeSteps() {
        TkrWebBrowser host;
        QCOMPARE(host.TextSize(), 2);
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/a.html"))));
        const QString fontSize = QStringLiteral("getComputedStyle(document.body).fontSize");
        // Text size 2, the default, gives 16px body text.
        QCOMPARE(pageScript(host, fontSize).toString(), QStringLiteral("16px"));
        host.SetTextSize(4);
        QCOMPARE(host.TextSize(), 4);
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(host, fontSize).toString(), QStringLiteral("24px"), 20000);
        host.SetTextSize(0);
        // Size 0 gives 12px.
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(host, fontSize).toString(), QStringLiteral("12px"), 20000);
        host.SetTextSize(9);
        // Size 9 is out of range, so the size stays 4.
        QCOMPARE(host.TextSize(), 4);
    }

    void statusTextAndClipboardCommands() {
        TkrWebBrowser host;
        host.resize(600, 400);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QStringList status;
        host.OnStatusTextChange = [&](TZTBaseWB *, const QString &t) { status << t; };
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/link.html"))));
        QWidget *target = qobject_cast<QtWebEngine *>(host.Engine())->view()->focusProxy();
        QVERIFY(target);
        // A fresh page drops the pointer's moves until it has painted: move over the link, to
        // another point each time, until the status tells of it.
        bool across = false;
        // Each try alternates between two points on the link, so every move is a real change. It
        // stops once the status shows the link's address.
        QVERIFY(
            ondrel::test::retryUntil([&] { QTest::mouseMove(target, (across = !across) ? QPoint(100, 100) : QPoint(50, 50)); },
                                     [&] { return status.contains(url(QStringLiteral("/b.html")).toString()); }, 200));

        QApplication::clipboard()->clear();
        // Select all, then copy, puts the page's text on the cleared clipboard.
        host.ExecWB(WebEngine::CmdSelectAll, 0);
        host.ExecWB(WebEngine::CmdCopy, 0);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::clipboard()->text().contains(QStringLiteral("Hover me")), 20000);
    }

    void closeNeedsPermission() {
        TkrWebBrowser host;
        host.show();
        // With no OnCloseQuery handler, close is refused and the host stays visible.
        QVERIFY(!host.close());  // no handler: refused
        QVERIFY(host.isVisible());
        int asked = 0;
        // The first question returns false because asked is 1; the second returns true.
        host.OnCloseQuery = [&](TZTCustomWB *) { return ++asked > 1; };
        QVERIFY(!host.close());
        QVERIFY(host.close());
        QCOMPARE(asked, 2);
    }

    void refusedNewWindowLoadsNothing() {
        TkrWebBrowser opener;
        int asked = 0;
        opener.OnNewWindow3 = [&](TZTBaseWB *, NewWindowEvent &e) {
            ++asked;
            // Cancelling the new window leaves the popup unloaded.
            e.cancel = true;
        };
        m_server.clearLog();
        QVERIFY(navigateAndWait(opener, url(QStringLiteral("/opener.html"))));
        QTRY_COMPARE_WITH_TIMEOUT(asked, 1, 20000);
        // A later page loads; the refused one never did.
        QVERIFY(navigateAndWait(opener, url(QStringLiteral("/a.html"))));
        QVERIFY(!m_server.wasRequested(QStringLiteral("/popup.html")));
    }
};

ONDREL_TEST_MAIN(HostEventsTest)
#include "tst_host_events.moc"
