// The main window's English captions, built with the parts the program registers: every command
// caption matches its given text exactly, the Go button's hint names the address, and within a
// menu two entries share an accelerator only where both captions give it.

#include "app/MainWindow.h"
#include "chrome/FullScreenPart.h"
#include "feeds/FeedWindowPart.h"
#include "filter/ContentControlPart.h"
#include "host/EngineProfile.h"
#include "i18n/Messages.h"
#include "nav/AddressBox.h"
#include "nav/NavBarsWindowPart.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/MainWindowFixture.h"
#include "support/FakeRegistration.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ondrel;

namespace {

// Returns the upper-cased character after the first single '&'. A "&&" is a literal ampersand and
// is skipped, and a trailing '&' marks nothing. "Sto&p" gives 'P', "A && &B" gives 'B', and "Save
// &&" gives a null QChar.
QChar accelerator(const QString &caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&') continue;
        if (caption.at(i + 1) != u'&') return caption.at(i + 1).toUpper();
        ++i;
    }
    return QChar();
}

// Pairs of one menu whose given English captions share their accelerator.
const QStringList kGivenRepeats = {QStringLiteral("&Refresh / Auto &Refresh"),
                                   QStringLiteral("Content &Filter / Organize Content &Filter..."),
                                   QStringLiteral("&Forward / &Full Screen")};

}  // namespace

// One window is built in initTestCase and shared by every test function. The parts are owned here
// and must outlive the window, which cleanupTestCase ensures by resetting the window first.
class CaptionsTest : public QObject {
    Q_OBJECT

    test::TestHttpServer m_server;
    std::unique_ptr<EngineProfile> m_engine;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RegistryHive> m_hive;
    std::unique_ptr<TkrSettings> m_settings;
    std::unique_ptr<MessageTable> m_messages;
    test::ScriptedQuestions m_questions{true};
    test::FakeRegistration m_registration{true};
    std::unique_ptr<ContentControlPart> m_contentControl;
    std::unique_ptr<NavBarsWindowPart> m_navBars;
    std::unique_ptr<FeedWindowPart> m_feeds;
    std::unique_ptr<FullScreenPart> m_fullScreen;
    std::unique_ptr<TFrmMain> m_window;

    // Searches every QAction under the window by object name and returns the first match, or null
    // when none has that name.
    QAction *command(const QString &name) const {
        for (QAction *action : m_window->findChildren<QAction *>())
            if (action->objectName() == name) return action;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        // listen() must succeed, since the command line below needs the server's address.
        QVERIFY(m_server.listen());
        // The page the window opens at start, served by the local test server.
        m_server.setPage(QStringLiteral("/a"), "<title>a page</title><p>text</p>");
        m_engine = std::make_unique<EngineProfile>();
        m_dir = std::make_unique<QTemporaryDir>();
        // The settings store lies in the temporary folder, which QTemporaryDir removes when it
        // goes.
        m_hive = std::make_unique<RegistryHive>(m_dir->filePath(QStringLiteral("registry.sqlite")));
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        // Mode 2 never asks about the default browser.
        m_settings->SetAskDefaultBrowserMode(2);
        m_messages = std::make_unique<MessageTable>();
        InstallMessageTable(m_messages.get());
        m_contentControl =
            std::make_unique<ContentControlPart>(*m_settings, m_questions, *m_engine, m_dir->filePath(QStringLiteral("lists")));
        m_navBars = std::make_unique<NavBarsWindowPart>(QString());
        m_feeds = std::make_unique<FeedWindowPart>();
        m_fullScreen = std::make_unique<FullScreenPart>();
        // The program's command line, with the local page's address as its argument.
        const QString commandLine = QStringLiteral("ondrel ") + m_server.url(QStringLiteral("/a")).toString();
        m_window =
            ondrel::test::StartMainWindow(*m_settings, m_questions,
                                          {.commandLine = commandLine,
                                           .parts = {m_navBars.get(), m_feeds.get(), m_contentControl.get(), m_fullScreen.get()},
                                           .engine = m_engine.get(),
                                           .beforeShow = [](TFrmMain &made) { made.resize(1000, 700); }});
        QVERIFY(m_window->startUpDone());
        // Emitting aboutToShow lets menus that fill themselves on opening add their entries, which
        // the accelerator test then sees.
        for (QMenu *menu : m_window->findChildren<QMenu *>()) Q_EMIT menu->aboutToShow();
    }

