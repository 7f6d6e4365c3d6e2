// The hive shared by real processes: concurrent writers lose nothing, a write survives the
// death of its writer, and a damaged hive file is moved aside once while the program goes on.

#include "HiveTestSupport.h"
#include "platform/RegistryHive.h"
#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"
#include "support/UnwritableFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>
#include <vector>

using ondrel::RegistryHive;
using ondrel::test::ChildProcess;

// The second process the platform tests start.
const QString kChild = QStringLiteral(PLATFORM_CHILD);

namespace {

// Returns the same bytes for a given size on every call, so every run damages a hive identically.
// A fixed-seed recurrence is advanced once per byte, and the top eight bits of the 32-bit state
// become that byte. The quint32 arithmetic wraps modulo 2^32, as unsigned arithmetic always does
// in C++.
QByteArray garbage(int size) {
    QByteArray bytes;
    quint32 state = 0x2545F491;
    for (int i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes.append(char(state >> 24));
    }
    return bytes;
}

// Creates the parent folders first because each hive path points into a new runN folder that does
// not exist yet. Returns false if the open fails or if fewer bytes than content.size() were
// written. The result of mkpath is ignored; if it failed, the open fails too.
bool writeFile(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Returns an empty array for a missing or unreadable file, so a comparison against expected
// content fails instead of aborting the test.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files that hold a moved-aside hive, without their -wal and -shm companions.
QStringList movedAsideFiles(const QString &hivePath) {
    // Matches "<hive name>.damaged-*" in the hive's folder and drops the -wal and -shm companions,
    // so each moved-aside hive counts once. For example, registry.sqlite.damaged-X and
    // registry.sqlite.damaged-X-wal yield a single entry.
    const QFileInfo info(hivePath);
    QStringList found;
    const QStringList names = info.dir().entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
    for (const QString &name : names)
        if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm"))) found << info.dir().filePath(name);
    return found;
}

}  // namespace

class HiveProcessesTest : public QObject {
    Q_OBJECT

private:
    // Numbers the run folders run1, run2, and so on, so no two tests or data rows ever share a
    // hive file.
    int m_counter = 0;
    QString newHivePath() { return QDir::homePath() + QStringLiteral("/.config/run%1/ondrel/registry.sqlite").arg(++m_counter); }

private Q_SLOTS:
    // "existing" seeds the hive before any child starts. Each of "processes" children runs
    // "rounds" rounds.
    void concurrentWritersLoseNothing_data() {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("processes");
        QTest::addColumn<int>("rounds");
        // A fresh hive makes the processes race to create the file and its tables as well.
        QTest::newRow("fresh hive") << false << 4 << 120;
        // Six processes of 60 rounds give 360 increments on top of the seeded 1000.
        QTest::newRow("existing hive") << true << 6 << 60;
    }
    void concurrentWritersLoseNothing() {
        QFETCH(bool, existing);
        QFETCH(int, processes);
        QFETCH(int, rounds);
        const QString path = newHivePath();
        if (existing) {
            // The seed object is destroyed at the end of this block, before any child opens the
            // file.
            RegistryHive seed(path);
            QVERIFY(
                seed.writeString(QStringLiteral("Software\\Ondrel\\Main"), QStringLiteral("StartPage"), QStringLiteral("kept")));
            QVERIFY(seed.writeInteger(QStringLiteral("Hammer"), QStringLiteral("Total"), 1000));
        }
        // Total starts at 1000 only when seeded, so the expected total is base + processes *
        // rounds: 0 + 4*120 = 480 for a fresh hive, and 1000 + 6*60 = 1360 for an existing one.
        const int base = existing ? 1000 : 0;

        std::vector<std::unique_ptr<ChildProcess>> children;
        for (int i = 0; i < processes; ++i) {
            children.push_back(std::make_unique<ChildProcess>(
                kChild, QStringList{QStringLiteral("hammer"), path, QStringLiteral("P%1").arg(i), QString::number(rounds)}));
            QVERIFY(children.back()->start());
        }
        // Every child must report "waiting" before any child gets "go", so all of them write at
        // nearly the same time instead of one finishing before the next starts.
        for (auto &child : children) QVERIFY(child->waitForLine(QStringLiteral("waiting")));
        for (auto &child : children) child->send("go");
        for (auto &child : children) {
            // waitForLine returns the rest of the line after the prefix. An empty rest after
            // "moved " means that child moved nothing aside. The failures line gets a 280 s limit
            // because the whole hammer run must finish first.
            QCOMPARE(child->waitForLine(QStringLiteral("persistent ")), QStringLiteral("1"));
            QCOMPARE(child->waitForLine(QStringLiteral("moved ")), QString());
            QCOMPARE(child->waitForLine(QStringLiteral("failures "), 280000), QStringLiteral("0"));
            // Stderr is shown if the child fails, and it must be empty even when the child
            // succeeds.
            QVERIFY2(child->finish(), qPrintable(child->errors()));
            QCOMPARE(child->errors(), QString());
        }

        // The hive is reopened only after every child has exited. No moved-aside path and no
        // moved-aside files mean no child took the shared file for damaged.
        RegistryHive hive(path);
        QVERIFY(hive.movedAsidePath().isEmpty());
        QVERIFY(movedAsideFiles(path).isEmpty());
        // A single lost increment from any child would leave Total below base + processes *
        // rounds.
        QCOMPARE(hive.readInteger(QStringLiteral("Hammer"), QStringLiteral("Total")), base + processes * rounds);
        // Log holds ids joined by ';'. SkipEmptyParts drops the empty piece that a leading or
        // trailing separator leaves, so the entry count must be exactly processes * rounds.
        const QStringList log = hive.readString(QStringLiteral("Hammer"), QStringLiteral("Log"))
                                    .value_or(QString())
                                    .split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QCOMPARE(log.size(), processes * rounds);

        // Names are appended in process order. After process i's inner loop, that process's names
        // are the last "rounds" entries of expectedShared.
        QStringList expectedShared;
        const QStringList shared = hive.valueNames(QStringLiteral("Hammer\\Shared"));
        for (int i = 0; i < processes; ++i) {
            const QString id = QStringLiteral("P%1").arg(i);
            const QString own = QStringLiteral("Hammer\\Process ") + id;
            // QStringList::count matches whole entries, so each process must have logged its exact
            // id once per round.
            QCOMPARE(log.count(id), rounds);
            QCOMPARE(hive.readInteger(own, QStringLiteral("Count")), rounds);
            QStringList expectedNames{QStringLiteral("Count")};
            for (int r = 0; r < rounds; ++r) {
                expectedNames << QStringLiteral("v%1").arg(r);
                // Process P2 in round 5 must have left v5 = "P2/5" under its own key.
                QCOMPARE(hive.readString(own, QStringLiteral("v%1").arg(r)), QStringLiteral("%1/%2").arg(id).arg(r));
                const QString sharedName = QStringLiteral("%1-%2").arg(id).arg(r);
                // Shared value "P2-5" must hold the UTF-8 bytes "P25".
                QCOMPARE(hive.readBinary(QStringLiteral("Hammer\\Shared"), sharedName), (id + QString::number(r)).toUtf8());
                expectedShared << sharedName;
            }
            // This comparison is order-sensitive: Count first, then v0 through v(rounds-1).
            QCOMPARE(hive.valueNames(own), expectedNames);
            // Each process's shared values appear in the order that process wrote them.
            QStringList fromThisProcess;
            // The trailing '-' keeps one id from matching a longer id that starts with the same
            // text.
            for (const QString &name : shared)
                if (name.startsWith(id + QLatin1Char('-'))) fromThisProcess << name;
            // With rounds = 60, mid(size - 60) picks exactly this process's 60 names.
            QCOMPARE(fromThisProcess, expectedShared.mid(expectedShared.size() - rounds));
        }
        // The per-process checks prove nothing is missing; this size check proves nothing extra
        // was written under Shared.
        QCOMPARE(shared.size(), expectedShared.size());
        // The seeded value outside Hammer must come through the hammering unchanged.
        if (existing)
            QCOMPARE(hive.readString(QStringLiteral("Software\\Ondrel\\Main"), QStringLiteral("StartPage")),
                     QStringLiteral("kept"));
    }

