// Lock files, live-window markers (with real second processes) and memory trimming.

#include "platform/FileLock.h"
#include "platform/LiveWindows.h"
#include "platform/MemoryTrim.h"
#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using ondrel::FileLock;
using ondrel::LiveWindow;
using ondrel::MemoryTrim;
using ondrel::test::ChildProcess;
namespace LiveWindows = ondrel::LiveWindows;

// The second process the platform tests start.
const QString kChild = QStringLiteral(PLATFORM_CHILD);

class PlatformLocksTest : public QObject {
    Q_OBJECT

private:
    // Numbers the lock files lock1, lock2, and so on in the home folder, so no two tests share a
    // lock.
    int m_counter = 0;
    QString newLockPath() { return QDir::homePath() + QStringLiteral("/lock%1").arg(++m_counter); }

private Q_SLOTS:
    // Two FileLock objects on one path in the same process exclude each other. Calling lock again
    // on an object that already holds the lock returns true.
    void lockExcludesOtherHoldersInProcess() {
        const QString path = newLockPath();
        FileLock first(path);
        FileLock second(path);
        QVERIFY(!FileLock::isHeldByAnyone(path));
        QVERIFY(first.tryLock());
        QVERIFY(first.isLocked());
        QVERIFY(first.lock(1000));  // already held: no self-deadlock
        QVERIFY(FileLock::isHeldByAnyone(path));
        QVERIFY(!second.tryLock());
        // With a 150 ms limit and the holder never letting go, lock returns false.
        QVERIFY(!second.lock(150));
        QVERIFY(!second.isLocked());
        first.unlock();
        QVERIFY(!first.isLocked());
        QVERIFY(!FileLock::isHeldByAnyone(path));
        QVERIFY(second.lock(1000));
        // Locking is per object: after second takes the lock, first can no longer get it.
        QVERIFY(!first.tryLock());
    }

    // Leaving the scope destroys holder, and that alone must free the path for a new FileLock.
    void destroyingReleasesTheLock() {
        const QString path = newLockPath();
        {
            FileLock holder(path);
            QVERIFY(holder.tryLock());
            QVERIFY(FileLock::isHeldByAnyone(path));
        }
        QVERIFY(!FileLock::isHeldByAnyone(path));
        FileLock next(path);
        QVERIFY(next.tryLock());
    }

    void lockWaitsForAHolderThatLetsGo() {
        const QString path = newLockPath();
        // The holder lives in a unique_ptr so that the other thread can destroy it and so release
        // the lock.
        auto holder = std::make_unique<FileLock>(path);
        QVERIFY(holder->tryLock());
        FileLock waiter(path);
        // The event loop does not run while lock() waits, so let go from another thread.
        QThread *releaser = QThread::create([&holder] {
            QThread::msleep(200);  // held a while, so that lock() really waits
            holder.reset();
        });
        releaser->start();
        // 60000 ms is only a ceiling; the releaser lets go after about 200 ms.
        QVERIFY(waiter.lock(60000));
        // Waiting for the thread before returning keeps holder alive for as long as the thread's
        // reference to it is used.
        releaser->wait();
        delete releaser;
    }

    void lockWithoutLimitWaitsForTheHolder() {
        const QString path = newLockPath();
        auto holder = std::make_unique<FileLock>(path);
        QVERIFY(holder->tryLock());
        FileLock waiter(path);
        QThread *releaser = QThread::create([&holder] {
            QThread::msleep(100);  // held a while, so that lock() really waits
            holder.reset();
        });
        releaser->start();
        // -1 sets no time limit, so this lock call returns only once the holder is destroyed.
        QVERIFY(waiter.lock(-1));
        releaser->wait();
        delete releaser;
    }

    void unusableLockPathFails() {
        // The parent folder does not exist, so the lock cannot be taken and the path counts as not
        // held.
        FileLock lock(QDir::homePath() + QStringLiteral("/no/such/folder/lock"));
        QVERIFY(!lock.tryLock());
        QVERIFY(!lock.isLocked());
        QVERIFY(!FileLock::isHeldByAnyone(lock.path()));
    }

    void lockOfAKilledProcessNeverBlocks() {
        const QString path = newLockPath();
        ChildProcess child(kChild, {QStringLiteral("hold-lock"), path});
        QVERIFY(child.start());
        // "locked 1" means the child holds the lock, so this process cannot take it.
        QCOMPARE(child.waitForLine(QStringLiteral("locked ")), QStringLiteral("1"));
        QVERIFY(FileLock::isHeldByAnyone(path));
        FileLock mine(path);
        QVERIFY(!mine.tryLock());

        child.killHard();
        // Right after the kill, with no waiting, the lock already counts as free.
        QVERIFY(!FileLock::isHeldByAnyone(path));
        QVERIFY(mine.lock(60000));
        QVERIFY(FileLock::isHeldByAnyone(path));

        // And the other way round: a child cannot take what this process holds.
        ChildProcess second(kChild, {QStringLiteral("hold-lock"), path});
        QVERIFY(second.start());
        // The second child reports "locked 0" because this process holds the lock. release then
        // lets the child exit.
        QCOMPARE(second.waitForLine(QStringLiteral("locked ")), QStringLiteral("0"));
        second.release();
        QVERIFY(second.finish());
    }

