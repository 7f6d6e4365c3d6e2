/*
 * Shows the entries of a links folder as tool-bar buttons, built by a TCustomShellMenu over that
 * folder, which also supplies folder sub-menus and whose selection and context-menu signals the
 * bar forwards. Rebuild drops every button and makes one per root entry; file buttons can be
 * dragged out as shortcuts, and a page dropped on the bar becomes a new shortcut in the folder,
 * followed by a rebuild. One event filter serves both the band and every draggable button. While a
 * drag from the bar runs, m_dragging holds back rebuilds and drops; a rebuild asked for meanwhile
 * runs once the drag ends.
 */
#include "FavBar.h"

#include "common/DropData.h"
#include "favorites/MenuOrder.h"
#include "favorites/ShellFolder.h"
#include "favorites/ShellMenu.h"
#include "favorites/SiteIcons.h"
#include "nav/ConnectionState.h"
#include "nav/UrlFunctions.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace ondrel {

namespace {

// Button property holding the address of a ".url" file's link; buttons without it are skipped by
// the site-icon and greying passes.
const char *const kLinkTarget = "linkTarget";

// Returns an empty page when the data has no readable address. A title equal to the address is
// dropped, so DropPage names the shortcut by the address; no icon address is given.
TFavBar::DroppedPage readUrls(const QMimeData &data) {
    QString url;
    QString title;
    if (!HasDropURL(data) || !ReadDropURL(data, url, title)) return {};
    return {title == url ? QString() : title, url, QString()};
}

}  // namespace

TFavBar::TFavBar(QToolBar *band, RegistryHive *hive, QObject *parent)
    : QObject(parent), m_band(band), m_hive(hive), m_dropReader(readUrls) {
    m_band->setAcceptDrops(true);
    // The band's filter handles pointer entry, drags and drops.
    m_band->installEventFilter(this);
    m_band->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_band->setIconSize(QSize(16, 16));
    // Greying is redone whenever the connection state changes.
    connect(&ConnectionState::Instance(), &ConnectionState::changed, this, &TFavBar::markUnavailableOffline);
}

// Buttons are taken off the band and freed before the members go.
TFavBar::~TFavBar() { clearButtons(); }

// An empty folder means the shell's Links folder.
QString TFavBar::Folder() const { return m_folder.isEmpty() ? ShellFolders::LinksFolder() : m_folder; }

// The new folder is used only at the next Rebuild.
void TFavBar::SetFolder(const QString &folder) { m_folder = folder; }

void TFavBar::SetSortByName(bool byName) {
    // An unchanged setting returns early, so no needless rebuild runs.
    if (m_sortByName == byName) return;
    m_sortByName = byName;
    Rebuild();
}

void TFavBar::SetSiteIcons(SiteIcons *icons) {
    // The previous provider's iconStored no longer reaches this bar.
    if (m_siteIcons) disconnect(m_siteIcons, nullptr, this, nullptr);
    m_siteIcons = icons;
    if (m_links) m_links->SetSiteIcons(icons);
    if (icons) connect(icons, &SiteIcons::iconStored, this, &TFavBar::showSiteIcons);
    // An empty host applies the current icons to every link button at once.
    showSiteIcons(QString());
}

// The buttons of links to pages of the host (all links for none) take their site's icon.
void TFavBar::showSiteIcons(const QString &host) {
    if (!m_siteIcons) return;
    for (QAction *button : std::as_const(m_buttons)) {
        const QString target = button->property(kLinkTarget).toString();
        // Hosts compare case-insensitively; with a host given, buttons whose target has another
        // host, or none, are left alone.
        if (target.isEmpty() || (!host.isEmpty() && QUrl(target).host().compare(host, Qt::CaseInsensitive) != 0)) continue;
        const QIcon icon = m_siteIcons->IconOfPage(target);
        // A null icon leaves the button's current icon in place.
        if (!icon.isNull()) button->setIcon(icon);
    }
}

void TFavBar::clearButtons() {
    // The map and the pressed pointer name tool buttons that die with their actions, so they are
    // reset first and the filter never meets a gone button.
    m_draggable.clear();
    m_pressed = nullptr;
    if (m_band)
        for (QAction *action : m_buttons) m_band->removeAction(action);
    qDeleteAll(m_buttons);
    m_buttons.clear();
}

