// The main window's bars, menus and side panel, and their stored layout.

#include "MainWindow.h"

#include "CommandLineItems.h"

#include "chrome/BandLayout.h"
#include "chrome/WindowPlacement.h"
#include "commands/PageCommands.h"
#include "favorites/SidePanel.h"
#include "nav/AddressBox.h"
#include "nav/FindBar.h"
#include "nav/SearchBox.h"
#include "common/BrowserEnums.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "pages/PageRules.h"
#include "pages/PageTimers.h"
#include "i18n/LanguageMenu.h"
#include "i18n/Languages.h"
#include "i18n/Messages.h"
#include "i18n/TkrTrans.h"
#include "settings/TkrSettings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMouseEvent>
#include <QToolButton>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace ondrel {

namespace {

// The bands in their design-time order.
const char *const kBandNames[] = {"tlbMainMenu", "tlbStandardBtn", "tlbUrlBox", "tlbLinks", "tlbSearch", "tlbPlugins"};


}  // namespace

QAction *TFrmMain::action(const QString &name) const { return m_registry.Find(name); }

QAction *TFrmMain::addCommand(const char *name, std::function<void()> run) {
    auto *a = new QAction(this);
    a->setObjectName(QLatin1String(name));
    ApplyBuiltInText(*a, objectName());
    connect(a, &QAction::triggered, this, std::move(run));
    m_registry.Register(a);
    return a;
}

void TFrmMain::createActions() {
    const auto add = [this](const char *name, std::function<void()> run) { return addCommand(name, std::move(run)); };
    add("actFile_Exit", [this] { close(); });
    QAction *statusBarAction = add("actView_StatusBar", [this] {
        const bool show = m_registry.Find(QStringLiteral("actView_StatusBar"))->isChecked();
        statusBar()->setVisible(show);
        // In full screen the bar's own visibility is kept for afterwards.
        if (!inFullScreen()) m_settings.SetStatusBarVisable(show);
    });
    statusBarAction->setCheckable(true);
    QAction *sidePanelAction = add("actView_NavigateBar", [this] {
        m_sidePanel->setVisible(m_registry.Find(QStringLiteral("actView_NavigateBar"))->isChecked());
    });
    sidePanelAction->setCheckable(true);
    const auto showSheet = [this](int sheet) {
        return [this, sheet] {
            m_sidePanel->ShowSheet(sheet);
            m_registry.Find(QStringLiteral("actView_NavigateBar"))->setChecked(true);
        };
    };
    add("actView_NavigateBar_Favorites", showSheet(SidePanel::Favorites));
    add("actView_NavigateBar_Search", showSheet(SidePanel::Search));
    add("actView_NavigateBar_History", showSheet(SidePanel::History));
    QAction *lockAction = add("actView_LockToolBars", [this] {
        const bool locked = m_registry.Find(QStringLiteral("actView_LockToolBars"))->isChecked();
        m_bandLayout->SetLocked(locked);
        m_settings.SetIsToolBarLocked(locked);
    });
    lockAction->setCheckable(true);
}

