#pragma once

#include "favorites/ShellSource.h"

#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace ondrel {

class RegistryHive;
class SiteIcons;
class TkrFolderMonitor;

// Expands a folder node when a drag rests on it.
class TkrTimer : public QTimer {
    Q_OBJECT
public:
    explicit TkrTimer(QObject *parent = nullptr);
    // Starts (or restarts) the wait for this node; another node restarts it.
    void Arm(QTreeWidgetItem *item);
    void Disarm();
    QTreeWidgetItem *Item() const { return m_item; }

Q_SIGNALS:
    void Rested(QTreeWidgetItem *item);

private:
    QTreeWidgetItem *m_item = nullptr;
};

// A tree over a folder (or the history), filled lazily as nodes expand, kept current by a
// folder monitor, with context menus, renaming in place and drag and drop. With an order key it
// shows each level in the user's arrangement and rewrites it when entries are dropped between
// others.
class TCustomSHTree : public QTreeWidget {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, FolderRole, FileNameRole, TargetRole, FilledRole };
    enum class DropZone { None, Before, After, Into };
    static constexpr const char *kInternalMime = "application/x-ondrel-tree-node";

    explicit TCustomSHTree(std::shared_ptr<ShellSource> source, QWidget *parent = nullptr);
    ~TCustomSHTree() override;

    ShellSource *Source() const { return m_source.get(); }
    void SetSource(std::shared_ptr<ShellSource> source);
    void SetShowRootFolder(bool show) { m_showRoot = show; }
    // A click on a selected file node opens it (the side panel); otherwise a double click does.
    void SetOpenOnSingleClick(bool single) { m_singleClick = single; }
    // Renaming, deleting and dropping allowed.
    void SetReadOnly(bool readOnly);
    void SetOrder(RegistryHive *hive, const QString &orderKey);
    bool SortByName() const { return m_sortByName; }
    void SetSortByName(bool byName);
    // Watches the root folder (file-system sources only) and refreshes on changes.
    void SetWatchFolder(bool watch);
    // Web pages show their site's icon when one is known, as soon as it is.
    void SetSiteIcons(SiteIcons *icons);

    // Clears the tree and fills its first level.
    void Reload();
    // Reloads, keeping the expanded folders and the selection.
    void RefreshTree();
    // Refreshes once, shortly after a burst of calls (history visits, folder changes).
    void RefreshLater() {
        if (!m_refreshLater.isActive()) m_refreshLater.start();
    }
    bool IsLoaded() const { return topLevelItemCount() > 0; }

    static ShellNode NodeOf(const QTreeWidgetItem *item);
    QTreeWidgetItem *FindItem(const QString &id) const;
    // Fills a folder node's children when it has none yet.
    void FillChildren(QTreeWidgetItem *item);
    // The user's order applied to a node's children (or the top level for none).
    void SortChildren(QTreeWidgetItem *parent);
    QString FolderIdOf(QTreeWidgetItem *parentOrNull) const;

    // What a drop at this point of the node would do, and doing it; also used by tests.
    DropZone ZoneAt(QTreeWidgetItem *item, int y) const;
    bool DropPaths(const QStringList &paths, QTreeWidgetItem *target, DropZone zone, bool move);
    bool DropUrl(const QString &url, const QString &title, QTreeWidgetItem *target, DropZone zone);
    // Renames an entry's file or folder; false (and the old name kept) when that fails.
    bool RenameNode(QTreeWidgetItem *item, const QString &newName);
    bool DeleteNode(QTreeWidgetItem *item);
    QString NewFolder(QTreeWidgetItem *parentOrNull);
    TkrTimer &ExpandTimer() { return m_expandTimer; }

Q_SIGNALS:
    // A file node was chosen (click, Enter, "Open"); inNewPage from the context menu.
    void OnNodeSelected(const ondrel::ShellNode &node, bool inNewPage);
    // "Open All" on a folder node.
    void OnOpenAll(const QList<ondrel::ShellNode> &files);
    void OnWatchChanged();
    // Extra entries for a node's context menu (a dialog adds its own).
    void OnContextMenuPopup(const ondrel::ShellNode &node, QMenu *menu);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    QTreeWidgetItem *makeItem(const ShellNode &node);
    void showSiteIcons(const QString &host);
    void onExpanded(QTreeWidgetItem *item);
    void onItemChanged(QTreeWidgetItem *item, int column);
    void selectNode(QTreeWidgetItem *item, bool inNewPage);
    QString orderKeyOf(QTreeWidgetItem *parentOrNull) const;
    QString folderPathOf(QTreeWidgetItem *parentOrNull) const;
    QList<QTreeWidgetItem *> levelOf(QTreeWidgetItem *parentOrNull) const;
    void rewriteOrder(QTreeWidgetItem *target, DropZone zone, const QStringList &paths);
    bool validInternalMove(QTreeWidgetItem *target, DropZone zone) const;
    void clearDropMark();

    std::shared_ptr<ShellSource> m_source;
    std::unique_ptr<TkrFolderMonitor> m_monitor;
    RegistryHive *m_hive = nullptr;
    QString m_orderKey;
    bool m_showRoot = false;
    bool m_singleClick = true;
    bool m_readOnly = false;
    bool m_sortByName = false;
    bool m_busy = false;
    bool m_renaming = false;
    QTreeWidgetItem *m_pressed = nullptr;
    QTreeWidgetItem *m_dragged = nullptr;
    QTreeWidgetItem *m_dropItem = nullptr;
    DropZone m_dropZone = DropZone::None;
    TkrTimer m_expandTimer;
    QTimer m_refreshLater;
    QPointer<SiteIcons> m_siteIcons;
};

}  // namespace ondrel
