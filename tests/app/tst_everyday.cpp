// Everyday use of the main window with real input events on real (offscreen) windows: child
// windows that stay visible, keys that reach their commands wherever the focus is, the reopen
// button, pages that go when closed, and the small things a person notices.

#include "app/MainWindow.h"
#include "commands/PageCommands.h"
#include "common/WindowPart.h"
#include "gestures/InputFilter.h"
#include "host/QtWebEngine.h"
#include "host/ZTWebBrowser.h"
#include "pages/CloseFromListDialog.h"
#include "pages/PageArea.h"
#include "pages/PageRules.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "nav/NavBarsWindowPart.h"
#include "support/MainWindowFixture.h"
#include "support/FakeRegistration.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/PageScripts.h"
#include "support/Waits.h"
#include "desktop/BrowserRegistration.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QWheelEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <memory>

using namespace ondrel;
using ondrel::test::CannedResponse;
using ondrel::test::ScriptedQuestions;
using ondrel::test::TestHttpServer;

// Each test builds its own main window over a fresh registry hive in a temporary directory. The
// web server and its pages are set up once in initTestCase and shared by all tests, so any
// response a test adds stays for the tests after it.
class EverydayTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Recreated in init on a new sqlite file, so settings written by one test never reach the
    // next.
    std::unique_ptr<RegistryHive> m_hive;
    // Built on the hive and replaced inside makeWindow, so it must be reset before the hive in
    // cleanup.
    std::unique_ptr<TkrSettings> m_settings;
    // Rebuilt in init, so answers a test sets and the questions it logs in asked do not carry
    // over.
    ScriptedQuestions m_questions{true};
    ondrel::test::FakeRegistration m_registration{true};
    // Passed to every window as a part, so key and wheel events pass through it in every test.
    InputFilterPart m_inputFilter;
    // Added only when makeWindow is asked for bars; the address box cbURL used by several tests
    // comes with it.
    NavBarsWindowPart m_navBars{QString()};
    TestHttpServer m_server;

    // Absolute address on the test server, in the same form the pages report, so it can be
    // compared with page addresses and titles.
    QString url(const char *path) const { return m_server.url(QLatin1String(path)).toString(); }

    // The window with the input filter; the address and search bars only when asked for (their
    // side search page is an engine page of its own).
    std::unique_ptr<TFrmMain> makeWindow(bool childWindows, const QStringList &paths, bool withBars = false) {
        // Written through the old settings object into the hive; the new object created next reads
        // it back from there.
        m_settings->SetMDIMode(childWindows);
        m_settings = std::make_unique<TkrSettings>(*m_hive);  // the mode is read at creation
        QString commandLine = QStringLiteral("ondrel");
        // Each path becomes a full server address, space separated, and the window opens one page
        // for each, in this order. For example, {"/a", "/b"} gives pages 0 and 1. An empty list
        // leaves only the program name.
        for (const QString &path : paths) commandLine += QLatin1Char(' ') + m_server.url(path).toString();
        // The 1000 by 700 size before showing leaves room for the 300 by 200 minimum in
        // activePageShown and for the click at (500, 400) in the pop-up test.
        auto window = ondrel::test::StartMainWindow(*m_settings, m_questions,
                                                    {.commandLine = commandLine,
                                                     .parts = withBars ? std::vector<WindowPart *>{&m_inputFilter, &m_navBars}
                                                                       : std::vector<WindowPart *>{&m_inputFilter},
                                                     .beforeShow = [](TFrmMain &made) { made.resize(1000, 700); }});
        // Key tests give focus to child widgets and wait for hasFocus, which needs this window to
        // be the active one.
        window->activateWindow();
        // The tests check the pages they need; a window whose pages are still loading fails there.
        if (!ondrel::test::WaitPagesIdle(*window)) qWarning("the start-up pages are still loading");
        return window;
    }

    // True when the active page's view is visible and at least 300 by 200. In child-window mode,
    // its child window must also be maximized and not minimized, cover the MDI viewport exactly,
    // and be the active subwindow. A child window that is only restored, or sits one pixel off,
    // fails.
    static bool activePageShown(TFrmMain &window) {
        PageArea &pages = window.pages();
        QWidget *view = pages.activeView();
        if (!view || !view->isVisible() || view->width() < 300 || view->height() < 200) return false;
        // With no child window at the active index, as in tab mode, the size check alone decides.
        if (TkrMDIForm *form = pages.childFormAt(pages.ActivePageIndex()))
            return !form->isMinimized() && form->placementState == PlacementState::Maximized &&
                   QRect(form->widget()->mapTo(pages.mdiArea()->viewport(), QPoint(0, 0)), form->widget()->size()) ==
                       pages.mdiArea()->viewport()->rect() &&
                   pages.mdiArea()->activeSubWindow() == form;
        return true;
    }

    // A real mouse click at the centre of the tab's rectangle, so the switch goes through the tab
    // bar as a person's click would. The index must be a current tab.
    static void clickTab(TFrmMain &window, int index) {
        QTabBar *bar = window.pages().tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        for (const char *name : {"/a", "/b", "/c", "/d"})
            m_server.setPage(QLatin1String(name), QByteArray("<title>page ") + name + "</title><p>text</p>");
        // Used wherever a test needs a page that is still loading when it acts.
        m_server.setResponse(QStringLiteral("/slow"), CannedResponse{200, "text/html", "<title>slow</title>", 20000, {}});
        // A form that posts q=1 to /result, for the test that reloads a posted page.
        m_server.setPage(QStringLiteral("/form"),
                         "<title>form</title><form id=f method=post action=/result><input name=q value=1></form>");
        m_server.setPage(QStringLiteral("/result"), "<title>result</title><p>sent</p>");
        // The beacon carries the page's query string, so /unload?3 reports as /gone?3 and each
        // closed page can be told apart.
        m_server.setPage(QStringLiteral("/unload"),
                         "<title>unload</title><script>addEventListener('unload', function() {"
                         " navigator.sendBeacon('/gone' + location.search); });</script>");
        // With no margin, the 300 by 200 button covers the top-left corner, and clicking it opens
        // /d in a sized pop-up. The mousedown counter sees clicks anywhere, so a click outside the
        // button proves the page takes input without opening anything.
        m_server.setPage(QStringLiteral("/opener"),
                         "<title>opener</title><body style='margin:0'><button style='width:300px;height:200px' "
                         "onclick=\"window.open('/d', 'w', 'width=200,height=150')\">open</button>"
                         "<script>window.downs = 0; document.addEventListener('mousedown', function() { downs++; });</script>"
                         "</body>");
    }

    // Every test starts from an empty registry file, so settings, closed-page lists and modes are
    // the defaults plus what the test itself sets.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_hive = std::make_unique<RegistryHive>(m_dir->filePath(QStringLiteral("registry.sqlite")));
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        m_settings->SetAskDefaultBrowserMode(2);
        m_questions = ScriptedQuestions(true);
    }

    // Torn down in reverse order of creation: the settings sit on the hive, and the hive's file
    // lives in the directory.
    void cleanup() {
        m_settings.reset();
        m_hive.reset();
        m_dir.reset();
    }

    // In child-window mode, closing one page must leave the next one maximized and filling the
    // area, and so must switching to each remaining page by its tab.
    void childWindowsStayShownAfterAClose() {
        auto window = makeWindow(true, {"/a", "/b", "/c"});
        PageArea &pages = window->pages();
        QCOMPARE(pages.PageCount(), 3);
        QVERIFY(activePageShown(*window));
        window->action(QStringLiteral("actFile_CloseCurPage"))->trigger();
        // The close may finish on a later turn of the event loop, hence the retrying compare.
        QTRY_COMPARE(pages.PageCount(), 2);
        QTRY_VERIFY(activePageShown(*window));
        for (int i = 0; i < pages.PageCount(); ++i) {
            clickTab(*window, i);
            QCOMPARE(pages.ActivePageIndex(), i);
            QTRY_VERIFY(activePageShown(*window));
        }
        // The child window's own close button closes its page the same way.
        pages.childFormAt(pages.ActivePageIndex())->close();
        QTRY_COMPARE(pages.PageCount(), 1);
        QTRY_VERIFY(activePageShown(*window));
    }

    void aSizedPopupLeavesTheOtherPagesShown() {
        auto window = makeWindow(true, {"/a", "/opener"});
        PageArea &pages = window->pages();
        // Index 1 is /opener, the second address on the command line.
        pages.SetActivePage(1);
        QTRY_VERIFY(activePageShown(*window));
        auto *engine = qobject_cast<QtWebEngine *>(pages.BrowserAt(1)->Engine());
        // The focus proxy is the widget that actually receives mouse events for the page.
        QWidget *view = engine->view()->focusProxy();
        QTRY_VERIFY(view->isVisible());
        // A fresh page drops clicks until it has painted: click beside the button until one arrives.
        QVERIFY(ondrel::test::retryUntil(
            [&] { QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(500, 400)); },
            [&] { return ondrel::test::pageScript(pages.BrowserAt(1), QStringLiteral("window.downs")).toInt() > 0; }, 200));
        // The retried clicks opened nothing.
        QCOMPARE(pages.PageCount(), 2);
        // (50, 50) is inside the button, so this click runs window.open.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(50, 50));
        QTRY_COMPARE_WITH_TIMEOUT(pages.PageCount(), 3, 20000);
        // The newest page is the pop-up, and it must have reached /d.
        QTRY_COMPARE_WITH_TIMEOUT(pages.pageUrl(pages.IndexOf(pages.LatestCreated())), url("/d"), 20000);
        for (int i = 0; i < pages.PageCount(); ++i) {
            if (pages.BrowserAt(i) == pages.LatestCreated()) continue;  // the pop-up keeps the size it asked for
            clickTab(*window, i);
            QTRY_VERIFY2(activePageShown(*window), qPrintable(QStringLiteral("page %1").arg(i)));
        }
    }

    // Keys the main window owns reach their commands from the page, the address bar and the tab strip.
    void keysReachTheirCommandsWherever_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("command");
        // Modifiers are stored as int, so combined flags need the explicit cast.
        const QList<std::tuple<int, int, const char *>> keys = {
            {Qt::Key_W, Qt::ControlModifier, "actFile_CloseCurPage"},
            {Qt::Key_F4, Qt::ControlModifier, "actFile_CloseCurPage2"},
            {Qt::Key_W, int(Qt::ControlModifier | Qt::ShiftModifier), "actFile_CloseAll_All"},
            {Qt::Key_Tab, Qt::ControlModifier, "actView_NextTab2"},
            {Qt::Key_Backtab, int(Qt::ControlModifier | Qt::ShiftModifier), "actView_PreviousTab2"},
            {Qt::Key_F2, Qt::NoModifier, "actView_PreviousTab"},
            {Qt::Key_F3, Qt::NoModifier, "actView_NextTab"},
            {Qt::Key_N, Qt::ControlModifier, "actFile_New_BlankPage"},
            {Qt::Key_T, Qt::ControlModifier, "actFile_New_BlankTab"},
            {Qt::Key_N, int(Qt::ControlModifier | Qt::ShiftModifier), "actFile_New_CurPage"},
            {Qt::Key_H, int(Qt::ControlModifier | Qt::ShiftModifier), "actFile_New_HomePage"},
            {Qt::Key_C, int(Qt::ControlModifier | Qt::ShiftModifier), "actFile_New_FromClipboard"},
            {Qt::Key_L, Qt::ControlModifier, "actFile_OpenLink"},
            {Qt::Key_Z, Qt::AltModifier, "actEdit_UnDoClose"},
            {Qt::Key_F12, Qt::NoModifier, "actOther_LockCurrentTab"},
            {Qt::Key_Home, Qt::AltModifier, "actView_GoTo_Home"},
            {Qt::Key_R, Qt::ControlModifier, "actView_RefreshCurrent2"},
            {Qt::Key_F5, Qt::ShiftModifier, "actView_RefreshAll"},
        };
        for (const char *focus : {"page", "address bar", "tab strip"})
            for (const auto &[key, modifiers, command] : keys)
                QTest::addRow(
                    "%s %s in the %s", command,
                    qPrintable(QKeySequence(QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key(key))).toString()), focus)
                    << QString::fromLatin1(focus) << key << modifiers << QString::fromLatin1(command);
    }
    void keysReachTheirCommandsWherever() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, command);
        // Tab mode with the bars, so the address box exists for the "address bar" rows.
        auto window = makeWindow(false, {"/a", "/b"}, true);
        QAction *action = window->action(command);
        QVERIFY(action);
        // The command itself is not run: only that it was reached, once.
        action->blockSignals(false);
        QSignalSpy triggered(action, &QAction::triggered);
        // Disconnecting every receiver also cuts the spy made just before, so only the spy made
        // afterwards counts the key.
        const auto swallow = [](QAction *a) { QObject::disconnect(a, &QAction::triggered, nullptr, nullptr); };
        swallow(action);
        QSignalSpy again(action, &QAction::triggered);
        QWidget *target = nullptr;
        if (focus == QLatin1String("page")) {
            target = window->pages().activeView()->focusProxy();
        } else if (focus == QLatin1String("address bar")) {
            target = window->findChild<QComboBox *>(QStringLiteral("cbURL"))->lineEdit();
        } else {
            // The tab bar does not take focus by default; StrongFocus lets setFocus land on it.
            target = window->pages().tabBar();
            target->setFocusPolicy(Qt::StrongFocus);
        }
        QVERIFY(target);
        target->setFocus();
        // Focus changes can settle on a later event, so the test waits before sending the key.
        QTRY_VERIFY(target->hasFocus());
        // Through the window system, as a keyboard delivers it.
        QTest::keyClick(window->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Counted straight after the click and required to be exactly one. A key handled both by
        // the focused widget and by the window, or swallowed by either, fails.
        QCOMPARE(again.size(), 1);
    }

    void keysStepThroughTabsInStripOrderWrapping_data() {
        QTest::addColumn<bool>("childWindows");
        QTest::newRow("tabs") << false;
        QTest::newRow("child windows") << true;
    }
    // Both rows open three pages and start on page 0.
    void keysStepThroughTabsInStripOrderWrapping() {
        QFETCH(bool, childWindows);
        auto window = makeWindow(childWindows, {"/a", "/b", "/c"}, true);
        PageArea &pages = window->pages();
        pages.SetActivePage(0);
        pages.activeView()->focusProxy()->setFocus();
        QWindow *keyboard = window->windowHandle();
        QStringList seen;
        // Four Ctrl+Tab presses from page 0 go 1, 2, then wrap to 0, then 1.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(keyboard, Qt::Key_Tab, Qt::ControlModifier);
            seen << QString::number(pages.ActivePageIndex());
        }
        QCOMPARE(seen.join(QLatin1Char(' ')), QStringLiteral("1 2 0 1"));  // strip order, wrapping
        // The page is left on 1. Two backward steps from the address bar go to 0, then wrap to 2.
        window->findChild<QComboBox *>(QStringLiteral("cbURL"))->lineEdit()->setFocus();
        QTest::keyClick(keyboard, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(keyboard, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(pages.ActivePageIndex(), 2);  // backwards from the address bar, wrapping
    }

    // Two pages, so closing the focused one leaves a count of 1 and shows the key reached the
    // close command from inside the engine view.
    void ctrlWInsideThePageClosesIt() {
        auto window = makeWindow(false, {"/a", "/b"});
        PageArea &pages = window->pages();
        pages.activeView()->focusProxy()->setFocus();
        QTest::keyClick(window->windowHandle(), Qt::Key_W, Qt::ControlModifier);
        QTRY_COMPARE(pages.PageCount(), 1);
    }

    void reopenButtonReopensTheLastClosedPage() {
        auto window = makeWindow(false, {"/a", "/b"});
        PageArea &pages = window->pages();
        // Closes the active page by its own index, which puts it on the closed-page list the
        // button reopens.
        pages.ClosePageAt(pages.IndexOf(pages.ActivePageBrowser()), false);
        QCOMPARE(pages.PageCount(), 1);
        auto *button = window->findChild<QToolButton *>(QStringLiteral("tlbPageControl_ReopenButton"));
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        // The main part of the button, away from its arrow.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
        QTRY_COMPARE(pages.PageCount(), 2);
        // Reopening takes the page off the closed list, which is now empty again.
        QVERIFY(pages.closedPages().isEmpty());
        // The arrow's menu lists the two commands and the closed pages directly.
        pages.ClosePageAt(0, false);
        QMenu *menu = button->menu();
        QVERIFY(menu);
        // The menu fills its entries on aboutToShow; emitting it by hand builds them without
        // opening a popup.
        Q_EMIT menu->aboutToShow();
        QStringList names;
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && a->isVisible()) names << (a->objectName().isEmpty() ? a->text() : a->objectName());
        QCOMPARE(names.size(), 3);
        // The two commands come first, in this order, followed by the one closed page, "page /a"
        // or "page /b".
        QCOMPARE(names.mid(0, 2), (QStringList{"actEdit_UnDoCloseAll", "actEdit_UnDoCloseList_Clear"}));
        QVERIFY2(names.at(2).contains(QLatin1String("page /")), qPrintable(names.at(2)));
        for (QAction *a : menu->actions()) QVERIFY(!a->menu());  // no extra level
    }

    // Closing all pages takes their tabs at once and their engine pages one at a time, each once
    // it has left its document: destroying them all in one turn held the window up for a tenth
    // of a second.
    void closedPagesFreeTheirEnginePages() {
        auto window = makeWindow(false, {"/a"});
        PageArea &pages = window->pages();
        // The one start-up page, /a.
        QCOMPARE(QtWebEngine::LiveCount(), 1);
        for (int round = 0; round < 3; ++round) {
            QStringList urls;
            for (int i = 0; i < 10; ++i) urls << url("/b") + QStringLiteral("?%1.%2").arg(round).arg(i);
            pages.OpenUrlList(urls);
            // After the first round, the blank page left by closing takes the list's first address.
            const int opened = round == 0 ? 11 : 10;
            QCOMPARE(QtWebEngine::LiveCount(), opened);
            const int made = QtWebEngine::MadeCount();
            pages.CloseAllPages(true, false, QString());
            QCOMPARE(pages.PageCount(), 1);
            QCOMPARE(QtWebEngine::LiveCount(), opened + 1);  // with the blank page that replaces them all
            QCOMPARE(QtWebEngine::MadeCount(), made);        // whose engine page comes at the next turn
            // Each turn of the event loop destroys one at most.
            QList<int> live{QtWebEngine::LiveCount()};
            const QDeadlineTimer deadline(30000);
            // Stops when only the blank page's engine is left, or after 30 seconds.
            while (live.last() > 1 && !deadline.hasExpired()) {
                // Blocks until an event arrives, so each pass is one turn of the event loop.
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                if (QtWebEngine::LiveCount() != live.last()) live << QtWebEngine::LiveCount();
            }
            // opened + 1 entries from opened + 1 down to 1 means no turn destroyed two at once.
            QCOMPARE(live.size(), opened + 1);
            QCOMPARE(live.last(), 1);
            QCOMPARE(QtWebEngine::MadeCount(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(pages.IsBlankPage(0), 20000);
        }
    }

    // A closed page is silent at once, and leaves its document before it goes: its unload
    // scripts run, whether it is closed alone or with all the others.
    void closedPagesRunTheirUnloadScripts() {
        auto window = makeWindow(false, {"/a"});
        PageArea &pages = window->pages();
        QStringList urls;
        for (int i = 0; i < 4; ++i) urls << url("/unload") + QStringLiteral("?%1").arg(i);
        pages.OpenUrlList(urls);
        QVERIFY(ondrel::test::WaitPagesIdle(*window));
        QCOMPARE(pages.PageCount(), 5);
        QList<QPointer<QWebEnginePage>> engines;
        // Guarded pointers, since the engine pages are destroyed after closing. Pages 1 to 4 hold
        // /unload?0 to ?3, so engines.at(i) belongs to query i.
        for (int i = 1; i < 5; ++i) engines << qobject_cast<QtWebEngine *>(pages.BrowserAt(i)->Engine())->page();

        pages.ClosePageAt(4, false);
        // Muted straight after the call, before its unload has run.
        QVERIFY(engines.at(3) && engines.at(3)->isAudioMuted());
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/gone?3")), 20000);
        pages.CloseAllPages(true, false, QString());
        // A page already destroyed counts as silent.
        for (int i = 0; i < 3; ++i) QVERIFY(!engines.at(i) || engines.at(i)->isAudioMuted());
        for (int i = 0; i < 3; ++i) QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/gone?%1").arg(i)), 20000);
    }

    void aStoppedPageIsNamedByItsAddress() {
        auto window = makeWindow(false, {"/a"});
        PageArea &pages = window->pages();
        // Opens the still-loading page as a new active page.
        pages.OpenPage(url("/slow"), true, LoadKind::Navigate, false);
        const int index = pages.ActivePageIndex();
        // Waits until the load has really begun, or stopping would have nothing to stop.
        QTRY_VERIFY(pages.BrowserAt(index)->Busy() || pages.IsLoading());
        window->action(QStringLiteral("actView_StopCurrent"))->trigger();
        // With no title ever received, the tab shows the address, cut to the configured tab width
        // the same way a title would be.
        QCOMPARE(pages.TabText(index), TabTextForTitle(url("/slow"), m_settings->TabsMaxWidth()));
        QTRY_COMPARE(window->windowTitle(), QStringLiteral("[%1] - Ondrel").arg(url("/slow")));
    }

    void duplicatingABlankPageGivesABlankPage() {
        // With this start-up mode and no addresses, the window's only page is expected to be
        // blank.
        m_settings->SetStartUpMode(1);
        auto window = makeWindow(false, {});
        PageArea &pages = window->pages();
        QTRY_VERIFY(pages.IsBlankPage(0));
        window->action(QStringLiteral("actFile_New_CurPage"))->trigger();
        QCOMPARE(pages.PageCount(), 2);
        // Duplicating can finish later, hence the wait on the new active page.
        QTRY_VERIFY_WITH_TIMEOUT(pages.IsBlankPage(pages.ActivePageIndex()), 20000);
    }

    void closeFromListGreysOnlyPagesNotAvailableOffline() {
        // A 404 page still loads, but it must show greyed in the list; this response stays on the
        // server for the tests after this one.
        m_server.setResponse(QStringLiteral("/missing"), CannedResponse{404, "text/html", "<title>gone</title>", 0, {}});
        auto window = makeWindow(false, {"/a", "/missing"});
        TFrmCloseAll dialog(window->pages(), *m_settings, m_questions, window.get());
        QTreeWidget *list = dialog.list();
        QCOMPARE(list->topLevelItemCount(), 2);
        QStringList greyed;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->foreground(1).color() == QColor(Qt::gray)) greyed << list->topLevelItem(i)->text(1);
        QCOMPARE(greyed, QStringList{url("/missing")});
    }

    void theEnteredAddressStaysWhileItLoads_data() {
        QTest::addColumn<bool>("newPage");
        QTest::newRow("in the active page") << false;
        QTest::newRow("in a new page") << true;
    }
    void theEnteredAddressStaysWhileItLoads() {
        QFETCH(bool, newPage);
        // The two rows differ only in bit 16 (51 against 35), and the page count below shows which
        // one opens the address in a new page.
        m_settings->SetOpenNewTab(newPage ? 51 : 51 & ~16);
        auto window = makeWindow(false, {"/a"}, true);
        auto *box = window->findChild<QComboBox *>(QStringLiteral("cbURL"));
        box->setFocus();
        box->setCurrentText(url("/slow"));
        // Return in the box's line edit starts loading /slow.
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(window->pages().IsLoading());
        QCOMPARE(window->pages().PageCount(), newPage ? 2 : 1);
        window->pages().activeView()->focusProxy()->setFocus();  // the person clicks into the page
        // Posts a refresh of the bars from the active page. The address must still read /slow for
        // the next 300 ms, not fall back to the old page's address.
        window->postRefreshFromActivePage();
        QVERIFY(ondrel::test::holdsFor([&] { return box->currentText() == url("/slow"); }, 300));
        if (!newPage) {
            // The page's events of the document it leaves do not bring the old address back.
            Q_EMIT window->pages().activeAddressChanged(url("/a"), false);
            QCOMPARE(box->currentText(), url("/slow"));
        }
        // Stops /slow so it does not keep loading past the test.
        window->action(QStringLiteral("actView_StopCurrent"))->trigger();
    }

    void reloadingAFormAnswerAsksFirst() {
        auto window = makeWindow(false, {"/form"});
        PageArea &pages = window->pages();
        auto *engine = qobject_cast<QtWebEngine *>(pages.ActivePageBrowser()->Engine());
        // Submits the form from inside the page, so the result comes from a real POST.
        engine->page()->runJavaScript(QStringLiteral("document.getElementById('f').submit()"));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount(QStringLiteral("/result")), 1, 20000);
        // Waits until the result page has finished loading, with its title, before checking how it
        // was reached.
        QTRY_VERIFY_WITH_TIMEOUT(!pages.IsLoading() && pages.ActivePageBrowser()->LastTitle() == QLatin1String("result"), 20000);
        QVERIFY(engine->DocumentFromPost());
        // The next reload question is refused.
        m_questions.yesNoAnswer = false;
        window->action(QStringLiteral("actView_RefreshCurrent"))->trigger();
        // One question asked on reload of the posted result.
        QCOMPARE(m_questions.asked.size(), 1);
        // Refused: nothing is sent.
        QVERIFY(ondrel::test::holdsFor([&] { return m_server.requestCount(QStringLiteral("/result")) == 1; }, 500));
        m_questions.yesNoAnswer = true;
        window->action(QStringLiteral("actView_RefreshCurrent"))->trigger();
        // Accepted: the form is sent a second time.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount(QStringLiteral("/result")), 2, 20000);
        QCOMPARE(m_server.requests().last().method, QByteArray("POST"));
        // An ordinary page reloads without a question.
        pages.LoadIntoPage(pages.ActivePageBrowser(), url("/a"), LoadKind::Navigate);
        // A plain navigation clears the posted state.
        QTRY_VERIFY_WITH_TIMEOUT(!pages.IsLoading() && !engine->DocumentFromPost(), 20000);
        window->action(QStringLiteral("actView_RefreshCurrent"))->trigger();
        // Still two questions: this refresh asked nothing.
        QCOMPARE(m_questions.asked.size(), 2);
    }

    void zoomFigureFollowsEveryZoomChange() {
        auto window = makeWindow(false, {"/a", "/b"});
        PageArea &pages = window->pages();
        auto *figure = window->findChild<QLabel *>(QStringLiteral("sbZoom"));
        QVERIFY(figure);
        // Each page starts at 100%. One zoom-in step gives 110%, both in the label and on the
        // page.
        QCOMPARE(figure->text(), QStringLiteral("Zoom: 100%"));
        window->action(QStringLiteral("actView_Zoom_In"))->trigger();
        QCOMPARE(figure->text(), QStringLiteral("Zoom: 110%"));
        QCOMPARE(pages.ActivePageBrowser()->Zoom(), 110);
        // Ctrl with the wheel over the page, as a mouse delivers it.
        QWidget *view = pages.activeView()->focusProxy();
        const QPoint inside(100, 100);
        // A wheel notch toward the user (delta -120) with Ctrl zooms out one step, 110 back to
        // 100.
        QWheelEvent wheel(inside, view->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        // Sent straight to the view, so the result can be checked on the next line.
        QApplication::sendEvent(view, &wheel);
        QCOMPARE(pages.ActivePageBrowser()->Zoom(), 100);
        QCOMPARE(figure->text(), QStringLiteral("Zoom: 100%"));
        QWheelEvent shiftWheel(inside, view->mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::NoButton,
                               Qt::ControlModifier | Qt::ShiftModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &shiftWheel);
        QCOMPARE(pages.ActivePageBrowser()->Zoom(), 100);  // Ctrl alone zooms, not Ctrl+Shift
        // Another page shows its own zoom.
        window->action(QStringLiteral("actView_Zoom_150"))->trigger();
        pages.SetActivePage(pages.ActivePageIndex() == 0 ? 1 : 0);
        QCOMPARE(figure->text(), QStringLiteral("Zoom: 100%"));
        // Applied from the page at 100. Switching back shows 100% on the page that was at 150, and
        // both pages then agree.
        window->action(QStringLiteral("actView_Zoom_ApplyToAll"))->trigger();
        pages.SetActivePage(pages.ActivePageIndex() == 0 ? 1 : 0);
        QCOMPARE(figure->text(), QStringLiteral("Zoom: 100%"));
        QCOMPARE(pages.BrowserAt(0)->Zoom(), pages.BrowserAt(1)->Zoom());
    }
};

ONDREL_TEST_MAIN(EverydayTest)
#include "tst_everyday.moc"
