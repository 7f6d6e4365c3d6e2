#pragma once

#include "favorites/ShellSource.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QAction;
class QIcon;
class QMenuBar;
#include <QMenu>

namespace ondrel {

class RegistryHive;
class SiteIcons;

// A menu that draws the entries marked as not available offline in the grey text colour
// (a selected entry keeps the highlight colours).
// Too long for its height, it scrolls instead of breaking into columns.
class ShellPopupMenu : public QMenu {
public:
    explicit ShellPopupMenu(QWidget *parent = nullptr);
    ShellPopupMenu(const QString &title, QWidget *parent);
    static void SetUnavailableOffline(QAction *action, bool unavailable);
    static bool UnavailableOffline(const QAction *action);

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};

// A drop-down of the menu bar reaches down to 40 pixels above the bottom of the monitor below
// its button; a longer menu scrolls.
void LimitMenuHeight(QMenu *menu, const QMenuBar *bar);

// Fills a popup menu from a folder (or the history), lazily: the root level at the first
// pop-up after it was marked for building, each sub-menu at its first opening. Folders become
// sub-menus; a level starts with "Open All Links" and a separator when so set; an empty level
// shows one disabled "( Empty )" entry. With an order key the levels follow the user's
// arrangement of the folder, otherwise the shell's name order.
class TCustomShellMenu : public QObject {
    Q_OBJECT
public:
    TCustomShellMenu(QMenu *popupMenu, std::shared_ptr<ShellSource> source, QObject *parent = nullptr);
    ~TCustomShellMenu() override;

    QMenu *PopupMenu() const { return m_menu; }
    ShellSource *Source() const { return m_source.get(); }
    void SetSource(std::shared_ptr<ShellSource> source);

    int MaxWidth() const { return m_maxWidth; }
    void SetMaxWidth(int characters);
    void SetSysImg(bool on);
    void SetShowOpenAll(bool on);
    void SetEmptyCaption(const QString &caption);
    void SetOpenAllCaption(const QString &caption);
    // Entries above the folder's own ones (commands), followed by a separator.
    void SetFixedActions(const QList<QAction *> &actions);
    // The user's order: the hive and the root folder's key; an empty key means no order.
    void SetOrder(RegistryHive *hive, const QString &orderKey);
    bool SortByName() const { return m_sortByName; }
    void SetSortByName(bool byName);

    // Internet shortcuts whose page the engine's cache does not hold are drawn grey; checked
    // again at every pop-up of their level.
    void SetMarkUnavailableOffline(bool on) { m_markOffline = on; }
    // Web pages show the icon of their site when one is known; a newly known icon shows from
    // the next pop-up on.
    void SetSiteIcons(SiteIcons *icons);

    bool BuildOnceOnPop() const { return m_buildOnPop; }
    // The source changed: the next pop-up builds the menu again.
    void SetBuildOnceOnPop();
    // The root level's entries, with the addresses of its shortcuts, are read on a worker
    // thread ahead of the pop-up that builds them: now, after each build and after each change,
    // so that a big folder does not hold the pop-up up. A pop-up that comes before they are
    // read reads them itself. For sources of the file system only.
    void SetReadAhead(bool on);
    // Whether the root level waits, read ahead, for the next build.
    bool LevelReadAhead() const { return m_readRoot.has_value(); }
    void SetNeverBuildOnPop(bool never) { m_neverBuildOnPop = never; }

    void Build();
    // The entry behind an action of this menu or its sub-menus.
    const ShellNode *NodeOf(const QAction *action) const;
    // The file entries of the menu's root level, in menu order.
    QList<ShellNode> RootFiles() const;
    // The entries of the root level in menu order (files and folders), with the action of each.
    QList<QPair<QAction *, ShellNode>> RootEntries() const;

    // The caption of an entry: "&" doubled; longer than maxWidth characters it is cut to
    // maxWidth - 3 characters and "..." is added (or cut to maxWidth without an ellipsis).
    static QString Caption(const QString &displayName, int maxWidth, bool ellipsis = true);
    static QIcon EntryIcon(const ShellNode &node);
    // The icon of a web page's entry (an Internet shortcut or a history entry) from the site
    // icons, else the entry's kind's icon. The target read for it is handed back when asked.
    static QIcon EntryIcon(const ShellNode &node, const SiteIcons *icons, QString *target = nullptr);

Q_SIGNALS:
    void OnPopup();
    void OnBuilding();
    void OnBuild();
    void OnFileSelected(const ondrel::ShellNode &node);
    void OnAllFilesSelected(const QList<ondrel::ShellNode> &nodes);
    // Right click on a file or folder entry.
    void OnEntryContextMenu(const ondrel::ShellNode &node, const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void DoPopup();
    void fillLevel(QMenu *menu, const QString &folderId);
    void applyOrder(QMenu *menu, const QString &folderId);
    QList<QAction *> shellActions(QMenu *menu) const;
    void ItemClick(QAction *action);
    void showHint(QAction *action);
    void openAll(QMenu *menu);
    void clearMenu(QMenu *menu);
    void markUnavailableOffline(QMenu *menu);
    void readAhead();
    void buildAhead();

    // A level read ahead: its entries, the addresses of its shortcuts by entry, and the folder's
    // time of change when it was read (a later one makes the reading out of date).
    struct ReadLevel {
        QList<ShellNode> nodes;
        QHash<QString, QString> targets;
        QDateTime folderChanged;
    };

    QPointer<QMenu> m_menu;
    std::shared_ptr<ShellSource> m_source;
    QHash<const QAction *, ShellNode> m_nodes;
    QList<QAction *> m_fixed;
    RegistryHive *m_hive = nullptr;
    QString m_orderKey;
    int m_maxWidth = 40;
    bool m_sysImg = true;
    bool m_showOpenAll = true;
    bool m_sortByName = false;
    bool m_buildOnPop = true;
    bool m_neverBuildOnPop = false;
    bool m_markOffline = false;
    QPointer<SiteIcons> m_siteIcons;
    QHash<const QAction *, QString> m_shortcutTargets;
    QString m_emptyCaption;
    QString m_openAllCaption;
    bool m_readAhead = false;
    bool m_readAgain = false;             // the source changed while it was being read
    QPointer<QObject> m_reading;          // the watcher of the reading under way
    std::optional<ReadLevel> m_readRoot;  // the root level as read ahead, until a change or a build
    QDateTime m_builtRootChanged;         // the root folder's last change when its level was built
};

}  // namespace ondrel