    void writeSurvivesItsWritersDeath() {
        const QString path = newHivePath();
        // The non-ASCII text must round-trip through the child's command line and the hive file
        // unchanged.
        const QString text = QStringLiteral("written, then killed: Grüße");
        ChildProcess child(kChild, {QStringLiteral("write"), path, QStringLiteral("Software\\Ondrel\\Main"),
                                    QStringLiteral("LastVisited"), text});
        QVERIFY(child.start());
        // The child reports "written 1" and then waits. killHard ends it there, so it never closes
        // its hive normally.
        QCOMPARE(child.waitForLine(QStringLiteral("written ")), QStringLiteral("1"));
        QVERIFY(child.waitForLine(QStringLiteral("waiting")));
        child.killHard();

        RegistryHive hive(path);
        QVERIFY(hive.movedAsidePath().isEmpty());
        // The value written before the kill must read back from the file.
        QCOMPARE(hive.readString(QStringLiteral("Software\\Ondrel\\Main"), QStringLiteral("LastVisited")), text);
    }

    void openStepOfAKilledWriterLeavesNothing() {
        const QString path = newHivePath();
        {
            // The seed is closed at the end of this block, before the child takes its lock.
            RegistryHive seed(path);
            QVERIFY(seed.writeString(QStringLiteral("Held"), QStringLiteral("Before"), QStringLiteral("committed")));
        }
        ChildProcess child(kChild, {QStringLiteral("hold-write"), path});
        QVERIFY(child.start());
        QCOMPARE(child.waitForLine(QStringLiteral("holding ")), QStringLiteral("1"));

        // Opening and reading work while another process holds the write lock.
        RegistryHive reader(path);
        QVERIFY(reader.isPersistent());
        QVERIFY(reader.movedAsidePath().isEmpty());
        QCOMPARE(reader.readString(QStringLiteral("Held"), QStringLiteral("Before")), QStringLiteral("committed"));
        // A reader sees only committed values, so Pending is not visible while the child holds the
        // lock.
        QVERIFY(!reader.valueExists(QStringLiteral("Held"), QStringLiteral("Pending")));

        // Once the holder is killed, the same reader object must be able to write.
        child.killHard();
        QVERIFY(reader.writeString(QStringLiteral("Held"), QStringLiteral("After"), QStringLiteral("x")));
        RegistryHive again(path);
        QVERIFY(again.movedAsidePath().isEmpty());
        // Exactly Before then After: the killed writer's held work left no trace in the file.
        QCOMPARE(again.valueNames(QStringLiteral("Held")), (QStringList{QStringLiteral("Before"), QStringLiteral("After")}));
        QVERIFY(movedAsideFiles(path).isEmpty());
    }

