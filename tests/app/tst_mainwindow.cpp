// The main window's life: start-up pages, crash recovery, close questions, close, layouts.

#include "app/MainWindow.h"
#include "chrome/BandLayout.h"
#include "app/SingleInstance.h"
#include "common/MenuTable.h"
#include "common/WindowPart.h"
#include "favorites/SidePanel.h"
#include "dialogs/Questions.h"
#include "downloads/DownloadList.h"
#include "downloads/DownloadsWindowPart.h"
#include "host/EngineProfile.h"
#include "i18n/Messages.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "pages/PageControl.h"
#include "platform/FileLock.h"
#include "platform/LiveWindows.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "gestures/InputFilter.h"
#include "nav/NavBarsWindowPart.h"
#include "support/FakeRegistration.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/UnwritableFile.h"
#include "support/Waits.h"
#include "desktop/BrowserRegistration.h"
#include "desktop/DefaultBrowserPart.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTcpServer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

using namespace ondrel;
using ondrel::test::CommandLineOpening;
using ondrel::test::FakeRegistration;
using ondrel::test::ScriptedQuestions;
using ondrel::test::TestHttpServer;

namespace {

// Records the calls the window makes of a part, with what the part can see then.
class RecordingPart : public WindowPart {
public:
    // The part keeps a reference to the caller's list, so the list must outlive the part. In
    // windowPartsRunAtTheirPlacesInOrder, both parts share one list, so its entries come in the
    // order in which the window calls hooks across all parts.
    explicit RecordingPart(QString name, QStringList &calls) : m_name(std::move(name)), m_calls(calls) {}
    // Each of the four hooks adds one entry naming the step, so the recorded list shows which
    // hooks ran and in what order.
    void Created(WindowContext &context) override { record(QStringLiteral("created"), context); }
    void DeferredStartUp(WindowContext &context) override { record(QStringLiteral("deferred"), context); }
    void LinksTimer(WindowContext &context) override { record(QStringLiteral("links"), context); }
    void Close(WindowContext &context) override { record(QStringLiteral("close"), context); }

private:
    // Builds "name:step:pages:flag". The flag is whether the "tlbLinks" band exists and the
    // "actFile_Exit" command is registered, written as 1 or 0 as the test's expected lists show.
    // For example, "first:created:0:1" means that at Created there is no page yet, but the bars
    // and commands already exist.
    void record(const QString &step, WindowContext &context) {
        const bool barsAndCommands =
            context.band(QStringLiteral("tlbLinks")) && context.commands.Contains(QStringLiteral("actFile_Exit"));
        m_calls << QStringLiteral("%1:%2:%3:%4").arg(m_name, step).arg(context.pages.PageCount()).arg(barsAndCommands);
    }
    // Name that prefixes every entry, so two parts sharing one list can be told apart.
    QString m_name;
    // Not owned; it points at the test's list.
    QStringList &m_calls;
};

// A part that uses the window only through its context: it opens a page, fills a sheet of the
// side panel and puts a command into menus through the table.
class ContextPart : public WindowPart {
public:
    // Stays null until Created runs; the test reads it after start-up to find the command in the
    // menus.
    QAction *command = nullptr;
    // Stays null when the context has no side panel; partWorksThroughItsContext asserts it is set,
    // so the window under test has one.
    QWidget *sheetContent = nullptr;
    // The menu that context.menu returned for "pmiTools"; the test compares it with the widget
    // found by name.
    QMenu *toolsMenu = nullptr;
    // Taken from the context so the test can check that it is the window's own page area.
    PageArea *pages = nullptr;

    // Gives the command an object name, registers it, then adds it by that name to three menus at
    // three kinds of position: after a named entry, at the start with a separator, and before a
    // named entry.
    void Created(WindowContext &context) override {
        pages = &context.pages;
        // The window is the parent, so the window owns the action and deletes it with itself.
        command = new QAction(QStringLiteral("Probe"), &context.window);
        command->setObjectName(QStringLiteral("actTest_Probe"));
        context.commands.Register(command);
        context.menus.Add(QStringLiteral("pmiView"), {command->objectName()},
                          MenuTable::After(QStringLiteral("actView_StatusBar")));
        // The separator follows the command, so the tools menu begins with "actTest_Probe", "-",
        // then the menu's former first entry.
        context.menus.Add(QStringLiteral("pmiTools"), {command->objectName(), MenuTable::kSeparator}, MenuTable::AtStart());
        context.menus.Add(QStringLiteral("pmTab"), {command->objectName()},
                          MenuTable::Before(QStringLiteral("actEdit_UnDoClose")));
        // Read after the Add calls, so the menu returned already holds the part's entries.
        toolsMenu = context.menu(QStringLiteral("pmiTools"));
        // Guarded because the context may carry no side panel.
        if (context.sidePanel) {
            sheetContent = new QLabel(QStringLiteral("probe"));
            // Reparenting puts the label inside the History sheet, which makes pnlMain_Left its
            // ancestor as the test checks.
            sheetContent->setParent(context.sidePanel->SheetWidget(SidePanel::History));
        }
    }
    // Runs after the start-up page is open, so the window then has two pages. The call has the
    // same argument pattern as the background open in captionAndAddressFollowTheActivePage.
    void DeferredStartUp(WindowContext &context) override {
        context.pages.OpenPage(QStringLiteral("about:blank"), false, LoadKind::Navigate, false);
    }
};

// Lists a menu's entries in order, with each separator as "-" and each other entry as its object
// name. The tests can then compare positions by index.
QStringList entryNames(const QMenu &menu) {
    QStringList names;
    for (const QAction *entry : menu.actions()) names << (entry->isSeparator() ? QStringLiteral("-") : entry->objectName());
    return names;
}

// Builds one stored page entry. Concatenating several entries makes a multi-page state for
// StoreWindowPages and SetLastVisited.
QString pageState(const QUrl &url, const QString &title) {
    return QStringLiteral("<urlItem><url URL=\"%1\" title=\"%2\"/></urlItem>").arg(url.toString(), title);
}

}  // namespace

