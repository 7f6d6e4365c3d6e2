/*
 * Wires the favorites, links, groups, history and external-tools features into the main window.
 * Created stores the window's services, builds an opener and the group commands, then registers
 * commands before the menus, links bar and side-panel trees that show them. Menu, bar, tree and
 * search selections all funnel into openNode, openNodes or openHit, which pass favorites by file
 * path and history by address to the opener or the page area. Folder monitors mark menus for
 * rebuilding or rebuild the bar, and Close drops them; bookmark imports run one at a time as a job
 * with a progress window.
 */
#include "FavoritesWindowPart.h"

#include "common/CommandRegistry.h"
#include "common/DropData.h"
#include "common/MenuTable.h"
#include "favorites/BookmarkImport.h"
#include "favorites/BookmarkImportJob.h"
#include "favorites/EntrySearch.h"
#include "favorites/EntrySearchPanel.h"
#include "favorites/FavBar.h"
#include "favorites/FavoriteOpener.h"
#include "favorites/SiteIcons.h"
#include "favorites/FavoritesDialogs.h"
#include "favorites/FolderMonitor.h"
#include "favorites/GroupCommands.h"
#include "favorites/MenuOrder.h"
#include "favorites/OrganizeGroupsDialog.h"
#include "favorites/ShellFolder.h"
#include "favorites/ShellMenu.h"
#include "favorites/ShellTree.h"
#include "favorites/SidePanel.h"
#include "history/HistoryStore.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "i18n/TkrTrans.h"
#include "pages/PageArea.h"
#include "pages/PageControl.h"
#include "platform/IniFile.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressDialog>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ondrel {

namespace {

// Read when a selection arrives, so it is the Shift state at that moment.
bool shiftHeld() { return QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier); }

