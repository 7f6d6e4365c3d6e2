// The main window's life: creation, deferred start-up, start-up pages, close query and close.

#include "MainWindow.h"

#include "CommandLine.h"
#include "CommandLineItems.h"
#include "SingleInstance.h"
#include "WindowParts.h"
#include "dialogs/Questions.h"
#include "favorites/FavIconThread.h"
#include "host/UserAgent.h"
#include "i18n/Messages.h"
#include "commands/PageCommands.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "platform/FileLock.h"
#include "platform/LiveWindows.h"
#include "platform/MemoryTrim.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "tools/BrowserRegistration.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTabWidget>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <malloc.h>

namespace ondrel {

namespace {

const QString kCaption = QStringLiteral("Ondrel");

}  // namespace

TFrmMain::TFrmMain(const Dependencies &dependencies, QWidget *parent)
    : QMainWindow(parent),
      m_settings(dependencies.settings),
      m_questions(dependencies.questions),
      m_registration(dependencies.registration),
      m_rawCommandLine(dependencies.rawCommandLine),
      m_applicationHandle(dependencies.applicationHandle),
      m_noParts(dependencies.parts ? nullptr : std::make_unique<WindowParts>()),
      m_parts(dependencies.parts ? *dependencies.parts : *m_noParts),
      m_handle(LiveWindows::newHandle()),
      m_alive(std::make_unique<LiveWindow>(m_handle, QString::fromLatin1(kClassName))) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(kCaption);
    FormCreate();
}

TFrmMain::~TFrmMain() {
    qApp->removeEventFilter(this);
    if (!m_closed) m_pages->DestroyAllPages();
}

void TFrmMain::FormCreate() {
    setFont(QApplication::font("QMenu"));
    m_pages = new PageArea(m_settings, m_questions, m_settings.MDIModeInForce());
    m_pages->setObjectName(QStringLiteral("pnlPages"));
    PageCommands::Hooks hooks;
    hooks.postClosePage = [this](int index, int mode) { postClosePage(index, mode); };
    hooks.refreshAddress = [this] {
        if (TkrWebBrowser *browser = m_pages->ActivePageBrowser())
            showActiveAddress(PageArea::DisplayAddress(browser->CurrentURL()), true);
    };
    hooks.startProgram = [this](const QStringList &arguments) { return startProgram(arguments); };
    m_commands = new PageCommands(*m_pages, m_settings, m_questions, this, hooks);
    createActions();
    createMenus();
    createBands();
    createSidePanel();
    setStatusBar(new QStatusBar);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    m_progressLabel = new QLabel;
    m_progressLabel->setObjectName(QStringLiteral("sbProgress"));
    m_countLabel = new QLabel;
    m_countLabel->setObjectName(QStringLiteral("sbPageCount"));
    statusBar()->addPermanentWidget(m_progressLabel);
    statusBar()->addPermanentWidget(m_countLabel);
    if (m_settings.hive().isReadOnly()) {  // stays in view: the page texts do not replace it
        auto *readOnly = new QLabel(Msg("CKR_SettingsReadOnly"));
        readOnly->setObjectName(QStringLiteral("sbSettingsReadOnly"));
        statusBar()->insertPermanentWidget(0, readOnly);
    }
    applyStoredLayout();
    ApplyUserAgent(QWebEngineProfile::defaultProfile(), m_settings.AddUserAgent());
    connectPages();
    m_initLinksTimer.setSingleShot(true);
    m_initLinksTimer.setInterval(350);
    connect(&m_initLinksTimer, &QTimer::timeout, this, &TFrmMain::tmrInitLinksTimer);
    qApp->installEventFilter(this);
    QMetaObject::invokeMethod(this, &TFrmMain::DeferredStartUp, Qt::QueuedConnection);
}

void TFrmMain::DeferredStartUp() {
    if (m_deferredDone) return;
    m_deferredDone = true;
    const QString language = m_settings.CurrentLanguage();
    // Only the built-in English texts exist so far: any other choice is kept for later.
    if (!language.isEmpty() &&
        (!QFileInfo::exists(language) || QFileInfo(language).fileName().toLower() == QLatin1String("english.ini")))
        m_settings.SetCurrentLanguage(QString());
    m_pages->SetTabsAtBottom(m_settings.TabsPosition() == 2);
    m_initLinksTimer.start();
    OpenStartUpPages();
    m_startUpDone = true;
    focusPageAtStart();
    Q_EMIT startUpPagesOpened();
}

