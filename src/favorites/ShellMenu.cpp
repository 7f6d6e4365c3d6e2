/*
 * Fills Qt popup menus from a ShellSource one level at a time. TCustomShellMenu connects the
 * popup's aboutToShow to DoPopup, which either rebuilds the root level (clearMenu, the fixed
 * actions, then fillLevel) or only reapplies the stored order and the offline marks; each sub-menu
 * is filled by fillLevel at its own first aboutToShow. m_nodes maps every created entry action to
 * its ShellNode, and shellActions, ordering, clicks, hints, Open All and the right-click filter
 * all read it. With read-ahead on, a worker thread reads the root level into m_readRoot, and the
 * next fillLevel uses it once if the folder's change time still matches. ShellPopupMenu scrolls
 * instead of breaking into columns and greys entries flagged as unavailable offline.
 */
#include "ShellMenu.h"

#include "favorites/MenuOrder.h"
#include "favorites/SiteIcons.h"
#include "i18n/Messages.h"
#include "nav/ConnectionState.h"
#include "nav/UrlFunctions.h"

#include <QAction>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QApplication>
#include <QTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QScreen>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionMenuItem>

namespace ondrel {

namespace {

// Dynamic property names: kFolderId marks a sub-menu made here (only those are deleted by
// clearMenu) and holds its folder id; kBuilt marks a filled level; kOpenAll is set on the Open All
// entry; kUnavailableOffline holds the flag read by initStyleOption.
const char *const kFolderId = "shellFolderId";
const char *const kBuilt = "shellBuilt";
const char *const kOpenAll = "shellOpenAll";
const char *const kUnavailableOffline = "shellUnavailableOffline";

}  // namespace

// Measures from the global bottom-left of the menu's button in the bar. Example: screen bottom
// 1079 and button bottom at y 30 give 1079 - 40 - 30 = 1009; a bar at y 1050 gives -11, raised to
// 100. With no screen found the height is left as it is.
void LimitMenuHeight(QMenu *menu, const QMenuBar *bar) {
    const QPoint below = bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).bottomLeft());
    const QScreen *screen = QGuiApplication::screenAt(below);
    if (!screen) screen = bar->screen();
    if (!screen) return;
    constexpr int kSmallest = 100;  // a bar placed at the very bottom still shows some entries
    menu->setMaximumHeight(qMax(kSmallest, screen->geometry().bottom() - 40 - below.y()));
}

