// The instance table and the hand-over between real processes.

#include "app/SingleInstance.h"
#include "platform/LiveWindows.h"
#include "platform/RegistryHive.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <vector>

using namespace ondrel;
using ondrel::test::TestHttpServer;

namespace {

// Returns -1 if the table cannot be read, otherwise the count of nonzero slots whose window is
// still alive; zero marks an empty slot. If handles is given, each live handle is appended to it.
int liveEntries(QList<quint32> *handles = nullptr) {
    SingleInstance::Table table{};
    if (!SingleInstance::ReadTable(table)) return -1;
    int count = 0;
    for (quint32 slot : table) {
        if (slot != 0 && LiveWindows::isAlive(slot)) {
            ++count;
            if (handles) handles->append(slot);
        }
    }
    return count;
}

// Counts every nonzero slot, dead or alive. The result of ReadTable is ignored, so a failed read
// counts the zero-filled table as 0.
int usedSlots() {
    SingleInstance::Table table{};
    SingleInstance::ReadTable(table);
    return int(std::count_if(table.begin(), table.end(), [](quint32 slot) { return slot != 0; }));
}

}  // namespace

// m_children owns every process started by start(). killAll and the cleanup after each test
// function stop them, so each test sees no program from the one before.
class SingleInstanceTest : public QObject {
    Q_OBJECT

    std::vector<std::unique_ptr<QProcess>> m_children;

    // The returned pointer belongs to m_children and stays valid only until killAll clears it.
    // Standard output is discarded and standard error is forwarded.
    QProcess *start(const QStringList &arguments) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(QStringLiteral(ONDREL_BINARY), arguments);
        m_children.push_back(std::move(process));
        return m_children.back().get();
    }

    // kill() ends the child abruptly, so its table slot and recovery entries stay behind. clear()
    // deletes the QProcess objects, which leaves the pointers from start() dangling.
    void killAll() {
        for (auto &child : m_children) {
            child->kill();
            child->waitForFinished(10000);
        }
        m_children.clear();
    }

