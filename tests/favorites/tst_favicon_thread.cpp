// The favicon fetcher: a worker thread downloads through the disk cache and replies with the
// icon and its address on the target's thread.

#include "favorites/FavIconThread.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestHttpServer.h"

#include <QBuffer>
#include <QDir>
#include <QTest>

using namespace ondrel;
using ondrel::test::CannedResponse;
using ondrel::test::TestHttpServer;

// Records every reply it gets, in arrival order, together with whether the call ran on the thread
// this object belongs to. Q_INVOKABLE makes FavIconReply callable by name through Qt's meta-object
// system.
class Receiver : public QObject {
    Q_OBJECT
public:
    struct Reply {
        QImage icon;
        QString address;
        bool onOwnThread;
    };
    QList<Reply> replies;
    Q_INVOKABLE void FavIconReply(const QImage &icon, const QString &address) {
        // onOwnThread compares the calling thread with the receiver's thread affinity, so a reply
        // delivered straight from a worker thread would show up as false.
        replies.append({icon, address, QThread::currentThread() == thread()});
    }
};

class FavIconThreadTest : public QObject {
    Q_OBJECT
private:
    TestHttpServer m_server;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        // The icon is served as a 32-pixel PNG, but fetchesAndScales expects a 16 by 16 result, so
        // this row checks that the fetch scales the icon down.
        m_server.setResponse(QStringLiteral("/big.png"), {200, "image/png", ondrel::test::solidImageBytes(32, Qt::red, "PNG")});
        m_server.setResponse(QStringLiteral("/icon.ico"),
                             {200, "image/x-icon", ondrel::test::solidImageBytes(16, Qt::blue, "ICO")});
        m_server.setResponse(QStringLiteral("/cached.png"),
                             {200, "image/png", ondrel::test::solidImageBytes(16, Qt::green, "PNG")});
        // A 404 answer and, below it, a 200 answer whose body is not an image: both rows of
        // failureRepliesWithoutIcon expect a reply with a null icon.
        m_server.setResponse(QStringLiteral("/missing.ico"), {404, "text/html", "no"});
        m_server.setResponse(QStringLiteral("/notimage.ico"), {200, "image/x-icon", "this is no icon"});
        // Used by the two tests that act while a fetch is still going on: one deletes the target,
        // the other stops all fetches.
        m_server.setResponse(QStringLiteral("/slow.png"),
                             {200, "image/png", ondrel::test::solidImageBytes(16, Qt::red, "PNG"), 1500});
        TkrFaviconThread::SetCacheFolder(QDir::homePath() + QStringLiteral("/favicon-cache"));
    }

    // Runs after every test. It waits up to 30 s for all fetch threads to end, so no fetch and no
    // Running() count carries over into the next test.
    void cleanup() { QVERIFY(TkrFaviconThread::StopAll(30000)); }

    void fetchesAndScales_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QRgb>("color");
        QTest::newRow("png 32") << "/big.png" << QColor(Qt::red).rgb();
        QTest::newRow("ico 16") << "/icon.ico" << QColor(Qt::blue).rgb();
    }
    void fetchesAndScales() {
        QFETCH(QString, path);
        QFETCH(QRgb, color);
        Receiver receiver;
        const QString address = m_server.url(path).toString();
        TkrFaviconThread::Start(address, &receiver);
        // QTRY_COMPARE keeps processing events while it waits, so a reply queued to the receiver's
        // thread is delivered during the wait.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.replies.size(), 1, 30000);
        const Receiver::Reply &reply = receiver.replies.first();
        QCOMPARE(reply.address, address);
        QVERIFY(reply.onOwnThread);
        // Both rows end at 16 by 16. The pixel at (8, 8) lies inside the image, so it shows the
        // source's solid colour.
        QCOMPARE(reply.icon.size(), QSize(16, 16));
        QCOMPARE(reply.icon.pixel(8, 8), color);
    }

    void failureRepliesWithoutIcon_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("404") << "/missing.ico";
        QTest::newRow("not an image") << "/notimage.ico";
    }
    void failureRepliesWithoutIcon() {
        QFETCH(QString, path);
        Receiver receiver;
        TkrFaviconThread::Start(m_server.url(path).toString(), &receiver);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.replies.size(), 1, 30000);
        // A failed fetch still replies once, with a null image and the address that was asked for.
        QVERIFY(receiver.replies.first().icon.isNull());
        QCOMPARE(receiver.replies.first().address, m_server.url(path).toString());
    }

    void secondFetchComesFromCache() {
        Receiver receiver;
        const QString address = m_server.url(QStringLiteral("/cached.png")).toString();
        TkrFaviconThread::Start(address, &receiver);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.replies.size(), 1, 30000);
        // Waits for the first fetch's thread to end, so the second Start is a separate fetch. A
        // request count of 1 then shows that the second icon came from the disk cache.
        QTRY_COMPARE_WITH_TIMEOUT(TkrFaviconThread::Running(), 0, 30000);
        TkrFaviconThread::Start(address, &receiver);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.replies.size(), 2, 30000);
        QVERIFY(!receiver.replies.last().icon.isNull());
        QCOMPARE(m_server.requestCount(QStringLiteral("/cached.png")), 1);
    }

    void targetGoneGetsNothing() {
        // Made on the heap so it can be deleted while its fetch is still running.
        auto *receiver = new Receiver;
        TkrFaviconThread::Start(m_server.url(QStringLiteral("/slow.png")).toString(), receiver);
        delete receiver;
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/slow.png")), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(TkrFaviconThread::Running(), 0, 30000);
        QCoreApplication::processEvents();  // a queued reply for the gone target is dropped here
    }

    void stopAllEndsRunningFetches() {
        Receiver receiver;
        // The "?stop" query makes this a different address from the cached one. wasRequested is
        // still asked with the bare path.
        TkrFaviconThread::Start(m_server.url(QStringLiteral("/slow.png?stop")).toString(), &receiver);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/slow.png")), 30000);
        // StopAll must report success within 30 s. After the event pass below, the stopped fetch
        // must have left no reply.
        QVERIFY(TkrFaviconThread::StopAll(30000));
        QTRY_COMPARE_WITH_TIMEOUT(TkrFaviconThread::Running(), 0, 30000);
        QCoreApplication::processEvents();
        QVERIFY(receiver.replies.isEmpty());  // asked to end: no reply
    }
};

ONDREL_TEST_MAIN(FavIconThreadTest)
#include "tst_favicon_thread.moc"
