// Downloads on the real engine: a served attachment saved whole under its name, numbered
// beside an existing file, two of one name at once each under a name of its own, a cancelled
// one leaving nothing, the list remembered across starts, and a damaged, locked or read-only
// store that never loses the list in silence.

#include "downloads/DownloadList.h"
#include "downloads/DownloadStore.h"
#include "downloads/DownloadsWindow.h"
#include "host/EngineProfile.h"
#include "host/QtWebEngine.h"
#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/TestImages.h"
#include "support/UnwritableFile.h"
#include "support/Waits.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace ondrel;
using ondrel::test::CannedResponse;
using ondrel::test::holdsFor;
using ondrel::test::TestHttpServer;

namespace {

// One engine profile for the whole process, made on first use; every page built from profile()
// reports to this profile's DownloadHandler, which initTestCase connects to the current list.
EngineProfile &engineProfile() {
    static EngineProfile profile;
    return profile;
}

// Letters cycle with a step of 7 modulo 26, so the first three bytes are 'a', 'h' and 'o'; the
// content is fixed for a size, so saved files can be compared byte for byte.
QByteArray patternBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = char('a' + (i * 7) % 26);
    return bytes;
}

CannedResponse attachment(const QByteArray &body, const QByteArray &fileName) {
    return {200, "application/octet-stream", body, 0, {{"Content-Disposition", "attachment; filename=\"" + fileName + "\""}}};
}

// An unreadable or missing file gives an empty array, which never equals any of the non-empty
// bodies the tests expect.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens a separate DownloadStore on the path, so the result shows what is in the file and not what
// the list holds in memory.
QStringList urlsIn(const QString &storePath) {
    QStringList urls;
    for (const FinishedDownload &done : DownloadStore(storePath).load()) urls << done.url;
    return urls;
}

}  // namespace