    void cleanupTestCase() {
        // The window goes first and its deferred deletions are flushed, so nothing it queued for
        // deletion outlives the parts, settings and store that are reset below.
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_fullScreen.reset();
        m_feeds.reset();
        m_navBars.reset();
        m_contentControl.reset();
        m_messages.reset();
        m_settings.reset();
        m_hive.reset();
        m_engine.reset();
    }

    // One row per command, named after the command's object name, with the exact English text its
    // action must carry.
    void captionOfEveryCommand_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        const std::pair<const char *, const char *> captions[] = {
            // the tab menu's timer entries
            {"actTab_AutoRefresh", "Auto &Refresh"},
            {"actTab_AutoRefresh_Disable", "&Disable Auto Refresh"},
            {"actTab_AutoRefresh_5S", "5 Seconds"},
            {"actTab_AutoRefresh_10S", "10 Seconds"},
            {"actTab_AutoRefresh_30S", "30 Seconds"},
            {"actTab_AutoRefresh_1M", "1 Minute"},
            {"actTab_AutoRefresh_5M", "5 Minute"},
            {"actTab_AutoRefresh_Custom", "&Custom..."},
            {"actTab_AutoRefresh_ApplyToAll", "Apply to &All Pages"},
            // the Go button's menu
            {"actOther_CustomizeWebProxy", "&Customize..."},
            // pop-ups and the content filter
            {"actTools_AddToAllowedSites", "&Allow Pop-ups..."},
            {"actTools_PopupSettings", "&Pop-up Blocker Settings..."},
            {"actOptions_ContentFilter", "Content &Filter"},
            {"actTools_OrganizeContentFilter", "Organize Content &Filter..."},
            // feeds and full screen
            {"actOther_RSS_OpenAll", "Open &All Links"},
            {"actView_FullScreen", "&Full Screen"},
            // navigation and the window's commands
            {"actView_GoTo_Back", "&Back"},
            {"actView_GoTo_Forward", "&Forward"},
            {"actView_GoTo_Home", "&Home Page"},
            {"actView_StopCurrent", "Sto&p"},
            {"actView_StopAll", "&Stop All"},
            {"actView_RefreshCurrent", "&Refresh"},
            {"actView_RefreshCurrent2", "&Refresh"},
            {"actView_ViewSource", "View Sour&ce"},
            {"actFile_Properties", "P&roperties"},
        };
        for (const auto &[name, caption] : captions)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption);
    }
    void captionOfEveryCommand() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QAction *action = command(name);
        QVERIFY2(action, qPrintable(name));
        // Compared with the '&' markers included, so a moved accelerator fails just as a changed
        // word does.
        QCOMPARE(action->text(), caption);
    }

    void goButtonHintNamesTheAddress() {
        auto *box = m_window->findChild<TkrURLBox *>();
        QVERIFY(box);
        // Setting the box's text alone must make the Go action's tooltip follow it.
        box->setEditText(QStringLiteral("http://example.test/"));
        QCOMPARE(box->goAction()->toolTip(), QStringLiteral("Goto: http://example.test/"));
    }

    void menusRepeatAnAcceleratorOnlyWhereTheCaptionsDo() {
        // The menu bar's own entries form one group, and each QMenu's entries form another.
        QList<QList<QAction *>> menus{m_window->findChild<QMenuBar *>()->actions()};
        for (QMenu *menu : m_window->findChildren<QMenu *>()) menus << menu->actions();
        for (const QList<QAction *> &menu : std::as_const(menus)) {
            QHash<QChar, QString> seen;
            for (QAction *action : menu) {
                // Separators and hidden entries are left out, since nobody sees them in the menu.
                if (action->isSeparator() || !action->isVisible()) continue;
                const QChar key = accelerator(action->text());
                // A caption without an accelerator can share none, so it is skipped.
                if (key.isNull()) continue;
                // The first caption with a given key is remembered; a later one with the same key
                // makes a pair.
                if (!seen.contains(key)) {
                    seen.insert(key, action->text());
                    continue;
                }
                // The pair reads in menu order, so "&Refresh" before "Auto &Refresh" in one menu
                // gives "&Refresh / Auto &Refresh", which is listed; the reverse order would not
                // match.
                const QString pair = seen.value(key) + QStringLiteral(" / ") + action->text();
                QVERIFY2(kGivenRepeats.contains(pair), qPrintable(pair));
            }
        }
    }
};

ONDREL_TEST_MAIN(CaptionsTest)
#include "tst_captions.moc"
