/*
 * Connects the plug-in bar to the browser window. It puts the bar in the window's plug-in band,
 * runs clicked plug-ins on the active page according to their kind, and answers calls that page
 * scripts make on the external object. Created must run first to set m_context and m_band;
 * LinksTimer then loads the buttons and applies the stored layout. Invoke splits the commands:
 * those below GetTabCount only queue a dialog or action through later, and the rest go to
 * privileged. privileged answers only a script on the current click's page that presents that
 * click's run identifier.
 */
#include "PluginsPart.h"

#include "CommandPlugin.h"
#include "PluginBar.h"
#include "PluginSettingsFile.h"

#include "chrome/BandLayout.h"
#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "favorites/FavoritesDialogs.h"
#include "favorites/ShellFolder.h"
#include "host/ZTWebBrowser.h"
#include "i18n/TkrTrans.h"
#include "pages/PageArea.h"
#include "platform/IniFile.h"
#include "platform/RegularFile.h"
#include "settings/TkrSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QMainWindow>
#include <QPluginLoader>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>

#include <cmath>

namespace ondrel {

namespace {

// The commands of the external object and their dispatch numbers.
enum Command {
    AddFavorite = 20,
    ImportExportFavorites = 21,
    ShowBrowserUi = 22,
    GetTabCount = 88800,
    GetTabWin = 88801,
    GetActiveTabIdx = 88802,
    SetActiveTab = 88803,
    GetPopupBlocker = 88804,
    SetPopupBlocker = 88805,
    ReadIni = 88806,
    WriteIni = 88807,
};

int commandNumber(const QString &name) {
    static const QHash<QString, int> numbers = {{QStringLiteral("addfavorite"), AddFavorite},
                                                {QStringLiteral("importexportfavorites"), ImportExportFavorites},
                                                {QStringLiteral("showbrowserui"), ShowBrowserUi},
                                                {QStringLiteral("gettabcount"), GetTabCount},
                                                {QStringLiteral("gettabwin"), GetTabWin},
                                                {QStringLiteral("getactivetabidx"), GetActiveTabIdx},
                                                {QStringLiteral("setactivetab"), SetActiveTab},
                                                {QStringLiteral("getpopupblocker"), GetPopupBlocker},
                                                {QStringLiteral("setpopupblocker"), SetPopupBlocker},
                                                {QStringLiteral("readini"), ReadIni},
                                                {QStringLiteral("writeini"), WriteIni}};
    // Names match ignoring case; an unknown name gives -1, which Invoke answers with an empty
    // QVariant.
    return numbers.value(name.toLower(), -1);
}

// Argument checks go by exact type, so the text "1" and the number 1 are different arguments.
bool isText(const QVariant &v) { return v.typeId() == QMetaType::QString; }
bool isFlag(const QVariant &v) { return v.typeId() == QMetaType::Bool; }

// A 32-bit integer: a number without fraction in range (scripts send numbers as doubles).
std::optional<int> numberOf(const QVariant &v) {
    // Int values are taken as they are, while 64-bit and double values must be whole and within
    // int range. So 3.0 gives 3, but 3.5 and 2147483648 give nothing.
    switch (v.typeId()) {
    case QMetaType::Int:
        return v.toInt();
    case QMetaType::LongLong:
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && d >= -2147483648.0 && d <= 2147483647.0) return int(d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Returns a valid variant holding null, so a handled call answers differently from a refused one,
// which returns an empty QVariant.
QVariant done() { return QVariant::fromValue(nullptr); }

// The main window's native id where the platform has one (X11), else 0.
quintptr windowHandle(QWidget &window) { return QGuiApplication::platformName() == u"xcb" ? quintptr(window.winId()) : 0; }

bool allText(const QVariantList &args) { return std::all_of(args.cbegin(), args.cend(), isText); }

}  // namespace

// Needs the exec file inside the folder and a class id. The library's metadata is read without
// creating the plug-in, and both the interface id and the ClassId must match, the latter ignoring
// case.
bool ComponentPluginAvailable(const TPluginInfo &info) {
    const QString path = PathInside(info.folder, info.exec);
    if (path.isEmpty() || !QFileInfo(path).isFile() || info.classId.isEmpty()) return false;
    QPluginLoader loader(path);
    const QJsonObject meta = loader.metaData();
    return meta.value(QStringLiteral("IID")).toString() == QLatin1String(OndrelCommandPlugin_iid) &&
           meta.value(QStringLiteral("MetaData"))
                   .toObject()
                   .value(QStringLiteral("ClassId"))
                   .toString()
                   .compare(info.classId, Qt::CaseInsensitive) == 0;
}

// An empty list means DefaultDirectories.
PluginsPart::PluginsPart(QStringList directories)
    : m_directories(directories.isEmpty() ? DefaultDirectories() : std::move(directories)) {}

PluginsPart::~PluginsPart() = default;

QStringList PluginsPart::DefaultDirectories() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    QString shipped = programFolder + QStringLiteral("/Plug-ins");
    const QString installed = QDir::cleanPath(programFolder + QStringLiteral("/../share/ondrel/Plug-ins"));
    // The program's own Plug-ins folder is used unless it is missing and the installed share
    // folder exists. The per-user folder is created when absent and is listed second.
    if (!QFileInfo(shipped).isDir() && QFileInfo(installed).isDir()) shipped = installed;
    const QString own =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ondrel/Plug-ins");
    QDir().mkpath(own);
    return {shipped, own};
}

// Pages reach Invoke through this object as their external command handler.
void PluginsPart::OfferPageServices(PageServices &services) { services.externalCommands = this; }

void PluginsPart::Created(WindowContext &context) {
    m_context = &context;
    // m_context is set before the band check, so openCommand still works without a band, while
    // privileged refuses every call because m_bar stays null.
    m_band = context.band ? context.band(QStringLiteral("tlbPlugins")) : nullptr;
    if (!m_band) return;
    m_bar = new TkrPluginBar(m_band);
    // The lambda holds a reference to the window's settings, so those settings must outlive the
    // bar.
    m_bar->OnGetButtonName = [&settings = context.settings](const QString &folderName) {
        return settings.PluginButtonName(folderName);
    };
    m_bar->ComponentAvailable = ComponentPluginAvailable;
    m_bar->OnPluginButtonClick = [this](TkrPluginBar &, TPluginButton &button, std::function<void()> finished) {
        runPlugin(button, std::move(finished));
    };

    auto *toggle = new QAction(&context.window);
    toggle->setObjectName(QStringLiteral("actView_Toolbar_Plugins"));
    ApplyBuiltInText(*toggle, QStringLiteral("FrmMain"));
    toggle->setCheckable(true);
    toggle->setChecked(!m_band->isHidden());
    QToolBar *band = m_band;
    connect(toggle, &QAction::toggled, band, [band](bool on) { band->setVisible(on); });
    // The check follows the band's own hidden state, but only while the main window is shown.
    connect(band, &QToolBar::visibilityChanged, toggle, [toggle, band](bool) {
        if (!band->window()->isHidden()) toggle->setChecked(!band->isHidden());
    });
    context.commands.Register(toggle);
    m_toggle = toggle;
    context.menus.Add(QStringLiteral("pmiView_ToolBars"), {toggle->objectName()});
}

void PluginsPart::LinksTimer(WindowContext &context) {
    if (!m_bar || !m_band) return;
    // Buttons are loaded here rather than in Created; calling this again with unchanged
    // directories does not reload the bar.
    m_bar->SetFolders(m_directories);
    // The buttons as loaded are the bar's defaults; the stored layout orders and hides them.
    BandLayout(context.window, context.settings, QString(), {}).ApplyButtonLayout(*m_band);
    if (m_toggle) m_toggle->setChecked(!m_band->isHidden());
}

// Every branch calls finished directly, except the script branch, which passes it to
// RunPageScript's completion callback, so the bar's click is ended. With no active page nothing
// runs.
void PluginsPart::runPlugin(TPluginButton &button, std::function<void()> finished) {
    TkrWebBrowser *page = m_context ? m_context->pages.ActivePageBrowser() : nullptr;
    const TPluginInfo &info = button.Info();
    if (!page) return finished();
    switch (info.kind) {
    case PluginKind::Script: {
        const QString path = PathInside(info.folder, info.exec);
        const FileContents contents = path.isEmpty() ? FileContents{} : ReadRegularFile(path, FileLimit::Profile);
        const PluginScript script =
            PluginScriptFromText(contents.ok() ? decodeLocalText(*contents.bytes) : QString(), info.runId);
        if (script.code.trimmed().isEmpty()) return finished();
        // m_clickPage is the page that privileged accepts calls from. The click number lets the
        // completion clear it only when no later click has started, because a later click has
        // already set its own page.
        m_clickPage = page;
        const quint64 click = ++m_clickNumber;
        page->RunPageScript(script.code, script.language, [this, click, finished = std::move(finished)] {
            if (click == m_clickNumber) m_clickPage = nullptr;  // not a later click's page
            finished();
        });
        return;
    }
    case PluginKind::Program: {
        const QString path = PathInside(info.folder, info.exec);
        // The program is started detached, in the plug-in folder, with the parameter text as its
        // one argument. A missing file starts nothing.
        if (!path.isEmpty() && QFileInfo(path).isFile())
            QProcess::startDetached(path, {ProgramPluginParameters(windowHandle(m_context->window), page->CurrentURL())},
                                    info.folder);
        return finished();
    }
    case PluginKind::Component: {
        QPluginLoader loader(PathInside(info.folder, info.exec));
        if (auto *command = qobject_cast<CommandPlugin *>(loader.instance())) {
            // If the command calls back after the page is destroyed, the QPointer is null and the
            // script is dropped.
            QPointer<TkrWebBrowser> target(page);
            command->Execute({page->CurrentURL(), page->LastTitle(), quintptr(windowHandle(m_context->window)),
                              [target](const QString &script) {
                                  if (target) target->RunPageScript(script, QStringLiteral("JavaScript"), {});
                              }});
        }
        return finished();
    }
    case PluginKind::None:
        return finished();
    }
}

QVariant PluginsPart::Invoke(TZTCustomWB *host, const QString &name, const QVariantList &args) {
    const int number = commandNumber(name);
    if (number < 0 || !host) return {};
    // Dispatch numbers below GetTabCount are the open commands. They are answered with done at
    // once whatever their arguments, because their work is only queued.
    if (number < GetTabCount) {
        openCommand(number, host, args);
        return done();
    }
    return privileged(number, host, args);
}

QVariant PluginsPart::privileged(int number, TZTCustomWB *host, const QVariantList &args) {
    // Only the page the click runs on, with the identifier of the plug-in whose click it is.
    if (!m_bar || !m_context || args.isEmpty() || !isText(args.first())) return {};
    TPluginButton *button = m_bar->FindButtonByRunId(args.first().toString());
    // Answers only when the identifier names a button, that button's click is still in progress,
    // and the caller is the page its script was started on. An identifier from an earlier click
    // finds no button, since each click is given a new one.
    if (!button || button != m_bar->ClickingButton() || host != m_clickPage) return {};
    PageArea &pages = m_context->pages;
    TkrSettings &settings = m_context->settings;
    const QString &folder = button->Info().folder;
    switch (number) {
    case GetTabCount:
        // Getters take the identifier alone; any extra argument is refused.
        if (args.size() != 1) return {};
        return pages.PageCount();
    case GetActiveTabIdx:
        if (args.size() != 1) return {};
        return pages.ActivePageIndex();
    case GetPopupBlocker:
        if (args.size() != 1) return {};
        return settings.PopupBlocker();
    case GetTabWin: {
        const std::optional<int> index = args.size() == 2 ? numberOf(args.at(1)) : std::nullopt;
        if (!index || *index < 0 || *index >= pages.PageCount()) return {};
        TkrWebBrowser *browser = pages.BrowserAt(*index);
        // A page without an address yields nothing.
        if (!browser || browser->CurrentURL().isEmpty()) return {};
        // The page's window as far as another page's script may see it: its address and title.
        return QVariantMap{{QStringLiteral("location"), QVariantMap{{QStringLiteral("href"), browser->CurrentURL()}}},
                           {QStringLiteral("document"), QVariantMap{{QStringLiteral("title"), browser->LastTitle()},
                                                                    {QStringLiteral("URL"), browser->CurrentURL()}}}};
    }
    case SetActiveTab: {
        const std::optional<int> index = args.size() == 2 ? numberOf(args.at(1)) : std::nullopt;
        if (!index || *index < 0 || *index >= pages.PageCount()) return {};
        pages.SetActivePage(*index);
        return done();
    }
    case SetPopupBlocker: {
        const std::optional<int> value = args.size() == 2 ? numberOf(args.at(1)) : std::nullopt;
        if (!value) return {};
        // Any whole number in int range is passed to the settings unchanged.
        settings.SetPopupBlocker(*value);
        return done();
    }
    case ReadIni: {
        if (args.size() != 5 || !allText(args)) return {};
        const QString path = PluginSettingsFile::ExistingFile(folder, args.at(1).toString());
        const QString fallback = args.at(4).toString();
        // A file argument that names no existing file of the plug-in's folder gives the fallback,
        // just as a missing key does.
        if (path.isEmpty()) return fallback;
        return PluginSettingsFile::Read(path, args.at(2).toString(), args.at(3).toString(), fallback);
    }
    case WriteIni: {
        if (args.size() != 5 || !allText(args)) return {};
        const QString path = PluginSettingsFile::ExistingFile(folder, args.at(1).toString());
        // Writes go only to files that already exist, and any failure gives an empty answer.
        if (path.isEmpty() ||
            !PluginSettingsFile::Write(path, args.at(2).toString(), args.at(3).toString(), args.at(4).toString()))
            return {};
        return done();
    }
    default:
        return {};
    }
}

void PluginsPart::later(TZTCustomWB *host, std::function<void()> run) {
    // After the page's call has been answered, and one at a time. A page gets another dialog
    // only after the person acted on it since its last one, so that a looping page cannot
    // keep putting dialogs up.
    static const char *const kLastDialog = "ondrelOpenCommandClosedAt";
    const QVariant last = host->property(kLastDialog);
    // Refused while another queued action is pending or running, and for a page whose last
    // recorded input is not newer than its last dialog's close. A page that has had no dialog yet
    // always gets one.
    if (m_openCommandShown || (last.isValid() && host->RecentInputRecord().actedAt <= last.toLongLong())) return;
    m_openCommandShown = true;
    // The zero-delay timer runs after Invoke has returned. The flag is cleared only after run
    // returns, so a modal dialog blocks further ones until it is closed. The close time is stored
    // only if the page still exists.
    QTimer::singleShot(0, this, [this, run = std::move(run), page = QPointer<TZTCustomWB>(host)] {
        run();
        if (page) page->setProperty(kLastDialog, qint64(RecentInput::now()));
        m_openCommandShown = false;
    });
}

void PluginsPart::openCommand(int number, TZTCustomWB *host, const QVariantList &args) {
    if (!m_context) return;
    CommandRegistry &commands = m_context->commands;
    // Only registered actions are queued, and the action is held by QPointer because it may be
    // gone when the timer fires.
    const auto trigger = [this, host, &commands](const QString &name) {
        if (!commands.Contains(name)) return;
        later(host, [action = QPointer<QAction>(commands.Find(name))] {
            if (action) action->trigger();
        });
    };
    switch (number) {
    case AddFavorite: {
        if (args.isEmpty() || args.size() > 2 || !allText(args)) return;
        const QString address = args.at(0).toString();
        const QString title = args.size() == 2 ? args.at(1).toString() : address;
        // The address must have 1 to 8192 characters. The title defaults to the address, is cut to
        // 1024 characters, and is shown as a single space when empty.
        if (address.isEmpty() || address.size() > 8192) return;
        // A favicon address is passed only when the page is a TZTAdvBrowser.
        const QString icon = qobject_cast<TZTAdvBrowser *>(host) ? static_cast<TZTAdvBrowser *>(host)->FavIconURL() : QString();
        later(host, [this, address, title = title.left(1024), icon] {
            AddFavoriteDialog dialog(ShellFolders::FavoritesFolder(), title.isEmpty() ? QStringLiteral(" ") : title,
                                     &m_context->window);
            if (dialog.exec() == QDialog::Accepted) AddFavoriteDialog::AddFavorite(dialog.Folder(), dialog.Name(), address, icon);
        });
        return;
    }
    case ImportExportFavorites:
        // The first argument must be a flag, true to import and false to export; an optional
        // second argument must be text and is not used.
        if (args.isEmpty() || args.size() > 2 || !isFlag(args.at(0)) || (args.size() == 2 && !isText(args.at(1)))) return;
        trigger(args.at(0).toBool() ? QStringLiteral("actFavorites_Import") : QStringLiteral("actFavorites_Export"));
        return;
    case ShowBrowserUi:
        if (args.isEmpty() || args.size() > 2 || !isText(args.at(0))) return;
        // Only "organizefavorites", in any letter case, triggers an action.
        if (args.at(0).toString().toLower() == u"organizefavorites") trigger(QStringLiteral("actFavorites_Organize"));
        return;
    default:
        return;
    }
}

}  // namespace ondrel