// Each test gets a fresh temporary folder, store, list and page from init, and cleanup drops them;
// every download the shared handler starts is added to whatever m_list is at that moment, and the
// chooser records each suggested path and answers according to m_answer.
class DownloadsTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    // 300 * 1024 bytes, which FormatSize shows as "300 KB".
    QByteArray m_small = patternBytes(300 * 1024);
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DownloadStore> m_store;
    std::unique_ptr<DownloadList> m_list;
    std::unique_ptr<QtWebEngine> m_page;
    QStringList m_suggested;
    QString m_answer = QStringLiteral("suggested");  // "suggested", "none", or a path

    DownloadHandler &handler() { return engineProfile().downloads(); }
    QString folder() const { return m_dir->filePath(QStringLiteral("saved")); }

    // Loads the address and waits until the list has a new row that has finished.
    DownloadJob::State download(const QString &path) {
        // The new row's index is the old row count, because each started job is appended to the
        // list.
        const int before = m_list->rowCount();
        m_page->Navigate(m_server.url(path));
        // Running stands for "no row appeared within 60 seconds"; callers compare against
        // Completed or Cancelled, so this fails their check.
        if (!ondrel::test::waitUntil([&] { return m_list->rowCount() > before; }, 60000)) return DownloadJob::State::Running;
        // This wait's result is not checked; the state is read and returned either way.
        ondrel::test::waitUntil([&] { return m_list->entry(before).state != DownloadJob::State::Running; }, 60000);
        return m_list->entry(before).state;
    }

    // The list of the following downloads keeps its finished ones in the store at path.
    DownloadStore &useStore(const QString &path) {
        // The old list was built over the old store, so it is dropped first and never outlives the
        // store it was given.
        m_list.reset();
        m_store = std::make_unique<DownloadStore>(path);
        m_list = std::make_unique<DownloadList>(m_store.get());
        // The tester is parented to the list, so it goes away with the list and reports any break
        // of the model rules as a test failure.
        new QAbstractItemModelTester(m_list.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_list.get());
        return *m_store;
    }

    QString storeWithOneDownload(const QString &name) {
        const QString path = m_dir->filePath(name);
        // The store is a local, so it is gone before the caller hands the path to a locker process
        // or to UnwritableFile.
        DownloadStore store(path);
        store.add({QStringLiteral("https://earlier.example/"), QStringLiteral("/tmp/earlier"), 1, 1});
        return path;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setResponse(QStringLiteral("/report"), attachment(m_small, "report.txt"));
        // The server names the file with parent-folder steps; serverNameStaysInTheFolder checks
        // that the saved file still lands inside the download folder.
        m_server.setResponse(QStringLiteral("/sneaky"), attachment("x", "../../escape.txt"));
        // 48 MiB is large enough that a cancel or pause sent on start arrives before the transfer
        // can finish.
        m_server.setResponse(QStringLiteral("/big"), attachment(patternBytes(48 * 1024 * 1024), "big.bin"));
        // The lambda reads m_list when the signal fires, so a list swapped in by useStore receives
        // later downloads.
        connect(&handler(), &DownloadHandler::started, this, [this](DownloadJob *job) { m_list->add(job); });
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(folder()));
        m_store = std::make_unique<DownloadStore>(m_dir->filePath(QStringLiteral("downloads.sqlite")));
        QVERIFY(m_store->isOpen());
        m_list = std::make_unique<DownloadList>(m_store.get());
        new QAbstractItemModelTester(m_list.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_list.get());
        m_page = std::make_unique<QtWebEngine>(engineProfile().profile());
        m_suggested.clear();
        m_answer = QStringLiteral("suggested");
        handler().setAskWhere(true);
        handler().setFolder(folder());
        // "suggested" accepts the handler's proposal, "none" answers with an empty string so
        // nothing is saved, and any other value is used as the chosen path.
        handler().setChooser([this](const QString &suggested) {
            m_suggested << suggested;
            if (m_answer == u"suggested") return suggested;
            if (m_answer == u"none") return QString();
            return m_answer;
        });
    }

    void cleanup() {
        // Reverse order of init: the page goes first so no new download starts, the list goes
        // before the store it uses, and the folder goes last.
        m_page.reset();
        m_list.reset();
        m_store.reset();
        m_dir.reset();
    }

    void attachmentIsSavedWholeUnderItsName() {
        QCOMPARE(download(QStringLiteral("/report")), DownloadJob::State::Completed);
        const QString expected = QDir(folder()).filePath(QStringLiteral("report.txt"));
        QCOMPARE(m_suggested, QStringList{expected});  // asked, with the server's name in the download folder
        QCOMPARE(m_list->entry(0).path, expected);
        QCOMPARE(readAll(expected), m_small);
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("report.txt")});  // no temporary file left
        QCOMPARE(m_list->data(m_list->index(0, DownloadList::NameColumn)).toString(), QStringLiteral("report.txt"));
        // 300 KB from the 300 * 1024-byte body.
        QCOMPARE(m_list->data(m_list->index(0, DownloadList::SizeColumn)).toString(), QStringLiteral("300 KB"));
        QCOMPARE(m_list->runningCount(), 0);
        QVERIFY(m_list->statusText().isEmpty());
    }

    // "Save As" of a page and "Save image" from the page's context menu go the same way as
    // any download: into the list, under a temporary name until whole.
    void savedPagesAndImagesAreDownloads() {
        // Not asking where means the chooser is never called and files go straight to folder().
        handler().setAskWhere(false);
        m_server.setResponse(QStringLiteral("/dot.png"), {200, "image/png", ondrel::test::solidImageBytes(64, Qt::red)});
        m_server.setPage(QStringLiteral("/article"),
                         "<html><head><title>Article</title></head><body style='margin:0'>"
                         "<img src='/dot.png' style='width:200px;height:200px'><p>Saved words</p>"
                         "</body></html>");
        m_page->view()->resize(600, 400);
        m_page->view()->show();
        QSignalSpy loaded(m_page->view(), &QWebEngineView::loadFinished);
        m_page->Navigate(m_server.url(QStringLiteral("/article")).toString());
        QVERIFY(loaded.wait(30000));

        // The saved file is expected to hold the page text and a "Subject:" header with the page
        // title.
        QVERIFY(m_page->ExecWB(WebEngine::CmdSaveAs, 0).toBool());
        QTRY_VERIFY_WITH_TIMEOUT(m_list->rowCount() == 1 && m_list->entry(0).state == DownloadJob::State::Completed, 30000);
        const QByteArray saved = readAll(m_list->entry(0).path);
        QVERIFY2(saved.contains("Saved") && saved.contains("Subject: Article"), saved.constData());
        QVERIFY(QFileInfo(m_list->entry(0).path).absolutePath() == QDir(folder()).absolutePath());

        // A right click on the image gives the engine what lies under it; then "Save image".
        QWidget *surface = m_page->view()->focusProxy();
        QVERIFY(surface);
        const auto imageUnderMenu = [&] {
            const QWebEngineContextMenuRequest *request = m_page->view()->lastContextMenuRequest();
            return request && request->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage;
        };
        // Clicked again while the engine has not yet laid the image out under the pointer.
        QVERIFY(ondrel::test::waitUntil(
            [&] {
                QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(100, 100));
                return ondrel::test::waitUntil(imageUnderMenu, 1000);
            },
            20000));
        // The right click can leave the context menu open; it is closed before the action is
        // triggered straight on the page.
        for (QWidget *menu : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu *>(menu)) menu->close();
        // DownloadImageToDisk acts on the target of the last context menu request, which is why
        // the image had to be found under the click first.
        m_page->page()->triggerAction(QWebEnginePage::DownloadImageToDisk);
        QTRY_VERIFY_WITH_TIMEOUT(m_list->rowCount() == 2 && m_list->entry(1).state == DownloadJob::State::Completed, 30000);
        QCOMPARE(QFileInfo(m_list->entry(1).path).fileName(), QStringLiteral("dot.png"));
        QCOMPARE(readAll(m_list->entry(1).path), ondrel::test::solidImageBytes(64, Qt::red));
        // Temporary files carry a .part suffix, so none may remain once both downloads are
        // complete.
        QVERIFY(QDir(folder()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
    }

    void existingFileIsNeverReplaced() {
        handler().setAskWhere(false);  // straight to the download folder
        const QString first = QDir(folder()).filePath(QStringLiteral("report.txt"));
        // A file the download must not touch: its content "mine" is checked afterwards.
        QFile existing(first);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("mine");
        existing.close();
        QCOMPARE(download(QStringLiteral("/report")), DownloadJob::State::Completed);
        QCOMPARE(download(QStringLiteral("/report")), DownloadJob::State::Completed);
        QVERIFY(m_suggested.isEmpty());  // not asked
        QCOMPARE(readAll(first), QByteArray("mine"));
        // The first download beside the existing file gets "(1)" and the second gets "(2)"; the
        // existing file keeps its bytes.
        QCOMPARE(readAll(QDir(folder()).filePath(QStringLiteral("report (1).txt"))), m_small);
        QCOMPARE(readAll(QDir(folder()).filePath(QStringLiteral("report (2).txt"))), m_small);
    }

    void serverNameStaysInTheFolder() {
        handler().setAskWhere(false);
        QCOMPARE(download(QStringLiteral("/sneaky")), DownloadJob::State::Completed);
        // The server's name with parent-folder steps resolves to a file directly in folder(), and
        // nothing appears one level up.
        QCOMPARE(QFileInfo(m_list->entry(0).path).absolutePath(), QFileInfo(folder()).absoluteFilePath());
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("escape.txt"))));
    }

    void chosenPathIsUsedAndNoAnswerDownloadsNothing() {
        m_answer = m_dir->filePath(QStringLiteral("elsewhere.txt"));
        QCOMPARE(download(QStringLiteral("/report")), DownloadJob::State::Completed);
        QCOMPARE(readAll(m_answer), m_small);
        m_answer = QStringLiteral("none");
        // Counting before the navigation lets the +1 below prove that the server was asked even
        // though the empty answer saves nothing.
        const int requests = m_server.requestCount(QStringLiteral("/report"));
        m_page->Navigate(m_server.url(QStringLiteral("/report")));
        QTRY_COMPARE_WITH_TIMEOUT(m_suggested.size(), 2, 60000);
        QCOMPARE(m_server.requestCount(QStringLiteral("/report")), requests + 1);
        // For 200 ms, only the earlier download stays in the list and the folder stays empty.
        QVERIFY(holdsFor([&] { return m_list->rowCount() == 1 && QDir(folder()).entryList(QDir::Files).isEmpty(); }, 200));
    }

    void cancelledDownloadLeavesNothing() {
        // Cancelled as soon as it starts, before the file could be complete.
        const auto connection = connect(&handler(), &DownloadHandler::started, this, [](DownloadJob *job) { job->cancel(); });
        const DownloadJob::State state = download(QStringLiteral("/big"));
        // Disconnected at once so later downloads are not cancelled.
        disconnect(connection);
        QCOMPARE(state, DownloadJob::State::Cancelled);
        // Nor does anything the engine would still write.
        QVERIFY(holdsFor([&] { return QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty(); }));
        QCOMPARE(m_list->runningCount(), 0);
    }

    void pausedDownloadResumesAndCountsAsRunning() {
        // Pausing at start keeps the 48 MiB file from finishing before the checks run.
        const auto connection = connect(&handler(), &DownloadHandler::started, this, [](DownloadJob *job) { job->pause(); });
        m_page->Navigate(m_server.url(QStringLiteral("/big")));
        QTRY_COMPARE_WITH_TIMEOUT(m_list->rowCount(), 1, 60000);
        disconnect(connection);
        QTRY_COMPARE_WITH_TIMEOUT(m_list->entry(0).state, DownloadJob::State::Paused, 30000);
        // A paused download still counts as running and appears in the status text.
        QCOMPARE(m_list->runningCount(), 1);
        QVERIFY(m_list->statusText().startsWith(QStringLiteral("Downloads: 1")));
        QVERIFY(!QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("big.bin"))));  // only the temporary file

        // The window resumes the row selected in its view, so the current index is set first.
        DownloadsWindow window(*m_list);
        window.view()->setCurrentIndex(m_list->index(0, 0));
        window.resumeCurrent();
        QTRY_COMPARE_WITH_TIMEOUT(m_list->entry(0).state, DownloadJob::State::Completed, 60000);
        // 48 * 1024 * 1024 is 50331648 bytes, the whole body.
        QCOMPARE(QFileInfo(QDir(folder()).filePath(QStringLiteral("big.bin"))).size(), qint64(48 * 1024 * 1024));
        QCOMPARE(m_list->runningCount(), 0);
    }

    void finishedDownloadsAreRememberedAcrossStarts() {
        QCOMPARE(download(QStringLiteral("/report")), DownloadJob::State::Completed);
        const QString path = m_list->entry(0).path;
        // Dropping list and store and opening a new store on the same file stands in for a
        // restart.
        m_list.reset();
        m_store.reset();
        DownloadStore store(m_dir->filePath(QStringLiteral("downloads.sqlite")));
        DownloadList again(&store);
        QCOMPARE(again.rowCount(), 1);
        QCOMPARE(again.entry(0).path, path);
        QCOMPARE(again.entry(0).state, DownloadJob::State::Completed);
        QCOMPARE(again.entry(0).url, m_server.url(QStringLiteral("/report")).toString());
        // Clearing also removes the rows from the store: a fresh list over that store reads zero
        // rows.
        again.clearFinished();
        QCOMPARE(again.rowCount(), 0);
        QCOMPARE(DownloadList(&store).rowCount(), 0);
    }

    // Two downloads of one name whose answers come at the same moment, again and again: each
    // gets a name of its own from the start, and each file holds its own bytes whole.
    void sameNamedDownloadsFinishingTogether_data() {
        QTest::addColumn<bool>("askWhere");
        QTest::newRow("straight to the folder") << false;
        QTest::newRow("save dialog") << true;
    }
    void sameNamedDownloadsFinishingTogether() {
        QFETCH(bool, askWhere);
        handler().setAskWhere(askWhere);
        const QByteArray first = patternBytes(512 * 1024);
        QByteArray second = first;
        second.fill('#', 1024);  // same size, different bytes
        m_server.setResponse(
            QStringLiteral("/twin-a"),
            {200, "application/octet-stream", first, 300, {{"Content-Disposition", "attachment; filename=\"twin.bin\""}}});
        m_server.setResponse(
            QStringLiteral("/twin-b"),
            {200, "application/octet-stream", second, 300, {{"Content-Disposition", "attachment; filename=\"twin.bin\""}}});
        // A second page on the same profile, so both downloads go through the one handler and the
        // one list.
        QtWebEngine otherPage(engineProfile().profile());
        constexpr int kRounds = 10;
        QStringList faults;
        for (int round = 1; round <= kRounds; ++round) {
            // Each round has its own folder, so files from earlier rounds cannot shift the
            // numbering; each folder must end with exactly twin.bin and twin (1).bin.
            const QString folder = m_dir->filePath(QStringLiteral("round-%1").arg(round));
            QVERIFY(QDir().mkpath(folder));
            handler().setFolder(folder);
            const int before = m_list->rowCount();
            // The round number in the query gives each round its own pair of addresses.
            m_page->Navigate(m_server.url(QStringLiteral("/twin-a?%1").arg(round)));
            otherPage.Navigate(m_server.url(QStringLiteral("/twin-b?%1").arg(round)));
            QTRY_VERIFY_WITH_TIMEOUT(m_list->rowCount() == before + 2 && m_list->runningCount() == 0, 60000);
            QStringList paths;
            for (int row = before; row < before + 2; ++row) {
                const DownloadEntry &entry = m_list->entry(row);
                // The expected bytes follow the address, because which download gets which of the
                // two names may differ from round to round.
                const QByteArray expected = entry.url.contains(QLatin1String("twin-a")) ? first : second;
                paths << entry.path;
                // Faults are collected instead of failing at once, so one run reports every bad
                // round together.
                if (entry.state != DownloadJob::State::Completed)
                    faults << QStringLiteral("round %1: %2 ended %3 %4")
                                  .arg(round)
                                  .arg(entry.url)
                                  .arg(int(entry.state))
                                  .arg(entry.error);
                else if (readAll(entry.path) != expected)
                    faults << QStringLiteral("round %1: %2 does not hold the bytes of %3").arg(round).arg(entry.path, entry.url);
            }
            // Both downloads under one path would mean one file replaced the other.
            if (paths.at(0) == paths.at(1)) faults << QStringLiteral("round %1: both under %2").arg(round).arg(paths.at(0));
            QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            if (files != QStringList({QStringLiteral("twin (1).bin"), QStringLiteral("twin.bin")}))
                faults << QStringLiteral("round %1: files %2").arg(round).arg(files.join(QLatin1String(", ")));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(m_list->rowCount(), 2 * kRounds);
    }

    // The save dialog's answer names a file that a running download is writing: the new
    // download gets the next free name, and neither replaces the other.
    void chosenNameOfARunningDownloadIsNumbered() {
        const QByteArray second(256 * 1024, '#');
        m_server.setResponse(QStringLiteral("/two"), attachment(second, "two.bin"));
        // The same answer is given to both downloads: the paused one takes mine.bin first.
        m_answer = QDir(folder()).filePath(QStringLiteral("mine.bin"));
        const auto pauseFirst = connect(&handler(), &DownloadHandler::started, this, [](DownloadJob *job) { job->pause(); });
        m_page->Navigate(m_server.url(QStringLiteral("/big")));
        QTRY_COMPARE_WITH_TIMEOUT(m_list->rowCount(), 1, 60000);
        disconnect(pauseFirst);
        QTRY_COMPARE_WITH_TIMEOUT(m_list->entry(0).state, DownloadJob::State::Paused, 30000);

        // The paused download still holds mine.bin, so this download is given "mine (1).bin" even
        // though the chooser answered mine.bin.
        QCOMPARE(download(QStringLiteral("/two")), DownloadJob::State::Completed);
        QCOMPARE(QFileInfo(m_list->entry(1).path).fileName(), QStringLiteral("mine (1).bin"));
        QCOMPARE(readAll(m_list->entry(1).path), second);

        // Resumed after the second finished; the paused one keeps its chosen name and is not
        // renumbered.
        m_list->resume(0);
        QTRY_COMPARE_WITH_TIMEOUT(m_list->entry(0).state, DownloadJob::State::Completed, 60000);
        QCOMPARE(m_list->entry(0).path, m_answer);
        QCOMPARE(readAll(m_answer), patternBytes(48 * 1024 * 1024));
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({QStringLiteral("mine (1).bin"), QStringLiteral("mine.bin")}));
    }

    // A damaged store is kept aside as it was, and a new one takes this run's downloads.
    void damagedStoreIsMovedAsideAndANewOneStarted() {
        const QString path = m_dir->filePath(QStringLiteral("damaged.sqlite"));
        // 4096 bytes of one repeated value, which a store cannot read as its data.
        const QByteArray garbage(4096, '\x7f');
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
        file.close();
        DownloadStore &store = useStore(path);
        // After moving the damaged file aside, the store reports Kept and gives the moved-aside
        // path in its problem text.
        QCOMPARE(store.state(), DownloadStore::State::Kept);
        QVERIFY(!store.movedAsidePath().isEmpty());
        QCOMPARE(readAll(store.movedAsidePath()), garbage);
        QVERIFY2(store.problem().contains(store.movedAsidePath()), qPrintable(store.problem()));
        DownloadsWindow window(*m_list);
        QVERIFY(!window.storeProblem()->isHidden());
        QCOMPARE(window.storeProblem()->text(), store.problem());

        QCOMPARE(download(QStringLiteral("/report")), DownloadJob::State::Completed);
        // The file at the original path now holds only this run's download.
        QCOMPARE(urlsIn(path), QStringList{m_server.url(QStringLiteral("/report")).toString()});
    }

    // Another process holds the store: from the start (not even readable), or while a download
    // ends (readable, not writable). What finished meanwhile is written once it lets go, and
    // the earlier downloads appear in the list as soon as they can be read.
    void lockedStoreIsTriedAgain_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("locked from the start") << "exclusive";
        QTest::newRow("locked while writing") << "writing";
    }
    void lockedStoreIsTriedAgain() {
        QFETCH(QString, mode);
        // The writing child needs an existing store with one download; the exclusive child creates
        // its own store at the path.
        const QString path = mode == u"writing" ? storeWithOneDownload(QStringLiteral("locked.sqlite"))
                                                : m_dir->filePath(QStringLiteral("locked.sqlite"));
        // DOWNLOADS_CHILD names the locker program; it prints "holding 1" once the lock is taken
        // and holds it until its standard input sends a line or closes.
        test::ChildProcess locker(QStringLiteral(DOWNLOADS_CHILD), {mode, path});
        QVERIFY(locker.start());
        QVERIFY(locker.says(QStringLiteral("holding 1"), 30000));
        DownloadStore &store = useStore(path);
        // Locked from the start, not even the earlier row can be read yet; while the child only
        // writes, it is readable.
        const int earlierRows = mode == u"writing" ? 1 : 0;  // readable, or not yet
        QCOMPARE(m_list->rowCount(), earlierRows);
        QCOMPARE(store.state(), mode == u"writing" ? DownloadStore::State::Kept : DownloadStore::State::Locked);

        QCOMPARE(download(QStringLiteral("/report")), DownloadJob::State::Completed);
        // The finished download could not be written while the lock was held, so the store has a
        // pending retry.
        QVERIFY(store.needsRetry());
        QCOMPARE(m_list->rowCount(), earlierRows + 1);
        QVERIFY(!store.problem().isEmpty());
        // From here the child lets go of the lock and must have exited within 30 seconds.
        locker.release();
        QVERIFY(locker.finish(30000));

        const QStringList expected{QStringLiteral("https://earlier.example/"),
                                   m_server.url(QStringLiteral("/report")).toString()};
        // The test makes no call to retry; this wait only runs the event loop, so the store
        // retries on its own.
        QTRY_VERIFY_WITH_TIMEOUT(!store.needsRetry(), 30000);
        QCOMPARE(store.state(), DownloadStore::State::Kept);
        QCOMPARE(store.problem(), QString());
        // The earlier download comes first, then this run's download.
        QCOMPARE(urlsIn(path), expected);
        QCOMPARE(m_list->rowCount(), 2);
        QCOMPARE(m_list->entry(0).url, expected.at(0));
        QCOMPARE(m_list->entry(1).url, expected.at(1));
    }

    // A store that refuses writing is read, and the person is told that this run's downloads
    // will not be remembered; the file stays as it was.
    void readOnlyStoreIsReported() {
        const QString path = storeWithOneDownload(QStringLiteral("readonly.sqlite"));
        const QByteArray before = readAll(path);
        {
            // Everything that uses the read-only file stays inside this block, and list and store
            // are reset before the block ends.
            ondrel::test::UnwritableFile unwritable(path);
            QVERIFY(unwritable.ok());
            DownloadStore &store = useStore(path);
            QCOMPARE(store.state(), DownloadStore::State::ReadOnly);
            QCOMPARE(m_list->rowCount(), 1);
            QVERIFY(!store.problem().isEmpty());
            DownloadsWindow window(*m_list);
            QVERIFY(!window.storeProblem()->isHidden());
            QCOMPARE(window.storeProblem()->text(), store.problem());

            // The download itself still completes; only remembering it is refused.
            QCOMPARE(download(QStringLiteral("/report")), DownloadJob::State::Completed);
            QCOMPARE(m_list->rowCount(), 2);  // shown for this run
            // A read-only store does not queue a retry.
            QVERIFY(!store.needsRetry());
            m_list.reset();
            m_store.reset();
        }
        // The file is byte-for-byte unchanged.
        QCOMPARE(readAll(path), before);
        QCOMPARE(urlsIn(path), QStringList{QStringLiteral("https://earlier.example/")});
    }

    // Where no store can be opened (a folder holds its name), the list still works for this
    // run and says that nothing is remembered.
    void unusableStoreIsReported() {
        const QString path = m_dir->filePath(QStringLiteral("folder.sqlite"));
        // A folder at the store's path means no store file can be opened there.
        QVERIFY(QDir().mkpath(path));
        DownloadStore &store = useStore(path);
        QCOMPARE(store.state(), DownloadStore::State::Unusable);
        QVERIFY(!store.problem().isEmpty());
        // The list reports the same problem text as the store.
        QCOMPARE(m_list->storeProblem(), store.problem());
        QCOMPARE(download(QStringLiteral("/report")), DownloadJob::State::Completed);
        // The row is shown for this run even though nothing is remembered.
        QCOMPARE(m_list->rowCount(), 1);
        QVERIFY(!store.needsRetry());
        QVERIFY(QFileInfo(path).isDir());  // nothing was moved or replaced
    }

    void figures_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("size");
        QTest::newRow("bytes") << qint64(512) << "512 B";
        // 1536 is 1.5 * 1024.
        QTest::newRow("kilobytes") << qint64(1536) << "1.5 KB";
        QTest::newRow("megabytes") << qint64(300) * 1024 * 1024 << "300 MB";
        // -1 is shown as an unknown size.
        QTest::newRow("unknown") << qint64(-1) << "?";
    }
    void figures() {
        QFETCH(qint64, bytes);
        QFETCH(QString, size);
        QCOMPARE(DownloadList::FormatSize(bytes), size);
    }

    void timeLeft() {
        // 65 seconds gives one minute and five seconds; 3602 seconds gives one hour, no minutes
        // and two seconds.
        QCOMPARE(DownloadList::FormatTimeLeft(65), QStringLiteral("1:05"));
        QCOMPARE(DownloadList::FormatTimeLeft(3600 + 2), QStringLiteral("1:00:02"));
    }
};

ONDREL_TEST_MAIN(DownloadsTest)
#include "tst_downloads.moc"