private Q_SLOTS:
    void cleanup() {
        killAll();
        // Killed windows leave crash-recovery entries; the next start would offer them and wait.
        RegistryHive hive(RegistryHive::defaultPath());
        // Removed so that the next program start has nothing to offer for recovery and does not
        // wait on a question.
        hive.deleteKey(QStringLiteral("software\\Ondrel\\SafeRecovery"));
        // Nothing is alive now: a look-up restarts the table with a stand-in, which then leaves.
        LiveWindow standIn(LiveWindows::newHandle(), QStringLiteral("TApplication"));
        quint32 handle = standIn.handle();
        QCOMPARE(SingleInstance::FindRunningInstance(handle), int(SingleInstance::NoneRunning));
        SingleInstance::UnregisterInstance(standIn.handle());
        QCOMPARE(usedSlots(), 0);
    }

    void tableOperationsKeepEntriesPacked() {
        std::vector<std::unique_ptr<LiveWindow>> windows;
        for (int i = 0; i < 3; ++i) {
            windows.push_back(std::make_unique<LiveWindow>(LiveWindows::newHandle(), QStringLiteral("TApplication")));
            // Registration fills slots in order, so the windows occupy slots 0, 1 and 2.
            QCOMPARE(SingleInstance::RegisterInstance(windows.back()->handle()), int(SingleInstance::Done));
        }
        quint32 found = windows.front()->handle();
        // found is an in/out argument: it goes in as the first window's handle and comes out as
        // the last registered one.
        QCOMPARE(SingleInstance::FindRunningInstance(found), int(SingleInstance::FoundRunning));
        QCOMPARE(found, windows.back()->handle());  // the most recently registered live one wins
        // Removing the middle entry shifts the later ones down, giving [w0, w2, 0].
        SingleInstance::UnregisterInstance(windows.at(1)->handle());
        SingleInstance::Table table{};
        QVERIFY(SingleInstance::ReadTable(table));
        QCOMPARE(table[0], windows.at(0)->handle());
        QCOMPARE(table[1], windows.at(2)->handle());
        QCOMPARE(table[2], 0u);
        // When the caller's handle is 0 while live entries exist, the look-up answers Unreachable.
        QCOMPARE(SingleInstance::FindRunningInstance(found = 0), int(SingleInstance::Unreachable));
        for (auto &w : windows) SingleInstance::UnregisterInstance(w->handle());
        QCOMPARE(usedSlots(), 0);
    }

    void deadEntriesAreDroppedByFind() {
        quint32 dead = 0;
        {
            // The window is destroyed at the end of this scope, so its registered handle is dead
            // while it is still in the table.
            LiveWindow gone(LiveWindows::newHandle(), QStringLiteral("TApplication"));
            dead = gone.handle();
            SingleInstance::RegisterInstance(dead);
        }
        LiveWindow self(LiveWindows::newHandle(), QStringLiteral("TApplication"));
        quint32 found = self.handle();
        // The dead entry is dropped, the caller takes slot 0, and no other instance is reported.
        QCOMPARE(SingleInstance::FindRunningInstance(found), int(SingleInstance::NoneRunning));
        SingleInstance::Table table{};
        QVERIFY(SingleInstance::ReadTable(table));
        QCOMPARE(table[0], self.handle());
        QCOMPARE(usedSlots(), 1);
        SingleInstance::UnregisterInstance(self.handle());
    }

    void handOverIsAnsweredByTheRunningWindow() {
        // This process plays the running instance: 0 until it has a main window, then 1.
        ApplicationWindow appWindow;
        QVERIFY(appWindow.listen());
        // This process's window stands in for a running instance that other starts can reach.
        SingleInstance::RegisterInstance(appWindow.handle());
        TestHttpServer server;
        QVERIFY(server.listen());

        // The window has no handler yet, so the hand-over is refused, as the comment below
        // describes.
        QProcess *early = start({server.url(QStringLiteral("/early")).toString()});
        // Refused, the second start becomes an instance of its own and opens its address itself.
        QTRY_VERIFY_WITH_TIMEOUT(server.wasRequested(QStringLiteral("/early")), 60000);
        QCOMPARE(early->state(), QProcess::Running);
        // Both the refused child and this process's window are now live entries.
        QTRY_COMPARE_WITH_TIMEOUT(liveEntries(), 2, 10000);

        QByteArray received;
        // From here on the hand-over is accepted (returning 1) and the received command line is
        // recorded.
        appWindow.setHandler([&received](const QByteArray &commandLine) {
            received = commandLine;
            return 1;
        });
        // Killing the early child leaves this window as the only live instance, so the next start
        // hands over to it.
        killAll();
        // An argument with a space checks that the handed-over command line keeps it quoted as one
        // argument.
        QProcess *handedOver = start({server.url(QStringLiteral("/taken")).toString(), QStringLiteral("two words")});
        // This process answers the hand-over, so its event loop must run while it waits.
        QTRY_COMPARE_WITH_TIMEOUT(handedOver->state(), QProcess::NotRunning, 60000);
        QCOMPARE(handedOver->exitStatus(), QProcess::NormalExit);
        QCOMPARE(handedOver->exitCode(), 0);
        QVERIFY(received.contains(server.url(QStringLiteral("/taken")).toEncoded()));
        QVERIFY(received.contains("\"two words\""));
        // The handler only records the command line, so nothing fetches the address; a request
        // would mean the child opened it itself.
        QVERIFY(!server.wasRequested(QStringLiteral("/taken")));
        SingleInstance::UnregisterInstance(appWindow.handle());
    }

    void secondStartOpensInRunningWindow() {
        TestHttpServer server;
        QVERIFY(server.listen());
        QProcess *first = start({QStringLiteral("-new"), server.url(QStringLiteral("/ready")).toString()});
        QTRY_VERIFY_WITH_TIMEOUT(server.wasRequested(QStringLiteral("/ready")), 60000);  // its main window exists
        QCOMPARE(liveEntries(), 1);

        // Without -new the second start hands over to the first and ends; the first then opens
        // /second.
        QProcess *second = start({server.url(QStringLiteral("/second")).toString()});
        QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 60000);
        QCOMPARE(second->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(server.wasRequested(QStringLiteral("/second")), 60000);
        QCOMPARE(first->state(), QProcess::Running);

        // Only the exact lower-case " -new " forces a window of its own: " -NEW " is handed over,
        // and the running window drops the marker instead of opening it as a page.
        QProcess *capitals = start({QStringLiteral("-NEW"), server.url(QStringLiteral("/capitals")).toString()});
        QTRY_COMPARE_WITH_TIMEOUT(capitals->state(), QProcess::NotRunning, 60000);
        QCOMPARE(capitals->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(server.wasRequested(QStringLiteral("/capitals")), 60000);
        // Still a single live entry: the capitalised marker did not create a second window.
        QCOMPARE(liveEntries(), 1);

        QProcess *forced = start({QStringLiteral("-new"), server.url(QStringLiteral("/forced")).toString()});
        QTRY_VERIFY_WITH_TIMEOUT(server.wasRequested(QStringLiteral("/forced")), 60000);
        // The forced start adds its own live entry next to the first.
        QTRY_COMPARE_WITH_TIMEOUT(liveEntries(), 2, 10000);
        QCOMPARE(forced->state(), QProcess::Running);
        QCOMPARE(first->state(), QProcess::Running);
    }

    void twentyStartsAtOnceLoseNoCommandLine() {
        TestHttpServer server;
        QVERIFY(server.listen());
        start({QStringLiteral("-new"), server.url(QStringLiteral("/ready")).toString()});
        QTRY_VERIFY_WITH_TIMEOUT(server.wasRequested(QStringLiteral("/ready")), 60000);
        QList<QProcess *> senders;
        // All twenty are started before any is awaited, so their hand-overs can run at the same
        // time.
        for (int i = 0; i < 20; ++i) senders << start({server.url(QStringLiteral("/page%1").arg(i)).toString()});
        for (int i = 0; i < 20; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(server.wasRequested(QStringLiteral("/page%1").arg(i)), 120000);
        }
        for (QProcess *sender : senders) {
            QTRY_COMPARE_WITH_TIMEOUT(sender->state(), QProcess::NotRunning, 120000);
            QCOMPARE(sender->exitCode(), 0);  // each one handed over and ended
        }
        // Every one of the twenty pages was opened by the single running window.
        QCOMPARE(liveEntries(), 1);
    }

    void startAfterEveryInstanceWasKilledResetsTheTable() {
        TestHttpServer server;
        QVERIFY(server.listen());
        // One instance starts without arguments and a second is forced with -new, so two live
        // entries are expected.
        start({});
        start({QStringLiteral("-new")});
        QTRY_COMPARE_WITH_TIMEOUT(liveEntries(), 2, 60000);
        killAll();
        // kill() gives no orderly end, so both slots stay used while neither window is alive.
        QCOMPARE(usedSlots(), 2);  // crashed instances leave their entries
        QCOMPARE(liveEntries(), 0);

        QProcess *next = start({server.url(QStringLiteral("/after-crash")).toString()});
        QTRY_VERIFY_WITH_TIMEOUT(server.wasRequested(QStringLiteral("/after-crash")), 60000);
        QCOMPARE(next->state(), QProcess::Running);
        // The new start finds no live entry, resets the table and keeps only its own slot.
        QCOMPARE(usedSlots(), 1);
        QCOMPARE(liveEntries(), 1);
    }
    void sharedMemoryGoesWithTheLastInstance() {
        const QString object = SingleInstance::sharedMemoryPath();
        // The cleanup after the previous test emptied the table, which removes the shared memory
        // object.
        QVERIFY(!QFileInfo::exists(object));  // the clean-up emptied the table
        LiveWindow one(LiveWindows::newHandle(), QStringLiteral("TApplication"));
        LiveWindow two(LiveWindows::newHandle(), QStringLiteral("TApplication"));
        SingleInstance::RegisterInstance(one.handle());
        SingleInstance::RegisterInstance(two.handle());
        QVERIFY(QFileInfo::exists(object));
        SingleInstance::UnregisterInstance(one.handle());
        // The object stays while at least one entry is left.
        QVERIFY(QFileInfo::exists(object));
        SingleInstance::UnregisterInstance(two.handle());
        QVERIFY(!QFileInfo::exists(object));
        // Looking at the table or leaving it again does not bring the object back.
        QCOMPARE(usedSlots(), 0);
        // Unregistering a handle that is no longer listed still answers Done and does not recreate
        // the object.
        QCOMPARE(SingleInstance::UnregisterInstance(two.handle()), int(SingleInstance::Done));
        QVERIFY(!QFileInfo::exists(object));

        // The real program: its orderly end removes the object, the next start makes it again.
        TestHttpServer server;
        QVERIFY(server.listen());
        QProcess *first = start({server.url(QStringLiteral("/first")).toString()});
        QTRY_VERIFY_WITH_TIMEOUT(server.wasRequested(QStringLiteral("/first")), 60000);
        QVERIFY(QFileInfo::exists(object));
        ::kill(pid_t(first->processId()), SIGTERM);
        QTRY_COMPARE_WITH_TIMEOUT(first->state(), QProcess::NotRunning, 30000);
        QCOMPARE(first->exitCode(), 0);
        QVERIFY(!QFileInfo::exists(object));
        QProcess *next = start({server.url(QStringLiteral("/next")).toString()});
        QTRY_VERIFY_WITH_TIMEOUT(server.wasRequested(QStringLiteral("/next")), 60000);
        QVERIFY(QFileInfo::exists(object));
        QCOMPARE(liveEntries(), 1);
        QCOMPARE(next->state(), QProcess::Running);
    }

    void handedOverFifoDoesNotHoldTheRunningWindow() {
        // A named pipe handed to the running window is skipped; later starts still get through.
        TestHttpServer server;
        QVERIFY(server.listen());
        QProcess *first = start({QStringLiteral("-new"), server.url(QStringLiteral("/ready")).toString()});
        QTRY_VERIFY_WITH_TIMEOUT(server.wasRequested(QStringLiteral("/ready")), 60000);
        QTemporaryDir dir;
        const QString pipe = dir.filePath(QStringLiteral("pipe.url"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // The pipe comes first and the address after it, so /with-pipe is requested only if the
        // pipe is passed over.
        QProcess *sender = start({pipe, server.url(QStringLiteral("/with-pipe")).toString()});
        QTRY_COMPARE_WITH_TIMEOUT(sender->state(), QProcess::NotRunning, 60000);
        QCOMPARE(sender->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(server.wasRequested(QStringLiteral("/with-pipe")), 60000);
        // A later start that is handed over and opened shows the running window is not stuck
        // reading the pipe.
        QProcess *later = start({server.url(QStringLiteral("/later")).toString()});
        QTRY_COMPARE_WITH_TIMEOUT(later->state(), QProcess::NotRunning, 60000);
        QCOMPARE(later->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(server.wasRequested(QStringLiteral("/later")), 60000);
        QCOMPARE(first->state(), QProcess::Running);
        // All the pages were opened by the one running window; no other instance stayed alive.
        QCOMPARE(liveEntries(), 1);
    }
};

ONDREL_TEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