// Runs a desktop entry's program (or hands any other file to the desktop).
void launch(const QString &path) {
    // Only applications run directly; a missing Type counts as Application, while an entry of
    // another type or an unreadable file goes to the desktop.
    if (path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)) {
        const auto file = IniFile::load(path);
        const QString section = QStringLiteral("Desktop Entry");
        if (file && file->value(section, QStringLiteral("Type"), QStringLiteral("Application")) == QLatin1String("Application")) {
            QStringList words = QProcess::splitCommand(file->value(section, QStringLiteral("Exec")));
            // Field codes starting with % are dropped, not filled: Exec=editor --new %F starts
            // editor with the single argument --new.
            words.removeIf([](const QString &word) { return word.startsWith(QLatin1Char('%')); });
            // An application entry with an empty Exec runs nothing and is not handed to the
            // desktop either.
            if (!words.isEmpty()) QProcess::startDetached(words.takeFirst(), words);
            return;
        }
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace

// Only the history store and site icons are taken here; the window's services arrive with Created.
FavoritesWindowPart::FavoritesWindowPart(HistoryStore &history, SiteIcons *siteIcons, QObject *parent)
    : QObject(parent), m_history(history), m_siteIcons(siteIcons) {}

FavoritesWindowPart::~FavoritesWindowPart() = default;

QAction *FavoritesWindowPart::addCommand(WindowContext &context, const char *name, std::function<void()> run) {
    // Captioned by name from the main window's section, as the window's own commands are.
    auto *action = new QAction(&context.window);
    action->setObjectName(QLatin1String(name));
    ApplyBuiltInText(*action, QStringLiteral("FrmMain"));
    connect(action, &QAction::triggered, this, std::move(run));
    context.commands.Register(action);
    return action;
}

void FavoritesWindowPart::Created(WindowContext &context) {
    m_window = &context.window;
    m_settings = &context.settings;
    m_hive = &context.settings.hive();
    m_pages = &context.pages;
    // The opener must exist before any menu, bar or tree can report a selection; openNode and
    // openNodes do nothing without it.
    m_opener = std::make_unique<FavoriteOpener>(*m_pages, context.settings);
    m_groups = std::make_unique<GroupCommands>(*m_pages, context.settings, &context.window);
    // Commands come first: the menus take them as fixed actions and the tree sheets put them on
    // their bars.
    createCommands(context);
    createMenus(context);
    createLinksBar(context);
    createTrees(context);
    // A language change resets the captions the shell menus keep themselves and rebuilds the bar.
    if (MessageTable *table = InstalledMessageTable())
        connect(table, &MessageTable::changed, this, &FavoritesWindowPart::retranslate);
    // The order setting changes the bar at once; the menus and trees follow at their next showing.
    connect(&context.settings, &TkrSettings::settingChanged, this, [this](const QString &, const QString &name) {
        if (name == QLatin1String("FavSortByName") && m_linksBar) m_linksBar->SetSortByName(m_settings->FavSortByName());
    });
}

void FavoritesWindowPart::createCommands(WindowContext &context) {
    Commands &c = m_command;
    c.addFavorite = addCommand(context, "actFavorites_Add", [this] { addFavorite(); });
    // Favorites and links share one dialog; its second argument picks the order key.
    c.organizeFavorites =
        addCommand(context, "actFavorites_Organize", [this] { organizeFavorites(ShellFolders::FavoritesFolder(), false); });
    c.importBookmarks = addCommand(context, "actFavorites_Import", [this] { importBookmarks(); });
    c.exportBookmarks = addCommand(context, "actFavorites_Export", [this] { exportBookmarks(); });
    addCommand(context, "actOther_OrganizeLinks", [this] {
        organizeFavorites(ShellFolders::LinksFolder(), true);
        // The dialog runs modally, so the bar is rebuilt only once it has closed, with whatever
        // was rearranged.
        if (m_linksBar) m_linksBar->Rebuild();
    });
    c.linksBar = addCommand(context, "actView_ToolBar_Links", [this] {
        // The band's visibility follows the command's check state.
        if (m_linksBand) m_linksBand->setVisible(m_command.linksBar->isChecked());
    });
    c.linksBar->setCheckable(true);
    // The order here is the order of the groups menu's fixed entries.
    c.groups = {addCommand(context, "actGroups_AddCurToGroups", [this] { m_groups->AddCurrentPageToGroup(); }),
                addCommand(context, "actGroups_AddAllToGroups", [this] { m_groups->AddAllPagesToGroup(); }),
                addCommand(context, "actGroups_SaveAllAsGroup", [this] { m_groups->SaveAllPagesAsGroup(); }),
                addCommand(context, "actGroups_OrganizeGroups", [this] { organizeGroups(); })};
    c.addTool = addCommand(context, "actOther_ExternalTools_Add", [this] {
        AddExternalToolDialog dialog(m_window);
        if (dialog.exec() == QDialog::Accepted)
            ShellFolders::AddTool(ShellFolders::ExtToolsFolder(), dialog.Name(), dialog.Command());
        // Marked for rebuilding even when the dialog was cancelled; the next pop-up reads the
        // folder again.
        if (m_extToolsMenu) m_extToolsMenu->SetBuildOnceOnPop();
    });
    addCommand(context, "actOther_ExternalTools", [this] {
        const QString last = m_settings->LastExtTool();
        // The last tool run, if its file still exists, runs again; otherwise the command opens the
        // add dialog instead.
        if (QFileInfo(last).isFile()) launch(last);
        else m_command.addTool->trigger();
    });
    c.organizeTools = addCommand(context, "actOther_ExternalTools_Organize",
                                 [] { QDesktopServices::openUrl(QUrl::fromLocalFile(ShellFolders::ExtToolsFolder())); });
    c.refreshFavoritesTree = addCommand(context, "actBar_Favorites_RefreshTree", [this] {
        if (m_favTree) m_favTree->RefreshTree();
    });
    c.refreshHistoryTree = addCommand(context, "actBar_History_RefreshTree", [this] {
        if (m_historyTree) m_historyTree->RefreshTree();
    });
    c.findFavorites = addCommand(context, "actBar_Favorites_Find", [this] { toggleSearch(m_favSearch, m_favTree); });
    c.findHistory = addCommand(context, "actBar_History_Find", [this] { toggleSearch(m_historySearchPanel, m_historyTree); });
    for (QAction *find : {c.findFavorites, c.findHistory}) {
        // Checkable so the check shows whether the search page is up; toggleSearch keeps it in
        // step.
        find->setCheckable(true);
        if (find->icon().isNull()) find->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    }
    // Pictures for the side panel's bars (the theme's, when it has them).
    const std::pair<QAction *, const char *> icons[] = {{c.organizeFavorites, "bookmarks-organize"},
                                                        {c.refreshFavoritesTree, "view-refresh"},
                                                        {c.refreshHistoryTree, "view-refresh"}};
    // The theme's picture is used only where the window's captions brought none.
    for (const auto &[action, icon] : icons)
        if (action->icon().isNull()) action->setIcon(QIcon::fromTheme(QLatin1String(icon)));
}

QMenu *FavoritesWindowPart::addMenu(WindowContext &context, const char *name) {
    // Menu and menu action share the name, so placement in the menu table and caption lookup can
    // find either.
    auto *menu = new ShellPopupMenu(QString(), &context.window);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    ApplyBuiltInText(*menu, QStringLiteral("FrmMain"));
    context.menus.AddSubMenu(menu->objectName(), menu);
    return menu;
}

void FavoritesWindowPart::createMenus(WindowContext &context) {
    // A menu of the menu bar opens below its entry, as far as the screen goes.
    const auto limitHeight = [](QMenu *menu) {
        for (QObject *shownOn : menu->menuAction()->associatedObjects())
            if (auto *bar = qobject_cast<QMenuBar *>(shownOn)) LimitMenuHeight(menu, bar);
    };
    // Favorites, groups and history enter the main bar just before Tools.
    context.menus.Add(QStringLiteral("mnuMain"),
                      {QStringLiteral("pmFavorites"), QStringLiteral("pmGroups"), QStringLiteral("pmHistory")},
                      MenuTable::Before(QStringLiteral("pmiTools")));
    const Commands &c = m_command;

    QMenu *favorites = addMenu(context, "pmFavorites");
    m_favMenu = std::make_unique<TCustomShellMenu>(favorites, std::make_shared<FolderSource>(ShellFolders::FavoritesFolder()));
    m_favMenu->SetOrder(m_hive, MenuOrder::FavoritesMenuKey());
    m_favMenu->SetMarkUnavailableOffline(true);
    m_favMenu->SetSiteIcons(m_siteIcons);
    m_favMenu->SetFixedActions({c.addFavorite, c.organizeFavorites});
    connect(m_favMenu.get(), &TCustomShellMenu::OnPopup, this, [this, limitHeight, favorites] {
        limitHeight(favorites);
        // Each pop-up applies the current sort setting, so a change of FavSortByName reaches the
        // menu at its next showing.
        m_favMenu->SetSortByName(m_settings->FavSortByName());
    });
    connect(m_favMenu.get(), &TCustomShellMenu::OnFileSelected, this,
            [this](const ShellNode &n) { openNode(n, shiftHeld(), false); });
    connect(m_favMenu.get(), &TCustomShellMenu::OnAllFilesSelected, this,
            [this](const QList<ShellNode> &n) { openNodes(n, false); });
    connect(m_favMenu.get(), &TCustomShellMenu::OnEntryContextMenu, this,
            [this](const ShellNode &n, const QPoint &p) { showEntryMenu(n, p, false); });

    QMenu *groups = addMenu(context, "pmGroups");
    m_groupsMenu = std::make_unique<TCustomShellMenu>(groups, std::make_shared<FolderSource>(ShellFolders::GroupsFolder()));
    m_groupsMenu->SetSysImg(true);
    m_groupsMenu->SetShowOpenAll(false);
    m_groupsMenu->SetOrder(m_hive, MenuOrder::GroupsMenuKey());
    m_groupsMenu->SetFixedActions(c.groups);
    connect(m_groupsMenu.get(), &TCustomShellMenu::OnPopup, this, [this, limitHeight, groups] {
        limitHeight(groups);
        // The groups folder is watched only from the first pop-up on; every later pop-up just
        // makes sure the monitor is active.
        if (!m_fmGroups) {
            m_fmGroups = std::make_unique<TkrFolderMonitor>();
            m_fmGroups->SetFilter(TkrFolderMonitor::fnFileName | TkrFolderMonitor::fnDirName);
            m_fmGroups->SetFolderName(ShellFolders::GroupsFolder());
            // A change in the groups folder makes the next pop-up read the folder again.
            connect(m_fmGroups.get(), &TkrFolderMonitor::OnChange, this, [this] { m_groupsMenu->SetBuildOnceOnPop(); });
        }
        if (!m_fmGroups->Active()) m_fmGroups->SetActive(true);
        m_groupsMenu->SetSortByName(m_settings->GroupsSortByName());
    });
    connect(m_groupsMenu.get(), &TCustomShellMenu::OnFileSelected, this,
            [this](const ShellNode &n) { m_groups->OpenGroupFile(n.id); });

    QMenu *history = addMenu(context, "pmHistory");
    m_historyMenu = std::make_unique<TCustomShellMenu>(history, std::make_shared<HistorySource>(m_history));
    m_historyMenu->SetSiteIcons(m_siteIcons);
    m_historyMenu->SetMarkUnavailableOffline(true);
    // The history changes with every page: each pop-up shows it as it is.
    connect(m_historyMenu.get(), &TCustomShellMenu::OnPopup, this, [this, limitHeight, history] {
        limitHeight(history);
        m_historyMenu->SetBuildOnceOnPop();
    });
    connect(m_historyMenu.get(), &TCustomShellMenu::OnFileSelected, this,
            [this](const ShellNode &n) { openNode(n, shiftHeld(), true); });
    connect(m_historyMenu.get(), &TCustomShellMenu::OnAllFilesSelected, this,
            [this](const QList<ShellNode> &n) { openNodes(n, true); });

    // Placed at the start of the Tools menu, followed by a separator, rather than in the main bar.
    auto *extTools = new ShellPopupMenu(QString(), &context.window);
    extTools->setObjectName(QStringLiteral("pmExtTools"));
    ApplyBuiltInText(*extTools, QStringLiteral("FrmMain"));
    context.menus.AddSubMenu(extTools->objectName(), extTools);
    context.menus.Add(QStringLiteral("pmiTools"), {extTools->objectName(), MenuTable::kSeparator}, MenuTable::AtStart());
    m_extToolsMenu = std::make_unique<TCustomShellMenu>(extTools, std::make_shared<FolderSource>(ShellFolders::ExtToolsFolder()));
    m_extToolsMenu->SetFixedActions({c.addTool, c.organizeTools});
    connect(m_extToolsMenu.get(), &TCustomShellMenu::OnPopup, this, [this, extTools] {
        // Capped at the screen's height less 70 pixels.
        if (const QScreen *screen = extTools->screen()) extTools->setMaximumHeight(screen->geometry().height() - 70);
        m_extToolsMenu->SetBuildOnceOnPop();
    });
    // A single tool is remembered as the last one; opening all launches each without remembering.
    connect(m_extToolsMenu.get(), &TCustomShellMenu::OnFileSelected, this, [this](const ShellNode &n) { runExternalTool(n.id); });
    connect(m_extToolsMenu.get(), &TCustomShellMenu::OnAllFilesSelected, this, [this](const QList<ShellNode> &nodes) {
        for (const ShellNode &n : nodes) launch(n.id);
    });
    // Import and export go in the File menu just before Exit, followed by a separator.
    context.menus.Add(QStringLiteral("pmiFile"),
                      {c.importBookmarks->objectName(), c.exportBookmarks->objectName(), MenuTable::kSeparator},
                      MenuTable::Before(QStringLiteral("actFile_Exit")));
    context.menus.Add(QStringLiteral("pmiView"), {c.linksBar->objectName()});
}

void FavoritesWindowPart::createLinksBar(WindowContext &context) {
    QToolBar *band = context.band(QStringLiteral("tlbLinks"));
    // A window without a tlbLinks band gets no links bar; every use of m_linksBar checks for it
    // first.
    if (!band) return;
    m_linksBand = band;
    m_linksBar = std::make_unique<TFavBar>(band, m_hive);
    m_linksBar->SetSiteIcons(m_siteIcons);
    // A tab dragged onto the bar stands for its page: title, address and site icon.
    m_linksBar->SetDropReader([this](const QMimeData &data) -> TFavBar::DroppedPage {
        // A tab of this window brings its page's icon too; another window's tab its address.
        if (TkrPageControl::IsOwnTab(data)) {
            // The tab's mime data carries its index; a tab that no longer has a browser gives an
            // empty page, so nothing is written.
            const int index = data.data(TkrPageControl::tabMimeType()).toInt();
            if (TkrWebBrowser *browser = m_pages->BrowserAt(index))
                return {browser->LastTitle(), browser->CurrentURL(), browser->FavIconURL()};
            return {};
        }
        QString url;
        QString title;
        if (!HasDropURL(data) || !ReadDropURL(data, url, title)) return {};
        // A title that merely repeats the address is left empty; an icon address is known only for
        // this window's own tabs.
        return {title == url ? QString() : title, url, QString()};
    });
    connect(m_linksBar.get(), &TFavBar::OnFileSelected, this, [this](const ShellNode &n) { openNode(n, shiftHeld(), false); });
    connect(m_linksBar.get(), &TFavBar::OnAllFilesSelected, this, [this](const QList<ShellNode> &n) { openNodes(n, false); });
    connect(m_linksBar.get(), &TFavBar::OnEntryContextMenu, this,
            [this](const ShellNode &n, const QPoint &p) { showEntryMenu(n, p, false); });
    // The check follows the band both at start and whenever it is shown or hidden by other means.
    m_command.linksBar->setChecked(!band->isHidden());
    connect(band, &QToolBar::visibilityChanged, m_command.linksBar, &QAction::setChecked);
}

void FavoritesWindowPart::createTrees(WindowContext &context) {
    SidePanel *panel = context.sidePanel;
    if (!panel) return;
    // Each sheet: its commands on a small bar above the tree or its search.
    const auto install = [&](int sheet, QWidget *tree, const char *barName, std::initializer_list<QAction *> commands) {
        QWidget *page = panel->SheetWidget(sheet);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *bar = new QToolBar;
        bar->setObjectName(QLatin1String(barName));
        bar->setIconSize(QSize(16, 16));
        for (QAction *command : commands) {
            if (!command) {
                bar->addSeparator();
                continue;
            }
            // A picture alone where there is one (its caption as the hint), else the caption.
            auto *button = new QToolButton;
            button->setDefaultAction(command);
            button->setAutoRaise(true);
            const auto restyle = [button] {
                // Icon-only when the action has a picture, text-only otherwise; redone on every
                // change of the action.
                button->setToolButtonStyle(button->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
            };
            restyle();
            connect(command, &QAction::changed, button, restyle);  // the pictures arrive after the window's parts
            bar->addWidget(button);
        }
        layout->addWidget(bar);
        layout->addWidget(tree);
    };
    auto favoritesSource = std::make_shared<FolderSource>(ShellFolders::FavoritesFolder());
    // Keys keep their case, as in the organize dialog.
    favoritesSource->SetLowerCaseKeys(false);
    m_favTree = new TCustomSHTree(favoritesSource);
    m_favTree->setObjectName(QStringLiteral("tvFavorites"));
    m_favTree->SetShowRootFolder(true);
    m_favTree->SetSiteIcons(m_siteIcons);
    // The same order key the organize dialog uses for favorites, so rearranging there shows in the
    // tree.
    m_favTree->SetOrder(m_hive, MenuOrder::TreeBaseKey() + QStringLiteral("Favorites\\"));
    m_favSearch = new EntrySearchPanel(EntrySearchPanel::Favorites);
    install(
        SidePanel::Favorites, searchBook("nbFavorites", m_favTree, m_favSearch), "tlbFavorites",
        {m_command.addFavorite, m_command.organizeFavorites, nullptr, m_command.findFavorites, m_command.refreshFavoritesTree});
    connect(m_favTree, &TCustomSHTree::OnNodeSelected, this,
            [this](const ShellNode &n, bool inNewPage) { openNode(n, inNewPage != shiftHeld(), false); });
    connect(m_favTree, &TCustomSHTree::OnOpenAll, this, [this](const QList<ShellNode> &n) { openNodes(n, false); });
    // A folder's "Search" starts the favorites search, as the find button does.
    connect(m_favTree, &TCustomSHTree::OnContextMenuPopup, this, [this](const ShellNode &node, QMenu *menu) {
        if (!node.isFolder) return;
        auto *search = new QAction(Msg("CKR_TreeFind"), menu);
        search->setObjectName(QStringLiteral("pmiTree_Find"));
        // Triggering the find command flips the search page and its check just as its button does.
        connect(search, &QAction::triggered, m_command.findFavorites, &QAction::trigger);
        // With the folder's own commands, before the first separator.
        QAction *before = nullptr;
        for (QAction *entry : menu->actions())
            if (entry->isSeparator()) {
                before = entry;
                break;
            }
        // insertAction with a null anchor appends, so a menu without separators gets the entry
        // last.
        menu->insertAction(before, search);
    });

    m_historyTree = new TCustomSHTree(std::make_shared<HistorySource>(m_history));
    m_historyTree->setObjectName(QStringLiteral("tvHistory"));
    // History entries cannot be renamed or moved from the tree.
    m_historyTree->SetReadOnly(true);
    m_historyTree->SetSiteIcons(m_siteIcons);
    m_historySearchPanel = new EntrySearchPanel(EntrySearchPanel::History);
    install(SidePanel::History, searchBook("nbHistory", m_historyTree, m_historySearchPanel), "tlbHistory",
            {m_command.findHistory, m_command.refreshHistoryTree});
    connectSearches();
    connect(m_historyTree, &TCustomSHTree::OnNodeSelected, this,
            [this](const ShellNode &n, bool inNewPage) { openNode(n, inNewPage != shiftHeld(), true); });
    connect(m_historyTree, &TCustomSHTree::OnOpenAll, this, [this](const QList<ShellNode> &n) { openNodes(n, true); });
    const auto historyChanged = [this] {
        // Only a loaded tree is refreshed; one never shown reads the history fresh at its first
        // showing. The tree is the connection's context, so these links end with it.
        if (m_historyTree && m_historyTree->IsLoaded()) m_historyTree->RefreshLater();
    };
    connect(&m_history, &HistoryStore::visitRecorded, m_historyTree, historyChanged);
    connect(&m_history, &HistoryStore::urlRemoved, m_historyTree, historyChanged);
    connect(&m_history, &HistoryStore::reset, m_historyTree, historyChanged);

    const auto shown = [this](int sheet) {
        // Trees load only when their sheet is first shown, and the favorites folder is watched
        // only from then on; the sort setting is applied at every showing.
        if (sheet == SidePanel::Favorites && m_favTree) {
            m_favTree->SetSortByName(m_settings->FavSortByName());
            if (!m_favTree->IsLoaded()) {
                m_favTree->Reload();
                m_favTree->SetWatchFolder(true);
            }
        }
        if (sheet == SidePanel::History && m_historyTree && !m_historyTree->IsLoaded()) m_historyTree->Reload();
    };
    connect(panel, &SidePanel::sheetShown, this, shown);
    // A panel already visible does not announce its current sheet as newly shown, so that sheet is
    // set up here.
    if (panel->isVisible()) shown(panel->CurrentSheet());
}

QWidget *FavoritesWindowPart::searchBook(const char *name, QWidget *tree, EntrySearchPanel *search) {
    auto *book = new QStackedWidget;
    book->setObjectName(QLatin1String(name));
    // The tree is added first, so the book shows it at start; toggleSearch finds the book through
    // the search panel's parent.
    book->addWidget(tree);
    book->addWidget(search);
    return book;
}

void FavoritesWindowPart::toggleSearch(EntrySearchPanel *search, QWidget *tree) {
    if (!search || !tree) return;
    auto *book = qobject_cast<QStackedWidget *>(search->parentWidget());
    if (!book) return;
    // Each call flips the page from tree to search or back, keeping the find check and the
    // keyboard focus in step.
    const bool toSearch = book->currentWidget() != search;
    book->setCurrentWidget(toSearch ? static_cast<QWidget *>(search) : tree);
    QAction *find = search == m_favSearch ? m_command.findFavorites : m_command.findHistory;
    find->setChecked(toSearch);
    if (toSearch) search->Edit()->setFocus();
    else tree->setFocus();
}

void FavoritesWindowPart::connectSearches() {
    connect(m_favSearch, &EntrySearchPanel::searchRequested, this, [this](const QString &text, bool inUrl) {
        // Each request scans the favorites folder anew.
        m_favSearch->ShowHits(SearchFavorites(ShellFolders::FavoritesFolder(), text, inUrl));
    });
    // History searches go through one object kept for the part's lifetime.
    m_historySearch = std::make_unique<HistorySearch>(m_history);
    connect(m_historySearchPanel, &EntrySearchPanel::searchRequested, this,
            [this](const QString &text, bool inUrl) { m_historySearchPanel->ShowHits(m_historySearch->Search(text, inUrl)); });
    for (EntrySearchPanel *panel : {m_favSearch.data(), m_historySearchPanel.data()})
        connect(panel, &EntrySearchPanel::hitSelected, this, &FavoritesWindowPart::showHitAddress);
    connect(m_favSearch, &EntrySearchPanel::hitChosen, this, [this](const SearchHit &hit) { openHit(hit.url, false); });
    connect(m_historySearchPanel, &EntrySearchPanel::hitChosen, this, [this](const SearchHit &hit) { openHit(hit.url, true); });
    connect(m_historySearchPanel, &EntrySearchPanel::openAllRequested, this,
            [this](const QStringList &urls) { m_pages->OpenUrlList(urls); });
    connect(m_historySearchPanel, &EntrySearchPanel::deleteRequested, this, [this](const QStringList &urls) {
        // Deleting from the history emits urlRemoved, which refreshes a loaded history tree.
        for (const QString &url : urls) m_history.DeleteUrl(url);
    });
}

void FavoritesWindowPart::showHitAddress(const QString &url) {
    if (m_window) m_window->statusBar()->showMessage(url);
}

void FavoritesWindowPart::openHit(const QString &url, bool history) {
    // A new page when the favorites' (bit 1) or the history's (bit 3) choice differs from Shift.
    const bool newPage = ((m_settings->OpenNewTab() >> (history ? 3 : 1)) & 1) != int(shiftHeld());
    if (newPage || !m_pages->ActivePageBrowser())
        m_pages->OpenPage(url, newPage ? m_settings->AlwaysActiveNewPage() : true, LoadKind::Navigate, true);
    else m_pages->OpenInActivePage(url, LoadKind::Navigate);
}

void FavoritesWindowPart::LinksTimer(WindowContext &context) {
    (void)context;
    if (m_linksBar) {
        // The bar is built here, after the window is up, and the folder monitors start only
        // afterwards.
        m_linksBar->SetSortByName(context.settings.FavSortByName());
        m_linksBar->Rebuild();
    }
    startMonitors();
}

void FavoritesWindowPart::startMonitors() {
    // Each call replaces any monitors made before.
    m_fmLinks = std::make_unique<TkrFolderMonitor>();
    m_fmLinks->SetFilter(TkrFolderMonitor::fnFileName | TkrFolderMonitor::fnDirName);
    m_fmLinks->SetDelayTime(50);
    m_fmLinks->SetFolderName(ShellFolders::LinksFolder());
    // Any file or folder name change in Links rebuilds the bar at once.
    connect(m_fmLinks.get(), &TkrFolderMonitor::OnChange, this, [this] {
        if (m_linksBar) m_linksBar->Rebuild();
    });
    m_fmLinks->SetActive(true);
    m_fmFavorites = std::make_unique<TkrFolderMonitor>();
    m_fmFavorites->SetFilter(TkrFolderMonitor::fnFileName | TkrFolderMonitor::fnDirName);
    m_fmFavorites->SetFolderName(ShellFolders::FavoritesFolder());
    connect(m_fmFavorites.get(), &TkrFolderMonitor::OnChange, this, [this] {
        // A favorites change only marks the menu; it is rebuilt at its next pop-up.
        if (m_favMenu) m_favMenu->SetBuildOnceOnPop();
    });
    m_fmFavorites->SetActive(true);
    // Watched, the folder can be read ahead of the menu's pop-up: a change has it read again.
    if (m_favMenu) m_favMenu->SetReadAhead(true);
}

void FavoritesWindowPart::Close(WindowContext &context) {
    (void)context;
    // The monitors are destroyed and the favorites tree stops watching its folder; menus and bar
    // stay as they are.
    m_fmLinks.reset();
    m_fmFavorites.reset();
    m_fmGroups.reset();
    if (m_favTree) m_favTree->SetWatchFolder(false);
}

void FavoritesWindowPart::retranslate() {
    // The commands and menus themselves are captioned by the window's language walk.
    for (TCustomShellMenu *menu : {m_favMenu.get(), m_groupsMenu.get(), m_historyMenu.get(), m_extToolsMenu.get()}) {
        if (!menu) continue;
        // Only these captions are set by the shell menus themselves, so they are reapplied here.
        menu->SetEmptyCaption(Msg("CKR_EmptyMenuCaption"));
        menu->SetOpenAllCaption(Msg("CKR_OpenAllLinks"));
    }
    if (m_linksBar) m_linksBar->Rebuild();
}

void FavoritesWindowPart::openNode(const ShellNode &node, bool shift, bool history) {
    // Folders are never opened from here, and nothing opens before Created has built the opener.
    if (!m_opener || node.isFolder) return;
    // History nodes open by their target address, favorites by their file path.
    if (history) m_opener->OpenHistory(node.target(), shift);
    else m_opener->OpenFavorite(node.id, shift);
}

void FavoritesWindowPart::openNodes(const QList<ShellNode> &nodes, bool history) {
    if (!m_opener) return;
    QStringList items;
    for (const ShellNode &node : nodes) items << (history ? node.target() : node.id);
    if (history) m_opener->OpenAllHistory(items);
    else m_opener->OpenAllFavorites(items);
}

void FavoritesWindowPart::showEntryMenu(const ShellNode &node, const QPoint &globalPos, bool history) {
    QMenu menu(m_window);
    if (!node.isFolder) {
        menu.addAction(Msg("CKR_TreeOpen"), this, [this, node, history] { openNode(node, false, history); });
        menu.addAction(Msg("CKR_TreeOpenNewPage"), this, [this, node, history] {
            // Passing the inverse of the source's bit as Shift always gives a new page: bit 0 set
            // gives shift false and 1 != 0; bit 0 clear gives shift true and 0 != 1.
            const bool newByDefault = (m_settings->OpenNewTab() >> (history ? 2 : 0)) & 1;
            openNode(node, !newByDefault, history);
        });
        menu.addSeparator();
    }
    menu.addAction(Msg("CKR_TreeRename"), this, [this, node] {
        bool ok = false;
        const QString answer =
            QInputDialog::getText(m_window, Msg("CKR_Rename"), Msg("CKR_NewName"), QLineEdit::Normal, node.displayName, &ok)
                .trimmed();
        // Empty, unchanged or slash-containing names are ignored; a slash would place the entry in
        // another folder.
        if (!ok || answer.isEmpty() || answer == node.displayName || answer.contains(QLatin1Char('/'))) return;
        const ShellEntry entry = MakeShellEntry(node.id);
        // The file's extension is kept by cutting the old display name off its file name: News.url
        // renamed to Daily becomes Daily.url in the same folder.
        const QString dest =
            QFileInfo(node.id).absolutePath() + QLatin1Char('/') + answer + entry.fileName.mid(entry.displayName.size());
        // The folder monitor rebuilds the menu and the bar.
        if (!QFileInfo::exists(dest)) QDir().rename(node.id, dest);
    });
    // The entry goes to the desktop's trash rather than being removed for good.
    menu.addAction(Msg("CKR_TreeDelete"), this, [node] { QFile::moveToTrash(node.id); });
    menu.exec(globalPos);
}

void FavoritesWindowPart::addFavorite() {
    TkrWebBrowser *browser = m_pages ? m_pages->ActivePageBrowser() : nullptr;
    if (!browser) return;
    const QString url = browser->CurrentURL();
    if (url.isEmpty()) return;
    AddFavoriteDialog dialog(ShellFolders::FavoritesFolder(),
                             browser->LastTitle().isEmpty() ? QStringLiteral(" ") : browser->LastTitle(), m_window);
    if (dialog.exec() != QDialog::Accepted) return;
    AddFavoriteDialog::AddFavorite(dialog.Folder(), dialog.Name(), url, browser->FavIconURL());
    // The menu is marked for rebuilding even when writing the shortcut failed.
    if (m_favMenu) m_favMenu->SetBuildOnceOnPop();
}

void FavoritesWindowPart::organizeFavorites(const QString &folder, bool links) {
    const QString key = MenuOrder::TreeBaseKey() + (links ? QStringLiteral("Favorites\\Links\\") : QStringLiteral("Favorites\\"));
    OrganizeFavoritesDialog dialog(folder, m_hive, key, m_settings->FavSortByName(), m_window);
    connect(&dialog, &OrganizeFavoritesDialog::importRequested, this, &FavoritesWindowPart::importBookmarks);
    connect(&dialog, &OrganizeFavoritesDialog::exportRequested, this, &FavoritesWindowPart::exportBookmarks);
    // Choosing an entry in the dialog opens it, as in the side tree.
    connect(dialog.Tree(), &TCustomSHTree::OnNodeSelected, this, [this](const ShellNode &n) { openNode(n, shiftHeld(), false); });
    dialog.exec();
    if (m_favMenu) m_favMenu->SetBuildOnceOnPop();
}

void FavoritesWindowPart::organizeGroups() {
    // A second request while the dialog is open does nothing.
    if (m_groupsDialogOpen) return;
    m_groupsDialogOpen = true;
    TFrmOrganizeGroups dialog(ShellFolders::GroupsFolder(), m_hive, m_settings->GroupsSortByName(), m_window,
                              m_settings->CurrentLanguage());
    connect(&dialog, &TFrmOrganizeGroups::openGroupRequested, this,
            [this](const QString &path) { m_groups->OpenGroupFile(path); });
    connect(&dialog, &TFrmOrganizeGroups::openPageRequested, this,
            [this](const TRichURLList &page) { m_pages->OpenPage(page, true, LoadKind::Restore, true); });
    // If the start is a group already, unticking falls back to a blank page; if the start was
    // another mode, say the home page, unticking restores that mode.
    const bool groupAtStart = StartUpMode(m_settings->StartUpMode()) == StartUpMode::StartUpGroup;
    dialog.SetStartUpGroup(groupAtStart ? m_settings->StartUpGroup() : QString());
    // Unticked, the start goes back to what it was before a group was chosen (a blank page when
    // a group was chosen already).
    const int otherMode = groupAtStart ? int(StartUpMode::BlankPage) : m_settings->StartUpMode();
    connect(&dialog, &TFrmOrganizeGroups::startUpGroupChanged, this, [this, otherMode](const QString &path) {
        if (!path.isEmpty()) m_settings->SetStartUpGroup(path);
        // A chosen group sets both the group and the mode, an empty path restores the fallback
        // mode, and each change is saved at once.
        m_settings->SetStartUpMode(path.isEmpty() ? otherMode : int(StartUpMode::StartUpGroup));
        m_settings->SaveCached();
    });
    dialog.exec();
    m_groupsDialogOpen = false;
    // Groups may have been renamed or deleted in the dialog, so the menu reads the folder again at
    // its next pop-up.
    if (m_groupsMenu) m_groupsMenu->SetBuildOnceOnPop();
}

void FavoritesWindowPart::runExternalTool(const QString &path) {
    // Remembered before it runs, so actOther_ExternalTools repeats it.
    m_settings->SetLastExtTool(path);
    launch(path);
}

void FavoritesWindowPart::importBookmarks() {
    if (m_import) return;  // one import at a time; its progress window is open
    const QList<BookmarkSource> sources = Bookmarks::FindBrowserProfiles(QDir::homePath());
    QStringList choices;
    for (const BookmarkSource &source : sources) choices << source.label;
    // The HTML file choice is always the last one.
    choices << Msg("CKR_ImportFromHtml");
    bool ok = false;
    const QString choice = QInputDialog::getItem(m_window, Msg("CKR_ImportTitle"), Msg("CKR_ImportFrom"), choices, 0, false, &ok);
    if (!ok) return;
    BookmarkSource source;
    const qsizetype index = choices.indexOf(choice);
    // An index past the found profiles can only be the HTML choice.
    if (index < sources.size()) {
        source = sources[index];
    } else {
        source.kind = BookmarkSource::Html;
        source.path = QFileDialog::getOpenFileName(m_window, Msg("CKR_ImportTitle"), QDir::homePath(), Msg("CKR_HtmlFilter"));
        source.label = QFileInfo(source.path).completeBaseName();
        // A cancelled file dialog ends the import before any job starts.
        if (source.path.isEmpty()) return;
    }
    startImport(source);
}

void FavoritesWindowPart::startImport(const BookmarkSource &source) {
    m_import = std::make_unique<BookmarkImportJob>(source, ShellFolders::FavoritesFolder(), m_hive);
    // A range of 0 to 0 shows a busy bar until the first progress report sets a maximum.
    auto *progress = new QProgressDialog(Msg("CKR_ImportProgress"), QString(), 0, 0, m_window);
    progress->setObjectName(QStringLiteral("bookmarkImportProgress"));
    progress->setCancelButtonText(QProgressDialog::tr("Cancel"));
    progress->setWindowTitle(Msg("CKR_ImportTitle"));
    progress->setWindowModality(Qt::WindowModal);
    // It neither closes nor resets on its own, so it stays up until the job's finish closes it,
    // and it frees itself when closed.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(0);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    BookmarkImportJob *job = m_import.get();
    // Cancel in the progress window asks the job to stop.
    connect(progress, &QProgressDialog::canceled, job, &BookmarkImportJob::cancel);
    connect(job, &BookmarkImportJob::progressed, progress, [progress](int done, int total) {
        progress->setMaximum(total);
        // done is clamped so a report past total cannot run the bar beyond its end.
        progress->setValue(qMin(done, total));
    });
    connect(job, &BookmarkImportJob::finished, this, [this, progress](const ImportResult &result) {
        progress->close();
        // The job goes once its signal has returned; the message waits for nothing of it.
        m_import.release()->deleteLater();
        if (m_favMenu) m_favMenu->SetBuildOnceOnPop();
        const QString text = Bookmarks::ResultText(result);
        auto *box =
            new QMessageBox(result.error.isEmpty() && result.notWritten == 0 ? QMessageBox::Information : QMessageBox::Warning,
                            QStringLiteral("Ondrel"), text, QMessageBox::Ok, m_window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // open shows the result without blocking, and the box frees itself on close.
        box->open();
    });
    progress->show();
    job->start();
}

void FavoritesWindowPart::exportBookmarks() {
    const QString path = QFileDialog::getSaveFileName(
        m_window, Msg("CKR_ExportTitle"), QDir::homePath() + QStringLiteral("/bookmarks.html"), Msg("CKR_HtmlFilter"));
    if (path.isEmpty()) return;
    // The %s in the translated message is replaced with the chosen path.
    if (!Bookmarks::ExportFolder(ShellFolders::FavoritesFolder(), m_hive, path))
        QMessageBox::warning(m_window, QStringLiteral("Ondrel"), Msg("CKR_ExportFailed").replace(QStringLiteral("%s"), path));
}

}  // namespace ondrel