// Every test gets a fresh temporary directory, registry hive and settings from init, so stored
// state does not carry between tests. The two tests that run the real program instead switch to
// the profile's default hive.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Registry database file inside the temporary directory, read and written by the settings
    // object.
    std::unique_ptr<RegistryHive> m_hive;
    // Built over m_hive, so it must be destroyed before the hive.
    std::unique_ptr<TkrSettings> m_settings;
    // Holds the scripted answers and records the text of each question asked; init resets both.
    ScriptedQuestions m_questions;
    // Counts registration calls, such as making the program the default browser and registering
    // group files.
    FakeRegistration m_registration;
    // Started once in initTestCase and shared by all tests.
    TestHttpServer m_server;

    // The parts are passed as raw pointers. Every test declares its parts before the window, so
    // the window is destroyed first and never calls a destroyed part.
    std::unique_ptr<TFrmMain> makeWindow(const QString &rawCommandLine = QStringLiteral("ondrel"),
                                         std::vector<WindowPart *> parts = {}) {
        return ondrel::test::StartMainWindow(*m_settings, m_questions,
                                             {.commandLine = rawCommandLine, .parts = std::move(parts)});
    }

    // Returns the page addresses in tab order, which the tests compare with exact lists.
    QStringList openUrls(const TFrmMain &window) {
        QStringList urls;
        for (int i = 0; i < window.pages().PageCount(); ++i) {
            urls << window.pages().pageUrl(i);
        }
        return urls;
    }

    // Polls for up to 30 seconds until no page is loading.
    void waitForLoads(const TFrmMain &window) { QTRY_VERIFY_WITH_TIMEOUT(!window.pages().IsLoading(), 30000); }

