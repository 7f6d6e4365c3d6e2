// The page model on the real engine: opening rules, locked pages, page events, closing and reopening.

#include "dialogs/Questions.h"
#include "favorites/FavIconThread.h"
#include "favorites/GroupFile.h"
#include "host/PageState.h"
#include "host/QtWebEngine.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "pages/CloseFromListDialog.h"
#include "pages/OpenLinkDialog.h"
#include "support/PageAreaHarness.h"
#include "support/PageScripts.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/TestImages.h"

#include <QCheckBox>
#include <QMdiArea>
#include <QSignalSpy>
#include <QTabBar>
#include <QTcpServer>
#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QIcon>
#include <QTest>
#include <QTreeWidget>
#include <QWebEngineSettings>
#include <QWebEnginePage>

#include <algorithm>
#include <memory>
#include <optional>

#include <csignal>

using namespace ondrel;
using ondrel::test::pageScript;
using ondrel::test::TestHttpServer;

namespace {

// Real engine pages on the shared profile, fetching their site icons; a red icon is kept for
// the address "/b" of any site.
PageArea::Services pageServices() {
    // Pairs the shared engine's page factory with a site-icon fetch started on TkrFaviconThread
    // for each icon address and target.
    PageArea::Services services{
        ondrel::test::sharedEngine().pageHostFactory(),
        [](const QString &icon, const QString &, QObject *target) { TkrFaviconThread::Start(icon, target); }};
    // Answers from the path alone, so "/b" on any host or port gets the red icon. Every other
    // address gets a null QIcon.
    services.storedIcon = [](const QString &page) {
        return QUrl(page).path() == u"/b"
                   ? QIcon(QPixmap::fromImage(QImage::fromData(ondrel::test::solidImageBytes(16, Qt::red))))
                   : QIcon();
    };
    return services;
}

// Reads the centre pixel (8, 8) of the tab icon drawn at 16×16, which is enough to tell the solid
// red icon from any other.
QColor tabIconColor(const PageArea &pages, int index) {
    return QColor(pages.tabBar()->tabIcon(index).pixmap(16, 16).toImage().pixel(8, 8));
}

}  // namespace

