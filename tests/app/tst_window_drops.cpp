// Pages in and out of the real main window: a shortcut file and a list of local files dropped
// on the tab strip open their pages; the URL list entries stand in the File menu and in the tab
// menu; the side panel's favorites search finds a favorite and shows it.

#include "app/MainWindow.h"
#include "common/CommandRegistry.h"
#include "favorites/EntrySearchPanel.h"
#include "favorites/FavoritesWindowPart.h"
#include "favorites/PageFilesPart.h"
#include "favorites/ShellFolder.h"
#include "favorites/SidePanel.h"
#include "history/HistoryStore.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "pages/PageControl.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace ondrel;

namespace {

// Replays the enter, move and drop events that a real drag delivers, all at the same point and all
// offering a copy. Handlers that read state set during enter or move then see it when the drop
// arrives. Because the events go straight to the widget, the drop is sent even if the enter was
// never accepted.
void dropAt(QWidget *widget, QMimeData &data, const QPoint &at) {
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
}

// Leaves out separators, so comparisons list only captions. A submenu entry counts by its own
// text. Captions keep their ampersand mnemonics, so expected lists must spell them exactly.
QStringList entryTexts(QMenu *menu) {
    QStringList texts;
    for (QAction *action : menu->actions())
        if (!action->isSeparator()) texts << action->text();
    return texts;
}

}  // namespace

// The test functions share one window started once in initTestCase, so each later function sees
// the pages and panel state the earlier ones left.
class WindowDropsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<RegistryHive> m_hive;
    std::unique_ptr<TkrSettings> m_settings;
    test::ScriptedQuestions m_questions;
    test::TestHttpServer m_server;
    std::unique_ptr<HistoryStore> m_history;
    std::unique_ptr<FavoritesWindowPart> m_favorites;
    std::unique_ptr<PageFilesPart> m_files;
    // Declared last, so on destruction it goes before the parts, history and settings it was
    // given.
    std::unique_ptr<TFrmMain> m_window;

    // Collects every page's address in tab order. Callers check membership only, so where a
    // dropped page lands in the strip does not matter.
    QStringList addresses() const {
        QStringList list;
        for (int i = 0; i < m_window->pages().PageCount(); ++i) list << m_window->pages().PageAddress(i);
        return list;
    }

