#pragma once

#include "favorites/ShellSource.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMimeData;
class QToolButton;
#include <QHash>
#include <QToolBar>

namespace ondrel {

class RegistryHive;
class SiteIcons;
class TCustomShellMenu;

// The links bar: one button per entry of the Links folder in the user's order, folders as
// drop-down buttons; the bar's overflow menu shows the buttons that do not fit. Pages and
// addresses dropped on it become shortcuts in the folder. A link's button drags its shortcut
// file with the address and title it points at.
class TFavBar : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 20;
    // What a drop on the bar is worth: a title, an address and an icon address; empty when the
    // data holds none.
    struct DroppedPage {
        QString title;
        QString url;
        QString iconUrl;
    };
    using DropReader = std::function<DroppedPage(const QMimeData &)>;

    TFavBar(QToolBar *band, RegistryHive *hive, QObject *parent = nullptr);
    ~TFavBar() override;

    QString Folder() const;
    void SetFolder(const QString &folder);
    bool SortByName() const { return m_sortByName; }
    void SetSortByName(bool byName);
    void SetDropReader(DropReader reader) { m_dropReader = std::move(reader); }
    // Links to web pages show their site's icon when one is known, as soon as it is.
    void SetSiteIcons(SiteIcons *icons);
    // Recreates every button from the folder.
    void Rebuild();
    int RebuildCount() const { return m_rebuilds; }
    QList<QAction *> Buttons() const { return m_buttons; }
    TCustomShellMenu *LinksMenu() const { return m_links.get(); }
    // Writes a shortcut for a dropped page into the folder; its path, or empty.
    QString DropPage(const DroppedPage &page);

Q_SIGNALS:
    void OnBuilding();
    void OnBuild();
    void OnFileSelected(const ondrel::ShellNode &node);
    void OnAllFilesSelected(const QList<ondrel::ShellNode> &nodes);
    void OnEntryContextMenu(const ondrel::ShellNode &node, const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void markUnavailableOffline();
    void showSiteIcons(const QString &host);
    void clearButtons();
    // Drags the entry of a pressed button that the pointer moved away with.
    void dragEntry(QToolButton *button, const ShellNode &node, const QPoint &hotSpot);

    QPointer<QToolBar> m_band;
    RegistryHive *m_hive;
    QString m_folder;
    bool m_sortByName = false;
    int m_rebuilds = 0;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<TCustomShellMenu> m_links;
    QList<QAction *> m_buttons;
    QHash<const QObject *, ShellNode> m_draggable;  // the buttons of links, with their entries
    QPointer<QToolButton> m_pressed;
    QPoint m_pressedAt;
    // While a button is dragged the buttons stay; a rebuild asked for meanwhile follows the drag.
    bool m_dragging = false;
    bool m_rebuildAfterDrag = false;
    DropReader m_dropReader;
    QPointer<SiteIcons> m_siteIcons;
};

}  // namespace ondrel
