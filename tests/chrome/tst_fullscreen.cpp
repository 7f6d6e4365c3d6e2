// Full screen in the real main window: the program's mode (bands, tabs, status bar, the
// window's bounds and what is stored) and a real page's element on the whole screen, entered by
// the page after a real click and left by Escape, by the page, by another page or by its end.

#include "app/MainWindow.h"
#include "chrome/FullScreenMode.h"
#include "chrome/TkrStatusBar.h"
#include "chrome/FullScreenPart.h"
#include "chrome/PageFullScreen.h"
#include "common/CommandRegistry.h"
#include "gestures/InputFilter.h"
#include "host/HostTestSupport.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "settings/ToolBarLayout.h"
#include "nav/NavBarsWindowPart.h"
#include "support/MainWindowFixture.h"
#include "support/FakeRegistration.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <memory>

using namespace ondrel;
using ondrel::test::pageScript;
using ondrel::test::ScriptedQuestions;
using ondrel::test::TestHttpServer;

namespace {

// A page whose every click asks for its box on the whole screen.
const QByteArray kVideoPage =
    "<title>player</title><body style='margin:0'>"
    "<div id=box style='width:100%;height:100%;position:absolute;background:#2a6'>player</div>"
    "<script>window.clicks = 0;"
    "document.addEventListener('mousedown', function() { window.clicks++; });"
    "document.addEventListener('click', function() { document.getElementById('box').requestFullscreen(); });"
    "</script></body>";

struct BandView {
    QString name;
    bool visible;
    bool breakBefore;
    bool operator==(const BandView &) const = default;
};

QList<BandView> bandsOf(QMainWindow &window) {
    QList<QToolBar *> bars;
    for (QToolBar *bar : window.findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
        if (window.toolBarArea(bar) == Qt::TopToolBarArea) bars << bar;
    std::stable_sort(bars.begin(), bars.end(),
                     [](QToolBar *a, QToolBar *b) { return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x()); });
    QList<BandView> out;
    for (QToolBar *bar : bars) out.append({bar->objectName(), !bar->isHidden(), window.toolBarBreak(bar)});
    return out;
}

// With ONDREL_PICTURES set to a folder, the window is saved there to be looked at.
void savePicture(QWidget &window, const QString &name) {
    const QString folder = qEnvironmentVariable("ONDREL_PICTURES");
    if (folder.isEmpty()) return;
    // Only for a person to look at: a moment for the page's own frames to catch up before the grab.
    QTest::qWait(300);
    window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace

class FullScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RegistryHive> m_hive;
    std::unique_ptr<TkrSettings> m_settings;
    ScriptedQuestions m_questions{true};
    ondrel::test::FakeRegistration m_registration{true};
    std::unique_ptr<InputFilterPart> m_inputFilter;
    std::unique_ptr<FullScreenPart> m_part;
    NavBarsWindowPart m_navBars{QString()};
    TestHttpServer m_server;
    const QRect m_normal{60, 50, 900, 640};

    std::unique_ptr<TFrmMain> makeWindow(const QStringList &paths) {
        QString commandLine = QStringLiteral("ondrel");
        for (const QString &path : paths) commandLine += QLatin1Char(' ') + m_server.url(path).toString();
        m_inputFilter = std::make_unique<InputFilterPart>();
        m_part = std::make_unique<FullScreenPart>();
        auto window = ondrel::test::StartMainWindow(*m_settings, m_questions,
                                                    {.commandLine = commandLine,
                                                     .parts = {m_inputFilter.get(), &m_navBars, m_part.get()},
                                                     .beforeShow = [this](TFrmMain &made) {
                                                         made.setWindowState(Qt::WindowNoState);
                                                         made.setGeometry(m_normal);
                                                     }});
        window->activateWindow();
        // The tests check the pages they need; a window whose pages are still loading fails there.
        if (!ondrel::test::WaitPagesIdle(*window)) qWarning("the start-up pages are still loading");
        return window;
    }

    static QWidget *pageWidget(TFrmMain &window) { return window.pages().activeView()->focusProxy(); }

    // A real click in the page: a fresh page drops clicks until it has painted, so click until one arrives.
    static bool clickPage(TFrmMain &window) {
        TkrWebBrowser *browser = window.pages().ActivePageBrowser();
        const int before = pageScript(*browser, QStringLiteral("window.clicks")).toInt();
        return ondrel::test::retryUntil([&] { QTest::mouseClick(pageWidget(window), Qt::LeftButton, {}, QPoint(40, 40)); },
                                        [&] { return pageScript(*browser, QStringLiteral("window.clicks")).toInt() > before; },
                                        200);
    }

    static bool pageInFullScreen(TkrWebBrowser *browser) {
        return pageScript(*browser, QStringLiteral("document.fullscreenElement ? document.fullscreenElement.id : ''"))
                   .toString() == QStringLiteral("box");
    }

    // Every point of the window shows the page's view (or a part of it).
    static bool onlyViewVisible(TFrmMain &window, QWidget *view) {
        for (int x = 2; x < window.width(); x += window.width() / 7)
            for (int y = 2; y < window.height(); y += window.height() / 7) {
                QWidget *at = window.childAt(x, y);
                if (!at || (at != view && !view->isAncestorOf(at))) return false;
            }
        return true;
    }

    bool enterPageFullScreen(TFrmMain &window) {
        TkrWebBrowser *browser = window.pages().ActivePageBrowser();
        if (!clickPage(window)) return false;
        return ondrel::test::waitUntil([&] { return pageInFullScreen(browser) && m_part->Page()->IsOn(); }, 20000);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/video"), kVideoPage);
        m_server.setPage(QStringLiteral("/other"), "<title>other</title><p>other page</p>");
        m_server.setPage(QStringLiteral("/leave"),
                         kVideoPage +
                             "<script>document.addEventListener('fullscreenchange', function() {"
                             "if (document.fullscreenElement) setTimeout(function() { document.exitFullscreen(); }, 300);"
                             "});</script>");
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_hive = std::make_unique<RegistryHive>(m_dir->filePath(QStringLiteral("registry.sqlite")));
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        m_settings->SetAskDefaultBrowserMode(2);
    }

    void cleanup() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_part.reset();
        m_inputFilter.reset();
        m_settings.reset();
        m_hive.reset();
        m_dir.reset();
    }

