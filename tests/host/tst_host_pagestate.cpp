// Page state, history rebuilt by streaming, zoom and automatic refresh on the real engine.

#include "HostTestSupport.h"
#include "host/HistoryStream.h"
#include "host/PageState.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QDataStream>
#include <QWebEngineHistory>

#include <cstring>

using namespace ondrel;
using ondrel::test::navigateAndWait;
using ondrel::test::pageScript;
using ondrel::test::TestHttpServer;
using ondrel::test::waitTopComplete;

namespace {

// Gives /p1.html to /p5.html, the pages initTestCase serves.
QString pagePath(int i) { return QStringLiteral("/p%1.html").arg(i); }

// Reads the String16 that a pointer field of the page-state blob refers to.
QString string16At(const QByteArray &mojo, qsizetype pointerAt) {
    // Each pointer holds an offset relative to its own position. The first leads to a struct whose
    // field at +8 is a second relative pointer to the array; the array's element count sits at +4
    // and its UTF-16 units start at +8.
    quint64 offset = 0;
    std::memcpy(&offset, mojo.constData() + pointerAt, 8);
    const qsizetype structAt = pointerAt + qsizetype(offset);
    std::memcpy(&offset, mojo.constData() + structAt + 8, 8);
    const qsizetype arrayAt = structAt + 8 + qsizetype(offset);
    quint32 count = 0;
    std::memcpy(&count, mojo.constData() + arrayAt + 4, 4);
    return QString(reinterpret_cast<const QChar *>(mojo.constData() + arrayAt + 8), count);
}

// Reads eight bytes at the given offset in the host's byte order. memcpy is used because the
// offset need not be aligned.
qint64 int64At(const QByteArray &mojo, qsizetype at) {
    qint64 v = 0;
    std::memcpy(&v, mojo.constData() + at, 8);
    return v;
}

}  // namespace

// Uses one local server that serves five numbered pages and a refresh page. Each test makes its
// own TkrWebBrowser, so history and zoom do not carry over between tests.
class HostPageStateTest : public QObject {
    Q_OBJECT
private:
    TestHttpServer m_server;
    QUrl url(const QString &path) const { return m_server.url(path); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        for (int i = 1; i <= 5; ++i)
            m_server.setPage(pagePath(i),
                             QStringLiteral("<html><head><title>Page %1</title></head><body>%1</body></html>").arg(i).toUtf8());
        m_server.setPage(QStringLiteral("/refresh.html"), "<html><head><title>R</title></head><body>r</body></html>");
    }

    void builtBlobMatchesEngineBlob() {
        // Streams the engine's own history for one page. PageStateBlob, given the identifiers read
        // back out of that blob, must reproduce it byte for byte.
        QVERIFY(QtWebEngine::HistoryStreamingAvailable());
        TkrWebBrowser host;
        QVERIFY(navigateAndWait(host, url(pagePath(1))));
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << *qobject_cast<QtWebEngine *>(host.Engine())->page()->history();

        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_6_4);
        qint32 format, count, current;
        in >> format >> count >> current;
        QCOMPARE(format, HistoryStream::kStreamFormat);
        QCOMPARE(count, 1);
        QByteArray entryUrl, blob;
        QString title;
        in >> entryUrl >> title >> blob;
        QCOMPARE(QString::fromUtf8(entryUrl), url(pagePath(1)).toString());

