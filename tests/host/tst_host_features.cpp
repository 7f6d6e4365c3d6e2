// Favicons, feeds, the external object, printing, source, encoding and the user agent of a
// host on the real engine.

#include "HostTestSupport.h"
#include "favorites/FavIconThread.h"
#include "nav/UrlFunctions.h"
#include "host/RenderingPath.h"
#include "host/UserAgent.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestHttpServer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEngineProfile>

#include <algorithm>

using namespace ondrel;
using ondrel::test::CannedResponse;
using ondrel::test::LoggedRequest;
using ondrel::test::navigateAndWait;
using ondrel::test::pageScript;
using ondrel::test::programScript;
using ondrel::test::TestHttpServer;

namespace {

const char kFeedXml[] =
    "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Fixture feed</title>"
    "<item><title>First item</title><link>http://example.invalid/1</link></item></channel></rss>";

// The XML text handed to the feed reader without the declaration of the engine's character set
// in front of it (empty when there is no such declaration).
QString documentOf(const QString &text) {
    // Anchored at the start, so it matches only a declaration that opens the text and carries an
    // encoding attribute. For example, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss>" yields
    // "<rss>". The fixture's own bare "<?xml version=\"1.0\"?>" does not match and yields an empty
    // string. The tests therefore pass only when the host hands over text that begins with such a
    // declaration.
    static const QRegularExpression declaration(QStringLiteral("^<\\?xml version=\"1\\.0\" encoding=\"[A-Za-z0-9._:-]+\"\\?>"));
    const QRegularExpressionMatch match = declaration.match(text);
    // capturedLength() with no argument is the length of the whole match, so mid() cuts off
    // exactly the declaration and nothing of the document after it.
    return match.hasMatch() ? text.mid(match.capturedLength()) : QString();
}

// Records every text and mode it is given, so tests can count calls and see what the host passed.
// Only texts containing "<rss" get a page; for anything else it returns false and leaves page
// untouched, which otherXmlStaysAsItIs relies on.
class FakeFeedGenerator : public FeedPageGenerator {
public:
    bool GenerateFeedPage(const QString &text, int mode, QString &page) override {
        texts << text;
        modes << mode;
        if (!text.contains(QStringLiteral("<rss"))) return false;
        // The paragraph with id 'generated' is what the tests read back; it says "has item" only
        // when the feed text still holds kFeedXml's "First item".
        page = QStringLiteral("<html><head><title>Generated</title></head><body><p id='generated'>%1</p></body></html>")
                   .arg(text.contains(QStringLiteral("First item")) ? QStringLiteral("has item") : QStringLiteral("no item"));
        return true;
    }
    QStringList texts;
    QList<int> modes;
};

// Records each command name and keeps only the last argument list. It answers 7 to "gettabcount"
// and an invalid QVariant to any other name; external.html turns that 7 into its title.
class RecordingHandler : public ExternalCommandHandler {
public:
    QVariant Invoke(TZTCustomWB *, const QString &name, const QVariantList &args) override {
        calls << name;
        lastArgs = args;
        return name == u"gettabcount" ? QVariant(7) : QVariant();
    }
    QStringList calls;
    QVariantList lastArgs;
};

}  // namespace

// One TestHttpServer serves every test, with pages registered once in initTestCase. Each test
// builds its own host, and cleanup runs after each test.
class HostFeaturesTest : public QObject {
    Q_OBJECT
private:
    TestHttpServer m_server;
    QUrl url(const QString &path) const { return m_server.url(path); }