// Tests PageArea on real engine pages. The server's pages are set up once, and init() starts a new
// harness with pageServices() for each test.
class PagesTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    // Optional so each test starts from a new harness and cleanup() can drop the old one.
    std::optional<ondrel::test::PageAreaHarness> m_area;
    TkrSettings *m_settings = nullptr;
    PageArea *m_pages = nullptr;

    // Full address on the test server for a path such as "/a".
    QString url(const char *path) const { return m_server.url(QLatin1String(path)).toString(); }

    bool waitIdle() { return m_area->waitIdle(); }

    // The pages' paths in tab order ("blank" for about:blank).
    QString paths() const {
        QStringList list;
        for (int i = 0; i < m_pages->PageCount(); ++i) {
            const QUrl address(m_pages->pageUrl(i));
            // about:blank shows as "blank" because it has no path. Other addresses lose their
            // leading slash, so "/a" becomes "a".
            list << (address.scheme() == u"about" ? QStringLiteral("blank") : address.path().mid(1));
        }
        // Joined with spaces, so a whole tab order compares as one string such as "a b c".
        return list.join(QLatin1Char(' '));
    }

    // QVERIFY in this helper returns only from the helper. The failure is recorded, but the
    // calling test goes on.
    void openPages(const QStringList &names) {
        for (const QString &name : names)
            m_pages->OpenPage(m_server.url(QLatin1Char('/') + name).toString(), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
    }

private Q_SLOTS:
    // Pages /a to /z hold the title "page <name>" and the name as text. The other pages each serve
    // one case: a long title, an escaped ampersand, a script that closes its own window after 100
    // ms, a link that opens /y in a new window, a frame, and a page naming a red icon.
    void initTestCase() {
        QVERIFY(m_server.listen());
        for (const char *name : {"a", "b", "c", "d", "e", "x", "y", "z"})
            m_server.setPage(QLatin1Char('/') + QLatin1String(name), QByteArray("<title>page ") + name + "</title><p>" + name);
        // A 30-character title, longer than both tab widths (20 and 10) used in
        // titlesBecomeTabTexts.
        m_server.setPage(QStringLiteral("/long"), "<title>abcdefghijklmnopqrstuvwxyz0123</title>");
        m_server.setPage(QStringLiteral("/amp"), "<title>Tom &amp; Jerry</title>");
        m_server.setPage(QStringLiteral("/close"),
                         "<title>closing</title><script>setTimeout(() => window.close(), 100)</script>");
        // With no margin, the link covers the top-left 200×200 pixels, so the click at (20, 20)
        // and the hover at (30, 30) land on it.
        m_server.setPage(QStringLiteral("/popup"),
                         "<title>popup</title><body style='margin:0'><a href='/y' target='_blank' "
                         "style='display:block;width:200px;height:200px'>y</a>");
        m_server.setPage(QStringLiteral("/frames"), "<title>frames</title><iframe src=\"/a\"></iframe>");
        m_server.setPage(QStringLiteral("/iconpage"), "<title>icon</title><link rel=\"shortcut icon\" href=\"/red.png\">");
        // A 32-pixel solid red PNG. siteIconShowsOnTheTab reads it back drawn at 16 pixels.
        m_server.setResponse(QStringLiteral("/red.png"), {200, "image/png", ondrel::test::solidImageBytes(32, Qt::red)});
    }

    void init() {
        m_area.emplace();
        m_settings = &m_area->settings();
        m_pages = &m_area->start({.services = pageServices()});
    }

    void cleanup() { m_area.reset(); }

    void openListBesideActiveTab_data() {
        QTest::addColumn<bool>("createBeside");
        QTest::addColumn<QString>("expected");
        // With createBeside on, the list goes right after the active tab b, in list order. Without
        // it, the list goes after e.
        QTest::newRow("beside the active tab, in list order") << true << "a b x y z c d e";
        QTest::newRow("last when not beside") << false << "a b c d e x y z";
    }
    void openListBesideActiveTab() {
        QFETCH(bool, createBeside);
        QFETCH(QString, expected);
        openPages({"a", "b", "c", "d", "e"});
        QCOMPARE(paths(), QStringLiteral("a b c d e"));
        m_settings->SetCreateBeside(createBeside);
        m_pages->SetActivePage(1);
        // Only x, y and z open, as the count of 3 shows: the empty entry and the mixed-case
        // about:blank add no page.
        QCOMPARE(m_pages->OpenUrlList({url("/x"), QString(), QStringLiteral("About:Blank"), url("/y"), url("/z")}), 3);
        QVERIFY(waitIdle());
        QCOMPARE(paths(), expected);
        QCOMPARE(m_pages->ActivePageIndex(), 1);  // new pages are not activated
        // After the batch insert there must still be one tab per page.
        QCOMPARE(m_pages->tabBar()->count(), m_pages->PageCount());
    }

    // A list's pages are all in place before the engine loads any of them; the active page
    // loads first, and a page closed or sent elsewhere meanwhile does not load the list's address.
    void listLoadsTheActivePageFirst() {
        // With new pages always made active, the last page of the list (index 2) ends up active.
        // That is the page expected to start loading first.
        m_settings->SetAlwaysActiveNewPage(true);
        // Clearing the log makes the request checks count only this list.
        m_server.clearLog();
        QCOMPARE(m_pages->OpenUrlList({url("/x"), url("/y"), url("/z")}), 3);
        QCOMPARE(m_pages->PageCount(), 3);
        QCOMPARE(m_pages->ActivePageIndex(), 2);
        // Loading already counts as begun, although no request has gone out yet.
        QVERIFY(m_pages->IsLoading());
        // Nothing has been asked of the engine yet, and no engine page made: each page makes
        // its own as its load starts. The order the pages start loading in is recorded (the
        // server may see the requests in any order).
        QCOMPARE(m_server.requests().size(), 0);
        for (int i = 0; i < 3; ++i) QVERIFY(!m_pages->BrowserAt(i)->Engine()->PageMade());
        QStringList started;
        QObject recording;  // ends the connections with this test
        // DownloadBegin marks when a page starts its load. `i` is captured by value, so each
        // connection records its own page.
        for (int i = 0; i < 3; ++i)
            connect(m_pages->BrowserAt(i)->Engine(), &WebEngine::DownloadBegin, &recording,
                    [&started, i] { started << QString::number(i); });
        QVERIFY(waitIdle());
        QCOMPARE(paths(), QStringLiteral("x y z"));
        // At least three, since a page may begin more than once. Only the first entry's order is
        // checked.
        QVERIFY(started.size() >= 3);
        QCOMPARE(started.first(), QStringLiteral("2"));
    }

    void pageClosedOrRedirectedBeforeItsListLoadStarts() {
        m_server.clearLog();
        // There is no wait before the close and the new load, so pages 2 and 1 change while their
        // list loads are still queued.
        m_pages->OpenUrlList({url("/a"), url("/b"), url("/c")});
        m_pages->ClosePageAt(2, false);
        m_pages->LoadIntoPage(m_pages->BrowserAt(1), url("/d"), LoadKind::Navigate);
        QVERIFY(waitIdle());
        // b was replaced by d and c was closed, so neither list address is ever requested.
        QCOMPARE(paths(), QStringLiteral("a d"));
        QVERIFY(!m_server.wasRequested(QStringLiteral("/b")));
        QVERIFY(!m_server.wasRequested(QStringLiteral("/c")));
    }

    // With "load pages when shown" the background pages of a list wait, titled from their saved
    // state, and load with their history when first shown; meanwhile the session keeps them whole.
    void backgroundPagesOfAListLoadWhenFirstShown() {
        m_settings->SetLoadPagesWhenShown(true);
        // The saved state is /b titled "Bee", with /a as its one back entry.
        PageStateDocument withHistory;
        withHistory.current = {url("/b"), QStringLiteral("Bee")};
        withHistory.back = {{url("/a"), QStringLiteral("A")}};
        const QString savedState = WritePageState(withHistory);
        m_server.clearLog();
        // Each item is {title, address, page state}. The middle page comes only from its state;
        // the others come from an address.
        const QList<TRichURLList> items = {
            {QString(), url("/x"), QString()}, {QStringLiteral("Bee"), QString(), savedState}, {QString(), url("/y"), QString()}};
        QCOMPARE(m_pages->OpenPageList(items), 3);
        // The first page stays active, so it is the only one that loads.
        QCOMPARE(m_pages->ActivePageIndex(), 0);
        QVERIFY(waitIdle());
        QVERIFY(m_server.wasRequested(QStringLiteral("/x")));
        QVERIFY(!m_server.wasRequested(QStringLiteral("/b")));
        QVERIFY(!m_server.wasRequested(QStringLiteral("/y")));
        // The waiting page takes its title from the item. The one without a title shows its
        // address.
        QCOMPARE(m_pages->TabText(1), QStringLiteral("Bee"));
        QCOMPARE(m_pages->TabText(2), url("/y"));
        // The waiting pages have no engine page, and nothing the window asks of them makes one.
        QVERIFY(m_pages->BrowserAt(0)->Engine()->PageMade());
        QVERIFY(!m_pages->BrowserAt(1)->Engine()->PageMade());
        QVERIFY(!m_pages->BrowserAt(2)->Engine()->PageMade());
        // These addresses come from the saved state and the list; the checks above show no engine
        // page is made for them.
        QCOMPARE(m_pages->pageUrl(1), url("/b"));
        QCOMPARE(m_pages->pageUrl(2), url("/y"));
        // A waiting page shows the site icon kept for its address; one without shows its state.
        QCOMPARE(tabIconColor(*m_pages, 1), QColor(Qt::red));
        QVERIFY(tabIconColor(*m_pages, 2) != QColor(Qt::red));
        // A recovery entry written now still holds every page, the waiting one with its history.
        bool ok = false;
        // ok reports whether the session text could be built.
        const QString session = m_pages->SessionText(&ok);
        QVERIFY(ok);
        // The waiting page's saved state is carried into the session unchanged.
        QVERIFY(session.contains(savedState));
        QVERIFY(session.contains(url("/y")));

        // Building the session made no engine page either.
        QVERIFY(!m_pages->BrowserAt(1)->Engine()->PageMade());
        QVERIFY(!m_pages->BrowserAt(2)->Engine()->PageMade());

        // Showing page 1 is what starts its load. Page 2 keeps waiting.
        m_pages->SetActivePage(1);
        QVERIFY(waitIdle());
        QVERIFY(m_server.wasRequested(QStringLiteral("/b")));
        QVERIFY(!m_server.wasRequested(QStringLiteral("/y")));
        QVERIFY(m_pages->BrowserAt(1)->Engine()->PageMade());
        QVERIFY(!m_pages->BrowserAt(2)->Engine()->PageMade());
        QVERIFY(m_pages->viewAt(1)->isVisible());
        // The back list fills only once the engine has restored the history, so this polls for up
        // to 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->BrowserAt(1)->Engine()->BackEntries().size(), 1, 20000);
        QCOMPARE(m_pages->BrowserAt(1)->Engine()->BackEntries().first().url, url("/a"));
        QCOMPARE(paths(), QStringLiteral("x b y"));

        // A waiting page that is closed is remembered with its address and can be reopened.
        m_pages->ClosePageAt(2, false);
        // Reopened after being closed at index 2, the page comes back in place, giving x b y
        // again.
        m_pages->ReopenLastClosed();
        QVERIFY(waitIdle());
        QCOMPARE(paths(), QStringLiteral("x b y"));
    }

    // Pages waiting to be shown, with no engine page, lose nothing: stopped or refreshed they
    // keep waiting; saved as a group or closed they keep their history; reopened and shown they
    // load with it.
    void waitingPagesKeepTheirHistory() {
        m_settings->SetLoadPagesWhenShown(true);
        QList<PageStateDocument> states;
        QList<TRichURLList> items;
        // a, b and c share one history: back entries x then y, forward entry z, with the page
        // itself as the current entry.
        for (const char *name : {"a", "b", "c"}) {
            PageStateDocument state;
            state.current = {url("/") + QLatin1String(name), QStringLiteral("page ") + QLatin1String(name)};
            state.back = {{url("/x"), QStringLiteral("page x")}, {url("/y"), QStringLiteral("page y")}};
            state.forward = {{url("/z"), QStringLiteral("page z")}};
            states << state;
            // The items carry only a title and the state, with no address, so each page is built
            // from its state.
            items << TRichURLList{state.current.title, QString(), WritePageState(state)};
        }
        m_server.clearLog();
        QCOMPARE(m_pages->OpenPageList(items), 3);
        QVERIFY(waitIdle());
        // Every page of the session with its address, title and history, in tab order.
        const auto sessionHoldsEveryPage = [&] {
            // Wraps the session text in an XML header and an XMLURL root so the group-file reader
            // can parse it as a document.
            const QList<TRichURLList> session = GroupFile::readGroupDocument(
                QStringLiteral("<?xml version=\"1.0\"?><XMLURL>") + m_pages->SessionText() + QStringLiteral("</XMLURL>"));
            QList<PageStateDocument> kept;
            for (const TRichURLList &item : session) {
                const std::optional<ParsedPageState> state = ReadPageState(item.pageState);
                // One entry whose state cannot be read fails the whole check.
                if (!state) return false;
                PageStateDocument page;
                page.current = state->current;
                page.back = state->back;
                page.forward = state->forward;
                kept << page;
            }
            // is_permutation ignores order: each kept page must match one saved state by its
            // current, back and forward entries.
            return std::is_permutation(kept.cbegin(), kept.cend(), states.cbegin(), states.cend(),
                                       [](const PageStateDocument &a, const PageStateDocument &b) {
                                           return a.current == b.current && a.back == b.back && a.forward == b.forward;
                                       });
        };
        QVERIFY(sessionHoldsEveryPage());

        // Stopping and refreshing every page must not make the waiting pages load.
        m_pages->StopAll();
        m_pages->RefreshAll();
        QVERIFY(waitIdle());
        QVERIFY(!m_pages->BrowserAt(1)->Engine()->PageMade());
        QVERIFY(!m_pages->BrowserAt(2)->Engine()->PageMade());
        QVERIFY(!m_server.wasRequested(QStringLiteral("/b")));
        QVERIFY(sessionHoldsEveryPage());

        // Closed while waiting: the closed pages keep its whole state; reopened, it waits no
        // more and loads with its history.
        m_pages->ClosePageAt(1, false);
        // The closed-page record holds exactly the state first written for b, as WritePageState
        // produces it.
        QCOMPARE(m_pages->closedPages().records().at(0).pageState, WritePageState(states.at(1)));
        m_pages->ReopenLastClosed();
        QVERIFY(waitIdle());
        TkrWebBrowser *reopened = m_pages->ActivePageBrowser();
        QVERIFY(m_server.wasRequested(QStringLiteral("/b")));
        // Back and forward entries compare as whole lists, order included.
        QTRY_COMPARE_WITH_TIMEOUT(reopened->Engine()->BackEntries(), states.at(1).back, 20000);
        QCOMPARE(reopened->Engine()->ForwardEntries(), states.at(1).forward);
        // Page c was never shown, so it still has not loaded.
        QVERIFY(!m_server.wasRequested(QStringLiteral("/c")));
        QVERIFY(sessionHoldsEveryPage());
    }

    // A restored session of many pages keeps every page whole: its address, title, and back and
    // forward entries in order, whether the pages wait until shown or all load.
    void restoredSessionOfManyPagesKeepsEveryEntry_data() {
        QTest::addColumn<bool>("whenShown");
        QTest::addColumn<int>("count");
        // 60 pages when they wait, since only one of them loads; 24 when all of them load at once.
        QTest::newRow("load when shown") << true << 60;
        QTest::newRow("all at once") << false << 24;
    }
    void restoredSessionOfManyPagesKeepsEveryEntry() {
        QFETCH(bool, whenShown);
        QFETCH(int, count);
        m_settings->SetLoadPagesWhenShown(whenShown);
        QList<PageStateDocument> saved;
        QList<TRichURLList> items;
        // Every page gets two back entries; odd-numbered pages also get a forward entry, so pages
        // with and without forward history are both covered.
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("/kept%1").arg(i);
            const QString title = QStringLiteral("Kept page %1").arg(i);
            m_server.setPage(name, "<title>" + title.toUtf8() + "</title><p>" + name.toUtf8());
            PageStateDocument page;
            page.current = {m_server.url(name).toString(), title};
            // b counts down, so the back list holds back2 before back1.
            for (int b = 2; b > 0; --b)
                page.back << TravelEntry{m_server.url(name + QStringLiteral("/back%1").arg(b)).toString(),
                                         title + QStringLiteral(" back") + QString::number(b)};
            if (i % 2)
                page.forward << TravelEntry{m_server.url(name + QStringLiteral("/next")).toString(),
                                            title + QStringLiteral(" next")};
            saved << page;
            items << TRichURLList{title, QString(), WritePageState(page)};
        }
        m_server.clearLog();
        QCOMPARE(m_pages->OpenPageList(items), count);
        QVERIFY(waitIdle());
        // The last page's address is requested only when all pages load at once.
        QCOMPARE(m_server.wasRequested(QStringLiteral("/kept%1").arg(count - 1)), !whenShown);
        // When all pages load, this waits until the last page has restored both back entries.
        QTRY_VERIFY_WITH_TIMEOUT(whenShown || m_pages->BrowserAt(count - 1)->Engine()->BackEntries().size() == 2, 20000);
        // Only the page in view made its engine page when the others wait to be shown.
        int made = 0;
        // PageMade is a bool, so each page with an engine page adds 1.
        for (int i = 0; i < count; ++i) made += m_pages->BrowserAt(i)->Engine()->PageMade();
        QCOMPARE(made, whenShown ? 1 : count);

        bool ok = false;
        const QList<TRichURLList> session = GroupFile::readGroupDocument(QStringLiteral("<?xml version=\"1.0\"?><XMLURL>") +
                                                                         m_pages->SessionText(&ok) + QStringLiteral("</XMLURL>"));
        QVERIFY(ok);
        QCOMPARE(session.size(), count);  // the first one in the blank page the harness starts with
        // Here the session order must match the saved order index for index, unlike the order-free
        // check in the previous test.
        for (int i = 0; i < count; ++i) {
            const std::optional<ParsedPageState> kept = ReadPageState(session.at(i).pageState);
            // QVERIFY2 names the index of the page whose state could not be read.
            QVERIFY2(kept, qPrintable(QString::number(i)));
            QCOMPARE(kept->current, saved.at(i).current);
            QCOMPARE(kept->back, saved.at(i).back);
            QCOMPARE(kept->forward, saved.at(i).forward);
        }
    }

    void newPageBesideTheLastTabGoesLast() {
        openPages({"a", "b"});
        QCOMPARE(m_pages->ActivePageIndex(), 1);
        // Passing false leaves b active, and the new page goes after b, at the end.
        m_pages->OpenPage(url("/c"), false, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        QCOMPARE(paths(), QStringLiteral("a b c"));
        QCOMPARE(m_pages->ActivePageIndex(), 1);
    }

    // A language applied while a blank page is shown rewrites the page in that language.
    void blankPageFollowsTheLanguage() {
        // A message table for this test only. InstallMessageTable(nullptr) at the end removes it
        // again.
        MessageTable table;
        InstallMessageTable(&table);
        // A separate PageArea on the harness's settings and questions. DestroyAllPages clears its
        // pages before it goes out of scope.
        PageArea pages(*m_settings, m_area->questions(), false, pageServices());
        pages.resize(800, 600);
        pages.show();
        TkrWebBrowser *browser = pages.OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
        QTRY_VERIFY_WITH_TIMEOUT(pages.IsBlankPage(browser), 20000);
        // Collapses runs of whitespace, so text spread over several elements compares as one line.
        const QString text = QStringLiteral("document.body.innerText.replace(/\\s+/g, ' ')");
        QTRY_VERIFY_WITH_TIMEOUT(pageScript(browser, text).toString().contains(QStringLiteral("Search the Internet")), 20000);
        // Changing the installed table's texts must reach the blank page already shown, without
        // opening it again.
        table.setTexts({{"CKR_BlankPage_Search", QStringLiteral("Im Internet suchen")},
                        {"CKR_BlankPage_PopupsBlocked", QStringLiteral("Blockierte Popups:")}});
        QTRY_VERIFY_WITH_TIMEOUT(pageScript(browser, text).toString().contains(QStringLiteral("Im Internet suchen")), 20000);
        // After whitespace is collapsed, the translated label and the count 0 read as one phrase.
        QVERIFY(pageScript(browser, text).toString().contains(QStringLiteral("Blockierte Popups: 0")));
        InstallMessageTable(nullptr);
        pages.DestroyAllPages();
    }

    // A list opened over a blank active page loads into it, so only a and b remain.
    void listLoadsIntoABlankActivePage() {
        m_pages->OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        QTRY_VERIFY_WITH_TIMEOUT(m_pages->IsBlankPage(0), 20000);
        m_pages->OpenUrlList({url("/a"), url("/b")});
        QVERIFY(waitIdle());
        QCOMPARE(paths(), QStringLiteral("a b"));
    }

    void blankPageShowsSearchFormAndCounters() {
        // The blank page must show this stored count of 42.
        m_settings->SetPopupsBlocked(42);
        TkrWebBrowser *browser = m_pages->OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
        QVERIFY(!m_pages->IsBlankPage(browser));  // still loading
        QVERIFY(waitIdle());
        QTRY_VERIFY_WITH_TIMEOUT(m_pages->IsBlankPage(browser), 20000);
        // Falls back to the whole body when there is no element with the id counters.
        const QString counters =
            QStringLiteral("(document.getElementById('counters') || document.body).innerText.replace(/\\s+/g, ' ')");
        QTRY_VERIFY_WITH_TIMEOUT(pageScript(browser, counters).toString().contains(QStringLiteral("Popups Blocked: 42")), 20000);
        QVERIFY(pageScript(browser, counters).toString().contains(QStringLiteral("Version: 3.0.5")));
        QCOMPARE(browser->LocationURL(), QStringLiteral("about:blank"));
        QCOMPARE(m_pages->TabText(0), QStringLiteral("about:blank"));
        QCOMPARE(m_pages->ImageIndex(0), 0);
        // A page with a frame is no blank page, and it is not overwritten.
        TkrWebBrowser *frames = m_pages->OpenPage(url("/frames"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        QVERIFY(!m_pages->IsBlankPage(frames));
        QCOMPARE(m_pages->ImageIndex(1), 6);
    }

    void blankPageSearchesOnTheConfiguredEngine_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("expected");
        // For "blue käse", the space becomes + and ä becomes its UTF-8 bytes percent-encoded as
        // %C3%A4, in both template styles.
        QTest::newRow("query template: a plain form") << "/find?lang=en&q=[%UTF8URL%]"
                                                      << "/find?lang=en&q=blue+k%C3%A4se";
        QTest::newRow("path template: the form's script") << "/find/%s/all"
                                                          << "/find/blue+k%C3%A4se/all";
    }
    void blankPageSearchesOnTheConfiguredEngine() {
        QFETCH(QString, engine);
        QFETCH(QString, expected);
        // url("/") ends in a slash, which chopped(1) drops so the template's own leading slash
        // follows the port.
        m_settings->SetSearchEngine(url("/").chopped(1) + engine);
        TkrWebBrowser *browser = m_pages->OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        // Waits until the search field exists before typing into it.
        QTRY_VERIFY_WITH_TIMEOUT(pageScript(browser, QStringLiteral("!!document.getElementById('q')")).toBool(), 20000);
        // Clearing the log makes the first request logged the search itself.
        m_server.clearLog();
        // As a person would: the text typed into the field, the form sent with Enter.
        pageScript(browser, QStringLiteral("(() => { const field = document.getElementById('q'); field.value = 'blue k\u00e4se';"
                                           "field.form.requestSubmit(); return true; })()"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests().isEmpty(), 20000);
        // target is the request's path with its query.
        QCOMPARE(m_server.requests().first().target, expected);
    }

    void lockedPageSendsLoadsToANewPage() {
        openPages({"a"});
        TkrWebBrowser *locked = m_pages->BrowserAt(0);
        m_pages->SetPageLocked(locked, true);
        QCOMPARE(m_pages->ImageIndex(0), 7);
        // The locked page is also the active one, so the load aimed at it and the load into the
        // active page each open a new page.
        m_pages->LoadIntoPage(locked, url("/b"), LoadKind::Navigate);
        m_pages->OpenInActivePage(url("/c"), LoadKind::Navigate);
        QVERIFY(waitIdle());
        QCOMPARE(m_pages->PageCount(), 3);
        // The locked page keeps /a.
        QCOMPARE(m_pages->pageUrl(m_pages->IndexOf(locked)), url("/a"));
        QVERIFY(paths().contains(QStringLiteral("b")));
        QVERIFY(paths().contains(QStringLiteral("c")));
        QCOMPARE(m_pages->ImageIndex(m_pages->IndexOf(locked)), 7);  // loads leave the lock image
        m_pages->SetPageLocked(locked, false);
        QCOMPARE(m_pages->ImageIndex(m_pages->IndexOf(locked)), 6);  // back to its load state
    }

    void starInAListLocksThePage() {
        // A leading "*" locks that page. It is no part of the address loaded, as paths() shows
        // "a".
        m_pages->OpenUrlList({QStringLiteral("*") + url("/a"), url("/b")});
        QVERIFY(waitIdle());
        QCOMPARE(paths(), QStringLiteral("a b"));
        QVERIFY(m_pages->IsPageLocked(m_pages->BrowserAt(0)));
        QCOMPARE(m_pages->ImageIndex(0), 7);
        QVERIFY(!m_pages->IsPageLocked(m_pages->BrowserAt(1)));
    }

    void activationAfterClose_data() {
        QTest::addColumn<bool>("activePrevious");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("closed");
        QTest::addColumn<QString>("expectedActive");
        // Closing the active page c at index 2 moves to b when "previous" is on, and to d, which
        // takes its place, when it is off.
        QTest::newRow("middle, previous on") << true << 2 << 2 << "b";
        QTest::newRow("middle, previous off") << false << 2 << 2 << "d";
        // The first page has no page before it, so b becomes active even with "previous" on.
        QTest::newRow("first") << true << 0 << 0 << "b";
        // Closing the last page, e, leaves the page before it, d.
        QTest::newRow("last, previous off") << false << 4 << 4 << "d";
        // Closing b while d is active keeps d active; only d's index moves from 3 to 2.
        QTest::newRow("another page than the active one") << true << 3 << 1 << "d";
    }
    void activationAfterClose() {
        QFETCH(bool, activePrevious);
        QFETCH(int, active);
        QFETCH(int, closed);
        QFETCH(QString, expectedActive);
        m_settings->SetActivePrevious(activePrevious);
        openPages({"a", "b", "c", "d", "e"});
        m_pages->SetActivePage(active);
        // The spy is made after SetActivePage, so it counts only changes caused by the close.
        QSignalSpy changed(m_pages, &PageArea::activePageChanged);
        m_pages->ClosePageAt(closed, true);
        QCOMPARE(m_pages->PageCount(), 4);
        QCOMPARE(QUrl(m_pages->pageUrl(m_pages->ActivePageIndex())).path(), QLatin1Char('/') + expectedActive);
        // The signal fires in every row, including the one where d stays active but moves index.
        QVERIFY(changed.count() >= 1);
        QStringList rest = {"a", "b", "c", "d", "e"};
        rest.removeAt(closed);
        QCOMPARE(paths(), rest.join(QLatin1Char(' ')));
        QCOMPARE(m_pages->tabBar()->count(), 4);
    }

    // Closing the only page leaves one blank page rather than none, and the closed page is kept
    // for reopening.
    void closingTheOnlyPageLeavesABlankPage() {
        openPages({"a"});
        m_pages->ClosePageAt(0, true);
        QCOMPARE(m_pages->PageCount(), 1);
        QVERIFY(waitIdle());
        QTRY_VERIFY_WITH_TIMEOUT(m_pages->IsBlankPage(0), 20000);
        QCOMPARE(m_pages->closedPages().size(), 1);
    }

    void closingALockedPageAsks() {
        openPages({"a", "b"});
        m_pages->SetPageLocked(m_pages->BrowserAt(1), true);
        // The scripted question answers No, so the close is refused.
        m_area->questions().yesNoAnswer = false;
        m_pages->ClosePageAt(1, true);
        QCOMPARE(m_pages->PageCount(), 2);
        QCOMPARE(m_area->questions().asked.size(), 1);
        // The question ends with the locked-page sentence and names the page's address.
        QVERIFY(m_area->questions().asked.first().endsWith(
            QStringLiteral("\n\nThis tab is locked, Are you sure you want to close this tab?")));
        QVERIFY(m_area->questions().asked.first().contains(url("/b")));
        // The posted close of the keyboard command asks only while the setting says so.
        m_settings->SetConfirmCloseLocked(false);
        // The close is posted, so it happens later from the event loop; the count is polled rather
        // than read at once.
        m_pages->PostClosePage(m_pages->BrowserAt(1), CloseMode::AskIfLocked);
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 1, 10000);
        // No second question was asked.
        QCOMPARE(m_area->questions().asked.size(), 1);
    }

    void reopenComesBackNewestFirstWithHistory() {
        openPages({"a", "b", "c", "x"});
        TkrWebBrowser *first = m_pages->BrowserAt(0);
        m_pages->LoadIntoPage(first, url("/d"), LoadKind::Navigate);  // a, then d
        QVERIFY(waitIdle());
        QTRY_COMPARE_WITH_TIMEOUT(first->Engine()->BackEntries().size(), 1, 20000);
        // Closing index 0 three times closes the first page (now at d), then b, then c, leaving x.
        for (int i = 0; i < 3; ++i) m_pages->ClosePageAt(0, false);  // closes A (d), B, C in that order
        QCOMPARE(paths(), QStringLiteral("x"));
        QCOMPARE(m_pages->closedPages().size(), 3);
        // Record 0 is the page closed first, the one at d. ReopenLastClosed below brings back c,
        // the last one closed.
        QCOMPARE(m_pages->closedPages().records().at(0).title, QStringLiteral("page d"));

        m_pages->ReopenLastClosed();
        QVERIFY(waitIdle());
        QVERIFY(paths().contains(QStringLiteral("c")));
        QCOMPARE(m_pages->closedPages().size(), 2);
        // toUpper turns the whole address, scheme, host and path, to upper case, so the reopen
        // must match addresses regardless of case.
        m_pages->ReopenClosedByAddress(url("/D").replace(QStringLiteral("/D"), QStringLiteral("/d")).toUpper());
        QVERIFY(waitIdle());
        QCOMPARE(m_pages->closedPages().size(), 1);
        TkrWebBrowser *reopened = m_pages->ActivePageBrowser();
        // The reopened page is active and at /d, with /a as its back entry: its history survived
        // being closed and reopened.
        QCOMPARE(reopened->CurrentURL(), url("/d"));
        QTRY_COMPARE_WITH_TIMEOUT(reopened->Engine()->BackEntries().size(), 1, 20000);
        QCOMPARE(reopened->Engine()->BackEntries().first().url, url("/a"));
        // ReopenAllClosed brings back the last record, b, for four pages and an empty closed list.
        m_pages->ReopenAllClosed();
        QVERIFY(waitIdle());
        QVERIFY(m_pages->closedPages().isEmpty());
        QCOMPARE(m_pages->PageCount(), 4);
    }

    // With the answer No, clearing is refused and the one record stays.
    void clearingTheClosedListAsks() {
        openPages({"a", "b"});
        m_pages->ClosePageAt(0, false);
        m_area->questions().yesNoAnswer = false;
        m_pages->ClearClosedPages();
        QCOMPARE(m_pages->closedPages().size(), 1);
        m_area->questions().yesNoAnswer = true;
        m_pages->ClearClosedPages();
        QVERIFY(m_pages->closedPages().isEmpty());
    }

    // About 100 ms after loading, the page closes itself. The area removes it, leaving a, and adds
    // one to the blocked-popup count.
    void scriptClosingItsPageCountsABlockedPopup() {
        openPages({"a"});
        const qint64 before = m_settings->PopupsBlocked();
        m_pages->OpenPage(url("/close"), true, LoadKind::Navigate, false);
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 1, 30000);
        QCOMPARE(paths(), QStringLiteral("a"));
        QCOMPARE(m_settings->PopupsBlocked(), before + 1);
    }

    void failedLoadMarksThePageUnavailable() {
        // Listening and then closing picks a local port that no one answers on, so loads of that
        // address fail to connect.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString dead = QStringLiteral("http://127.0.0.1:%1/gone").arg(closed.serverPort());
        closed.close();
        openPages({"a"});
        m_pages->OpenPage(dead, false, LoadKind::Navigate, false);
        QTRY_VERIFY_WITH_TIMEOUT(m_pages->IsUnavailable(1), 30000);
        QVERIFY(!m_pages->IsUnavailable(0));
        // The next navigation clears the mark.
        m_pages->LoadIntoPage(m_pages->BrowserAt(1), url("/b"), LoadKind::Navigate);
        QVERIFY(waitIdle());
        QVERIFY(!m_pages->IsUnavailable(1));
        m_pages->LoadIntoPage(m_pages->BrowserAt(1), dead, LoadKind::Navigate);
        QTRY_VERIFY_WITH_TIMEOUT(m_pages->IsUnavailable(1), 30000);
        m_pages->SetPageLocked(m_pages->BrowserAt(1), true);
        // Neither page was active at a question: none is asked even for the locked one.
        m_pages->CloseUnavailablePages();  // locked pages too, without a question
        QCOMPARE(paths(), QStringLiteral("a"));
        QVERIFY(m_area->questions().asked.isEmpty());
    }

    // Kills the renderer of a page and waits until the page says so.
    void killRendererOf(int index) {
        // The cast needs the real QtWebEngine. renderProcessPid is the system process id of the
        // page's renderer.
        auto *engine = qobject_cast<QtWebEngine *>(m_pages->BrowserAt(index)->Engine());
        const qint64 pid = engine->page()->renderProcessPid();
        QVERIFY(pid > 0);
        // Every other page must have a different renderer, or killing this one would take them
        // down too.
        for (int i = 0; i < m_pages->PageCount(); ++i)
            if (i != index)
                QVERIFY(qobject_cast<QtWebEngine *>(m_pages->BrowserAt(i)->Engine())->page()->renderProcessPid() != pid);
        // SIGKILL ends the renderer outright. A return of 0 means the signal was sent.
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_pages->IsUnavailable(index), 30000);
        // The error code records that the renderer is gone, as distinct from a failed load.
        QCOMPARE(m_pages->PageAt(index)->NavigateErrorCode, NavigateErrorEvent::kRendererGone);
        // The internal page's title is the message-table text, in the current language.
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(m_pages->BrowserAt(index), QStringLiteral("document.title")).toString(),
                                  Msg("CKR_PageGoneTitle"), 30000);
        QVERIFY(waitIdle());
        QVERIFY(m_pages->IsUnavailable(index));  // the internal page does not clear the mark
    }

    void killedRendererMarksThePageUnavailable() {
        // Two sites, so that each page has a renderer of its own.
        QUrl other = m_server.url(QStringLiteral("/b"));
        // A second host name for the same server makes a second site, so page 1 gets a renderer of
        // its own.
        other.setHost(QStringLiteral("localhost"));
        openPages({"a"});
        m_pages->OpenPage(other.toString(), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->BrowserAt(1)->LastTitle(), QStringLiteral("page b"), 20000);

        killRendererOf(1);
        QCOMPARE(m_pages->BrowserAt(1)->LocationURL(), other.toString());  // the page keeps its address
        QVERIFY(!m_pages->IsUnavailable(0));
        // The internal page shown for a gone renderer has a button with the id reload.
        QVERIFY(pageScript(m_pages->BrowserAt(1), QStringLiteral("!!document.getElementById('reload')")).toBool());

        // The other page goes on.
        m_pages->LoadIntoPage(m_pages->BrowserAt(0), url("/c"), LoadKind::Navigate);
        QVERIFY(waitIdle());
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->BrowserAt(0)->LastTitle(), QStringLiteral("page c"), 20000);

        // "Refresh unavailable" loads the page again.
        const int before = m_server.requestCount(QStringLiteral("/b"));
        m_pages->RefreshUnavailablePages();
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->BrowserAt(1)->LastTitle(), QStringLiteral("page b"), 30000);
        QVERIFY(waitIdle());
        QVERIFY(!m_pages->IsUnavailable(1));
        // Exactly one more request for /b: the refresh loaded the page once.
        QCOMPARE(m_server.requestCount(QStringLiteral("/b")), before + 1);

        // The internal page's reload button does the same.
        killRendererOf(1);
        pageScript(m_pages->BrowserAt(1), QStringLiteral("document.getElementById('reload').click(); true"));
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->BrowserAt(1)->LastTitle(), QStringLiteral("page b"), 30000);
        QVERIFY(waitIdle());
        QVERIFY(!m_pages->IsUnavailable(1));

        // "Close unavailable" closes it and nothing else.
        killRendererOf(1);
        m_pages->CloseUnavailablePages();
        // Page 0 had moved on to /c, so c is all that remains.
        QCOMPARE(paths(), QStringLiteral("c"));
    }

    void siteIconShowsOnTheTab() {
        openPages({"iconpage"});
        // The icon comes from the fetch that pageServices starts for the address the page names.
        QTRY_VERIFY_WITH_TIMEOUT(!m_pages->BrowserAt(0)->FavIcon().isNull(), 30000);
        QVERIFY(m_server.wasRequested(QStringLiteral("/red.png")));
        QTRY_VERIFY_WITH_TIMEOUT(!m_pages->tabBar()->tabIcon(0).isNull(), 10000);
        const QImage shown = m_pages->tabBar()->tabIcon(0).pixmap(16, 16).toImage();
        QCOMPARE(QColor(shown.pixel(8, 8)), QColor(Qt::red));
    }

    void titlesBecomeTabTexts() {
        // At width 20, the 30-character title is cut to 17 characters plus "...", 20 in all.
        m_settings->SetTabsMaxWidth(20);
        QSignalSpy titles(m_pages, &PageArea::activeTitleChanged);
        openPages({"long", "amp"});
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->TabText(0), QStringLiteral("abcdefghijklmnopq..."), 20000);
        // A single & in a tab text is doubled, so Qt shows it as a plain ampersand rather than a
        // shortcut marker.
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->TabText(1), QStringLiteral("Tom && Jerry"), 20000);
        // A new length (the options) cuts the titles shown now.
        m_settings->SetTabsMaxWidth(10);
        // At width 10, 7 characters plus "...". In "Tom && J..." the doubled ampersand counts as
        // one of the 7.
        QCOMPARE(m_pages->TabText(0), QStringLiteral("abcdefg..."));
        QCOMPARE(m_pages->TabText(1), QStringLiteral("Tom && J..."));
        m_settings->SetTabsMaxWidth(20);
        QCOMPARE(m_pages->TabText(0), QStringLiteral("abcdefghijklmnopq..."));
        QVERIFY(!titles.isEmpty());
        // The window's title signal carries the plain title, with a single &.
        QCOMPARE(titles.last().at(0).toString(), QStringLiteral("Tom & Jerry"));
        // A page loading in the background does not speak for the window.
        titles.clear();
        m_pages->LoadIntoPage(m_pages->BrowserAt(0), url("/a"), LoadKind::Navigate);
        // The tab shows "Loading..." as soon as the load is asked for.
        QCOMPARE(m_pages->TabText(0), QStringLiteral("Loading..."));
        QVERIFY(waitIdle());
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->TabText(0), QStringLiteral("page a"), 20000);
        // The amp page, opened last, is active, so page 0's title changes never reach the window
        // title.
        QVERIFY(titles.isEmpty());
    }

    void documentCompleteAsksForTheRecoveryEntry() {
        QSignalSpy due(m_pages, &PageArea::recoveryEntryDue);
        openPages({"a"});
        // The recovery entry is asked for once a page finishes loading.
        QTRY_VERIFY_WITH_TIMEOUT(!due.isEmpty(), 20000);
        bool ok = false;
        const QString session = m_pages->SessionText(&ok);
        QVERIFY(ok);
        QVERIFY(session.contains(url("/a")));
    }

    // Closing several pages at once writes the recovery entry once, from the pages that stay;
    // closing one page writes it at once.
    void closingPagesAsksForTheRecoveryEntryOnceFromThePagesLeft() {
        openPages({"a", "b", "c", "d"});
        // Waits until all four pages are in the session before counting the entries written by
        // closes.
        QTRY_VERIFY_WITH_TIMEOUT(m_pages->SessionText().contains(url("/d")), 20000);
        // Looks up a path in the current tab order each time, since closes shift the indices.
        const auto indexOf = [this](const char *path) { return paths().split(QLatin1Char(' ')).indexOf(QLatin1String(path)); };
        m_pages->SetPageLocked(m_pages->BrowserAt(indexOf("b")), true);
        QStringList written;
        // Records the session text at the moment each entry is asked for.
        connect(m_pages, &PageArea::recoveryEntryDue, this, [&] { written << m_pages->SessionText(); });
        m_pages->ClosePageAt(indexOf("d"), false);
        // One close asks for one entry, at once, and d is already gone from it.
        QCOMPARE(written.size(), 1);
        QVERIFY(!written.last().contains(url("/d")));
        QVERIFY(written.last().contains(url("/c")));
        // Closes every page except the locked b in one go, asking for one entry from what remains.
        m_pages->CloseAllPages(false, false, QString());
        QCOMPARE(paths(), QStringLiteral("b"));
        QCOMPARE(written.size(), 2);
        QVERIFY(written.last().contains(url("/b")));
        for (const char *gone : {"/a", "/c"}) QVERIFY2(!written.last().contains(url(gone)), gone);
        // d, a and c make three closed records.
        QCOMPARE(m_pages->closedPages().size(), 3);
    }

    void closeAllWithDontAskAndNo() {
        openPages({"a", "b", "c"});
        m_pages->SetPageLocked(m_pages->BrowserAt(1), true);
        // The don't-ask question answers No with its box left ticked: nothing closes, and the
        // close-all confirmation setting is switched off.
        m_area->questions().dontAskAnswer = Questions::kNo;
        m_area->questions().leaveChecked = true;
        m_pages->CloseAllPages(true, true, QStringLiteral("close all?"));
        QCOMPARE(m_pages->PageCount(), 3);
        QVERIFY(!m_settings->ConfirmCloseAll());
        m_pages->CloseAllPages(false, true, QStringLiteral("close all?"));
        // This call closed a and c with no further question, so the list of asked questions still
        // holds only the first.
        QCOMPARE(m_area->questions().asked.size(), 1);
        QCOMPARE(paths(), QStringLiteral("b"));  // the locked page stays
        // With confirmation off, this call closes b as well, and a blank page takes its place.
        m_pages->CloseAllPages(true, true, QStringLiteral("close all?"));
        QCOMPARE(m_pages->PageCount(), 1);
        QVERIFY(waitIdle());
        QTRY_VERIFY_WITH_TIMEOUT(m_pages->IsBlankPage(0), 20000);
        QCOMPARE(m_pages->closedPages().size(), 3);
    }

    void closeAllButCurrentClosesLockedOnesToo() {
        openPages({"a", "b", "c"});
        m_pages->SetPageLocked(m_pages->BrowserAt(0), true);
        m_pages->SetActivePage(1);
        // Closes a, although it is locked, and c.
        m_pages->CloseAllButCurrent();
        QCOMPARE(paths(), QStringLiteral("b"));
        QCOMPARE(m_pages->ImageIndex(0), 6);  // its own image back, not locked
        QVERIFY(!m_pages->IsPageLocked(m_pages->BrowserAt(0)));
    }

    void closeFromListClosesExactlyTheTickedRows() {
        openPages({"a", "b", "c", "d"});
        m_pages->SetPageLocked(m_pages->BrowserAt(1), true);
        // A stored width for column 0, which the dialog must apply.
        m_settings->SetColumns0(111);
        {
            // The block scope destroys the dialog before the checks that follow, where isOpen must
            // be false and the new width stored.
            TFrmCloseAll dialog(*m_pages, *m_settings, m_area->questions());
            QVERIFY(TFrmCloseAll::isOpen());
            QTreeWidget *list = dialog.list();
            QCOMPARE(list->topLevelItemCount(), 4);
            QCOMPARE(list->columnWidth(0), 111);
            list->sortByColumn(1, Qt::DescendingOrder);  // d c b a
            QCOMPARE(list->topLevelItem(0)->text(1), url("/d"));
            QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("page c"));
            // After the sort, row 1 is c; unticking it keeps c open.
            list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
            // A changed width for column 1 is stored as Columns1 once the dialog is gone.
            list->setColumnWidth(1, 222);
            dialog.accept();
        }
        QVERIFY(!TFrmCloseAll::isOpen());
        QCOMPARE(paths(), QStringLiteral("c"));  // the locked page went too, without its question
        // Exactly one question, the one for the selected tabs.
        QCOMPARE(m_area->questions().asked, QStringList{QStringLiteral("Are you sure you want to close selected tabs?")});
        QCOMPARE(m_settings->Columns1(), 222);
    }

    void openLinkDialogKeepsItsChoices() {
        {
            TOpenLinkDialog dialog(*m_settings);
            QVERIFY(dialog.inNewTab());  // the stored defaults
            QVERIFY(!dialog.foreground());
            dialog.findChild<QCheckBox *>(QStringLiteral("cbNewTabForeground"))->setChecked(true);
            dialog.findChild<QCheckBox *>(QStringLiteral("cbLockTheTab"))->setChecked(true);
            // Spaces around the address are trimmed.
            dialog.setAddress(QStringLiteral("  example.org "));
            QCOMPARE(dialog.address(), QStringLiteral("example.org"));
            dialog.accept();
        }
        // Accepting stores the ticked boxes in the settings, and a new dialog reads them back.
        QVERIFY(m_settings->NewTabForeground());
        QVERIFY(m_settings->LockTheTab());
        TOpenLinkDialog again(*m_settings);
        QVERIFY(again.foreground());
        QVERIFY(again.lockTab());
    }

    void onlyTheActivePageMayTakeTheFocus() {
        openPages({"a", "b"});
        const auto mayFocus = [this](int index) {
            auto *engine = qobject_cast<QtWebEngine *>(m_pages->BrowserAt(index)->Engine());
            // FocusOnNavigationEnabled decides whether a page may take focus as it loads. Only the
            // active page has it set.
            return engine->page()->settings()->testAttribute(QWebEngineSettings::FocusOnNavigationEnabled);
        };
        QCOMPARE(m_pages->ActivePageIndex(), 1);
        QVERIFY(mayFocus(1));
        QVERIFY(!mayFocus(0));
        m_pages->SetActivePage(0);
        QVERIFY(mayFocus(0));
        QVERIFY(!mayFocus(1));
    }

    void newWindowsOpenInPagesOrAreCounted() {
        openPages({"popup"});
        const qint64 before = m_settings->PopupsBlocked();
        // A window a script opens by itself is refused and counted.
        pageScript(m_pages->BrowserAt(0), QStringLiteral("window.open('/x'); true"));
        QTRY_COMPARE_WITH_TIMEOUT(m_settings->PopupsBlocked(), before + 1, 20000);
        QCOMPARE(m_pages->PageCount(), 1);
        // A link with a target opens a new page for the click.
        auto *engine = qobject_cast<QtWebEngine *>(m_pages->BrowserAt(0)->Engine());
        // A real click on the view's focus proxy at (20, 20), inside the link, lets the
        // target=_blank link open a new page.
        QTest::mouseClick(engine->view()->focusProxy(), Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 2, 20000);
        QVERIFY(waitIdle());
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->pageUrl(1), url("/y"), 20000);
    }

    void hoveredLinkGoesToTheStatusText() {
        // With the effect off, the hovered address must be the first status text sent.
        m_settings->SetDisableStatusBarTextEffect(true);
        openPages({"popup"});
        QSignalSpy status(m_pages, &PageArea::activeStatusText);
        auto *engine = qobject_cast<QtWebEngine *>(m_pages->BrowserAt(0)->Engine());
        // (30, 30) lies inside the 200×200 link.
        QTest::mouseMove(engine->view()->focusProxy(), QPoint(30, 30));
        QTRY_VERIFY_WITH_TIMEOUT(!status.isEmpty(), 20000);
        QCOMPARE(status.first().at(0).toString(), url("/y"));
    }

    void httpErrorStatusMarksThePageUnavailable() {
        // Two 404 responses, one with a body and one empty.
        m_server.setResponse(QStringLiteral("/missing"), test::CannedResponse{404, "text/html", "<title>nope</title>", 0, {}});
        m_server.setResponse(QStringLiteral("/empty404"), test::CannedResponse{404, "text/html", "", 0, {}});
        openPages({"missing", "empty404"});
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageAt(0)->NavigateErrorCode, 404, 20000);  // the status code is kept
        // An empty 404 body keeps the code in the same way.
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageAt(1)->NavigateErrorCode, 404, 20000);
        QVERIFY(m_pages->IsUnavailable(0));
    }

    void damagedPageStatesOpenNothing() {
        openPages({"a"});
        // One state is cut short, one is valid for /b, and one has no url entry. Only /b opens, as
        // the count of 1 shows.
        const QList<TRichURLList> items = {
            {QStringLiteral("bad"), QString(), QStringLiteral("<urlItem><url")},
            {QStringLiteral("b"), QString(), QStringLiteral("<urlItem><url URL=\"%1\" title=\"B\"/></urlItem>").arg(url("/b"))},
            {QStringLiteral("empty"), QString(), QStringLiteral("<urlItem/>")}};
        QCOMPARE(m_pages->OpenPageList(items), 1);
        QVERIFY(waitIdle());
        QCOMPARE(paths(), QStringLiteral("a b"));
        // A damaged state given as a Restore load returns null and opens nothing.
        QVERIFY(!m_pages->OpenPage(QStringLiteral("<nonsense"), true, LoadKind::Restore, false));
        QCOMPARE(paths(), QStringLiteral("a b"));
    }

    void tabsGoBelowThePages() {
        openPages({"a"});
        m_pages->SetTabsAtBottom(true);
        // The top of the tab bar, in PageArea coordinates.
        const auto stripTop = [this] { return m_pages->tabBar()->mapTo(m_pages, QPoint(0, 0)).y(); };
        // Polled, since the layout moves the strip later. At the bottom, its top lies in the lower
        // half of the area.
        QTRY_VERIFY(stripTop() > m_pages->height() / 2);
        QCOMPARE(m_pages->tabBar()->shape(), QTabBar::RoundedSouth);
        m_pages->SetTabsAtBottom(false);
        QTRY_COMPARE(m_pages->tabStripPanel()->y(), 0);
        QVERIFY(stripTop() < m_pages->tabStripPanel()->height());
    }

    void childWindowModeKeepsTabsAndWindowsInStep() {
        // The harness is started again with child windows instead of tabs alone.
        m_pages = &m_area->start({.childWindows = true, .services = pageServices()});
        openPages({"a", "b", "c"});
        QCOMPARE(m_pages->mdiArea()->subWindowList().size(), 3);
        // Every child window starts maximized.
        for (int i = 0; i < 3; ++i) QCOMPARE(m_pages->childFormAt(i)->placementState, PlacementState::Maximized);
        m_pages->SetActivePage(0);
        QCOMPARE(m_pages->mdiArea()->activeSubWindow(), m_pages->childFormAt(0));
        m_pages->mdiArea()->setActiveSubWindow(m_pages->childFormAt(2));
        QTRY_COMPARE(m_pages->ActivePageIndex(), 2);  // by the window's activation notice
        // A new child window mirrors the active one's half of the area.
        m_pages->childFormAt(2)->placementState = PlacementState::LeftHalf;
        m_pages->childFormAt(2)->applyPlacementState();
        const int added = m_pages->NewPage(0);
        // The active window sits in the left half, so the new one takes the right half.
        QCOMPARE(m_pages->childFormAt(added)->placementState, PlacementState::RightHalf);
        QCOMPARE(m_pages->ActivePageIndex(), 2);  // the new one stays behind
        QCOMPARE(m_pages->mdiArea()->activeSubWindow(), m_pages->childFormAt(2));
        m_pages->ClosePageAt(added, false);
        // Closing the child window closes its page.
        m_pages->childFormAt(2)->close();
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 2, 10000);
        QCOMPARE(m_pages->mdiArea()->subWindowList().size(), 2);
    }
};

ONDREL_TEST_MAIN(PagesTest)
#include "tst_pages.moc"