void TFrmMain::createMenus() {
    auto *menuBar = new QMenuBar;
    menuBar->setObjectName(QStringLiteral("mnuMain"));
    const auto menu = [&](const char *name, std::initializer_list<const char *> actions) {
        QMenu *m = menuBar->addMenu(QString());
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        m_menus.insert(m->objectName(), m);
        ApplyBuiltInText(*m, objectName());
        for (const char *a : actions) {
            if (!a) m->addSeparator();
            else m->addAction(m_registry.Find(QLatin1String(a)));
        }
    };
    menu("pmiFile",
         {"actFile_New_BlankPage", "actFile_New_BlankTab", "actFile_New_CurPage", "actFile_New_HomePage",
          "actFile_New_FromClipboard", "actFile_New_KRV", "actFile_New_CurPageInKRV", nullptr, "actFile_OpenLink", nullptr,
          "actFile_CloseCurPage", "actFile_CloseAll_All", "actFile_CloseAll_ExceptLocked", "actFile_CloseAll_KeepCurrent",
          "actFile_CloseAll_UnavailablePages", "actFile_CloseAll_FromList", nullptr, "actFile_Properties", nullptr,
          "actFile_Exit"});
    if (QMenu *file = menuBar->findChild<QMenu *>(QStringLiteral("pmiFile")))
        connect(file, &QMenu::aboutToShow, m_commands, &PageCommands::UpdateClipboardCommand);
    menu("pmiEdit", {"actEdit_UnDoClose", "actEdit_UnDoCloseAll", "actEdit_UnDoCloseList_Clear", nullptr, "pmiEdit_Find"});
    menu("pmiView",
         {"actView_GoTo_Back", "actView_GoTo_Forward", "actView_GoTo_Home", "actView_StopCurrent", "actView_StopAll",
          "actView_RefreshCurrent", "actView_RefreshAll", "actView_RefreshUnavailablePages", "actView_ViewSource", nullptr, "actView_StatusBar", "actView_NavigateBar", "actView_NavigateBar_Favorites",
          "actView_NavigateBar_Search", "actView_NavigateBar_History", nullptr, "actView_LockToolBars", nullptr});
    if (QMenu *view = menuBar->findChild<QMenu *>(QStringLiteral("pmiView"))) {
        QMenu *zoom = view->addMenu(QString());
        zoom->setObjectName(QStringLiteral("pmiView_Zoom"));
        ApplyBuiltInText(*zoom, objectName());
        for (const char *name : std::initializer_list<const char *>{"actView_Zoom_In", "actView_Zoom_Out", nullptr, "actView_Zoom_150", "actView_Zoom_120",
                                 "actView_Zoom_Normal", "actView_Zoom_80", "actView_Zoom_50", nullptr, "actView_Zoom_Toggle",
                                 "actView_Zoom_ApplyToAll"}) {
            if (name) zoom->addAction(m_registry.Find(QLatin1String(name)));
            else zoom->addSeparator();
        }
        createLanguagesMenu(*view);
    }
    menu("pmiTools", {"actOther_LockCurrentTab", nullptr, "actOptions_NoScriptMsg", "actOptions_DisableStatusBarTextEffect",
                      "actOptions_LoadPagesWhenShown"});
    menu("pmiHelp", {});
    // Shortcuts of actions that are in no menu still work in the whole window.
    for (const char *name : {"actFile_CloseCurPage2", "actView_RefreshCurrent2", "actView_PreviousTab", "actView_NextTab",
                             "actView_PreviousTab2", "actView_NextTab2"})
        addAction(m_registry.Find(QLatin1String(name)));
    createTabMenu();
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tlbMainMenu"));
    ApplyBuiltInText(*bar, objectName());
    bar->addWidget(menuBar);
    m_bands.insert(bar->objectName(), bar);
}

void TFrmMain::createFindBar() {
    m_findBar = new TkrFindBar(*m_pages);
    m_registry.Register(m_findBar->findAction());
    addAction(m_findBar->findAction());  // also while the menus are hidden
}

void TFrmMain::createLanguagesMenu(QMenu &view) {
    QMenu *languages = view.addMenu(QString());
    languages->setObjectName(QStringLiteral("pmiView_Languages"));
    QAction *command = languages->menuAction();
    command->setObjectName(QStringLiteral("actView_Languages"));
    ApplyBuiltInText(*command, objectName());
    m_registry.Register(command);
    QAction *customize = addCommand("actView_Languages_Customize", [this] {
        QDir().mkpath(m_languageFolder);
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_languageFolder));
    });
    new LanguagesMenu(*languages, m_settings, m_languageFolder, *customize, [this](const QString &path) { SwitchLanguage(path); });
}

void TFrmMain::applyDerivedTexts() {
    const auto command = [this](const QString &name) { return m_registry.Contains(name) ? m_registry.Find(name) : nullptr; };
    if (QAction *focus = command(QStringLiteral("actOther_SetFocusToUrlBox")))
        m_bands.value(QStringLiteral("tlbUrlBox"))->setWindowTitle(StripCaption(focus->text()));
    if (QAction *custom = command(QStringLiteral("actTab_AutoRefresh_Custom"))) {
        custom->setToolTip(StripCaption(custom->text()));
        custom->setStatusTip(custom->toolTip());
    }
}

void TFrmMain::createTabMenu() {
    auto *tabMenu = new QMenu(this);
    tabMenu->setObjectName(QStringLiteral("pmTab"));
    for (const char *name : std::initializer_list<const char *>{"actFile_CloseCurPage", "actFile_CloseAll_KeepCurrent", nullptr, "actView_RefreshCurrent",
                             "actFile_New_CurPage", "actOther_LockCurrentTab", nullptr, "actEdit_UnDoClose"}) {
        if (!name) tabMenu->addSeparator();
        else tabMenu->addAction(m_registry.Find(QLatin1String(name)));
    }
    tabMenu->addMenu(m_pages->markMenu());
    auto *timers = new PageTimers(*m_pages, m_settings, m_registry, this);
    tabMenu->addMenu(timers->autoRefreshMenu());
    m_pages->setTabMenu(tabMenu);
}

