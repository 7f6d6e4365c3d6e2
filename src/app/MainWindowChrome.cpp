// The main window's bars, menus and side panel, and their stored layout.

#include "MainWindow.h"

#include "CommandLineItems.h"
#include "WindowMenus.h"

#include "chrome/BandLayout.h"
#include "chrome/WindowPlacement.h"
#include "commands/PageCommands.h"
#include "favorites/SidePanel.h"
#include "nav/FindBar.h"
#include "common/BrowserEnums.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "pages/PageRules.h"
#include "pages/PageTimers.h"
#include "i18n/Languages.h"
#include "i18n/Messages.h"
#include "i18n/TkrTrans.h"
#include "settings/TkrSettings.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ondrel {

namespace {

// The bands in their design-time order.
const char *const kBandNames[] = {"tlbMainMenu", "tlbStandardBtn", "tlbUrlBox", "tlbLinks", "tlbSearch", "tlbPlugins"};

}  // namespace

// Parts register their commands in the same registry, so their commands are found here too.
QAction *TFrmMain::action(const QString &name) const { return m_registry.Find(name); }

// Each command has the window as parent and is named, so ApplyBuiltInText can give it its text
// under the window's name. It is registered so that menus, bands and parts can find it by name.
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
    m_statusBarCommand = add("actView_StatusBar", [this] {
        // Qt has already toggled the check when triggered fires, so the action's state is the new
        // one.
        const bool show = m_statusBarCommand->isChecked();
        statusBar()->setVisible(show);
        // In full screen the bar's own visibility is kept for afterwards.
        if (!placementHeld()) m_settings.SetStatusBarVisable(show);
    });
    m_statusBarCommand->setCheckable(true);
    m_sidePanelCommand = add("actView_NavigateBar", [this] { m_sidePanel->setVisible(m_sidePanelCommand->isChecked()); });
    m_sidePanelCommand->setCheckable(true);
    // Makes one closure per sheet; each toggles only its own sheet.
    const auto toggleSheet = [this](int sheet) { return [this, sheet] { m_sidePanel->ToggleSheet(sheet); }; };
    const std::pair<const char *, int> sheetCommands[] = {{"actView_NavigateBar_Favorites", SidePanel::Favorites},
                                                          {"actView_NavigateBar_Search", SidePanel::Search},
                                                          {"actView_NavigateBar_History", SidePanel::History}};
    // Their checks are kept in step with the panel by followPanel in applyStoredLayout.
    for (const auto &[name, sheet] : sheetCommands) add(name, toggleSheet(sheet))->setCheckable(true);
    m_lockBandsCommand = add("actView_LockToolBars", [this] {
        const bool locked = m_lockBandsCommand->isChecked();
        // Locking applies at once and is stored; applyStoredLayout sets the starting check.
        m_bandLayout->SetLocked(locked);
        m_settings.SetIsToolBarLocked(locked);
    });
    m_lockBandsCommand->setCheckable(true);
}

void TFrmMain::createMenus() {
    // Only the menu table and bar are made here; buildMenus fills them after the parts have been
    // created.
    m_menuBar = CreateWindowMenus(m_menuTable, objectName());
    connect(m_menuTable.SubMenu(QStringLiteral("pmiFile")), &QMenu::aboutToShow, m_commands,
            &PageCommands::UpdateClipboardCommand);
    // Shortcuts of actions that are in no menu still work in the whole window.
    for (const char *name : {"actFile_CloseCurPage2", "actView_RefreshCurrent2", "actView_PreviousTab", "actView_NextTab",
                             "actView_PreviousTab2", "actView_NextTab2"})
        addAction(m_registry.Find(QLatin1String(name)));
    createTabMenu();
    // The menu band is made here, not in createBands. createBands reads it from m_bands for the
    // design order, so createMenus must run first.
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tlbMainMenu"));
    ApplyBuiltInText(*bar, objectName());
    m_bands.insert(bar->objectName(), bar);
}