void TFrmMain::restoreSession(const QString &document) {
    m_pages->OpenPageList(GroupFile::readGroupDocument(document));
}

void TFrmMain::OpenStartUpPages() {
    bool restored = false;
    if (const auto crashed = m_settings.CollectOrphanedPages(QString::fromLatin1(kClassName), false)) {
        if (m_questions.AskYesNo(kCaption, Msg("CKR_RestoreLastSession"), false)) {
            restoreSession(*crashed);
            restored = m_pages->PageCount() > 0;
        }
    }
    if (!restored) {
        QStringList arguments;
        if (CommandLine::SplitCommandLine(CommandLine::CommandLineWithoutNew(m_rawCommandLine), arguments) > 0) {
            OpenCommandLineItems(arguments, *m_pages);
        } else {
            const TRichURLList blank{QString(), QStringLiteral("about:blank"), QString()};
            switch (m_settings.StartUpMode()) {
            case 1:
                if (m_pages->PageCount() == 0) m_pages->OpenPage(blank, true, LoadKind::Navigate, false);
                break;
            case 2:
                m_pages->OpenPage({QString(), m_settings.StartPage(), QString()}, true, LoadKind::Navigate, true);
                break;
            case 3:
                if (QFileInfo::exists(m_settings.StartUpGroup()))
                    m_pages->OpenPageList(GroupFile::readGroupFile(m_settings.StartUpGroup()));
                break;
            case 4:
                if (const auto last = m_settings.LastVisited()) restoreSession(*last);
                break;
            default:
                break;
            }
        }
    }
    if (m_pages->PageCount() == 0)
        m_pages->OpenPage({QString(), QStringLiteral("about:blank"), QString()}, true, LoadKind::Navigate, false);
}

void TFrmMain::tmrInitLinksTimer() {
    m_initLinksTimer.stop();
    m_parts.LoadPluginBar(*band(QStringLiteral("tlbPlugins")));
    m_parts.BuildLinksBar(*band(QStringLiteral("tlbLinks")), m_settings.FavSortByName());
    m_parts.StartFolderMonitors();
    AskDefaultBrowser();
    m_settings.CheckForUpdate(false);
}

void TFrmMain::AskDefaultBrowser() {
    const qint64 runs = m_settings.AppRunTimes() + 1;
    m_settings.SetAppRunTimes(runs);
    const int mode = m_settings.AskDefaultBrowserMode();
    const bool due = mode == 0 || (mode == 1 && runs > 10);
    if (!due || m_registration.IsDefaultBrowser()) return;
    bool askAgain = true;
    const QString text = Msg("CKR_NotCurrentlyDefaultBrowser").replace(QLatin1String("%s"), QStringLiteral("Ondrel " ONDREL_VERSION));
    const QString check = Msg("CKR_AlwaysCheckDefaultBrowser").replace(QLatin1String("%s"), kCaption);
    const int answer = m_questions.AskWithDontAsk(kCaption, text, check, askAgain, true);
    if (!askAgain) m_settings.SetAskDefaultBrowserMode(2);
    if (answer == Questions::kYes) {
        m_settings.SetAskDefaultBrowserMode(0);
        m_registration.MakeDefaultBrowser();
    }
}

bool TFrmMain::FormCloseQuery() {
    bool agreed = true;
    if (FileLock::isHeldByAnyone(SingleInstance::mutexPath("CritOpMutex")))
        agreed = m_questions.AskYesNo(kCaption, Msg("CKR_CancelDownloadMsg"), true);
    const int count = m_pages->PageCount();
    const bool onlyBlank = count == 1 && m_pages->IsBlankPage(0);
    if (agreed && m_settings.ConfirmCloseApp() && count > 0 && !onlyBlank) {
        bool dontAsk = false;
        agreed = m_questions.AskWithDontAsk(kCaption, Msg("CKR_ApplicationCloseMsg"), Msg("CKR_DontAsk"), dontAsk, true) ==
                 Questions::kYes;
        if (dontAsk) m_settings.SetConfirmCloseApp(false);
    }
    m_closing = agreed;
    m_pages->setStopOpening(agreed);
    return agreed;
}