    // The starter forwards only the icon address and the target to TkrFaviconThread::Start and
    // ignores the second argument. Tests that look at favicons install it before navigating.
    static void useFetcher(TZTAdvBrowser &host) {
        host.SetFavIconFetchStarter(
            [](const QString &address, const QString &, QObject *target) { TkrFaviconThread::Start(address, target); });
    }

private Q_SLOTS:
    // Both the llvmpipe row and the AMD row contain "LLVM 15.0.6". Matching on "LLVM" alone would
    // wrongly mark the hardware AMD renderer as software.
    void softwareRenderersAreKnownByName_data() {
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
        QTest::newRow("softpipe") << QByteArray("softpipe") << true;
        QTest::newRow("swrast") << QByteArray("Mesa X11 swrast") << true;
        QTest::newRow("SwiftShader") << QByteArray("Google SwiftShader") << true;
        QTest::newRow("Intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
        QTest::newRow("AMD") << QByteArray("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)") << false;
        QTest::newRow("NVIDIA") << QByteArray("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2") << false;
    }
    void softwareRenderersAreKnownByName() {
        QFETCH(QByteArray, renderer);
        QFETCH(bool, software);
        QCOMPARE(ondrel::IsSoftwareRenderer(renderer), software);
    }

    // listen() must succeed before any url() call is meaningful. Everything registered here stays
    // for the whole run, which is why later tests can reuse /nofeed.html or /print.html.
    void initTestCase() {
        QVERIFY(m_server.listen());
        TkrFaviconThread::SetCacheFolder(QDir::homePath() + QStringLiteral("/favicons"));
        // The page has both a plain 'icon' link and an upper-case 'SHORTCUT ICON' link with a
        // relative href. shortcutIconIsFetched expects the shortcut one, resolved to /icons/s.png.
        m_server.setPage(QStringLiteral("/shortcut.html"),
                         "<html><head><title>Shortcut</title><link rel='icon' href='/plain-icon.png'>"
                         "<link rel='SHORTCUT ICON' href='icons/s.png'></head><body></body></html>");
        m_server.setPage(
            QStringLiteral("/iconrel.html"),
            "<html><head><title>Icon rel</title><link rel='icon' href='/plain-icon.png'></head><body></body></html>");
        m_server.setPage(
            QStringLiteral("/slowicon.html"),
            "<html><head><title>Slow icon</title><link rel='shortcut icon' href='/slow.png'></head><body></body></html>");
        // Each icon is a solid 16x16 image of its own colour, so sampling pixel (8,8) tells the
        // tests which one is shown. Red is /icons/s.png, blue /favicon.ico, black /plain-icon.png,
        // green /slow.png.
        m_server.setResponse(QStringLiteral("/icons/s.png"), {200, "image/png", ondrel::test::solidImageBytes(16, Qt::red)});
        m_server.setResponse(QStringLiteral("/favicon.ico"), {200, "image/png", ondrel::test::solidImageBytes(16, Qt::blue)});
        m_server.setResponse(QStringLiteral("/plain-icon.png"), {200, "image/png", ondrel::test::solidImageBytes(16, Qt::black)});
        // Unlike the other icons, this response has a fourth field of 2000. staleReplyIsIgnored
        // counts on slow.png still being on its way when the page moves on.
        m_server.setResponse(QStringLiteral("/slow.png"), {200, "image/png", ondrel::test::solidImageBytes(16, Qt::green), 2000});
        // Four alternate links, of which feedDiscoveryAndLinks expects three. The link without
        // href is dropped, the upper-case type still counts, the relative href is resolved against
        // the page, and the untitled link takes its href as written for a title.
        m_server.setPage(QStringLiteral("/withfeed.html"),
                         "<html><head><title>With feed</title>"
                         "<link rel='alternate' type='application/atom+xml' title='Atom' href='/atom.xml'>"
                         "<link rel='alternate' type='APPLICATION/RSS+XML' title='News' href='feeds/news.xml'>"
                         "<link rel='alternate' type='application/rss+xml' href='/untitled.xml'>"
                         "<link rel='alternate' type='application/rss+xml' title='No href'>"
                         "</head><body></body></html>");
        m_server.setPage(QStringLiteral("/nofeed.html"), "<html><head><title>No feed</title></head><body></body></html>");
        m_server.setResponse(QStringLiteral("/feed.xml"), {200, "text/xml", kFeedXml});
        m_server.setResponse(QStringLiteral("/feed.rss"), {200, "application/rss+xml", kFeedXml});
        // Well-formed XML but not RSS, so the fake generator refuses it.
        m_server.setResponse(QStringLiteral("/other.xml"), {200, "text/xml", "<?xml version=\"1.0\"?><note>hi</note>"});
        // ask() dispatches 'ondrel-external' with a JSON detail of id, name and args. The result
        // listener writes "result <id> <result>" into the title, so id 3 answered with 7 becomes
        // "result 3 7".
        m_server.setPage(QStringLiteral("/external.html"),
                         "<html><head><title>External</title><script>"
                         "document.addEventListener('ondrel-external-result', function(e) {"
                         "  var r = JSON.parse(e.detail); document.title = 'result ' + r.id + ' ' + r.result; });"
                         "function ask() { document.dispatchEvent(new CustomEvent('ondrel-external',"
                         "  { detail: JSON.stringify({ id: 3, name: 'gettabcount', args: ['ID_X', 2] }) })); }"
                         "</script></head><body></body></html>");
        // Served as text/html with no charset in the header or the markup. The body holds the
        // UTF-8 bytes of "grün", which charsetChoiceReloadsPage reads under different encodings.
        m_server.setResponse(QStringLiteral("/utf8.html"),
                             {200, "text/html", "<html><head><title>Bytes</title></head><body>gr\xC3\xBCn</body></html>"});
        m_server.setPage(QStringLiteral("/print.html"),
                         "<html><head><title>Print</title></head><body><h1>Printed page</h1></body></html>");
    }

    // Each test must leave no favicon thread running within 30000. Otherwise a late reply or cache
    // write from one test could reach the next.
    void cleanup() { QVERIFY(TkrFaviconThread::StopAll(30000)); }
    void shortcutIconIsFetched() {
        TkrWebBrowser host;
        useFetcher(host);
        QList<QIcon> icons;
        host.OnFavIconChanged = [&](TZTAdvBrowser *, const QIcon &icon) { icons << icon; };
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/shortcut.html"))));
        // The title may bring the site's icon first; the completed document's own icon follows.
        QTRY_COMPARE_WITH_TIMEOUT(host.FavIconURL(), url(QStringLiteral("/icons/s.png")).toString(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(
            !host.FavIcon().isNull() && host.FavIcon().pixmap(16, 16).toImage().pixel(8, 8) == QColor(Qt::red).rgb(), 30000);
        // The last change event must carry a real icon, not a cleared one.
        QVERIFY(!icons.last().isNull());
    }

    // The icon today's pages announce ("icon", without the old "shortcut") is the page's own,
    // not the site's /favicon.ico.
    void iconRelIsThePagesOwnIcon() {
        TkrWebBrowser host;
        useFetcher(host);
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/iconrel.html"))));
        QTRY_COMPARE_WITH_TIMEOUT(host.FavIconURL(), url(QStringLiteral("/plain-icon.png")).toString(), 30000);
        // The site's icon may show until the page's own has been fetched.
        QTRY_COMPARE_WITH_TIMEOUT(host.FavIcon().pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::black).rgb(), 30000);
    }

    void staleReplyIsIgnored() {
        TkrWebBrowser host;
        useFetcher(host);
        QStringList addressesAtEvent;
        host.OnFavIconChanged = [&](TZTAdvBrowser *wb, const QIcon &) { addressesAtEvent << wb->FavIconURL(); };
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/slowicon.html"))));
        // The engine asks for the page's icon itself too: the host's own choice comes with the document's reading.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/slow.png")), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(host.FavIconURL(), url(QStringLiteral("/slow.png")).toString(), 30000);
        // The page moves on while the slow icon is still on its way.
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/shortcut.html"))));
        QTRY_COMPARE_WITH_TIMEOUT(host.FavIconURL(), url(QStringLiteral("/icons/s.png")).toString(), 30000);
        // Once no fetch thread is running, the slow reply has arrived or been dropped.
        // processEvents then delivers anything still queued before the assertions.
        QTRY_COMPARE_WITH_TIMEOUT(TkrFaviconThread::Running(), 0, 30000);
        QCoreApplication::processEvents();
        QVERIFY(!addressesAtEvent.isEmpty());
        // The host never raised a change event while slow.png was its current address, so the
        // green icon was never shown.
        QVERIFY(!addressesAtEvent.contains(url(QStringLiteral("/slow.png")).toString()));
        QCOMPARE(host.FavIcon().pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb());

        // A reply for another address, delivered directly, changes nothing either.
        const int events = int(addressesAtEvent.size());
        QImage green(16, 16, QImage::Format_ARGB32);
        green.fill(Qt::green);
        // The reply's address no longer matches FavIconURL(), which is /icons/s.png. So neither
        // the event count nor the red pixel may change.
        host.FavIconReply(green, url(QStringLiteral("/slow.png")).toString());
        QCOMPARE(addressesAtEvent.size(), events);
        QCOMPARE(host.FavIcon().pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb());
    }

    void nonWebPageDropsIcon() {
        TkrWebBrowser host;
        useFetcher(host);
        QList<QIcon> icons;
        host.OnFavIconChanged = [&](TZTAdvBrowser *, const QIcon &icon) { icons << icon; };
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/shortcut.html"))));
        QTRY_VERIFY_WITH_TIMEOUT(!host.FavIcon().isNull(), 30000);
        // A local file under the home folder is not a web page, so the host must clear both the
        // icon and its address.
        const QString file = QDir::homePath() + QStringLiteral("/local.html");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html><head><title>Local</title></head><body>local</body></html>");
        f.close();
        QVERIFY(navigateAndWait(host, QUrl::fromLocalFile(file)));
        QTRY_VERIFY_WITH_TIMEOUT(host.FavIcon().isNull(), 30000);
        QVERIFY(host.FavIconURL().isEmpty());
        // The clearing is also announced, with a null icon as the last event.
        QVERIFY(icons.last().isNull());
    }

    void feedDiscoveryAndLinks() {
        TkrWebBrowser host;
        QList<bool> found;
        host.OnRSSFeedDiscovery = [&](TZTAdvBrowser *, bool f) { found << f; };
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/withfeed.html"))));
        QTRY_VERIFY_WITH_TIMEOUT(host.FeedFound(), 30000);
        // The discovery callback fires with false first and then true once the feed links are
        // seen. After /nofeed.html one more false makes three calls.
        QCOMPARE(found, (QList<bool>{false, true}));
        QList<TRSSItem> items;
        // Atom and RSS feeds alike, in the document's order.
        QCOMPARE(host.GetFeedLinks(items), 3);
        QCOMPARE(items.at(0), (TRSSItem{QStringLiteral("Atom"), url(QStringLiteral("/atom.xml")).toString()}));
        QCOMPARE(items.at(1), (TRSSItem{QStringLiteral("News"), url(QStringLiteral("/feeds/news.xml")).toString()}));
        QCOMPARE(items.at(2), (TRSSItem{QStringLiteral("/untitled.xml"), url(QStringLiteral("/untitled.xml")).toString()}));

        QVERIFY(navigateAndWait(host, url(QStringLiteral("/nofeed.html"))));
        QTRY_COMPARE_WITH_TIMEOUT(found.size(), 3, 30000);
        QCOMPARE(found.last(), false);
        QVERIFY(!host.FeedFound());
        QList<TRSSItem> none;
        // Retried because the link list may empty later than FeedFound() turns false.
        QTRY_COMPARE_WITH_TIMEOUT(host.GetFeedLinks(none), 0, 30000);
    }

    // Both rows carry the same kFeedXml, once as text/xml and once as application/rss+xml.
    void rawFeedShownAsPage_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("xml tree view") << "/feed.xml";
        QTest::newRow("plain text view") << "/feed.rss";
    }
    void rawFeedShownAsPage() {
        QFETCH(QString, path);
        FakeFeedGenerator generator;
        TkrWebBrowser host;
        host.SetFeedPageGenerator(&generator);
        QVERIFY(navigateAndWait(host, url(path)));
        QTRY_VERIFY_WITH_TIMEOUT(host.IsConvertedFeed(), 30000);
        // The host passes 4 as the mode for both rows.
        QCOMPARE(generator.modes.first(), 4);
        // The engine's text reaches the generator behind a declaration naming its character set,
        // with the RSS root right after it.
        QVERIFY(documentOf(generator.texts.first()).startsWith(QStringLiteral("<rss")));
        QTRY_COMPARE_WITH_TIMEOUT(
            programScript(host, QStringLiteral("var g = document.getElementById('generated'); g ? g.textContent : ''"))
                .toString(),
            QStringLiteral("has item"), 30000);

        // Refreshing loads the feed again and shows the generated page, not the raw XML.
        m_server.clearLog();
        host.Refresh();
        // QUrl(path).path() turns "/feed.xml" into the server's key. Exactly one request means the
        // refresh fetched the feed once.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount(QUrl(path).path()), 1, 30000);
        // A second call to the generator shows the refreshed XML was converted again, not shown
        // raw.
        QTRY_COMPARE_WITH_TIMEOUT(generator.texts.size(), 2, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(
            programScript(host, QStringLiteral("var g = document.getElementById('generated'); g ? g.textContent : ''"))
                .toString(),
            QStringLiteral("has item"), 30000);
        QVERIFY(host.IsConvertedFeed());
    }

    void otherXmlStaysAsItIs() {
        FakeFeedGenerator generator;
        TkrWebBrowser host;
        host.SetFeedPageGenerator(&generator);
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/other.xml"))));
        // The generator is still consulted once for XML that is not a feed; its false answer
        // leaves the page as loaded.
        QTRY_COMPARE_WITH_TIMEOUT(generator.texts.size(), 1, 30000);
        QVERIFY(!host.IsConvertedFeed());
        // The fixture's bare declaration is gone and the host's own declaration stands in front of
        // the document, so only "<note>hi</note>" remains.
        QCOMPARE(documentOf(generator.texts.first()), QStringLiteral("<note>hi</note>"));
        QVERIFY(pageScript(host, QStringLiteral("document.getElementById('generated') === null")).toBool());
    }

    void externalObjectAnswersThroughHandler() {
        RecordingHandler handler;
        TkrWebBrowser host;
        host.SetExternalCommandHandler(&handler);
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/external.html"))));
        // The page's own world sees neither the channel nor the object.
        QCOMPARE(pageScript(host, QStringLiteral("typeof qt + ' ' + typeof QWebChannel")).toString(),
                 QStringLiteral("undefined undefined"));
        // ask() is sent again on every retry, because the bridge may not yet be listening when the
        // first event is dispatched.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     pageScript(host, QStringLiteral("ask(); true"));
                                     return host.LastTitle() == u"result 3 7";
                                 }()),
                                 30000);
        QCOMPARE(handler.calls.first(), QStringLiteral("gettabcount"));
        // Arguments arrive as JSON values, so the page's number 2 compares equal to the int 2.
        QCOMPARE(handler.lastArgs, (QVariantList{QStringLiteral("ID_X"), 2}));
    }

    void printsToPdf() {
        TkrWebBrowser host;
        host.resize(800, 600);
        host.show();
        // The host is shown at 800x600 before printing; the PDF goes to a file under the home
        // folder.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString file = QDir::homePath() + QStringLiteral("/page.pdf");
        printer.setOutputFileName(file);
        // PrintPage() reports false while no document is loaded and true once /print.html is.
        QVERIFY(!host.PrintPage(&printer));  // no document yet
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/print.html"))));
        QVERIFY(host.PrintPage(&printer));
        QFile pdf(file);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        // "%PDF" is the PDF file header; more than 1000 bytes shows a page was actually rendered
        // into it.
        QVERIFY(bytes.startsWith("%PDF"));
        QVERIFY(bytes.size() > 1000);
    }

    void printPreviewRendersPages() {
        TkrWebBrowser host;
        host.resize(800, 600);
        host.show();
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/print.html"))));
        int pages = -1;
        QString dialogClass;
        QElapsedTimer waited;
        waited.start();
        QTimer poll;
        // PrintPreview() does not return while its dialog is open, so this timer runs inside that
        // dialog's event loop. It records the dialog's class, reads the preview widget's page
        // count, and closes the dialog once pages appear or 60000 ms pass. The assertions after
        // the call only run once it has returned.
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            dialogClass = QString::fromLatin1(dialog->metaObject()->className());
            auto *preview = dialog->findChild<QPrintPreviewWidget *>();
            if (preview && preview->pageCount() > 0) pages = preview->pageCount();
            if (pages > 0 || waited.elapsed() > 60000) dialog->close();
        });
        poll.start(100);
        host.PrintPreview();
        QCOMPARE(dialogClass, QStringLiteral("QPrintPreviewDialog"));
        QCOMPARE(pages, 1);
    }

    void viewSourceOpensSourceWindow() {
        TkrWebBrowser host;
        std::unique_ptr<TkrWebBrowser> source;
        // The host asks for the source window through OnNewWindow3. The handler creates it and
        // points openIn at its engine, which must happen during ViewSource(), since source is
        // checked right after.
        host.OnNewWindow3 = [&](TZTBaseWB *, NewWindowEvent &e) {
            source = std::make_unique<TkrWebBrowser>();
            e.openIn = source->Engine();
        };
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/print.html"))));
        host.ViewSource();
        QVERIFY(source != nullptr);
        // The source view shows the markup as text, so the h1 tags appear in innerText literally.
        QTRY_VERIFY_WITH_TIMEOUT(pageScript(*source, QStringLiteral("document.body.innerText"))
                                     .toString()
                                     .contains(QStringLiteral("<h1>Printed page</h1>")),
                                 30000);
    }

    void charsetChoiceReloadsPage() {
        TkrWebBrowser host;
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/utf8.html"))));
        const QString bodyText = QStringLiteral("document.characterSet + ' ' + document.body.textContent");
        // Without any declared charset the engine reads the page as windows-1252.
        QTRY_COMPARE_WITH_TIMEOUT(host.DocumentCharset(), QStringLiteral("windows-1252"), 30000);
        // Each SetCharset() reloads the page. The script's character set and body text show which
        // decoding the new load used.
        host.SetCharset(QStringLiteral("utf-8"));
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(host, bodyText).toString(), QString::fromUtf8("UTF-8 gr\xC3\xBCn"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(host.DocumentCharset(), QStringLiteral("UTF-8"), 30000);
        host.SetCharset(QStringLiteral("gb2312"));
        // Asking for gb2312 makes the engine report GBK, so only the first three characters are
        // compared.
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(host, bodyText).toString().left(3), QStringLiteral("GBK"), 30000);
        host.SetCharset(QStringLiteral("_autodetect_all"));
        // With autodetection the bytes C3 BC fall back to windows-1252 and become two characters,
        // U+00C3 and U+00BC. Those are exactly what fromUtf8 of "\xC3\x83\xC2\xBC" yields.
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(host, bodyText).toString(), QString::fromUtf8("windows-1252 gr\xC3\x83\xC2\xBCn"),
                                  30000);
    }

    // A visited web page is in the engine's disk cache, so it counts as available offline; an
    // address never loaded does not; other schemes always do.
    void visitedPageIsAvailableOffline() {
        // Cache-Control max-age=3600 lets the engine keep the page in its disk cache. Asking with
        // the fragment "#part" shows the fragment plays no part in the lookup.
        m_server.setResponse(QStringLiteral("/cached.html"),
                             {200, "text/html", "<title>Cached</title>", 0, {{"Cache-Control", "max-age=3600"}}});
        const QString cached = url(QStringLiteral("/cached.html#part")).toString();
        // Checked before any load, so the later true comes from this test's own visit.
        QVERIFY(!ondrel::IsAvailableOffline(cached));
        TkrWebBrowser host;
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/cached.html"))));
        QTRY_VERIFY_WITH_TIMEOUT(ondrel::IsAvailableOffline(cached), 20000);
        QVERIFY(!ondrel::IsAvailableOffline(url(QStringLiteral("/never-loaded.html")).toString()));
        QVERIFY(ondrel::IsAvailableOffline(QStringLiteral("file:///tmp/x")));
        QVERIFY(ondrel::IsAvailableOffline(QStringLiteral("about:blank")));
        // file and about addresses count as available, but ftp does not.
        QVERIFY(!ondrel::IsAvailableOffline(QStringLiteral("ftp://example.org/file")));
    }

    void userAgentCarriesProductToken() {
        // A named profile, separate from the one the other tests' hosts use.
        QWebEngineProfile profile(QStringLiteral("ua-test"));
        ApplyUserAgent(&profile, true);
        // Applying twice must still leave a single product token in the agent string.
        ApplyUserAgent(&profile, true);  // only once
        QCOMPARE(profile.httpUserAgent().count(QStringLiteral("Ondrel 3.0.5")), 1);
        // The token sits last inside the parenthesised part, right before ")".
        QVERIFY(profile.httpUserAgent().contains(QStringLiteral("; Ondrel 3.0.5)")));
        TkrWebBrowser host(nullptr, nullptr, &profile);
        m_server.clearLog();
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/nofeed.html"))));
        // Only this page's own request: a late request of an earlier test's page may come first.
        const QList<LoggedRequest> requests = m_server.requests();
        const auto page = std::find_if(requests.cbegin(), requests.cend(),
                                       [](const LoggedRequest &r) { return r.path == QLatin1String("/nofeed.html"); });
        QVERIFY(page != requests.cend());
        // The logged header names are looked up in lower case.
        QVERIFY(page->headers.value("user-agent").contains("; Ondrel 3.0.5)"));
    }
};

// The .moc include after this line is needed because HostFeaturesTest, with Q_OBJECT, is declared
// in this .cpp.
ONDREL_TEST_MAIN(HostFeaturesTest)
#include "tst_host_features.moc"
