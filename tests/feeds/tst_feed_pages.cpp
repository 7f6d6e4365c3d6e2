// Feeds on the real engine: feed documents served by a loopback server become pages, hostile
// content runs nothing, and the feed button lists and opens what the active page announces.

#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "dialogs/Questions.h"
#include "feeds/FeedWindowPart.h"
#include "host/ZTWebBrowser.h"
#include "support/PartContext.h"
#include "support/PageAreaHarness.h"
#include "support/PageScripts.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace ondrel;
using ondrel::test::CannedResponse;
using ondrel::test::holdsFor;
using ondrel::test::navigateAndWait;
using ondrel::test::pageScript;
using ondrel::test::programScript;
using ondrel::test::TestHttpServer;

namespace {

// Each active part here, the channel's javascript link, the script, the img onerror handler, the
// javascript anchor, the iframe and the meta refresh, either sets document.title to 'ran' or
// fetches a server path, so hostileFeedRunsNothing only has to watch the title and the server log.
// The titles carry markup escaped as text, which the page must show as text.
const char kHostileFeed[] = R"(<?xml version="1.0"?>
<rss version="2.0"><channel>
<title>&lt;b&gt;Feed&lt;/b&gt; title</title>
<link>javascript:document.title='ran'</link>
<item>
 <title>&lt;i&gt;x&lt;/i&gt;</title>
 <link>http://127.0.0.1:1/item</link>
 <description><![CDATA[<p id="para">text</p><script>document.title='ran'</script>
  <img id="bad" src="/missing.png" onerror="document.title='ran'">
  <a id="js" href="javascript:document.title='ran'">js</a>
  <iframe src="/framed.html"></iframe><meta http-equiv="refresh" content="0;url=/elsewhere.html">]]></description>
</item>
</channel></rss>
)";

// The first entry has an alternate link, an author, a category and an HTML summary escaped as
// text, which the "atom" row expects to appear as real markup, an em holding 'here'. The second
// entry has a plain link and a published value instead of updated, so two items are counted.
const char kAtomFeed[] = R"(<?xml version="1.0" encoding="utf-8"?>
<feed xmlns="http://www.w3.org/2005/Atom">
 <title>Atom fixture</title><link href="http://example.org/"/><updated>2024-01-01T00:00:00Z</updated>
 <entry><title>Entry one</title><link rel="alternate" href="http://example.org/1"/><updated>2024-01-02</updated>
  <author><name>Ann</name></author><category term="tech"/>
  <summary type="html">&lt;p id="summary"&gt;Summary &lt;em&gt;here&lt;/em&gt;&lt;/p&gt;</summary></entry>
 <entry><title>Entry two</title><link href="http://example.org/2"/><published>2024-01-03</published></entry>
</feed>
)";

// Builds an RSS 2.0 document with `items` numbered items. Each item's title and link carry its
// index, so a check for 'Item 19999' shows that the last of 20000 items reached the page.
QByteArray bigFeed(int items) {
    QByteArray xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Big</title>";
    // The description body is built once and shared by every item: 9 + 100 × 5 + 10 = 519 bytes of
    // escaped paragraph. It is escaped so that it stays text in the XML and is only turned into
    // markup by the converter.
    const QByteArray body = "&lt;p&gt;" + QByteArray("word ").repeated(100) + "&lt;/p&gt;";
    for (int i = 0; i < items; ++i)
        xml += "<item><title>Item " + QByteArray::number(i) + "</title><link>http://example.org/" + QByteArray::number(i) +
               "</link><description>" + body + "</description></item>";
    // With no encoding in the declaration, the document is read as UTF-8.
    return xml + "</channel></rss>";
}

// The title is pasted in unescaped, so callers must pass text without markup or ampersands. feed1
// and feed2 differ only in this title, which is how the button tests tell which feed opened. The
// single item has no link.
QByteArray simpleFeed(const char *title) {
    return QByteArray("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>") + title +
           "</title><item><title>Only item</title></item></channel></rss>";
}

// A generator that hands out markup with handlers as it is, to show the page's scripts are off.
class UnsafeGenerator : public FeedPageGenerator {
public:
    // Ignores the source text and the mode, and always reports success with the same page. If
    // handlers ran on that page, the img's onerror would replace the title 'Raw' with 'ran'.
    bool GenerateFeedPage(const QString &, int, QString &page) override {
        page = QStringLiteral(
            "<html><head><title>Raw</title></head><body><p id='p'>raw</p>"
            "<img id='bad' src='/missing.png' onerror=\"document.title='ran'\"></body></html>");
        return true;
    }
};