void TFavBar::Rebuild() {
    if (!m_band) return;
    // During a drag the rebuild is only noted for dragEntry to run later; a rebuild that does run
    // also clears an earlier note.
    m_rebuildAfterDrag = m_dragging;
    if (m_dragging) return;
    Q_EMIT OnBuilding();
    ++m_rebuilds;
    const QString folder = Folder();
    // The popup and shell menu are made on the first rebuild and kept; later rebuilds only hand
    // them a new folder source.
    if (!m_links) {
        m_menu = std::make_unique<ShellPopupMenu>();
        m_links = std::make_unique<TCustomShellMenu>(m_menu.get(), std::make_shared<FolderSource>(folder));
        m_links->SetMarkUnavailableOffline(true);
        m_links->SetSiteIcons(m_siteIcons);
        connect(m_links.get(), &TCustomShellMenu::OnFileSelected, this, &TFavBar::OnFileSelected);
        connect(m_links.get(), &TCustomShellMenu::OnAllFilesSelected, this, &TFavBar::OnAllFilesSelected);
        connect(m_links.get(), &TCustomShellMenu::OnEntryContextMenu, this, &TFavBar::OnEntryContextMenu);
    }
    m_links->SetSource(std::make_shared<FolderSource>(folder));
    // The order key is the favorites menu key plus the folder's lower-cased last name and a
    // backslash, e.g. a folder named "Links" adds "links\\".
    m_links->SetOrder(m_hive, MenuOrder::FavoritesMenuKey() + QFileInfo(folder).fileName().toLower() + QLatin1Char('\\'));
    m_links->SetSortByName(m_sortByName);
    m_links->Build();
    m_links->SetNeverBuildOnPop(true);

    // Every old button is replaced; none is reused.
    clearButtons();
    for (const auto &[entry, node] : m_links->RootEntries()) {
        // Captions are shortened to kMaxWidth.
        auto *button = new QAction(TCustomShellMenu::Caption(node.displayName, kMaxWidth, false));
        button->setIcon(entry->icon());
        // Folders have no target, so their tooltip is just the name.
        const QString target = node.isFolder ? QString() : node.target();
        button->setToolTip(target.isEmpty() ? node.displayName : node.displayName + QLatin1Char('\n') + target);
        button->setData(node.id);
        // Only ".url" files get the link property, so only their buttons are greyed or take site
        // icons.
        if (node.fileName.endsWith(QLatin1String(".url"), Qt::CaseInsensitive)) button->setProperty(kLinkTarget, target);
        if (node.isFolder) {
            // A folder button opens the entry's sub-menu; InstantPopup below opens it on a plain
            // click.
            button->setMenu(entry->menu());
        } else {
            // The node is copied into the lambda, so it does not depend on RootEntries, which the
            // next rebuild replaces.
            const ShellNode file = node;
            connect(button, &QAction::triggered, this, [this, file] { Q_EMIT OnFileSelected(file); });
        }
        m_band->addAction(button);
        // widgetForAction returns the tool button the band made for the action, which exists only
        // after addAction.
        if (auto *tool = qobject_cast<QToolButton *>(m_band->widgetForAction(button))) {
            tool->setObjectName(QStringLiteral("tlbLinks_Button"));
            if (node.isFolder) tool->setPopupMode(QToolButton::InstantPopup);
            if (!node.isFolder) {
                // Only file buttons are draggable; the destroyed connection drops a button from
                // the map however it goes.
                m_draggable.insert(tool, node);
                tool->installEventFilter(this);
                connect(tool, &QObject::destroyed, this, [this, tool] { m_draggable.remove(tool); });
            }
            tool->setContextMenuPolicy(Qt::CustomContextMenu);
            const ShellNode shown = node;
            connect(tool, &QWidget::customContextMenuRequested, this,
                    [this, tool, shown](const QPoint &pos) { Q_EMIT OnEntryContextMenu(shown, tool->mapToGlobal(pos)); });
        }
        m_buttons << button;
    }
    // The new buttons are greyed afresh from the current connection state.
    markUnavailableOffline();
    Q_EMIT OnBuild();
}

