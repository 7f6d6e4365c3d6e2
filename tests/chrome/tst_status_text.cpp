// A page's window.status assignments reach the main window's status bar from the real engine.

#include "app/MainWindow.h"
#include "pages/PageArea.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/MainWindowFixture.h"
#include "support/FakeRegistration.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ondrel;

// Checks that both a top-level page's and an embedded frame's window.status assignments show as
// status bar messages, using the test's own HTTP server as the source of the two pages.
class StatusTextTest : public QObject {
    Q_OBJECT

    ondrel::test::TestHttpServer m_server;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        // The page sets window.status from a timer 300 ms after its script runs and embeds /frame,
        // whose own timer fires 900 ms later, so the two messages arrive one after the other.
        m_server.setPage(QStringLiteral("/status"),
                         "<title>status</title><script>setTimeout(function() { window.status = 'Welcome to the page'; }, 300);"
                         "</script><iframe src='/frame'></iframe>");
        m_server.setPage(QStringLiteral("/frame"),
                         "<script>setTimeout(function() { window.status = 'A frame speaks'; }, 900);</script>");
    }

    void windowStatusReachesTheStatusBar() {
        QTemporaryDir dir;
        RegistryHive hive(dir.filePath(QStringLiteral("registry.sqlite")));
        TkrSettings settings(hive);
        settings.SetAskDefaultBrowserMode(2);
        ondrel::test::ScriptedQuestions questions{true};
        ondrel::test::FakeRegistration registration{true};
        // The first word stands for the program name, as in an argument list, so the address
        // follows it as the page to open at startup.
        const QString commandLine = QStringLiteral("ondrel ") + m_server.url(QStringLiteral("/status")).toString();
        const auto started = ondrel::test::StartMainWindow(settings, questions, {.commandLine = commandLine});
        TFrmMain &window = *started;
        QVERIFY(window.startUpDone());
        QStringList shown;
        // Every message is collected rather than reading the bar's current text, because the
        // frame's later message replaces the page's and both must still be seen.
        connect(window.statusBar(), &QStatusBar::messageChanged, this, [&shown](const QString &text) { shown << text; });
        QTRY_VERIFY_WITH_TIMEOUT(shown.contains(QStringLiteral("Welcome to the page")), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(shown.contains(QStringLiteral("A frame speaks")), 30000);
        window.FormClose();
    }
};

ONDREL_TEST_MAIN(StatusTextTest)
#include "tst_status_text.moc"