// The program's reader, held inside its work until the test lets it go on, telling on which
// thread it works.
class HeldReader : public FeedReader {
public:
    // Release comes first, so a MakePage blocked in acquire can return before WaitForPages is
    // called. In the other order the wait could hang on a call that is still held.
    ~HeldReader() override {
        release();
        WaitForPages();
    }
    // A single release hands out 1000 permits, so the blocked call and every later MakePage on
    // this reader pass without blocking again. Once released, the reader stops holding.
    void release() { m_go.release(1000); }
    void WaitForPagesNow() { WaitForPages(); }
    // Becomes true once MakePage has stored its thread and is never reset, so it stays true after
    // release.
    bool working() const { return m_working.loadAcquire() != nullptr; }
    QThread *workingThread() const { return m_working.loadAcquire(); }

protected:
    // Stores the calling thread before blocking, so a test can see both that the work has started
    // and which thread runs it. It then waits for release and only after that builds the real
    // page. The release store pairs with the acquire loads in working() and workingThread().
    QString MakePage(const QString &text, int mode, const FeedPageTexts &texts) const override {
        m_working.storeRelease(QThread::currentThread());
        m_go.acquire();
        return FeedReader::MakePage(text, mode, texts);
    }

private:
    // Starts with no permits, so the first acquire blocks until release(). Both members are
    // mutable because MakePage is const.
    mutable QSemaphore m_go;
    // Null until the first MakePage call.
    mutable QAtomicPointer<QThread> m_working;
};

// A page of characters written as two, far longer than what the engine is handed at a time.
class WideGenerator : public FeedPageGenerator {
public:
    // The text is pasted into the page unescaped, so it must hold no markup. The test passes
    // letters and one character that takes two QChar units.
    explicit WideGenerator(const QString &text) : m_text(text) {}
    bool GenerateFeedPage(const QString &, int, QString &page) override {
        page = QStringLiteral("<html><head><title>Wide</title></head><body><p id='wide'>") + m_text +
               QStringLiteral("</p></body></html>");
        return true;
    }

private:
    QString m_text;
};

}  // namespace

// m_server and m_reader are shared by every test function. The server's responses are all
// registered once in initTestCase, before any test navigates.
class FeedPagesTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    FeedReader m_reader;

    // Resolves a server path against the address the server listens on. It is only valid after
    // listen() has succeeded in initTestCase.
    QUrl url(const QString &path) const { return m_server.url(path); }

    // Waits for the host to show the generated page.
    static bool converted(TkrWebBrowser &host) {
        // Polls IsConvertedFeed for up to 300000 ms, five minutes, which leaves room for the
        // 20000-item feed.
        return ondrel::test::waitUntil([&host] { return host.IsConvertedFeed(); }, 300000);
    }
    // Opens the first feed with the held reader; true once the reader is inside its work.
    bool openFeedHeldInReader(TkrWebBrowser &host, HeldReader &reader) const {
        // The generator must be set before navigation so the feed goes through the held reader.
        // Returns false if the navigation fails, or if MakePage is not entered within 30 s.
        host.SetFeedPageGenerator(&reader);
        return navigateAndWait(host, url(QStringLiteral("/feed1.xml"))) &&
               ondrel::test::waitUntil([&reader] { return reader.working(); }, 30000);
    }
    // Reads the title through programScript, the same call the checks use on generated pages.
    static QString documentTitle(TkrWebBrowser &host) { return programScript(host, QStringLiteral("document.title")).toString(); }

