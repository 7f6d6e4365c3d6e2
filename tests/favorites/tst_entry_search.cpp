// The side panel's searches: keywords split as comma text, the favorites folder and the history
// store searched against tables of entries and keywords (case, several words, quotes, no match,
// the name joined to the address), the result list with its no-result item and its menu, and in
// the window: the find button switching tree and search, Enter searching, a click opening the
// page on the loopback server by the new-page rule.

#include "common/CommandRegistry.h"
#include "favorites/EntrySearch.h"
#include "favorites/EntrySearchPanel.h"
#include "favorites/FavoritesWindowPart.h"
#include "favorites/ShellFolder.h"
#include "favorites/ShellTree.h"
#include "favorites/SidePanel.h"
#include "history/HistoryStore.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "pages/PageArea.h"
#include "settings/TkrSettings.h"
#include "support/PageAreaHarness.h"
#include "support/PartContext.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeDatabase>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace ondrel;
using ondrel::test::TestHttpServer;

namespace {

// Reduces hits to their captions, in the order the search returned them, so each table row can
// check both names and order with one QStringList compare; no hits give an empty list.
QStringList captions(const QList<SearchHit> &hits) {
    QStringList list;
    for (const SearchHit &hit : hits) list << hit.caption;
    return list;
}

// Creates any missing parent folders first, because some shortcuts sit in nested folders such as
// Work/Deep. It returns Shortcut::Write's result so that QVERIFY fails when the write does not
// happen.
bool writeShortcut(const QString &path, const QString &url) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return Shortcut::Write(path, url);
}

}  // namespace

// Qt Test runs the private slots in declaration order after initTestCase. The temporary favorites
// folder and the history store are fixtures filled once there and then read by the favorites and
// history tables.
class EntrySearchTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_favorites;
    // Filled only in initTestCase; history() only searches it, so every table row sees the same
    // five visits.
    HistoryStore m_history{QString()};

