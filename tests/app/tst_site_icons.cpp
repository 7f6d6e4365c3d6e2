// Site icons in the real main window, on the real engine with pages of the test's own server:
// the icon a page announces (rel "icon", as pages write it today) reaches its tab, the Tabs
// menu, the address box, the history, the favorites and the links bar, and is still known in
// the next run.

#include "app/MainWindow.h"
#include "favorites/FavBar.h"
#include "favorites/FavIconThread.h"
#include "favorites/FavIconWindowPart.h"
#include "favorites/FavoritesWindowPart.h"
#include "favorites/ShellFolder.h"
#include "favorites/ShellMenu.h"
#include "favorites/ShellTree.h"
#include "favorites/SidePanel.h"
#include "favorites/SiteIcons.h"
#include "history/HistoryStore.h"
#include "history/HistoryWindowPart.h"
#include "host/ZTWebBrowser.h"
#include "nav/AddressBox.h"
#include "pages/PageArea.h"
#include "pages/PageControl.h"
#include "pages/TabsMenu.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "nav/NavBarsWindowPart.h"
#include "support/MainWindowFixture.h"
#include "support/FakeRegistration.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/TestImages.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidgetItemIterator>

using namespace ondrel;

namespace {

// The colour in the middle of an icon drawn at 16 x 16 (0 for no icon).
QRgb centre(const QIcon &icon) { return icon.isNull() ? 0 : icon.pixmap(16, 16).toImage().pixel(8, 8); }

const QRgb kRed = QColor(Qt::red).rgb();
const QRgb kBlue = QColor(Qt::blue).rgb();

void shot(QWidget &widget, const char *name) {
    const QString folder = qEnvironmentVariable("ONDREL_SHOTS");
    if (!folder.isEmpty()) widget.grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

}  // namespace

class SiteIconsWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    test::TestHttpServer m_server;
    std::unique_ptr<RegistryHive> m_hive;
    std::unique_ptr<TkrSettings> m_settings;
    test::ScriptedQuestions m_questions{true};
    test::FakeRegistration m_registration{true};

    // The same server under two names, so that the test has two sites.
    QString onSiteA(const char *path) const { return m_server.url(QLatin1String(path)).toString(); }
    QString onSiteB(const char *path) const {
        QUrl url = m_server.url(QLatin1String(path));
        url.setHost(QStringLiteral("localhost"));
        return url.toString();
    }

