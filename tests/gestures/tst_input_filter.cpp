// Mouse gestures and the input filter in the real main window, with real mouse events sent to
// real pages served by a loopback server: gestures run their commands and swallow the release,
// links under a gesture open in new pages, the trail follows the drag, and the extra buttons,
// the wheel and the middle button follow their rules.

#include "app/MainWindow.h"
#include "common/CommandRegistry.h"
#include "gestures/InputFilter.h"
#include "gestures/TrailOverlay.h"
#include "host/HostTestSupport.h"
#include "host/QtWebEngine.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "nav/NavBarsWindowPart.h"
#include "support/MainWindowFixture.h"
#include "support/FakeRegistration.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace ondrel;
using ondrel::test::CannedResponse;
using ondrel::test::pageScript;
using ondrel::test::ScriptedQuestions;
using ondrel::test::TestHttpServer;

using Offsets = QList<QPoint>;

namespace {

// Every mouse event the page's document sees, as "type:button".
const char kLogScript[] =
    "<script>window.seen=[];['mousedown','mouseup','contextmenu','auxclick'].forEach(function(k){"
    "document.addEventListener(k,function(e){seen.push(k+':'+e.button);},true);});</script>";

// The page is 1500 pixels tall so it can scroll; its link fills the 300 by 200 block at the top
// left, so points such as (100, 100) and (100, 150) land on it and (600, 400) does not. The log
// script comes before extra, so an extra script's handlers are added after the log's.
QByteArray linkPage(const QByteArray &extra = {}) {
    return QByteArray(
               "<title>links</title><body style='margin:0;height:1500px'>"
               "<a id=link href='/target' style='position:absolute;left:0;top:0;width:300px;height:200px;"
               "display:block;background:#9cf'>a link</a>") +
           kLogScript + extra + "</body>";
}

// Counts the events of one kind that reach the object it watches.
class EventCount : public QObject {
public:
    EventCount(QObject &watched, QEvent::Type type) : m_type(type) { watched.installEventFilter(this); }
    int count = 0;

protected:
    // Counts and returns false, so every event still reaches the watched object unchanged.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == m_type) ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

}  // namespace

class InputFilterTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The registry lives in a file inside m_dir, so each test's settings vanish with its
    // directory.
    std::unique_ptr<RegistryHive> m_hive;
    std::unique_ptr<TkrSettings> m_settings;
    ScriptedQuestions m_questions{true};
    ondrel::test::FakeRegistration m_registration{true};
    // Both parts are handed to every window makeWindow builds and outlive those windows.
    InputFilterPart m_inputFilter;
    NavBarsWindowPart m_navBars{QString()};
    TestHttpServer m_server;
    TestHttpServer m_otherSite;  // another origin, for frames

    // Builds a command line of the program name followed by each path's address on the loopback
    // server and starts the main window with the input filter and nav bar parts at 1000 by 700.
    // After the pages go idle it clicks a corner of the active page repeatedly until the page logs
    // mousedown:0, then empties the page's log and the browser's recent input record so each test
    // sees only its own events.
    std::unique_ptr<TFrmMain> makeWindow(const QStringList &paths) {
        QString commandLine = QStringLiteral("ondrel");
        for (const QString &path : paths) commandLine += QLatin1Char(' ') + m_server.url(path).toString();
        auto window = ondrel::test::StartMainWindow(*m_settings, m_questions,
                                                    {.commandLine = commandLine,
                                                     .parts = {&m_inputFilter, &m_navBars},
                                                     .beforeShow = [](TFrmMain &made) { made.resize(1000, 700); }});
        window->activateWindow();
        // The tests check the pages they need; a window whose pages are still loading fails there.
        if (!ondrel::test::WaitPagesIdle(*window)) qWarning("the start-up pages are still loading");
        // A fresh page drops clicks until it has painted: click a bare corner until one arrives.
        if (TkrWebBrowser *browser = window->pages().ActivePageBrowser()) {
            // Five pixels in from the bottom right corner, well away from the link at the top left
            // of the link pages.
            QWidget *target = pageWidget(*window);
            const QPoint corner(target->width() - 5, target->height() - 5);
            if (!ondrel::test::retryUntil([&] { QTest::mouseClick(target, Qt::LeftButton, {}, corner); },
                                          [&] { return seenByPage(browser).contains(QStringLiteral("mousedown:0")); }, 200,
                                          30000))
                qWarning("the page never saw a click");
            pageScript(*browser, QStringLiteral("seen = []"));
            browser->RecentInputRecord().clear();
        }
        return window;
    }