void TFrmMain::FormClose() {
    if (m_closed) return;
    m_closed = true;
    m_settings.RemoveWindowPages(m_handle);
    SingleInstance::UnregisterInstance(m_applicationHandle);
    hide();
    if (!m_fullScreen) saveLayout();
    m_settings.StoreBlockedContent();
    const QString session = m_pages->SessionText();
    if (m_settings.StartUpMode() == 4 && !session.isEmpty()) m_settings.SetLastVisited(session);
    m_parts.EraseHistory(m_settings.Close_ClearHistory_Mode());
    m_parts.ClearSearchResults();
    m_pages->DestroyAllPages();
    TkrFaviconThread::StopAll(2000);
}

void TFrmMain::WriteRecoveryEntry() {
    const QString session = m_pages->SessionText();
    if (!session.isEmpty()) m_settings.StoreWindowPages(m_handle, session);
}

int TFrmMain::ReceiveCommandLine(const QByteArray &commandLine) {
    if (m_closing) return 0;
    QStringList arguments;
    CommandLine::SplitCommandLine(QString::fromUtf8(commandLine), arguments);
    OpenCommandLineItems(arguments, *m_pages);
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    return 1;
}

void TFrmMain::postRefreshFromActivePage() {
    if (m_closing) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_closing) return;
            TkrWebBrowser *browser = m_pages->ActivePageBrowser();
            showActiveTitle(browser ? browser->LastTitle() : QString());
            if (browser) {
                if (m_pages->IsBlankPage(browser)) showActiveAddress(QString(), false);
                else showActiveAddress(PageArea::DisplayAddress(browser->CurrentURL()), false);
            }
            refreshStatusBar();
        },
        Qt::QueuedConnection);
}

void TFrmMain::postMemoryTrim() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_settings.MemoryMgr()) ::malloc_trim(0);
        },
        Qt::QueuedConnection);
}

void TFrmMain::postSwitchPage(bool next) {
    QMetaObject::invokeMethod(
        this,
        [this, next] {
            const int count = m_pages->PageCount();
            if (m_closing || count < 2) return;
            const int active = m_pages->ActivePageIndex();
            m_pages->SetActivePage((active + (next ? 1 : count - 1)) % count);
        },
        Qt::QueuedConnection);
}

void TFrmMain::postClosePage(int index, int mode) {
    ++m_pendingPageCloses;
    QMetaObject::invokeMethod(
        this,
        [this, index, mode] {
            --m_pendingPageCloses;
            closePage(index, mode);
        },
        Qt::QueuedConnection);
}

void TFrmMain::closePage(int index, int mode) {
    if (m_closing || index < 0 || index >= m_pages->PageCount()) return;
    if (mode == 1) m_settings.SetPopupsBlocked(m_settings.PopupsBlocked() + 1);
    m_pages->ClosePageAt(index, mode == 2 && m_settings.ConfirmCloseLocked());
}

bool TFrmMain::startProgram(const QStringList &arguments) {
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
}

void TFrmMain::closeEvent(QCloseEvent *event) {
    if (m_closed) {
        event->accept();
        return;
    }
    // A close that arrives while a page close is still queued belongs to that page: drop it.
    const bool altF4 = QApplication::keyboardModifiers().testFlag(Qt::AltModifier);
    if (!altF4 && m_pendingPageCloses > 0) {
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
            auto *address = findChild<QComboBox *>(QStringLiteral("cbURL"));
            if (address && address->hasFocus() && !address->currentText().isEmpty()) return;  // typed into already
            TkrWebBrowser *browser = m_pages->ActivePageBrowser();
            if (browser && !m_pages->IsBlankPage(browser)) browser->setFocus();
        },
        Qt::QueuedConnection);
}

void TFrmMain::changeEvent(QEvent *event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_closing) {
        focusPageAtStart();
        postRefreshFromActivePage();
    }
    QMainWindow::changeEvent(event);
}

bool TFrmMain::eventFilter(QObject *watched, QEvent *event) {
    // Every button release on the close-all button also closes the unavailable pages.
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("tlbPageControl_CloseAll"))
        if (QAction *a = m_actions.value(QStringLiteral("actFile_CloseAll_UnavailablePages"))) a->trigger();
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this &&
        handleApplicationCommand(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace ondrel
