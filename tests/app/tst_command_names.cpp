// Every command name the window asks for is registered: the whole window is built with every
// part the program registers, started, its links timer run, every menu shown, its browser keys
// pressed and every gesture's command looked up, and the registry lists the names that were
// asked for while no command had them. And no menu entry is dead: every entry of every menu of
// the menu bar is a registered command that something runs.

#include "chrome/FullScreenPart.h"
#include "commands/WindowCommands.h"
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
#include "help/HelpPart.h"
#include "history/HistoryStore.h"
#include "history/HistoryWindowPart.h"
#include "host/EngineProfile.h"
#include "i18n/LanguagesPart.h"
#include "i18n/Messages.h"
#include "nav/NavBarsWindowPart.h"
#include "options/OptionsPart.h"
#include "plugins/AddOnsPart.h"
#include "plugins/PluginsPart.h"
#include "favorites/PageFilesPart.h"
#include "pages/SitePermissions.h"
#include "privacy/HistoryEraserPart.h"
#include "proxy/ProxyPart.h"
#include "support/FakeRegistration.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedQuestions.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"
#include "desktop/DefaultBrowserPart.h"
#include "update/UpdatePart.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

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

// Whether anything of the program runs when the action is triggered or toggled: the menus that
// show it and its exclusive group listen to it too, and do not count.
bool hasHandler(const QAction *action) {
    struct Receivers : QObject {
        using QObject::receivers;
    };
    int (QObject::*count)(const char *) const = &Receivers::receivers;
    int shownBy = action->actionGroup() ? 1 : 0;
    for (const QObject *shown : action->associatedObjects())
        if (qobject_cast<const QMenu *>(shown) || qobject_cast<const QMenuBar *>(shown)) ++shownBy;
    return (action->*count)(SIGNAL(triggered(bool))) > shownBy || (action->*count)(SIGNAL(toggled(bool))) > 0;
}

// The whole window with every part the program registers, over stores of the test's own.
struct WholeWindow {
    test::TempHive profile;
    TkrSettings &settings = profile.settings();
    MessageTable messages;
    test::ScriptedQuestions questions{true};
    test::FakeRegistration registration{true};
    EngineProfile engine;
    SitePermissions sitePermissions{settings};
    QString languages = profile.filePath(QStringLiteral("languages"));
    ContentControlPart contentControl{settings, questions, engine, profile.filePath(QStringLiteral("lists"))};
    SiteIcons siteIcons{profile.filePath(QStringLiteral("siteicons.sqlite"))};
    FavIconWindowPart favIcons{siteIcons};
    InputFilterPart inputFilter;
    HistoryStore history{profile.filePath(QStringLiteral("history.sqlite"))};
    NavBarsWindowPart navBars{languages, &history};
    HistoryWindowPart historyPart{history};
    FavoritesWindowPart favoritesPart{history, &siteIcons};
    FeedWindowPart feeds;
    DownloadStore downloadStore{profile.filePath(QStringLiteral("downloads.sqlite"))};
    DownloadList downloads{&downloadStore};
    DownloadsWindowPart downloadsPart{engine.downloads(), downloads};
    FullScreenPart fullScreen;
    LanguagesPart languagesPart{languages};
    DefaultBrowserPart defaultBrowser{registration, questions};
    HistoryEraserPart historyEraser{DesktopTraceErasers(settings, &engine, &history, &downloads, QString()),
                                    [this](QWidget *) -> Questions & { return questions; }};
    ProxyPart proxy{ProxyInForce{}, questions};
    OptionsPart options;
    PageFilesPart pageFiles{&engine};
    WindowCommandsPart windowCommands;
    HelpPart help{{.engineVersion = EngineProfile::EngineVersion(), .userAgent = [this] { return engine.userAgent(); }}};
    UpdatePart update;
    PluginsPart plugins{{profile.filePath(QStringLiteral("Plug-ins"))}};
    AddOnsPart addOns{engine, {profile.filePath(QStringLiteral("Add-ons"))}};
    std::unique_ptr<TFrmMain> window;

    WholeWindow() {
        settings.SetAskDefaultBrowserMode(2);
        InstallMessageTable(&messages);
        engine.setPermissionMemory(&sitePermissions);
        addOns.setOptionsOpener(&options);
        window = test::StartMainWindow(
            settings, questions,
            {.parts = {&inputFilter, &languagesPart,  &favIcons,       &navBars,    &historyPart,    &favoritesPart, &pageFiles,
                       &feeds,       &downloadsPart,  &contentControl, &fullScreen, &defaultBrowser, &historyEraser, &proxy,
                       &options,     &windowCommands, &help,           &update,     &plugins,        &addOns},
             .engine = &engine,
             .beforeShow = [](TFrmMain &made) { made.resize(1000, 700); }});
    }
    ~WholeWindow() {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InstallMessageTable(nullptr);
    }
};

