// How a fresh main window looks: pictures on the commands from the icon theme, captions as the
// tool bar says, and only the page under the tab strip in both page modes.

#include "app/MainWindow.h"
#include "chrome/CommandIcons.h"
#include "common/CommandRegistry.h"
#include "pages/PageArea.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/MainWindowFixture.h"
#include "support/FakeRegistration.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "desktop/BrowserRegistration.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace ondrel;
using ondrel::test::ScriptedQuestions;
using ondrel::test::TestHttpServer;

// Each test slot gets a fresh registry hive in a new temporary folder from init() and loses it in
// cleanup(); the HTTP server and its three pages live for the whole run.
class WindowLookTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The hive is a file inside m_dir's folder and m_settings reads through the hive, so cleanup()
    // resets them in reverse: settings, then hive, then folder.
    std::unique_ptr<RegistryHive> m_hive;
    std::unique_ptr<TkrSettings> m_settings;
    ScriptedQuestions m_questions{true};
    ondrel::test::FakeRegistration m_registration{true};
    TestHttpServer m_server;

    // An empty childWindows keeps the stored or default page mode. A value is written and the
    // settings object rebuilt from the hive, so the window reads the new mode. Paths become server
    // URLs on the command line: {"/a", "/b"} gives "ondrel <url of /a> <url of /b>".
    std::unique_ptr<TFrmMain> freshStart(std::optional<bool> childWindows, const QStringList &paths) {
        if (childWindows) {
            m_settings->SetMDIMode(*childWindows);
            m_settings = std::make_unique<TkrSettings>(*m_hive);  // the mode is read at creation
        }
        QString commandLine = QStringLiteral("ondrel");
        for (const QString &path : paths) commandLine += QLatin1Char(' ') + m_server.url(path).toString();
        // The window is sized to 1000 by 700 before it shows, so the layout checks measure a known
        // size.
        auto window = ondrel::test::StartMainWindow(
            *m_settings, m_questions, {.commandLine = commandLine, .beforeShow = [](TFrmMain &made) { made.resize(1000, 700); }});
        // The tests check the pages they need; a window whose pages are still loading fails there.
        if (!ondrel::test::WaitPagesIdle(*window)) qWarning("the start-up pages are still loading");
        // A window with pages still loading is returned anyway, with only a warning.
        return window;
    }

    // Maps the form widget's top-left into the MDI viewport's coordinates and keeps the widget's
    // size. A maximized form whose caption and borders lie outside the viewport then gives exactly
    // the viewport's rect.
    static QRect pageInArea(const PageArea &pages, const TkrMDIForm *form) {
        return QRect(form->widget()->mapTo(pages.mdiArea()->viewport(), QPoint(0, 0)), form->widget()->size());
    }