namespace {

// Answers SH_Menu_Scrollable with 1 so a menu taller than its maximum height scrolls; every other
// hint is left to the base style.
class ScrollingMenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *data) const override {
        if (hint == SH_Menu_Scrollable) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// One instance shared by all ShellPopupMenus and parented to the application, which deletes it;
// the QPointer makes a later call create a new one if it was destroyed.
QStyle *scrollingMenuStyle() {
    static QPointer<ScrollingMenuStyle> style;
    if (!style) {
        style = new ScrollingMenuStyle;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

ShellPopupMenu::ShellPopupMenu(QWidget *parent) : QMenu(parent) { setStyle(scrollingMenuStyle()); }

ShellPopupMenu::ShellPopupMenu(const QString &title, QWidget *parent) : QMenu(title, parent) { setStyle(scrollingMenuStyle()); }

// Returns early when the flag already matches, so marking at every pop-up repaints nothing;
// otherwise the owning menu, when the action's parent is one, repaints so an open menu changes
// colour at once.
void ShellPopupMenu::SetUnavailableOffline(QAction *action, bool unavailable) {
    if (UnavailableOffline(action) == unavailable) return;
    action->setProperty(kUnavailableOffline, unavailable);
    if (auto *menu = qobject_cast<QMenu *>(action->parent())) menu->update();
}

bool ShellPopupMenu::UnavailableOffline(const QAction *action) {
    return action && action->property(kUnavailableOffline).toBool();
}

void ShellPopupMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const {
    QMenu::initStyleOption(option, action);
    if (!UnavailableOffline(action)) return;
    // Only the text roles of the Active and Inactive groups take the disabled text colour; the
    // highlight roles are not touched.
    const QColor grey = option->palette.color(QPalette::Disabled, QPalette::Text);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            option->palette.setColor(group, role, grey);
}

// The menu is not owned (held by a QPointer). The filter catches right clicks, hovered feeds the
// lazy tooltips, and aboutToShow drives building.
TCustomShellMenu::TCustomShellMenu(QMenu *popupMenu, std::shared_ptr<ShellSource> source, QObject *parent)
    : QObject(parent),
      m_menu(popupMenu),
      m_source(std::move(source)),
      m_emptyCaption(Msg("CKR_EmptyMenuCaption")),
      m_openAllCaption(Msg("CKR_OpenAllLinks")) {
    m_menu->setToolTipsVisible(true);
    m_menu->installEventFilter(this);
    connect(m_menu, &QMenu::hovered, this, &TCustomShellMenu::showHint);
    connect(m_menu, &QMenu::aboutToShow, this, &TCustomShellMenu::DoPopup);
}

TCustomShellMenu::~TCustomShellMenu() {
    // Deletes the sub-menus and owned actions of the root level; the QPointer is null if the menu
    // is already gone.
    if (m_menu) clearMenu(m_menu);
}

void TCustomShellMenu::SetSource(std::shared_ptr<ShellSource> source) {
    m_source = std::move(source);
    // With read-ahead on, this also starts reading the new source's root.
    SetBuildOnceOnPop();
}

void TCustomShellMenu::SetBuildOnceOnPop() {
    m_buildOnPop = true;
    if (m_readAhead) readAhead();
}

void TCustomShellMenu::SetReadAhead(bool on) {
    m_readAhead = on;
    // Turning it off drops a level already read, so the next build reads the folder itself.
    if (on) readAhead();
    else m_readRoot.reset();
}

void TCustomShellMenu::readAhead() {
    // The old reading is dropped first; it no longer matches the source. Only one reading runs at
    // a time: a request during one sets m_readAgain, and the finished handler starts a fresh
    // reading instead of keeping the outdated result.
    m_readRoot.reset();
    if (!m_source || !m_source->IsFileSystem()) return;
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_readAgain = false;
    auto *watcher = new QFutureWatcher<ReadLevel>(this);
    m_reading = watcher;
    // The result is kept only if no new request came and read-ahead is still on; then the menu is
    // built ahead.
    connect(watcher, &QFutureWatcher<ReadLevel>::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_reading = nullptr;
        if (m_readAgain) readAhead();
        else if (m_readAhead) {
            m_readRoot = watcher->result();
            buildAhead();
        }
    });
    // The shared_ptr is copied into the task, so the source stays alive while it is read even if
    // SetSource replaces it. The change time is taken before the listing, so a change during the
    // listing makes fillLevel discard the reading. Targets are read here for files only, so
    // fillLevel does not open each shortcut.
    watcher->setFuture(QtConcurrent::run([source = m_source] {
        const QDateTime changed = QFileInfo(source->RootId()).lastModified();
        ReadLevel level{source->Children(source->RootId()), {}, changed};
        for (const ShellNode &node : std::as_const(level.nodes))
            if (!node.isFolder) level.targets.insert(node.id, node.target());
        return level;
    }));
}

// A menu read ahead is also built ahead, while it is hidden, and laid out at the next turn:
// opening a menu of a thousand entries then only shows it.
void TCustomShellMenu::buildAhead() {
    // Runs only when a rebuild is pending and allowed, and the menu exists and is hidden, so an
    // open menu is never rebuilt.
    if (!m_buildOnPop || m_neverBuildOnPop || !m_menu || m_menu->isVisible()) return;
    Build();
    // The menu is the timer's context object, so the call is dropped if the menu is deleted first.
    QTimer::singleShot(0, m_menu.data(), [menu = m_menu.data()] {
        if (!menu->isVisible()) menu->sizeHint();
    });
}

void TCustomShellMenu::SetMaxWidth(int characters) {
    // The setters only mark a rebuild; a change takes effect at the next pop-up, not in a menu
    // already shown.
    m_maxWidth = characters;
    m_buildOnPop = true;
}

void TCustomShellMenu::SetSysImg(bool on) {
    m_sysImg = on;
    m_buildOnPop = true;
}

void TCustomShellMenu::SetShowOpenAll(bool on) {
    m_showOpenAll = on;
    m_buildOnPop = true;
}

void TCustomShellMenu::SetEmptyCaption(const QString &caption) {
    m_emptyCaption = caption;
    m_buildOnPop = true;
}

void TCustomShellMenu::SetOpenAllCaption(const QString &caption) {
    m_openAllCaption = caption;
    m_buildOnPop = true;
}

void TCustomShellMenu::SetFixedActions(const QList<QAction *> &actions) {
    m_fixed = actions;
    m_buildOnPop = true;
}

void TCustomShellMenu::SetOrder(RegistryHive *hive, const QString &orderKey) {
    // An unchanged order leaves the built menu alone.
    if (m_hive == hive && m_orderKey == orderKey) return;
    m_hive = hive;
    m_orderKey = orderKey;
    m_buildOnPop = true;
}

void TCustomShellMenu::SetSortByName(bool byName) {
    if (m_sortByName == byName) return;
    m_sortByName = byName;
    m_buildOnPop = true;
}

QString TCustomShellMenu::Caption(const QString &displayName, int maxWidth, bool ellipsis) {
    QString caption = displayName;
    // "&" is doubled before the length is checked, so each one counts twice. Example: maxWidth 40
    // and a 45-character name cut to 37 characters plus "..." = 40. If the cut leaves an odd run
    // of trailing "&", one is dropped so no lone mnemonic marker remains. A maxWidth below 3
    // leaves just "...".
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (caption.size() <= maxWidth) return caption;
    caption.truncate(qMax(0, ellipsis ? maxWidth - 3 : maxWidth));
    // Never end on half of a doubled "&" nor on half of a surrogate pair.
    qsizetype amps = 0;
    for (qsizetype i = caption.size() - 1; i >= 0 && caption[i] == QLatin1Char('&'); --i) ++amps;
    if (amps % 2) caption.chop(1);
    if (!caption.isEmpty() && caption.back().isHighSurrogate()) caption.chop(1);
    return ellipsis ? caption + QStringLiteral("...") : caption;
}

QIcon TCustomShellMenu::EntryIcon(const ShellNode &node) {
    // Looked up once: a menu of a thousand entries asks a thousand times.
    static const QIcon folder =
        QIcon::fromTheme(QStringLiteral("folder"), QApplication::style()->standardIcon(QStyle::SP_DirIcon));
    static const QIcon page =
        QIcon::fromTheme(QStringLiteral("text-html"), QApplication::style()->standardIcon(QStyle::SP_FileIcon));
    static const QIcon group =
        QIcon::fromTheme(QStringLiteral("tab-new"), QApplication::style()->standardIcon(QStyle::SP_FileDialogListView));
    static const QIcon other =
        QIcon::fromTheme(QStringLiteral("text-x-generic"), QApplication::style()->standardIcon(QStyle::SP_FileIcon));
    // Folders get the folder icon. Ids not starting with "/" (history entries) and ".url" files
    // get the page icon, ".KRGrp" files the group icon, and anything else a generic one.
    if (node.isFolder) return folder;
    if (!node.id.startsWith(QLatin1Char('/')) || node.fileName.endsWith(QLatin1String(".url"), Qt::CaseInsensitive)) return page;
    if (node.fileName.endsWith(QLatin1String(".KRGrp"), Qt::CaseInsensitive)) return group;
    return other;
}

QIcon TCustomShellMenu::EntryIcon(const ShellNode &node, const SiteIcons *icons, QString *target) {
    // Only web pages have their target read, since that can mean opening the shortcut file. The
    // target is handed back even when the site has no icon, so the caller can keep it.
    const bool webPage = !node.isFolder && (!node.id.startsWith(QLatin1Char('/')) ||
                                            node.fileName.endsWith(QLatin1String(".url"), Qt::CaseInsensitive));
    if (icons && webPage) {
        const QString address = node.target();
        if (target) *target = address;
        const QIcon site = icons->IconOfPage(address);
        if (!site.isNull()) return site;
    }
    return EntryIcon(node);
}

void TCustomShellMenu::SetSiteIcons(SiteIcons *icons) {
    if (m_siteIcons == icons) return;
    // Drops the connection to the previous store. Each newly stored icon only marks a rebuild, so
    // it shows from the next pop-up.
    if (m_siteIcons) disconnect(m_siteIcons, nullptr, this, nullptr);
    m_siteIcons = icons;
    m_buildOnPop = true;
    if (icons) connect(icons, &SiteIcons::iconStored, this, [this] { m_buildOnPop = true; });
}

void TCustomShellMenu::DoPopup() {
    Q_EMIT OnPopup();
    // An entry added, removed or renamed since the level was built (before the folder's monitor
    // tells, or while the menu waited built ahead) has it built again.
    if (m_source && m_source->IsFileSystem() && QFileInfo(m_source->RootId()).lastModified() != m_builtRootChanged)
        m_buildOnPop = true;
    if (m_buildOnPop && !m_neverBuildOnPop) {
        Build();  // marks the entries as it fills the level
        return;
    }
    if (!m_menu) return;
    // Without a rebuild the stored order and the connection state are read again, so a level that
    // was not rebuilt still follows them.
    applyOrder(m_menu, m_source ? m_source->RootId() : QString());
    markUnavailableOffline(m_menu);
}

void TCustomShellMenu::markUnavailableOffline(QMenu *menu) {
    if (!m_markOffline) return;
    // Only web page entries are checked. A target is read once per build and cached in
    // m_shortcutTargets, so repeated pop-ups reuse it.
    for (QAction *action : shellActions(menu)) {
        const ShellNode &node = m_nodes[action];
        const bool webPage =
            !node.id.startsWith(QLatin1Char('/')) || node.fileName.endsWith(QLatin1String(".url"), Qt::CaseInsensitive);
        if (node.isFolder || !webPage) continue;
        auto target = m_shortcutTargets.constFind(action);
        if (target == m_shortcutTargets.constEnd()) target = m_shortcutTargets.insert(action, node.target());
        ShellPopupMenu::SetUnavailableOffline(action, ConnectionState::Instance().KnownUnavailable(*target));
    }
}

void TCustomShellMenu::clearMenu(QMenu *menu) {
    // Only sub-menus made here are deleted. Fixed actions are removed but not deleted because
    // their parent is not this menu. deleteLater is used because this runs inside the menu's
    // aboutToShow.
    for (QMenu *sub : menu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly))
        if (sub->property(kFolderId).isValid()) sub->deleteLater();
    for (QAction *action : menu->actions()) {
        m_shortcutTargets.remove(action);
        menu->removeAction(action);
        if (action->parent() == menu) action->deleteLater();
    }
}

void TCustomShellMenu::Build() {
    if (!m_menu || !m_source) return;
    Q_EMIT OnBuilding();
    // The maps are cleared with the old actions about to be deleted, so no stale action keys
    // remain.
    clearMenu(m_menu);
    m_nodes.clear();
    m_shortcutTargets.clear();
    if (!m_fixed.isEmpty()) {
        m_menu->addActions(m_fixed);
        m_menu->addSeparator();
    }
    fillLevel(m_menu, m_source->RootId());
    m_buildOnPop = false;
    // The next build reads the level as it is by then.
    if (m_readAhead) readAhead();
    Q_EMIT OnBuild();
}

void TCustomShellMenu::fillLevel(QMenu *menu, const QString &folderId) {
    // Set first, so the sub-menu's aboutToShow handler does not fill the level again.
    menu->setProperty(kBuilt, true);
    std::optional<ReadLevel> read;
    // Only the root level uses the reading. The swap empties m_readRoot, so a reading is used by
    // one build at most.
    if (menu == m_menu) read.swap(m_readRoot);
    // An entry added, removed or renamed since (before the folder's monitor tells) changed the folder.
    const QDateTime changed = QFileInfo(folderId).lastModified();
    if (read && changed != read->folderChanged) read.reset();
    // Recorded for DoPopup's change check.
    if (menu == m_menu) m_builtRootChanged = changed;
    const QList<ShellNode> nodes = read ? read->nodes : m_source->Children(folderId);
    // An empty level gets only the disabled caption: no Open All and no ordering.
    if (nodes.isEmpty()) {
        QAction *empty = menu->addAction(m_emptyCaption);
        empty->setEnabled(false);
        return;
    }
    if (m_showOpenAll) {
        QAction *openAllEntry = menu->addAction(m_openAllCaption);
        openAllEntry->setProperty(kOpenAll, true);
        // Enabled only if at least one entry is a file; a level of folders only shows it disabled.
        openAllEntry->setEnabled(std::any_of(nodes.begin(), nodes.end(), [](const ShellNode &n) { return !n.isFolder; }));
        connect(openAllEntry, &QAction::triggered, this, [this, menu] { openAll(menu); });
        menu->addSeparator();
    }
    for (const ShellNode &node : nodes) {
        const QString caption = Caption(node.displayName, m_maxWidth);
        QAction *action = nullptr;
        if (node.isFolder) {
            // A folder becomes a sub-menu that is filled at its first opening; later openings only
            // reapply order and offline marks.
            auto *sub = new ShellPopupMenu(caption, menu);
            sub->setProperty(kFolderId, node.id);
            sub->setToolTipsVisible(true);
            sub->installEventFilter(this);
            connect(sub, &QMenu::hovered, this, &TCustomShellMenu::showHint);
            connect(sub, &QMenu::aboutToShow, this, [this, sub] {
                if (!sub->property(kBuilt).toBool()) {
                    sub->clear();
                    fillLevel(sub, sub->property(kFolderId).toString());
                } else {
                    applyOrder(sub, sub->property(kFolderId).toString());
                    markUnavailableOffline(sub);
                }
            });
            // Qt shows the sub-menu arrow only for a menu with actions; the hidden placeholder is
            // cleared before the level is filled.
            sub->addAction(QString())->setVisible(false);  // shows the entry as a sub-menu until filled
            action = menu->addMenu(sub);
        } else {
            action = menu->addAction(caption);
            // The full name, since the caption may be cut; showHint adds the target later.
            action->setToolTip(node.displayName);
            connect(action, &QAction::triggered, this, [this, action] { ItemClick(action); });
        }
        if (m_sysImg) {
            QString target;
            ShellNode known = node;
            // A copy carries the target read ahead, so EntryIcon need not open the file again.
            if (read) known.targetText = read->targets.value(node.id);
            action->setIcon(EntryIcon(known, m_siteIcons, &target));
            if (!target.isEmpty()) m_shortcutTargets.insert(action, target);
        }
        // Folders are recorded too, so they take part in ordering and right clicks.
        m_nodes.insert(action, node);
    }
    applyOrder(menu, folderId);
    markUnavailableOffline(menu);
}

QList<QAction *> TCustomShellMenu::shellActions(QMenu *menu) const {
    // Only actions in m_nodes count: fixed actions, separators, Open All and the empty entry are
    // left out, and menu order is kept.
    QList<QAction *> actions;
    for (QAction *action : menu->actions())
        if (m_nodes.contains(action)) actions << action;
    return actions;
}

void TCustomShellMenu::applyOrder(QMenu *menu, const QString &folderId) {
    // Name sorting keeps the source's order as listed; no key or hive means no stored order.
    if (m_sortByName || m_orderKey.isEmpty() || !m_hive || !m_source) return;
    const QList<QAction *> actions = shellActions(menu);
    if (actions.isEmpty()) return;
    TMenuOrderLoad load;
    // The level's key is the root key followed by the source's OrderPath of the folder.
    if (!load.LoadOrder(*m_hive, m_orderKey + m_source->OrderPath(folderId))) {
        // No order stored: the shell's name order.
        QList<QAction *> byName = actions;
        std::stable_sort(byName.begin(), byName.end(), [this](QAction *a, QAction *b) {
            const ShellNode &na = m_nodes[a], &nb = m_nodes[b];
            return MenuOrder::NameLess(na.isFolder, na.displayName, nb.isFolder, nb.displayName);
        });
        // Nothing moves when the entries are already in name order.
        if (byName == actions) return;
        // Removing and re-adding appends at the end, so entries land after the Open All entry and
        // its separator, in the new order.
        for (QAction *action : byName) {
            menu->removeAction(action);
            menu->addAction(action);
        }
        return;
    }
    QList<OrderEntry> entries;
    for (QAction *action : actions) {
        const ShellNode &node = m_nodes[action];
        entries.append({node.fileName, node.fileName, node.isFolder});
    }
    // The returned numbers are used as indices into actions, and the entries are moved in that
    // order.
    const QList<int> order = ApplyOrderToMenuLevel(entries, load.Items());
    for (int index : order) {
        menu->removeAction(actions[index]);
        menu->addAction(actions[index]);
    }
}

// The pointer is valid only until m_nodes next changes, for example at the next Build.
const ShellNode *TCustomShellMenu::NodeOf(const QAction *action) const {
    const auto it = m_nodes.constFind(action);
    return it == m_nodes.constEnd() ? nullptr : &it.value();
}

QList<QPair<QAction *, ShellNode>> TCustomShellMenu::RootEntries() const {
    QList<QPair<QAction *, ShellNode>> entries;
    // Empty once the menu is deleted; nodes are returned as copies.
    if (!m_menu) return entries;
    for (QAction *action : shellActions(m_menu)) entries.append({action, m_nodes.value(action)});
    return entries;
}

QList<ShellNode> TCustomShellMenu::RootFiles() const {
    QList<ShellNode> files;
    for (const auto &[action, node] : RootEntries())
        if (!node.isFolder) files << node;
    return files;
}

void TCustomShellMenu::showHint(QAction *action) {
    // The target is read when the entry is first pointed at, not for every entry at building.
    const auto it = m_nodes.find(action);
    // Reads a target only once per action, marked by "hinted"; folders and actions not made here
    // are skipped, and an empty target keeps the plain tooltip.
    if (it == m_nodes.end() || it->isFolder || action->property("hinted").toBool()) return;
    action->setProperty("hinted", true);
    const QString target = it->target();
    if (!target.isEmpty()) action->setToolTip(it->displayName + QLatin1Char('\n') + target);
}

void TCustomShellMenu::ItemClick(QAction *action) {
    const ShellNode *node = NodeOf(action);
    // Emitted only for file entries; folders open as sub-menus.
    if (node && !node->isFolder) Q_EMIT OnFileSelected(*node);
}

void TCustomShellMenu::openAll(QMenu *menu) {
    QList<ShellNode> files;
    // Takes the level's files in their current menu order; folders and deeper levels are not
    // included, and nothing is emitted when there are none.
    for (QAction *action : shellActions(menu))
        if (!m_nodes[action].isFolder) files << m_nodes[action];
    if (!files.isEmpty()) Q_EMIT OnAllFilesSelected(files);
}

bool TCustomShellMenu::eventFilter(QObject *watched, QEvent *event) {
    auto *menu = qobject_cast<QMenu *>(watched);
    // Right press and release on an entry made here are both consumed, so the menu does not
    // trigger it; the signal fires only on release, with the global position. Right clicks on
    // other actions and all other buttons pass on.
    if (menu && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            const ShellNode *node = NodeOf(menu->actionAt(mouse->position().toPoint()));
            if (!node) return false;
            if (event->type() == QEvent::MouseButtonRelease) Q_EMIT OnEntryContextMenu(*node, mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ondrel