// Every entry of the menu and of its sub-menus that is not a sub-menu or a separator, with the
// path of captions that leads to it.
void collectEntries(QMenu *menu, const QString &path, QList<QPair<QString, QAction *>> &entries) {
    Q_EMIT menu->aboutToShow();  // menus that fill themselves when they open
    for (QAction *entry : menu->actions()) {
        if (entry->isSeparator() || !entry->isVisible()) continue;
        const QString here = path + QStringLiteral(" > ") + entry->text();
        if (entry->menu()) collectEntries(entry->menu(), here, entries);
        else entries.append({here, entry});
    }
    Q_EMIT menu->aboutToHide();
}

}  // namespace

class CommandNamesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyNameAskedForIsRegistered() {
        WholeWindow whole;
        const std::unique_ptr<TFrmMain> &window = whole.window;
        QVERIFY(window->startUpDone());
        CommandRegistry &commands = window->commands();
        // The links timer's steps have run once the group files' association is asked for.
        QTRY_COMPARE_WITH_TIMEOUT(whole.registration.groupAssociations, 1, 20000);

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
    }

    // The View menu's band toggles hide and show their bands in the whole window, and F4
    // shows and hides the side panel.
    void viewTogglesAndF4() {
        WholeWindow whole;
        TFrmMain &window = *whole.window;
        QVERIFY(window.startUpDone());
        for (const auto &[command, band] :
             {std::pair{"actView_ToolBar_StandardBtns", "tlbStandardBtn"}, std::pair{"actView_ToolBar_Address", "tlbUrlBox"}}) {
            QAction *toggle = window.commands().Find(QLatin1String(command));
            auto *bar = window.findChild<QToolBar *>(QLatin1String(band));
            QVERIFY2(toggle && bar, command);
            QVERIFY(toggle->isChecked() && bar->isVisible());
            toggle->trigger();
            QVERIFY2(bar->isHidden() && !toggle->isChecked(), command);
            toggle->trigger();
            QVERIFY2(bar->isVisible() && toggle->isChecked(), command);
        }
        QAction *panel = window.commands().Find(QStringLiteral("actView_NavigateBar"));
        QVERIFY(panel);
        const bool shown = panel->isChecked();
        QTest::keyClick(&window, Qt::Key_F4);
        QTRY_COMPARE(panel->isChecked(), !shown);
        QTest::keyClick(&window, Qt::Key_F4);
        QTRY_COMPARE(panel->isChecked(), shown);
    }

    void noMenuEntryIsDead() {
        WholeWindow whole;
        QVERIFY(whole.window->startUpDone());
        QTRY_COMPARE_WITH_TIMEOUT(whole.registration.groupAssociations, 1, 20000);
        const CommandRegistry &commands = whole.window->commands();
        auto *bar = whole.window->findChild<QMenuBar *>();
        QVERIFY(bar);

        // The menus a person expects, in the order a browser has them.
        QStringList menus;
        for (QAction *menu : bar->actions())
            if (menu->menu()) menus << menu->menu()->objectName();
        QCOMPARE(menus,
                 (QStringList{"pmiFile", "pmiEdit", "pmiView", "pmFavorites", "pmGroups", "pmHistory", "pmiTools", "pmiHelp"}));

        QStringList dead;
        for (QAction *menu : bar->actions()) {
            if (!menu->menu()) continue;
            QList<QPair<QString, QAction *>> entries;
            collectEntries(menu->menu(), menu->text(), entries);
            if (entries.isEmpty()) dead << menu->text() + QStringLiteral(" (empty)");
            for (const auto &[path, entry] : std::as_const(entries)) {
                if (entry->text().isEmpty()) dead << path + QStringLiteral(" (no caption)");
                // Entries of lists (favorites, history, groups, languages) are no commands; they
                // carry what they open and are run by their menu.
                if (entry->objectName().isEmpty()) continue;
                // A greyed placeholder ("( Empty )") tells that a list has nothing.
                if (!entry->isEnabled() && !commands.Contains(entry->objectName()) && !hasHandler(entry)) continue;
                const bool registered = commands.Contains(entry->objectName()) && commands.Find(entry->objectName()) == entry;
                if (!registered) dead << path + QStringLiteral(" (not registered: ") + entry->objectName() + QLatin1Char(')');
                else if (!hasHandler(entry)) dead << path + QStringLiteral(" (no handler)");
            }
        }
        QVERIFY2(dead.isEmpty(), qPrintable(dead.join(QStringLiteral("\n"))));

        // The check itself tells a dead entry: shown in a menu with nothing behind it.
        QMenu probe;
        QAction *bare = probe.addAction(QStringLiteral("bare"));
        QVERIFY(!hasHandler(bare));
        QObject::connect(bare, &QAction::triggered, &probe, [] {});
        QVERIFY(hasHandler(bare));

        // The Help menu gives the help page, the vendor's pages, mail and the about box.
        for (const char *name : {"actHelp_HelpTopics", "actHelp_HomePage", "actHelp_Contact", "actHelp_Donate",
                                 "actHelp_Feedback", "actHelp_Bugreport", "actHelp_TellaFriend", "actHelp_About"})
            QVERIFY2(whole.window->findChild<QMenu *>(QStringLiteral("pmiHelp"))
                         ->actions()
                         .contains(commands.Find(QLatin1String(name))),
                     name);
    }
};

ONDREL_TEST_MAIN(CommandNamesTest)
#include "tst_command_names.moc"