void TFrmMain::buildMenus() {
    // The menu bar joins its band only after its menus are built.
    BuildMenus(*m_menuBar, m_menuTable, m_registry);
    // The bar joins its band once it has its menus (an empty one would stay hidden there).
    QToolBar *band = m_bands.value(QStringLiteral("tlbMainMenu"));
    band->addWidget(m_menuBar);
    m_bandLayout->ApplyButtonLayout(*band);
    // After the parts, which add buttons of their own (full screen, feeds) to the bar.
    m_bandLayout->ApplyButtonLayout(*m_bands.value(QStringLiteral("tlbStandardBtn")));
}

void TFrmMain::createFindBar() {
    m_findBar = new TkrFindBar(*m_pages);
    // Registered before buildMenus, so the menus can list the find command.
    m_registry.Register(m_findBar->findAction());
    addAction(m_findBar->findAction());  // also while the menus are hidden
}

void TFrmMain::applyDerivedTexts() {
    // Runs at creation and after each translation; commands missing from the registry are skipped.
    const auto command = [this](const QString &name) { return m_registry.Contains(name) ? m_registry.Find(name) : nullptr; };
    // The address band is named after the command that goes to it.
    if (QAction *focus = command(QStringLiteral("actOther_SetFocusToUrlBox")))
        m_bands.value(QStringLiteral("tlbUrlBox"))->setWindowTitle(StripCaption(focus->text()));
    if (QAction *custom = command(QStringLiteral("actTab_AutoRefresh_Custom"))) {
        // The tooltip and status tip of the custom auto-refresh command follow its text as
        // StripCaption leaves it.
        custom->setToolTip(StripCaption(custom->text()));
        custom->setStatusTip(custom->toolTip());
    }
}

void TFrmMain::createTabMenu() {
    // The mark and auto-refresh submenus are entered in the menu table and listed under the tab
    // menu, so BuildMenus puts them there. PageTimers gets the window as its parent.
    QMenu *tabMenu = m_menuTable.SubMenu(QStringLiteral("pmTab"));
    auto *timers = new PageTimers(*m_pages, m_settings, m_registry, this);
    for (QMenu *subMenu : {m_pages->markMenu(), timers->autoRefreshMenu()}) {
        m_menuTable.AddSubMenu(subMenu->objectName(), subMenu);
        m_menuTable.Add(tabMenu->objectName(), {subMenu->objectName()});
    }
    m_pages->setTabMenu(tabMenu);
}

void TFrmMain::createBands() {
    // Each band is named, given its built-in text and indexed in m_bands, where band() and the
    // design order look it up.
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
    m_commands->AddNavigationButtons(*standard);
    m_commands->CreatePageControlBar();

    // All six bands go to the top area in kBandNames order. BandLayout takes that order as its
    // design order and applies stored arrangements against it.
    for (const char *name : {"tlbUrlBox", "tlbLinks", "tlbSearch", "tlbPlugins"}) makeBand(name);

    QList<QToolBar *> designOrder;
    for (const char *name : kBandNames) {
        QToolBar *bar = m_bands.value(QLatin1String(name));
        designOrder << bar;
        addToolBar(Qt::TopToolBarArea, bar);
    }
    m_bandLayout = std::make_unique<BandLayout>(*this, m_settings, QLatin1String(kCoolBarName), designOrder);
}

