// The folder monitor on real folders: a burst of writes gives one report, sub-folders made
// later are watched, a stop drops reports on their way, and a folder that appears later is
// watched once it is named again.

#include "favorites/FolderMonitor.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ondrel;
using ondrel::test::holdsFor;
using ondrel::test::settles;
using ondrel::test::waitUntil;

namespace {

void writeFile(const QString &path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[InternetShortcut]\r\nURL=http://example.com/\r\n");
}

// Counts the reports that reach an object as queued calls, as the worker's reach the monitor.
class QueuedCalls : public QObject {
public:
    int arrived = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::MetaCall) ++arrived;
        return false;
    }
};

}  // namespace

class TestFolderMonitor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aBurstGivesOneReport();
    void reportsAtOnceWithoutDelay();
    void watchesSubFoldersMadeLater();
    void stoppingDropsPendingReports();
    void aMissingFolderIsWatchedOnceItExists();
};

void TestFolderMonitor::aBurstGivesOneReport() {
    QTemporaryDir dir;
    TkrFolderMonitor monitor;
    monitor.SetFilter(TkrFolderMonitor::fnFileName | TkrFolderMonitor::fnDirName);
    monitor.SetDelayTime(400);
    monitor.SetFolderName(dir.path() + QLatin1Char('/'));
    QCOMPARE(monitor.FolderName(), dir.path());
    monitor.SetActive(true);
    QVERIFY(monitor.Watching());
    QSignalSpy changes(&monitor, &TkrFolderMonitor::OnChange);
    for (int i = 0; i < 100; ++i) writeFile(dir.filePath(QStringLiteral("f%1.url").arg(i)));
    QVERIFY(changes.wait(5000));
    QCOMPARE(monitor.DelayTime(), 400);
    // Nothing more arrives for the burst.
    QVERIFY(holdsFor([&] { return changes.count() == 1; }, 800));
}

void TestFolderMonitor::reportsAtOnceWithoutDelay() {
    QTemporaryDir dir;
    TkrFolderMonitor monitor;
    monitor.SetFolderName(dir.path());
    monitor.SetActive(true);
    QSignalSpy changes(&monitor, &TkrFolderMonitor::OnChange);
    writeFile(dir.filePath(QStringLiteral("one.url")));
    QVERIFY(changes.wait(5000));
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("one.url"))));
    QTRY_VERIFY_WITH_TIMEOUT(changes.count() >= 2, 5000);
}

void TestFolderMonitor::watchesSubFoldersMadeLater() {
    QTemporaryDir dir;
    TkrFolderMonitor monitor;
    monitor.SetFilter(TkrFolderMonitor::fnFileName | TkrFolderMonitor::fnDirName);
    monitor.SetFolderName(dir.path());
    monitor.SetActive(true);
    QSignalSpy changes(&monitor, &TkrFolderMonitor::OnChange);
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a/b")));
    QVERIFY(changes.wait(5000));
    QVERIFY(settles([&] { return changes.count(); }, 200));  // the folders' own reports are in
    changes.clear();
    writeFile(dir.filePath(QStringLiteral("a/b/deep.url")));
    QVERIFY(changes.wait(5000));
    // Without the subtree, a change deep down is not reported.
    monitor.SetMonitorSubtree(false);
    QVERIFY(settles([&] { return changes.count(); }, 100));
    changes.clear();
    writeFile(dir.filePath(QStringLiteral("a/b/deeper.url")));
    QVERIFY(holdsFor([&] { return changes.isEmpty(); }, 500));
}

void TestFolderMonitor::stoppingDropsPendingReports() {
    QTemporaryDir dir;
    TkrFolderMonitor monitor;
    monitor.SetDelayTime(300);
    monitor.SetFolderName(dir.path());
    monitor.SetActive(true);
    QSignalSpy changes(&monitor, &TkrFolderMonitor::OnChange);
    QueuedCalls reports;
    monitor.installEventFilter(&reports);
    writeFile(dir.filePath(QStringLiteral("x.url")));
    // The worker's report reaches the monitor and starts its timer; stop before the timer fires.
    QVERIFY(waitUntil([&] { return reports.arrived > 0; }, 5000));
    QVERIFY(changes.isEmpty());
    QCOMPARE(monitor.DelayTime(), 300);
    monitor.SetActive(false);
    QVERIFY(!monitor.Watching());
    writeFile(dir.filePath(QStringLiteral("y.url")));
    QVERIFY(holdsFor([&] { return changes.isEmpty(); }, 700));
    // Deleting a running monitor joins its worker at once.
    auto *other = new TkrFolderMonitor;
    other->SetFolderName(dir.path());
    other->SetActive(true);
    writeFile(dir.filePath(QStringLiteral("z.url")));
    delete other;
    // Reports on their way to it go nowhere.
    QVERIFY(holdsFor([&] { return changes.isEmpty(); }, 100));
}

void TestFolderMonitor::aMissingFolderIsWatchedOnceItExists() {
    QTemporaryDir dir;
    const QString later = dir.filePath(QStringLiteral("later"));
    TkrFolderMonitor monitor;
    monitor.SetFolderName(later);
    monitor.SetActive(true);
    QVERIFY(!monitor.Active());
    QVERIFY(!monitor.Watching());
    QVERIFY(QDir().mkpath(later));
    monitor.SetFolderName(later);
    QVERIFY(monitor.Watching());
    QSignalSpy changes(&monitor, &TkrFolderMonitor::OnChange);
    writeFile(later + QStringLiteral("/new.url"));
    QVERIFY(changes.wait(5000));
}

QTEST_GUILESS_MAIN(TestFolderMonitor)
#include "tst_folder_monitor.moc"
