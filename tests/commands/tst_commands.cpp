// Navigation, opening and reopening commands on the real engine.

#include "commands/PageCommands.h"
#include "common/CommandRegistry.h"
#include "dialogs/Questions.h"
#include "host/ZTWebBrowser.h"
#include "support/PageAreaHarness.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <optional>

using namespace ondrel;
using ondrel::test::CannedResponse;
using ondrel::test::TestHttpServer;

namespace {

// Collects the captions of the entries a person would see, in menu order. Hidden entries and
// separators are dropped, so a rebuilt menu whose unused entries were hidden compares as only its
// shown ones.
QStringList visibleTexts(const QList<QAction *> &actions) {
    QStringList texts;
    for (QAction *a : actions)
        if (a->isVisible() && !a->isSeparator()) texts << a->text();
    return texts;
}

}  // namespace

// Every test gets a fresh page harness and a new PageCommands in init(), while the HTTP server and
// the registry last for the whole case. The hooks record program starts and address refreshes
// instead of doing them, so tests can assert on what was asked for.
class CommandsTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    // Kept optional so that init() can build a new harness in place and cleanup() can destroy it,
    // which takes every page of the previous test with it.
    std::optional<ondrel::test::PageAreaHarness> m_area;
    // Points into the current harness and is valid only between init() and cleanup().
    TkrSettings *m_settings = nullptr;
    // Lives for the whole test case and is handed to each test's PageCommands. Tests look commands
    // up in it by their object names.
    CommandRegistry m_registry;
    // The harness's page area, made in init() after the start page is set, so the settings it
    // reads already name /home.
    PageArea *m_pages = nullptr;
    // Created in init() with the page area, settings, questions, registry, window and the
    // recording hooks.
    PageCommands *m_commands = nullptr;
    // One string per startProgram call, holding its arguments joined with '|'. For example
    // {"-new", address} becomes "-new|address", and a call with no arguments adds an empty string.
    QStringList m_started;
    // Counts the refreshAddress hook calls, so a test can see that travelling through history
    // asked the address field to update.
    int m_addressRefreshes = 0;

    // Turns a server path such as "/a" into the full address string that the pages report as
    // CurrentURL.
    QString url(const char *path) const { return m_server.url(QLatin1String(path)).toString(); }

    // Waits for the harness to report that no page is loading. The default is 60 s, and the result
    // is false when that time runs out.
    bool waitIdle(int timeoutMs = 60000) { return m_area->waitIdle(timeoutMs); }

    // Opens the first path in a new active page, then loads each later path into that same page,
    // waiting after every load so that each one becomes its own history entry. With {"/a", "/amp",
    // "/c", "/d"} the page ends on /d with three entries behind it. The list must not be empty,
    // because first() is read unchecked.
    TkrWebBrowser *pageThrough(const QList<const char *> &paths) {
        TkrWebBrowser *browser = m_pages->OpenPage(url(paths.first()), true, LoadKind::Navigate, false);
        waitIdle();
        for (int i = 1; i < paths.size(); ++i) {
            m_pages->LoadIntoPage(browser, url(paths.at(i)), LoadKind::Navigate);
            waitIdle();
        }
        return browser;
    }

    // Find's result is used without a check, so the name must be one the registry holds.
    void trigger(const char *name) { m_registry.Find(QLatin1String(name))->trigger(); }

