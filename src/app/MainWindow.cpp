// The main window's life: creation, deferred start-up, start-up pages, close query and close.

#include "MainWindow.h"

#include "chrome/CommandIcons.h"

#include "CommandLine.h"
#include "CommandLineItems.h"
#include "SingleInstance.h"
#include "StartUpPages.h"
#include "chrome/BandLayout.h"
#include "chrome/StatusBarPanels.h"
#include "chrome/TkrStatusBar.h"
#include "commands/PageCommands.h"
#include "favorites/SidePanel.h"
#include "common/BrowserEnums.h"
#include "dialogs/Questions.h"
#include "host/EngineProfile.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Languages.h"
#include "i18n/Messages.h"
#include "pages/PageArea.h"
#include "platform/FileLock.h"
#include "platform/LiveWindows.h"
#include "platform/MemoryTrim.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QFileInfo>
#include <QLabel>
#include <QPixmapCache>
#include <QProcess>
#include <QStatusBar>
#include <QToolBar>

#include <malloc.h>

#include <algorithm>

namespace ondrel {

namespace {

// Title of the close questions asked by this window and its caption until a page gives it a title.
const QString kCaption = QStringLiteral("Ondrel");

}  // namespace

// When no engine profile is given, the window makes and owns one. m_ownEngine is declared before
// m_engine, so it already exists when m_engine binds to it. Likewise m_handle is set before
// m_alive registers the window under that handle and class name for as long as the window lives.
TFrmMain::TFrmMain(const Dependencies &dependencies, QWidget *parent)
    : QMainWindow(parent),
      m_settings(dependencies.settings),
      m_questions(dependencies.questions),
      m_rawCommandLine(dependencies.rawCommandLine),
      m_applicationHandle(dependencies.applicationHandle),
      m_parts(dependencies.parts),
      m_ownEngine(dependencies.engine ? nullptr : std::make_unique<EngineProfile>()),
      m_engine(dependencies.engine ? *dependencies.engine : *m_ownEngine),
      m_handle(LiveWindows::newHandle()),
      m_alive(std::make_unique<LiveWindow>(m_handle, QString::fromLatin1(kClassName))) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(kCaption);
    FormCreate();
}

// A window destroyed without FormClose still destroys its pages; after FormClose they are already
// gone.
TFrmMain::~TFrmMain() {
    if (!m_closed) m_pages->DestroyAllPages();
}