private Q_SLOTS:
    // The fixture has four shortcuts over three folder levels. "Build Server" lies two levels down
    // and matches "wiki" only through its address, ci.example/wiki-builds, which is what the
    // "address too" favorites row relies on.
    void initTestCase() {
        const QString root = m_favorites.path();
        QVERIFY(writeShortcut(root + "/News Site.url", "http://news.example/front"));
        QVERIFY(writeShortcut(root + "/Weather Berlin.url", "https://wetter.example/berlin"));
        QVERIFY(writeShortcut(root + "/Work/Wiki Home.url", "http://wiki.example/"));
        QVERIFY(writeShortcut(root + "/Work/Deep/Build Server.url", "http://ci.example/wiki-builds"));
        // A folder whose name matches and a file without an address are never listed.
        QVERIFY(QDir().mkpath(root + "/Wiki Stuff"));
        // A text file whose name contains "Wiki", so any "wiki" row would list it if files without
        // an address were searched.
        QFile notes(root + "/Wiki notes.txt");
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a shortcut");
        notes.close();

        // One day in milliseconds, 86,400,000. The LL suffix makes the product qint64, so the
        // multiples below stay in 64 bits when subtracted from the epoch time.
        const qint64 day = 24 * 3600 * 1000LL;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // The visits are one day apart, from news (5 days ago) to weather (now). The newest-first
        // rows depend on this: Pasta (2 days) is listed before Tomato Soup (3 days).
        QVERIFY(m_history.RecordVisit("http://news.example/front", "Front Page News", now - 5 * day));
        QVERIFY(m_history.RecordVisit("http://recipes.example/tomato-soup", "Tomato Soup Recipe", now - 3 * day));
        QVERIFY(m_history.RecordVisit("http://recipes.example/pasta", "Pasta \"al dente\"", now - 2 * day));
        // The empty title is what lets the "no title" row expect the address as the caption.
        QVERIFY(m_history.RecordVisit("http://untitled.example/page", "", now - 1 * day));
        QVERIFY(m_history.RecordVisit("http://weather.example/berlin", "Weather in Berlin", now));
    }

    // Expected keywords are lowercased ("Word" gives "word") and split on blanks and commas. Runs
    // of blanks collapse, but two commas in a row keep an empty keyword between them. Text made
    // only of blanks gives no keywords.
    void keywords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keywords");
        QTest::newRow("one") << "Word" << QStringList{"word"};
        QTest::newRow("blanks") << "  two  words " << QStringList{"two", "words"};
        QTest::newRow("commas") << "a,b , c" << QStringList{"a", "b", "c"};
        QTest::newRow("empty between commas") << "a,,b" << QStringList{"a", "", "b"};
        // Quotes make "New York" one keyword, with its blank kept.
        QTest::newRow("quotes group") << "\"New York\" Times" << QStringList{"new york", "times"};
        // Inside the quoted group, each doubled quote stands for one quote: the text "say ""hi"""
        // gives the single keyword say "hi".
        QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\"" << QStringList{"say \"hi\""};
        // A quote with no closing quote still groups everything after it.
        QTest::newRow("unclosed quote") << "\"open end" << QStringList{"open end"};
        QTest::newRow("nothing") << "   " << QStringList{};
    }
    void keywords() {
        QFETCH(QString, text);
        QFETCH(QStringList, keywords);
        // Compared directly, so the order and the empty entries must match exactly.
        QCOMPARE(SearchKeywords(text), keywords);
    }

    // inUrl says whether addresses are searched as well as names. Every keyword must be found, in
    // any order: "weather paris" fails because "paris" appears nowhere.
    void favorites_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inUrl");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("case") << "NEWS" << false << QStringList{"News Site"};
        QTest::newRow("several words") << "weather berlin" << false << QStringList{"Weather Berlin"};
        QTest::newRow("words in any order") << "berlin, weather" << false << QStringList{"Weather Berlin"};
        QTest::newRow("one word of two missing") << "weather paris" << false << QStringList{};
        // Sub-folders come before the folder's own entries; folders themselves never.
        QTest::newRow("in sub-folders, not folders") << "wiki" << false << QStringList{"Wiki Home"};
        // Traced: Build Server matches through its address, and because it lies in Work/Deep, a
        // sub-folder of Work, it comes before Wiki Home.
        QTest::newRow("address too") << "wiki" << true << QStringList{"Build Server", "Wiki Home"};
        // "News Site" ends in "site" and its address starts with "http", so "sitehttp" can only
        // match the name and address joined with nothing between them. The next row shows this
        // text is not built when inUrl is false.
        QTest::newRow("name joined to address") << "sitehttp" << true << QStringList{"News Site"};
        QTest::newRow("joined only with address") << "sitehttp" << false << QStringList{};
        // No match gives an empty list, even with addresses searched.
        QTest::newRow("no match") << "nothing-like-it" << true << QStringList{};
    }
    void favorites() {
        QFETCH(QString, text);
        QFETCH(bool, inUrl);
        QFETCH(QStringList, found);
        // Every hit must carry an address that equals the target read back from hit.path, so path
        // names the shortcut file itself.
        const QList<SearchHit> hits = SearchFavorites(m_favorites.path(), text, inUrl);
        QCOMPARE(captions(hits), found);
        for (const SearchHit &hit : hits) {
            QVERIFY(!hit.url.isEmpty());
            QCOMPARE(Shortcut::Target(hit.path), hit.url);
        }
    }

    // A folder that does not exist gives an empty list rather than a failure, even when addresses
    // are searched.
    void favoritesOfAMissingFolder() { QVERIFY(SearchFavorites(m_favorites.filePath("gone"), "news", true).isEmpty()); }

    // The rows share the history fixture. Captions are titles, and each visit is found at most
    // once per search.
    void history_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inUrl");
        QTest::addColumn<QStringList>("found");
        // The most recent visit first; an entry without a title shows its address.
        QTest::newRow("case") << "WEATHER" << false << QStringList{"Weather in Berlin"};
        QTest::newRow("two words") << "soup tomato" << false << QStringList{"Tomato Soup Recipe"};
        // Each word matches a different visit, and no single visit holds both, so nothing is
        // found.
        QTest::newRow("one of two words") << "soup pasta" << false << QStringList{};
        // "recipes.example" appears only in addresses. It finds nothing here, and both recipes in
        // the next row, newest first.
        QTest::newRow("title only") << "recipes.example" << false << QStringList{};
        QTest::newRow("address too") << "recipes.example" << true << QStringList{"Pasta \"al dente\"", "Tomato Soup Recipe"};
        // The quotes make "al dente" one keyword. It is matched inside a title that itself
        // contains quotes.
        QTest::newRow("quoted") << "\"al dente\"" << false << QStringList{"Pasta \"al dente\""};
        QTest::newRow("no title") << "untitled" << true << QStringList{"http://untitled.example/page"};
        // This is the same joining as in favorites: "Front Page News" ends in "news", and its
        // address begins with "http".
        QTest::newRow("title joined to address") << "newshttp" << true << QStringList{"Front Page News"};
        QTest::newRow("no match") << "nothing-like-it" << true << QStringList{};
    }
    void history() {
        QFETCH(QString, text);
        QFETCH(bool, inUrl);
        QFETCH(QStringList, found);
        // A new HistorySearch for each row, over the shared store.
        HistorySearch search(m_history);
        QCOMPARE(captions(search.Search(text, inUrl)), found);
    }

    // The search object is built once and never rebuilt, yet each Search call reflects the store
    // as it is then: a new visit, a changed title, a deleted address and a cleared store.
    void historyFollowsTheStore() {
        HistoryStore store{QString()};
        HistorySearch search(store);
        QVERIFY(search.Search("kiwi", false).isEmpty());
        QVERIFY(store.RecordVisit("http://fruit.example/kiwi", "Kiwi", 1000));
        QCOMPARE(captions(search.Search("kiwi", false)), QStringList{"Kiwi"});
        QVERIFY(store.SetTitle("http://fruit.example/kiwi", "Green fruit"));
        QVERIFY(search.Search("kiwi", false).isEmpty());
        QCOMPARE(captions(search.Search("kiwi", true)), QStringList{"Green fruit"});
        QVERIFY(store.RecordVisit("http://fruit.example/apple", "Apple fruit", 2000));
        // Apple, visited at 2000 ms, is newer than Kiwi at 1000 ms, so it is listed first.
        QCOMPARE(captions(search.Search("fruit", false)), (QStringList{"Apple fruit", "Green fruit"}));
        QVERIFY(store.DeleteUrl("http://fruit.example/apple"));
        QCOMPARE(captions(search.Search("fruit", false)), QStringList{"Green fruit"});
        QVERIFY(store.Clear());
        // After Clear, not even an address match is left.
        QVERIFY(search.Search("fruit", true).isEmpty());
    }

    // As the rows show, the extension is the lowercased last dot-suffix of the address's last
    // part. A suffix that is too long, a dot before the last slash or before a colon, or no dot at
    // all gives ".htm". Page types map to ".asp" or ".htm".
    void historyIconExtensions_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("extension");
        QTest::newRow("file type") << "http://x.example/papers/report.pdf"
                                   << ".pdf";
        QTest::newRow("upper case") << "http://x.example/REPORT.PDF"
                                    << ".pdf";
        QTest::newRow("last of two") << "http://x.example/src.tar.gz"
                                     << ".gz";
        QTest::newRow("asp pages") << "http://x.example/shop/item.aspx"
                                   << ".asp";
        QTest::newRow("html") << "http://x.example/index.html"
                              << ".htm";
        QTest::newRow("php") << "http://x.example/view.php5"
                             << ".htm";
        QTest::newRow("com") << "http://x.example/setup.com"
                             << ".htm";
        // The text after the last dot is "pdf?download=1", so ".pdf?download=1" is too long, and
        // the page default is used instead of ".pdf".
        QTest::newRow("longer than 6") << "http://x.example/report.pdf?download=1"
                                       << ".htm";
        QTest::newRow("dot before the last slash") << "http://x.example/v1.2/readme"
                                                   << ".htm";
        QTest::newRow("dot before a colon") << "http://x.example/a.b:c"
                                            << ".htm";
        QTest::newRow("no extension") << "http://x.example/about"
                                      << ".htm";
        // The only dot is in the host name "example.ai", so no file type is taken from it.
        QTest::newRow("a site alone") << "http://example.ai"
                                      << ".htm";
        QTest::newRow("a site's root") << "https://example.pl/"
                                       << ".htm";
        QTest::newRow("a site with a query") << "https://example.md/?q=1"
                                             << ".htm";
        // file: addresses follow the same rule as web addresses.
        QTest::newRow("local file") << "file:///home/me/notes.txt"
                                    << ".txt";
    }
    void historyIconExtensions() {
        QFETCH(QString, url);
        QFETCH(QString, extension);
        QCOMPARE(HistoryIconExtension(url), extension);
    }

    // History results show the icon theme's picture of their file type, the page icon for pages
    // and for types without a picture; favorites show their files' icons.
    void resultIcons() {
        // The theme the program falls back to without a desktop, from the system's data folders.
        const QString theme = QIcon::themeName();
        // Adds each "icons" folder found in the system's generic data folders to the theme search
        // paths, so that an installed Tango theme can be found there.
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() + QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                                                         QStringLiteral("icons"),
                                                                                         QStandardPaths::LocateDirectory));
        QIcon::setThemeName(QStringLiteral("Tango"));
        QVERIFY2(!QIcon::fromTheme(QStringLiteral("text-html")).isNull(), "the Tango icon theme is installed with the program");
        // Each hit is a caption, an address and an empty path. The addresses cover a document, an
        // image, a page, a bare site and an unknown extension.
        EntrySearchPanel panel(EntrySearchPanel::History);
        panel.ShowHits({{"Report", "http://x.example/report.pdf", {}},
                        {"Photo", "http://x.example/photo.png", {}},
                        {"Page", "http://x.example/index.html", {}},
                        {"Site", "http://example.ai", {}},
                        {"Odd", "http://x.example/file.qqzx", {}}});
        // QIcon::name() gives the theme name an icon was made from, which is what this test
        // compares.
        const auto iconName = [&panel](int row) { return panel.List()->item(row)->icon().name(); };
        // The theme's picture of the type (or of its generic kind; the theme may shorten the name).
        const QMimeDatabase types;
        // The expected names come from QMimeDatabase matched by extension alone. A prefix test
        // allows for the theme's shortened names, and allows either the specific icon or the
        // generic one.
        for (const auto &[row, file] : {std::pair{0, "a.pdf"}, std::pair{1, "a.png"}}) {
            const QMimeType type = types.mimeTypeForFile(QLatin1String(file), QMimeDatabase::MatchExtension);
            const QString name = iconName(row);
            QVERIFY2(name != QLatin1String("text-html") && !name.isEmpty() &&
                         (type.iconName().startsWith(name) || type.genericIconName().startsWith(name)),
                     qPrintable(name));
            // A non-null 16×16 pixmap proves the theme really draws the icon, not just that the
            // icon has a name.
            QVERIFY(!panel.List()->item(row)->icon().pixmap(16, 16).isNull());
        }
        // The document and the image must not share a picture.
        QVERIFY(iconName(0) != iconName(1));
        // The .html page, the bare site and the unknown extension all fall back to the page icon.
        for (int row : {2, 3, 4}) QCOMPARE(iconName(row), QStringLiteral("text-html"));
        // Puts back the earlier theme name for the tests that run after this one.
        QIcon::setThemeName(theme);
    }

    void resultList() {
        EntrySearchPanel panel(EntrySearchPanel::History);
        QSignalSpy chosen(&panel, &EntrySearchPanel::hitChosen);
        QSignalSpy openAll(&panel, &EntrySearchPanel::openAllRequested);
        QStringList asked;
        bool answer = false;
        // The confirm callback records each question and returns `answer`, so both the yes and the
        // no reply can be tested without a dialog.
        panel.SetConfirm([&](const QString &question) {
            asked << question;
            return answer;
        });
        const auto trigger = [&panel](const char *name) {
            // Actions are found by object name among the children of the panel's menu.
            QAction *action = panel.Menu()->findChild<QAction *>(QLatin1String(name));
            QVERIFY2(action, name);
            action->trigger();
        };

        // Nothing found: one item without an address, which opens nothing.
        panel.ShowHits({});
        QCOMPARE(panel.List()->count(), 1);
        QCOMPARE(panel.List()->item(0)->text(), Msg("CKR_SearchNoResult"));
        QVERIFY(panel.Hits().isEmpty());
        // The signal is emitted directly, so no widget geometry or visible window is needed.
        Q_EMIT panel.List()->itemClicked(panel.List()->item(0));
        trigger("pmiHistorySearch_OpenAll");
        QCOMPARE(chosen.size(), 0);
        QCOMPARE(openAll.size(), 0);

        // 50 results open without a question, 51 ask first.
        QList<SearchHit> hits;
        for (int i = 0; i < 51; ++i) hits.append({QStringLiteral("Page %1").arg(i), QStringLiteral("http://h/%1").arg(i), {}});
        panel.ShowHits(hits.mid(0, 50));
        trigger("pmiHistorySearch_OpenAll");
        QCOMPARE(asked.size(), 0);
        QCOMPARE(openAll.size(), 1);
        // The signal's first argument carries the addresses as a QStringList, one for each shown
        // hit.
        QCOMPARE(openAll.takeFirst().at(0).toStringList().size(), 50);
        panel.ShowHits(hits);
        trigger("pmiHistorySearch_OpenAll");
        // The question is the message with its %s replaced by the count, 51.
        QCOMPARE(asked, QStringList{Msg("CKR_TooManyURLs").replace("%s", "51")});
        // When the question is declined, no open signal is sent. The same trigger with `answer`
        // set to true then sends it.
        QCOMPARE(openAll.size(), 0);
        answer = true;
        trigger("pmiHistorySearch_OpenAll");
        QCOMPARE(openAll.size(), 1);

        // A click on a result chooses it; the menu's clear empties the list.
        Q_EMIT panel.List()->itemClicked(panel.List()->item(3));
        QCOMPARE(chosen.size(), 1);
        // The signal carries the chosen SearchHit inside a QVariant.
        QCOMPARE(chosen.first().at(0).value<SearchHit>().url, QStringLiteral("http://h/3"));
        QSignalSpy deleted(&panel, &EntrySearchPanel::deleteRequested);
        panel.List()->setCurrentRow(2);
        trigger("pmiHistorySearch_DeleteFromHistory");
        QCOMPARE(deleted.takeFirst().at(0).toStringList(), QStringList{"http://h/2"});
        QCOMPARE(panel.List()->count(), 50);
        trigger("pmiHistorySearch_ClearSearchResult");
        // Clear leaves zero items, without even the no-result item.
        QCOMPARE(panel.List()->count(), 0);
    }

    // Runs end to end: one page on a loopback server, reached both through a favorite shortcut and
    // through a history visit, is searched from the side panel and opened.
    void inTheWindow() {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setPage("/found", "<title>Found page</title><p>found</p>");
        const QString address = server.url("/found").toString();
        // The favorites sheet in the window reads ShellFolders::FavoritesFolder(), not
        // m_favorites, so the shortcut is written there.
        QVERIFY(writeShortcut(ShellFolders::FavoritesFolder() + "/Searchable Favorite.url", address));
        HistoryStore history{QString()};
        QVERIFY(history.RecordVisit(address, "Visited and searchable", 1000));

        test::PageAreaHarness area;
        PageArea &pages = area.make();
        auto *panel = new SidePanel;
        area.layout().insertWidget(0, panel);
        area.show();
        // The side panel is placed in the context before Created is called, because the part
        // receives this context there.
        test::PartContext parts(area.settings(), pages, &area.window());
        parts.context().sidePanel = panel;
        FavoritesWindowPart part(history);
        part.Created(parts.context());
        panel->ShowSheet(SidePanel::Favorites);

        // The find button switches the sheet between its tree and its search; so does "Search" in
        // the menu of a folder of the tree (here the favorites folder itself).
        QAction *find = parts.commands().Find("actBar_Favorites_Find");
        EntrySearchPanel *search = part.favoritesSearch();
        // The search panel and the tree share a QStackedWidget, and the tree is the current page
        // at the start.
        auto *book = qobject_cast<QStackedWidget *>(search->parentWidget());
        QVERIFY(book);
        QCOMPARE(book->currentWidget(), static_cast<QWidget *>(part.favoritesTree()));
        TCustomSHTree *tree = part.favoritesTree();
        // Polls until the tree shows an item, so that the item's rectangle used below exists.
        QTRY_VERIFY(tree->topLevelItemCount() > 0);
        QStringList shownEntries;
        // The zero-delay timer fires only once the event loop runs. That happens while the menu
        // opened by the event below is showing, before sendEvent returns.
        QTimer::singleShot(0, this, [&shownEntries] {
            // The tree's menu is open now: its folder's "Search" is chosen.
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction *entry : menu->actions()) shownEntries << entry->objectName();
            if (QAction *entry = menu->findChild<QAction *>(QStringLiteral("pmiTree_Find"))) {
                menu->close();
                entry->trigger();
            }
        });
        const QPoint onRoot = tree->visualItemRect(tree->topLevelItem(0)).center();
        // A mouse context-menu event needs the position both in viewport coordinates and on the
        // screen.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onRoot, tree->viewport()->mapToGlobal(onRoot));
        QApplication::sendEvent(tree->viewport(), &menuEvent);
        // On failure, the names of the menu entries that were shown are printed.
        QVERIFY2(shownEntries.contains("pmiTree_Find"), qPrintable(shownEntries.join(',')));
        area.window().activateWindow();  // the closed menu leaves no window active here
        QVERIFY(QTest::qWaitForWindowActive(&area.window()));
        QCOMPARE(book->currentWidget(), static_cast<QWidget *>(search));
        // Opening the search from the tree's menu also checks the find button.
        QVERIFY(find->isChecked());
        find->trigger();
        QCOMPARE(book->currentWidget(), static_cast<QWidget *>(tree));
        QVERIFY(!find->isChecked());
        find->trigger();
        QCOMPARE(book->currentWidget(), static_cast<QWidget *>(search));
        QVERIFY(find->isChecked());
        // Focus moves to the edit later, so the compare polls.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(search->Edit()));

        // Enter searches; a click opens the result in a new page ("OpenNewTab" favorites bit set).
        area.settings().SetOpenNewTab(area.settings().OpenNewTab() | 2);
        QTest::keyClicks(search->Edit(), "SEARCHABLE");
        QTest::keyClick(search->Edit(), Qt::Key_Return);
        QCOMPARE(search->List()->count(), 1);
        QCOMPARE(search->List()->item(0)->text(), QStringLiteral("Searchable Favorite"));
        // After Enter, the whole typed text is left selected.
        QCOMPARE(search->Edit()->selectedText(), QStringLiteral("SEARCHABLE"));
        // A result selected, or under the pointer, shows its address in the status bar.
        QStatusBar *status = area.window().statusBar();
        // A known message first, so that a change to the address can be seen.
        status->showMessage("before");
        const QRect row = search->List()->visualItemRect(search->List()->item(0));
        QTest::mouseMove(search->List()->viewport(), row.center());
        // The hover is handled through events, so the compare polls until the address appears.
        QTRY_COMPARE(status->currentMessage(), address);
        status->showMessage("a page's text");
        search->List()->setCurrentRow(0);
        QCOMPARE(status->currentMessage(), address);
        status->showMessage("a page's text");
        // A synthetic Leave stands in for the pointer leaving. The status text falls back to the
        // selected result rather than going empty.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(search->List()->viewport(), &leave);
        QCOMPARE(status->currentMessage(), address);  // the selected result again
        QTest::mouseClick(search->List()->viewport(), Qt::LeftButton, {}, row.center());
        // The click opens exactly one page. waitIdle lets the load finish before the title served
        // in <title> is read.
        QTRY_COMPARE(pages.PageCount(), 1);
        QVERIFY(area.waitIdle());
        QCOMPARE(pages.BrowserAt(0)->LastTitle(), QStringLiteral("Found page"));

        // The history's search, with its own button.
        panel->ShowSheet(SidePanel::History);
        // The history sheet's own find action switches it to its search panel.
        parts.commands().Find("actBar_History_Find")->trigger();
        EntrySearchPanel *historySearch = part.historySearch();
        // Both words occur in the visit's title "Visited and searchable", so exactly one hit is
        // expected.
        QTest::keyClicks(historySearch->Edit(), "visited searchable");
        QTest::keyClick(historySearch->Edit(), Qt::Key_Return);
        QCOMPARE(historySearch->Hits().size(), 1);
        QCOMPARE(historySearch->Hits().first().url, address);
        historySearch->List()->setCurrentRow(0);
        QCOMPARE(status->currentMessage(), address);
        // The no-result item has no address: selected, it leaves the status text empty.
        QTest::keyClicks(historySearch->Edit(), "nowhere to be found");
        QTest::keyClick(historySearch->Edit(), Qt::Key_Return);
        QCOMPARE(historySearch->Hits().size(), 0);
        // Row 0 is now the no-result item.
        historySearch->List()->setCurrentRow(0);
        QCOMPARE(status->currentMessage(), QString());
        // Back to the tree.
        parts.commands().Find("actBar_History_Find")->trigger();
        QCOMPARE(qobject_cast<QStackedWidget *>(historySearch->parentWidget())->currentWidget(),
                 static_cast<QWidget *>(part.historyTree()));
    }
};

// The .moc include that follows is needed because a Q_OBJECT class is declared in this .cpp file.
ONDREL_TEST_MAIN(EntrySearchTest)
#include "tst_entry_search.moc"