private Q_SLOTS:
    // Runs once for the whole class. Each page's title is "page " plus its path. /h1 moves itself
    // to /h2 50 ms after loading, so a page that ends on /h2 has /h1 as its back entry.
    void initTestCase() {
        QVERIFY(m_server.listen());
        for (const char *name : {"/a", "/b", "/c", "/home", "/h2"})
            m_server.setPage(QLatin1String(name), QByteArray("<title>page ") + name + "</title>");
        m_server.setPage(QStringLiteral("/h1"),
                         "<title>page /h1</title><script>onload = () => setTimeout(() => location.href = '/h2', 50)</script>");
    }

    // Builds the hive before the settings, because the settings read through it.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_hive = std::make_unique<RegistryHive>(m_dir->filePath(QStringLiteral("registry.sqlite")));
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        // Child-window mode is switched off so pages appear as tabs;
        // childWindowModeShowsPagesAsChildWindows turns it on the same way.
        m_settings->SetMDIMode(false);
        m_settings = std::make_unique<TkrSettings>(*m_hive);  // MDIMode is read at creation
        // Clears both the previous test's answers and its record of asked questions.
        m_questions = ScriptedQuestions();
        m_registration = FakeRegistration();
    }

    // Tears down in reverse order of creation: the settings use the hive, and the hive's file
    // lives in the directory.
    void cleanup() {
        m_settings.reset();
        m_hive.reset();
        m_dir.reset();
    }

    // The expected value is the open page paths joined by spaces, with the server's base address
    // removed. The "missing group" row stores the group path but never writes the file, and the
    // last row stores no session; both fall back to a blank page.
    void startUpModes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank page") << 1 << "about:blank";
        QTest::newRow("home page") << 2 << "/home";
        QTest::newRow("missing group") << 3 << "about:blank";
        QTest::newRow("group") << 3 << "/a /b";
        QTest::newRow("last visited") << 4 << "/b /c";
        QTest::newRow("nothing stored from the last run") << 4 << "about:blank";
    }
    // A group file dropped on the tab strip opens its pages like one given on the command line.
    void aDroppedGroupFileOpensItsPages() {
        // The group file lists one address per key under a [Group] section.
        const QString group = m_dir->filePath(QStringLiteral("dropped.KRGrp"));
        QFile file(group);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Group]\nA=" + m_server.url(QStringLiteral("/a")).toEncoded() +
                   "\nC=" + m_server.url(QStringLiteral("/c")).toEncoded() + "\n");
        file.close();
        auto window = makeWindow();
        waitForLoads(*window);
        // The drop goes to the page strip itself rather than to the window.
        TkrPageControl *strip = window->pages().tabBar();
        QVERIFY(strip);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(group)});
        const QPoint at = strip->rect().center();
        // The enter event is sent first and must be accepted, as in a real drag, before the drop
        // is delivered.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &drop);
        // Polls for up to 20 seconds, because the group's pages open after the drop event returns.
        QTRY_VERIFY_WITH_TIMEOUT(openUrls(*window).contains(m_server.url(QStringLiteral("/a")).toString()) &&
                                     openUrls(*window).contains(m_server.url(QStringLiteral("/c")).toString()),
                                 20000);
    }

    void startUpModes() {
        QFETCH(int, mode);
        QFETCH(QString, expected);
        // All three sources are set in every row, so each mode must pick its own source and ignore
        // the others.
        m_settings->SetStartUpMode(mode);
        m_settings->SetStartPage(m_server.url(QStringLiteral("/home")).toString());
        const QString group = m_dir->filePath(QStringLiteral("start.KRGrp"));
        m_settings->SetStartUpGroup(group);
        // The group file is written only for the row that expects its pages.
        if (mode == 3 && expected != QLatin1String("about:blank")) {
            QFile file(group);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Group]\nA=" + m_server.url(QStringLiteral("/a")).toEncoded() +
                       "\nB=" + m_server.url(QStringLiteral("/b")).toEncoded() + "\n");
        }
        // The last session is stored only for the row that expects /b and /c.
        if (mode == 4 && expected != QLatin1String("about:blank"))
            m_settings->SetLastVisited(pageState(m_server.url(QStringLiteral("/b")), QStringLiteral("B")) +
                                       pageState(m_server.url(QStringLiteral("/c")), QStringLiteral("C")));
        auto window = makeWindow();
        waitForLoads(*window);
        QStringList urls = openUrls(*window);
        for (QString &url : urls) url.remove(m_server.url(QString()).toString());
        QCOMPARE(urls.join(QLatin1Char(' ')), expected);
        if (mode == 4) QVERIFY(!m_settings->LastVisited().has_value());  // read once, then gone
        // None of these start-ups has a crashed session to offer, so no question may be asked.
        QVERIFY(m_questions.asked.isEmpty());
    }

    // Start-up mode 2 would open the home page; the -new command line must replace it, leaving
    // only /c.
    void commandLineWinsOverStartUpMode() {
        m_settings->SetStartUpMode(2);
        auto window = makeWindow(QStringLiteral("ondrel -new ") + m_server.url(QStringLiteral("/c")).toString());
        waitForLoads(*window);
        QCOMPARE(openUrls(*window), QStringList{m_server.url(QStringLiteral("/c")).toString()});
    }

    void crashRecovery_data() {
        QTest::addColumn<bool>("restore");
        QTest::newRow("restored") << true;
        QTest::newRow("refused") << false;
    }
    void crashRecovery() {
        QFETCH(bool, restore);
        // One window crashed with two pages, another crashed with one; a third still runs.
        LiveWindow alive(LiveWindows::newHandle(), QString::fromLatin1(TFrmMain::kClassName));
        m_settings->StoreWindowPages(alive.handle(), pageState(m_server.url(QStringLiteral("/c")), QStringLiteral("C")));
        quint32 crashed[2];
        // Each object is destroyed at the end of its iteration, so its handle is no longer alive,
        // which is how a crashed window is produced.
        for (quint32 &handle : crashed) {
            LiveWindow gone(LiveWindows::newHandle(), QString::fromLatin1(TFrmMain::kClassName));
            handle = gone.handle();
        }
        m_settings->StoreWindowPages(crashed[0], pageState(m_server.url(QStringLiteral("/a")), QStringLiteral("A")) +
                                                     pageState(m_server.url(QStringLiteral("/b")), QStringLiteral("B")));
        m_settings->StoreWindowPages(crashed[1], pageState(m_server.url(QStringLiteral("/home")), QStringLiteral("H")));
        // The answer given to the single restore question.
        m_questions.yesNoAnswer = restore;

        auto window = makeWindow();
        waitForLoads(*window);
        // Two crashed windows still produce one question, not one question each.
        QCOMPARE(m_questions.asked,
                 QStringList{QStringLiteral(
                     "Your last browsing session closed unexpectedly.Would you like to restore your last session.")});
        // On restore, the first crashed window's pages come before the second's. The live window's
        // /c never appears, because only entries whose window is gone are offered.
        const QStringList expected =
            restore ? QStringList{m_server.url(QStringLiteral("/a")).toString(), m_server.url(QStringLiteral("/b")).toString(),
                                  m_server.url(QStringLiteral("/home")).toString()}
                    : QStringList{QStringLiteral("about:blank")};
        QCOMPARE(openUrls(*window), expected);
        // The crashed entries are gone whatever the answer; the live window's entry stays.
        const QStringList entries = m_hive->valueNames(m_settings->keyPath(QStringLiteral("SafeRecovery")));
        QVERIFY(entries.contains(QString::number(alive.handle())));
        QVERIFY(!entries.contains(QString::number(crashed[0])));
        QVERIFY(!entries.contains(QString::number(crashed[1])));
        if (restore) QVERIFY(entries.contains(QString::number(window->handle())));  // written after the loads
        // The answer to the close confirmation, so that close succeeds.
        m_questions.dontAskAnswer = Questions::kYes;
        QVERIFY(window->close());
        // A normal close removes the window's own recovery entry, leaving nothing to offer at the
        // next start.
        QVERIFY(
            !m_hive->valueNames(m_settings->keyPath(QStringLiteral("SafeRecovery"))).contains(QString::number(window->handle())));
    }

    // The columns are: page to open ("" for none), answer to the close question, whether the
    // don't-ask box is left ticked, whether the question is expected, and whether the window is
    // expected to close.
    void closeQuestion_data() {
        QTest::addColumn<QString>("pages");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("dontAsk");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closes");
        // With only a blank page, the close is not asked about even though the scripted answer is
        // No.
        QTest::newRow("one blank page closes without asking") << "" << int(Questions::kNo) << false << false << true;
        QTest::newRow("a page, answered yes") << "/a" << int(Questions::kYes) << false << true << true;
        QTest::newRow("a page, answered no") << "/a" << int(Questions::kNo) << false << true << false;
        // The box is stored even when the answer is No, so ConfirmCloseApp becomes false while the
        // window stays open.
        QTest::newRow("no with don't ask again") << "/a" << int(Questions::kNo) << true << true << false;
    }
    // The page column is turned into a command-line address, so the window starts with that page
    // or with a blank one.
    void closeQuestion() {
        QFETCH(QString, pages);
        QFETCH(int, answer);
        QFETCH(bool, dontAsk);
        QFETCH(bool, asked);
        QFETCH(bool, closes);
        auto window =
            makeWindow(pages.isEmpty() ? QStringLiteral("ondrel") : QStringLiteral("ondrel ") + m_server.url(pages).toString());
        waitForLoads(*window);
        m_questions.dontAskAnswer = answer;
        m_questions.leaveChecked = dontAsk;
        // close() returns whether the close was accepted, and Closing() must agree with it.
        QCOMPARE(window->close(), closes);
        QCOMPARE(window->Closing(), closes);
        QCOMPARE(m_questions.asked.contains(QStringLiteral("Are you sure you want to close all tabs and exit?")), asked);
        // The setting changes only when the don't-ask box is left ticked.
        QCOMPARE(m_settings->ConfirmCloseApp(), !dontAsk);
    }

    void runningDownloadIsAskedFirst() {
        // A real download of the window's pages, held paused so that it keeps running.
        QTemporaryDir folder;
        // The window and the downloads part share this profile, so the part sees the downloads of
        // the window's pages.
        EngineProfile engine;
        DownloadList downloads;
        // Every suggested file name is placed in the temporary folder, so the partial file can be
        // checked later.
        DownloadsWindowPart part(engine.downloads(), downloads, [&folder](const QString &suggested) {
            return folder.filePath(QFileInfo(suggested).fileName());
        });
        // A 32 MiB body, together with the pause below, keeps the download from finishing before
        // the close is tried.
        QByteArray body(32 * 1024 * 1024, 'x');
        // The attachment disposition makes the engine treat the response as a download rather than
        // as a page.
        m_server.setResponse(
            QStringLiteral("/big.bin"),
            {200, "application/octet-stream", body, 0, {{"Content-Disposition", "attachment; filename=big.bin"}}});
        auto window = ondrel::test::StartMainWindow(
            *m_settings, m_questions,
            {.commandLine = CommandLineOpening({m_server.url(QStringLiteral("/a"))}), .parts = {&part}, .engine = &engine});
        QVERIFY(window->startUpDone());
        waitForLoads(*window);
        // Connected before the load starts, so the job is paused as soon as it begins.
        connect(&engine.downloads(), &DownloadHandler::started, this, [](DownloadJob *job) { job->pause(); });
        window->pages().LoadIntoPage(window->pages().BrowserAt(0), m_server.url(QStringLiteral("/big.bin")).toString(),
                                     LoadKind::Navigate);
        // Up to 60 seconds, because the job must start and be counted before closing can be
        // tested.
        QTRY_COMPARE_WITH_TIMEOUT(downloads.runningCount(), 1, 60000);
        // The downloads label in the status bar must show text before the close is tried.
        QTRY_VERIFY_WITH_TIMEOUT(!window->statusBar()->findChild<QLabel *>(QStringLiteral("DownloadsStatus"))->text().isEmpty(),
                                 20000);

        m_questions.yesNoAnswer = false;  // No keeps the window and the download
        QVERIFY(!window->close());
        QVERIFY(!window->Closing());
        // Answering No to the download question stops the close before the close-all question is
        // reached.
        QCOMPARE(m_questions.asked.size(), 1);
        QCOMPARE(m_questions.asked.first(), Msg("CKR_CancelDownloadMsg"));
        QCOMPARE(downloads.runningCount(), 1);

        // Once it is over, closing asks nothing about downloads.
        downloads.cancel(0);
        QTRY_COMPARE_WITH_TIMEOUT(downloads.runningCount(), 0, 30000);
        m_questions.asked.clear();
        // The download question is no longer asked, so the close-all question needs a Yes for
        // close to succeed.
        m_questions.dontAskAnswer = Questions::kYes;
        QVERIFY(window->close());
        QVERIFY(!m_questions.asked.contains(Msg("CKR_CancelDownloadMsg")));
        // The cancelled download's partial file goes once the engine has let go of it.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(folder.path()).entryList(QDir::Files).isEmpty(), 10000);
    }

    void closeStoresTheSessionAndLayout() {
        // Mode 4 makes the close store the open pages as the last session.
        m_settings->SetStartUpMode(4);
        auto window = makeWindow(QStringLiteral("ondrel ") + m_server.url(QStringLiteral("/a")).toString() + QLatin1Char(' ') +
                                 m_server.url(QStringLiteral("/b")).toString());
        waitForLoads(*window);
        // Hidden before the close so the stored band layout must record it as not visible.
        window->band(QStringLiteral("tlbLinks"))->hide();
        m_questions.dontAskAnswer = Questions::kYes;
        QVERIFY(window->close());
        const auto last = m_settings->LastVisited();
        QVERIFY(last.has_value());
        QVERIFY(last->contains(m_server.url(QStringLiteral("/a")).toString()));
        QVERIFY(last->contains(m_server.url(QStringLiteral("/b")).toString()));
        // Starts with visible set to true, so the test passes only if LoadBandLayout overwrites
        // the field from the stored layout.
        QList<BandState> bands{{QStringLiteral("tlbLinks"), true, false, 0}};
        m_settings->LoadBandLayout(QString::fromLatin1(TFrmMain::kCoolBarName), bands, 1000);
        QVERIFY(!bands.first().visible);
    }

    void storedLayoutIsApplied() {
        // Every setting is written before the window is made, so the test checks what the window
        // reads at start.
        m_settings->SetStatusBarVisable(false);
        m_settings->SetNavigateBarVisible(true);
        m_settings->SetNavigateBarIdx(2);
        m_settings->SetIsToolBarLocked(true);
        // The search band is stored as not visible.
        m_settings->SaveBandLayout(QString::fromLatin1(TFrmMain::kCoolBarName),
                                   {{QStringLiteral("tlbSearch"), false, true, 200}});
        // Stored order: Home shown, then Back hidden.
        m_settings->SaveButtonLayout(QStringLiteral("tlbStandardBtn"),
                                     {{QStringLiteral("actView_GoTo_Home"), true}, {QStringLiteral("actView_GoTo_Back"), false}});
        auto window = makeWindow();
        QVERIFY(window->statusBar()->isHidden());
        QVERIFY(!window->findChild<QWidget *>(QStringLiteral("pnlMain_Left"))->isHidden());
        // The navigation bar opens on the sheet index stored as NavigateBarIdx.
        QCOMPARE(window->findChild<QTabWidget *>(QStringLiteral("pgcNavBar"))->currentIndex(), 2);
        // A locked tool bar shows up as bands that cannot be moved.
        QVERIFY(!window->band(QStringLiteral("tlbUrlBox"))->isMovable());
        QVERIFY(window->band(QStringLiteral("tlbSearch"))->isHidden());
        const QList<QAction *> buttons = window->band(QStringLiteral("tlbStandardBtn"))->actions();
        QCOMPARE(buttons.at(0)->objectName(), QStringLiteral("actView_GoTo_Home"));
        // The hidden button is off the bar; its command stays in the menus with its keys.
        QCOMPARE(buttons.at(1)->objectName(), QStringLiteral("actView_GoTo_Forward"));
        QAction *back = window->findChild<QAction *>(QStringLiteral("actView_GoTo_Back"));
        QVERIFY(back && !buttons.contains(back));
        QVERIFY(back->isVisible());
        // BarButtons lists hidden buttons too, in stored order, each with its shown flag; Back is
        // second and not shown.
        const QList<BarButton> all = BarButtons(*window->band(QStringLiteral("tlbStandardBtn")));
        QCOMPARE(all.at(1).action, back);
        QVERIFY(!all.at(1).shown);
    }

    // Mode 1 asks on a late start: a counter of 9 before the call does not ask and 10 does, so
    // these rows bracket the threshold. Mode 0 asks in every row, and mode 2 never does, even
    // after 50 runs.
    void defaultBrowserQuestion_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("runsBefore");
        QTest::addColumn<bool>("asked");
        QTest::newRow("mode 1, tenth start") << 1 << 9 << false;
        QTest::newRow("mode 1, eleventh start") << 1 << 10 << true;
        QTest::newRow("mode 0 always") << 0 << 0 << true;
        QTest::newRow("mode 2 never") << 2 << 50 << false;
    }
    // The part is tested on its own, without a window, by calling AskDefaultBrowser directly.
    void defaultBrowserQuestion() {
        QFETCH(int, mode);
        QFETCH(int, runsBefore);
        QFETCH(bool, asked);
        m_settings->SetAskDefaultBrowserMode(mode);
        m_settings->SetAppRunTimes(runsBefore);
        DefaultBrowserPart part(m_registration, m_questions);
        m_questions.leaveChecked = false;  // the user unticks "always check"
        m_questions.dontAskAnswer = Questions::kNo;
        part.AskDefaultBrowser(*m_settings);
        // The run counter goes up by one per call in every mode, whether or not the question is
        // asked.
        QCOMPARE(m_settings->AppRunTimes(), qint64(runsBefore + 1));
        QCOMPARE(m_questions.asked.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(m_questions.asked.first(),
                     QStringLiteral("Ondrel 3.0.5 is not currently your default browser. Would you like to make it your "
                                    "default browser?"));
            // Answering No with the box unticked changes the mode to 2, so the question is not
            // asked again.
            QCOMPARE(m_settings->AskDefaultBrowserMode(), 2);
        }
    }

    // With the box left ticked and Yes given, the program is made default once and the mode stays
    // 0.
    void defaultBrowserQuestionAnsweredYes() {
        m_settings->SetAskDefaultBrowserMode(0);
        DefaultBrowserPart part(m_registration, m_questions);
        m_questions.leaveChecked = true;
        m_questions.dontAskAnswer = Questions::kYes;
        part.AskDefaultBrowser(*m_settings);
        QCOMPARE(m_registration.madeDefault, 1);
        QCOMPARE(m_settings->AskDefaultBrowserMode(), 0);
    }

    void browserKeysRunTheirCommands() {
        // Passed to the window as a part, so keys reach the window through its filter.
        InputFilterPart inputFilter;
        auto window = makeWindow(QStringLiteral("ondrel ") + m_server.url(QStringLiteral("/a")).toString(), {&inputFilter});
        waitForLoads(*window);
        auto *view = qobject_cast<QWebEngineView *>(window->pages().activeView());
        QVERIFY(view);
        // The spy is attached before the load so that the finished signal cannot be missed.
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        view->load(m_server.url(QStringLiteral("/b")));
        QVERIFY(loaded.wait(30000));
        // The key goes to the window, not the view, so the window must turn it into the back
        // command.
        QTest::keyClick(window.get(), Qt::Key_Back);
        QTRY_COMPARE_WITH_TIMEOUT(view->url(), m_server.url(QStringLiteral("/a")), 30000);
        QTest::keyClick(window.get(), Qt::Key_Forward);
        QTRY_COMPARE_WITH_TIMEOUT(view->url(), m_server.url(QStringLiteral("/b")), 30000);
        // The search key opens the side panel on sheet 1.
        QTest::keyClick(window.get(), Qt::Key_Search);
        QVERIFY(!window->findChild<QWidget *>(QStringLiteral("pnlMain_Left"))->isHidden());
        QCOMPARE(window->findChild<QTabWidget *>(QStringLiteral("pgcNavBar"))->currentIndex(), 1);
    }

    // The mode is read when the settings are created, so the settings are rebuilt after it is
    // changed, as in init.
    void childWindowModeShowsPagesAsChildWindows() {
        m_settings->SetMDIMode(true);
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        auto window = makeWindow(QStringLiteral("ondrel ") + m_server.url(QStringLiteral("/a")).toString() + QLatin1Char(' ') +
                                 m_server.url(QStringLiteral("/b")).toString());
        waitForLoads(*window);
        const auto *area = window->findChild<QMdiArea *>();
        QVERIFY(area);
        // Each page is one child window, and no tab widget is built in this mode.
        QCOMPARE(area->subWindowList().size(), 2);
        QCOMPARE(window->pages().PageCount(), 2);
        QVERIFY(!window->findChild<QTabWidget *>(QStringLiteral("pgcWebBrowser")));
    }

    void killedProcessIsRestoredWithHistory_data() {
        QTest::addColumn<bool>("restore");
        QTest::newRow("restored") << true;
        QTest::newRow("refused") << false;
    }
    // Runs the real program, kills it, and then checks what a new window offers from the recovery
    // store the program left behind.
    void killedProcessIsRestoredWithHistory() {
        QFETCH(bool, restore);
        // The child program works on the profile's own hive; this test reads and restores from it.
        m_settings.reset();
        // The default path is shared with the child program, so both sides see the same store.
        m_hive = std::make_unique<RegistryHive>(RegistryHive::defaultPath());
        // Removes entries that earlier runs left in the shared hive.
        m_hive->deleteKey(QStringLiteral("software\\Ondrel\\SafeRecovery"));
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        m_settings->SetMDIMode(false);
        m_settings->SetAskDefaultBrowserMode(2);
        m_settings = std::make_unique<TkrSettings>(*m_hive);

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // /h1 moves itself to /h2, so the first page ends on /h2 with /h1 behind it in its
        // history.
        child.start(QStringLiteral(ONDREL_BINARY), {QStringLiteral("-new"), m_server.url(QStringLiteral("/h1")).toString(),
                                                    m_server.url(QStringLiteral("/a")).toString()});
        // Wait until the recovery entry holds both pages, the first with its back entry.
        const QString key = m_settings->keyPath(QStringLiteral("SafeRecovery"));
        // Joins every stored value under the key, so the test need not know which value name the
        // child wrote.
        const auto stored = [&] {
            QString all;
            for (const QString &name : m_hive->valueNames(key)) all += m_hive->readString(key, name).value_or(QString());
            return all;
        };
        QTRY_VERIFY_WITH_TIMEOUT(stored().contains(QStringLiteral("/h2")) && stored().contains(QStringLiteral("/h1")) &&
                                     stored().contains(m_server.url(QStringLiteral("/a")).toString()),
                                 90000);
        child.kill();  // SIGKILL: no close, no clean-up
        QTRY_COMPARE_WITH_TIMEOUT(child.state(), QProcess::NotRunning, 30000);
        // The kill gave the child no chance to remove its entry.
        QVERIFY(!m_hive->valueNames(key).isEmpty());

        m_questions.yesNoAnswer = restore;
        auto window = makeWindow();
        waitForLoads(*window);
        QCOMPARE(m_questions.asked.size(), 1);
        if (restore) {
            // The first page comes back at /h2, the page it ended on, not at /h1.
            QCOMPARE(openUrls(*window), (QStringList{m_server.url(QStringLiteral("/h2")).toString(),
                                                     m_server.url(QStringLiteral("/a")).toString()}));
            TkrWebBrowser *first = window->pages().BrowserAt(0);
            // Polled, because the restored history is filled in after the page list appears.
            QTRY_COMPARE_WITH_TIMEOUT(first->Engine()->BackEntries().size(), 1, 20000);
            QCOMPARE(first->Engine()->BackEntries().first().url, m_server.url(QStringLiteral("/h1")).toString());
        } else {
            QCOMPARE(openUrls(*window), QStringList{QStringLiteral("about:blank")});
        }
        m_questions.dontAskAnswer = Questions::kYes;
        QVERIFY(window->close());
        // The window is destroyed before the next one starts, so its close has finished.
        window.reset();
        // Nothing is offered at the start after.
        m_questions.asked.clear();
        auto next = makeWindow();
        waitForLoads(*next);
        QVERIFY(!m_questions.asked.contains(Msg("CKR_RestoreLastSession")));
        next->close();
        next.reset();
        // Leaves the shared hive as it was before the test.
        m_hive->deleteKey(QStringLiteral("software\\Ondrel\\SafeRecovery"));
    }

    void killWhileTheRestoreQuestionIsOpenKeepsTheSession() {
        // A crashed session waits in the store; the real program asks whether to restore it
        // and is killed while the question is open: the session is offered again.
        m_settings.reset();
        m_hive = std::make_unique<RegistryHive>(RegistryHive::defaultPath());
        const QString key = QStringLiteral("software\\Ondrel\\SafeRecovery");
        m_hive->deleteKey(key);
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        m_settings->SetMDIMode(false);
        m_settings->SetAskDefaultBrowserMode(2);
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        // The object leaves scope at the closing brace, so this handle belongs to a window that is
        // gone.
        quint32 crashed = 0;
        {
            LiveWindow gone(LiveWindows::newHandle(), QString::fromLatin1(TFrmMain::kClassName));
            crashed = gone.handle();
        }
        const QString crashedName = QString::number(crashed);
        m_settings->StoreWindowPages(crashed, pageState(m_server.url(QStringLiteral("/a")), QStringLiteral("A")));

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // With no arguments and a crashed session stored, the child stops at its restore question.
        child.start(QStringLiteral(ONDREL_BINARY), QStringList{});
        // A second start hands a page over; it opens and is recorded while the question waits.
        const auto registered = [] {
            SingleInstance::Table table{};
            if (!SingleInstance::ReadTable(table)) return false;
            return std::any_of(table.begin(), table.end(), [](quint32 slot) { return slot && LiveWindows::isAlive(slot); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(registered(), 60000);
        QProcess second;
        // This second start hands its address to the running child and exits with code 0.
        second.start(QStringLiteral(ONDREL_BINARY), {m_server.url(QStringLiteral("/b")).toString()});
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitCode(), 0);
        // Two entries means the crashed window's entry plus the one the child wrote for /b.
        QTRY_COMPARE_WITH_TIMEOUT(m_hive->valueNames(key).size(), 2, 60000);
        QVERIFY(m_hive->valueExists(key, crashedName));  // still stored while the question is open
        child.kill();
        QTRY_COMPARE_WITH_TIMEOUT(child.state(), QProcess::NotRunning, 30000);

        // Yes restores both the crashed window's /a and the killed child's /b.
        m_questions.yesNoAnswer = true;
        auto window = makeWindow();
        QCOMPARE(m_questions.asked, QStringList{Msg("CKR_RestoreLastSession")});
        // The new entry replaced the crashed ones in one step, holding every restored page.
        const QStringList entries = m_hive->valueNames(key);
        // Only the new window's entry remains under the key.
        QCOMPARE(entries, QStringList{QString::number(window->handle())});
        const QString entry = m_hive->readString(key, entries.first()).value_or(QString());
        QVERIFY(entry.contains(m_server.url(QStringLiteral("/a")).toString()));
        QVERIFY(entry.contains(m_server.url(QStringLiteral("/b")).toString()));
        waitForLoads(*window);
        QVERIFY(openUrls(*window).contains(m_server.url(QStringLiteral("/a")).toString()));
        QVERIFY(openUrls(*window).contains(m_server.url(QStringLiteral("/b")).toString()));
        m_questions.dontAskAnswer = Questions::kYes;
        QVERIFY(window->close());
        window.reset();
        m_hive->deleteKey(key);
    }

    void captionAndAddressFollowTheActivePage() {
        NavBarsWindowPart navBars{QString()};
        auto window = makeWindow(QStringLiteral("ondrel ") + m_server.url(QStringLiteral("/a")).toString(), {&navBars});
        waitForLoads(*window);
        // The caption takes the form "[page title] - Ondrel".
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("[page /a] - Ondrel"), 20000);
        auto *address = window->findChild<QComboBox *>(QStringLiteral("cbURL"));
        QTRY_COMPARE_WITH_TIMEOUT(address->currentText(), m_server.url(QStringLiteral("/a")).toString(), 20000);
        // A page loading in the background changes neither.
        window->pages().OpenPage(m_server.url(QStringLiteral("/b")).toString(), false, LoadKind::Navigate, false);
        waitForLoads(*window);
        QVERIFY(ondrel::test::holdsFor(
            [&] {
                return window->windowTitle() == QLatin1String("[page /a] - Ondrel") &&
                       address->currentText() == m_server.url(QStringLiteral("/a")).toString();
            },
            200));
        // Switching to page 1 must update both the caption and the address box.
        window->pages().SetActivePage(1);
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("[page /b] - Ondrel"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(address->currentText(), m_server.url(QStringLiteral("/b")).toString(), 20000);
        auto *count = window->findChild<QLabel *>(QStringLiteral("sbPageCount"));
        // The status bar label counts every page, background ones included.
        QCOMPARE(count->text(), QStringLiteral("Tab Counts: 2"));
    }

    void lockPanelFollowsTheActivePage() {
        ondrel::test::TestHttpServer untrusted;
        // A self-signed certificate makes the engine report a certificate error for this server.
        QVERIFY(untrusted.listenTls(ondrel::test::TlsIdentity::SelfSigned));
        untrusted.setPage(QStringLiteral("/s"), "<title>page /s</title>");
        auto window = makeWindow(QStringLiteral("ondrel ") + m_server.url(QStringLiteral("/a")).toString());
        waitForLoads(*window);
        auto *lock = window->findChild<QLabel *>(QStringLiteral("sbSecurity"));
        QVERIFY(lock);
        QVERIFY(lock->text().isEmpty());  // nothing to show for a page sent in the clear
        // The warning about the certificate marks the page until the person leaves it.
        window->pages().OpenPage(untrusted.url(QStringLiteral("/s")).toString(), true, LoadKind::Navigate, false);
        QTRY_VERIFY_WITH_TIMEOUT(!lock->text().isEmpty(), 60000);
        QCOMPARE(lock->text(), Msg("CKR_LockCertificateError"));
        QCOMPARE(lock->toolTip(), Msg("CKR_LockCertificateErrorHint"));
        // Switching back to the plain page clears the label, and switching again brings the
        // warning back, so the state is kept per page.
        window->pages().SetActivePage(0);
        QTRY_VERIFY_WITH_TIMEOUT(lock->text().isEmpty(), 20000);
        window->pages().SetActivePage(1);
        QTRY_VERIFY_WITH_TIMEOUT(!lock->text().isEmpty(), 20000);
        // No request reached the server, so the page was stopped at the certificate error.
        QCOMPARE(untrusted.requestCount(QStringLiteral("/s")), 0);
    }

    void addressBarSendsALockedPageLoadToANewPage() {
        NavBarsWindowPart navBars{QString()};
        auto window = makeWindow(QStringLiteral("ondrel ") + m_server.url(QStringLiteral("/a")).toString(), {&navBars});
        waitForLoads(*window);
        auto *address = window->findChild<QComboBox *>(QStringLiteral("cbURL"));
        // Locks the active page, which is /a.
        window->action(QStringLiteral("actOther_LockCurrentTab"))->trigger();
        address->setCurrentText(m_server.url(QStringLiteral("/b")).toString());
        // Return in the address box's editor submits the address.
        QTest::keyClick(address->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(window->pages().PageCount(), 2, 10000);
        waitForLoads(*window);
        QCOMPARE(openUrls(*window),
                 (QStringList{m_server.url(QStringLiteral("/a")).toString(), m_server.url(QStringLiteral("/b")).toString()}));
        // The new page becomes the active one.
        QCOMPARE(window->pages().ActivePageIndex(), 1);
        // An unlocked page takes the address itself when the settings do not ask for a new page.
        m_settings->SetOpenNewTab(m_settings->OpenNewTab() & ~16);
        address->setCurrentText(m_server.url(QStringLiteral("/c")).toString());
        QTest::keyClick(address->lineEdit(), Qt::Key_Return);
        // Page 1 is the unlocked /b page, so it takes the new address in place.
        QTRY_COMPARE_WITH_TIMEOUT(window->pages().pageUrl(1), m_server.url(QStringLiteral("/c")).toString(), 10000);
        waitForLoads(*window);
        QCOMPARE(openUrls(*window),
                 (QStringList{m_server.url(QStringLiteral("/a")).toString(), m_server.url(QStringLiteral("/c")).toString()}));
        // The close command closes the active page; closing the last page leaves a blank one.
        window->action(QStringLiteral("actFile_CloseCurPage"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(window->pages().PageCount(), 1, 10000);
        m_questions.yesNoAnswer = true;
        window->action(QStringLiteral("actFile_CloseCurPage"))->trigger();  // locked: asks first
        // Closing the only page leaves a blank page instead of no page.
        QTRY_COMPARE_WITH_TIMEOUT(openUrls(*window), QStringList{QStringLiteral("about:blank")}, 10000);
        QCOMPARE(m_questions.asked.size(), 1);
        // A closed page can now be reopened.
        QVERIFY(window->action(QStringLiteral("tlbPageControl_Reopen"))->isEnabled());
    }

    void closeAllButtonAlsoClosesUnavailablePages() {
        // Listening and then closing gives a local port where nothing listens, so the second page
        // fails to connect.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString dead = QStringLiteral("http://127.0.0.1:%1/gone").arg(closed.serverPort());
        closed.close();
        auto window =
            makeWindow(QStringLiteral("ondrel ") + m_server.url(QStringLiteral("/a")).toString() + QLatin1Char(' ') + dead);
        // Waits until the window has marked page 1 as unavailable.
        QTRY_VERIFY_WITH_TIMEOUT(window->pages().PageCount() == 2 && window->pages().IsUnavailable(1), 30000);
        m_questions.dontAskAnswer = Questions::kNo;  // "close all?" answered No
        auto *button = window->findChild<QWidget *>(QStringLiteral("tlbPageControl_CloseAllButton"));
        QVERIFY(button);
        // Even with No as the answer, the unavailable page is closed and the working page stays.
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(openUrls(*window), QStringList{m_server.url(QStringLiteral("/a")).toString()}, 10000);
        QCOMPARE(m_questions.asked, QStringList{QStringLiteral("Are you sure you want to close all tabs?")});
    }

    void windowPartsRunAtTheirPlacesInOrder() {
        QStringList calls;
        RecordingPart first(QStringLiteral("first"), calls);
        RecordingPart second(QStringLiteral("second"), calls);
        // Mode 2 keeps the default-browser question out of the start-up sequence.
        m_settings->SetAskDefaultBrowserMode(2);
        // Read before the window starts, so the check counts only this start's registration.
        const int associations = m_registration.groupAssociations;
        DefaultBrowserPart defaultBrowser(m_registration, m_questions);
        auto window = makeWindow(QStringLiteral("ondrel"), {&first, &second, &defaultBrowser});
        // Six entries: two parts, three stages each.
        QTRY_COMPARE_WITH_TIMEOUT(calls.size(), 6, 10000);             // the links timer has run
        QCOMPARE(m_registration.groupAssociations, associations + 1);  // group files registered at every start
        // Page count 0 at Created and 1 afterwards shows that the start-up page opens between
        // Created and DeferredStartUp. The parts run in the order they were passed.
        QCOMPARE(calls, (QStringList{"first:created:0:1", "second:created:0:1", "first:deferred:1:1", "second:deferred:1:1",
                                     "first:links:1:1", "second:links:1:1"}));
        QVERIFY(window->close());
        // Close calls follow the six start-up entries, again in the order the parts were passed.
        QCOMPARE(calls.mid(6), (QStringList{"first:close:1:1", "second:close:1:1"}));
    }

    // A part reaches the page area, the menus and the side panel through its context alone, and
    // its entries of the menu table appear in their menus where the table puts them.
    void partWorksThroughItsContext() {
        // Mode 2 keeps the default-browser question from being asked during start-up.
        m_settings->SetAskDefaultBrowserMode(2);
        ContextPart part;
        auto window = makeWindow(QStringLiteral("ondrel"), {&part});
        QVERIFY(window->startUpDone());
        QCOMPARE(part.pages, &window->pages());
        // Two pages because the part's DeferredStartUp opened one of its own.
        QCOMPARE(window->pages().PageCount(), 2);  // the start-up page and the part's
        QVERIFY(part.sheetContent);
        QVERIFY(window->findChild<QWidget *>(QStringLiteral("pnlMain_Left"))->isAncestorOf(part.sheetContent));

        auto *tools = window->findChild<QMenu *>(QStringLiteral("pmiTools"));
        QCOMPARE(part.toolsMenu, tools);
        auto *menuBar = window->findChild<QMenuBar *>();
        QVERIFY(menuBar->isVisible());
        QVERIFY(menuBar->actions().contains(tools->menuAction()));
        const QStringList toolsEntries = entryNames(*tools);
        // Only the first three entries are compared, because the rest of the tools menu is the
        // window's own.
        QCOMPARE(toolsEntries.mid(0, 3), (QStringList{"actTest_Probe", "-", "actOther_LockCurrentTab"}));

        const QStringList viewEntries = entryNames(*window->findChild<QMenu *>(QStringLiteral("pmiView")));
        // After(...) places the command directly after the status bar entry.
        QCOMPARE(viewEntries.indexOf(QStringLiteral("actTest_Probe")),
                 viewEntries.indexOf(QStringLiteral("actView_StatusBar")) + 1);
        // Added once, so it appears once.
        QCOMPARE(viewEntries.count(QStringLiteral("actTest_Probe")), 1);

        const QStringList tabEntries = entryNames(*window->findChild<QMenu *>(QStringLiteral("pmTab")));
        // Before(...) places the command directly before "actEdit_UnDoClose".
        QCOMPARE(tabEntries.indexOf(QStringLiteral("actTest_Probe")) + 1,
                 tabEntries.indexOf(QStringLiteral("actEdit_UnDoClose")));
    }

    void userAgentCarriesTheProductToken() {
        auto window = makeWindow();
        // The agent belongs to the shared profile, not to one window.
        const QString agent = EngineProfile::SharedProfile()->httpUserAgent();
        QVERIFY2(agent.contains(QLatin1String("; Ondrel 3.0.5)")), qPrintable(agent));
        QCOMPARE(agent.count(QLatin1String("Ondrel 3.0.5")), 1);  // a second window adds it no more
        auto second = makeWindow();
        // Creating a second window leaves the agent unchanged.
        QCOMPARE(EngineProfile::SharedProfile()->httpUserAgent(), agent);
    }

    void switchingPagesWraps() {
        auto window = makeWindow(QStringLiteral("ondrel ") + m_server.url(QStringLiteral("/a")).toString() + QLatin1Char(' ') +
                                 m_server.url(QStringLiteral("/b")).toString() + QLatin1Char(' ') +
                                 m_server.url(QStringLiteral("/c")).toString());
        waitForLoads(*window);
        // Starts on the last of the three pages.
        window->pages().SetActivePage(2);
        // true moves forward and wraps from index 2 to 0. Then false moves back and wraps from 0
        // to 2, and false again goes from 2 to 1. The checks poll, so a switch may take effect
        // after the call returns.
        window->postSwitchPage(true);
        QTRY_COMPARE_WITH_TIMEOUT(window->pages().ActivePageIndex(), 0, 5000);
        window->postSwitchPage(false);
        QTRY_COMPARE_WITH_TIMEOUT(window->pages().ActivePageIndex(), 2, 5000);
        window->postSwitchPage(false);
        QTRY_COMPARE_WITH_TIMEOUT(window->pages().ActivePageIndex(), 1, 5000);
    }

    void handOverOpensPages() {
        auto window = makeWindow();
        // The returned value is compared with 1 once the hand-over of /b is accepted.
        QCOMPARE(window->ReceiveCommandLine(("ondrel " + m_server.url(QStringLiteral("/b")).toEncoded())), 1);
        waitForLoads(*window);
        QVERIFY(openUrls(*window).contains(m_server.url(QStringLiteral("/b")).toString()));
    }

    void handOverDropsTheNewMarkerInAnyCase() {
        auto window = makeWindow();
        // The marker is given twice with different letter cases, before and after the address.
        QCOMPARE(window->ReceiveCommandLine("ondrel -NEW " + m_server.url(QStringLiteral("/c")).toEncoded() + " -New "), 1);
        waitForLoads(*window);
        const QStringList urls = openUrls(*window);
        QVERIFY(urls.contains(m_server.url(QStringLiteral("/c")).toString()));
        // Neither spelling of the marker may be opened as a page address.
        for (const QString &url : urls) QVERIFY2(!url.contains(QLatin1String("new"), Qt::CaseInsensitive), qPrintable(url));
    }

    void unwritableSettingsAreShownInTheStatusBar() {
        {
            auto window = makeWindow();
            QVERIFY(!window->findChild<QLabel *>(QStringLiteral("sbSettingsReadOnly")));
        }
        // The path is kept because the hive is about to be destroyed.
        const QString path = m_hive->filePath();
        // Both are released so that the file is not held open while its permissions change.
        m_settings.reset();
        m_hive.reset();
        // Keeps the file unwritable for as long as the object lives.
        ondrel::test::UnwritableFile unwritable(path);
        QVERIFY2(unwritable.ok(), "the file system could not make the file unwritable");
        m_hive = std::make_unique<RegistryHive>(path);
        // The hive must detect that it cannot write before the window is made.
        QVERIFY(m_hive->isReadOnly());
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        auto window = makeWindow();
        const auto *note = window->findChild<QLabel *>(QStringLiteral("sbSettingsReadOnly"));
        QVERIFY(note);
        QCOMPARE(note->text(), Msg("CKR_SettingsReadOnly"));
        QTRY_VERIFY(note->isVisible());
        // Only one note, so it is not added twice.
        QCOMPARE(window->statusBar()->findChildren<QLabel *>(QStringLiteral("sbSettingsReadOnly")).size(), 1);
        // The window goes first, because it uses the settings and the hive.
        window.reset();
        m_settings.reset();
        m_hive.reset();  // closed before the file becomes writable again
    }
};

// Expands to the test program's main function for this class.
ONDREL_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
