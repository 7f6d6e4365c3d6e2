#pragma once

#include "common/WindowPart.h"
#include "favorites/BookmarkImport.h"
#include "favorites/EntrySearchPanel.h"
#include "favorites/ShellSource.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;

namespace ondrel {

class BookmarkImportJob;
class HistorySearch;
class FavoriteOpener;
class GroupCommands;
class HistoryStore;
class PageArea;
class RegistryHive;
class SiteIcons;
}  // namespace ondrel
#include "favorites/ShellTree.h"
namespace ondrel {
class TCustomShellMenu;
class TFavBar;
class TkrFolderMonitor;

// Favorites, history and groups in the main window: the Favorites, Groups, History and
// External Tools menus, the links bar, the favorites and history trees of the side panel,
// the folder monitors that keep them current, and their commands.
class FavoritesWindowPart : public QObject, public WindowPart {
    Q_OBJECT
public:
    // With site icons, the favorites, the links bar and the history show the sites' own icons.
    explicit FavoritesWindowPart(HistoryStore &history, SiteIcons *siteIcons = nullptr, QObject *parent = nullptr);
    ~FavoritesWindowPart() override;

    void Created(WindowContext &context) override;
    void LinksTimer(WindowContext &context) override;
    void Close(WindowContext &context) override;

    TCustomShellMenu *favoritesMenu() const { return m_favMenu.get(); }
    TCustomShellMenu *groupsMenu() const { return m_groupsMenu.get(); }
    TCustomShellMenu *historyMenu() const { return m_historyMenu.get(); }
    TCustomShellMenu *extToolsMenu() const { return m_extToolsMenu.get(); }
    TFavBar *linksBar() const { return m_linksBar.get(); }
    TCustomSHTree *favoritesTree() const { return m_favTree; }
    TCustomSHTree *historyTree() const { return m_historyTree; }
    GroupCommands *groups() const { return m_groups.get(); }
    EntrySearchPanel *favoritesSearch() const { return m_favSearch; }
    EntrySearchPanel *historySearch() const { return m_historySearchPanel; }
    FavoriteOpener *opener() const { return m_opener.get(); }

private:
    void createCommands(WindowContext &context);
    void createMenus(WindowContext &context);
    void createLinksBar(WindowContext &context);
    void createTrees(WindowContext &context);
    void retranslate();
    void startMonitors();
    QWidget *searchBook(const char *name, QWidget *tree, EntrySearchPanel *search);
    void toggleSearch(EntrySearchPanel *search, QWidget *tree);
    void connectSearches();
    // The address of a result the person selects or points at, in the status bar.
    void showHitAddress(const QString &url);
    // Opens a search result by the favorites' or the history's new-page rule.
    void openHit(const QString &url, bool history);
    QAction *addCommand(WindowContext &context, const char *name, std::function<void()> run);
    QMenu *addMenu(WindowContext &context, const char *name);
    void showEntryMenu(const ShellNode &node, const QPoint &globalPos, bool history);
    void openNode(const ShellNode &node, bool shift, bool history);
    void openNodes(const QList<ShellNode> &nodes, bool history);
    void addFavorite();
    void organizeFavorites(const QString &folder, bool links);
    void organizeGroups();
    void runExternalTool(const QString &path);
    void importBookmarks();
    void startImport(const BookmarkSource &source);
    void exportBookmarks();

    HistoryStore &m_history;
    QPointer<SiteIcons> m_siteIcons;
    QPointer<QMainWindow> m_window;
    TkrSettings *m_settings = nullptr;
    RegistryHive *m_hive = nullptr;
    PageArea *m_pages = nullptr;
    // The commands of this part that its menus, bars and trees show.
    struct Commands {
        QAction *addFavorite = nullptr;
        QAction *organizeFavorites = nullptr;
        QAction *importBookmarks = nullptr;
        QAction *exportBookmarks = nullptr;
        QAction *linksBar = nullptr;
        QList<QAction *> groups;
        QAction *addTool = nullptr;
        QAction *organizeTools = nullptr;
        QAction *refreshFavoritesTree = nullptr;
        QAction *refreshHistoryTree = nullptr;
        QAction *findFavorites = nullptr;
        QAction *findHistory = nullptr;
    } m_command;
    QPointer<QToolBar> m_linksBand;
    std::unique_ptr<FavoriteOpener> m_opener;
    std::unique_ptr<GroupCommands> m_groups;
    std::unique_ptr<TCustomShellMenu> m_favMenu;
    std::unique_ptr<TCustomShellMenu> m_groupsMenu;
    std::unique_ptr<TCustomShellMenu> m_historyMenu;
    std::unique_ptr<TCustomShellMenu> m_extToolsMenu;
    std::unique_ptr<TFavBar> m_linksBar;
    std::unique_ptr<TkrFolderMonitor> m_fmLinks;
    std::unique_ptr<TkrFolderMonitor> m_fmFavorites;
    std::unique_ptr<TkrFolderMonitor> m_fmGroups;
    QPointer<TCustomSHTree> m_favTree;
    QPointer<TCustomSHTree> m_historyTree;
    QPointer<EntrySearchPanel> m_favSearch;
    QPointer<EntrySearchPanel> m_historySearchPanel;
    std::unique_ptr<HistorySearch> m_historySearch;
    bool m_groupsDialogOpen = false;
    std::unique_ptr<BookmarkImportJob> m_import;
};

}  // namespace ondrel