    // Tests send their mouse events to the active view's focus proxy rather than to the view
    // itself.
    static QWidget *pageWidget(TFrmMain &window) { return window.pages().activeView()->focusProxy(); }
    // qobject_cast gives null when the engine is not a QtWebEngine.
    static QtWebEngine *engineOf(TkrWebBrowser *browser) { return qobject_cast<QtWebEngine *>(browser->Engine()); }
    static InputFilter *filterOf(TFrmMain &window) { return window.findChild<InputFilter *>(); }

    // Builds the event with local, window and global positions of the same point and delivers it
    // at once; the tests use it for moves with no button held.
    static void sendMouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at,
                          Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent event(type, at, target->mapTo(target->window(), at), target->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(target, &event);
    }

    // Presses the right button at start, moves through the offsets (with the button held) and,
    // unless told not to, releases, as a mouse delivers them.
    static void drawGesture(QWidget *target, QPoint start, const Offsets &offsets, bool release = true) {
        QTest::mousePress(target, Qt::RightButton, {}, start);
        for (const QPoint &offset : offsets) {
            // The pace of a real mouse: its moves come a few milliseconds apart, with the event
            // loop running between them.
            QTest::qWait(5);
            QTest::mouseMove(target, start + offset);
        }
        // The release goes where the last move ended, or at the start when there were no moves.
        const QPoint end = offsets.isEmpty() ? start : start + offsets.last();
        if (release) QTest::mouseRelease(target, Qt::RightButton, {}, end);
    }

    // Reads the page's log through a script and splits it at blanks; a page whose log script never
    // ran gives an empty list.
    static QStringList seenByPage(TkrWebBrowser *browser) {
        return pageScript(*browser, QStringLiteral("window.seen ? seen.join(' ') : ''"))
            .toString()
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }

    // Waits until the page has seen a mouse event of this kind (the engine delivers them later).
    static bool pageSaw(TkrWebBrowser *browser, const QString &event, int timeoutMs = 10000) {
        return ondrel::test::waitUntil([&] { return seenByPage(browser).contains(event); }, timeoutMs);
    }

    // Closes the engine's context menu if one is shown, so it does not remain open after the test.
    static void closeMenus(TkrWebBrowser *browser) {
        if (QMenu *menu = engineOf(browser)->shownContextMenu()) menu->close();
    }

    // A command of the test's own under a name the window may not register itself.
    static QAction *standIn(TFrmMain &window, const char *name) {
        if (QAction *existing = window.commands().Contains(QLatin1String(name)) ? window.action(QLatin1String(name)) : nullptr)
            return existing;
        auto *action = new QAction(&window);
        action->setObjectName(QLatin1String(name));
        window.commands().Register(action);
        return action;
    }

private Q_SLOTS:
    // Serves every page once for all tests: the link page, a link page that cancels its context
    // menu, a frame page on the main server whose frame comes from the other server, the link
    // targets, and plain pages a, b and c.
    void initTestCase() {
        QVERIFY(m_server.listen());
        QVERIFY(m_otherSite.listen());
        m_server.setPage(QStringLiteral("/links"), linkPage());
        // A page that keeps its context menu to itself: the engine then tells nothing about links.
        m_server.setPage(QStringLiteral("/nomenu"),
                         linkPage("<script>document.addEventListener('contextmenu',function(e){e.preventDefault();});"
                                  "</script>"));
        m_server.setPage(QStringLiteral("/frame"), QByteArray("<title>frame</title><body style='margin:0'><iframe src='") +
                                                       m_otherSite.url(QStringLiteral("/inner")).toEncoded() +
                                                       "' style='border:0;width:400px;height:300px'></iframe>" + kLogScript +
                                                       "</body>");
        m_otherSite.setPage(QStringLiteral("/inner"),
                            "<body style='margin:0'><a href='/framed-target' style='display:block;width:400px;"
                            "height:300px;background:#fc9'>framed link</a></body>");
        m_otherSite.setPage(QStringLiteral("/framed-target"), "<title>framed target</title>");
        m_server.setPage(QStringLiteral("/target"), "<title>target</title><p>the link's page</p>");
        // name + 1 skips the leading slash, so the titles read "page a", "page b" and "page c".
        for (const char *name : {"/a", "/b", "/c"})
            m_server.setPage(QLatin1String(name), QByteArray("<title>page ") + (name + 1) +
                                                      "</title><body style='margin:0;height:1500px'>" + kLogScript + "</body>");
    }

