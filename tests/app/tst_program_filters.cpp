// The real program with an imported filter list: the list is in force from the first request of
// a run, so the first page's own early requests are filtered too.

#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include "filter/FilterLists.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>

using ondrel::FilterListManager;
using ondrel::RegistryHive;
using ondrel::TkrSettings;
using ondrel::test::TestHttpServer;

class ProgramFiltersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keptListsFilterTheFirstPagesFirstRequests() {
        TestHttpServer server;
        QVERIFY(server.listen());
        // The advertising script is the page's first request after the page itself; the inline
        // script after it runs once the script was loaded or refused.
        server.setPage(QStringLiteral("/first"),
                       "<title>First</title><script src=\"/sponsor-strip.js\"></script>"
                       "<script>fetch('/after-script');</script><body>first page</body>");
        server.setResponse(QStringLiteral("/sponsor-strip.js"), {200, "text/javascript", "document.title = 'ad ran';"});
        server.setResponse(QStringLiteral("/after-script"), {200, "text/plain", "ok"});

        const QString listPath = QDir::temp().filePath(QStringLiteral("ondrel-program-filters.txt"));
        QFile list(listPath);
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("[Adblock Plus 2.0]\n! Title: Test ads\n/sponsor-strip.js\n");
        list.close();

        RegistryHive hive(RegistryHive::defaultPath());
        {
            TkrSettings settings(hive);
            settings.SetStartUpMode(4);
            settings.SetAskDefaultBrowserMode(2);
            settings.SetContentFilter(true);
            // Imported as the filter dialog imports it, in an earlier run.
            FilterListManager lists(settings, FilterListManager::defaultFolder());
            QVERIFY(lists.add(listPath));
            QVERIFY(ondrel::test::waitUntil([&lists] { return !lists.busy(); }, 30000));
            settings.SaveCached();
        }
        QFile::remove(listPath);

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(ONDREL_BINARY), {QStringLiteral("-new"), server.url(QStringLiteral("/first")).toString()});
        QTRY_VERIFY_WITH_TIMEOUT(server.wasRequested(QStringLiteral("/after-script")), 60000);
        QVERIFY(server.wasRequested(QStringLiteral("/first")));
        QVERIFY(!server.wasRequested(QStringLiteral("/sponsor-strip.js")));

        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 30000);
        QCOMPARE(program.exitCode(), 0);
    }
};

ONDREL_TEST_MAIN(ProgramFiltersTest)
#include "tst_program_filters.moc"