// The order matters. The page area needs the parts' page services; the commands need the page
// area; the actions must exist before the stored layout sets their checks; the parts hear Created
// only once the pages are connected. buildMenus runs after the parts so that buttons they add also
// get the stored button layout.
void TFrmMain::FormCreate() {
    setFont(QApplication::font("QMenu"));
    UseFallbackIconTheme();
    PageServices services;
    for (WindowPart *part : m_parts) part->OfferPageServices(services);
    m_pages = new PageArea(m_settings, m_questions, m_settings.MDIModeInForce(),
                           {m_engine.pageHostFactory(), services.favIconStarter, services.feedGenerator, services.newWindows,
                            services.externalCommands, services.storedIcon});
    m_pages->setObjectName(QStringLiteral("pnlPages"));
    PageCommands::Hooks hooks;
    // The commands call back into the window: going back or forward refocuses the page, and
    // starting a program launches this same executable again.
    hooks.refreshAddress = [this] { focusActivePage(); };
    hooks.startProgram = [this](const QStringList &arguments) { return startProgram(arguments); };
    m_commands = new PageCommands(*m_pages, m_settings, m_questions, m_registry, this, hooks);
    createActions();
    createFindBar();
    createMenus();
    createBands();
    createSidePanel();
    auto *bar = new TkrStatusBar;
    setStatusBar(bar);
    m_statusPanels = new StatusBarPanels(*bar, *m_pages, m_settings, m_registry);
    connect(m_commands, &PageCommands::zoomChanged, m_statusPanels, &StatusBarPanels::Refresh);
    connect(m_commands, &PageCommands::activePageRefreshed, m_statusPanels, &StatusBarPanels::Refresh);
    if (m_settings.hive().isReadOnly()) {  // stays in view: the page texts do not replace it
        auto *readOnly = new QLabel(Msg("CKR_SettingsReadOnly"));
        readOnly->setObjectName(QStringLiteral("sbSettingsReadOnly"));
        statusBar()->insertPermanentWidget(0, readOnly);
    }
    applyStoredLayout();
    m_engine.ApplyUserAgent(m_settings.AddUserAgent());
    connectPages();
    for (WindowPart *part : m_parts) part->Created(partContext());
    buildMenus();
    applyDerivedTexts();
    ApplyCommandIcons(m_registry);
    // Single-shot and started in DeferredStartUp, so the parts' link work and the update check
    // come 350 ms later, after the start-up pages have begun opening.
    m_initLinksTimer.setSingleShot(true);
    m_initLinksTimer.setInterval(350);
    connect(&m_initLinksTimer, &QTimer::timeout, this, &TFrmMain::tmrInitLinksTimer);
    // After a burst of closes the trim runs twice: 1500 ms after the last close, then 10000 ms
    // after that. postMemoryTrim resets the count, so a new close starts the pair again.
    m_trimAfterClose.setSingleShot(true);
    connect(&m_trimAfterClose, &QTimer::timeout, this, [this] {
        // Pixmaps drawn for the closed pages (their icons, scaled and greyed) are cached
        // under keys no other page shares; whatever is still shown is drawn again on demand.
        QPixmapCache::clear();
        ::malloc_trim(0);
        // The engine lets some of a page go only seconds later: once more, then.
        if (std::exchange(m_trimsAfterClose, m_trimsAfterClose + 1) == 0) m_trimAfterClose.start(kLateTrimAfterCloseMs);
    });
    // Queued, so the deferred start-up runs from the event loop once the constructor and its
    // caller have finished.
    QMetaObject::invokeMethod(this, &TFrmMain::DeferredStartUp, Qt::QueuedConnection);
}

void TFrmMain::DeferredStartUp() {
    // Runs only once, even if DeferredStartUp is also called directly.
    if (m_deferredDone) return;
    m_deferredDone = true;
    // The built-in texts are English: "english.ini" is not read at start, and a language file
    // that has gone is forgotten.
    const QString language = m_settings.CurrentLanguage();
    // An empty setting keeps the built-in English. A set file that no longer exists, or that is
    // the built-in one, is cleared; any other file translates the window.
    if (!language.isEmpty() && (!QFileInfo::exists(language) || IsBuiltInLanguageFile(language)))
        m_settings.SetCurrentLanguage(QString());
    else if (!language.isEmpty()) TkrTrans(language).TranslateWindow(*this);
    // TabsPosition 2 puts the tabs below the pages; every other value keeps them on top.
    m_pages->SetTabsAtBottom(m_settings.TabsPosition() == 2);
    m_initLinksTimer.start();
    OpenStartUpPages();
    for (WindowPart *part : m_parts) part->DeferredStartUp(partContext());
    // Set before focusPageAtStart, which does nothing until it is. If the window is not active
    // yet, the next activation tries again.
    m_startUpDone = true;
    focusPageAtStart();
    Q_EMIT startUpPagesOpened();
}

// Texts built from other texts and the status panels follow a new translation; the title is
// refreshed through the queue.
void TFrmMain::ApplyTranslationExtras(const TkrTrans &) {
    applyDerivedTexts();
    m_statusPanels->Refresh();
    m_commands->UpdateReopenButton();
    postRefreshFromActivePage();
}

void TFrmMain::OpenStartUpPages() {
    StartUpPages{.pages = *m_pages,
                 .settings = m_settings,
                 .questions = m_questions,
                 .windowClass = QString::fromLatin1(kClassName),
                 .windowHandle = m_handle,
                 .rawCommandLine = m_rawCommandLine}
        .Open();
}