    // The rows cover pure garbage, a database header followed by garbage, and several processes
    // opening the same damaged file at once.
    void damagedHiveIsMovedAsideAndProgramGoesOn_data() {
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<int>("processes");
        QTest::newRow("garbage, one process") << garbage(50000) << 1;
        // The explicit length 16 keeps the embedded '\0'; the const char* constructor alone would
        // stop before it.
        QTest::newRow("database header and garbage, one process") << QByteArray("SQLite format 3\0", 16) + garbage(8192) << 1;
        QTest::newRow("garbage, two processes at once") << garbage(50000) << 2;
        QTest::newRow("garbage, six processes at once") << garbage(4096) << 6;
    }
    void damagedHiveIsMovedAsideAndProgramGoesOn() {
        QFETCH(QByteArray, damage);
        QFETCH(int, processes);
        const QString path = newHivePath();
        // The damaged bytes replace the whole file before any child starts.
        QVERIFY(writeFile(path, damage));

        std::vector<std::unique_ptr<ChildProcess>> children;
        for (int i = 0; i < processes; ++i) {
            children.push_back(
                std::make_unique<ChildProcess>(kChild, QStringList{QStringLiteral("open"), path, QStringLiteral("C%1").arg(i)}));
            QVERIFY(children.back()->start());
        }
        for (auto &child : children) QVERIFY(child->waitForLine(QStringLiteral("waiting")));
        for (auto &child : children) child->send("go");

        QString allErrors;
        QStringList reportedMoves;
        for (auto &child : children) {
            QCOMPARE(child->waitForLine(QStringLiteral("persistent ")), QStringLiteral("1"));
            // The line must arrive, but its rest is empty for children that found the new hive
            // already in place. A non-empty rest is the path the file was moved to.
            const auto moved = child->waitForLine(QStringLiteral("moved "));
            QVERIFY(moved);
            if (!moved->isEmpty()) reportedMoves << *moved;
            // The program goes on with the defaults.
            QCOMPARE(child->waitForLine(QStringLiteral("StartUpMode ")), QStringLiteral("1"));
            QCOMPARE(child->waitForLine(QStringLiteral("StartPage ")), QStringLiteral("about:blank"));
            QCOMPARE(child->waitForLine(QStringLiteral("wrote ")), QStringLiteral("1"));
            QVERIFY(child->finish());
            // Stderr is gathered across all children because only one of them should have printed
            // the message.
            allErrors += child->errors();
        }

        // Moved aside once, by one process, with every byte intact.
        QCOMPARE(reportedMoves.size(), 1);
        // The files on disk must match the reported moves exactly, so no second copy was made.
        QCOMPARE(movedAsideFiles(path), reportedMoves);
        // The moved file keeps the damaged bytes unchanged.
        QCOMPARE(readFile(reportedMoves.first()), damage);
        // Said once on stderr, naming where the file went.
        QCOMPARE(allErrors.count(QStringLiteral("settings store")), 1);
        QVERIFY2(allErrors.contains(reportedMoves.first()), qPrintable(allErrors));

        // Every process worked on the same new hive.
        RegistryHive hive(path);
        // Reopening must not move the new hive aside again.
        QVERIFY(hive.movedAsidePath().isEmpty());
        for (int i = 0; i < processes; ++i)
            QCOMPARE(hive.readString(QStringLiteral("Software\\Ondrel\\Main"), QStringLiteral("Opened by C%1").arg(i)),
                     QStringLiteral("C%1").arg(i));

        // The next start finds a healthy hive and says nothing.
        ChildProcess next(kChild, {QStringLiteral("open"), path, QStringLiteral("next")});
        QVERIFY(next.start());
        QVERIFY(next.waitForLine(QStringLiteral("waiting")));
        next.send("go");
        QCOMPARE(next.waitForLine(QStringLiteral("moved ")), QString());
        QVERIFY(next.finish());
        QCOMPARE(next.errors(), QString());
        // The earlier moved-aside file is still there, and no new one was added.
        QCOMPARE(movedAsideFiles(path).size(), 1);
    }