        // The first 12 bytes of the blob are skipped, and the identifiers are read at fixed
        // offsets in the rest.
        const QByteArray mojo = blob.mid(12);
        HistoryStream::BlobIds ids;
        ids.itemSequence = int64At(mojo, 32 + 64);
        ids.documentSequence = int64At(mojo, 32 + 72);
        ids.navigationKey = string16At(mojo, 32 + 104);
        ids.navigationId = string16At(mojo, 32 + 112);
        QCOMPARE(ids.navigationKey.size(), 36);
        const qsizetype viewState = 32 + 56 + qsizetype(int64At(mojo, 32 + 56));
        std::memcpy(&ids.pageScale, mojo.constData() + viewState + 24, 8);  // 0 or 1, as the page was shown
        const QByteArray built = HistoryStream::PageStateBlob(url(pagePath(1)).toString(), ids);
        // Counts the common prefix so a mismatch reports its offset, with 16 bytes before it and
        // 32 from it, in hex from both blobs.
        qsizetype firstDifference = 0;
        while (firstDifference < qMin(built.size(), blob.size()) && built[firstDifference] == blob[firstDifference])
            ++firstDifference;
        QCOMPARE(built.size(), blob.size());
        QVERIFY2(firstDifference == blob.size(),
                 qPrintable(QStringLiteral("at %1: built %2 engine %3")
                                .arg(firstDifference)
                                .arg(QString::fromLatin1(built.mid(firstDifference - 16, 48).toHex(' ')),
                                     QString::fromLatin1(blob.mid(firstDifference - 16, 48).toHex(' ')))));
    }

    // After four pages and one step back, page 3 is current. Back lists page 2 then page 1,
    // nearest first, and forward holds page 4. The download number is 0x10 | 0x20 | 0x100 = 304.
    void pageStateRoundTripWithHistory() {
        TkrWebBrowser first;
        for (int i = 1; i <= 4; ++i) QVERIFY(navigateAndWait(first, url(pagePath(i))));
        QSignalSpy back(first.Engine(), &WebEngine::DocumentComplete);
        QVERIFY(first.TravelBy(-1));
        QVERIFY(waitTopComplete(first));
        QTRY_COMPARE_WITH_TIMEOUT(first.LastTitle(), QStringLiteral("Page 3"), 20000);
        first.SetZoom(150);
        first.SetDownloadOptions({DL_DLIMAGES, DL_VIDEOS, DL_NO_JAVA});
        first.SetAutoRefreshInterval(600000);

        bool ok = false;
        const QString saved = first.SavePageState(&ok);
        QVERIFY(ok);
        // %2 to %5 take the addresses of pages 1 to 4 in order, so %4, the current entry, is page
        // 3.
        const QString expected = QStringLiteral(
                                     "<urlItem><Options Download=\"%1\" Zoom=\"150\" AutoRefresh=\"600000\"/>"
                                     "<url URL=\"%4\" title=\"Page 3\"/>"
                                     "<urlBack><url URL=\"%3\" title=\"Page 2\"/><url URL=\"%2\" title=\"Page 1\"/></urlBack>"
                                     "<urlForward><url URL=\"%5\" title=\"Page 4\"/></urlForward></urlItem>")
                                     .arg(0x10 | 0x20 | 0x100)
                                     .arg(url(pagePath(1)).toString(), url(pagePath(2)).toString(), url(pagePath(3)).toString(),
                                          url(pagePath(4)).toString());
        QCOMPARE(saved, expected);

        // Clearing the log makes the request list below show only what the second browser fetched.
        m_server.clearLog();
        TkrWebBrowser second;
        second.resize(400, 300);
        second.show();
        QSignalSpy done(second.Engine(), &WebEngine::DocumentComplete);
        QVERIFY(second.OpenPageState(saved));
        QVERIFY(waitTopComplete(second));
        QTRY_COMPARE_WITH_TIMEOUT(second.LastTitle(), QStringLiteral("Page 3"), 20000);
        // Only the current entry was fetched (the engine may also ask for the site's icon).
        QStringList pages;
        for (const auto &r : m_server.requests())
            if (r.path != u"/favicon.ico") pages << r.path;
        QCOMPARE(pages, QStringList{pagePath(3)});
        QCOMPARE(second.Zoom(), 150);
        QCOMPARE(second.DownloadOptions(), first.DownloadOptions());
        QCOMPARE(second.AutoRefreshInterval(), 600000);
        // The restored history must match entry for entry. A device pixel ratio of 1.5 shows that
        // the zoom of 150 reached the page.
        QCOMPARE(second.Engine()->BackEntries(), first.Engine()->BackEntries());
        QCOMPARE(second.Engine()->ForwardEntries(), first.Engine()->ForwardEntries());
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(second, QStringLiteral("window.devicePixelRatio")).toDouble(), 1.5, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(second.CanGoBack() && second.CanGoForward(), 20000);
        // Saving at once gives back exactly the text that was opened.
        QCOMPARE(second.SavePageState(), saved);

        // Travelling back has to fetch page 2 from the server, because only page 3 was fetched
        // while restoring.
        QVERIFY(second.TravelBack());
        QTRY_COMPARE_WITH_TIMEOUT(second.LastTitle(), QStringLiteral("Page 2"), 20000);
        // The state saved before follows the page.
        QTRY_COMPARE_WITH_TIMEOUT(ReadPageState(second.SavePageState())->current.title, QStringLiteral("Page 2"), 20000);
        QCOMPARE(second.LocationURL(), url(pagePath(2)).toString());
        QVERIFY(m_server.wasRequested(pagePath(2)));
        QVERIFY(second.TravelToStart());
        QTRY_COMPARE_WITH_TIMEOUT(second.LastTitle(), QStringLiteral("Page 1"), 20000);
        // All four restored entries are in the page's own history.
        QCOMPARE(pageScript(second, QStringLiteral("history.length")).toInt(), 4);
    }

    // Page 5, loaded first, must not survive. After OpenPageState the back list holds only page 1
    // and forward is empty.
    void openPageStateReplacesExistingHistory() {
        TkrWebBrowser host;
        QVERIFY(navigateAndWait(host, url(pagePath(5))));
        const QString state =
            QStringLiteral(
                "<urlItem><url URL=\"%1\" title=\"\"/><urlBack><url URL=\"%2\" title=\"\"/></urlBack><urlForward/></urlItem>")
                .arg(url(pagePath(2)).toString(), url(pagePath(1)).toString());
        QSignalSpy done(host.Engine(), &WebEngine::DocumentComplete);
        QVERIFY(host.OpenPageState(state));
        QCOMPARE(host.CurrentURL(), url(pagePath(2)).toString());  // known at once
        QVERIFY(waitTopComplete(host));
        QTRY_COMPARE_WITH_TIMEOUT(host.LastTitle(), QStringLiteral("Page 2"), 20000);
        const QList<TravelEntry> back = host.Engine()->BackEntries();
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.first().url, url(pagePath(1)).toString());
        QCOMPARE(back.first().title, url(pagePath(1)).toString());  // an empty title became the address
        QVERIFY(host.Engine()->ForwardEntries().isEmpty());
    }

    // InheritFrom passes the opener's zoom to the child, which applies it to later pages too. A
    // separate browser on another page of the same server stays at 1.0.
    void zoomInheritedAndKeptPerPage() {
        TkrWebBrowser opener;
        opener.show();
        QVERIFY(navigateAndWait(opener, url(pagePath(1))));
        opener.SetZoom(150);
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(opener, QStringLiteral("window.devicePixelRatio")).toDouble(), 1.5, 20000);

        TkrWebBrowser child;
        child.show();
        child.InheritFrom(opener, true);
        QCOMPARE(child.Zoom(), 150);
        QVERIFY(navigateAndWait(child, url(pagePath(2))));
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(child, QStringLiteral("window.devicePixelRatio")).toDouble(), 1.5, 20000);

        // Another page of the same site keeps its own zoom.
        TkrWebBrowser other;
        other.show();
        QVERIFY(navigateAndWait(other, url(pagePath(3))));
        QCOMPARE(pageScript(other, QStringLiteral("window.devicePixelRatio")).toDouble(), 1.0);
        QCOMPARE(pageScript(opener, QStringLiteral("window.devicePixelRatio")).toDouble(), 1.5);

        // Zoom is re-applied after each completion.
        QVERIFY(navigateAndWait(child, url(pagePath(4))));
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(child, QStringLiteral("window.devicePixelRatio")).toDouble(), 1.5, 20000);
    }

    // At the clamped ends the zoom shows as the body's CSS zoom: 1000 gives "10" and 10 gives
    // "0.1". At 200 that CSS zoom is cleared and the page sees a device pixel ratio of 2.0.
    void zoomBeyondEngineRange() {
        TkrWebBrowser host;
        QVERIFY(navigateAndWait(host, url(pagePath(1))));
        host.SetZoom(5000);
        QCOMPARE(host.Zoom(), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(host, QStringLiteral("document.body.style.zoom")).toString(), QStringLiteral("10"),
                                  20000);
        host.SetZoom(5);
        QCOMPARE(host.Zoom(), 10);
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(host, QStringLiteral("document.body.style.zoom")).toString(), QStringLiteral("0.1"),
                                  20000);
        host.SetZoom(200);
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(host, QStringLiteral("document.body.style.zoom")).toString(), QString(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(host, QStringLiteral("window.devicePixelRatio")).toDouble(), 2.0, 20000);
    }

    // The log is cleared after the first load, so only refresh requests are counted. 100 ms is
    // raised to the 500 ms floor, and the elapsed check allows 50 ms of slack.
    void autoRefreshFloor() {
        TkrWebBrowser host;
        QVERIFY(navigateAndWait(host, url(QStringLiteral("/refresh.html"))));
        m_server.clearLog();
        QSignalSpy done(host.Engine(), &WebEngine::DocumentComplete);
        QElapsedTimer timer;
        timer.start();
        host.SetAutoRefreshInterval(100);
        QCOMPARE(host.AutoRefreshInterval(), 500);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount(QStringLiteral("/refresh.html")) >= 2, 30000);
        // Two refreshes need at least two full periods of the 500 ms floor.
        QVERIFY2(timer.elapsed() >= 2 * 500 - 50, qPrintable(QString::number(timer.elapsed())));
        // 0 is taken as it is, not raised to the floor.
        host.SetAutoRefreshInterval(0);
        QCOMPARE(host.AutoRefreshInterval(), 0);
    }
};

ONDREL_TEST_MAIN(HostPageStateTest)
#include "tst_host_pagestate.moc"
