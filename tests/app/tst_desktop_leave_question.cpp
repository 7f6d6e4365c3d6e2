// The engine's own "leave this page?" question in the real program on a real X server, with real
// keys and mouse (xdotool): text is typed into a page that asks before it is left, then a click
// on its link or F5 leaves it. While the question waits a second start hands a page over. The
// second start ends at once; the page that asks stays in front, so the answer's key reaches it
// (Return leaves, Escape stays); then the page handed over loads.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"
#include "support/XDesktop.h"

using namespace ondrel;
using namespace ondrel::test;

class TestDesktopLeaveQuestion : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    XDesktop m_desktop;
    QTemporaryDir m_logs;

    QString url(const QString &path) const { return m_server.url(path).toString(); }
    QString logPath() const { return m_logs.filePath(QStringLiteral("trace.log")); }
    bool logShows(const QByteArray &text) const {
        QFile log(logPath());
        return log.open(QIODevice::ReadOnly) && log.readAll().contains(text);
    }

    bool launchUnsavedPage() {
        // Through a shell only to keep the program's trace in a file; exec keeps its process.
        if (!m_desktop.launch(
                QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" 2>>'%1'").arg(logPath()), QStringLiteral(ONDREL_BINARY),
                 QStringLiteral("--no-first-run"), url(QStringLiteral("/unsaved"))})) {
            qWarning() << m_desktop.error();
            return false;
        }
        return waitUntil([&] { return m_desktop.windowName().contains(QLatin1String("unsaved")); }, 60000) &&
               m_desktop.waitUntilStill();
    }

    // The engine asks only on a page the person used: type into its text field. A page that has
    // just painted may drop the first click: click and type until it shows.
    bool typeIntoPage() {
        const QRect frame = m_desktop.windowGeometry();
        return retryUntil(
            [&] {
                m_desktop.click(frame.topLeft() + QPoint(120, 230));
                m_desktop.type(QStringLiteral("d"));
            },
            [&] { return m_desktop.windowName().contains(QLatin1String("typed")); }, 1000);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/unsaved"),
                         "<title>unsaved</title><body>"
                         "<textarea oninput=\"document.title='typed'\""
                         " style='position:fixed;left:20px;top:20px;width:300px;height:120px'></textarea>"
                         "<a href='/left' style='position:fixed;left:20px;top:200px;font-size:48px'>leave here</a><script>"
                         "addEventListener('beforeunload', function(e) { e.preventDefault(); e.returnValue = ''; });"
                         "</script></body>");
        m_server.setPage(QStringLiteral("/handed"), "<title>handed</title>");
        m_server.setPage(QStringLiteral("/left"), "<title>left</title>");
        {
            RegistryHive hive(RegistryHive::defaultPath());
            TkrSettings settings(hive);
            settings.SetFirstRun(false);
            settings.SetAskDefaultBrowserMode(2);
        }
        // The program's trace says when a page's question is shown.
        qputenv("QT_LOGGING_RULES", "ondrel.trace.debug=true");
        QVERIFY2(m_desktop.start(), qPrintable(m_desktop.error()));
    }

    void cleanup() { m_desktop.stopProgram(); }

    // A click on a link of the page asks too; Return leaves for the link's page.
    void linkClickAsks() {
        m_server.clearLog();
        QFile::remove(logPath());
        QVERIFY(launchUnsavedPage());
        QVERIFY(typeIntoPage());
        QVERIFY(m_desktop.click(m_desktop.windowGeometry().topLeft() + QPoint(150, 340)));
        QVERIFY2(waitUntil([&] { return logShows("page dialog shown"); }, 30000), "no question was shown");
        QVERIFY(!m_server.wasRequested(QStringLiteral("/left")));
        QVERIFY(m_desktop.key(QStringLiteral("Return")));
        QVERIFY2(waitUntil([&] { return m_server.wasRequested(QStringLiteral("/left")); }, 30000),
                 "the link's page never loaded");
    }

    void secondStartDuringTheQuestion_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("Return leaves") << QStringLiteral("Return") << true;
        QTest::newRow("Escape stays") << QStringLiteral("Escape") << false;
    }
    void secondStartDuringTheQuestion() {
        QFETCH(QString, answer);
        QFETCH(bool, leaves);
        m_server.clearLog();
        QFile::remove(logPath());
        QVERIFY(launchUnsavedPage());
        QVERIFY(typeIntoPage());
        QVERIFY(m_desktop.key(QStringLiteral("F5")));
        QVERIFY2(waitUntil([&] { return logShows("page dialog shown"); }, 30000), "no question was shown");

        QProcess second;
        second.setProcessEnvironment(m_desktop.environment());
        second.start(QStringLiteral(ONDREL_BINARY), {url(QStringLiteral("/handed"))});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(m_server.requestCount(QStringLiteral("/unsaved")), 1);

        QVERIFY(m_desktop.activate());
        QVERIFY(m_desktop.key(answer));
        QVERIFY2(waitUntil([&] { return m_server.wasRequested(QStringLiteral("/handed")); }, 30000),
                 "the handed-over page never loaded");
        // The question was the reload's: leaving loads the page again, staying keeps it.
        if (leaves) QVERIFY(waitUntil([&] { return m_server.requestCount(QStringLiteral("/unsaved")) == 2; }, 30000));
        else QVERIFY(holdsFor([&] { return m_server.requestCount(QStringLiteral("/unsaved")) == 1; }, 1500));
    }
};

ONDREL_TEST_MAIN(TestDesktopLeaveQuestion)
#include "tst_desktop_leave_question.moc"