void TFrmMain::createBands() {
    const auto makeBand = [this](const char *name) {
        auto *bar = new QToolBar(this);
        bar->setObjectName(QLatin1String(name));
        ApplyBuiltInText(*bar, objectName());
        m_bands.insert(bar->objectName(), bar);
        return bar;
    };
    QToolBar *standard = makeBand("tlbStandardBtn");
    // Pictures with the caption beside them; only the buttons of high priority show it.
    standard->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    standard->setIconSize(QSize(22, 22));
    for (const char *name : {"actView_GoTo_Back", "actView_GoTo_Forward", "actView_StopCurrent", "actView_RefreshCurrent",
                             "actView_GoTo_Home", "actFile_New_BlankPage"}) {
        QAction *command = m_registry.Find(QLatin1String(name));
        if (qstrcmp(name, "actView_GoTo_Back") != 0) command->setPriority(QAction::LowPriority);
        standard->addAction(command);
    }
    for (const auto &[name, travelMenu] : {std::pair{"actView_GoTo_Back", m_commands->backMenu()},
                                           std::pair{"actView_GoTo_Forward", m_commands->forwardMenu()}}) {
        if (auto *button = qobject_cast<QToolButton *>(standard->widgetForAction(m_registry.Find(QLatin1String(name))))) {
            button->setMenu(travelMenu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
    createPageControlBar();

    QToolBar *urlBox = makeBand("tlbUrlBox");
    m_addressBox = new TkrURLBox(m_settings, *m_pages);
    urlBox->addWidget(m_addressBox);

    makeBand("tlbLinks");
    QToolBar *search = makeBand("tlbSearch");
    m_searchBox = new TkrSearchBox(m_settings, *m_pages);
    search->addWidget(m_searchBox);
    makeBand("tlbPlugins");

    QList<QToolBar *> designOrder;
    for (const char *name : kBandNames) {
        QToolBar *bar = m_bands.value(QLatin1String(name));
        designOrder << bar;
        addToolBar(Qt::TopToolBarArea, bar);
    }
    m_bandLayout = std::make_unique<BandLayout>(*this, m_settings, QLatin1String(kCoolBarName), designOrder);
}

void TFrmMain::createSidePanel() {
    m_sidePanel = new SidePanel;

    auto *right = new QWidget;
    right->setObjectName(QStringLiteral("pnlMain_Right"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_pages);

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setObjectName(QStringLiteral("FrmMain_Splitter"));
    m_splitter->addWidget(m_sidePanel);
    m_splitter->addWidget(right);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);
    setCentralWidget(m_splitter);
}

void TFrmMain::applyStoredLayout() {
    const bool statusVisible = m_settings.StatusBarVisable();
    statusBar()->setVisible(statusVisible);
    m_registry.Find(QStringLiteral("actView_StatusBar"))->setChecked(statusVisible);

    const int width = m_sidePanel->ApplyStored(m_settings);
    m_registry.Find(QStringLiteral("actView_NavigateBar"))->setChecked(!m_sidePanel->isHidden());
    m_splitter->setSizes({width, qMax(200, this->width() - width)});

    RestoreWindowPlacement(m_settings, *this);
    const bool locked = m_settings.IsToolBarLocked();
    m_bandLayout->SetLocked(locked);
    m_registry.Find(QStringLiteral("actView_LockToolBars"))->setChecked(locked);
    m_bandLayout->Apply();
    m_bandLayout->ApplyButtonLayout(*m_bands.value(QStringLiteral("tlbStandardBtn")));
    m_bandLayout->ApplyButtonLayout(*m_bands.value(QStringLiteral("tlbMainMenu")));
}

void TFrmMain::saveLayout() {
    // In full screen the placement and bands stored before it stay.
    if (!inFullScreen()) {
        SaveWindowPlacement(m_settings, *this);
        m_bandLayout->Save();
    }
    m_sidePanel->Store(m_settings);
}

bool TFrmMain::handleApplicationCommand(int key) {
    static const QHash<int, const char *> commands = {
        {Qt::Key_Back, "actView_GoTo_Back"},           {Qt::Key_Forward, "actView_GoTo_Forward"},
        {Qt::Key_Refresh, "actView_RefreshCurrent"},   {Qt::Key_Stop, "actView_StopCurrent"},
        {Qt::Key_Search, "actView_NavigateBar_Search"}, {Qt::Key_Favorites, "actView_NavigateBar_Favorites"},
        {Qt::Key_HomePage, "actView_GoTo_Home"},       {Qt::Key_New, "actFile_New_BlankPage"},
    };
    // These keys are bound only while their command is registered; without it they keep the
    // default handling.
    static const QHash<int, const char *> optionalCommands = {
        {Qt::Key_Find, "pmiEdit_Find"},   {Qt::Key_Open, "actFile_OpenFile"},
        {Qt::Key_Save, "actFile_SaveAs"}, {Qt::Key_Printer, "actFile_Print"},
    };
    if (key == Qt::Key_Close) {
        m_pages->PostClosePage(m_pages->ActivePageBrowser(), CloseMode::AskIfLocked);
        return true;
    }
    const char *name = commands.value(key);
    if (!name) name = optionalCommands.value(key);
    if (!name || (optionalCommands.key(name) == key && !m_registry.Contains(QLatin1String(name)))) return false;
    m_registry.Run(QLatin1String(name));
    return true;
}

void TFrmMain::createPageControlBar() {
    auto *bar = new QToolBar;
    bar->setObjectName(QStringLiteral("tlbPageControl"));
    ApplyBuiltInText(*bar, objectName());
    bar->setIconSize(QSize(16, 16));
    QAction *reopen = m_registry.Find(QStringLiteral("tlbPageControl_Reopen"));
    QAction *closeAll = m_registry.Find(QStringLiteral("tlbPageControl_CloseAll"));
    // The button's main part reopens the last closed page; its arrow lists the closed pages.
    auto *reopenButton = new QToolButton;
    reopenButton->setObjectName(QStringLiteral("tlbPageControl_ReopenButton"));
    reopenButton->setDefaultAction(reopen);
    reopenButton->setMenu(m_commands->reopenMenu());
    reopenButton->setPopupMode(QToolButton::MenuButtonPopup);
    reopenButton->setAutoRaise(true);
    reopenButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->addWidget(reopenButton);
    // The Tabs menu lists the pages; it opens below its button.
    auto *tabsButton = new QToolButton;
    tabsButton->setObjectName(QStringLiteral("sbTabs"));
    ApplyBuiltInText(*tabsButton, objectName());
    tabsButton->setIcon(QIcon::fromTheme(QStringLiteral("view-list-details"), QIcon::fromTheme(QStringLiteral("format-justify-fill"))));
    tabsButton->setMenu(m_pages->tabsMenu());
    m_pages->setTabsMenuAnchor(tabsButton);
    tabsButton->setPopupMode(QToolButton::InstantPopup);
    tabsButton->setAutoRaise(true);
    bar->addWidget(tabsButton);
    bar->addAction(closeAll);
    if (auto *button = bar->widgetForAction(closeAll)) {
        button->setObjectName(QStringLiteral("tlbPageControl_CloseAllButton"));
        button->installEventFilter(this);
    }
    m_pages->addTabRowWidget(bar);
}

void TFrmMain::connectPages() {
    connect(m_pages, &PageArea::activePageChanged, this, &TFrmMain::postRefreshFromActivePage);
    connect(m_pages, &PageArea::activeTitleChanged, this, &TFrmMain::showActiveTitle);
    connect(m_pages, &PageArea::activeAddressChanged, this, &TFrmMain::showActiveAddress);
    connect(m_pages, &PageArea::activeIconChanged, m_addressBox, &TkrURLBox::ShowPageIcon);
    connect(m_pages, &PageArea::recoveryEntryDue, this, &TFrmMain::WriteRecoveryEntry);
    connect(m_pages, &PageArea::memoryTrimDue, this, &TFrmMain::postMemoryTrim);
    connect(m_pages, &PageArea::tabHovered, this, [this](int index) {
        const TkrWebBrowser *browser = m_pages->BrowserAt(index);
        if (!browser) return;
        const QString number = Msg("CKR_PageNumber").replace(QStringLiteral("%s"), QString::number(index + 1));
        statusBar()->showMessage(number + QStringLiteral("---") + browser->LastTitle());
    });
    connect(m_pages, &PageArea::itemsDropped, this, [this](const QStringList &items) { OpenCommandLineItems(items, *m_pages); });
}

void TFrmMain::showActiveTitle(const QString &title) {
    const QString caption = title.isEmpty() ? QStringLiteral("Ondrel") : QStringLiteral("[") + title + QStringLiteral("] - Ondrel");
    setWindowTitle(caption);
    QApplication::setApplicationDisplayName(QString());
}

void TFrmMain::showActiveAddress(const QString &address, bool focusPage) {
    // A person typing in the address box keeps the box and the focus.
    if (m_addressBox->hasFocus()) return;
    m_addressBox->ShowAddress(address);
    if (focusPage && !m_searchBox->hasFocus() && isActiveWindow())
        if (TkrWebBrowser *browser = m_pages->ActivePageBrowser()) browser->setFocus();
}

}  // namespace ondrel