    // A hive that another program holds locked, readers too, is no damaged hive: it is neither
    // moved aside nor changed, and this run keeps its settings in memory.
    void aHiveHeldLockedIsLeftAsItIs() {
        const QString path = newHivePath();
        {
            RegistryHive hive(path);
            QVERIFY(hive.writeString(QStringLiteral("Software\\Ondrel\\Main"), QStringLiteral("StartPage"),
                                     QStringLiteral("https://kept.example/")));
        }
        ChildProcess locker(kChild, {QStringLiteral("hold-readers"), path});
        QVERIFY(locker.start());
        QCOMPARE(locker.waitForLine(QStringLiteral("holding ")), QStringLiteral("1"));

        {
            // The locker holds the file, so the hive is expected to report it as held by another
            // program and as not persistent.
            RegistryHive held(path, 500);
            QVERIFY(held.wasHeldByOther());
            QVERIFY(!held.isPersistent());
            QVERIFY(held.movedAsidePath().isEmpty());
            // The write succeeds, but the later reopen shows it never reached the file.
            QVERIFY(held.writeString(QStringLiteral("Software\\Ondrel\\Main"), QStringLiteral("StartPage"),
                                     QStringLiteral("https://this-run.example/")));
        }
        // Nothing is moved aside while the locker still holds the file.
        QVERIFY(movedAsideFiles(path).isEmpty());
        // "done" lets the locker let go, and finish must then report success.
        locker.send("done");
        QVERIFY(locker.finish());

        RegistryHive after(path);
        QVERIFY(after.isPersistent());
        QVERIFY(!after.wasHeldByOther());
        // The original value is still in the file, not the one written while it was held.
        QCOMPARE(after.readString(QStringLiteral("Software\\Ondrel\\Main"), QStringLiteral("StartPage")),
                 QStringLiteral("https://kept.example/"));
    }

