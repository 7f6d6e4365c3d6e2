// Visits recorded from real pages: a loaded page with its title, a later title, the engine's
// error pages and blank pages left out.

#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "dialogs/Questions.h"
#include "history/HistoryStore.h"
#include "history/HistoryWindowPart.h"
#include "history/UrlSuggestions.h"
#include "host/ZTWebBrowser.h"
#include "support/PageAreaHarness.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace ondrel;

// Loads pages from a local HTTP server into a real page area, with a history part attached to a
// store on a file, so each visit reaches the store through the same path a browsing window uses.
class HistoryPagesTest : public QObject {
    Q_OBJECT

    test::TestHttpServer m_server;
    test::PageAreaHarness m_area;
    // Declared before m_part, so the part, which is built with a reference to this store, is
    // destroyed before it.
    std::unique_ptr<HistoryStore> m_history;
    PageArea *m_pages = nullptr;
    CommandRegistry m_commands;
    std::unique_ptr<HistoryWindowPart> m_part;

    bool waitIdle() { return m_area.waitIdle(); }

private Q_SLOTS:
    // The order matters: the store exists before the part that takes it, and the page area is
    // started before its pages are handed to the part through the context in Created.
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/recipe"), "<title>Tomato soup recipe</title><p>soup");
        // This page changes its title 300 ms after loading, so the stored title has to follow a
        // title that arrives after the visit was first recorded.
        m_server.setPage(QStringLiteral("/retitle"),
                         "<title>First title</title><script>setTimeout(() => document.title = 'Second title', 300)</script>");
        m_history = std::make_unique<HistoryStore>(m_area.filePath(QStringLiteral("history.sqlite")));
        m_pages = &m_area.start();
        m_part = std::make_unique<HistoryWindowPart>(*m_history);
        MenuTable menus;
        WindowContext context{.window = m_area.window(),
                              .settings = m_area.settings(),
                              .pages = *m_pages,
                              .opener = *m_pages,
                              .commands = m_commands,
                              .menus = menus};
        m_part->Created(context);
    }

    void cleanupTestCase() { m_area.close(); }

    void aLoadedPageIsRecordedWithItsTitle() {
        const QString url = m_server.url(QStringLiteral("/recipe")).toString();
        m_pages->OpenPage(url, true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        // The entry may land after the page area goes idle, so the test polls for it for up to 20
        // s.
        QTRY_VERIFY_WITH_TIMEOUT(m_history->Entry(url).has_value(), 20000);
        QCOMPARE(m_history->Entry(url)->title, QStringLiteral("Tomato soup recipe"));
        QCOMPARE(m_history->Entry(url)->visitCount, 1);
        // Loading the same address again into the active browser adds a second visit to the same
        // entry rather than a new entry.
        m_pages->LoadIntoPage(m_pages->ActivePageBrowser(), url, LoadKind::Navigate);
        QTRY_COMPARE_WITH_TIMEOUT(m_history->Entry(url)->visitCount, 2, 20000);
        // Found again, in another store on the same file, by a word of its title.
        UrlSuggestions index;
        // A second store opened on the same file reads what the first one wrote; "soup" begins a
        // word of the title "Tomato soup recipe", so exactly this address is suggested.
        index.Load(HistoryStore(m_area.filePath(QStringLiteral("history.sqlite"))).EntriesByTime());
        const auto found = index.Suggest(QStringLiteral("soup"), {}, QDateTime::currentMSecsSinceEpoch());
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().url, url);
    }

    void aLaterTitleRenewsTheEntry() {
        const QString url = m_server.url(QStringLiteral("/retitle")).toString();
        m_pages->OpenPage(url, true, LoadKind::Navigate, false);
        // value_or with an empty entry keeps the comparison valid while no entry exists yet, so
        // the poll keeps waiting instead of failing.
        QTRY_COMPARE_WITH_TIMEOUT(m_history->Entry(url).value_or(HistoryEntry{}).title, QStringLiteral("Second title"), 20000);
    }

    void errorAndBlankPagesAreNotRecorded() {
        // Listening on a free local port and then closing it leaves a port that refuses
        // connections, so the load ends on the engine's error page.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString refused = QStringLiteral("http://127.0.0.1:%1/nothing").arg(closed.serverPort());
        closed.close();
        const int before = m_history->Count();
        QSignalSpy completed(m_pages, &PageArea::documentComplete);
        m_pages->OpenPage(refused, true, LoadKind::Navigate, false);
        m_pages->OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
        // The count was taken before both loads; once both documents have completed it must be
        // unchanged, and the refused address has no entry.
        QTRY_VERIFY_WITH_TIMEOUT(completed.count() >= 2, 30000);
        QVERIFY(waitIdle());
        QCOMPARE(m_history->Count(), before);
        QVERIFY(!m_history->Entry(refused));
    }
};

ONDREL_TEST_MAIN(HistoryPagesTest)
#include "tst_history_pages.moc"