private Q_SLOTS:
    void initTestCase() {
        // The server must be listening before any url() call builds a command line.
        QVERIFY(m_server.listen());
        // Each title is "page " plus the path, so "/b" gives "page /b", the text the hover test
        // expects.
        for (const char *name : {"/a", "/b", "/c"})
            m_server.setPage(QLatin1String(name), QByteArray("<title>page ") + name + "</title><p>text</p>");
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_hive = std::make_unique<RegistryHive>(m_dir->filePath(QStringLiteral("registry.sqlite")));
        m_settings = std::make_unique<TkrSettings>(*m_hive);
    }

    void cleanup() {
        // Objects queued with deleteLater are destroyed before the settings, hive and folder they
        // may use are torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_settings.reset();
        m_hive.reset();
        m_dir.reset();
    }

    void fallbackThemeGivesTheStandardPictures() {
        UseFallbackIconTheme();
        for (const char *name :
             {"go-previous", "go-next", "process-stop", "view-refresh", "go-home", "document-new", "edit-undo"}) {
            // Each name must exist in the theme and render a non-empty 16 by 16 pixmap.
            QVERIFY2(QIcon::hasThemeIcon(QLatin1String(name)), name);
            QVERIFY(!QIcon::fromTheme(QLatin1String(name)).pixmap(16, 16).isNull());
        }
        // The Exit command maps to at least one icon name, while the status bar command maps to
        // none.
        QVERIFY(CommandIconNames(QStringLiteral("actFile_Exit")).size() >= 1);
        QVERIFY(CommandIconNames(QStringLiteral("actView_StatusBar")).isEmpty());
    }

    void buttonsAndMenuCommandsShowPictures() {
        auto window = freshStart(std::nullopt, {QStringLiteral("/a")});
        auto *standard = window->findChild<QToolBar *>(QStringLiteral("tlbStandardBtn"));
        QVERIFY(standard);
        int buttons = 0;
        for (QAction *action : standard->actions()) {
            // Separators and hidden actions are skipped, so only visible buttons count toward the
            // six.
            if (action->isSeparator() || !action->isVisible()) continue;
            QVERIFY2(!action->icon().pixmap(22, 22).isNull(), qPrintable(action->objectName()));
            ++buttons;
        }
        QVERIFY(buttons >= 6);
        // Back carries its caption beside the picture; the others show the picture alone.
        const auto width = [&](const char *name) {
            // widgetForAction gives the tool bar's button, and its size hint width shows whether a
            // caption sits beside the icon.
            return standard->widgetForAction(window->action(QLatin1String(name)))->sizeHint().width();
        };
        // A caption must make Back more than 20 pixels wider than the icon-only Stop button.
        QVERIFY(width("actView_GoTo_Back") > width("actView_StopCurrent") + 20);
        for (const char *name : {"actView_GoTo_Home", "actView_RefreshCurrent", "actView_StopAll", "actFile_New_BlankTab",
                                 "actEdit_UnDoClose", "actFile_CloseCurPage", "actView_Zoom_In", "actFile_OpenLink"})
            QVERIFY2(!window->action(QLatin1String(name))->icon().isNull(), name);
        auto *view = window->findChild<QMenu *>(QStringLiteral("pmiView"));
        QVERIFY(view);
        // The View menu must hold the same Refresh action as the tool bar, not a copy.
        QVERIFY(view->actions().contains(window->action(QStringLiteral("actView_RefreshCurrent"))));
    }

    void hoveringATabNamesItInTheStatusBar() {
        auto window = freshStart(std::nullopt, {QStringLiteral("/a"), QStringLiteral("/b")});
        QTabBar *strip = window->pages().tabBar();
        // A synthetic move to the centre of the second tab (index 1), with no button held, sent
        // straight to the strip.
        QMouseEvent move(QEvent::MouseMove, QPointF(strip->tabRect(1).center()),
                         QPointF(strip->mapToGlobal(strip->tabRect(1).center())), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &move);
        // The message is "NO.", the 1-based tab position, "---" and the title: index 1 with "page
        // /b" gives "NO.2---page /b".
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("NO.2---page /b"));
    }

    // In a child window, with the page holding the focus, Alt + a menu's letter still opens
    // the main window's menu.
    void altLetterInAChildWindowOpensTheMenu() {
        auto window = freshStart(std::nullopt, {QStringLiteral("/a")});
        // No mode is written, so this checks that the default start mode is child windows.
        QVERIFY(window->pages().childWindowMode());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QWidget *view = window->pages().activeView();
        // Keys go to the view's focus proxy when it has one, so Alt+F is sent where the page
        // really takes input.
        QWidget *target = view->focusProxy() ? view->focusProxy() : view;
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        auto *file = window->findChild<QMenu *>(QStringLiteral("pmiFile"));
        QVERIFY(file);
        QTest::keyClick(target, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(file->isVisible());
        // Hiding the menu keeps it from staying open past this test.
        file->hide();
    }

    void freshStartShowsOnlyThePage_data() {
        QTest::addColumn<bool>("childWindows");
        QTest::newRow("child windows (the default)") << true;
        QTest::newRow("tabs") << false;
    }
    void freshStartShowsOnlyThePage() {
        QFETCH(bool, childWindows);
        // Only the tabs row writes a mode; the child-window row passes nullopt to exercise the
        // default.
        auto window = freshStart(childWindows ? std::nullopt : std::optional<bool>(false),
                                 {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")});
        PageArea &pages = window->pages();
        QCOMPARE(pages.PageCount(), 3);
        QCOMPARE(pages.childWindowMode(), childWindows);
        QWidget *view = pages.activeView();
        QVERIFY(view && view->isVisible());
        if (childWindows) {
            // Every page's form must be maximized, not only the active one.
            for (int i = 0; i < pages.PageCount(); ++i) QCOMPARE(pages.childFormAt(i)->placementState, PlacementState::Maximized);
            TkrMDIForm *form = pages.childFormAt(pages.ActivePageIndex());
            // Caption and borders lie outside the area: the page is all that shows.
            QTRY_COMPARE(pageInArea(pages, form), pages.mdiArea()->viewport()->rect());
            // A negative y puts the form's frame above the area's top edge.
            QVERIFY(form->y() < 0);
        }
        // The page starts right under the tab row and reaches the area's edges.
        const QPoint topLeft = view->mapTo(&pages, QPoint(0, 0));
        // The page container is the MDI area in child-window mode and the child named
        // pnlPageClient in tab mode.
        const QWidget *area =
            childWindows ? static_cast<QWidget *>(pages.mdiArea()) : pages.findChild<QWidget *>(QStringLiteral("pnlPageClient"));
        QVERIFY(area);
        // The view's top may sit at most 3 pixels below the container's top.
        QVERIFY2(topLeft.y() - area->y() <= 3, qPrintable(QStringLiteral("%1 %2").arg(topLeft.y()).arg(area->y())));
        // The container must start no more than 12 pixels below the tab bar's height.
        QVERIFY(area->y() <= pages.tabBar()->height() + 12);
        QVERIFY(topLeft.x() <= 1);
        // The view must span the page area's width to within 4 pixels.
        QVERIFY(view->width() >= pages.width() - 4);
    }
};

ONDREL_TEST_MAIN(WindowLookTest)
#include "tst_window_look.moc"
