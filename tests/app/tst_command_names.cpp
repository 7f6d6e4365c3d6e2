// Every command name the window asks for is registered: the whole window is built with every
// part the program registers, started, its links timer run, every menu shown, its browser keys
// pressed and every gesture's command looked up, and the registry lists the names that were
// asked for while no command had them.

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
#include "i18n/LanguagesPart.h"
#include "i18n/Messages.h"
#include "nav/NavBarsWindowPart.h"
#include "pages/SitePermissions.h"
#include "support/FakeRegistration.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedQuestions.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"
#include "tools/DefaultBrowserPart.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>

#include <memory>

using namespace ondrel;

namespace {

// The keys of a keyboard's browser row, each bound to a command name.
const Qt::Key kBrowserKeys[] = {Qt::Key_Back,      Qt::Key_Forward,  Qt::Key_Refresh, Qt::Key_Stop, Qt::Key_Search,
                                Qt::Key_Favorites, Qt::Key_HomePage, Qt::Key_New,     Qt::Key_Find};

const GestureCommand kGestures[] = {
    GestureCommand::GoBack,       GestureCommand::GoForward,        GestureCommand::Stop,
    GestureCommand::Refresh,      GestureCommand::CloseTab,         GestureCommand::NewBlankTab,
    GestureCommand::DuplicateTab, GestureCommand::ViewSource,       GestureCommand::PreviousTab,
    GestureCommand::NextTab,      GestureCommand::LinkInForeground, GestureCommand::LinkInBackground,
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
        const QString languages = profile.filePath(QStringLiteral("languages"));
        ContentControlPart contentControl(settings, questions, engine, profile.filePath(QStringLiteral("lists")));
        SiteIcons siteIcons(profile.filePath(QStringLiteral("siteicons.sqlite")));
        FavIconWindowPart favIcons(siteIcons);
        InputFilterPart inputFilter;
        HistoryStore history(profile.filePath(QStringLiteral("history.sqlite")));
        NavBarsWindowPart navBars(languages, &history);
        HistoryWindowPart historyPart(history);
        FavoritesWindowPart favoritesPart(history, &siteIcons);
        FeedWindowPart feeds;
        DownloadStore downloadStore(profile.filePath(QStringLiteral("downloads.sqlite")));
        DownloadList downloads(&downloadStore);
        DownloadsWindowPart downloadsPart(engine.downloads(), downloads);
        FullScreenPart fullScreen;
        LanguagesPart languagesPart(languages);
        DefaultBrowserPart defaultBrowser(registration, questions);
        std::unique_ptr<TFrmMain> window =
            test::StartMainWindow(settings, questions,
                                  {.parts = {&inputFilter, &languagesPart, &favIcons, &navBars, &historyPart, &favoritesPart,
                                             &feeds, &downloadsPart, &contentControl, &fullScreen, &defaultBrowser},
                                   .engine = &engine,
                                   .beforeShow = [](TFrmMain &made) { made.resize(1000, 700); }});
        QVERIFY(window->startUpDone());
        CommandRegistry &commands = window->commands();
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
