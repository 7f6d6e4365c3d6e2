// The side panel's search page: which page it shows, the menu of language pages, and its new
// windows opening as pages, on the real engine with loopback pages.

#include "host/QtWebEngine.h"
#include "host/ZTWebBrowser.h"
#include "nav/SideSearch.h"
#include "support/PageAreaHarness.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace ondrel;
using ondrel::test::TestHttpServer;

// Each test builds a fresh harness with a Languages subfolder and points the vendor side page at
// the loopback server's /side.php. TkrSideSearch is then constructed over the harness settings,
// the page area and that folder. pageToShow is table-driven over the stored SidebarURL, the
// current language file's SearchHtmlFile and the pages present in the folder, with the vendor
// address as a fallback, and checks that the choice is written back to settings. The other tests
// drive a real engine view: a new window from the side page must land in the page area, and the
// pages menu is filled from the folder each time it is about to show.
class SideSearchTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    // Emplaced in init and reset in cleanup, so settings and pages never carry over between test
    // slots.
    std::optional<test::PageAreaHarness> m_area;
    TkrSettings *m_settings = nullptr;
    PageArea *m_pages = nullptr;
    QString m_folder;

    // The fallback address that tests compare against whenever no page in the folder applies.
    QString vendor() const { return m_server.url(QStringLiteral("/side.php")).toString(); }

    void write(const QString &name, const QByteArray &text) {
        QFile file(QDir(m_folder).filePath(name));
        // QVERIFY only returns from write, not from the calling test, so a failed open is recorded
        // but the caller carries on.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        // The link is a 300 by 300 block at the page's top-left corner with no margin, so a click
        // at (40, 40) in the view always hits it. target=_blank turns the click into a new-window
        // request.
        m_server.setPage(QStringLiteral("/side.php"),
                         "<title>side</title><body style='margin:0'><a id=l target=_blank href='/found' "
                         "style='display:block;width:300px;height:300px'>found</a></body>");
        m_server.setPage(QStringLiteral("/found"), "<title>found</title>");
    }

    void init() {
        m_area.emplace();
        m_folder = m_area->filePath(QStringLiteral("Languages"));
        QDir().mkpath(m_folder);
        m_settings = &m_area->settings();
        m_settings->SetVendorSidePage(vendor());
        m_pages = &m_area->make();
    }

    void cleanup() { m_area.reset(); }

    void pageToShow_data() {
        QTest::addColumn<QString>("stored");
        // A language value of "" writes a language file with an empty SearchHtmlFile, which is a
        // different case from "-", where no language is set.
        QTest::addColumn<QString>("language");  // the language file's "SearchHtmlFile", "-" for no language
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");  // "vendor", a file name in the folder, or an address
        QTest::newRow("nothing stored, no pages") << ""
                                                  << "-" << QStringList{} << "vendor";
        QTest::newRow("the English page") << ""
                                          << "-" << QStringList{"english.htm"} << "english.htm";
        QTest::newRow("the language's own page") << ""
                                                 << "deutsch.htm" << QStringList{"deutsch.htm", "english.htm"} << "deutsch.htm";
        // A language that names a missing page falls back to the vendor address, not to
        // english.htm.
        QTest::newRow("the language names a missing page") << ""
                                                           << "fehlt.htm" << QStringList{"english.htm"} << "vendor";
        QTest::newRow("a language without a page of its own") << ""
                                                              << "" << QStringList{"english.htm"} << "english.htm";
        QTest::newRow("a stored web address") << "http://x.test/side"
                                              << "-" << QStringList{"english.htm"} << "http://x.test/side";
        // A stored file path that no longer exists is dropped in favour of english.htm, whereas a
        // stored http address is kept as it is.
        QTest::newRow("a stored file that is gone") << "/no/such/page.htm"
                                                    << "-" << QStringList{"english.htm"} << "english.htm";
        QTest::newRow("something else stored") << "ftp://x.test/"
                                               << "-" << QStringList{} << "vendor";
    }
    void pageToShow() {
        QFETCH(QString, stored);
        QFETCH(QString, language);
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        for (const QString &name : files) write(name, "<title>" + name.toUtf8() + "</title>");
        if (language != QLatin1String("-")) {
            write(QStringLiteral("german.ini"), "[Info]\nLanguage=Deutsch\nSearchHtmlFile=" + language.toUtf8() + "\n");
            m_settings->SetCurrentLanguage(QDir(m_folder).filePath(QStringLiteral("german.ini")));
        }
        m_settings->SetSidebarURL(stored);
        TkrSideSearch side(*m_settings, *m_pages, m_folder);
        QString want = expected;
        // "vendor" becomes vendor(), a bare .htm name becomes its full path in the folder, and
        // anything else is compared unchanged.
        if (expected == QLatin1String("vendor")) want = vendor();
        else if (expected.endsWith(QLatin1String(".htm"))) want = QDir(m_folder).filePath(expected);
        QCOMPARE(side.PageToShow(), want);
        // When a stored address is kept, settings are unchanged anyway. Otherwise the chosen page
        // must have replaced the stored one.
        if (stored.isEmpty() || want != stored) QCOMPARE(m_settings->SidebarURL(), want);  // the choice is stored
    }

    void showsItsPageOnceAndItsNewWindowsOpenAsPages() {
        // A blank page is opened first, because the first link opened from the side panel is
        // expected to reuse this idle blank page.
        m_pages->OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
        TkrSideSearch side(*m_settings, *m_pages, m_folder);
        side.resize(320, 400);
        side.setVisible(true);
        m_area->show();
        // DocumentComplete on the panel's own engine shows that the side page has finished
        // loading.
        QSignalSpy loaded(side.browser()->Engine(), &WebEngine::DocumentComplete);
        side.ShowIfEmpty();
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount(QStringLiteral("/side.php")), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
        side.ShowIfEmpty();  // a document is there: nothing is loaded again
        // holdsFor checks that the count stays at 1 for the whole 300 ms, not just at one moment.
        QVERIFY(test::holdsFor([&] { return m_server.requestCount(QStringLiteral("/side.php")) == 1; }, 300));
        QTRY_VERIFY_WITH_TIMEOUT(m_pages->IsBlankPage(m_pages->ActivePageBrowser()), 20000);
        auto *engine = qobject_cast<QtWebEngine *>(side.browser()->Engine());
        // Mouse events are sent to the view's focus proxy, the child widget that takes input in
        // QtWebEngine, rather than to the view itself.
        QWidget *view = engine->view()->focusProxy();
        QVERIFY(QTest::qWaitForWindowExposed(&side));
        // The first link opens in the idle blank page, the next one in a new current page.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(40, 40));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount(QStringLiteral("/found")), 1, 20000);
        // Reusing the blank page means the page count stays at 1 and only that page's address
        // changes.
        QCOMPARE(m_pages->PageCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->pageUrl(0), m_server.url(QStringLiteral("/found")).toString(), 20000);
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(40, 40));
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 2, 20000);
        // The second link opens a new page, which becomes the active one.
        QCOMPARE(m_pages->BrowserAt(m_pages->ActivePageIndex()), m_pages->LatestCreated());
    }

    void menuListsTheLanguagePages() {
        TkrSideSearch side(*m_settings, *m_pages, m_folder);
        Q_EMIT side.pagesMenu()->aboutToShow();
        QStringList empty;
        for (QAction *a : side.pagesMenu()->actions())
            if (!a->isSeparator()) empty << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
        // With no pages in the folder, the menu shows Default, a disabled placeholder and the
        // Customize entry.
        QCOMPARE(empty, (QStringList{"Default", "( Empty ) (off)", "&Customize..."}));

        write(QStringLiteral("zz.htm"), "z");
        write(QStringLiteral("deutsch.htm"), "d");
        write(QStringLiteral("english.htm"), "e");
        // The language file gives deutsch.htm the caption "Deutsch". Other pages are shown under
        // their file name without the extension.
        write(QStringLiteral("german.ini"), "[Info]\nLanguage=Deutsch\nSearchHtmlFile=deutsch.htm\n");
        // The stored path differs in case from the file on disk, yet the next checks make Deutsch
        // the default entry.
        m_settings->SetSidebarURL(QDir(m_folder).filePath(QStringLiteral("DEUTSCH.htm")));
        Q_EMIT side.pagesMenu()->aboutToShow();
        QStringList captions;
        for (QAction *a : side.pagesMenu()->actions())
            if (!a->isSeparator()) captions << a->text();
        // english comes before Deutsch even though its file name sorts later.
        QCOMPARE(captions, (QStringList{"Default", "english", "Deutsch", "zz", "&Customize..."}));
        QCOMPARE(side.pagesMenu()->defaultAction()->text(), QStringLiteral("Deutsch"));
        // The Default entry's tooltip shows the vendor address it stands for.
        QCOMPARE(side.pagesMenu()->actions().first()->toolTip(), vendor());
        // Choosing a page stores it and shows it.
        side.pagesMenu()->actions().at(3)->trigger();  // zz
        QCOMPARE(m_settings->SidebarURL(), QDir(m_folder).filePath(QStringLiteral("zz.htm")));
        QTRY_VERIFY_WITH_TIMEOUT(side.browser()->CurrentURL().endsWith(QLatin1String("zz.htm")), 20000);
    }
};

ONDREL_TEST_MAIN(SideSearchTest)
#include "tst_side_search.moc"
