// The tab menu of the real main window, opened by a right click on a tab: with the tabs at the
// bottom its entries read from the bottom up, reversed once however often it opens (on top, or
// with a position the window does not know, they keep the window's order); its lock entry is
// checked exactly while the clicked page is locked, whichever way the page was locked.

#include "app/MainWindow.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "pages/PageControl.h"
#include "settings/TkrSettings.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedQuestions.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace ondrel;

namespace {

// The menu's entries in order: commands by name, sub-menus by the menu's name, "-" for a
// separator.
QStringList entriesOf(const QMenu &menu) {
    QStringList entries;
    for (const QAction *entry : menu.actions()) {
        if (entry->isSeparator()) entries << QStringLiteral("-");
        else if (entry->menu()) entries << entry->menu()->objectName();
        else entries << entry->objectName();
    }
    return entries;
}

QStringList reversed(QStringList list) {
    std::reverse(list.begin(), list.end());
    return list;
}

}  // namespace

class TabMenuTest : public QObject {
    Q_OBJECT

    test::TestHttpServer m_server;
    test::ScriptedQuestions m_questions{true};
    std::unique_ptr<test::TempHive> m_hive;
    std::unique_ptr<TFrmMain> m_window;

    QUrl url(const char *path) const { return m_server.url(QLatin1String(path)); }

    // A main window with its tabs where the setting puts them, and the pages a, b and c loaded.
    bool startWindow(int tabsPosition) {
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_hive = std::make_unique<test::TempHive>();
        m_hive->settings().SetTabsPosition(tabsPosition);
        m_window = test::StartMainWindow(m_hive->settings(), m_questions,
                                         {.commandLine = test::CommandLineOpening({url("/a"), url("/b"), url("/c")}),
                                          .beforeShow = [](TFrmMain &made) { made.resize(900, 600); }});
        return m_window->startUpDone() && m_window->pages().PageCount() == 3 &&
               test::waitUntil([this] { return !m_window->pages().IsLoading(); }, 60000);
    }

    PageArea &pages() const { return m_window->pages(); }
    QMenu &tabMenu() const { return *pages().tabMenu(); }
    QAction *lockEntry() const { return m_window->action(QStringLiteral("actOther_LockCurrentTab")); }

    // A right click on the tab, as a person makes it: the button goes down and up over the tab.
    // True when the tab menu opened.
    bool rightClickTab(int index) {
        TkrPageControl *strip = pages().tabBar();
        const QPoint at = strip->tabRect(index).center();
        QTest::mousePress(strip, Qt::RightButton, {}, at);
        QTest::mouseRelease(strip, Qt::RightButton, {}, at);
        return test::waitUntil([this] { return tabMenu().isVisible(); });
    }
    bool closeTabMenu() {
        QTest::keyClick(&tabMenu(), Qt::Key_Escape);
        return test::waitUntil([this] { return !tabMenu().isVisible(); });
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        for (const char *name : {"a", "b", "c", "d"})
            m_server.setPage(QLatin1Char('/') + QLatin1String(name), QByteArray("<title>page ") + name + "</title>");
    }

    void cleanup() {
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_hive.reset();
    }

    void bottomTabsReverseTheMenuOnce_data() {
        QTest::addColumn<int>("tabsPosition");
        QTest::addColumn<bool>("reversedOrder");
        QTest::newRow("top") << 1 << false;
        QTest::newRow("bottom") << 2 << true;
        QTest::newRow("unknown position: top") << 3 << false;
    }
    void bottomTabsReverseTheMenuOnce() {
        QFETCH(int, tabsPosition);
        QFETCH(bool, reversedOrder);
        QVERIFY(startWindow(tabsPosition));
        QCOMPARE(pages().tabBar()->tabsAtBottom(), tabsPosition == 2);
        const QStringList built = entriesOf(tabMenu());
        QVERIFY2(built.size() >= 8, qPrintable(built.join(QLatin1Char(','))));
        QCOMPARE(built.first(), QStringLiteral("actFile_CloseCurPage"));
        QVERIFY(built.contains(QStringLiteral("actOther_LockCurrentTab")));
        const QStringList expected = reversedOrder ? reversed(built) : built;
        // Each time the menu opens (on another tab, on the same tab), the same order.
        for (int tab : {1, 0, 0, 2}) {
            QVERIFY(rightClickTab(tab));
            QCOMPARE(pages().ActivePageIndex(), tab);  // the menu works on the tab clicked
            QCOMPARE(entriesOf(tabMenu()), expected);
            QVERIFY(closeTabMenu());
        }
    }