void TFrmMain::tmrInitLinksTimer() {
    m_initLinksTimer.stop();
    for (WindowPart *part : m_parts) part->LinksTimer(partContext());
    m_settings.CheckForUpdate(false);
}

// Parts are asked first, and a part's refusal ends the query without the application question.
// That question is asked only with confirmation on and pages other than one blank page: one blank
// page closes quietly, two pages ask. Ticking "don't ask" turns confirmation off whatever the
// answer.
bool TFrmMain::FormCloseQuery() {
    bool agreed = partsAgreeToClose();
    const int count = m_pages->PageCount();
    const bool onlyBlank = count == 1 && m_pages->IsBlankPage(0);
    if (agreed && m_settings.ConfirmCloseApp() && count > 0 && !onlyBlank) {
        bool dontAsk = false;
        agreed = m_questions.AskWithDontAsk(kCaption, Msg("CKR_ApplicationCloseMsg"), Msg("CKR_DontAsk"), dontAsk, true) ==
                 Questions::kYes;
        if (dontAsk) m_settings.SetConfirmCloseApp(false);
    }
    // A yes stops further pages from opening and makes queued refreshes, trims, page switches and
    // hand-overs do nothing.
    m_closing = agreed;
    m_pages->setStopOpening(agreed);
    return agreed;
}

// Parts are asked in order, and the first No ends the round without asking later parts. An empty
// question means the part has no objection.
bool TFrmMain::partsAgreeToClose() {
    for (const WindowPart *part : m_parts)
        if (const QString question = part->CloseQuestion();
            !question.isEmpty() && !m_questions.AskYesNo(kCaption, question, true))
            return false;
    return true;
}

bool TFrmMain::placementHeld() const {
    return std::any_of(m_parts.begin(), m_parts.end(), [](const WindowPart *part) { return part->HoldsPlacement(); });
}

// Runs once. The session text is read before the pages are destroyed at the end. In last-visited
// mode an empty session leaves the stored pages as they were.
void TFrmMain::FormClose() {
    if (m_closed) return;
    m_closed = true;
    m_settings.RemoveWindowPages(m_handle);
    SingleInstance::UnregisterInstance(m_applicationHandle);
    hide();
    saveLayout();
    m_settings.StoreBlockedContent();
    const QString session = m_pages->SessionText();
    if (StartUpMode(m_settings.StartUpMode()) == StartUpMode::LastVisited && !session.isEmpty())
        m_settings.SetLastVisited(session);
    for (WindowPart *part : m_parts) part->Close(partContext());
    m_pages->DestroyAllPages();
}

// Built on first use, after FormCreate has made the page area and side panel it refers to; every
// part gets this one context.
WindowContext &TFrmMain::partContext() {
    if (!m_partContext)
        m_partContext = std::make_unique<WindowContext>(WindowContext{
            .window = *this,
            .settings = m_settings,
            .pages = *m_pages,
            .opener = *m_pages,
            .commands = m_registry,
            .menus = m_menuTable,
            .band = [this](const QString &name) { return band(name); },
            .menu = [this](const QString &name) { return m_menuTable.SubMenu(name); },
            .sidePanel = m_sidePanel,
        });
    return *m_partContext;
}

void TFrmMain::WriteRecoveryEntry() {
    const QString session = m_pages->SessionText();
    // An empty session leaves the stored recovery entry unchanged.
    if (!session.isEmpty()) m_settings.StoreWindowPages(m_handle, session);
}

int TFrmMain::ReceiveCommandLine(const QByteArray &commandLine) {
    // Returning 0 while closing makes the sending start register itself and run as its own
    // instance (see CheckInstance).
    if (m_closing) return 0;
    QStringList arguments;
    // The line is split into items without its new-instance switch and opened as at start. The
    // window is then restored if minimized and brought forward.
    CommandLine::SplitCommandLine(CommandLine::CommandLineWithoutNew(QString::fromUtf8(commandLine)), arguments);
    OpenCommandLineItems(arguments, *m_pages);
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    return 1;
}