    static QTreeWidgetItem *itemWithTarget(TCustomSHTree *tree, const QString &target) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, TCustomSHTree::TargetRole).toString() == target) return *it;
        return nullptr;
    }

    static void expandAll(TCustomSHTree *tree) {
        for (int round = 0; round < 4; ++round)
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if (TCustomSHTree::NodeOf(*it).isFolder && !(*it)->isExpanded()) (*it)->setExpanded(true);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/red"),
                         "<html><head><title>Red page</title>"
                         "<link rel='icon' href='/icons/red.png'></head><body>red</body></html>");
        m_server.setPage(QStringLiteral("/plain"), "<html><head><title>Plain page</title></head><body>plain</body></html>");
        m_server.setResponse(QStringLiteral("/icons/red.png"), {200, "image/png", test::solidImageBytes(16, Qt::red)});
        m_server.setResponse(QStringLiteral("/favicon.ico"), {200, "image/x-icon", test::solidImageBytes(32, Qt::blue, "ICO")});
        TkrFaviconThread::SetCacheFolder(QDir::homePath() + QStringLiteral("/favicons"));
        m_hive = std::make_unique<RegistryHive>(m_dir.filePath(QStringLiteral("registry.sqlite")));
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        m_settings->SetAskDefaultBrowserMode(2);
    }

    void cleanup() { QVERIFY(TkrFaviconThread::StopAll(30000)); }

    void iconReachesEveryPlaceThatShowsThePage() {
        // Favorites and links to the two sites, pages never visited.
        const QString favorites = ShellFolders::FavoritesFolder();
        QVERIFY(Shortcut::Write(favorites + QStringLiteral("/Red site.url"), onSiteA("/elsewhere")));
        QVERIFY(Shortcut::Write(favorites + QStringLiteral("/Blue site.url"), onSiteB("/other")));
        QVERIFY(Shortcut::Write(ShellFolders::LinksFolder() + QStringLiteral("/Red link.url"), onSiteA("/more")));

        const QString iconFile = QDir::homePath() + QStringLiteral("/siteicons.sqlite");
        SiteIcons icons(iconFile);
        HistoryStore history{QString()};
        FavIconWindowPart favIcons(icons);
        HistoryWindowPart historyPart(history);
        FavoritesWindowPart favoritesPart(history, &icons);
        NavBarsWindowPart navBars{QString(), &history};
        const auto started = ondrel::test::StartMainWindow(*m_settings, m_questions,
                                                           {.parts = {&favIcons, &navBars, &historyPart, &favoritesPart},
                                                            .beforeShow = [](TFrmMain &made) { made.resize(1100, 750); }});
        TFrmMain &window = *started;
        QVERIFY(window.startUpDone());
        window.tmrInitLinksTimer();
        PageArea &pages = window.pages();
        auto *address = window.findChild<TkrURLBox *>(QStringLiteral("cbURL"));
        QVERIFY(address);

        // The page's own icon: on its tab, in the address box and in the Tabs menu.
        pages.OpenPage(onSiteA("/red"), true, LoadKind::Navigate, false);
        const int red = pages.ActivePageIndex();
        QTRY_COMPARE_WITH_TIMEOUT(centre(pages.tabBar()->tabIcon(red)), kRed, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(centre(address->ShownIcon()), kRed, 10000);
        auto *tabsMenu = qobject_cast<TkrTabsMenu *>(pages.tabsMenu());
        QVERIFY(tabsMenu);
        QMetaObject::invokeMethod(tabsMenu, "aboutToShow");
        const TkrTabsMenu::EntryLook *look = tabsMenu->entryLook(tabsMenu->actions().at(red));
        QVERIFY(look);
        QCOMPARE(centre(look->icon), kRed);

        // Another site's page without an announced icon: its /favicon.ico, scaled to 16 x 16.
        pages.OpenPage(onSiteB("/plain"), true, LoadKind::Navigate, false);
        const int blue = pages.ActivePageIndex();
        QTRY_COMPARE_WITH_TIMEOUT(centre(pages.tabBar()->tabIcon(blue)), kBlue, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(centre(address->ShownIcon()), kBlue, 10000);
        QCOMPARE(centre(pages.tabBar()->tabIcon(red)), kRed);
        // Back on the first page, the address box shows its icon again.
        pages.SetActivePage(red);
        QTRY_COMPARE_WITH_TIMEOUT(centre(address->ShownIcon()), kRed, 10000);
        shot(window, "site-icons-tabs");

        // The history: each visited page with its site's icon.
        auto *panel = window.findChild<SidePanel *>(QStringLiteral("pnlMain_Left"));
        QVERIFY(panel);
        panel->ShowSheet(SidePanel::History);
        TCustomSHTree *historyTree = favoritesPart.historyTree();
        QTRY_VERIFY_WITH_TIMEOUT(historyTree->IsLoaded(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT((expandAll(historyTree), itemWithTarget(historyTree, onSiteB("/plain"))), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(centre(itemWithTarget(historyTree, onSiteA("/red"))->icon(0)), kRed, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(centre(itemWithTarget(historyTree, onSiteB("/plain"))->icon(0)), kBlue, 10000);
        shot(window, "site-icons-history");

        // The favorites tree and menu: pages of a known site take the site's icon.
        panel->ShowSheet(SidePanel::Favorites);
        TCustomSHTree *favoritesTree = favoritesPart.favoritesTree();
        QTRY_VERIFY_WITH_TIMEOUT(favoritesTree->IsLoaded(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(itemWithTarget(favoritesTree, onSiteA("/elsewhere")), 10000);
        QCOMPARE(centre(itemWithTarget(favoritesTree, onSiteA("/elsewhere"))->icon(0)), kRed);
        QCOMPARE(centre(itemWithTarget(favoritesTree, onSiteB("/other"))->icon(0)), kBlue);
        shot(window, "site-icons-favorites");
        QMenu *favoritesMenu = favoritesPart.favoritesMenu()->PopupMenu();
        QMetaObject::invokeMethod(favoritesMenu, "aboutToShow");
        QRgb menuRed = 0, menuBlue = 0;
        for (QAction *action : favoritesMenu->actions()) {
            if (action->text() == u"Red site") menuRed = centre(action->icon());
            if (action->text() == u"Blue site") menuBlue = centre(action->icon());
        }
        QCOMPARE(menuRed, kRed);
        QCOMPARE(menuBlue, kBlue);

        // The links bar, built before any icon was known, takes it as it arrives.
        TFavBar *links = favoritesPart.linksBar();
        QVERIFY(links);
        QAction *redLink = nullptr;
        for (QAction *button : links->Buttons())
            if (button->text() == u"Red link") redLink = button;
        QVERIFY(redLink);
        QCOMPARE(centre(redLink->icon()), kRed);

        // The next run knows the icons before any page loads.
        SiteIcons nextRun(iconFile);
        QCOMPARE(centre(nextRun.IconOfPage(onSiteA("/red"))), kRed);
        QCOMPARE(centre(nextRun.IconOfPage(onSiteB("/anything"))), kBlue);

        // Pages waiting to be shown take the icons kept for their addresses, with no engine page.
        m_settings->SetLoadPagesWhenShown(true);
        QCOMPARE(pages.OpenUrlList({onSiteA("/elsewhere"), onSiteB("/other")}), 2);
        for (const auto &[address, colour] : {std::pair{onSiteA("/elsewhere"), kRed}, std::pair{onSiteB("/other"), kBlue}}) {
            int index = -1;
            for (int i = 0; i < pages.PageCount(); ++i)
                if (pages.pageUrl(i) == address) index = i;
            QVERIFY2(index >= 0, qPrintable(address));
            QVERIFY(!pages.BrowserAt(index)->Engine()->PageMade());
            QTRY_COMPARE(centre(pages.tabBar()->tabIcon(index)), colour);
        }
        m_settings->SetLoadPagesWhenShown(false);

        pages.DestroyAllPages();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

ONDREL_TEST_MAIN(SiteIconsWindowTest)
#include "tst_site_icons.moc"
