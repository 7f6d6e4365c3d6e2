// The pop-up blocker and the content filter on real pages of the real engine, served by a
// loopback server whose log shows which requests arrived.

#include "common/CommandRegistry.h"
#include "common/OptionsOpener.h"
#include "common/MenuTable.h"
#include "common/WindowPart.h"
#include "filter/ContentControlPart.h"
#include "filter/FilterDialogs.h"
#include "host/Downloads.h"
#include "host/EngineProfile.h"
#include "host/QtWebEngine.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "support/PartContext.h"
#include "support/PageAreaHarness.h"
#include "support/PageScripts.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>

using namespace ondrel;
using ondrel::test::pageScript;
using ondrel::test::TestHttpServer;

namespace {

// Runs a script that leaves its answer in window.__answer (for promises) and waits for it.
QVariant asyncPageScript(TkrWebBrowser *browser, const QString &script) {
    // Clears any earlier answer first, so a value left by a previous call is never taken as this
    // one's. The trailing true gives pageScript a plain result instead of the script's promise.
    pageScript(browser, QStringLiteral("window.__answer = undefined; %1; true").arg(script));
    QVariant answer;
    // Polls for up to 20000 ms. A script that leaves null or undefined in window.__answer cannot
    // be told apart from one that has not answered, so it runs into the timeout.
    const bool answered = ondrel::test::waitUntil(
        [&] {
            // Maps undefined to null in the page, so the lambda treats both an invalid and a null
            // QVariant as "not yet".
            answer = pageScript(browser, QStringLiteral("window.__answer === undefined ? null : window.__answer"));
            return answer.isValid() && !answer.isNull();
        },
        20000);
    // On timeout the caller gets an invalid QVariant, so its comparison fails instead of waiting
    // forever.
    return answered ? answer : QVariant();
}

// Mouse clicks in these tests go to the view's focus proxy, the widget that takes the page's
// input, rather than to the view itself.
QWidget *pageInput(TkrWebBrowser *browser) { return qobject_cast<QtWebEngine *>(browser->Engine())->view()->focusProxy(); }

}  // namespace

