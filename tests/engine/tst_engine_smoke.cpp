// The real engine renders a page from the loopback server offscreen.

#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <optional>
#include <tuple>

using ondrel::test::TestHttpServer;

// Each slot creates its own loopback server and engine objects on the stack, so nothing carries
// over from one case to the next.
class EngineSmokeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Passes only if the load reports success, the title from the served HTML reaches the view,
    // the image the page references is fetched, and the page itself was the first path the server
    // saw.
    void loadsPageWithSubresource() {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setPage(QStringLiteral("/index.html"),
                       "<html><head><title>Smoke page</title></head>"
                       "<body><h1>Hello</h1><img src='/pixel.gif'></body></html>");
        server.setResponse(
            QStringLiteral("/pixel.gif"),
            {200, "image/gif", QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==")});

        QWebEngineView view;
        // The view gets a fixed size and is shown so the engine renders the page as it would in a
        // visible window.
        view.resize(640, 480);
        view.show();
        QSignalSpy finished(view.page(), &QWebEnginePage::loadFinished);
        view.load(server.url(QStringLiteral("/index.html")));
        QVERIFY(finished.wait(60000));
        // loadFinished carries one bool; first().first() is that success flag from the first
        // emission.
        QCOMPARE(finished.first().first().toBool(), true);
        // The title and the image request are polled until their timeouts, because either may
        // arrive after loadFinished has fired.
        QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("Smoke page"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(server.wasRequested(QStringLiteral("/pixel.gif")), 20000);
        QCOMPARE(server.requests().first().path, QStringLiteral("/index.html"));
    }

    void reportsFailedLoadForServerError() {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setResponse(QStringLiteral("/broken"), {500, "text/plain", "boom"});
        QWebEnginePage page;
        QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
        // The failure as the engine reports it: status, error domain, code.
        std::optional<std::tuple<QWebEngineLoadingInfo::ErrorDomain, int>> failure;
        // The lambda writes to failure by reference. The page is declared after failure, so it is
        // destroyed first and takes the connection with it. Only a failed status is stored, so
        // other loading states leave failure empty.
        connect(&page, &QWebEnginePage::loadingChanged, this, [&failure](const QWebEngineLoadingInfo &info) {
            if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) failure = {info.errorDomain(), info.errorCode()};
        });
        page.load(server.url(QStringLiteral("/broken")));
        QVERIFY(finished.wait(60000));
        // Exactly one request reached the server, so the engine did not retry the failing path.
        QCOMPARE(server.requestCount(QStringLiteral("/broken")), 1);
        // The load failed with the server's status, although the server sent a body.
        QTRY_VERIFY_WITH_TIMEOUT(failure.has_value(), 20000);
        QCOMPARE(std::get<0>(*failure), QWebEngineLoadingInfo::HttpStatusCodeDomain);
        QCOMPARE(std::get<1>(*failure), 500);
    }
};

ONDREL_TEST_MAIN(EngineSmokeTest)
#include "tst_engine_smoke.moc"