void TFrmMain::postRefreshFromActivePage() {
    if (m_closing) return;
    // Queued, so the active page is read after the change has settled. The closing check is
    // repeated inside because closing can begin between posting and running.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_closing) return;
            TkrWebBrowser *browser = m_pages->ActivePageBrowser();
            showActiveTitle(browser ? m_pages->ShownTitle(browser) : QString());
            m_statusPanels->Refresh();
        },
        Qt::QueuedConnection);
}

void TFrmMain::postMemoryTrim() {
    // Whatever the periodic trim's setting: the memory of closed pages stays with the process
    // otherwise, a closed page at a time. The engine ends a page's parts on its own threads,
    // so the trim waits until a burst of closes has been quiet for a moment.
    if (m_closing) return;
    // A reset count makes the next timeout schedule the late trim again. Restarting the timer
    // pushes the trim back while closes keep coming.
    m_trimsAfterClose = 0;
    m_trimAfterClose.start(kTrimAfterCloseMs);
}

void TFrmMain::postSwitchPage(bool next) {
    QMetaObject::invokeMethod(
        this,
        [this, next] {
            if (!m_closing) m_commands->StepPage(next);
        },
        Qt::QueuedConnection);
}

bool TFrmMain::startProgram(const QStringList &arguments) {
    // Starts this same executable as a separate process; true when it started.
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
}

void TFrmMain::closeEvent(QCloseEvent *event) {
    // A window already closed by FormClose, for example by the screenshot run, accepts at once.
    if (m_closed) {
        event->accept();
        return;
    }
    // A close that arrives while a page close is still queued belongs to that page: drop it.
    const bool altF4 = QApplication::keyboardModifiers().testFlag(Qt::AltModifier);
    // With Alt held, the close is taken as the window's own and goes ahead despite queued page
    // closes.
    if (!altF4 && m_pages->pendingCloses() > 0) {
        event->ignore();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TFrmMain::focusPageAtStart() {
    // The page, not the first bar in the focus chain, starts with the input focus.
    if (m_startFocusDone || !m_startUpDone || !isActiveWindow()) return;
    m_startFocusDone = true;
    // After the activation has given the focus to the first widget of the chain.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Text already typed into a box keeps the focus, and a blank page leaves the focus
            // where it is.
            if (typingInABox()) return;
            TkrWebBrowser *browser = m_pages->ActivePageBrowser();
            if (browser && !m_pages->IsBlankPage(browser)) browser->setFocus();
        },
        Qt::QueuedConnection);
}

bool TFrmMain::typingInABox() const {
    const QWidget *focus = QApplication::focusWidget();
    // Only editable combo boxes count, and an empty box or line edit counts as not typing.
    if (const auto *box = qobject_cast<const QComboBox *>(focus); box && box->isEditable()) return !box->currentText().isEmpty();
    if (const auto *edit = qobject_cast<const QLineEdit *>(focus)) return !edit->text().isEmpty();
    return false;
}

void TFrmMain::focusActivePage() {
    // After going back or forward the page has the input focus, unless a person is in a box.
    const QWidget *focus = QApplication::focusWidget();
    // Any combo box or line edit with the focus keeps it, even when empty, unlike typingInABox.
    if (qobject_cast<const QComboBox *>(focus) || qobject_cast<const QLineEdit *>(focus) || !isActiveWindow()) return;
    if (TkrWebBrowser *browser = m_pages->ActivePageBrowser()) browser->setFocus();
}

void TFrmMain::changeEvent(QEvent *event) {
    // Each activation retries the start-up focus and refreshes the title and panels; the base
    // handler still gets every event.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_closing) {
        focusPageAtStart();
        postRefreshFromActivePage();
    }
    QMainWindow::changeEvent(event);
}

}  // namespace ondrel