    void lockEntryIsCheckedExactlyForALockedPage() {
        QVERIFY(startWindow(2));
        QVERIFY(lockEntry()->isCheckable());
        QVERIFY(tabMenu().actions().contains(lockEntry()));
        // Whether the lock entry shows a check in the tab's menu; -1 when the menu did not open.
        const auto checkedOn = [this](int tab) {
            if (!rightClickTab(tab)) return -1;
            const int checked = lockEntry()->isChecked() ? 1 : 0;
            return closeTabMenu() ? checked : -1;
        };

        // Locked from the menu itself.
        QCOMPARE(checkedOn(0), 0);
        QVERIFY(rightClickTab(0));
        tabMenu().setActiveAction(lockEntry());
        QTest::keyClick(&tabMenu(), Qt::Key_Return);
        QTRY_VERIFY(!tabMenu().isVisible());
        QVERIFY(pages().IsPageLocked(pages().BrowserAt(0)));
        QCOMPARE(checkedOn(0), 1);
        QCOMPARE(checkedOn(1), 0);
        QCOMPARE(checkedOn(0), 1);

        // Locked and unlocked another way while the page is the active one (the lock box of the
        // Open dialog, a list entry marked "*").
        QCOMPARE(checkedOn(2), 0);
        pages().SetPageLocked(pages().BrowserAt(2), true);
        QCOMPARE(checkedOn(2), 1);
        pages().SetPageLocked(pages().BrowserAt(2), false);
        QCOMPARE(checkedOn(2), 0);
        QCOMPARE(pages().OpenUrlList({QLatin1Char('*') + url("/d").toString()}), 1);
        QVERIFY(test::waitUntil([this] { return !pages().IsLoading(); }, 60000));
        int locked = -1;
        for (int i = 0; i < pages().PageCount(); ++i)
            if (pages().BrowserAt(i)->CurrentURL() == url("/d").toString()) locked = i;
        QVERIFY(locked >= 0);
        QVERIFY(pages().IsPageLocked(pages().BrowserAt(locked)));
        QCOMPARE(checkedOn(locked), 1);

        // The lock entry unlocks the page and loses its check; the page locked first keeps it.
        QVERIFY(rightClickTab(locked));
        tabMenu().setActiveAction(lockEntry());
        QTest::keyClick(&tabMenu(), Qt::Key_Return);
        QTRY_VERIFY(!tabMenu().isVisible());
        QVERIFY(!pages().IsPageLocked(pages().BrowserAt(locked)));
        QCOMPARE(checkedOn(locked), 0);
        QCOMPARE(checkedOn(0), 1);

        // Closing all but the current page locks the current page for a moment (every other
        // page goes, locked ones too): the unlocked page left is not checked afterwards.
        QCOMPARE(checkedOn(1), 0);
        pages().CloseAllButCurrent();
        QTRY_COMPARE_WITH_TIMEOUT(pages().PageCount(), 1, 10000);
        QCOMPARE(pages().ActivePageBrowser()->CurrentURL(), url("/b").toString());
        QVERIFY(!pages().IsPageLocked(pages().ActivePageBrowser()));
        QCOMPARE(checkedOn(0), 0);
    }
};

ONDREL_TEST_MAIN(TabMenuTest)
#include "tst_tab_menu.moc"