private Q_SLOTS:
    // Runs once for the whole case. It starts the server and gives /a, /b, /c, /d and /home the
    // title "page <name>".
    void initTestCase() {
        QVERIFY(m_server.listen());
        for (const char *name : {"a", "b", "c", "d", "home"})
            m_server.setPage(QLatin1Char('/') + QLatin1String(name), QByteArray("<title>page ") + name + "</title>");
        // The title decodes to "Q&A". A menu caption shows a literal '&' only when it is doubled,
        // which is why the back and forward menus are expected to read "Q&&A".
        m_server.setPage(QStringLiteral("/amp"), "<title>Q&amp;A</title>");
        // /slow gets a canned response that the tests use as a page still loading when they stop
        // it.
        m_server.setResponse(QStringLiteral("/slow"), CannedResponse{200, "text/html", "<title>slow</title>", 15000, {}});
    }

    // Sets the start page before make(), so the page area is built with /home as its home. It also
    // clears the recordings left by the previous test.
    void init() {
        m_area.emplace();
        m_settings = &m_area->settings();
        m_settings->SetStartPage(url("/home"));
        m_pages = &m_area->make();
        m_started.clear();
        m_addressRefreshes = 0;
        PageCommands::Hooks hooks;
        // Each address refresh only counts.
        hooks.refreshAddress = [this] { ++m_addressRefreshes; };
        // Records the start instead of running a program, and reports success.
        hooks.startProgram = [this](const QStringList &arguments) {
            m_started << arguments.join(QLatin1Char('|'));
            return true;
        };
        m_commands = new PageCommands(*m_pages, *m_settings, m_area->questions(), m_registry, &m_area->window(), hooks);
        // The window is shown only after the commands exist.
        m_area->show();
    }

    // Destroying the harness closes every page, so no load or closed-page list carries over to the
    // next test.
    void cleanup() { m_area.reset(); }

    // Visits a, amp, c and d in one page, then travels through its back and forward lists.
    void backMenuListsTheLogNearestFirst() {
        TkrWebBrowser *browser = pageThrough({"/a", "/amp", "/c", "/d"});
        // The engine reports its history asynchronously, so the test waits for all three back
        // entries before building the menu from them.
        QTRY_COMPARE_WITH_TIMEOUT(browser->Engine()->BackEntries().size(), 3, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_registry.Find(QStringLiteral("actView_GoTo_Back"))->isEnabled(), 10000);
        m_commands->BuildTravelMenu(m_commands->backMenu(), true);
        // Nearest first: from /d the back list reads c, then amp, then a.
        QCOMPARE(visibleTexts(m_commands->backMenu()->actions()), (QStringList{"page c", "Q&&A", "page a"}));
        // Entry 2 is "page a", three entries back.
        m_commands->backMenu()->actions().at(2)->trigger();  // three steps at once
        QTRY_COMPARE_WITH_TIMEOUT(browser->CurrentURL(), url("/a"), 20000);
        QVERIFY(waitIdle());
        // The refreshAddress hook must have run for the jump.
        QVERIFY(m_addressRefreshes > 0);
        m_commands->BuildTravelMenu(m_commands->forwardMenu(), false);
        // From /a the forward list is nearest first as well: amp, c, d.
        QCOMPARE(visibleTexts(m_commands->forwardMenu()->actions()), (QStringList{"Q&&A", "page c", "page d"}));
        m_commands->BuildTravelMenu(m_commands->backMenu(), true);
        // At the oldest entry there is nothing behind, so rebuilding leaves no shown entry.
        QVERIFY(visibleTexts(m_commands->backMenu()->actions()).isEmpty());  // surplus items hidden
        QTRY_VERIFY_WITH_TIMEOUT(m_registry.Find(QStringLiteral("actView_GoTo_Forward"))->isEnabled(), 10000);
        // One step forward from /a lands on /amp.
        trigger("actView_GoTo_Forward");
        QTRY_COMPARE_WITH_TIMEOUT(browser->CurrentURL(), url("/amp"), 20000);
        QVERIFY(waitIdle());
        QTRY_VERIFY_WITH_TIMEOUT(m_registry.Find(QStringLiteral("actView_GoTo_Back"))->isEnabled(), 10000);
        // One step back returns to /a.
        trigger("actView_GoTo_Back");
        QTRY_COMPARE_WITH_TIMEOUT(browser->CurrentURL(), url("/a"), 20000);
    }

    // With shift, GoHome opens the start page in a new active page and leaves /a alone. Without
    // it, GoHome loads home into the active page, so the count stays at 2.
    void homeWithAndWithoutShift() {
        TkrWebBrowser *browser = pageThrough({"/a"});
        m_commands->GoHome(true);
        QVERIFY(waitIdle());
        QCOMPARE(m_pages->PageCount(), 2);
        QCOMPARE(browser->CurrentURL(), url("/a"));
        QCOMPARE(m_pages->ActivePageBrowser()->CurrentURL(), url("/home"));
        // Makes the /a page active again before the plain GoHome.
        m_pages->SetActivePage(m_pages->IndexOf(browser));
        m_commands->GoHome(false);
        QVERIFY(waitIdle());
        QCOMPARE(m_pages->PageCount(), 2);
        QCOMPARE(browser->CurrentURL(), url("/home"));
    }

    // While /slow loads, the tab shows "Loading...". Stopping puts back the title the page had
    // before, which is read from LastTitle.
    void stoppingBeforeTheTitleShowsTheLastTitle() {
        TkrWebBrowser *browser = pageThrough({"/a"});
        // The title must have arrived before the slow load starts, or there would be no last title
        // to restore.
        QTRY_COMPARE_WITH_TIMEOUT(browser->LastTitle(), QStringLiteral("page a"), 20000);
        m_pages->LoadIntoPage(browser, url("/slow"), LoadKind::Navigate);
        QCOMPARE(m_pages->TabText(0), QStringLiteral("Loading..."));
        trigger("actView_StopCurrent");
        QCOMPARE(m_pages->TabText(0), QStringLiteral("page a"));
    }

    // Opens five background pages on /slow. A distinct query on each keeps them as separate
    // requests.
    void stopAllStopsEveryPage() {
        for (int i = 0; i < 5; ++i)
            m_pages->OpenPage(url("/slow") + QStringLiteral("?%1").arg(i), false, LoadKind::Navigate, false);
        // Waits until the server has seen all five requests, so that every page is really loading
        // when the stop is triggered.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount(QStringLiteral("/slow")) >= 5, 20000);
        trigger("actView_StopAll");
        QVERIFY(waitIdle(8000));  // well before the server answers
        // Each page is checked on its own, so one page left loading fails the test.
        for (int i = 0; i < 5; ++i) QVERIFY(!m_pages->BrowserAt(i)->Busy());
    }

    // Duplicates a page that visited /a and then /b, with its zoom at 150.
    void duplicateKeepsHistoryAndZoom() {
        TkrWebBrowser *source = pageThrough({"/a", "/b"});
        source->SetZoom(150);
        // The back list must hold /a before the duplicate is made, since the copy is expected to
        // carry that same entry.
        QTRY_COMPARE_WITH_TIMEOUT(source->Engine()->BackEntries().size(), 1, 20000);
        trigger("actFile_New_CurPage");
        QVERIFY(waitIdle());
        QCOMPARE(m_pages->PageCount(), 2);
        TkrWebBrowser *copy = m_pages->ActivePageBrowser();
        // The duplicate becomes the active page and is a different browser from the source.
        QVERIFY(copy != source);
        QTRY_COMPARE_WITH_TIMEOUT(copy->CurrentURL(), url("/b"), 20000);
        QCOMPARE(copy->Engine()->BackEntries().size(), 1);
        QCOMPARE(copy->Engine()->BackEntries().first().url, url("/a"));
        QCOMPARE(copy->Zoom(), 150);
    }

    // Four pages are opened, three are closed from the front, and they are reopened from the menu,
    // one at a time and all together.
    void reopenButtonAndMenu() {
        QAction *reopen = m_registry.Find(QStringLiteral("tlbPageControl_Reopen"));
        // A fresh harness has closed nothing, so reopening starts disabled.
        QVERIFY(!reopen->isEnabled());
        pageThrough({"/a"});
        pageThrough({"/b"});
        pageThrough({"/c"});
        pageThrough({"/d"});
        // Index 0 is closed three times. The pages shift left each time, so /a, /b and /c close in
        // that order and /d is left.
        for (int i = 0; i < 3; ++i) m_pages->ClosePageAt(0, false);
        QVERIFY(reopen->isEnabled());
        QMenu *menu = m_commands->reopenMenu();
        QVERIFY(menu);
        // The hint names the page closed last, /c, with its title and address.
        QCOMPARE(reopen->toolTip(), QStringLiteral("Undo Close:\npage c\n") + url("/c") + QLatin1Char('\n'));
        m_commands->BuildReopenMenu();
        const QStringList texts = visibleTexts(menu->actions());
        // Skips the menu's first two shown entries and checks the closed pages, numbered newest
        // first: 3 is c, 2 is b, 1 is a.
        QCOMPARE(texts.mid(2), (QStringList{"3.   page c", "2.   page b", "1.   page a"}));
        menu->actions().last()->trigger();  // the oldest
        QVERIFY(waitIdle());
        QCOMPARE(m_pages->ActivePageBrowser()->CurrentURL(), url("/a"));
        // Undo Close reopens the most recently closed page still in the list, which is /c now that
        // /a has been taken.
        trigger("actEdit_UnDoClose");
        QVERIFY(waitIdle());
        QCOMPARE(m_pages->ActivePageBrowser()->CurrentURL(), url("/c"));
        // After all three come back, the count is 1 + 3 = 4, and with nothing left to reopen the
        // button disables.
        trigger("actEdit_UnDoCloseAll");
        QVERIFY(waitIdle());
        QVERIFY(!reopen->isEnabled());
        QVERIFY(!reopen->toolTip().contains(QLatin1Char('\n')));  // the hint is cleared
        QCOMPARE(m_pages->PageCount(), 4);
    }

    // F12 toggles the lock on the active page and its check mark. Ctrl+W then closes the active
    // page, taking the count from 2 to 1.
    void lockCommandAndCloseCommand() {
        pageThrough({"/a"});
        pageThrough({"/b"});
        QAction *lock = m_registry.Find(QStringLiteral("actOther_LockCurrentTab"));
        QCOMPARE(lock->shortcut(), QKeySequence(Qt::Key_F12));
        lock->trigger();
        QVERIFY(m_pages->IsPageLocked(m_pages->ActivePageBrowser()));
        QVERIFY(lock->isChecked());
        lock->trigger();
        QVERIFY(!m_pages->IsPageLocked(m_pages->ActivePageBrowser()));
        QCOMPARE(m_registry.Find(QStringLiteral("actFile_CloseCurPage"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
        trigger("actFile_CloseCurPage");
        // Closing may finish later, so the count is polled.
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 1, 10000);
    }

    // With no page open the lock command locks nothing and its entry stays unchecked (the
    // entry toggles its own check before the command runs).
    void lockCommandWithoutAPageLeavesNoCheck() {
        pageThrough({"/a"});
        // Leaves the area with no page, even though one was open a moment before.
        m_pages->DestroyAllPages();
        QCOMPARE(m_pages->PageCount(), 0);
        QAction *lock = m_registry.Find(QStringLiteral("actOther_LockCurrentTab"));
        QVERIFY(lock->isCheckable());
        // Triggering twice covers both directions: an unchecked entry that would check, and one
        // that would uncheck.
        lock->trigger();
        QVERIFY(!lock->isChecked());
        lock->trigger();
        QVERIFY(!lock->isChecked());
    }

    // "Mark" run by its name shows the colours; the one chosen marks the active page.
    void markCommandOffersTheMarks() {
        pageThrough({"/a"});
        pageThrough({"/b"});
        QMenu *marks = m_pages->markMenu();
        // Runs the command by name, and Run reports that it found one.
        QVERIFY(m_registry.Run(QStringLiteral("actTab_Mark")));
        // The colour menu appears through the event loop, so its visibility is polled.
        QTRY_VERIFY(marks->isVisible());
        QAction *green = nullptr;
        // Picks the colour entry by the value kept in its data.
        for (QAction *entry : marks->actions())
            if (entry->data().toInt() == 0x008000) green = entry;
        QVERIFY(green);
        green->trigger();
        // Hidden by hand, since triggering an entry programmatically does not close the menu.
        marks->hide();
        QCOMPARE(m_pages->PageMark(m_pages->ActivePageIndex()), 0x008000);
        // The first page was not active when the mark was chosen, so it keeps -1.
        QCOMPARE(m_pages->PageMark(0), -1);
    }

    // The new-window command starts the program with no arguments, which records an empty string.
    // The duplicate-in-new-window command passes "-new" and the active page's address.
    void newWindowCommandsStartTheProgram() {
        pageThrough({"/a"});
        trigger("actFile_New_KRV");
        trigger("actFile_New_CurPageInKRV");
        QCOMPARE(m_started, (QStringList{QString(), QStringLiteral("-new|") + url("/a")}));
    }

    // Reserves a port and closes it, so the third page's address finds nothing listening and the
    // page turns unavailable.
    void refreshAllAndRefreshUnavailable() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString dead = QStringLiteral("http://127.0.0.1:%1/gone").arg(closed.serverPort());
        closed.close();
        pageThrough({"/a"});
        pageThrough({"/b"});
        // Opened in the background as page 2, after /a at index 0 and /b at index 1.
        m_pages->OpenPage(dead, false, LoadKind::Navigate, false);
        QTRY_VERIFY_WITH_TIMEOUT(m_pages->IsUnavailable(2), 30000);
        QVERIFY(waitIdle());
        // Forgets earlier requests, so the counts that follow cover only the refresh commands.
        m_server.clearLog();
        // Records each navigation start of the dead page, to show that the refresh reached it.
        QSignalSpy deadStarts(m_pages->BrowserAt(2)->Engine(), &WebEngine::BeforeNavigate2);
        trigger("actView_RefreshUnavailablePages");
        QTRY_VERIFY_WITH_TIMEOUT(!deadStarts.isEmpty(), 20000);
        QVERIFY(waitIdle());
        // Refreshing only the unavailable pages must not reload /a or /b.
        QCOMPARE(m_server.requestCount(QStringLiteral("/a")) + m_server.requestCount(QStringLiteral("/b")), 0);
        // The dead page fails again before Refresh All is triggered.
        QTRY_VERIFY_WITH_TIMEOUT(m_pages->IsUnavailable(2), 30000);
        trigger("actView_RefreshAll");
        // Refresh All reloads the healthy pages as well.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/a")) && m_server.wasRequested(QStringLiteral("/b")),
                                 20000);
    }

    // The clipboard command enables only when the clipboard text is an address. The enabled state
    // is recomputed only when UpdateClipboardCommand is called.
    void openFromClipboardNeedsAnAddress() {
        QApplication::clipboard()->setText(QStringLiteral("just words"));
        m_commands->UpdateClipboardCommand();
        QVERIFY(!m_registry.Find(QStringLiteral("actFile_New_FromClipboard"))->isEnabled());
        QApplication::clipboard()->setText(url("/b"));
        m_commands->UpdateClipboardCommand();
        QVERIFY(m_registry.Find(QStringLiteral("actFile_New_FromClipboard"))->isEnabled());
        // A blank page is opened first, so the command has a page it may reuse.
        m_pages->OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        QTRY_VERIFY_WITH_TIMEOUT(m_pages->IsBlankPage(0), 20000);
        trigger("actFile_New_FromClipboard");
        QVERIFY(waitIdle());
        QCOMPARE(m_pages->PageCount(), 1);  // the blank page was used
        QCOMPARE(m_pages->pageUrl(0), url("/b"));
    }

    // One trigger flips the setting and the entry's check together. Two triggers bring both back
    // to where they started.
    void optionTogglesFlipTheirSettings() {
        const bool before = m_settings->DisableStatusBarTextEffect();
        trigger("actOptions_DisableStatusBarTextEffect");
        QCOMPARE(m_settings->DisableStatusBarTextEffect(), !before);
        QCOMPARE(m_registry.Find(QStringLiteral("actOptions_DisableStatusBarTextEffect"))->isChecked(), !before);
        const bool noScript = m_settings->NoScriptMsg();
        trigger("actOptions_NoScriptMsg");
        trigger("actOptions_NoScriptMsg");
        QCOMPARE(m_settings->NoScriptMsg(), noScript);
        QCOMPARE(m_registry.Find(QStringLiteral("actOptions_NoScriptMsg"))->isChecked(), noScript);
    }

    // Each row pairs a command name with the key sequence it must carry.
    void shortcuts_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("blank page") << "actFile_New_BlankPage" << QKeySequence(Qt::CTRL | Qt::Key_N);
        QTest::newRow("blank tab") << "actFile_New_BlankTab" << QKeySequence(Qt::CTRL | Qt::Key_T);
        QTest::newRow("duplicate") << "actFile_New_CurPage" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N);
        QTest::newRow("home page") << "actFile_New_HomePage" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H);
        QTest::newRow("clipboard") << "actFile_New_FromClipboard" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
        QTest::newRow("open link") << "actFile_OpenLink" << QKeySequence(Qt::CTRL | Qt::Key_L);
        QTest::newRow("close 2") << "actFile_CloseCurPage2" << QKeySequence(Qt::CTRL | Qt::Key_F4);
        QTest::newRow("close all") << "actFile_CloseAll_All" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W);
        QTest::newRow("undo close") << "actEdit_UnDoClose" << QKeySequence(Qt::ALT | Qt::Key_Z);
        QTest::newRow("refresh all") << "actView_RefreshAll" << QKeySequence(Qt::SHIFT | Qt::Key_F5);
    }
    void shortcuts() {
        QFETCH(QString, action);
        QFETCH(QKeySequence, keys);
        // Checking existence first makes a missing command fail the row here, rather than the null
        // result being dereferenced on the next line.
        QVERIFY(m_registry.Find(action));
        QCOMPARE(m_registry.Find(action)->shortcut(), keys);
    }
};

ONDREL_TEST_MAIN(CommandsTest)
#include "tst_commands.moc"
