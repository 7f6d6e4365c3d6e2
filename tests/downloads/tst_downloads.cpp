// Downloads on the real engine: a served attachment saved whole under its name, numbered
// beside an existing file, a cancelled one leaving nothing, the list remembered across starts.

#include "downloads/DownloadList.h"
#include "downloads/DownloadStore.h"
#include "downloads/DownloadsWindow.h"
#include "host/EngineProfile.h"
#include "host/QtWebEngine.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/TestImages.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace ondrel;
using ondrel::test::CannedResponse;
using ondrel::test::TestHttpServer;

namespace {

EngineProfile &engineProfile() {
    static EngineProfile profile;
    return profile;
}

QByteArray patternBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = char('a' + (i * 7) % 26);
    return bytes;
}

CannedResponse attachment(const QByteArray &body, const QByteArray &fileName) {
    return {200, "application/octet-stream", body, 0, {{"Content-Disposition", "attachment; filename=\"" + fileName + "\""}}};
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class DownloadsTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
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
        const int before = m_list->rowCount();
        m_page->Navigate(m_server.url(path));
        if (!QTest::qWaitFor([&] { return m_list->rowCount() > before; }, 60000)) return DownloadJob::State::Running;
        QTest::qWaitFor([&] { return m_list->entry(before).state != DownloadJob::State::Running; }, 60000);
        return m_list->entry(before).state;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setResponse(QStringLiteral("/report"), attachment(m_small, "report.txt"));
        m_server.setResponse(QStringLiteral("/sneaky"), attachment("x", "../../escape.txt"));
        m_server.setResponse(QStringLiteral("/big"), attachment(patternBytes(48 * 1024 * 1024), "big.bin"));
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
        handler().setChooser([this](const QString &suggested) {
            m_suggested << suggested;
            if (m_answer == u"suggested") return suggested;
            if (m_answer == u"none") return QString();
            return m_answer;
        });
    }

    void cleanup() {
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
        QCOMPARE(m_list->data(m_list->index(0, DownloadList::SizeColumn)).toString(), QStringLiteral("300 KB"));
        QCOMPARE(m_list->runningCount(), 0);
        QVERIFY(m_list->statusText().isEmpty());
    }

    // "Save As" of a page and "Save image" from the page's context menu go the same way as
    // any download: into the list, under a temporary name until whole.
    void savedPagesAndImagesAreDownloads() {
        handler().setAskWhere(false);
        m_server.setResponse(QStringLiteral("/dot.png"), {200, "image/png", ondrel::test::solidImageBytes(64, Qt::red)});
        m_server.setPage(QStringLiteral("/article"), "<html><head><title>Article</title></head><body style='margin:0'>"
                                                     "<img src='/dot.png' style='width:200px;height:200px'><p>Saved words</p>"
                                                     "</body></html>");
        m_page->view()->resize(600, 400);
        m_page->view()->show();
        QSignalSpy loaded(m_page->view(), &QWebEngineView::loadFinished);
        m_page->Navigate(m_server.url(QStringLiteral("/article")).toString());
        QVERIFY(loaded.wait(30000));

        QVERIFY(m_page->ExecWB(WebEngine::CmdSaveAs, 0).toBool());
        QTRY_VERIFY_WITH_TIMEOUT(m_list->rowCount() == 1 && m_list->entry(0).state == DownloadJob::State::Completed, 30000);
        const QByteArray saved = readAll(m_list->entry(0).path);
        QVERIFY2(saved.contains("Saved") && saved.contains("Subject: Article"), saved.constData());
        QVERIFY(QFileInfo(m_list->entry(0).path).absolutePath() == QDir(folder()).absolutePath());

        // A right click on the image gives the engine what lies under it; then "Save image".
        QWidget *surface = m_page->view()->focusProxy();
        QVERIFY(surface);
        QVERIFY(QTest::qWaitFor([&] {
            QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(100, 100));
            QTest::qWait(300);
            const QWebEngineContextMenuRequest *request = m_page->view()->lastContextMenuRequest();
            return request && request->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage;
        }, 20000));
        for (QWidget *menu : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu *>(menu)) menu->close();
        m_page->page()->triggerAction(QWebEnginePage::DownloadImageToDisk);
        QTRY_VERIFY_WITH_TIMEOUT(m_list->rowCount() == 2 && m_list->entry(1).state == DownloadJob::State::Completed, 30000);
        QCOMPARE(QFileInfo(m_list->entry(1).path).fileName(), QStringLiteral("dot.png"));
        QCOMPARE(readAll(m_list->entry(1).path), ondrel::test::solidImageBytes(64, Qt::red));
        QVERIFY(QDir(folder()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
    }

    void existingFileIsNeverReplaced() {
        handler().setAskWhere(false);  // straight to the download folder
        const QString first = QDir(folder()).filePath(QStringLiteral("report.txt"));
        QFile existing(first);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("mine");
        existing.close();
        QCOMPARE(download(QStringLiteral("/report")), DownloadJob::State::Completed);
        QCOMPARE(download(QStringLiteral("/report")), DownloadJob::State::Completed);
        QVERIFY(m_suggested.isEmpty());  // not asked
        QCOMPARE(readAll(first), QByteArray("mine"));
        QCOMPARE(readAll(QDir(folder()).filePath(QStringLiteral("report (1).txt"))), m_small);
        QCOMPARE(readAll(QDir(folder()).filePath(QStringLiteral("report (2).txt"))), m_small);
    }

    void serverNameStaysInTheFolder() {
        handler().setAskWhere(false);
        QCOMPARE(download(QStringLiteral("/sneaky")), DownloadJob::State::Completed);
        QCOMPARE(QFileInfo(m_list->entry(0).path).absolutePath(), QFileInfo(folder()).absoluteFilePath());
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("escape.txt"))));
    }

    void chosenPathIsUsedAndNoAnswerDownloadsNothing() {
        m_answer = m_dir->filePath(QStringLiteral("elsewhere.txt"));
        QCOMPARE(download(QStringLiteral("/report")), DownloadJob::State::Completed);
        QCOMPARE(readAll(m_answer), m_small);
        m_answer = QStringLiteral("none");
        const int requests = m_server.requestCount(QStringLiteral("/report"));
        m_page->Navigate(m_server.url(QStringLiteral("/report")));
        QTRY_COMPARE_WITH_TIMEOUT(m_suggested.size(), 2, 60000);
        QCOMPARE(m_server.requestCount(QStringLiteral("/report")), requests + 1);
        QTest::qWait(200);
        QCOMPARE(m_list->rowCount(), 1);
        QVERIFY(QDir(folder()).entryList(QDir::Files).isEmpty());
    }

    void cancelledDownloadLeavesNothing() {
        // Cancelled as soon as it starts, before the file could be complete.
        const auto connection = connect(&handler(), &DownloadHandler::started, this, [](DownloadJob *job) { job->cancel(); });
        const DownloadJob::State state = download(QStringLiteral("/big"));
        disconnect(connection);
        QCOMPARE(state, DownloadJob::State::Cancelled);
        QTest::qWait(500);  // anything the engine would still write
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(m_list->runningCount(), 0);
    }

    void pausedDownloadResumesAndCountsAsRunning() {
        const auto connection = connect(&handler(), &DownloadHandler::started, this, [](DownloadJob *job) { job->pause(); });
        m_page->Navigate(m_server.url(QStringLiteral("/big")));
        QTRY_COMPARE_WITH_TIMEOUT(m_list->rowCount(), 1, 60000);
        disconnect(connection);
        QTRY_COMPARE_WITH_TIMEOUT(m_list->entry(0).state, DownloadJob::State::Paused, 30000);
        QCOMPARE(m_list->runningCount(), 1);
        QVERIFY(m_list->statusText().startsWith(QStringLiteral("Downloads: 1")));
        QVERIFY(!QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("big.bin"))));  // only the temporary file

        DownloadsWindow window(*m_list);
        window.view()->setCurrentIndex(m_list->index(0, 0));
        window.resumeCurrent();
        QTRY_COMPARE_WITH_TIMEOUT(m_list->entry(0).state, DownloadJob::State::Completed, 60000);
        QCOMPARE(QFileInfo(QDir(folder()).filePath(QStringLiteral("big.bin"))).size(), qint64(48 * 1024 * 1024));
        QCOMPARE(m_list->runningCount(), 0);
    }

    void finishedDownloadsAreRememberedAcrossStarts() {
        QCOMPARE(download(QStringLiteral("/report")), DownloadJob::State::Completed);
        const QString path = m_list->entry(0).path;
        m_list.reset();
        m_store.reset();
        DownloadStore store(m_dir->filePath(QStringLiteral("downloads.sqlite")));
        DownloadList again(&store);
        QCOMPARE(again.rowCount(), 1);
        QCOMPARE(again.entry(0).path, path);
        QCOMPARE(again.entry(0).state, DownloadJob::State::Completed);
        QCOMPARE(again.entry(0).url, m_server.url(QStringLiteral("/report")).toString());
        again.clearFinished();
        QCOMPARE(again.rowCount(), 0);
        QCOMPARE(DownloadList(&store).rowCount(), 0);
    }

    void damagedStoreGivesAnEmptyList() {
        const QString path = m_dir->filePath(QStringLiteral("damaged.sqlite"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x7f'));
        file.close();
        DownloadStore store(path);
        DownloadList list(&store);
        QCOMPARE(list.rowCount(), 0);
        QVERIFY(!store.add({QStringLiteral("u"), QStringLiteral("p"), 1, 1}));
    }

    void figures_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("size");
        QTest::newRow("bytes") << qint64(512) << "512 B";
        QTest::newRow("kilobytes") << qint64(1536) << "1.5 KB";
        QTest::newRow("megabytes") << qint64(300) * 1024 * 1024 << "300 MB";
        QTest::newRow("unknown") << qint64(-1) << "?";
    }
    void figures() {
        QFETCH(qint64, bytes);
        QFETCH(QString, size);
        QCOMPARE(DownloadList::FormatSize(bytes), size);
    }

    void timeLeft() {
        QCOMPARE(DownloadList::FormatTimeLeft(65), QStringLiteral("1:05"));
        QCOMPARE(DownloadList::FormatTimeLeft(3600 + 2), QStringLiteral("1:00:02"));
    }
};

ONDREL_TEST_MAIN(DownloadsTest)
#include "tst_downloads.moc"