    // Each test gets a fresh registry file in a new temporary directory.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_hive = std::make_unique<RegistryHive>(m_dir->filePath(QStringLiteral("registry.sqlite")));
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        m_settings->SetAskDefaultBrowserMode(2);
        m_settings->SetMDIMode(false);
        m_settings = std::make_unique<TkrSettings>(*m_hive);  // the mode is read at creation
        m_questions = ScriptedQuestions(true);
    }

    // Tears down in reverse order of creation: settings, then the hive they use, then the
    // directory holding its file.
    void cleanup() {
        m_settings.reset();
        m_hive.reset();
        m_dir.reset();
    }

    // Two pages are opened so that closing one leaves the window with a page; the drawn right,
    // left, right closes the page it was drawn on, and the recognizer still holds RLR afterwards.
    void rightLeftRightClosesThePage() {
        auto window = makeWindow({"/a", "/b"});
        PageArea &pages = window->pages();
        QCOMPARE(pages.PageCount(), 2);
        QPointer<TkrWebBrowser> drawnOn = pages.ActivePageBrowser();
        drawGesture(pageWidget(*window), QPoint(300, 300), {{40, 0}, {0, 0}, {40, 0}});
        QTRY_COMPARE_WITH_TIMEOUT(pages.PageCount(), 1, 10000);
        QVERIFY(pages.BrowserAt(0) != drawnOn.data());
        QCOMPARE(filterOf(*window)->recognizer().Path(), QStringLiteral("RLR"));
    }

    // The page sees a contextmenu event in every row; whether a menu appears and how many
    // right-button mouseups the page's document sees depend on the row.
    void theReleaseIsSwallowedOnlyWhenAGestureMatches_data() {
        QTest::addColumn<Offsets>("offsets");
        QTest::addColumn<int>("heldStillMs");  // time between the last stroke and the release
        QTest::addColumn<int>("mouseUps");     // what the page's document saw
        QTest::addColumn<bool>("menu");
        // Next tab with one page open: matched, and changes nothing the test looks at.
        QTest::newRow("matched") << Offsets{{0, -40}, {40, -40}} << 0 << 1 << false;
        QTest::newRow("unmatched: left, then up") << Offsets{{-40, 0}, {-40, -40}} << 0 << 2 << true;
        QTest::newRow("a right click") << Offsets{} << 0 << 1 << true;
        QTest::newRow("moved less than 15 pixels") << Offsets{{10, -10}} << 0 << 2 << true;
        QTest::newRow("held still too long") << Offsets{{0, -40}, {40, -40}} << 600 << 1 << false;
    }
    // The filter's ticks come from a local counter, so the time between the last stroke and the
    // release is exactly heldStillMs in the filter's view, whatever the real delay.
    void theReleaseIsSwallowedOnlyWhenAGestureMatches() {
        QFETCH(Offsets, offsets);
        QFETCH(int, heldStillMs);
        QFETCH(int, mouseUps);
        QFETCH(bool, menu);
        auto window = makeWindow({"/a"});
        TkrWebBrowser *browser = window->pages().ActivePageBrowser();
        quint32 now = 100000;
        filterOf(*window)->setTickSource([&now] { return now; });
        // Drawn without a release, so the tick can be moved on before the release is sent.
        drawGesture(pageWidget(*window), QPoint(400, 300), offsets, false);
        now += heldStillMs;
        const QPoint end = QPoint(400, 300) + (offsets.isEmpty() ? QPoint() : offsets.last());
        QTest::mouseRelease(pageWidget(*window), Qt::RightButton, {}, end);
        // The page receives contextmenu:2 in every row before the other checks.
        QVERIFY(pageSaw(browser, QStringLiteral("contextmenu:2")));
        if (menu) QTRY_VERIFY_WITH_TIMEOUT(engineOf(browser)->shownContextMenu(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(seenByPage(browser).count(QStringLiteral("mouseup:2")), mouseUps, 10000);
        // Nothing more arrives: no late release, and no menu where none belongs (nor one that closes).
        QVERIFY(ondrel::test::holdsFor(
            [&] {
                return seenByPage(browser).count(QStringLiteral("mouseup:2")) == mouseUps &&
                       bool(engineOf(browser)->shownContextMenu()) == menu;
            },
            300));
        QCOMPARE(bool(engineOf(browser)->shownContextMenu()), menu);
        // No row closes a page: the matched next-tab gesture has only one page to move between.
        QCOMPARE(window->pages().PageCount(), 1);
        closeMenus(browser);
    }

    // The rows start inside the link at (100, 100) and (100, 150) and outside it at (600, 400). A
    // downward stroke opens the link behind the current page and an upward one in front. The page
    // that cancels its context menu and the link in the other site's frame still open their own
    // targets.
    void aGestureOnALinkOpensItInANewPage_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<QPoint>("stroke");
        QTest::addColumn<bool>("foreground");
        QTest::addColumn<QString>("opened");  // empty: no page
        const QString target = QStringLiteral("/target");
        QTest::newRow("down: background") << "/links" << QPoint(100, 100) << QPoint(0, 40) << false << target;
        QTest::newRow("up: foreground") << "/links" << QPoint(100, 150) << QPoint(0, -40) << true << target;
        QTest::newRow("no link under the start") << "/links" << QPoint(600, 400) << QPoint(0, 40) << false << QString();
        QTest::newRow("a page that hides its menu") << "/nomenu" << QPoint(100, 100) << QPoint(0, 40) << false << target;
        QTest::newRow("a link in another site's frame")
            << "/frame" << QPoint(100, 100) << QPoint(0, 40) << false << QStringLiteral("/framed-target");
    }
    void aGestureOnALinkOpensItInANewPage() {
        QFETCH(QString, page);
        QFETCH(QPoint, start);
        QFETCH(QPoint, stroke);
        QFETCH(bool, foreground);
        QFETCH(QString, opened);
        auto window = makeWindow({page});
        PageArea &pages = window->pages();
        TkrWebBrowser *opener = pages.ActivePageBrowser();
        drawGesture(pageWidget(*window), start, {stroke});
        // With no link under the start, the page count must stay at one for a full second.
        if (opened.isEmpty()) {
            QVERIFY(ondrel::test::holdsFor([&] { return pages.PageCount() == 1; }, 1000));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(pages.PageCount(), 2, 10000);
            // The new page is found as the latest created, and its address is checked by its
            // ending, since the two servers differ in host.
            TkrWebBrowser *created = pages.LatestCreated();
            QVERIFY(created && created != opener);
            QTRY_VERIFY_WITH_TIMEOUT(pages.pageUrl(pages.IndexOf(created)).endsWith(opened), 20000);
            QCOMPARE(pages.ActivePageBrowser(), foreground ? created : opener);
        }
        // Matched either way: the page's menu stays shut.
        QVERIFY(!engineOf(opener)->shownContextMenu());
    }

    // While the button is held the overlay covers the view in global coordinates and keeps its
    // points in view coordinates, found by adding the page widget's offset in the view. The line
    // is painted opaque in the pen colour and everything else stays transparent; the release hides
    // the overlay and stops its watch, and it never takes mouse input.
    void theTrailFollowsTheDrag() {
        auto window = makeWindow({"/a"});
        if (!TrailOverlay::Available()) QSKIP("this platform places no windows of the program's own");
        QWidget *view = window->pages().activeView();
        const QPoint start(200, 150);
        drawGesture(pageWidget(*window), start, {{120, 0}, {120, 120}}, false);
        TrailOverlay *trail = filterOf(*window)->trail();
        QVERIFY(trail);
        QVERIFY(trail->isVisible());
        QVERIFY(trail->WatchRunning());
        QCOMPARE(trail->geometry(), QRect(view->mapToGlobal(QPoint(0, 0)), view->size()));
        const QPoint origin = pageWidget(*window)->mapTo(view, QPoint(0, 0));
        QCOMPARE(trail->Points(), QPolygon({origin + start, origin + start + QPoint(120, 0), origin + start + QPoint(120, 120)}));
        // Green where the pen went, see-through elsewhere.
        const QImage drawn = trail->grab().toImage();
        // (60, 0) is halfway along the first segment, while (60, 60) lies off both segments.
        const QColor onLine = drawn.pixelColor(origin + start + QPoint(60, 0));
        QCOMPARE(onLine.rgb(), TrailOverlay::PenColor().rgb());
        QCOMPARE(onLine.alpha(), 255);
        QCOMPARE(drawn.pixelColor(origin + start + QPoint(60, 60)).alpha(), 0);
        // With ONDREL_TRAIL_SHOT set, lays the overlay's image over a grab of the window at the
        // overlay's offset from the window and saves the picture to that path.
        if (const QString shot = qEnvironmentVariable("ONDREL_TRAIL_SHOT"); !shot.isEmpty()) {
            QImage picture = window->grab().toImage();
            QPainter painter(&picture);
            painter.drawImage(trail->geometry().topLeft() - window->mapToGlobal(QPoint(0, 0)), drawn);
            painter.end();
            QVERIFY(picture.save(shot));
        }
        QTest::mouseRelease(pageWidget(*window), Qt::RightButton, {}, start + QPoint(120, 120));
        QVERIFY(!trail->isVisible());
        QVERIFY(!trail->WatchRunning());
        QVERIFY(trail->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(trail->windowFlags().testFlag(Qt::WindowTransparentForInput));
    }

    // The release is delivered to the tab bar, so the trail is still shown right after it and is
    // hidden within a second by the watch alone.
    void theWatchHidesTheTrailWhenTheButtonCameUpElsewhere() {
        auto window = makeWindow({"/a"});
        if (!TrailOverlay::Available()) QSKIP("this platform places no windows of the program's own");
        drawGesture(pageWidget(*window), QPoint(200, 150), {{60, 0}}, false);
        TrailOverlay *trail = filterOf(*window)->trail();
        QVERIFY(trail && trail->isVisible());
        // The release reaches another window: the gesture never hears of it, the watch does.
        QTabBar *tabs = window->pages().tabBar();
        // Sent to the tab bar, not the page widget the drag started on.
        QTest::mouseRelease(tabs, Qt::RightButton, {}, QPoint(5, 5));
        QVERIFY(trail->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!trail->isVisible(), 1000);
        QVERIFY(!trail->WatchRunning());
    }

    // With trails off, the overlay is either never made or stays hidden, yet the recognizer still
    // records the letter.
    void noTrailWhenTrailsAreOff() {
        m_settings->SetMN_ShowTrails(false);
        auto window = makeWindow({"/a"});
        drawGesture(pageWidget(*window), QPoint(200, 150), {{60, 0}}, false);
        QVERIFY(!filterOf(*window)->trail() || !filterOf(*window)->trail()->isVisible());
        QCOMPARE(filterOf(*window)->recognizer().Path(), QStringLiteral("R"));
        // Ends the drag this test left open.
        QTest::mouseRelease(pageWidget(*window), Qt::RightButton, {}, QPoint(260, 150));
    }

    // With gestures off, right, left, right just shows the page's context menu: no page closes and
    // no path is recorded.
    void gesturesOffLeaveTheRightButtonToThePage() {
        m_settings->SetMN_Enabled(false);
        auto window = makeWindow({"/a", "/b"});
        TkrWebBrowser *browser = window->pages().ActivePageBrowser();
        drawGesture(pageWidget(*window), QPoint(300, 300), {{40, 0}, {0, 0}, {40, 0}});
        QTRY_VERIFY_WITH_TIMEOUT(engineOf(browser)->shownContextMenu(), 10000);
        QCOMPARE(window->pages().PageCount(), 2);
        QVERIFY(filterOf(*window)->recognizer().Path().isEmpty());
        closeMenus(browser);
    }

    // The back button over the tab strip and both extra buttons over the page each move the active
    // page's history by one step. The history counts and a page log without mousedown:3 show the
    // engine handled no button of its own.
    void extraButtonsTravelTheActivePageFromAnywhere() {
        auto window = makeWindow({"/a"});
        PageArea &pages = window->pages();
        TkrWebBrowser *browser = pages.ActivePageBrowser();
        // Two navigations give the history a, b, c, with c current.
        QVERIFY(ondrel::test::navigateAndWait(*browser, m_server.url(QStringLiteral("/b"))));
        QVERIFY(ondrel::test::navigateAndWait(*browser, m_server.url(QStringLiteral("/c"))));
        QTRY_VERIFY_WITH_TIMEOUT(browser->CanGoBack(), 20000);
        // Over the tab strip, not the page.
        QTest::mouseClick(pages.tabBar(), Qt::BackButton, {}, QPoint(5, 5));
        QTRY_COMPARE_WITH_TIMEOUT(browser->LastTitle(), QStringLiteral("page b"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(browser->CanGoForward(), 20000);
        QTest::mouseClick(pageWidget(*window), Qt::ForwardButton, {}, QPoint(50, 50));
        QTRY_COMPARE_WITH_TIMEOUT(browser->LastTitle(), QStringLiteral("page c"), 20000);
        QTest::mouseClick(pageWidget(*window), Qt::BackButton, {}, QPoint(50, 50));
        QTRY_COMPARE_WITH_TIMEOUT(browser->LastTitle(), QStringLiteral("page b"), 20000);
        // One step, not two: the engine itself saw no extra button.
        QVERIFY(ondrel::test::holdsFor([&] { return browser->LastTitle() == QLatin1String("page b"); }, 1000));
        QCOMPARE(browser->Engine()->BackEntries().size(), 1);
        QCOMPARE(browser->Engine()->ForwardEntries().size(), 1);
        QVERIFY(!seenByPage(browser).contains(QStringLiteral("mousedown:3")));
    }

    // A negative distance steps to the next page and a positive one to the previous, wrapping at
    // both ends. A distance of 40 is a third of the 120 step, so one turn does nothing and three
    // make a step from page 0 to page 1.
    void theWheelOverTheTabsStepsThroughPages_data() {
        QTest::addColumn<bool>("switching");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("to");
        QTest::newRow("towards the person: next, wrapping") << true << 2 << -120 << 0;
        QTest::newRow("away: previous") << true << 1 << 120 << 0;
        QTest::newRow("away on the first: the last") << true << 0 << 120 << 2;
        QTest::newRow("fine wheel adds up to one step") << true << 0 << -40 << 0;
        QTest::newRow("switching off: the strip itself does not switch either") << false << 1 << -120 << 1;
    }
    void theWheelOverTheTabsStepsThroughPages() {
        QFETCH(bool, switching);
        QFETCH(int, from);
        QFETCH(int, distance);
        QFETCH(int, to);
        m_settings->SetTabsWheelSwitch(switching);
        auto window = makeWindow({"/a", "/b", "/c"});
        PageArea &pages = window->pages();
        pages.SetActivePage(from);
        QTabBar *tabs = pages.tabBar();
        // The pointer stays over tab 1 in every row, so the step goes from the active page, not
        // from the tab under the pointer.
        const QPoint over = tabs->tabRect(1).center();
        QWheelEvent wheel(over, tabs->mapToGlobal(over), QPoint(), QPoint(0, distance), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        EventCount wheelsOnTheStrip(*tabs, QEvent::Wheel);
        QApplication::sendEvent(tabs, &wheel);
        QCOMPARE(wheelsOnTheStrip.count, 1);  // the wheel goes on to the strip either way
        // The step is posted; once it is taken, no second one follows.
        QTRY_COMPARE_WITH_TIMEOUT(pages.ActivePageIndex(), to, 2000);
        QVERIFY(ondrel::test::holdsFor([&] { return pages.ActivePageIndex() == to; }, 100));
        if (std::abs(distance) < 120) {  // two more turns of the fine wheel make a step
            QApplication::sendEvent(tabs, &wheel);
            QApplication::sendEvent(tabs, &wheel);
            QTRY_COMPARE_WITH_TIMEOUT(pages.ActivePageIndex(), 1, 2000);
        }
    }

    // With the defaults, a middle click on the link opens it behind the current page and the page
    // still sees the press. With the full-screen rule, a click on the link opens it while the page
    // sees nothing, and a click on empty space, or on the link with the link rule off, triggers
    // the full-screen command once.
    void middleButtonRules_data() {
        QTest::addColumn<bool>("fullScreenRule");
        QTest::addColumn<bool>("linkRule");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("toggles");
        QTest::addColumn<bool>("pageSees");
        const QPoint link(100, 100), empty(600, 400);
        QTest::newRow("defaults, on a link") << false << true << link << true << 0 << true;
        QTest::newRow("full screen rule, on a link") << true << true << link << true << 0 << false;
        QTest::newRow("full screen rule, on empty space") << true << true << empty << false << 1 << false;
        QTest::newRow("full screen rule without links, on a link") << true << false << link << false << 1 << false;
    }
    void middleButtonRules() {
        QFETCH(bool, fullScreenRule);
        QFETCH(bool, linkRule);
        QFETCH(QPoint, at);
        QFETCH(bool, opens);
        QFETCH(int, toggles);
        QFETCH(bool, pageSees);
        m_settings->SetFullScreen_MouseMBTN(fullScreenRule);
        // Rows with the link rule keep 51 and the others clear its 0x20 bit.
        m_settings->SetOpenNewTab(linkRule ? 51 : 51 & ~0x20);
        auto window = makeWindow({"/links"});
        PageArea &pages = window->pages();
        TkrWebBrowser *opener = pages.ActivePageBrowser();
        QSignalSpy toggled(standIn(*window, "actView_FullScreen"), &QAction::triggered);
        QTest::mouseClick(pageWidget(*window), Qt::MiddleButton, {}, at);
        if (opens) {
            QTRY_COMPARE_WITH_TIMEOUT(pages.PageCount(), 2, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(pages.pageUrl(pages.IndexOf(pages.LatestCreated())).endsWith(QLatin1String("/target")),
                                     20000);
            QCOMPARE(pages.ActivePageBrowser(), opener);  // in the background
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(toggled.count(), toggles, 2000);
            QVERIFY(ondrel::test::holdsFor([&] { return pages.PageCount() == 1 && toggled.count() == toggles; }, 1000));
        }
        QCOMPARE(toggled.count(), toggles);
        if (pageSees) QVERIFY(pageSaw(opener, QStringLiteral("mousedown:1")));
        else QVERIFY(!seenByPage(opener).contains(QStringLiteral("mousedown:1")));
        // A middle click on a link is recorded in the opener's record as a left press and release.
        if (linkRule) {  // counted as the person's click, for the pop-up blocker
            QCOMPARE(opener->RecentInputRecord().previous, InputKind::LeftDown);
            QCOMPARE(opener->RecentInputRecord().last, InputKind::LeftUp);
        }
        // The link is opened without marking the opener as opened by a program command.
        QVERIFY(!opener->CommandOpen());
    }

    // While a page exists, the filter claims F3 through the shortcut override even with the focus
    // in the address box. Once every page is destroyed it leaves F3 alone and filters neither the
    // wheel nor the back button on the tab strip.
    void withoutAPageNoRuleApplies() {
        auto window = makeWindow({"/a"});
        QWidget *addressBox = window->findChild<QComboBox *>(QStringLiteral("cbURL"))->lineEdit();
        QVERIFY(addressBox);
        const auto claimed = [addressBox](int key) {
            QKeyEvent override(QEvent::ShortcutOverride, key, Qt::NoModifier);
            override.ignore();
            QApplication::sendEvent(addressBox, &override);
            return override.isAccepted();
        };
        QVERIFY(claimed(Qt::Key_F3));  // the main window's key, taken away from the address box
        window->pages().DestroyAllPages();
        QCOMPARE(window->pages().PageCount(), 0);
        QVERIFY(!claimed(Qt::Key_F3));
        QTabBar *tabs = window->pages().tabBar();
        QWheelEvent wheel(QPointF(5, 5), tabs->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        wheel.ignore();
        // Calls the filter directly through QObject, so its answer can be checked without
        // delivering the event anywhere.
        QVERIFY(!static_cast<QObject *>(filterOf(*window))->eventFilter(tabs, &wheel));
        QMouseEvent back(QEvent::MouseButtonRelease, QPointF(5, 5), tabs->mapToGlobal(QPointF(5, 5)), Qt::BackButton,
                         Qt::NoButton, Qt::NoModifier);
        QVERIFY(!static_cast<QObject *>(filterOf(*window))->eventFilter(tabs, &back));
    }

    // The settings are recreated so the child-window mode set just before is read. Ctrl with the
    // wheel turned 120 away sets the active page's zoom to 110, and the same turn with a button
    // held changes nothing.
    void ctrlWheelZoomsTheActiveChildWindowsPage() {
        m_settings->SetMDIMode(true);
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        auto window = makeWindow({"/a"});
        PageArea &pages = window->pages();
        QVERIFY(pages.childWindowMode());
        TkrWebBrowser *browser = pages.ActivePageBrowser();
        QWidget *view = pageWidget(*window);
        const QPoint inside(100, 100);
        QWheelEvent zoomIn(inside, view->mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                           Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &zoomIn);
        QCOMPARE(browser->Zoom(), 110);
        // With a button held the key state is not Ctrl alone.
        QWheelEvent withButton(inside, view->mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::LeftButton, Qt::ControlModifier,
                               Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &withButton);
        QCOMPARE(browser->Zoom(), 110);
    }

    // A click on the page is recorded with its time, and a move over the page wipes it, while a
    // move over the tab bar leaves the page's record alone. A key pressed in the page moves
    // actedAt on.
    void clicksOnThePageAreRecordedUntilTheMouseMoves() {
        auto window = makeWindow({"/a"});
        TkrWebBrowser *browser = window->pages().ActivePageBrowser();
        const RecentInput &record = browser->RecentInputRecord();
        QCOMPARE(record.last, InputKind::None);
        const std::int64_t before = RecentInput::now();
        QTest::mouseClick(pageWidget(*window), Qt::LeftButton, {}, QPoint(50, 50));
        QVERIFY(record.userAsked());
        QVERIFY(record.actedAt >= before);
        sendMouse(pageWidget(*window), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(80, 80));
        QVERIFY(!record.userAsked());
        // Events elsewhere in the window leave the page's record alone.
        QTest::mouseClick(pageWidget(*window), Qt::LeftButton, {}, QPoint(50, 50));
        sendMouse(window->pages().tabBar(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(3, 3));
        QVERIFY(record.userAsked());
        // A key pressed in the page counts as acting on it.
        const std::int64_t keyed = RecentInput::now();
        QTest::keyClick(pageWidget(*window), Qt::Key_Down);
        QVERIFY(record.actedAt >= keyed);
    }
};

ONDREL_TEST_MAIN(InputFilterTest)
#include "tst_input_filter.moc"