void TFavBar::markUnavailableOffline() {
    for (QAction *button : std::as_const(m_buttons)) {
        auto *tool = qobject_cast<QToolButton *>(m_band->widgetForAction(button));
        const QString target = button->property(kLinkTarget).toString();
        if (!tool || target.isEmpty()) continue;
        // Each link button starts from the band's palette, so one no longer unavailable loses its
        // grey.
        QPalette palette = m_band->palette();
        if (ConnectionState::Instance().KnownUnavailable(target)) {
            const QColor grey = palette.color(QPalette::Disabled, QPalette::ButtonText);
            // The disabled group is grey already; only the active and inactive groups change.
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                palette.setColor(group, QPalette::ButtonText, grey);
        }
        tool->setPalette(palette);
    }
}

QString TFavBar::DropPage(const DroppedPage &page) {
    if (page.url.isEmpty()) return QString();
    // The title, else the address, names the shortcut; an empty path means no shortcut was made,
    // and then nothing is rebuilt.
    const QString path = Shortcut::Create(Folder(), page.title.isEmpty() ? page.url : page.title, page.url, page.iconUrl);
    if (!path.isEmpty()) Rebuild();
    return path;
}

void TFavBar::dragEntry(QToolButton *button, const ShellNode &node, const QPoint &hotSpot) {
    auto *data = new QMimeData;
    SetShortcutDragData(*data, node.id, node.target(), node.displayName);
    auto *drag = new QDrag(m_band);  // the drag manager deletes it when the drag ends
    drag->setMimeData(data);
    const QPixmap picture = button->grab();
    drag->setPixmap(picture);
    drag->setHotSpot(hotSpot);
    // The drag took the release: the button must not stay drawn pressed.
    button->setDown(false);
    // A copy or a link: a file manager must not take the entry out of the Links folder.
    m_dragging = true;
    // exec runs its own event loop, during which the bar or the button may be deleted; these
    // pointers tell afterwards.
    const QPointer<TFavBar> self(this);
    const QPointer<QToolButton> pressed(button);
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
    if (!self) return;  // the window closed during the drag
    m_dragging = false;
    if (pressed) pressed->setDown(false);
    // Queued so that the rebuild, which deletes buttons, runs after the event filter of the button
    // that started the drag has returned.
    if (m_rebuildAfterDrag) QMetaObject::invokeMethod(this, &TFavBar::Rebuild, Qt::QueuedConnection);
}

bool TFavBar::eventFilter(QObject *watched, QEvent *event) {
    // Events of draggable file buttons are handled first; the lookup also gives the button's node.
    if (const auto found = m_draggable.constFind(watched); found != m_draggable.cend()) {
        auto *button = static_cast<QToolButton *>(watched);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                m_pressed = button;
                m_pressedAt = mouse->position().toPoint();
            }
            break;
        case QEvent::MouseMove:
            // The drag starts once the left button is held and the pointer has moved at least
            // startDragDistance in Manhattan length from the press point: a press at (5,5) and a
            // move to (9,7) give 4 + 2 = 6.
            if (m_pressed == button && (mouse->buttons() & Qt::LeftButton) &&
                (mouse->position().toPoint() - m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
                m_pressed = nullptr;
                dragEntry(button, *found, m_pressedAt);
                // Returning true eats the move, so the button does not handle it too.
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            // A release ends the press, so a later move without a press starts no drag.
            m_pressed = nullptr;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
    if (watched == m_band) {
        // What the cache holds changes as pages load: looked at again whenever the pointer comes.
        if (event->type() == QEvent::Enter) markUnavailableOffline();
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            // A button dragged over its own bar would only make a copy of its link.
            if (!m_dragging && !m_dropReader(*drag->mimeData()).url.isEmpty()) {
                // A page dragged in is offered as a link.
                drag->setDropAction(Qt::LinkAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            // Drag events over the band are always consumed here.
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            // A drop from the bar's own drag is swallowed without making a shortcut.
            if (m_dragging) return true;
            // The drop is accepted only when a shortcut was made.
            if (!DropPage(m_dropReader(*drop->mimeData())).isEmpty()) drop->acceptProposedAction();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ondrel
