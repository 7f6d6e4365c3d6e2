#include "CommandLine.h"
#include "MainWindow.h"
#include "Screenshot.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"
#include "common/StartupTrace.h"
#include "dialogs/Questions.h"
#include "dialogs/LoginDialog.h"
#include "downloads/DownloadList.h"
#include "downloads/DownloadStore.h"
#include "downloads/DownloadsWindowPart.h"
#include "chrome/FullScreenPart.h"
#include "commands/WindowCommands.h"
#include "favorites/FavIconWindowPart.h"
#include "favorites/FavoritesWindowPart.h"
#include "favorites/PageFilesPart.h"
#include "favorites/SiteIcons.h"
#include "feeds/FeedWindowPart.h"
#include "filter/ContentControlPart.h"
#include "gestures/InputFilter.h"
#include "help/HelpPart.h"
#include "history/HistoryStore.h"
#include "history/HistoryWindowPart.h"
#include "host/EngineProfile.h"
#include "host/RenderingPath.h"
#include "i18n/LanguageChooser.h"
#include "i18n/LanguagesPart.h"
#include "i18n/Languages.h"
#include "i18n/Messages.h"
#include "nav/NavBarsWindowPart.h"
#include "options/OptionsPart.h"
#include "plugins/AddOnsPart.h"
#include "plugins/PluginsPart.h"
#include "pages/PageSleepPart.h"
#include "pages/PageArea.h"
#include "pages/SitePermissions.h"
#include "platform/RegistryHive.h"
#include "platform/MemoryTrim.h"
#include "privacy/HistoryEraserPart.h"
#include "privacy/RecentlyUsed.h"
#include "proxy/ProxyPart.h"
#include "settings/TkrSettings.h"
#include "desktop/BrowserRegistration.h"
#include "desktop/DefaultBrowserPart.h"
#include "update/UpdatePart.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QIcon>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const char *const kUsage =
    "Usage: ondrel [-new] [ADDRESS | FILE.url | FILE.desktop | FILE.KRGrp]...\n"
    "       ondrel --screenshot FILE.png [ADDRESS]...\n"
    "       ondrel --no-first-run [ADDRESS]...\n"
    "       ondrel /i | /x | /RegDef\n"
    "\n"
    "Opens the addresses, Internet shortcuts, desktop links and group files in the running\n"
    "Ondrel window, or in a new window when none runs or \" -new \" is given.\n"
    "\n"
    "  --screenshot FILE  start, wait until the start-up pages have loaded, save the window\n"
    "                     as a PNG image in FILE and exit\n"
    "  --no-first-run     start without asking for the language on the first run\n"
    "  --help             show this text and exit\n"
    "  --version          show the version and exit\n"
    "  /i                 install: record the program folder and register the program's desktop\n"
    "                     entry, icon and group-file type with the desktop\n"
    "  /x                 uninstall: give the default-browser role back to the browser chosen\n"
    "                     before, remove the registration, delete all settings\n"
    "  /RegDef            register the program and make it the default browser\n";