    void modeEntersAndLeavesExactly_data() {
        QTest::addColumn<bool>("autoHide");
        QTest::addColumn<bool>("showStatusBar");
        QTest::addColumn<bool>("hideTabs");
        QTest::newRow("one row, status bar, tabs") << false << true << false;
        QTest::newRow("one row, no status bar, no tabs") << false << false << true;
        QTest::newRow("auto-hide, status bar, no tabs") << true << true << true;
        QTest::newRow("auto-hide, no status bar, tabs") << true << false << false;
    }

    // Entering follows the settings; leaving restores the window's bounds and state, the bands'
    // order, breaks and visibility, the tabs and the status bar.
    void modeEntersAndLeavesExactly() {
        QFETCH(bool, autoHide);
        QFETCH(bool, showStatusBar);
        QFETCH(bool, hideTabs);
        m_settings->SetFullScreen_AutoHide(autoHide);
        m_settings->SetFullScreen_ShowStatusBar(showStatusBar);
        m_settings->SetFullScreen_HideTabs(hideTabs);
        auto window = makeWindow({QStringLiteral("/other")});
        QToolBar *links = window->band(QStringLiteral("tlbLinks"));
        links->hide();  // a band the person hid stays hidden
        const QList<BandView> bands = bandsOf(*window);
        const QRect bounds = window->geometry();
        QVERIFY(!window->statusBar()->isHidden());
        QAction *command = window->action(QStringLiteral("actView_FullScreen"));
        QVERIFY(command);
        QCOMPARE(command->shortcut(), QKeySequence(Qt::Key_F11));

        command->trigger();
        QVERIFY(m_part->IsFullScreen());
        QVERIFY(command->isChecked());
        QTRY_VERIFY(window->isFullScreen());
        QCOMPARE(window->statusBar()->isVisible(), showStatusBar);
        QCOMPARE(window->action(QStringLiteral("actView_StatusBar"))->isChecked(), showStatusBar);
        QCOMPARE(window->pages().tabBar()->noTabTitle(), hideTabs);
        savePicture(*window, QStringLiteral("fullscreen-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        QCOMPARE(window->findChild<QToolBar *>(QStringLiteral("tlbPageControl"))->isVisible(), !hideTabs);
        if (autoHide) {
            QWidget *panel = m_part->Mode()->BarPanel();
            QVERIFY(panel);
            QTRY_COMPARE(panel->height(), FullScreenMode::kStripHeight);
            QCOMPARE(panel->width(), window->width());
            QVERIFY(panel->isAncestorOf(window->band(QStringLiteral("tlbUrlBox"))));
            QVERIFY(!panel->isAncestorOf(links));
            QVERIFY(bandsOf(*window).isEmpty());
        } else {
            const QList<BandView> shown = bandsOf(*window);
            QList<BandView> visible;
            for (const BandView &band : shown)
                if (band.visible) visible << band;
            QCOMPARE(visible.size(), 2);
            QCOMPARE(visible.at(0).name, QStringLiteral("tlbStandardBtn"));
            QCOMPARE(visible.at(1).name, QStringLiteral("tlbUrlBox"));
            QTRY_COMPARE(window->band(QStringLiteral("tlbStandardBtn"))->y(), window->band(QStringLiteral("tlbUrlBox"))->y());
        }

        command->trigger();
        QVERIFY(!m_part->IsFullScreen());
        QVERIFY(!command->isChecked());
        QTRY_VERIFY(!window->isFullScreen());
        QTRY_COMPARE(window->geometry(), bounds);
        QCOMPARE(bandsOf(*window), bands);
        QVERIFY(window->statusBar()->isVisible());
        QVERIFY(!window->pages().tabBar()->noTabTitle());
        QVERIFY(window->findChild<QToolBar *>(QStringLiteral("tlbPageControl"))->isVisible());
        QVERIFY(window->band(QStringLiteral("tlbUrlBox"))->isVisible());
        QCOMPARE(window->band(QStringLiteral("tlbUrlBox"))->parentWidget(), window.get());
    }

    // The pointer at the top edge opens the bars over the page; below them it closes them.
    void autoHidingBarsFollowThePointer() {
        m_settings->SetFullScreen_AutoHide(true);
        auto window = makeWindow({QStringLiteral("/other")});
        window->action(QStringLiteral("actView_FullScreen"))->trigger();
        QWidget *panel = m_part->Mode()->BarPanel();
        QVERIFY(panel);
        QTRY_VERIFY(window->isFullScreen());
        QWidget *page = window->pages().activeView();
        const int pageTop = page->mapTo(window.get(), QPoint(0, 0)).y();

        QCursor::setPos(window->mapToGlobal(QPoint(200, 0)));
        QTest::mouseMove(window.get(), QPoint(200, 0));
        QEnterEvent enter(QPointF(200, 0), QPointF(200, 0), window->mapToGlobal(QPointF(200, 0)));
        QCoreApplication::sendEvent(panel, &enter);
        QTRY_VERIFY(m_part->Mode()->BarsOpen());
        QVERIFY(panel->height() > 20);
        // A pointer resting on the monitor's top edge keeps them open, through more than one look of
        // the bars' watch.
        QVERIFY(ondrel::test::holdsFor([&] { return m_part->Mode()->BarsOpen(); }, 600));
        savePicture(*window, QStringLiteral("fullscreen-bars-open"));
        // Over the page: the page does not move.
        QCOMPARE(page->mapTo(window.get(), QPoint(0, 0)).y(), pageTop);

        const QPoint below(200, panel->height() + 60);
        QCursor::setPos(window->mapToGlobal(below));
        QTest::mouseMove(window.get(), below);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(panel, &leave);
        QTRY_VERIFY(!m_part->Mode()->BarsOpen());
        QCOMPARE(panel->height(), FullScreenMode::kStripHeight);

        // The input focus in the address box opens them, and keeps them open.
        window->band(QStringLiteral("tlbUrlBox"))->findChild<QWidget *>(QStringLiteral("cbURL"))->setFocus();
        QTRY_VERIFY(m_part->Mode()->BarsOpen());
        QVERIFY(ondrel::test::holdsFor([&] { return m_part->Mode()->BarsOpen(); }, 600));
    }

    // What is stored while the mode is on is what was stored before it.
    void closingInFullScreenKeepsStoredLayout() {
        m_settings->SetFullScreen_AutoHide(false);
        auto window = makeWindow({QStringLiteral("/other")});
        window->FormClose();  // stores the normal window's placement and bands
        const WindowPlacement before = m_settings->StoredWindowPlacement();
        const bool statusBar = m_settings->StatusBarVisable();
        window.reset();

        window = makeWindow({QStringLiteral("/other")});
        window->action(QStringLiteral("actView_FullScreen"))->trigger();
        QTRY_VERIFY(window->isFullScreen());
        // The status bar command works in the mode but leaves the stored choice alone.
        window->action(QStringLiteral("actView_StatusBar"))->trigger();
        QCOMPARE(m_settings->StatusBarVisable(), statusBar);
        window->FormClose();
        const WindowPlacement after = m_settings->StoredWindowPlacement();
        QCOMPARE(after.rect, before.rect);
        QCOMPARE(after.maximized, before.maximized);
        QList<BandState> bands{{QStringLiteral("tlbMainMenu"), false, false, 0}, {QStringLiteral("tlbLinks"), false, false, 0}};
        m_settings->LoadBandLayout(QString::fromLatin1(TFrmMain::kCoolBarName), bands, 1024);
        QVERIFY(std::any_of(bands.cbegin(), bands.cend(),
                            [](const BandState &band) { return band.name == u"tlbMainMenu" && band.visible; }));
    }

    // With the tab captions hidden, F2 and F3 pressed in the page still switch pages; the status
    // bar command shows and hides the bar without storing it; leaving puts the bar and its panels
    // back as they were.
    void hiddenTabsStillSwitchAndTheStatusBarComesBack() {
        m_settings->SetFullScreen_HideTabs(true);
        m_settings->SetFullScreen_ShowStatusBar(false);
        auto window = makeWindow({QStringLiteral("/other"), QStringLiteral("/video")});
        PageArea &pages = window->pages();
        QCOMPARE(pages.PageCount(), 2);
        auto *bar = window->findChild<TkrStatusBar *>();
        QVERIFY(bar);
        QStringList panelsBefore;
        QList<QRect> placesBefore;
        for (int i = TkrStatusBar::Progress; i < TkrStatusBar::Buttons; ++i) {
            panelsBefore << bar->drawnPanel(i)->text();
            placesBefore << bar->PanelRect(i);
        }
        window->action(QStringLiteral("actView_FullScreen"))->trigger();
        QTRY_VERIFY(window->isFullScreen());
        QVERIFY(pages.tabBar()->noTabTitle());
        QVERIFY(bar->isHidden());

        const int first = pages.ActivePageIndex();
        pageWidget(*window)->setFocus();
        QTest::keyClick(pageWidget(*window), Qt::Key_F3);
        QTRY_COMPARE(pages.ActivePageIndex(), (first + 1) % 2);
        pageWidget(*window)->setFocus();
        QTest::keyClick(pageWidget(*window), Qt::Key_F2);
        QTRY_COMPARE(pages.ActivePageIndex(), first);

        QAction *statusCommand = window->action(QStringLiteral("actView_StatusBar"));
        QVERIFY(!statusCommand->isChecked());
        statusCommand->trigger();
        QVERIFY(bar->isVisible());
        QVERIFY(m_settings->StatusBarVisable());  // as before the mode: not stored while in it
        statusCommand->trigger();
        QVERIFY(bar->isHidden());
        QVERIFY(m_settings->StatusBarVisable());

        window->action(QStringLiteral("actView_FullScreen"))->trigger();
        QTRY_COMPARE(window->geometry(), m_normal);
        QVERIFY(bar->isVisible());
        QVERIFY(statusCommand->isChecked());
        QVERIFY(!pages.tabBar()->noTabTitle());
        QStringList panelsAfter;
        QList<QRect> placesAfter;
        for (int i = TkrStatusBar::Progress; i < TkrStatusBar::Buttons; ++i) {
            panelsAfter << bar->drawnPanel(i)->text();
            placesAfter << bar->PanelRect(i);
        }
        QCOMPARE(panelsAfter, panelsBefore);
        QTRY_COMPARE(placesAfter, placesBefore);
    }

    // F11 pressed in the page reaches the window's command; so does the View menu entry.
    void keyAndMenuToggleTheMode() {
        auto window = makeWindow({QStringLiteral("/other")});
        auto *view = window->findChild<QMenu *>(QStringLiteral("pmiView"));
        QVERIFY(view && view->actions().contains(window->action(QStringLiteral("actView_FullScreen"))));
        QVERIFY(window->findChild<QWidget *>(QStringLiteral("ToolBtn_FullScreen")));
        pageWidget(*window)->setFocus();
        QTest::keyClick(pageWidget(*window), Qt::Key_F11);
        QTRY_VERIFY(m_part->IsFullScreen());
        QTest::keyClick(pageWidget(*window), Qt::Key_F11);
        QTRY_VERIFY(!m_part->IsFullScreen());
        QTRY_COMPARE(window->geometry(), m_normal);
    }

    // A page's element alone on the screen, entered after a real click and left by Escape.
    void pageElementFillsTheScreenAndEscapeLeaves() {
        auto window = makeWindow({QStringLiteral("/video")});
        TkrWebBrowser *browser = window->pages().ActivePageBrowser();
        QWidget *view = browser->Engine()->widget();
        QWidget *home = view->parentWidget();
        QVERIFY(enterPageFullScreen(*window));
        QTRY_VERIFY(window->isFullScreen());
        QTRY_VERIFY(onlyViewVisible(*window, view));
        QCOMPARE(view->size(), window->size());
        savePicture(*window, QStringLiteral("fullscreen-page"));
        QVERIFY(!m_part->Mode()->IsOn());  // the program's mode is another thing
        // Keys go to the page (a player's space bar, arrows).
        QTRY_VERIFY(QApplication::focusWidget() && view->isAncestorOf(QApplication::focusWidget()));

        QTest::keyClick(pageWidget(*window), Qt::Key_Escape);
        QTRY_VERIFY(!m_part->Page()->IsOn());
        QTRY_VERIFY_WITH_TIMEOUT(!pageInFullScreen(browser), 20000);
        QTRY_VERIFY(!window->isFullScreen());
        QTRY_COMPARE(window->geometry(), m_normal);
        QCOMPARE(view->parentWidget(), home);
        QVERIFY(view->isVisible());
        QVERIFY(window->band(QStringLiteral("tlbUrlBox"))->isVisible());
        QVERIFY(window->statusBar()->isVisible());
    }

    // With the program's mode on, leaving the page's full screen keeps the mode as it was.
    void pageFullScreenInsideTheMode() {
        m_settings->SetFullScreen_AutoHide(false);
        auto window = makeWindow({QStringLiteral("/video")});
        window->action(QStringLiteral("actView_FullScreen"))->trigger();
        QTRY_VERIFY(window->isFullScreen());
        const QList<BandView> modeBands = bandsOf(*window);
        QVERIFY(enterPageFullScreen(*window));
        QTRY_VERIFY(onlyViewVisible(*window, window->pages().activeView()));
        // F11 leaves the page's full screen only.
        QTest::keyClick(pageWidget(*window), Qt::Key_F11);
        QTRY_VERIFY(!m_part->Page()->IsOn());
        QVERIFY(m_part->Mode()->IsOn());
        QVERIFY(window->action(QStringLiteral("actView_FullScreen"))->isChecked());
        QVERIFY(window->isFullScreen());
        QCOMPARE(bandsOf(*window), modeBands);
        window->action(QStringLiteral("actView_FullScreen"))->trigger();
        QTRY_COMPARE(window->geometry(), m_normal);
    }

    // Closing while a page's element fills the screen keeps the window's stored placement.
    void closingWhileAPageFillsTheScreen() {
        auto window = makeWindow({QStringLiteral("/video")});
        window->FormClose();
        const WindowPlacement before = m_settings->StoredWindowPlacement();
        window.reset();
        window = makeWindow({QStringLiteral("/video")});
        QVERIFY(enterPageFullScreen(*window));
        QTRY_VERIFY(window->isFullScreen());
        window->FormClose();
        QCOMPARE(m_settings->StoredWindowPlacement().rect, before.rect);
        QVERIFY(!m_part->Page()->IsOn());
    }

    // The page's own exitFullscreen(), another page in view, and the page's end all leave.
    void pageLeavesOrGoes() {
        auto window = makeWindow({QStringLiteral("/leave"), QStringLiteral("/video")});
        PageArea &pages = window->pages();
        pages.SetActivePage(0);
        QVERIFY(enterPageFullScreen(*window));
        QTRY_VERIFY_WITH_TIMEOUT(!m_part->Page()->IsOn(), 20000);  // the page left by itself
        QTRY_COMPARE(window->geometry(), m_normal);

        pages.SetActivePage(1);
        QVERIFY(ondrel::test::waitUntil([&] { return !pages.IsLoading(); }, 20000));
        QVERIFY(enterPageFullScreen(*window));
        TkrWebBrowser *video = pages.ActivePageBrowser();
        pages.SetActivePage(0);
        QTRY_VERIFY(!m_part->Page()->IsOn());
        QTRY_VERIFY_WITH_TIMEOUT(!pageInFullScreen(video), 20000);
        QTRY_VERIFY(!window->isFullScreen());
        QVERIFY(pages.activeView()->isVisible());

        pages.SetActivePage(1);
        QVERIFY(enterPageFullScreen(*window));
        pages.ClosePageAt(1, false);
        QTRY_VERIFY(!m_part->Page()->IsOn());
        QTRY_VERIFY(!window->isFullScreen());
        QTRY_COMPARE(window->geometry(), m_normal);
        QCOMPARE(pages.PageCount(), 1);
        QVERIFY(pages.activeView()->isVisible());
    }
};

ONDREL_TEST_MAIN(FullScreenTest)
#include "tst_fullscreen.moc"
