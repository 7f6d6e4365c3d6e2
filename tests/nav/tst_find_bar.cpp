// The find bar on real pages: matches counted while typing, stepping with Enter, Shift+Enter
// and F3 (wrapping at both ends), a text that is not there, the marks following the active
// page, a new document counted afresh, and Escape giving the page its focus back.

#include "host/ZTWebBrowser.h"
#include "nav/FindBar.h"
#include "support/PageAreaHarness.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace ondrel;

class FindBarTest : public QObject {
    Q_OBJECT

    test::TestHttpServer m_server;
    std::optional<test::PageAreaHarness> m_area;
    PageArea *m_pages = nullptr;
    TkrFindBar *m_bar = nullptr;

    QString url(const char *path) const { return m_server.url(QLatin1String(path)).toString(); }
    bool waitIdle() { return m_area->waitIdle(); }
    TkrWebBrowser *open(const char *path) {
        TkrWebBrowser *page = m_pages->OpenPage(url(path), true, LoadKind::Navigate, false);
        [&] { QVERIFY(waitIdle()); }();
        return page;
    }
    // Types into the bar's box as a person would, one key at a time.
    void type(const QString &text) { QTest::keyClicks(m_bar->edit(), text); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/three"),
                         "<title>three</title><body><p>apple one</p><p>two APPLE</p><p>three apple pie</p></body>");
        m_server.setPage(QStringLiteral("/one"), "<title>one</title><body><p>a single apple here</p></body>");
    }

    void init() {
        m_area.emplace();
        m_pages = &m_area->start();
        m_bar = new TkrFindBar(*m_pages);
        m_area->window().addAction(m_bar->findAction());
    }

    void cleanup() { m_area.reset(); }

    void countsWhileTypingAndStepsBothWays() {
        open("/three");
        QVERIFY(m_bar->isHidden());
        m_bar->findAction()->trigger();
        QVERIFY(m_bar->isVisible());
        QVERIFY(m_bar->edit()->hasFocus());
        // Over the pages, at their top right.
        QCOMPARE(m_bar->parentWidget(), m_pages->pageClient());
        QVERIFY(m_bar->geometry().right() < m_pages->pageClient()->width());
        QVERIFY(m_bar->x() > m_pages->pageClient()->width() / 3);

        type(QStringLiteral("ap"));
        QTRY_COMPARE_WITH_TIMEOUT(m_bar->matchText(), QStringLiteral("1 of 3"), 20000);
        QTest::keyClick(m_bar->edit(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_bar->matchText(), QStringLiteral("2 of 3"), 20000);
        QTest::keyClick(m_bar->edit(), Qt::Key_Enter);
        QTRY_COMPARE_WITH_TIMEOUT(m_bar->matchText(), QStringLiteral("3 of 3"), 20000);
        QTest::keyClick(m_bar->edit(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_bar->matchText(), QStringLiteral("1 of 3"), 20000);  // wrapped
        QTest::keyClick(m_bar->edit(), Qt::Key_Return, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(m_bar->matchText(), QStringLiteral("3 of 3"), 20000);  // wrapped back
        QTest::keyClick(m_bar->edit(), Qt::Key_F3, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(m_bar->matchText(), QStringLiteral("2 of 3"), 20000);
        QTest::keyClick(m_bar->edit(), Qt::Key_F3);
        QTRY_COMPARE_WITH_TIMEOUT(m_bar->matchText(), QStringLiteral("3 of 3"), 20000);

        // Typed on: "apple pie" is there once; "apple pies" not at all.
        type(QStringLiteral("ple pie"));
        QTRY_COMPARE_WITH_TIMEOUT(m_bar->matchText(), QStringLiteral("1 of 1"), 20000);
        type(QStringLiteral("s"));
        QTRY_COMPARE_WITH_TIMEOUT(m_bar->matchText(), QStringLiteral("No matches"), 20000);
        QVERIFY(m_bar->edit()->palette().color(QPalette::Base) != m_pages->palette().color(QPalette::Base));
        m_bar->edit()->clear();
        QTRY_COMPARE_WITH_TIMEOUT(m_bar->matchText(), QString(), 20000);
    }

    void escapeClosesAndTheFindStartsAgainWhenOpened() {
        TkrWebBrowser *page = open("/three");
        m_bar->Open();
        type(QStringLiteral("apple"));
        QTRY_COMPARE_WITH_TIMEOUT(m_bar->matchText(), QStringLiteral("1 of 3"), 20000);
        QTest::keyClick(m_bar->edit(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_bar->matchText(), QStringLiteral("2 of 3"), 20000);
        QTest::keyClick(m_bar->edit(), Qt::Key_Escape);
        QVERIFY(m_bar->isHidden());
        QTRY_VERIFY(page->Engine()->widget()->hasFocus() || page->Engine()->widget()->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(m_bar->matchText(), QString());
        // Opened again: the text is kept, selected, and its matches are marked and counted again
        // (from the match that was active, as the engine keeps it selected).
        m_bar->findAction()->trigger();
        QCOMPARE(m_bar->edit()->selectedText(), QStringLiteral("apple"));
        QTRY_VERIFY_WITH_TIMEOUT(m_bar->matchText().endsWith(QStringLiteral(" of 3")), 20000);
    }

    void followsTheActivePageAndItsNewDocuments() {
        TkrWebBrowser *first = open("/three");
        open("/one");
        QCOMPARE(m_pages->ActivePageIndex(), 1);
        m_bar->Open();
        type(QStringLiteral("apple"));
        QTRY_COMPARE_WITH_TIMEOUT(m_bar->matchText(), QStringLiteral("1 of 1"), 20000);
        QSignalSpy found(m_bar, &TkrFindBar::matchesFound);
        m_pages->SetActivePage(0);
        QTRY_COMPARE_WITH_TIMEOUT(m_bar->matchText(), QStringLiteral("1 of 3"), 20000);
        QVERIFY(!found.isEmpty());
        // The page loads another document: its matches are counted again.
        first->Navigate(url("/one"));
        QVERIFY(waitIdle());
        QTRY_COMPARE_WITH_TIMEOUT(m_bar->matchText(), QStringLiteral("1 of 1"), 20000);
    }
};

ONDREL_TEST_MAIN(FindBarTest)
#include "tst_find_bar.moc"