QStringList decodedArguments(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The maintenance switches: they change the settings or the registration and end the process.
bool runMaintenanceSwitch(const QString &first, ondrel::TkrSettings &settings, ondrel::BrowserRegistration &registration) {
    const QString programPath = QCoreApplication::applicationFilePath();
    const QString description = ondrel::BrowserRegistration::ProgramDescription();
    if (first.compare(QLatin1String("/RegDef"), Qt::CaseInsensitive) == 0) {
        registration.RegisterCapabilities(QStringLiteral("Ondrel"), programPath, description);
        registration.MakeDefaultBrowser();
        return true;
    }
    if (first.compare(QLatin1String("/x"), Qt::CaseInsensitive) == 0) {
        registration.Unregister();
        settings.DeleteAllSettings();
        return true;
    }
    if (first.compare(QLatin1String("/i"), Qt::CaseInsensitive) == 0) {
        registration.RegisterGroupFileAssociation();
        settings.SetInstallDir(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
        return true;
    }
    return false;
}

// Waits up to the time-out for the process to end (a restart waits for the process it
// replaces, which holds the engine's files until its very end).
void waitForProcessEnd(qint64 pid, int timeoutMs) {
    if (pid <= 1 || pid == qint64(getpid())) return;
    const int handle = int(syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (handle >= 0) {
        pollfd ended{handle, POLLIN, 0};
        while (poll(&ended, 1, timeoutMs) < 0 && errno == EINTR) {
        }
        close(handle);
        return;
    }
    // Without process handles: look again every 50 ms.
    const QDeadlineTimer deadline(timeoutMs);
    const timespec step{0, 50 * 1000 * 1000};
    while (kill(pid_t(pid), 0) == 0 && !deadline.hasExpired()) nanosleep(&step, nullptr);
}

// Whether a person can see a window: not on the platforms that draw into memory only.
bool hasDisplay() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

int main(int argc, char *argv[]) {
    ondrel::KeepLargeBlocksApart();
    qCDebug(lcTrace) << "main";
    QStringList arguments = decodedArguments(argc, argv);
    const QString first = arguments.value(1);
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (first == QLatin1String("--version")) {
        std::puts("Ondrel " ONDREL_VERSION);
        return 0;
    }
    QString screenshotFile;
    // Taken with its file wherever it stands, so that neither is handed on as an address.
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--screenshot"), 1); at > 0) {
        if (at + 1 >= arguments.size()) {
            std::fputs("ondrel: --screenshot needs a file name\n", stderr);
            return 2;
        }
        screenshotFile = arguments.at(at + 1);
        arguments.remove(at, 2);
        arguments.insert(1, QStringLiteral("-new"));  // a screenshot always shows a window of its own
    }

    // A restart after a change of proxy: taken out, and the replaced process awaited.
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--restart-after"), 1); at > 0) {
        const qint64 pid = arguments.value(at + 1).toLongLong();
        arguments.remove(at, qMin<qsizetype>(2, arguments.size() - at));
        waitForProcessEnd(pid, 30000);
    }

    // Taken out wherever it stands, so that it is never handed on as an address.
    const bool askLanguage = arguments.removeAll(QStringLiteral("--no-first-run")) == 0;

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ondrel::EngineProfile::RegisterSchemes();
    QApplication app(argc, argv);
    // Runs after the window and its pages are gone, while the engine still runs: the profile
    // then writes its cookies and storage before the process ends.
    const struct ProfileRelease {
        ~ProfileRelease() {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ondrel::EngineProfile::ReleaseSharedProfile();
        }
    } profileRelease;
    QApplication::setApplicationName(QStringLiteral("Ondrel"));
    QApplication::setApplicationVersion(QStringLiteral(ONDREL_VERSION));
    // The desktop finds the program's entry and icon by these (the window's class, the icon theme).
    QGuiApplication::setDesktopFileName(QStringLiteral("ondrel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("ondrel"), QIcon(QStringLiteral(":/ondrel/ondrel.svg"))));
    // The texts of every window and message; a language replaces them here.
    ondrel::MessageTable messages;
    ondrel::InstallMessageTable(&messages);

    qCDebug(lcTrace) << "application made";
    ondrel::RegistryHive hive(ondrel::RegistryHive::defaultPath());
    ondrel::TkrSettings settings(hive);
    ondrel::DesktopBrowserRegistration registration;
    if (runMaintenanceSwitch(first, settings, registration)) return 0;

    ondrel::ApplicationWindow applicationWindow;
    const QString raw = ondrel::CommandLine::rawCommandLine(arguments);
    if (!ondrel::CheckInstance(applicationWindow, raw)) return 0;

    // The first run asks for the language, unless nobody could answer: a screenshot run, or a
    // start without a display.
    const QString languageFolder = ondrel::LanguageFolder();
    if (askLanguage && screenshotFile.isEmpty() && hasDisplay())
        ondrel::TFrmLanguages::Run(settings, languageFolder, ondrel::LocaleIdFromEnvironment());

    // From here on a logout, a shutdown or Ctrl+C closes the window in order, without questions.
    ondrel::TFrmMain *mainWindow = nullptr;
    ondrel::TerminationSignals termination;
    QObject::connect(&termination, &ondrel::TerminationSignals::terminationRequested, &app, [&] {
        if (mainWindow) {
            applicationWindow.setHandler({});
            mainWindow->pages().setStopOpening(true);
            mainWindow->FormClose();
        }
        QCoreApplication::exit(0);
    });

    ondrel::DialogQuestions dialogQuestions;
    ondrel::DefaultAnswers defaultAnswers;
    ondrel::Questions &questions = screenshotFile.isEmpty() ? static_cast<ondrel::Questions &>(dialogQuestions)
                                                            : static_cast<ondrel::Questions &>(defaultAnswers);
    // The engine takes its proxy when it starts: before the profile exists.
    const ondrel::ProxyInForce proxyInForce = ondrel::StartProxy(settings);
    ondrel::ChooseRenderingPath();
    ondrel::EngineProfile::LimitRendererProcesses(settings.RendererProcessLimit());
    ondrel::EngineProfile engine;
    ondrel::SitePermissions sitePermissions(settings);
    engine.setPermissionMemory(&sitePermissions);
    if (screenshotFile.isEmpty())  // a screenshot run answers no login
        engine.setLoginAsker([](const ondrel::LoginRequest &request, QString &user, QString &password) {
            return ondrel::LoginDialog::Ask(QApplication::activeWindow(), request.host, request.realm, request.proxy, user,
                                            password);
        });
    qCDebug(lcTrace) << "profile made";
    // The content filter and the pop-up blocker are in force before the first page exists.
    ondrel::ContentControlPart contentControl(settings, questions, engine);
    // Pages apply the rules of their address's security zone.
    engine.setZoneLookup(
        [&contentControl](const QUrl &address) { return int(contentControl.zones().ZoneOf(address.toString())); });
    ondrel::SiteIcons siteIcons(ondrel::SiteIcons::defaultPath());
    ondrel::FavIconWindowPart favIcons(siteIcons);
    ondrel::InputFilterPart inputFilter;
    ondrel::HistoryStore history(ondrel::HistoryStore::defaultPath());
    ondrel::NavBarsWindowPart navBars(languageFolder, &history);
    ondrel::HistoryWindowPart historyPart(history);
    ondrel::FavoritesWindowPart favoritesPart(history, &siteIcons);
    ondrel::PageFilesPart pageFiles(&engine);
    ondrel::FeedWindowPart feeds;
    ondrel::DownloadStore downloadStore(ondrel::DownloadStore::defaultPath());
    ondrel::DownloadList downloads(&downloadStore);
    ondrel::DownloadsWindowPart downloadsPart(engine.downloads(), downloads);
    ondrel::FullScreenPart fullScreen;
    ondrel::LanguagesPart languages(languageFolder);
    ondrel::DefaultBrowserPart defaultBrowser(registration, questions);
    ondrel::DialogQuestions eraserQuestions;
    ondrel::HistoryEraserPart historyEraser(
        ondrel::DesktopTraceErasers(settings, &engine, &history, &downloads, ondrel::RecentlyUsed::DefaultPath()),
        [&](QWidget *owner) -> ondrel::Questions & {
            if (!screenshotFile.isEmpty()) return questions;
            eraserQuestions.setParent(owner);
            return eraserQuestions;
        });
    ondrel::ProxyPart proxy(proxyInForce, questions);
    ondrel::OptionsPart options;
    options.AddPage([&](ondrel::TFrmOptions &dialog) { return historyEraser.MakeOptionsPage(dialog, settings); });
    options.AddPage([&](ondrel::TFrmOptions &dialog) { return proxy.MakeOptionsPage(dialog, settings); });
    proxy.setOptionsOpener(&options);
    ondrel::PageSleepPart pageSleep;
    options.setFilterListsShower([&contentControl](QWidget *) { contentControl.ShowContentFilterDialog(); });
    contentControl.setOptionsOpener(&options);
    navBars.setOptionsOpener(&options);
    // After the parts whose commands they give more keys to.
    ondrel::WindowCommandsPart windowCommands;
    ondrel::PluginsPart plugins;
    ondrel::AddOnsPart addOns(engine);
    addOns.setOptionsOpener(&options);
    ondrel::HelpPart help(
        {.engineVersion = ondrel::EngineProfile::EngineVersion(), .userAgent = [&engine] { return engine.userAgent(); }});
    ondrel::UpdatePart update;  // after the Help menu's entries, among which it puts its own
    ondrel::TFrmMain window({
        .settings = settings,
        .questions = questions,
        .rawCommandLine = raw,
        .applicationHandle = applicationWindow.handle(),
        .parts = {&inputFilter, &languages,      &favIcons,       &navBars,    &historyPart,    &favoritesPart, &pageFiles,
                  &feeds,       &downloadsPart,  &contentControl, &fullScreen, &defaultBrowser, &historyEraser, &proxy,
                  &options,     &windowCommands, &help,           &update,     &plugins,        &addOns,        &pageSleep},
        .engine = &engine,
    });
    qCDebug(lcTrace) << "window made";
    dialogQuestions.setParent(&window);
    applicationWindow.setHandler([&window](const QByteArray &commandLine) { return window.ReceiveCommandLine(commandLine); });
    mainWindow = &window;
    if (termination.received()) {  // during a question before the window existed
        window.FormClose();
        return 0;
    }
    window.show();
    if (!screenshotFile.isEmpty()) ondrel::TakeScreenshotWhenLoaded(window, screenshotFile);
    qCDebug(lcTrace) << "window shown";
    return app.exec();
}
