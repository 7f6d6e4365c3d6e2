// The real program with a history file another process holds locked: the first page shows
// while the lock is held, and the run's visit is in the file, beside the earlier ones, once the
// lock goes.

#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include "history/HistoryStore.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <sqlite3.h>

#include <csignal>

using ondrel::RegistryHive;
using ondrel::TkrSettings;
using ondrel::test::TestHttpServer;

namespace {

const QString kRecoveryKey = QStringLiteral("software\\Ondrel\\SafeRecovery");

// The addresses in a history file, read without writing and without waiting.
QStringList urlsIn(const QString &path) {
    QStringList urls;
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT url FROM urls ORDER BY url", -1, &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            urls << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return urls;
}

}  // namespace

class ProgramHistoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lockedHistoryHoldsUpNoPage() {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setPage(QStringLiteral("/first"), "<title>First</title><body>first page</body>");
        const QString history = ondrel::HistoryStore::defaultPath();
        QDir().mkpath(QFileInfo(history).absolutePath());
        QProcess locker;
        locker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        locker.start(QStringLiteral(HISTORY_CHILD), {QStringLiteral("--lock"), history});
        QVERIFY(locker.waitForReadyRead(30000));
        QCOMPARE(locker.readLine().trimmed(), QByteArray("holding 1"));

        RegistryHive hive(RegistryHive::defaultPath());
        {
            TkrSettings settings(hive);
            settings.SetStartUpMode(4);
            settings.SetAskDefaultBrowserMode(2);
            settings.SaveCached();
        }
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        const QString page = server.url(QStringLiteral("/first")).toString();
        program.start(QStringLiteral(ONDREL_BINARY), {QStringLiteral("-new"), page});
        // The page is loaded and recorded for recovery while the history is still locked.
        QTRY_VERIFY_WITH_TIMEOUT(!hive.values(kRecoveryKey).isEmpty(), 60000);
        QVERIFY(server.wasRequested(QStringLiteral("/first")));
        QCOMPARE(locker.state(), QProcess::Running);

        locker.write("go\n");
        locker.closeWriteChannel();
        QVERIFY(locker.waitForFinished(30000));
        QCOMPARE(locker.exitCode(), 0);
        // ("http://127.0.0.1..." comes before "https://" in the file's order.)
        // The earlier visit is kept (the file was never taken for damaged) and this run's joins it.
        QTRY_COMPARE_WITH_TIMEOUT(urlsIn(history), (QStringList{page, QStringLiteral("https://earlier.example/")}), 30000);
        QCOMPARE(QDir(QFileInfo(history).absolutePath()).entryList({QStringLiteral("history.sqlite.damaged-*")}), QStringList());

        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 30000);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(urlsIn(history), (QStringList{page, QStringLiteral("https://earlier.example/")}));
    }
};

ONDREL_TEST_MAIN(ProgramHistoryTest)
#include "tst_program_history.moc"
