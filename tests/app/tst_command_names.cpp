// Every command name the window asks for is registered: the whole window is built with every
// part the program registers, started, its links timer run, every menu shown, its browser keys
// pressed and every gesture's command looked up, and the registry lists the names that were
// asked for while no command had them.

#include "app/MainWindow.h"
#include "chrome/FullScreenPart.h"
#include "downloads/DownloadList.h"
#include "downloads/DownloadStore.h"
#include "downloads/DownloadsWindowPart.h"
#include "favorites/FavIconWindowPart.h"
#include "favorites/FavoritesWindowPart.h"
#include "favorites/SiteIcons.h"
#include "feeds/FeedWindowPart.h"
#include "filter/ContentControlPart.h"
#include "gestures/GestureTable.h"
#include "gestures/InputFilter.h"
#include "history/HistoryStore.h"
#include "history/HistoryWindowPart.h"
#include "host/EngineProfile.h"
#include "i18n/Messages.h"
#include "nav/NavBarsWindowPart.h"
#include "pages/SitePermissions.h"
#include "support/FakeRegistration.h"
#include "support/ScriptedQuestions.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace ondrel;

namespace {

// The keys of the application-command table, each bound to a command name.
const Qt::Key kBrowserKeys[] = {Qt::Key_Back,      Qt::Key_Forward,   Qt::Key_Refresh, Qt::Key_Stop,
                                Qt::Key_Search,    Qt::Key_Favorites, Qt::Key_HomePage, Qt::Key_New,
                                Qt::Key_Find,      Qt::Key_Open,      Qt::Key_Save,    Qt::Key_Printer};

const GestureCommand kGestures[] = {
    GestureCommand::GoBack,      GestureCommand::GoForward,    GestureCommand::Stop,        GestureCommand::Refresh,
    GestureCommand::CloseTab,    GestureCommand::NewBlankTab,  GestureCommand::DuplicateTab, GestureCommand::ViewSource,
    GestureCommand::PreviousTab, GestureCommand::NextTab,      GestureCommand::LinkInForeground,
    GestureCommand::LinkInBackground,
};

}  // namespace

class CommandNamesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyNameAskedForIsRegistered() {
        test::TempHive profile;
        TkrSettings &settings = profile.settings();
        settings.SetAskDefaultBrowserMode(2);
        MessageTable messages;
        InstallMessageTable(&messages);
        test::ScriptedQuestions questions(true);
        test::FakeRegistration registration(true);

        // The parts as the program's entry makes them, over stores of this test's own.
        EngineProfile engine;
        SitePermissions sitePermissions(settings);
        engine.setPermissionMemory(&sitePermissions);
        ContentControlPart contentControl(settings, questions, engine, profile.filePath(QStringLiteral("lists")));
        SiteIcons siteIcons(profile.filePath(QStringLiteral("siteicons.sqlite")));
        FavIconWindowPart favIcons(siteIcons);
        InputFilterPart inputFilter;
        NavBarsWindowPart navBars(profile.filePath(QStringLiteral("languages")));
        HistoryStore history(profile.filePath(QStringLiteral("history.sqlite")));
        HistoryWindowPart historyPart(history);
        FavoritesWindowPart favoritesPart(history, &siteIcons);
        FeedWindowPart feeds;
        FeedReader feedReader;
        DownloadStore downloadStore(profile.filePath(QStringLiteral("downloads.sqlite")));
        DownloadList downloads(&downloadStore);
        DownloadsWindowPart downloadsPart(engine.downloads(), downloads);
        FullScreenPart fullScreen;
        auto window = std::make_unique<TFrmMain>(TFrmMain::Dependencies{
            settings, questions, registration, QStringLiteral("ondrel"), 0,
            {&inputFilter, &favIcons, &navBars, &historyPart, &favoritesPart, &feeds, &downloadsPart, &contentControl,
             &fullScreen},
            &engine,
            [&favIcons](const QString &icon, const QString &page, QObject *target) { favIcons.StartFetch(icon, page, target); },
            &feedReader, [&downloads] { return downloads.runningCount() > 0; }, profile.filePath(QStringLiteral("languages")),
            &contentControl.popupBlocker(), [&fullScreen] { return fullScreen.IsFullScreen(); }});
        CommandRegistry &commands = window->commands();

        QSignalSpy opened(window.get(), &TFrmMain::startUpPagesOpened);
        window->resize(1000, 700);
        window->show();
        if (!window->startUpDone()) QVERIFY(opened.wait(30000));
        // The links timer's steps have run once the group files' association is asked for.
        QTRY_COMPARE_WITH_TIMEOUT(registration.groupAssociations, 1, 20000);

        for (QMenu *menu : window->findChildren<QMenu *>()) Q_EMIT menu->aboutToShow();
        for (const Qt::Key key : kBrowserKeys) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(window.get(), &press);
        }
        for (const GestureCommand gesture : kGestures)
            if (const QString name = GestureCommandName(gesture); !name.isEmpty()) commands.Find(name);
        QCoreApplication::processEvents();

        const QStringList unknown = commands.UnknownNamesAsked();
        QStringList neverRegistered;
        for (const QString &name : unknown)
            if (!commands.Contains(name)) neverRegistered << name;
        QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("asked for while unknown: %1; of these never registered: %2")
                                                   .arg(unknown.join(u", "), neverRegistered.join(u", "))));

        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InstallMessageTable(nullptr);
    }
};

ONDREL_TEST_MAIN(CommandNamesTest)
#include "tst_command_names.moc"