// Side panel on the left, pages on the right. Only the right side stretches with the window, and
// neither side can collapse to nothing.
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
    // Runs after the actions, bands and side panel exist, since it sets their checks and states
    // from the settings.
    const bool statusVisible = m_settings.StatusBarVisable();
    statusBar()->setVisible(statusVisible);
    m_statusBarCommand->setChecked(statusVisible);

    // ApplyStored returns the panel width, and the pages get the rest, at least 200. A window 1000
    // wide with a 250 panel gives {250, 750}; a window 300 wide gives {250, 200}.
    const int width = m_sidePanel->ApplyStored(m_settings);
    m_sidePanelCommand->setChecked(!m_sidePanel->isHidden());
    // The panel's commands are checked while it shows their sheet, however it changed.
    const std::pair<const char *, int> sheetCommands[] = {{"actView_NavigateBar_Favorites", SidePanel::Favorites},
                                                          {"actView_NavigateBar_Search", SidePanel::Search},
                                                          {"actView_NavigateBar_History", SidePanel::History}};
    // The panel also hides while the window is destroyed: the lambda holds what it needs itself.
    QList<std::pair<QPointer<QAction>, int>> sheetActions;
    for (const auto &[name, sheet] : sheetCommands) sheetActions.append({m_registry.Find(QLatin1String(name)), sheet});
    const auto followPanel = [panel = QPointer<SidePanel>(m_sidePanel), panelCommand = QPointer<QAction>(m_sidePanelCommand),
                              sheetActions] {
        if (!panel) return;
        if (panelCommand) panelCommand->setChecked(!panel->isHidden());
        for (const auto &[command, sheet] : sheetActions)
            if (command) command->setChecked(panel->IsSheetShown(sheet));
    };
    // The panel is the connection's context, so the connection ends with the panel. The direct
    // call sets the starting checks.
    connect(m_sidePanel, &SidePanel::stateChanged, m_sidePanel, followPanel);
    followPanel();
    m_splitter->setSizes({width, qMax(200, this->width() - width)});

    // The splitter sizes above use the window's width from before this restore.
    RestoreWindowPlacement(m_settings, *this);
    const bool locked = m_settings.IsToolBarLocked();
    m_bandLayout->SetLocked(locked);
    m_lockBandsCommand->setChecked(locked);
    // The lock is set first, then the stored band arrangement is applied.
    m_bandLayout->Apply();
}

void TFrmMain::saveLayout() {
    // In full screen the placement and bands stored before it stay.
    if (!placementHeld()) {
        SaveWindowPlacement(m_settings, *this);
        m_bandLayout->Save();
    }
    // The side panel's state is stored even in full screen.
    m_sidePanel->Store(m_settings);
}

void TFrmMain::connectPages() {
    connect(m_pages, &PageArea::activePageChanged, this, &TFrmMain::postRefreshFromActivePage);
    connect(m_pages, &PageArea::activeTitleChanged, this, &TFrmMain::showActiveTitle);
    connect(m_pages, &PageArea::recoveryEntryDue, this, &TFrmMain::WriteRecoveryEntry);
    connect(m_pages, &PageArea::memoryTrimDue, this, &TFrmMain::postMemoryTrim);
    connect(m_pages, &PageArea::tabHovered, this, [this](int index) {
        const TkrWebBrowser *browser = m_pages->BrowserAt(index);
        if (!browser) return;
        // The page number is 1-based: hovering index 2 puts "3" in place of %s, followed by the
        // page's last title.
        const QString number = Msg("CKR_PageNumber").replace(QStringLiteral("%s"), QString::number(index + 1));
        statusBar()->showMessage(number + QStringLiteral("---") + browser->LastTitle());
    });
    // Dropped items open as command-line items do, so Internet shortcuts, desktop links and group
    // files are read for their addresses.
    connect(m_pages, &PageArea::itemsDropped, this, [this](const QStringList &items) { OpenCommandLineItems(items, *m_pages); });
}

void TFrmMain::showActiveTitle(const QString &title) {
    const QString caption =
        title.isEmpty() ? QStringLiteral("Ondrel") : QStringLiteral("[") + title + QStringLiteral("] - Ondrel");
    setWindowTitle(caption);
    // An empty application display name keeps Qt from adding its own suffix to the caption.
    QApplication::setApplicationDisplayName(QString());
}

}  // namespace ondrel