    // Each handle must be nonzero and unique, with the process's pid in its upper 24 bits. For
    // example, pid 0x1234 gives handles from 0x123400 to 0x1234FF. The 254 draws all fall within
    // that range of one low byte.
    void handlesAreUniqueAndCarryTheProcess() {
        QSet<quint32> seen;
        for (int i = 0; i < 254; ++i) {
            const quint32 handle = LiveWindows::newHandle();
            QVERIFY(handle != 0);
            QCOMPARE(handle >> 8, quint32(::getpid()) & 0xFFFFFFu);
            QVERIFY(!seen.contains(handle));
            seen.insert(handle);
        }
    }

    void sessionDirectoryIsPrivate() {
        const QString dir = LiveWindows::sessionDirectory();
        // The private folder is "ondrel-test" directly under XDG_RUNTIME_DIR.
        QCOMPARE(dir, qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/ondrel-test"));
        struct stat info {};
        // lstat does not follow links, so a link in place of the folder fails the S_ISDIR check.
        // The folder must also have mode 0700 and belong to this user.
        QCOMPARE(::lstat(QFile::encodeName(dir).constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(info.st_mode & 0777, 0700u);
        QCOMPARE(info.st_uid, ::getuid());
    }

    void sessionDirectoryWithoutRuntimeFolder_data() {
        QTest::addColumn<QString>("squatter");  // what already sits where the private folder goes
        QTest::addColumn<bool>("usable");
        QTest::newRow("nothing") << QString() << true;
        QTest::newRow("a link to another folder") << QStringLiteral("link") << false;
        QTest::newRow("a plain file") << QStringLiteral("file") << false;
        // Changing a folder's owner to another uid needs root, so this row is added only when
        // running as root.
        if (::getuid() == 0) QTest::newRow("another user's folder") << QStringLiteral("foreign") << false;
    }
    void sessionDirectoryWithoutRuntimeFolder() {
        QFETCH(QString, squatter);
        QFETCH(bool, usable);
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray temp = qgetenv("TMPDIR");
        // Restores both variables even if a check ends the test early. A TMPDIR that was unset
        // stays unset instead of becoming empty.
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", runtime);
            temp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", temp);
        });
        // Each data row gets its own temporary folder, with spaces replaced, e.g. "a plain file"
        // becomes tmp-a-plain-file.
        const QString tempDir = QDir::homePath() + QStringLiteral("/tmp-") +
                                QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        QVERIFY(QDir().mkpath(tempDir));
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(tempDir));
        // With no runtime folder, the shared place under TMPDIR is ondrel-<uid>.
        const QString shared = tempDir + QStringLiteral("/ondrel-%1").arg(::getuid());
        const QString elsewhere = tempDir + QStringLiteral("/elsewhere");
        if (squatter == QLatin1String("link")) {
            QVERIFY(QDir().mkpath(elsewhere));
            QVERIFY(QFile::link(elsewhere, shared));
        } else if (squatter == QLatin1String("file")) {
            QFile file(shared);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (squatter == QLatin1String("foreign")) {
            QVERIFY(QDir().mkpath(shared));
            QCOMPARE(::chown(QFile::encodeName(shared).constData(), 65534, 65534), 0);
        }

        const QString dir = LiveWindows::sessionDirectory();
        // If that place is usable the private folder goes there; otherwise it falls back to
        // XDG_CACHE_HOME/ondrel-runtime.
        const QString expectedBase = usable ? shared : qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/ondrel-runtime");
        QCOMPARE(dir, expectedBase + QStringLiteral("/ondrel-test"));
        for (const QString &path : {expectedBase, dir}) {
            struct stat info {};
            QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
            QVERIFY(S_ISDIR(info.st_mode));
            // Both the base and the private folder must be real directories owned by this user,
            // with no group or other permission bits set.
            QCOMPARE(info.st_mode & 0077, 0u);
            QCOMPARE(info.st_uid, ::getuid());
        }
        // Nothing may be created inside the link's target.
        QVERIFY(!QFileInfo::exists(elsewhere + QStringLiteral("/ondrel-test")));
        // Windows marked alive there work as anywhere else.
        const quint32 handle = LiveWindows::newHandle();
        LiveWindow window(handle, QStringLiteral("TFrmMain"));
        QVERIFY(window.isRegistered());
        // Each registered window leaves a window-<handle> marker in that folder.
        QVERIFY(QFileInfo::exists(dir + QStringLiteral("/window-%1").arg(handle)));
        QCOMPARE(LiveWindows::className(handle), QStringLiteral("TFrmMain"));
    }

    void windowIsAliveWhileItsOwnerHoldsIt() {
        const quint32 handle = LiveWindows::newHandle();
        // A fresh handle is not alive and has no class name.
        QVERIFY(!LiveWindows::isAlive(handle));
        QCOMPARE(LiveWindows::className(handle), std::nullopt);
        {
            LiveWindow window(handle, QStringLiteral("TFrmMain"));
            QVERIFY(window.isRegistered());
            QCOMPARE(window.handle(), handle);
            QVERIFY(LiveWindows::isAlive(handle));
            QCOMPARE(LiveWindows::className(handle), QStringLiteral("TFrmMain"));
            // The same handle cannot be taken twice.
            LiveWindow twin(handle, QStringLiteral("Other"));
            // The twin fails to register and leaves the first owner's class name in place.
            QVERIFY(!twin.isRegistered());
            QCOMPARE(LiveWindows::className(handle), QStringLiteral("TFrmMain"));
        }
        // Destroying the owner frees the handle at once. Handle 0 is never alive.
        QVERIFY(!LiveWindows::isAlive(handle));
        QCOMPARE(LiveWindows::className(handle), std::nullopt);
        QVERIFY(!LiveWindows::isAlive(0));
    }

    void windowOfAnotherProcess_data() {
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("killed");
        QTest::newRow("killed") << QStringLiteral("TFrmMain") << true;
        // The non-ASCII class name must come back unchanged from another process.
        QTest::newRow("non-ASCII name, killed") << QStringLiteral("Fenster Ü 窓") << true;
        QTest::newRow("ends normally") << QStringLiteral("TFrmMain") << false;
    }
    void windowOfAnotherProcess() {
        QFETCH(QString, className);
        QFETCH(bool, killed);
        const quint32 handle = LiveWindows::newHandle();
        // The child registers a handle that this process chose.
        ChildProcess child(kChild, {QStringLiteral("live-window"), QString::number(handle), className});
        QVERIFY(child.start());
        QCOMPARE(child.waitForLine(QStringLiteral("registered ")), QStringLiteral("1"));
        const auto childHandle = child.waitForLine(QStringLiteral("own-handle "));
        QVERIFY(childHandle);
        // The child's own new handle carries the child's pid, just as it does in this process.
        QCOMPARE(childHandle->toUInt() >> 8, quint32(child.pid()) & 0xFFFFFFu);

        QVERIFY(LiveWindows::isAlive(handle));
        QCOMPARE(LiveWindows::className(handle), className);
        LiveWindow mine(handle, QStringLiteral("Mine"));
        // The handle is held by the child, so this process cannot register it.
        QVERIFY(!mine.isRegistered());

        if (killed) {
            child.killHard();
        } else {
            child.release();
            QVERIFY(child.finish());
        }
        // Whether the child was killed or ended normally, the handle is free right afterwards.
        QVERIFY(!LiveWindows::isAlive(handle));
        QCOMPARE(LiveWindows::className(handle), std::nullopt);

        // The handle is free again: a new owner takes it with its own class name.
        LiveWindow reused(handle, QStringLiteral("Reused"));
        QVERIFY(reused.isRegistered());
        QCOMPARE(LiveWindows::className(handle), QStringLiteral("Reused"));
    }

    void memoryTrimRunsOnlyWhileOn() {
        MemoryTrim trim;
        // The default interval is 30000 ms, and a new trimmer starts off with no trims.
        QCOMPARE(trim.interval(), MemoryTrim::kIntervalMs);
        QCOMPARE(MemoryTrim::kIntervalMs, 30000);
        QVERIFY(!trim.isEnabled());
        QCOMPARE(trim.trimCount(), 0);

        // Turning trimming on runs one trim at once.
        trim.setEnabled(true);  // trims at once, then on every tick
        QVERIFY(trim.isEnabled());
        QCOMPARE(trim.trimCount(), 1);
        QCOMPARE(trim.interval(), 30000);
        trim.setEnabled(true);  // no change: no extra trim
        QCOMPARE(trim.trimCount(), 1);

        // A 20 ms interval should give two more ticks well within the 30 s limit.
        trim.setInterval(20);
        QTRY_VERIFY_WITH_TIMEOUT(trim.trimCount() >= 3, 30000);

        trim.setEnabled(false);
        QVERIFY(!trim.isEnabled());
        const int stopped = trim.trimCount();
        // Ten periods: a running timer would have ticked.
        QVERIFY(ondrel::test::holdsFor([&] { return trim.trimCount() == stopped; }, 200));
        // Turning it off again changes nothing.
        trim.setEnabled(false);
        QCOMPARE(trim.trimCount(), stopped);

        // Turning it back on runs exactly one immediate trim.
        trim.setEnabled(true);
        QCOMPARE(trim.trimCount(), stopped + 1);
    }
};

ONDREL_TEST_MAIN(PlatformLocksTest)
#include "tst_platform_locks.moc"
