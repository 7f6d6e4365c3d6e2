// Downloads as a person starts them from pages: an address typed into a new or an open page
// that turns out to be a download leaves no page waiting at "Loading...", the save dialog starts
// in the download folder (or where the last download went), and the Downloads window has its
// menu entry and keys.

#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "common/WindowPart.h"
#include "downloads/DownloadList.h"
#include "downloads/DownloadsWindowPart.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "pages/PageRules.h"
#include "support/PartContext.h"
#include "support/PageAreaHarness.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using namespace ondrel;
using ondrel::test::CannedResponse;
using ondrel::test::holdsFor;
using ondrel::test::TestHttpServer;

namespace {

CannedResponse attachment(const QByteArray &fileName) {
    return {200,
            "application/octet-stream",
            QByteArray(4096, 'x'),
            0,
            {{"Content-Disposition", "attachment; filename=\"" + fileName + "\""}}};
}

}  // namespace

class DownloadPagesTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    std::optional<test::PageAreaHarness> m_area;
    TkrSettings *m_settings = nullptr;
    PageArea *m_pages = nullptr;
    int m_started = 0;

    QString url(const char *path) const { return m_server.url(QLatin1String(path)).toString(); }
    bool waitIdle() { return m_area->waitIdle(); }
    DownloadHandler &handler() { return test::sharedEngine().downloads(); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/page"), "<title>A page</title><p>text</p>");
        m_server.setResponse(QStringLiteral("/file.bin"), attachment("file.bin"));
        m_server.setResponse(QStringLiteral("/other.bin"), attachment("other.bin"));
        connect(&handler(), &DownloadHandler::started, this, [this](DownloadJob *job) {
            ++m_started;
            job->cancel();
        });
    }

    void init() {
        m_area.emplace();
        m_settings = &m_area->settings();
        m_pages = &m_area->start();
        handler().setAskWhere(false);
        handler().setFolder(m_area->filePath(QStringLiteral("saved")));
        handler().setChooser({});
        m_started = 0;
    }

    void cleanup() { m_area.reset(); }

    // An address typed for a new page: the page that was opened for it is an idle blank page
    // once the download has started, not a page loading forever.
    void downloadTypedIntoANewPageLeavesABlankPage() {
        TkrWebBrowser *page = m_pages->OpenPage(url("/file.bin"), true, LoadKind::Navigate, false);
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(m_started, 1, 30000);
        QVERIFY(waitIdle());
        const int index = m_pages->IndexOf(page);
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->TabText(index), QStringLiteral("about:blank"), 10000);
        QVERIFY(m_pages->IsBlankPage(page));
        QCOMPARE(m_pages->ImageIndex(index), kImageIdle);
        QVERIFY(!m_pages->IsUnavailable(index));
        QVERIFY(!page->Busy());
    }

    // Typed into a page that shows a document: the page keeps showing it, complete.
    void downloadTypedIntoAnOpenPageKeepsItsDocument() {
        TkrWebBrowser *page = m_pages->OpenPage(url("/page"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        QCOMPARE(m_pages->TabText(0), QStringLiteral("A page"));
        m_pages->OpenInActivePage(url("/file.bin"), LoadKind::Navigate);
        QTRY_COMPARE_WITH_TIMEOUT(m_started, 1, 30000);
        QVERIFY(waitIdle());
        QVERIFY(holdsFor([&] { return m_pages->TabText(0) == QStringLiteral("A page"); }, 300));
        QCOMPARE(m_pages->ImageIndex(0), kImageComplete);
        QCOMPARE(m_pages->pageUrl(0), url("/page"));
        QVERIFY(!m_pages->IsUnavailable(0));
        QVERIFY(!page->Busy());
    }

    // The save dialog starts in the download folder, made when it is missing; after a download
    // saved elsewhere, in that folder.
    void saveDialogStartsInTheDownloadFolder() {
        DownloadList list(nullptr);
        DownloadsWindowPart part(handler(), list);
        test::PartContext host(*m_settings, *m_pages);
        part.Created(host.context());
        const QString downloads = m_area->filePath(QStringLiteral("Downloads"));
        const QString elsewhere = m_area->filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        // Another dialog was last in another folder.
        QFileDialog other(nullptr, QString(), elsewhere);

        QString shownFolder;
        QString shownName;
        // The dialog runs its own event loop: a timer in it answers the dialog once it is shown.
        QString chosen;
        QTimer answering;
        answering.setInterval(10);
        connect(&answering, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            answering.stop();
            shownFolder = dialog->directory().absolutePath();
            shownName = dialog->selectedFiles().value(0);
            if (chosen.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(chosen);
            static_cast<QDialog *>(dialog)->accept();
        });
        const auto answerWith = [&](const QString &answer) {
            chosen = answer;
            answering.start();
        };
        answerWith(QString());
        QCOMPARE(part.AskSavePath(downloads + QStringLiteral("/report.txt")), QString());
        QCOMPARE(shownFolder, downloads);
        QVERIFY(QFileInfo(downloads).isDir());
        QCOMPARE(QFileInfo(shownName).fileName(), QStringLiteral("report.txt"));

        answerWith(elsewhere + QStringLiteral("/kept.txt"));
        QCOMPARE(part.AskSavePath(downloads + QStringLiteral("/kept.txt")), elsewhere + QStringLiteral("/kept.txt"));
        answerWith(QString());
        part.AskSavePath(downloads + QStringLiteral("/next.txt"));
        QCOMPARE(shownFolder, elsewhere);
        QCOMPARE(QFileInfo(shownName).fileName(), QStringLiteral("next.txt"));
        part.Close(host.context());
    }

    // The Downloads window has an entry in the Tools menu and the keys Ctrl+J and Ctrl+Shift+Y.
    void downloadsWindowHasAMenuEntryAndKeys() {
        DownloadList list(nullptr);
        DownloadsWindowPart part(handler(), list, [](const QString &) { return QString(); });
        test::PartContext host(*m_settings, *m_pages);
        part.Created(host.context());
        QAction *command = host.commands().Find(QStringLiteral("actTools_Downloads"));
        QVERIFY(command);
        QVERIFY(host.menus().Entries(QStringLiteral("pmiTools")).contains(command->objectName()));
        QVERIFY(command->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_J)));
        QVERIFY(command->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y)));
        command->trigger();
        QVERIFY(part.window() && part.window()->isVisible());
        part.window()->close();
        command->trigger();
        QVERIFY(part.window()->isVisible());
        part.Close(host.context());
    }
};

ONDREL_TEST_MAIN(DownloadPagesTest)
#include "tst_download_pages.moc"