private Q_SLOTS:
    void initTestCase() {
        // Every url() call below depends on the port chosen here, so the remaining steps are not
        // worth running if listen fails.
        QVERIFY(m_server.listen());
        m_server.setResponse(QStringLiteral("/hostile.xml"), {200, "text/xml", kHostileFeed});
        m_server.setResponse(QStringLiteral("/atom.xml"), {200, "application/atom+xml", kAtomFeed});
        // The title bytes are declared windows-1252 and sent raw. The "legacy encoding" row
        // expects them decoded to "café €".
        m_server.setResponse(QStringLiteral("/legacy.xml"),
                             {200, "text/xml",
                              "<?xml version=\"1.0\" encoding=\"windows-1252\"?><rss version=\"2.0\"><channel>"
                              "<title>caf\xE9 \x80</title><item><title>na\xEFve</title></item></channel></rss>"});
        // The item is never closed before </channel>, so the document is not well-formed.
        m_server.setResponse(
            QStringLiteral("/broken.xml"),
            {200, "text/xml", "<?xml version=\"1.0\"?><rss><channel><title>Broken</title><item></channel></rss>"});
        // Built once at startup, to match the "20,000 items" row of feedsConvertOnTheEngine.
        m_server.setResponse(QStringLiteral("/big.xml"), {200, "text/xml", bigFeed(20000)});
        // The item title becomes markup only once it is decoded as UTF-7. If it ever ran as a
        // script, it would request /utf7-ran, which utf7AndControlCharactersStayInert checks was
        // never fetched.
        m_server.setResponse(QStringLiteral("/utf7.xml"),
                             {200, "text/xml",
                              "<?xml version=\"1.0\" encoding=\"utf-7\"?><rss version=\"2.0\"><channel><title>Seven</title>"
                              "<item><title>+ADw-script+AD4-new Image().src='/utf7-ran'+ADw-/script+AD4-</title>"
                              "<link>http://example.org/7</link></item></channel></rss>"});
        // The title holds character references to control characters and an escaped script tag.
        // The test expects the control characters removed and the tag kept as plain text:
        // "ab<script>c".
        m_server.setResponse(QStringLiteral("/controls.xml"),
                             {200, "text/xml",
                              "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Controls</title>"
                              "<item><title>a&#x7F;&#x85;&#x9F;b&lt;script&gt;c</title><link>http://example.org/c</link></item>"
                              "</channel></rss>"});
        m_server.setResponse(QStringLiteral("/feed1.xml"), {200, "text/xml", simpleFeed("Feed one")});
        // Served as application/rss+xml, unlike feed1, which is served as text/xml.
        m_server.setResponse(QStringLiteral("/feed2.rss"), {200, "application/rss+xml", simpleFeed("Feed two")});
        m_server.setPage(QStringLiteral("/script.html"),
                         "<html><head><title>before</title></head>"
                         "<body><script>document.title = 'script ran'</script></body></html>");
        // The first title's &amp; becomes "Feed & One", which the menu shows as "Feed && One"
        // because a single & marks a shortcut in Qt menu text. The second href is relative, so the
        // listed address is resolved against the page's address.
        m_server.setPage(QStringLiteral("/twofeeds.html"),
                         "<html><head><title>Two feeds</title>"
                         "<link rel='alternate' type='application/rss+xml' title='Feed &amp; One' href='/feed1.xml'>"
                         "<link rel='alternate' type='application/rss+xml' title='Feed Two' href='feed2.rss'>"
                         "</head><body>two</body></html>");
        m_server.setPage(QStringLiteral("/onefeed.html"),
                         "<html><head><title>One feed</title>"
                         "<link rel='alternate' type='application/rss+xml' title='Only' href='/feed2.rss'>"
                         "</head><body>one</body></html>");
        // The Atom feed comes first, so the expected menu order shows that entries follow the
        // page's order, not their kind.
        m_server.setPage(QStringLiteral("/rss-and-atom.html"),
                         "<html><head><title>Both kinds</title>"
                         "<link rel='alternate' type='application/atom+xml' title='Atom news' href='/atom.xml'>"
                         "<link rel='alternate' type='application/rss+xml' title='Only' href='/feed2.rss'>"
                         "</head><body>both</body></html>");
        // The mixed-case type and the relative href check that the announcement is matched without
        // regard to case and that the address is resolved.
        m_server.setPage(QStringLiteral("/atomonly.html"),
                         "<html><head><title>Atom only</title>"
                         "<link rel='alternate' type='Application/Atom+XML' title='Atom news' href='atom.xml'>"
                         "</head><body>atom</body></html>");
        // Announces nothing. Making it the active page must disable the feed button.
        m_server.setPage(QStringLiteral("/nofeed.html"), "<html><head><title>No feed</title></head><body>none</body></html>");
    }

    // Feeds the hostile document through the real reader, then checks that no element, attribute
    // or request from it became active, while its text stays visible.
    void hostileFeedRunsNothing() {
        TkrWebBrowser host;
        host.SetFeedPageGenerator(&m_reader);
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/hostile.xml"))));
        QVERIFY(converted(host));
        // A p inside an item cell shows that the description was rendered rather than dropped as a
        // whole.
        QTRY_VERIFY_WITH_TIMEOUT(programScript(&host, QStringLiteral("!!document.querySelector('td > p')")).toBool(), 30000);
        // The kept image loads and fails; had its handler survived, it would have run by now.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/missing.png")), 30000);
        // Waits until the image's load attempt is over. Any onerror handler left on it would have
        // fired by then.
        QTRY_VERIFY_WITH_TIMEOUT(
            programScript(&host, QStringLiteral("document.querySelector('img[src$=\"missing.png\"]').complete")).toBool(), 30000);
        // For 300 ms, the title must stay the channel title with its markup shown as text, never
        // 'ran'.
        QVERIFY(holdsFor([&] { return documentTitle(host) == QStringLiteral("<b>Feed</b> title"); }, 300));
        QCOMPARE(
            programScript(&host, QStringLiteral("document.querySelectorAll('script,iframe,meta,object,embed').length")).toInt(),
            0);
        // Counts the elements that still have an attribute whose name starts with "on" or whose
        // value holds "javascript:". None may remain.
        QCOMPARE(programScript(
                     &host, QStringLiteral("Array.from(document.querySelectorAll('*')).filter(e => Array.from(e.attributes).some("
                                           "a => /^on/i.test(a.name) || /javascript:/i.test(a.value))).length"))
                     .toInt(),
                 0);
        // The javascript anchor keeps its text but loses its href.
        QCOMPARE(programScript(&host, QStringLiteral("Array.from(document.querySelectorAll('a')).filter(a => a.textContent === "
                                                     "'js' && !a.hasAttribute('href')).length"))
                     .toInt(),
                 1);
        // Markup in a title is shown as its text.
        QCOMPARE(
            programScript(&host, QStringLiteral("document.querySelector('td[bgcolor=FFF3C6] b').textContent.trim()")).toString(),
            QStringLiteral("<i>x</i>"));
        // If 'b, i' matches as many elements as 'b' alone, there is no i element, so the item
        // title's "<i>x</i>" stayed text.
        QCOMPARE(programScript(&host, QStringLiteral("document.querySelectorAll('b, i').length")).toInt(),
                 programScript(&host, QStringLiteral("document.querySelectorAll('b').length")).toInt());
        // The iframe and the meta refresh must never have been followed.
        QVERIFY(!m_server.wasRequested(QStringLiteral("/framed.html")));
        QVERIFY(!m_server.wasRequested(QStringLiteral("/elsewhere.html")));
        // The page is shown in place of the feed and does not navigate away from its address.
        QCOMPARE(host.CurrentURL(), url(QStringLiteral("/hostile.xml")).toString());
    }

    void generatedPageIsShownWithoutScripts() {
        // Even markup with handlers that reaches the page runs nothing there; the next page's
        // scripts run again.
        UnsafeGenerator generator;
        TkrWebBrowser host;
        host.SetFeedPageGenerator(&generator);
        // hostileFeedRunsNothing also requested /missing.png. Clearing the log makes the next wait
        // see only this test's request.
        m_server.clearLog();
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/feed1.xml"))));
        QVERIFY(converted(host));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/missing.png")), 30000);
        // A complete image with a failed load means its error has been dispatched, so a live
        // handler would already have run.
        QTRY_VERIFY_WITH_TIMEOUT(programScript(&host, QStringLiteral("document.getElementById('bad').complete")).toBool(), 30000);
        QVERIFY(holdsFor([&] { return documentTitle(host) == QStringLiteral("Raw"); }, 300));

        // pageScript reads the page's own title. 'script ran' shows that an ordinary page's
        // scripts run again after the generated page.
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/script.html"))));
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(&host, QStringLiteral("document.title")).toString(), QStringLiteral("script ran"),
                                  30000);
    }

    // The feed is read and its page made on a worker thread: the window's thread runs on
    // meanwhile, the raw document stays until the page is ready, and then the page shows.
    void pageIsMadeOnAWorkerThread() {
        // Declared before the host, so the host is destroyed first and the reader's destructor
        // then releases and waits for any pending work.
        HeldReader reader;
        TkrWebBrowser host;
        QVERIFY(openFeedHeldInReader(host, reader));
        // MakePage ran on a thread other than the test's own.
        QVERIFY(reader.workingThread() != QThread::currentThread());
        // A zero-delay timer on the host's thread must fire while the reader is still blocked,
        // which shows the window's event loop keeps running meanwhile.
        QSignalSpy ticks(&host, &QObject::objectNameChanged);
        QTimer::singleShot(0, &host, [&host] { host.setObjectName(QStringLiteral("ticked")); });
        QVERIFY(ticks.wait(5000));
        // While the reader is held, the raw document stays shown and is not marked as converted.
        QVERIFY(holdsFor([&] { return !host.IsConvertedFeed(); }, 300));
        // Lets MakePage finish, after which the page must appear with the feed's title and item.
        reader.release();
        QVERIFY(converted(host));
        QTRY_COMPARE_WITH_TIMEOUT(documentTitle(host), QStringLiteral("Feed one"), 30000);
        QVERIFY(programScript(&host, QStringLiteral("document.body.textContent.includes('Only item')")).toBool());
    }

    // A page made for a document that is gone meanwhile is not shown, neither on the next
    // document nor on a page that closed.
    void pageOfALeftDocumentIsDropped() {
        // The reader outlives the host of the inner block.
        HeldReader reader;
        {
            TkrWebBrowser host;
            QVERIFY(openFeedHeldInReader(host, reader));
            // Leaves the feed while the reader is still held inside its work.
            QVERIFY(navigateAndWait(host, url(QStringLiteral("/nofeed.html"))));
            // Releases the reader and waits for its page, so the result arrives only after the
            // document it was made for is gone.
            reader.release();
            reader.WaitForPagesNow();
            // For 500 ms, the late page must not replace the document that followed.
            QVERIFY(holdsFor([&] { return !host.IsConvertedFeed() && documentTitle(host) == u"No feed"; }, 500));
        }
        HeldReader second;
        // The host is on the heap so it can be destroyed while the second reader is still held.
        auto host = std::make_unique<TkrWebBrowser>();
        host->SetFeedPageGenerator(&second);
        QVERIFY(navigateAndWait(*host, url(QStringLiteral("/feed2.rss"))));
        QTRY_VERIFY_WITH_TIMEOUT(second.working(), 30000);
        // Destroys the page while its feed page is still being made.
        host.reset();
        second.release();
        second.WaitForPagesNow();
        // Runs whatever events the finished work posted, now that the host is gone. This case has
        // no check beyond getting here.
        QCoreApplication::processEvents();
    }

    // The page reaches the document in parts; put together, it is the page as made, also where
    // a part ends inside a character written as two.
    void pageArrivesWhole_data() {
        // The offset shifts the text by one QChar, so the boundaries between parts fall in
        // different places relative to the two-unit characters.
        QTest::addColumn<int>("offset");
        QTest::newRow("even") << 0;
        QTest::newRow("odd") << 1;
    }
    void pageArrivesWhole() {
        QFETCH(int, offset);
        // 700000 characters of two units each give 1,400,000 QChar units. Adding the offset and
        // "end" makes 1,400,003 units for "even" and 1,400,004 for "odd".
        const QString text =
            QString(offset, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(700000) + QStringLiteral("end");
        WideGenerator generator(text);
        TkrWebBrowser host;
        host.SetFeedPageGenerator(&generator);
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/feed1.xml"))));
        QVERIFY(converted(host));
        // Allows 60 s for the engine to take in about 1.4 million units.
        QTRY_COMPARE_WITH_TIMEOUT(documentTitle(host), QStringLiteral("Wide"), 60000);
        // The text is compared whole, so a dropped, doubled or split unit at any boundary fails
        // the test.
        QCOMPARE(programScript(&host, QStringLiteral("document.getElementById('wide').textContent")).toString(), text);
        // The parts leave nothing behind in the document's world.
        QCOMPARE(programScript(&host, QStringLiteral("Object.keys(window).filter(k => k.startsWith('ondrelFeedPage')).length"))
                     .toInt(),
                 0);
    }

    // Each row names a feed path, its expected document title, its number of items, and a check
    // script.
    void feedsConvertOnTheEngine_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("check");  // a script in the page that must give true
        QTest::newRow("atom")
            << "/atom.xml"
            << "Atom fixture" << 2
            << "document.querySelector('em').textContent === 'here' && document.body.textContent.includes('Summary here') && "
               "document.body.textContent.includes('Creator: Ann') && "
               "document.querySelector('a[href=\"http://example.org/1\"]').textContent === 'Entry one'";
        // The expected title is the decoded form of the windows-1252 bytes served at /legacy.xml.
        QTest::newRow("legacy encoding") << "/legacy.xml" << QStringLiteral("café €") << 1
                                         << QStringLiteral("document.body.textContent.includes('na\u00EFve')");
        // The check "true" leaves only the title and the item count to test.
        QTest::newRow("plain text view") << "/feed2.rss"
                                         << "Feed two" << 1 << "true";
        // Makes feedsConvertOnTheEngine use its longer timeout, because 20000 is above 1000.
        QTest::newRow("20,000 items") << "/big.xml"
                                      << "Big" << 20000 << "document.body.textContent.includes('Item 19999')";
    }
    void feedsConvertOnTheEngine() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(int, items);
        QFETCH(QString, check);
        TkrWebBrowser host;
        // The shared real reader makes the pages for every row.
        host.SetFeedPageGenerator(&m_reader);
        // A 14 MB feed takes the engine a while on a loaded two-core machine: the wait is generous.
        const int timeoutMs = items > 1000 ? 300000 : 60000;
        QVERIFY(navigateAndWait(host, url(path), timeoutMs));
        QVERIFY(converted(host));
        QTRY_COMPARE_WITH_TIMEOUT(programScript(&host, QStringLiteral("document.title")).toString(), title, timeoutMs);
        // Each item gets one header cell with bgcolor FFF3C6, so counting these cells counts the
        // items on the page.
        QCOMPARE(programScript(&host, QStringLiteral("document.querySelectorAll('td[bgcolor=FFF3C6]').length")).toInt(), items);
        QVERIFY(programScript(&host, check).toBool());
    }

    // The engine decodes UTF-7, which turns "+ADw-script+AD4-" into an element of the document:
    // such a feed is not converted, and the engine's own view of it runs nothing. A feed whose
    // title holds control characters is shown with the title cleaned.
    void utf7AndControlCharactersStayInert() {
        TkrWebBrowser host;
        host.SetFeedPageGenerator(&m_reader);
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/utf7.xml"))));
        // Waits until the engine's own view shows the channel title, which proves the document has
        // loaded.
        QTRY_VERIFY_WITH_TIMEOUT(
            programScript(&host, QStringLiteral("document.documentElement.textContent.includes('Seven')")).toBool(), 30000);
        // This feed must not have been converted.
        QVERIFY(!host.IsConvertedFeed());
        // The decoded script would have requested /utf7-ran.
        QVERIFY(!m_server.wasRequested(QStringLiteral("/utf7-ran")));

        // Reuses the same host: the next document must convert even after a refused one.
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/controls.xml"))));
        QVERIFY(converted(host));
        QTRY_COMPARE_WITH_TIMEOUT(programScript(&host, QStringLiteral("document.title")).toString(), QStringLiteral("Controls"),
                                  30000);
        // The link text of the item keeps only the visible characters, and the escaped tag stays
        // text.
        QCOMPARE(programScript(&host, QStringLiteral("document.querySelector('td[bgcolor=FFF3C6] a').textContent")).toString(),
                 QStringLiteral("ab<script>c"));
        QCOMPARE(programScript(&host, QStringLiteral("document.querySelectorAll('script').length")).toInt(), 0);
    }

    // A feed that is not well-formed must leave the engine's own view in place, unconverted.
    void brokenFeedShowsTheDocument() {
        TkrWebBrowser host;
        host.SetFeedPageGenerator(&m_reader);
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/broken.xml"))));
        // The engine's own view of the document stays, with its error, never an empty page.
        QTRY_VERIFY_WITH_TIMEOUT(programScript(&host, QStringLiteral("document.documentElement.textContent.length > 0")).toBool(),
                                 30000);
        // For 500 ms, no converted page may replace that view.
        QVERIFY(holdsFor([&] { return !host.IsConvertedFeed(); }, 500));
        // The channel title text is still present in the engine's view.
        QVERIFY(programScript(&host, QStringLiteral("document.documentElement.textContent"))
                    .toString()
                    .contains(QStringLiteral("Broken")));
    }

    // Drives the feed button through the real page area and menu: enabling, listing, opening one
    // feed, opening all of them, and Atom announcements.
    void feedButtonListsAndOpensFeeds() {
        test::PageAreaHarness area;
        // The page area makes its pages with the shared real reader, so feeds opened from the menu
        // are converted.
        PageArea *pages = &area.make({.services = {.feedGenerator = &m_reader}, .size = QSize(900, 700)});
        test::PartContext host(area.settings(), *pages, &area.window());
        // The band is added before Created, and the button is later looked up inside this band by
        // name.
        QToolBar *band = host.addBand(QStringLiteral("tlbStandardBtn"));
        CommandRegistry &registry = host.commands();
        FeedWindowPart part;
        // After Created, both commands must be registered and the button must carry its menu.
        part.Created(host.context());
        area.show();

        QAction *feed = registry.Find(QStringLiteral("actOther_RSS"));
        QVERIFY(feed && registry.Find(QStringLiteral("actOther_RSS_OpenAll")));
        auto *button = band->findChild<QToolButton *>(QStringLiteral("ToolBtn_RSS"));
        QVERIFY(button);
        QMenu *menu = button->menu();
        QVERIFY(menu && menu->objectName() == u"pmRSS");
        // With no page open, the button is disabled.
        QVERIFY(!feed->isEnabled());

        // Opens the page that announces two feeds. The button enables once the page's
        // announcements are found.
        pages->OpenPage(url(QStringLiteral("/twofeeds.html")).toString(), true, LoadKind::Navigate, false);
        QTRY_VERIFY_WITH_TIMEOUT(feed->isEnabled(), 60000);
        TkrWebBrowser *announcing = pages->ActivePageBrowser();
        // Zoom 150 marks the announcing page's settings, so later checks can tell whether a new
        // page inherited them.
        announcing->SetZoom(150);
        // Lists the visible menu actions as "text=status tip", or "-" for a separator. Hidden
        // actions are skipped, since the menu keeps actions it does not currently use.
        const auto visibleEntries = [menu] {
            QStringList out;
            for (QAction *a : menu->actions())
                if (a->isVisible())
                    out << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char('=') + a->statusTip());
            return out;
        };
        // Emits aboutToShow directly, so the menu is filled without being shown.
        QMetaObject::invokeMethod(menu, "aboutToShow");
        const QString feed1 = url(QStringLiteral("/feed1.xml")).toString();
        const QString feed2 = url(QStringLiteral("/feed2.rss")).toString();
        // Each entry's status tip holds the feed's address. The open-all entry has an empty tip.
        QCOMPARE(visibleEntries(), (QStringList{QStringLiteral("Feed && One=") + feed1, QStringLiteral("Feed Two=") + feed2,
                                                QStringLiteral("-"), QStringLiteral("Open &All Links=")}));

        // The same page with one feed: one entry shows, the other is hidden.
        QVERIFY(navigateAndWait(*announcing, url(QStringLiteral("/onefeed.html"))));
        // Waits until the new page's announcements are found before the menu is rebuilt.
        QTRY_VERIFY_WITH_TIMEOUT(announcing->FeedFound(), 30000);
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QCOMPARE(visibleEntries(),
                 (QStringList{QStringLiteral("Only=") + feed2, QStringLiteral("-"), QStringLiteral("Open &All Links=")}));
        // Four actions remain: two entries, one of them hidden, the separator and open-all. The
        // unused entry is hidden, not removed.
        QCOMPARE(menu->actions().size(), 4);

        // Choosing the entry opens the feed as a page with the settings of the announcing page.
        menu->actions().first()->trigger();
        // Choosing the entry opened a second page instead of replacing the announcing one.
        QCOMPARE(pages->PageCount(), 2);
        TkrWebBrowser *opened = pages->ActivePageBrowser();
        QVERIFY(opened != announcing);
        // The feed page inherits the announcing page's zoom of 150.
        QCOMPARE(opened->Zoom(), 150);
        QVERIFY(converted(*opened));
        QCOMPARE(pages->pageUrl(pages->ActivePageIndex()), feed2);

        // A page without feeds disables the button; going back to the announcing page enables it.
        QTRY_VERIFY_WITH_TIMEOUT(!feed->isEnabled(), 30000);
        // Making the announcing page active again must enable the button again.
        pages->SetActivePage(pages->IndexOf(announcing));
        QTRY_VERIFY_WITH_TIMEOUT(feed->isEnabled(), 30000);

        // One feed alone: the button opens it with the announcing page's settings.
        pages->SetActivePage(pages->IndexOf(announcing));
        // With only one feed announced, the button opens it directly instead of showing the list.
        QVERIFY(navigateAndWait(*announcing, url(QStringLiteral("/onefeed.html"))));
        QTRY_VERIFY_WITH_TIMEOUT(announcing->FeedFound(), 30000);
        feed->trigger();
        // A third page was opened.
        QCOMPARE(pages->PageCount(), 3);
        QVERIFY(pages->ActivePageBrowser() != announcing && pages->ActivePageBrowser() != opened);
        QCOMPARE(pages->ActivePageBrowser()->Zoom(), 150);
        QCOMPARE(pages->pageUrl(pages->ActivePageIndex()), feed2);

        // Several: opened as a list of addresses, in the page's order.
        QList<TkrWebBrowser *> before;
        // Records the pages that already exist, so the ones open-all creates can be told apart.
        for (int i = 0; i < pages->PageCount(); ++i) before << pages->BrowserAt(i);
        pages->SetActivePage(pages->IndexOf(announcing));
        QVERIFY(navigateAndWait(*announcing, url(QStringLiteral("/twofeeds.html"))));
        QTRY_VERIFY_WITH_TIMEOUT(announcing->FeedFound(), 30000);
        // Run returns whether the command ran. It opens each announced feed.
        QVERIFY(registry.Run(QStringLiteral("actOther_RSS_OpenAll")));
        // 3 pages plus one for each of the two feeds gives 5.
        QCOMPARE(pages->PageCount(), 5);
        QStringList listed;
        for (int i = 0; i < pages->PageCount(); ++i)
            if (!before.contains(pages->BrowserAt(i))) {
                listed << pages->pageUrl(i);
                QCOMPARE(pages->BrowserAt(i)->Zoom(), 100);  // a list does not inherit the announcing page's settings
            }
        // The new pages follow the order of the page's link elements.
        QCOMPARE(listed, (QStringList{feed1, feed2}));

        // Atom feeds are announced and listed beside RSS feeds, in the page's order.
        const QString atom = url(QStringLiteral("/atom.xml")).toString();
        QVERIFY(navigateAndWait(*announcing, url(QStringLiteral("/rss-and-atom.html"))));
        // Waits until the announcements are found before making the page active, so the button's
        // state reflects this page.
        QTRY_VERIFY_WITH_TIMEOUT(announcing->FeedFound(), 30000);
        pages->SetActivePage(pages->IndexOf(announcing));
        QTRY_VERIFY_WITH_TIMEOUT(feed->isEnabled(), 30000);
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QCOMPARE(visibleEntries(), (QStringList{QStringLiteral("Atom news=") + atom, QStringLiteral("Only=") + feed2,
                                                QStringLiteral("-"), QStringLiteral("Open &All Links=")}));
        // A page that announces only an Atom feed enables the button too.
        QVERIFY(navigateAndWait(*announcing, url(QStringLiteral("/nofeed.html"))));
        // The page without feeds must disable the button before the Atom-only page is checked, so
        // the enabling that follows is caused by that page.
        QTRY_VERIFY_WITH_TIMEOUT(!feed->isEnabled(), 30000);
        QVERIFY(navigateAndWait(*announcing, url(QStringLiteral("/atomonly.html"))));
        QTRY_VERIFY_WITH_TIMEOUT(feed->isEnabled(), 30000);
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QCOMPARE(visibleEntries(),
                 (QStringList{QStringLiteral("Atom news=") + atom, QStringLiteral("-"), QStringLiteral("Open &All Links=")}));
        // Opens the Atom feed, which must also be converted.
        menu->actions().first()->trigger();
        QVERIFY(converted(*pages->ActivePageBrowser()));
        QCOMPARE(pages->pageUrl(pages->ActivePageIndex()), atom);

        // Destroys the pages and delivers their pending deferred deletions while the page area,
        // the part and the context still exist.
        pages->DestroyAllPages();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

ONDREL_TEST_MAIN(FeedPagesTest)
#include "tst_feed_pages.moc"