// initTestCase sets up the server's pages and the engine profile once for all tests. init and
// cleanup build and tear down a fresh page area, settings and content-control part around each
// test. The zone lookup and the page area's new-window handler both reach the part through
// members, so the order of steps in init and cleanup matters.
class ContentControlPagesTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    // The content filter's profile goes while the application still runs, not at the process's end.
    std::unique_ptr<EngineProfile> m_engine;
    // Optional, so that each test can emplace a fresh harness and cleanup can destroy it.
    std::optional<test::PageAreaHarness> m_area;
    // Points into m_area; it is valid only between init and cleanup.
    TkrSettings *m_settings = nullptr;
    // Owned here. The zone lookup lambda and the page area, through its pop-up blocker, both use
    // it while pages are open.
    std::unique_ptr<ContentControlPart> m_control;
    // Points into the area that m_area->start returned.
    PageArea *m_pages = nullptr;

    QString url(const QString &path) const { return m_server.url(path).toString(); }

    bool waitIdle() { return m_area->waitIdle(); }
    // Each call builds a part over the same "lists" folder of the current area. Resetting and
    // calling again therefore acts like a later run of the program that finds the lists kept from
    // before.
    std::unique_ptr<ContentControlPart> makeControl() {
        return std::make_unique<ContentControlPart>(*m_settings, m_area->questions(), *m_engine,
                                                    m_area->filePath(QStringLiteral("lists")));
    }

    // Returns the newest page once the area is idle, or null on timeout. Callers that use the page
    // check it with QVERIFY.
    TkrWebBrowser *open(const QString &address, bool activate = true) {
        m_pages->OpenPage(address, activate, LoadKind::Navigate, false);
        return waitIdle() ? m_pages->LatestCreated() : nullptr;
    }

    // Page paths in tab order, without their leading slash. For example, pages /a, /opener and /b
    // give "a opener b".
    QString paths() const {
        QStringList list;
        for (int i = 0; i < m_pages->PageCount(); ++i) list << QUrl(m_pages->pageUrl(i)).path().mid(1);
        return list.join(QLatin1Char(' '));
    }

    // An imported list made of the given lines, in force once converted.
    void importList(const QByteArray &lines) {
        // The "! Title: Test list" header is what the filter dialog later shows as the list's
        // name.
        const QString path = m_area->filePath(QStringLiteral("list.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Adblock Plus 2.0]\n! Title: Test list\n" + lines);
        file.close();
        // The spy is made before add, so a compiledChanged emitted during or right after add is
        // not missed.
        QSignalSpy compiled(&m_control->filterLists(), &FilterListManager::compiledChanged);
        QVERIFY(m_control->filterLists().add(path));
        QVERIFY(compiled.wait(20000));
    }

private Q_SLOTS:
    // The profile is made once and shared by every test, so the scope guards and setZoneLookup({})
    // in the tests undo what they change on it.
    void initTestCase() {
        m_engine = std::make_unique<EngineProfile>();
        QVERIFY(m_server.listen());
        for (const char *name : {"a", "b", "x", "y"})
            m_server.setPage(QLatin1Char('/') + QLatin1String(name), QByteArray("<title>page ") + name + "</title>" + name);
        // The link fills a 200x200 block at the page's top-left, so a click at (20,20) lands on
        // it. The script calls window.open as the page loads, with no click.
        m_server.setPage(QStringLiteral("/opener"),
                         "<title>opener</title><body style='margin:0'><a href='/y' target='_blank' "
                         "style='display:block;width:200px;height:200px'>y</a><script>window.open('/x')</script>");
        // The link has an id so a script can click it without a real mouse event reaching the
        // page.
        m_server.setPage(QStringLiteral("/quiet"), "<title>quiet</title><a id=l href='/y' target='_blank'>y</a>");
        // The banner is 120x120 at the top-left, so a right-click at (30,30) lands on it.
        m_server.setPage(QStringLiteral("/ads"),
                         "<title>ads</title><body style='margin:0'>"
                         "<img id=ad src='/ad/banner.gif' style='display:block;width:120px;height:120px'>"
                         "<img id=ok src='/img/ok.gif'><img id=allowed src='/ad/allowed.gif'>");
        // Every served image is the substitute image plus 100 extra bytes. A body equal to
        // substituteImage() therefore came from the filter, not from the server.
        const QByteArray gif = substituteImage();
        for (const char *path :
             {"/ad/banner.gif", "/img/ok.gif", "/ad/allowed.gif", "/ad/pic.gif", "/adserver/x.gif", "/adserver/house-ad.gif"})
            m_server.setResponse(QLatin1String(path), {200, "image/gif", gif + QByteArray(100, 'x')});
        // 500 bytes that differ from substituteMovie(), for the same reason as the images.
        m_server.setResponse(QStringLiteral("/ad/movie.swf"), {200, "application/x-shockwave-flash", QByteArray(500, 'm')});
        // The title changes only if the page's script runs, which makes the title a probe for
        // restricted zones.
        m_server.setPage(QStringLiteral("/zone"), "<title>plain</title><script>document.title = 'script ran'</script>");
        m_server.setPage(QStringLiteral("/zonepop"), "<title>zonepop</title><script>window.open('/x')</script>");
        // The title records the outcome. In the Geolocation API, error code 1 means the permission
        // was denied, so "refused 1" is the expected title when the request is refused.
        m_server.setPage(QStringLiteral("/where"),
                         "<title>where</title><script>navigator.geolocation.getCurrentPosition(function() {"
                         " document.title = 'granted'; }, function(e) { document.title = 'refused ' + e.code; });</script>");
        // One element for each hiding rule in importedListHidesAndBlocks, plus .content, which no
        // rule names.
        m_server.setPage(QStringLiteral("/hiding"),
                         "<title>hiding</title><div class='sponsor'>s</div><div id='side-ad'>a</div>"
                         "<div class='content'>c</div><div class='promo'>p</div><div class='teaser'>t</div><img id=house "
                         "src='/adserver/house-ad.gif'><img id=other src='/adserver/x.gif'>");
    }

    // Destroys the profile here, while QApplication still exists, rather than at static
    // destruction.
    void cleanupTestCase() { m_engine.reset(); }

    void init() {
        m_area.emplace(false);
        m_settings = &m_area->settings();
        m_control = makeControl();
        // Through the member: a test may replace the part.
        m_engine->setZoneLookup(
            [this](const QUrl &address) { return m_control ? int(m_control->zones().ZoneOf(address.toString())) : -1; });
        // The part must exist before start, because its pop-up blocker is handed to the area as
        // the handler for new windows.
        m_pages =
            &m_area->start({.services = {.hostFactory = m_engine->pageHostFactory(), .newWindows = &m_control->popupBlocker()}});
        // Clears the log so that wasRequested sees only this test's requests; the server lives
        // across tests.
        m_server.clearLog();
    }

    void cleanup() {
        // The profile outlives the test, so its lookup is cleared first; otherwise it could call
        // into a part that is about to go.
        m_engine->setZoneLookup({});
        // The area is closed before the part is reset, because its pages still hold the part's
        // pop-up blocker.
        m_area->close();
        m_control.reset();
        m_area.reset();
    }

    // A load-time window.open is refused and counted; a click on a target=_blank link opens
    // the page right after its opener, in the background, with the opener's zoom.
    void smartFilterRefusesScriptsAndOpensClicks() {
        m_settings->SetPopupBlocker(1);
        open(url(QStringLiteral("/a")));
        open(url(QStringLiteral("/b")));
        // With page 0 active, the opener opens right after it, giving the order "a opener b".
        m_pages->SetActivePage(0);
        const qint64 before = m_settings->PopupsBlocked();
        TkrWebBrowser *opener = open(url(QStringLiteral("/opener")));
        QVERIFY(opener);
        // The load-time window.open is refused and counted exactly once.
        QTRY_COMPARE_WITH_TIMEOUT(m_settings->PopupsBlocked(), before + 1, 20000);
        QCOMPARE(paths(), QStringLiteral("a opener b"));
        // The refused window never even requested its address.
        QVERIFY(!m_server.wasRequested(QStringLiteral("/x")));
        // Set before the click, so the test can check that the new page takes the opener's zoom.
        opener->SetZoom(150);
        QTest::mouseClick(pageInput(opener), Qt::LeftButton, {}, QPoint(20, 20));
        // Four pages now: a, opener, b and the newly opened y.
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 4, 20000);
        QVERIFY(waitIdle());
        QTRY_COMPARE_WITH_TIMEOUT(paths(), QStringLiteral("a opener y b"), 20000);
        QCOMPARE(m_pages->ActivePageIndex(), 1);  // new pages come to the front only when all do
        // Index 2 is y, right after the opener, with the opener's 150.
        QCOMPARE(m_pages->BrowserAt(2)->Zoom(), 150);
        // The page opened by the click was not counted as blocked.
        QCOMPARE(m_settings->PopupsBlocked(), before + 1);
    }

    void backgroundPagesOpenNoWindows() {
        m_settings->SetPopupBlocker(1);
        // Opening /a after /quiet makes /a active, so quiet is a background page.
        TkrWebBrowser *quiet = open(url(QStringLiteral("/quiet")));
        open(url(QStringLiteral("/a")));
        QCOMPARE(m_pages->ActivePageIndex(), 1);
        const qint64 before = m_settings->PopupsBlocked();
        // Gives the background page a record of a full click, to show that a click record does not
        // let it open a window.
        quiet->RecentInputRecord() = {InputKind::LeftDown, InputKind::LeftUp};  // even after a click
        pageScript(quiet, QStringLiteral("document.getElementById('l').click(); true"));
        QTRY_COMPARE_WITH_TIMEOUT(m_settings->PopupsBlocked(), before + 1, 20000);
        // Still only the two pages.
        QCOMPARE(m_pages->PageCount(), 2);
    }

    void trustedSitesOpenLoadTimeWindows() {
        m_settings->SetPopupBlocker(1 | 2);
        QVERIFY(m_control->zones().SetZoneMapping(ZoneMap::Trusted, QStringLiteral("http://localhost"), true));
        const qint64 before = m_settings->PopupsBlocked();
        open(QStringLiteral("http://localhost:%1/opener").arg(m_server.port()));
        // The opener plus the /x window it opened as it loaded.
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 2, 20000);
        QVERIFY(waitIdle());
        QTRY_VERIFY_WITH_TIMEOUT(m_pages->pageUrl(1).endsWith(QLatin1String("/x")), 20000);
        // A window let through is not counted.
        QCOMPARE(m_settings->PopupsBlocked(), before);
    }

    // A restricted site's page runs no script and opens no window, even with the pop-up blocker
    // off; moving the site between zones takes effect when the page loads again.
    void restrictedSitesRunNoScriptsAndOpenNoWindows() {
        // With the blocker off, only the zone can keep a window from opening in this test.
        m_settings->SetPopupBlocker(0);
        TkrWebBrowser *page = open(url(QStringLiteral("/zone")));
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->LastTitle(), QStringLiteral("script ran"), 20000);
        QVERIFY(!page->ZoneRestricted());

        // Maps this address into the restricted zone. The page already open keeps its state until
        // it loads again.
        QVERIFY(m_control->zones().SetZoneMapping(ZoneMap::Restricted, url(QStringLiteral("/zone")), true));
        QCOMPARE(m_control->zones().ZoneOf(url(QStringLiteral("/zone"))), ZoneMap::Restricted);
        page->Refresh();
        // Waits for the second request, so the title checks below see the reloaded document and
        // not the first one.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount(QStringLiteral("/zone")), 2, 20000);
        QVERIFY(waitIdle());
        QTRY_COMPARE_WITH_TIMEOUT(page->LastTitle(), QStringLiteral("plain"), 20000);
        // Checks that the title stays "plain" for a while, since a script that runs late would
        // still change it.
        QVERIFY(test::holdsFor([&] { return page->LastTitle() == QLatin1String("plain"); }));
        QVERIFY(page->ZoneRestricted());

        // The mapping made from the /zone address also covers /zonepop here: no window opens and
        // /x is never requested.
        open(url(QStringLiteral("/zonepop")));
        QVERIFY(test::holdsFor([&] { return m_pages->PageCount() == 2; }));
        QVERIFY(!m_server.wasRequested(QStringLiteral("/x")));

        // Out of the zone again, the page's script runs at its next load.
        QVERIFY(m_control->zones().SetZoneMapping(ZoneMap::Restricted, url(QStringLiteral("/zone")), false));
        // Unmapping takes effect only when the page loads again.
        page->Refresh();
        QTRY_COMPARE_WITH_TIMEOUT(page->LastTitle(), QStringLiteral("script ran"), 20000);
        QVERIFY(!page->ZoneRestricted());
    }

    // A restricted page is refused what it asks for without a question; elsewhere the question
    // bar asks. Its own scripts are off, so the request comes from the program's script world.
    void restrictedSitesGetNoPermissions() {
        // No mapping exists yet in this fresh area, so the question bar appears for the
        // geolocation request.
        TkrWebBrowser *asking = open(url(QStringLiteral("/where")));
        QVERIFY(asking);
        QTRY_VERIFY_WITH_TIMEOUT(asking->PermissionBar() && asking->PermissionBar()->isVisible(), 20000);
        asking->AnswerPermission(false);
        QTRY_COMPARE_WITH_TIMEOUT(asking->LastTitle(), QStringLiteral("refused 1"), 20000);

        // A mapping made from the /zone address; the page opened next is checked to be restricted.
        QVERIFY(m_control->zones().SetZoneMapping(ZoneMap::Restricted, url(QStringLiteral("/zone")), true));
        TkrWebBrowser *page = open(url(QStringLiteral("/zone")));
        QVERIFY(page && page->ZoneRestricted());
        // The request is made from the isolated script world, because the restricted page's own
        // scripts do not run.
        page->Engine()->RunIsolatedScript(
            QStringLiteral("navigator.geolocation.getCurrentPosition(function() { document.title = 'granted'; },"
                           " function(e) { document.title = 'refused ' + e.code; }); true"));
        // Refused with code 1, and the check below shows no bar was shown.
        QTRY_COMPARE_WITH_TIMEOUT(page->LastTitle(), QStringLiteral("refused 1"), 20000);
        QVERIFY(!page->PermissionBar() || page->PermissionBar()->isHidden());
    }

    // A restricted site's download is asked about even when the setting says not to ask;
    // elsewhere the setting holds.
    void restrictedSitesDownloadOnlyWhenAsked() {
        // The attachment header makes the engine treat the response as a download rather than a
        // page.
        m_server.setResponse(QStringLiteral("/file.bin"), {200,
                                                           "application/octet-stream",
                                                           QByteArray(100, 'x'),
                                                           0,
                                                           {{"Content-Disposition", "attachment; filename=file.bin"}}});
        DownloadHandler &downloads = m_engine->downloads();
        int asked = 0;
        // The profile's own setting says not to ask where to save.
        downloads.setAskWhere(false);
        downloads.setFolder(m_area->filePath(QStringLiteral("downloads")));
        // Counts each question. The empty string it returns is taken as a cancelled choice, so no
        // download starts.
        downloads.setChooser([&asked](const QString &) {
            ++asked;
            return QString();  // cancelled
        });
        // The profile outlives the test, so its download settings are put back even when a check
        // fails early.
        const auto restore = qScopeGuard([&downloads] {
            downloads.setAskWhere(true);
            downloads.setChooser({});
            downloads.setFolder(QString());
        });
        QSignalSpy started(&downloads, &DownloadHandler::started);
        // A mapping from the site's root address; it covers /a below.
        QVERIFY(m_control->zones().SetZoneMapping(ZoneMap::Restricted, url(QStringLiteral("/")), true));
        TkrWebBrowser *page = open(url(QStringLiteral("/a")));
        QVERIFY(page && page->ZoneRestricted());
        page->Navigate(url(QStringLiteral("/file.bin")));
        // The restricted page is asked about the download despite setAskWhere(false). Cancelling
        // it means no download starts.
        QTRY_COMPARE_WITH_TIMEOUT(asked, 1, 20000);
        QCOMPARE(started.count(), 0);

        QVERIFY(m_control->zones().SetZoneMapping(ZoneMap::Restricted, url(QStringLiteral("/")), false));
        // Once unmapped, a page from the same site is no longer restricted.
        TkrWebBrowser *other = open(url(QStringLiteral("/b")));
        QVERIFY(other && !other->ZoneRestricted());
        other->Navigate(url(QStringLiteral("/file.bin")));
        // Here the download starts without a question, and asked stays at 1.
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 20000);
        QCOMPARE(asked, 1);
    }

    // Pages of trusted sites open windows as they load, past the engine's rule of the blocker.
    void trustedSitesPassTheEngineRule() {
        // 8 is the bit that the dialog test below shows belongs to the engine-rule box.
        m_settings->SetPopupBlocker(1 | 2 | 8);
        const qint64 before = m_settings->PopupsBlocked();
        open(url(QStringLiteral("/zonepop")));
        // Before any mapping, the load-time window is refused and counted.
        QTRY_COMPARE_WITH_TIMEOUT(m_settings->PopupsBlocked(), before + 1, 20000);
        QCOMPARE(m_pages->PageCount(), 1);

        // A root mapping makes every page of the site trusted, including /zonepop.
        QVERIFY(m_control->zones().SetZoneMapping(ZoneMap::Trusted, url(QStringLiteral("/")), true));
        open(url(QStringLiteral("/zonepop")));
        // The first zonepop, the second zonepop and the /x window it opened.
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 3, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/x")), 20000);
        QCOMPARE(m_settings->PopupsBlocked(), before + 1);
    }

    // Blocked requests never reach the server and get the exact substitute bodies; an
    // exception wins; every block is counted.
    void blockedContentNeverArrives() {
        m_settings->SetContentFilter(true);
        // The upper-case pattern blocks /ad/ paths, so matching ignores case. The $ pattern is the
        // exception that lets /ad/allowed through.
        m_settings->SaveFilterPatterns({QStringLiteral("*/AD/*"), QStringLiteral("$*/ad/allowed*")});
        const qint64 before = m_settings->BlockedContentTotal();
        TkrWebBrowser *page = open(url(QStringLiteral("/ads")));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/img/ok.gif")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/ad/allowed.gif")), 20000);
        // Waits for the blocked banner to finish loading before its size is read.
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(page, QStringLiteral("document.getElementById('ad').complete")).toBool(), true,
                                  20000);
        // A broken image reports a naturalWidth of 0, so a width of 1 shows the banner got a
        // substitute image in place of the blocked one.
        QCOMPARE(pageScript(page, QStringLiteral("document.getElementById('ad').naturalWidth")).toInt(), 1);
        // Fetches an address and leaves its body as lower-case hex in window.__answer. For
        // example, bytes 0x0a 0xff give "0aff".
        const QString hexOf = QStringLiteral(
            "fetch('%1').then(r => r.arrayBuffer()).then(b => { window.__answer = Array.from(new Uint8Array(b))"
            ".map(x => x.toString(16).padStart(2, '0')).join(''); })");
        // The blocked image's body equals the substitute exactly, 100 bytes shorter than what the
        // server would send.
        QCOMPARE(asyncPageScript(page, hexOf.arg(QStringLiteral("/ad/pic.gif"))).toString(),
                 QString::fromLatin1(substituteImage().toHex()));
        QCOMPARE(asyncPageScript(page, hexOf.arg(QStringLiteral("/ad/movie.swf"))).toString(),
                 QString::fromLatin1(substituteMovie().toHex()));
        QVERIFY(!m_server.wasRequested(QStringLiteral("/ad/banner.gif")));
        QVERIFY(!m_server.wasRequested(QStringLiteral("/ad/pic.gif")));
        QVERIFY(!m_server.wasRequested(QStringLiteral("/ad/movie.swf")));
        // Three blocks: banner, pic and movie. ok.gif and allowed.gif are not counted.
        QCOMPARE(m_settings->BlockedContentTotal(), before + 3);
    }

    // The page keeps its requests by site, the blocked ones apart, and says its privacy was
    // impacted once the filter blocked one; its next document starts afresh.
    void pagesKeepTheirRequestsBySite() {
        m_settings->SetContentFilter(true);
        m_settings->SaveFilterPatterns({QStringLiteral("*/ad/*")});
        // The same server through localhost, which the page counts as a second site apart from
        // 127.0.0.1.
        const QString other = QStringLiteral("http://localhost:%1").arg(m_server.port());
        m_server.setPage(QStringLiteral("/mixed-sites"),
                         QStringLiteral("<title>sites</title><img src='/ad/banner.gif'><img src='%1/ad/pic.gif'>"
                                        "<img src='%1/img/ok.gif'><img src='%1/adserver/x.gif'>")
                             .arg(other)
                             .toUtf8());
        TkrWebBrowser *page = open(url(QStringLiteral("/mixed-sites")));
        QVERIFY(page);
        // x.gif is the last image, so waiting for it leaves time for the others to be asked for.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/adserver/x.gif")), 20000);
        QTRY_VERIFY(page->PrivacyImpacted());
        const QList<SiteRequests> sites = page->Engine()->RequestsBySite();
        // A host that is missing gives an empty SiteRequests, so the comparison fails with both
        // values shown instead of crashing.
        const auto site = [&sites](const QString &host) {
            for (const SiteRequests &s : sites)
                if (s.host == host) return s;
            return SiteRequests{};
        };
        // On localhost, pic.gif is blocked while ok.gif and x.gif pass. That gives 2 and 1.
        QCOMPARE(site(QStringLiteral("localhost")), (SiteRequests{QStringLiteral("localhost"), 2, 1}));
        // banner.gif, on the page's own site, is the one block there.
        QCOMPARE(site(QStringLiteral("127.0.0.1")).blocked, 1);
        QVERIFY(!m_server.wasRequested(QStringLiteral("/ad/pic.gif")));

        page->Navigate(url(QStringLiteral("/a")));
        // The new document starts with no blocks, so the privacy flag clears.
        QTRY_VERIFY_WITH_TIMEOUT(!page->PrivacyImpacted(), 20000);
        QTRY_COMPARE(page->LastTitle(), QStringLiteral("page a"));
        for (const SiteRequests &s : page->Engine()->RequestsBySite()) {
            QVERIFY(s.host != QLatin1String("localhost"));
            QCOMPARE(s.blocked, 0);
        }
    }

    void switchedOffFilterPassesEverything() {
        // The patterns are saved while the filter itself is off, which is the fresh settings'
        // state checked below.
        m_settings->SaveFilterPatterns({QStringLiteral("*/ad/*")});
        m_control->filterLists();  // nothing imported
        QVERIFY(!m_settings->ContentFilter());
        const qint64 before = m_settings->BlockedContentTotal();
        TkrWebBrowser *page = open(url(QStringLiteral("/ads")));
        QVERIFY(page);
        // With the filter off, the banner that the pattern names is requested.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/ad/banner.gif")), 20000);
        QCOMPARE(m_settings->BlockedContentTotal(), before);
    }

    void countersAddUpAndAreStored() {
        // A stored count of 10, read by the second settings object built over the same hive.
        m_settings->WriteCounter(QStringLiteral("Main"), QStringLiteral("ContentBlocked"), 10);
        TkrSettings settings(m_area->hive());
        // 10 stored + 3 counted = 13.
        for (int i = 0; i < 3; ++i) settings.CountBlockedContent();
        QCOMPARE(settings.BlockedContentTotal(), 13);
        settings.StoreBlockedContent();
        // A third object over the hive reads 13, so the store wrote the total.
        QCOMPARE(TkrSettings(m_area->hive()).BlockedContentTotal(), 13);
    }

    // Lists kept from an earlier run are in force from the start, before the window's slower
    // start step, because their conversion is kept beside them: the first page is filtered.
    void keptListsAreInForceFromTheStart() {
        m_settings->SetContentFilter(true);
        importList("/ad/banner.gif\n");
        // Drops the part so the next one starts as a new run would.
        m_control.reset();  // the next run: the page area opens no windows in this test
        m_control = makeControl();
        // Compiled at once, because the conversion written by importList is kept in the lists
        // folder.
        QVERIFY(m_control->filterLists().compiled());
        QVERIFY(open(url(QStringLiteral("/ads"))));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/img/ok.gif")), 20000);
        QVERIFY(!m_server.wasRequested(QStringLiteral("/ad/banner.gif")));
    }

    // Without their kept conversion the lists are converted when the window's slower start step
    // comes (the first page does not share the processor with the conversion), then block.
    void listsWithoutTheirConversionConvertAfterTheStart() {
        m_settings->SetContentFilter(true);
        importList("/ad/banner.gif\n");
        m_control.reset();
        // Removing the kept conversion forces the new part to convert the lists again.
        QVERIFY(QFile::remove(m_area->filePath(QStringLiteral("lists/compiled.cache"))));
        m_control = makeControl();
        // For a whole second no conversion happens, because it waits for StartFilterLists.
        QVERIFY(test::holdsFor([&] { return !m_control->filterLists().compiled(); }, 1000));
        // The spy is made before the start, so the signal is not missed.
        QSignalSpy compiled(&m_control->filterLists(), &FilterListManager::compiledChanged);
        m_control->StartFilterLists();
        QVERIFY(compiled.wait(20000));
        m_control->StartFilterLists();  // once only
        QVERIFY(m_control->filterLists().compiled());
        QVERIFY(open(url(QStringLiteral("/ads"))));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/img/ok.gif")), 20000);
        QVERIFY(!m_server.wasRequested(QStringLiteral("/ad/banner.gif")));
    }

    // An imported list's hiding rules hide their elements (generic and for this site) except
    // where the site is excepted, its checked rules block, and its exception lets its address
    // through.
    void importedListHidesAndBlocks() {
        m_settings->SetContentFilter(true);
        importList(
            "##.sponsor\n127.0.0.1###side-ad\n##.promo\n127.0.0.1#@#.promo\n~127.0.0.1##.teaser\n"
            "/adserver/*$image\n@@/adserver/house-ad.\n");
        TkrWebBrowser *page = open(url(QStringLiteral("/hiding")));
        QVERIFY(page);
        // Reads the computed display of the first element that the selector matches.
        const auto display = [&](const char *selector) {
            return pageScript(
                       page,
                       QStringLiteral("getComputedStyle(document.querySelector('%1')).display").arg(QLatin1String(selector)))
                .toString();
        };
        // Waits on the first rule, because hiding may come after the page first shows.
        QTRY_COMPARE_WITH_TIMEOUT(display(".sponsor"), QStringLiteral("none"), 20000);
        QCOMPARE(display("#side-ad"), QStringLiteral("none"));
        // A div that no rule names keeps its default "block".
        QCOMPARE(display(".content"), QStringLiteral("block"));
        QCOMPARE(display(".promo"), QStringLiteral("block"));
        QCOMPARE(display(".teaser"), QStringLiteral("block"));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/adserver/house-ad.gif")), 20000);
        // Waits until the blocked image has settled, so the server log below is read after its
        // request would have arrived.
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(page, QStringLiteral("document.getElementById('other').complete")).toBool(), true,
                                  20000);
        QVERIFY(!m_server.wasRequested(QStringLiteral("/adserver/x.gif")));
        // The page's own scripts do not see the program's hiding.
        QCOMPARE(pageScript(page, QStringLiteral("document.querySelectorAll('style[data-ondrel]').length")).toInt(), 0);
    }

    void shiftRightClickOnImageAddsAPattern() {
        TkrWebBrowser *page = open(url(QStringLiteral("/ads")));
        QVERIFY(page);
        // Waits for the banner so the click lands on a loaded image.
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(page, QStringLiteral("document.getElementById('ad').complete")).toBool(), true,
                                  20000);
        // The answer is given in upper case; the saved pattern below is in lower case.
        m_area->questions().textAnswer = QStringLiteral("*/BANNER.gif");
        // (30,30) lies inside the 120x120 banner at the page's top-left.
        QTest::mouseClick(pageInput(page), Qt::RightButton, Qt::ShiftModifier, QPoint(30, 30));
        QTRY_VERIFY_WITH_TIMEOUT(m_settings->FilterPatterns().contains(QStringLiteral("*/banner.gif")), 20000);
        QCOMPARE(m_area->questions().asked.size(), 1);
        // The question shows the clicked image's address for the user to edit.
        QVERIFY(m_area->questions().asked.first().contains(url(QStringLiteral("/ad/banner.gif"))));
        QVERIFY(m_area->questions().asked.first().startsWith(QStringLiteral("Copy and paste the URL below")));
        // Without Shift the page's own menu shows, and nothing is asked.
        QTest::mouseClick(pageInput(page), Qt::RightButton, {}, QPoint(30, 30));
        // The page's menu is closed here, so it does not hold input in later steps or tests.
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() != nullptr, 20000);
        QApplication::activePopupWidget()->close();
        QCOMPARE(m_area->questions().asked.size(), 1);
    }

    // The dialogs show the switches, the patterns and each imported list with its report.
    void dialogsShowListsAndSwitches() {
        // Three rules: two block addresses, one of them only pop-ups, and one hides elements. The
        // report below is expected to say "2 rules taken" and to name the pop-up rule apart as
        // "pop-up rule (1)".
        importList("||ads.test^\n||pop.test^$popup\n##.ad\n");
        ContentFilterDialog filterDialog(*m_settings, m_control->filterLists(), m_area->questions());
        filterDialog.show();
        auto *lists = filterDialog.findChild<QTreeWidget *>(QStringLiteral("tvFilterLists"));
        // One imported list, named by the "! Title" line that importList writes.
        QCOMPARE(lists->topLevelItemCount(), 1);
        QCOMPARE(lists->topLevelItem(0)->text(0), QStringLiteral("Test list"));
        const QString report = filterDialog.findChild<QLabel *>(QStringLiteral("lblFilterListReport"))->text();
        QVERIFY2(report.contains(QStringLiteral("2 rules taken")) && report.contains(QStringLiteral("pop-up rule (1)")),
                 qPrintable(report));
        auto *patterns = filterDialog.findChild<QListWidget *>(QStringLiteral("lvPatterns"));
        // The list shows exactly the patterns stored in the settings.
        QCOMPARE(patterns->count(), m_settings->FilterPatterns().size());
        auto *edit = filterDialog.findChild<QLineEdit *>(QStringLiteral("edtPattern"));
        // Typed in mixed case, stored in lower case.
        edit->setText(QStringLiteral("*/Typed/*"));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(m_settings->FilterPatterns().contains(QStringLiteral("*/typed/*")));
        // The filter is off in fresh settings, so one click switches it on.
        filterDialog.findChild<QCheckBox *>(QStringLiteral("cbContentFilter"))->click();
        QVERIFY(m_settings->ContentFilter());  // the box switches the filter on
        // A picture of the dialog is saved only when ONDREL_SHOT_DIR is set.
        if (const QString folder = qEnvironmentVariable("ONDREL_SHOT_DIR"); !folder.isEmpty())
            filterDialog.grab().save(folder + QStringLiteral("/content-filter.png"));

        // 7 = 1 + 2 + 4: the smart-filter bit is set and the engine-rule bit 8 is clear.
        m_settings->SetPopupBlocker(7);
        PopupSettingsDialog popupDialog(*m_settings);
        popupDialog.show();
        auto *engineRule = popupDialog.findChild<QCheckBox *>(QStringLiteral("cbPopupEngineManager"));
        auto *smartFilter = popupDialog.findChild<QCheckBox *>(QStringLiteral("cbPopupSmartFilter"));
        QVERIFY(!engineRule->isChecked() && smartFilter->isChecked());
        engineRule->click();
        // Checking the engine rule adds 8 and clears 1, so 2 + 4 + 8 = 14.
        QCOMPARE(m_settings->PopupBlocker(), 14);
        // With the engine rule on, the smart-filter box is unchecked and cannot be changed.
        QVERIFY(!smartFilter->isEnabled() && !smartFilter->isChecked());
        if (const QString folder = qEnvironmentVariable("ONDREL_SHOT_DIR"); !folder.isEmpty())
            popupDialog.grab().save(folder + QStringLiteral("/popup-settings.png"));
    }

    void menuCommands() {
        MessageTable messages;
        // Installed here, so the texts can be changed later in the test and the menus follow.
        InstallMessageTable(&messages);
        test::PartContext host(*m_settings, *m_pages);
        // Created registers the part's commands and menu entries with the host context.
        m_control->Created(host.context());
        CommandRegistry &commands = host.commands();
        MenuTable &menus = host.menus();
        QAction *filterSwitch = commands.Find(QStringLiteral("actOptions_ContentFilter"));
        QVERIFY(filterSwitch && filterSwitch->isCheckable());
        QCOMPARE(filterSwitch->text(), QStringLiteral("Content &Filter"));
        filterSwitch->trigger();
        QVERIFY(m_settings->ContentFilter());
        QVERIFY(filterSwitch->isChecked());
        // A change made outside the action still updates its check mark.
        m_settings->SetContentFilter(false);
        QVERIFY(!filterSwitch->isChecked());
        // The switch is listed among the Tools menu's entries.
        QVERIFY(menus.Entries(QStringLiteral("pmiTools")).contains(filterSwitch->objectName()));
        // With the options dialog given, both open it at their pages.
        struct Options : OptionsOpener {
            QStringList pages;
            void ShowOptions(const QString &page) override { pages << page; }
        } options;
        m_control->setOptionsOpener(&options);
        commands.Find(QStringLiteral("actTools_OrganizeContentFilter"))->trigger();
        commands.Find(QStringLiteral("actTools_PopupSettings"))->trigger();
        QCOMPARE(options.pages, QStringList({QStringLiteral("tvNode_ContentFilter"), QStringLiteral("tvNode_PopupBlocker")}));
        // Cleared before the stub goes out of scope at the end of the test.
        m_control->setOptionsOpener(nullptr);

        QAction *allow = commands.Find(QStringLiteral("actTools_AddToAllowedSites"));
        QCOMPARE(allow->shortcut(), QKeySequence(Qt::Key_F8));
        // A page is open for the allowed-sites command to propose its host.
        open(url(QStringLiteral("/a")));
        m_area->questions().textAnswer = QStringLiteral("127.0.0.1:%1").arg(m_server.port());
        allow->trigger();
        // The question proposed the page's host and port, the same text given as the answer.
        QCOMPARE(m_area->questions().proposedText, *m_area->questions().textAnswer);
        QCOMPARE(m_settings->AllowedSites(), QStringList{*m_area->questions().textAnswer});

        // A language chosen while the window is open reaches the commands in its menus.
        messages.setTexts({{"CKR_MenuContentFilter", QStringLiteral("&Inhaltsfilter")},
                           {"CKR_MenuAllowPopups", QStringLiteral("&Popups zulassen...")}});
        // The new texts reach actions that already exist, and reset below brings the defaults
        // back.
        QCOMPARE(filterSwitch->text(), QStringLiteral("&Inhaltsfilter"));
        QCOMPARE(allow->text(), QStringLiteral("&Popups zulassen..."));
        messages.reset();
        QCOMPARE(allow->text(), QStringLiteral("&Allow Pop-ups..."));
    }
};

int main(int argc, char **argv) {
    // Made before anything else in the process, so the environment it sets up applies to the
    // application and the engine.
    ondrel::test::TestEnvironment environment;
    EngineProfile::RegisterSchemes();  // as the program's entry does
    // Qt WebEngine needs shared OpenGL contexts, and the attribute has to be set before
    // QApplication is made.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Made after QApplication, because its server and engine profile need a running application.
    ContentControlPagesTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_content_control_pages.moc"