private Q_SLOTS:
    // The order of steps matters here. The server must listen before any url() is built. The
    // favorites shortcut must exist before the window starts, because
    // favoritesSearchInTheSidePanel expects to find it.
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setPage("/first", "<title>First</title><p>first");
        m_server.setPage("/shortcut", "<title>From a shortcut</title><p>shortcut");
        QVERIFY(
            Shortcut::Write(ShellFolders::FavoritesFolder() + "/Searchable shortcut.url", m_server.url("/shortcut").toString()));
        m_hive = std::make_unique<RegistryHive>(m_dir.filePath(QStringLiteral("registry.sqlite")));
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        m_settings->SetNavigateBarVisible(true);
        // The side panel starts visible on the Favorites sheet.
        m_settings->SetNavigateBarIdx(SidePanel::Favorites);
        m_history = std::make_unique<HistoryStore>(QString());
        m_favorites = std::make_unique<FavoritesWindowPart>(*m_history);
        m_files = std::make_unique<PageFilesPart>();
        // The command line opens /first, so the window starts with at least one tab. That tab is
        // where the drop tests aim. The resize runs before showing, so the tab strip is laid out
        // at 1000 by 700 when first shown.
        m_window = test::StartMainWindow(*m_settings, m_questions,
                                         {.commandLine = test::CommandLineOpening({m_server.url("/first")}),
                                          .parts = {m_favorites.get(), m_files.get()},
                                          .beforeShow = [](TFrmMain &made) { made.resize(1000, 700); }});
        QVERIFY(m_window->startUpDone());
        QVERIFY(test::WaitPagesIdle(*m_window));
    }

    // Closes the window while the server, parts and settings it uses are still alive.
    void cleanupTestCase() { m_window.reset(); }

    void shortcutAndFilesDroppedOnTheTabStrip() {
        PageArea &pages = m_window->pages();
        auto *strip = m_window->findChild<TkrPageControl *>();
        QVERIFY(strip);
        QVERIFY(strip->isVisible());
        // Page counts are measured relative to this value, because the window may already hold
        // more than the single /first page.
        const int before = pages.PageCount();
        // A shortcut file, as a file manager drags it.
        const QString shortcut = m_dir.filePath("Dropped.url");
        QVERIFY(Shortcut::Write(shortcut, m_server.url("/shortcut").toString()));
        QMimeData one;
        one.setUrls({QUrl::fromLocalFile(shortcut)});
        // Dropped on the middle of the first tab. Success is judged only by the page count and the
        // addresses that result.
        dropAt(strip, one, strip->tabRect(0).center());
        // A single shortcut adds exactly one page, within a 20-second wait.
        QTRY_COMPARE_WITH_TIMEOUT(pages.PageCount(), before + 1, 20000);
        QVERIFY(test::WaitPagesIdle(*m_window));
        QVERIFY(addresses().contains(m_server.url("/shortcut").toString()));

        // Two local pages: both open.
        QStringList files;
        for (const char *name : {"one.html", "two.html"}) {
            QFile file(m_dir.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Builds, for the first file, "<title>one.html</title><p>local".
            file.write(QByteArray("<title>") + name + "</title><p>local");
            files << file.fileName();
        }
        QMimeData list;
        list.setUrls({QUrl::fromLocalFile(files[0]), QUrl::fromLocalFile(files[1])});
        dropAt(strip, list, strip->tabRect(0).center());
        // Two more pages on top of the shortcut's one give before + 3.
        QTRY_COMPARE_WITH_TIMEOUT(pages.PageCount(), before + 3, 20000);
        QVERIFY(test::WaitPagesIdle(*m_window));
        // A failure prints the path of the file whose page is missing.
        for (const QString &file : files) QVERIFY2(addresses().contains(QUrl::fromLocalFile(file).toString()), qPrintable(file));
    }

    void urlListEntriesInTheMenus() {
        auto *file = m_window->findChild<QMenu *>(QStringLiteral("pmiFile"));
        QVERIFY(file);
        QMenu *list = nullptr;
        // Finds the submenu by its title. If more than one matched, the last one would win.
        for (QAction *action : file->actions())
            if (action->menu() && action->menu()->title() == QStringLiteral("URL List")) list = action->menu();
        QVERIFY(list);
        QCOMPARE(entryTexts(list),
                 (QStringList{"&Import URL List...", "&Export URL List...", "A&dd to URL List...", "&Remove From URL List..."}));
        // Uses contains here, so the order of the File menu and any extra entries do not affect
        // this check. The URL List checks above compare exact lists.
        const QStringList fileEntries = entryTexts(file);
        for (const char *caption : {"&Save As...", "Save All Pages (HTML Only)...", "&Quick Save (HTML Only)"})
            QVERIFY2(fileEntries.contains(QLatin1String(caption)), caption);
        auto *tab = m_window->findChild<QMenu *>(QStringLiteral("pmTab"));
        QVERIFY(tab);
        QMenu *tabList = nullptr;
        for (QAction *action : tab->actions())
            if (action->menu() && action->menu()->title() == QStringLiteral("URL List")) tabList = action->menu();
        QVERIFY(tabList);
        // The tab menu's URL List holds only Add and Remove, without Import or Export.
        QCOMPARE(entryTexts(tabList), (QStringList{"A&dd to URL List...", "&Remove From URL List..."}));
    }

    void favoritesSearchInTheSidePanel() {
        // Runs the command by name through the registry, as a menu or shortcut key would.
        m_window->commands().Run(QStringLiteral("actBar_Favorites_Find"));
        EntrySearchPanel *search = m_favorites->favoritesSearch();
        QTRY_VERIFY(search->isVisible());
        // The query is lowercase, yet the test expects the capitalised favorite to be found.
        // Return starts the search.
        search->Edit()->setText(QStringLiteral("searchable"));
        QTest::keyClick(search->Edit(), Qt::Key_Return);
        QCOMPARE(search->List()->count(), 1);
        // The item shows the shortcut's file name without its .url extension.
        QCOMPARE(search->List()->item(0)->text(), QStringLiteral("Searchable shortcut"));
        // A screenshot is saved only when ONDREL_SHOTS names a folder.
        const QString folder = qEnvironmentVariable("ONDREL_SHOTS");
        if (!folder.isEmpty()) m_window->grab().save(folder + QStringLiteral("/favorites-search.png"));
    }

    // A sheet's command shows the panel on it, hides the panel when it shows that sheet, else
    // switches; the commands are checked by what shows; the corner button hides the panel.
    void sidePanelCommands() {
        auto *panel = m_window->findChild<SidePanel *>();
        QVERIFY(panel);
        CommandRegistry &commands = m_window->commands();
        // Builds one digit per command, '1' when checked, in this order: panel, Favorites, Search,
        // History. For example, "1001" means the panel is shown on History.
        const auto checks = [&commands] {
            QString text;
            for (const char *name : {"actView_NavigateBar", "actView_NavigateBar_Favorites", "actView_NavigateBar_Search",
                                     "actView_NavigateBar_History"})
                text += commands.Find(QLatin1String(name))->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
            return text;
        };
        // Sets a known starting state directly, whatever earlier functions left.
        panel->ShowSheet(SidePanel::Favorites);
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(checks(), QStringLiteral("1100"));
        // Favorites is already showing, so its command hides the panel and clears every check.
        commands.Run(QStringLiteral("actView_NavigateBar_Favorites"));
        QVERIFY(panel->isHidden());
        QCOMPARE(checks(), QStringLiteral("0000"));
        commands.Run(QStringLiteral("actView_NavigateBar_History"));
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->CurrentSheet(), int(SidePanel::History));
        QCOMPARE(checks(), QStringLiteral("1001"));
        // History is showing, so the Favorites command switches sheets instead of hiding the
        // panel: the result goes from "1001" to "1100".
        commands.Run(QStringLiteral("actView_NavigateBar_Favorites"));
        QVERIFY(panel->isVisible());
        QCOMPARE(checks(), QStringLiteral("1100"));
        auto *close = panel->findChild<QToolButton *>(QStringLiteral("sbClose_Favorite"));
        QVERIFY(close);
        QVERIFY(close->isVisible());
        QCOMPARE(close->toolTip(), QStringLiteral("Hide Favorites"));
        // The corner button clears the same four checks that hiding by command does.
        close->click();
        QVERIFY(panel->isHidden());
        QCOMPARE(checks(), QStringLiteral("0000"));
    }
};

ONDREL_TEST_MAIN(WindowDropsTest)
#include "tst_window_drops.moc"
