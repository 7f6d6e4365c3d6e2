// The program on a real X server with a window manager, driven with real keys and mouse.
#include <QApplication>
#include <QTest>

#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/XDesktop.h"

using namespace ondrel::test;

// Starts a loopback HTTP server and an X desktop, then launches the program binary on a served
// page.
class TestDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsOnTheDisplayWithItsPageTitled() {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setPage(QStringLiteral("/first"), "<html><head><title>First served page</title></head><body>one</body></html>");
        XDesktop desktop;
        QVERIFY2(desktop.start(), qPrintable(desktop.error()));
        QVERIFY2(desktop.launch(QStringLiteral(ONDREL_BINARY),
                                {QStringLiteral("--no-first-run"), server.url(QStringLiteral("/first")).toString()}),
                 qPrintable(desktop.error()));
        // The served title in the window name shows that the page was fetched and shown. The first
        // start may take up to 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(desktop.windowName().contains(QStringLiteral("First served page")), 60000);
        const QRect frame = desktop.windowGeometry();
        QVERIFY(frame.width() > 200 && frame.height() > 200);
        // The launched program's window must be the active one.
        QCOMPARE(desktop.activeWindow(), desktop.window());
        const QImage screen = desktop.screenshot();
        // The screenshot covers the whole screen.
        QCOMPARE(screen.size(), desktop.screenSize());
    }
};

ONDREL_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