    void secondDamageKeepsTheFirstMovedFile() {
        const QString path = newHivePath();
        const QByteArray first = garbage(3000);
        const QByteArray second = QByteArray("second damage ") + garbage(3000);
        QVERIFY(writeFile(path, first));
        QString firstAside;
        {
            RegistryHive hive(path);
            // The first open moves the garbage aside and creates a fresh hive at path.
            firstAside = hive.movedAsidePath();
            QVERIFY(!firstAside.isEmpty());
        }
        // Removing the companions left by that fresh hive makes the garbage written next the whole
        // store.
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        QVERIFY(writeFile(path, second));
        RegistryHive hive(path);
        QVERIFY(!hive.movedAsidePath().isEmpty());
        QVERIFY(hive.movedAsidePath() != firstAside);
        QCOMPARE(readFile(firstAside), first);
        QCOMPARE(readFile(hive.movedAsidePath()), second);
        // Both moved-aside files must be found.
        QCOMPARE(movedAsideFiles(path).size(), 2);
    }
    void unwritableHiveIsReadAndSaidOnce() {
        // A store file that exists but refuses writing, in a folder that allows them.
        const QString path = newHivePath();
        const QString key = QStringLiteral("Software\\Ondrel\\Main");
        {
            RegistryHive hive(path);
            QVERIFY(!hive.isReadOnly());
            QVERIFY(hive.writeString(key, QStringLiteral("StartPage"), QStringLiteral("http://kept.test/")));
        }
        // The file's bytes are kept to prove later that nothing changed them.
        const QByteArray before = readFile(path);
        ondrel::test::UnwritableFile unwritable(path);
        // The test stops with this message if the file system cannot make the file unwritable.
        QVERIFY2(unwritable.ok(), "the file system could not make the file unwritable");

        ChildProcess child(kChild, {QStringLiteral("open"), path, QStringLiteral("ro")});
        QVERIFY(child.start());
        QVERIFY(child.waitForLine(QStringLiteral("waiting")));
        child.send("go");
        QCOMPARE(child.waitForLine(QStringLiteral("persistent ")), QStringLiteral("1"));
        QCOMPARE(child.waitForLine(QStringLiteral("moved ")), QString());
        // The child opens the hive read-only, still reads the stored value, and reports that its
        // write failed ("wrote 0").
        QCOMPARE(child.waitForLine(QStringLiteral("readonly ")), QStringLiteral("1"));
        QCOMPARE(child.waitForLine(QStringLiteral("StartPage ")), QStringLiteral("http://kept.test/"));
        QCOMPARE(child.waitForLine(QStringLiteral("wrote ")), QStringLiteral("0"));
        child.finish();
        const QString errors = child.errors();
        // The message must appear exactly once and name both the path and the reason.
        QCOMPARE(errors.count(QStringLiteral("settings store")), 1);
        QVERIFY2(errors.contains(path) && errors.contains(QStringLiteral("cannot be written")), qPrintable(errors));

        // Used in place: nothing moved aside, not a byte changed, writes refused here too.
        QVERIFY(movedAsideFiles(path).isEmpty());
        QCOMPARE(readFile(path), before);
        RegistryHive hive(path);
        QVERIFY(hive.isPersistent());
        // The test process also opens the unwritable file read-only, refuses the write and keeps
        // the stored value.
        QVERIFY(hive.isReadOnly());
        QVERIFY(!hive.writeString(key, QStringLiteral("StartPage"), QStringLiteral("http://changed.test/")));
        QCOMPARE(hive.readString(key, QStringLiteral("StartPage")), QStringLiteral("http://kept.test/"));
    }
};

ONDREL_TEST_MAIN(HiveProcessesTest)
#include "tst_hive_processes.moc"
