/*
 * A tree widget that shows the levels of a ShellSource, either a favorites folder on disk or the
 * history, and reads each folder's entries only when it is first expanded. Every item stores its
 * node's id, file name, folder flag and known target in item data roles. NodeOf rebuilds a
 * ShellNode from those roles, and FilledRole marks a level that has already been read. For
 * file-system sources a level is sorted by name, then rearranged by the order stored under the
 * order key when one is set and name sorting is off; renames and drops write that order back. A
 * folder monitor restarts a short timer that rebuilds the tree while keeping the expanded folders,
 * the current item and the scroll position.
 */
#include "ShellTree.h"

#include "common/DropData.h"
#include "favorites/SiteIcons.h"

#include "favorites/FolderMonitor.h"
#include "favorites/MenuOrder.h"
#include "favorites/ShellFolder.h"
#include "favorites/ShellMenu.h"
#include "i18n/Messages.h"

#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSet>
#include <QScrollBar>
#include <QUrl>

#include <algorithm>

namespace ondrel {

namespace {

// How long a drag must rest over a closed folder before TkrTimer reports it and the folder opens.
constexpr int kRestMs = 1000;
// Height in pixels of the band at the top and bottom of a folder row where a drop lands before or
// after the folder rather than into it.
constexpr int kEdge = 4;

// Copies a file or a whole folder to dest (which must not exist yet).
bool copyEntry(const QString &from, const QString &dest) {
    // A folder is copied by creating dest and recursing into every child, hidden ones included;
    // symbolic links are skipped.
    const QFileInfo info(from);
    if (!info.isDir()) return QFile::copy(from, dest);
    if (!QDir().mkpath(dest)) return false;
    bool ok = true;
    for (const QFileInfo &child :
         QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
        ok = copyEntry(child.absoluteFilePath(), dest + QLatin1Char('/') + child.fileName()) && ok;
    return ok;
}

// dest, or dest numbered "name(1).ext" when it is taken.
QString freeName(const QString &folder, const QString &fileName) {
    // The plain path is tried first. When it is taken, "Links.url" becomes "Links(1).url", then
    // "Links(2).url", and so on until a free name is found. A name without a suffix, such as "New
    // folder", is numbered whole as "New folder(1)".
    QString path = folder + QLatin1Char('/') + fileName;
    const QFileInfo info(fileName);
    const QString base = info.isDir() || info.suffix().isEmpty() ? fileName : info.completeBaseName();
    const QString extension = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = folder + QLatin1Char('/') + base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + extension;
    return path;
}

// True when ancestor is item itself or any parent of it. A null item gives false.
bool isInside(const QTreeWidgetItem *item, const QTreeWidgetItem *ancestor) {
    for (const QTreeWidgetItem *p = item; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

}  // namespace

TkrTimer::TkrTimer(QObject *parent) : QTimer(parent) {
    // The timer is single-shot: on timeout it emits Rested once with the armed item, then forgets
    // that item.
    setSingleShot(true);
    setInterval(kRestMs);
    connect(this, &QTimer::timeout, this, [this] {
        if (m_item) Q_EMIT Rested(m_item);
        m_item = nullptr;
    });
}

void TkrTimer::Arm(QTreeWidgetItem *item) {
    // Arming the same item while the timer runs does not restart it, so repeated move events over
    // one folder do not postpone its expansion.
    if (item == m_item && isActive()) return;
    m_item = item;
    start();
}

void TkrTimer::Disarm() {
    // Stopping the timer and clearing the item means a timeout that is already queued emits
    // nothing.
    stop();
    m_item = nullptr;
}

TCustomSHTree::TCustomSHTree(std::shared_ptr<ShellSource> source, QWidget *parent)
    : QTreeWidget(parent), m_source(std::move(source)) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    // Double clicks are handled in mouseDoubleClickEvent, which toggles folders itself, so the
    // base expansion is turned off to avoid toggling twice.
    setExpandsOnDoubleClick(false);
    // Only the edit key starts a rename; onItemChanged turns the edited label into a file rename.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    // The base drop indicator is hidden because paintEvent draws its own mark for the drop zone.
    setDropIndicatorShown(false);
    setAutoScroll(true);
    header()->setStretchLastSection(true);
    connect(this, &QTreeWidget::itemExpanded, this, &TCustomSHTree::onExpanded);
    connect(this, &QTreeWidget::itemChanged, this, &TCustomSHTree::onItemChanged);
    connect(&m_expandTimer, &TkrTimer::Rested, this, [this](QTreeWidgetItem *item) {
        // The folder is expanded only if the drag still rests over that same item when the timer
        // fires.
        if (item == m_dropItem) item->setExpanded(true);
    });
    // The 150 ms delay merges bursts of monitor changes into one rebuild, and lets RefreshTree
    // retry after a label edit ends.
    m_refreshLater.setSingleShot(true);
    m_refreshLater.setInterval(150);
    connect(&m_refreshLater, &QTimer::timeout, this, &TCustomSHTree::RefreshTree);
}

TCustomSHTree::~TCustomSHTree() = default;

void TCustomSHTree::SetSource(std::shared_ptr<ShellSource> source) {
    m_source = std::move(source);
    // The monitor is rebuilt for the new root only when the tree was already watching.
    if (m_monitor) SetWatchFolder(true);
    Reload();
}

void TCustomSHTree::SetReadOnly(bool readOnly) {
    // Items made before the change keep their flags until the next Reload; renames, deletions and
    // drops check m_readOnly themselves.
    m_readOnly = readOnly;
    setAcceptDrops(!readOnly);
}

void TCustomSHTree::SetOrder(RegistryHive *hive, const QString &orderKey) {
    // Takes effect the next time a level is sorted or written; nothing is sorted here.
    m_hive = hive;
    m_orderKey = orderKey;
}

void TCustomSHTree::SetSortByName(bool byName) {
    if (m_sortByName == byName) return;
    m_sortByName = byName;
    // Deeper levels sort again when they are next expanded.
    collapseAll();
    // When the root item is shown, the sort applies to the root's children and the root is
    // expanded again. Otherwise the top-level items themselves are sorted.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = topLevelItem(i);
        if (m_showRoot) {
            SortChildren(top);
            top->setExpanded(true);
        }
    }
    if (!m_showRoot) SortChildren(nullptr);
}

void TCustomSHTree::SetWatchFolder(bool watch) {
    // Any previous monitor is dropped first. Only file-system sources are watched, and only for
    // changes to file and folder names under the root.
    m_monitor.reset();
    if (!watch || !m_source || !m_source->IsFileSystem()) return;
    m_monitor = std::make_unique<TkrFolderMonitor>();
    m_monitor->SetFilter(TkrFolderMonitor::fnFileName | TkrFolderMonitor::fnDirName);
    m_monitor->SetDelayTime(100);
    m_monitor->SetFolderName(m_source->RootId());
    connect(m_monitor.get(), &TkrFolderMonitor::OnChange, this, [this] {
        m_refreshLater.start();
        Q_EMIT OnWatchChanged();
    });
    m_monitor->SetActive(true);
}

bool TCustomSHTree::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        // The tooltip is built on the first hover only, because a file's target is resolved when
        // asked. It shows the name, plus the target on a second line when the target is known.
        if (QTreeWidgetItem *item = itemAt(static_cast<QHelpEvent *>(event)->pos()); item && item->toolTip(0).isEmpty()) {
            const ShellNode node = NodeOf(item);
            const QString target = node.target();
            item->setToolTip(0, target.isEmpty() ? node.displayName : node.displayName + QLatin1Char('\n') + target);
        }
    }
    return QTreeWidget::viewportEvent(event);
}

ShellNode TCustomSHTree::NodeOf(const QTreeWidgetItem *item) {
    // Returns an empty node for null. targetText comes from TargetRole, which only files with a
    // known target carry.
    if (!item) return {};
    ShellNode node;
    node.id = item->data(0, IdRole).toString();
    node.displayName = item->text(0);
    node.fileName = item->data(0, FileNameRole).toString();
    node.isFolder = item->data(0, FolderRole).toBool();
    node.targetText = item->data(0, TargetRole).toString();
    return node;
}

void TCustomSHTree::SetSiteIcons(SiteIcons *icons) {
    // Signals from the previous icon store are disconnected so its stored icons no longer update
    // this tree.
    if (m_siteIcons) disconnect(m_siteIcons, nullptr, this, nullptr);
    m_siteIcons = icons;
    if (icons) connect(icons, &SiteIcons::iconStored, this, &TCustomSHTree::showSiteIcons);
    // An empty host applies the icons to every page node that has a target.
    showSiteIcons(QString());
}

// The nodes of pages of the host (every page node for none) take their site's icon.
void TCustomSHTree::showSiteIcons(const QString &host) {
    if (!m_siteIcons) return;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        const QString target = (*it)->data(0, TargetRole).toString();
        if (target.isEmpty() || (!host.isEmpty() && QUrl(target).host().compare(host, Qt::CaseInsensitive) != 0)) continue;
        const QIcon icon = m_siteIcons->IconOfPage(target);
        if (!icon.isNull()) (*it)->setIcon(0, icon);
    }
}

QTreeWidgetItem *TCustomSHTree::makeItem(const ShellNode &node) {
    auto *item = new QTreeWidgetItem;
    item->setText(0, node.displayName);
    // Without site icons a file's target is read when it is first needed (a hint, a choice),
    // not for every node; with them the icon needs it now.
    QString target = node.targetText;
    // EntryIcon may fill in target through the pointer; a node's targetText is used as the
    // starting value.
    item->setIcon(0, TCustomShellMenu::EntryIcon(node, m_siteIcons, &target));
    item->setData(0, IdRole, node.id);
    item->setData(0, FolderRole, node.isFolder);
    item->setData(0, FileNameRole, node.fileName);
    if (!node.isFolder && !target.isEmpty()) item->setData(0, TargetRole, target);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // Renaming and dropping onto items is offered only for writable file-system sources.
    if (!m_readOnly && m_source->IsFileSystem()) flags |= Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
    item->setFlags(flags);
    // HasChildren is asked up front so that an unread empty folder shows no expand sign.
    if (node.isFolder)
        item->setChildIndicatorPolicy(m_source->HasChildren(node.id) ? QTreeWidgetItem::ShowIndicator
                                                                     : QTreeWidgetItem::DontShowIndicator);
    return item;
}

void TCustomSHTree::Reload() {
    // m_busy stops re-entry and makes onItemChanged ignore changes made while building. Blocked
    // signals keep itemExpanded from filling levels twice.
    if (m_busy || !m_source) return;
    m_busy = true;
    const QSignalBlocker block(this);
    clear();
    const QString root = m_source->RootId();
    if (m_showRoot) {
        // The root's label and file name are the last component of the root path; the node is a
        // folder with no target text.
        ShellNode rootNode{root, QFileInfo(root).fileName(), QFileInfo(root).fileName(), true, {}};
        QTreeWidgetItem *top = makeItem(rootNode);
        // The shown root cannot be renamed. DeleteNode, startDrag and the context menu also
        // exclude it.
        top->setFlags(top->flags() & ~Qt::ItemIsEditable);
        addTopLevelItem(top);
        FillChildren(top);
        top->setExpanded(true);
        setCurrentItem(top);
    } else {
        // Without the root item, the root's entries become the top-level items.
        for (const ShellNode &node : m_source->Children(root)) addTopLevelItem(makeItem(node));
        SortChildren(nullptr);
        if (topLevelItemCount() > 0) setCurrentItem(topLevelItem(0));
    }
    m_busy = false;
}

void TCustomSHTree::RefreshTree() {
    // Rebuilding during a label edit would destroy the editor, so the refresh is retried in 150
    // ms. A refresh asked for during Reload is dropped.
    if (m_busy || state() == QAbstractItemView::EditingState) {
        if (!m_busy) m_refreshLater.start();
        return;
    }
    QSet<QString> expanded;
    // Expanded folders and the current item are remembered by id, because Reload replaces every
    // item.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->isExpanded()) expanded.insert((*it)->data(0, IdRole).toString());
    const QString selected = currentItem() ? currentItem()->data(0, IdRole).toString() : QString();
    const int scroll = verticalScrollBar()->value();
    Reload();
    const QSignalBlocker block(this);
    // Expanding fills the children, which the iteration then visits.
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if (expanded.contains((*it)->data(0, IdRole).toString())) {
            FillChildren(*it);
            (*it)->setExpanded(true);
        }
    }
    if (QTreeWidgetItem *item = FindItem(selected)) setCurrentItem(item);
    // The scroll position is restored last, after the re-expanded levels have set the scroll
    // range.
    verticalScrollBar()->setValue(scroll);
}

QTreeWidgetItem *TCustomSHTree::FindItem(const QString &id) const {
    // Searches every loaded item in tree order and returns the first whose id matches. Items in
    // folders not yet read are not found, and an empty id gives null.
    if (id.isEmpty()) return nullptr;
    for (QTreeWidgetItemIterator it(const_cast<TCustomSHTree *>(this)); *it; ++it)
        if ((*it)->data(0, IdRole).toString() == id) return *it;
    return nullptr;
}

void TCustomSHTree::FillChildren(QTreeWidgetItem *item) {
    // Only folders that have not been read yet are filled. FilledRole is set before reading.
    if (!item || !item->data(0, FolderRole).toBool() || item->data(0, FilledRole).toBool()) return;
    const QSignalBlocker block(this);
    item->setData(0, FilledRole, true);
    setCursor(Qt::WaitCursor);
    for (const ShellNode &node : m_source->Children(item->data(0, IdRole).toString())) item->addChild(makeItem(node));
    SortChildren(item);
    unsetCursor();
    // Once the level has been read, an empty folder loses its expand sign.
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TCustomSHTree::onExpanded(QTreeWidgetItem *item) {
    // This is the lazy-loading path for the user's own expansions.
    if (!item->data(0, FilledRole).toBool()) FillChildren(item);
}

QString TCustomSHTree::FolderIdOf(QTreeWidgetItem *parentOrNull) const {
    // A null parent stands for the level directly below the root, whose id is the source's root
    // id.
    return parentOrNull ? parentOrNull->data(0, IdRole).toString() : m_source->RootId();
}

QString TCustomSHTree::folderPathOf(QTreeWidgetItem *parentOrNull) const { return FolderIdOf(parentOrNull); }

QString TCustomSHTree::orderKeyOf(QTreeWidgetItem *parentOrNull) const {
    // The tree's order key followed by the source's OrderPath. For example, a folder B inside A
    // below the root adds "A\B\".
    return m_orderKey + m_source->OrderPath(FolderIdOf(parentOrNull));
}

QList<QTreeWidgetItem *> TCustomSHTree::levelOf(QTreeWidgetItem *parentOrNull) const {
    QList<QTreeWidgetItem *> level;
    const int count = parentOrNull ? parentOrNull->childCount() : topLevelItemCount();
    for (int i = 0; i < count; ++i) level << (parentOrNull ? parentOrNull->child(i) : topLevelItem(i));
    return level;
}

// A null parent sorts the top-level items.
void TCustomSHTree::SortChildren(QTreeWidgetItem *parent) {
    QList<QTreeWidgetItem *> level = levelOf(parent);
    // Only folders are in the shell's name order; the history keeps its own.
    if (level.isEmpty() || !m_source->IsFileSystem()) return;
    // Stable sort by NameLess, using each entry's folder flag and label. Entries that compare
    // equal keep the order the source gave.
    std::stable_sort(level.begin(), level.end(), [](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        return MenuOrder::NameLess(a->data(0, FolderRole).toBool(), a->text(0), b->data(0, FolderRole).toBool(), b->text(0));
    });
    if (!m_sortByName && m_hive && !m_orderKey.isEmpty()) {
        TMenuOrderLoad load;
        // ApplyOrderToTreeLevel returns indexes into the name-sorted level, in the stored order.
        // When no order can be loaded, the name order stands.
        if (load.LoadOrder(*m_hive, orderKeyOf(parent))) {
            QList<OrderEntry> entries;
            for (QTreeWidgetItem *item : level) {
                const QString name = item->data(0, FileNameRole).toString();
                entries.append({name, name, item->data(0, FolderRole).toBool()});
            }
            QList<QTreeWidgetItem *> ordered;
            for (int index : ApplyOrderToTreeLevel(entries, load.Items())) ordered << level[index];
            level = ordered;
        }
    }
    // When the sequence is unchanged nothing is moved, so expansion and the current item stay
    // untouched.
    if (level == levelOf(parent)) return;
    const QSignalBlocker block(this);
    QList<bool> expanded;
    // Taking items out and adding them back loses their expanded state. It is recorded first, with
    // expanded[i] belonging to level[i].
    for (QTreeWidgetItem *item : level) expanded << item->isExpanded();
    QTreeWidgetItem *current = currentItem();
    // takeChildren and takeTopLevelItem detach the items without deleting them; the same items are
    // inserted again in the new sequence.
    if (parent) parent->takeChildren();
    else
        while (topLevelItemCount() > 0) takeTopLevelItem(0);
    if (parent) parent->addChildren(level);
    else addTopLevelItems(level);
    for (int i = 0; i < level.size(); ++i) level[i]->setExpanded(expanded[i]);
    if (current) setCurrentItem(current);
}

void TCustomSHTree::selectNode(QTreeWidgetItem *item, bool inNewPage) {
    if (!item) return;
    const ShellNode node = NodeOf(item);
    // Folders are never opened as pages; only file and history entries emit OnNodeSelected.
    if (node.isFolder) return;
    Q_EMIT OnNodeSelected(node, inNewPage);
}

void TCustomSHTree::keyPressEvent(QKeyEvent *event) {
    // These keys are taken only outside editing, so Return and Delete still reach the label editor
    // during a rename.
    if (state() != QAbstractItemView::EditingState) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (QTreeWidgetItem *item = currentItem()) {
                if (NodeOf(item).isFolder) item->setExpanded(!item->isExpanded());
                else selectNode(item, false);
            }
            return;
        case Qt::Key_F5:
            RefreshTree();
            return;
        case Qt::Key_Delete:
            // In read-only mode Delete does nothing, but the key is still consumed.
            if (!m_readOnly) DeleteNode(currentItem());
            return;
        default:
            break;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void TCustomSHTree::mousePressEvent(QMouseEvent *event) {
    // The item under the press is remembered, so a press on one row and a release on another
    // selects nothing.
    m_pressed = itemAt(event->position().toPoint());
    QTreeWidget::mousePressEvent(event);
}

void TCustomSHTree::mouseReleaseEvent(QMouseEvent *event) {
    QTreeWidget::mouseReleaseEvent(event);
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    // Acts only in single-click mode, for a left click that ended on the pressed item after the
    // base class made it current.
    if (!m_singleClick || event->button() != Qt::LeftButton || !item || item != m_pressed || item != currentItem()) return;
    // A click on the expand sign is the tree's own.
    const QRect rect = visualItemRect(item);
    // Positions left of the item's rect are in the branch area, where the expand sign sits.
    if (event->position().x() < rect.left()) return;
    if (NodeOf(item).isFolder) item->setExpanded(!item->isExpanded());
    else selectNode(item, (event->modifiers() & Qt::ShiftModifier) != 0);
    m_pressed = nullptr;
}

void TCustomSHTree::mouseDoubleClickEvent(QMouseEvent *event) {
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    // In single-click mode, for other buttons or over empty space, the base class handles the
    // double click.
    if (m_singleClick || event->button() != Qt::LeftButton || !item) {
        QTreeWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (NodeOf(item).isFolder) item->setExpanded(!item->isExpanded());
    else selectNode(item, (event->modifiers() & Qt::ShiftModifier) != 0);
}

void TCustomSHTree::contextMenuEvent(QContextMenuEvent *event) {
    QTreeWidgetItem *item = itemAt(event->pos());
    if (!item) return;
    // The clicked item becomes current so that the menu's actions and any added entries refer to
    // it.
    setCurrentItem(item);
    const ShellNode node = NodeOf(item);
    const bool isRoot = m_showRoot && !item->parent();
    QMenu menu(this);
    if (node.isFolder) {
        menu.addAction(item->isExpanded() ? Msg("CKR_TreeCollapse") : Msg("CKR_TreeExpand"), this,
                       [item] { item->setExpanded(!item->isExpanded()); });
        menu.addAction(Msg("CKR_TreeOpenAll"), this, [this, item] {
            // The folder is read first. Only its direct file entries are opened, not those in its
            // subfolders, and nothing is emitted for a folder without files.
            FillChildren(item);
            QList<ShellNode> files;
            for (int i = 0; i < item->childCount(); ++i)
                if (!NodeOf(item->child(i)).isFolder) files << NodeOf(item->child(i));
            if (!files.isEmpty()) Q_EMIT OnOpenAll(files);
        });
    } else {
        menu.addAction(Msg("CKR_TreeOpen"), this, [this, item] { selectNode(item, false); });
        menu.addAction(Msg("CKR_TreeOpenNewPage"), this, [this, item] { selectNode(item, true); });
    }
    if (!m_readOnly && m_source->IsFileSystem()) {
        menu.addSeparator();
        menu.addAction(Msg("CKR_TreeNewFolder"), this, [this, item, node] {
            // On a file, the new folder is made beside it in its parent; a null parent is the
            // level below the root. The new item then enters label editing. If mkdir fails, the
            // path is empty and FindItem returns null.
            QTreeWidgetItem *parent = node.isFolder ? item : item->parent();
            const QString path = NewFolder(parent);
            if (QTreeWidgetItem *made = FindItem(path)) editItem(made);
        });
        if (!isRoot) {
            menu.addAction(Msg("CKR_TreeRename"), this, [this, item] { editItem(item); });
            menu.addAction(Msg("CKR_TreeDelete"), this, [this, item] { DeleteNode(item); });
        }
    }
    menu.addSeparator();
    menu.addAction(Msg("CKR_TreeRefresh"), this, &TCustomSHTree::RefreshTree);
    // Receivers may add their own actions before the menu runs; exec blocks until the menu closes.
    Q_EMIT OnContextMenuPopup(node, &menu);
    menu.exec(event->globalPos());
}

void TCustomSHTree::onItemChanged(QTreeWidgetItem *item, int column) {
    // Only an edit of the label renames; the tree's own changes of an item's data do not.
    if (column != 0 || m_renaming || m_busy || m_readOnly || !m_source->IsFileSystem()) return;
    const QString text = item->text(0).trimmed();
    const ShellNode old = NodeOf(item);
    // The label is compared with the display name derived from the id, not with the label's
    // previous text.
    const QString oldDisplay = MakeShellEntry(old.id).displayName;
    if (text == oldDisplay) return;
    if (!RenameNode(item, text)) {
        // The old label is restored under m_renaming so that this handler ignores its own change.
        m_renaming = true;
        item->setText(0, oldDisplay);
        m_renaming = false;
    }
}

bool TCustomSHTree::RenameNode(QTreeWidgetItem *item, const QString &newName) {
    // Rejects names that are empty, contain a slash, or are "." or "..".
    if (!item || m_readOnly || newName.isEmpty() || newName.contains(QLatin1Char('/')) || newName == QLatin1String(".") ||
        newName == QLatin1String(".."))
        return false;
    const ShellNode node = NodeOf(item);
    const ShellEntry entry = MakeShellEntry(node.id);
    // The extension is the part of the file name after the display name. With displayName "News"
    // and fileName "News.url" it is ".url", so typing "Daily" renames the file to "Daily.url".
    const QString extension = entry.fileName.mid(entry.displayName.size());
    const QString newPath = QFileInfo(node.id).absolutePath() + QLatin1Char('/') + newName + extension;
    // An existing path is refused unless it is the same path ignoring case, which allows case-only
    // renames.
    if (QFileInfo::exists(newPath) && newPath.compare(node.id, Qt::CaseInsensitive) != 0) return false;
    if (!QDir().rename(node.id, newPath)) return false;
    // The renamed entry keeps its place in the folder's order.
    QTreeWidgetItem *parent = item->parent();
    m_renaming = true;
    item->setText(0, newName);
    item->setData(0, IdRole, newPath);
    item->setData(0, FileNameRole, newName + extension);
    m_renaming = false;
    // The folder's children still carry ids under the old path, so they are dropped and read again
    // on the next expansion.
    if (node.isFolder) {
        const QSignalBlocker block(this);
        qDeleteAll(item->takeChildren());
        item->setData(0, FilledRole, false);
        item->setExpanded(false);
        item->setChildIndicatorPolicy(m_source->HasChildren(newPath) ? QTreeWidgetItem::ShowIndicator
                                                                     : QTreeWidgetItem::DontShowIndicator);
    }
    // The level's order is rewritten from the current rows. Position i is the row index, so the
    // renamed entry keeps its row under its new name.
    if (!m_sortByName && m_hive && !m_orderKey.isEmpty()) {
        const QList<QTreeWidgetItem *> level = levelOf(parent);
        TMenuOrderWrite write;
        for (int i = 0; i < level.size(); ++i) {
            const QString name = level[i]->data(0, FileNameRole).toString();
            write.AddItem(name, name, i, level[i]->data(0, FolderRole).toBool());
        }
        write.SetCompareFolder(FolderIdOf(parent));
        write.SaveOrder(*m_hive, orderKeyOf(parent));
    }
    return true;
}

bool TCustomSHTree::DeleteNode(QTreeWidgetItem *item) {
    // The shown root cannot be deleted.
    if (!item || m_readOnly || (m_showRoot && !item->parent())) return false;
    const QString path = NodeOf(item).id;
    // To the desktop's trash, so a deletion can be undone.
    if (!QFile::moveToTrash(path)) {
        const QFileInfo info(path);
        // When the trash refuses, the entry is removed permanently; a folder is removed with all
        // its contents.
        if (!(info.isDir() ? QDir(path).removeRecursively() : QFile::remove(path))) return false;
    }
    // Deleting the item also removes it and its children from the tree.
    delete item;
    return true;
}

QString TCustomSHTree::NewFolder(QTreeWidgetItem *parentOrNull) {
    const QString folder = FolderIdOf(parentOrNull);
    // The name comes from the messages and is numbered when taken, as in "New folder(1)".
    const QString path = freeName(folder, Msg("CKR_NewFolderName"));
    if (!QDir().mkdir(path)) return QString();
    if (parentOrNull) {
        const QSignalBlocker block(this);
        // The parent's level is read again so the new folder appears in its sorted or stored
        // place. At the top level the whole tree is reloaded.
        qDeleteAll(parentOrNull->takeChildren());
        parentOrNull->setData(0, FilledRole, false);
        FillChildren(parentOrNull);
        parentOrNull->setExpanded(true);
    } else {
        Reload();
    }
    return path;
}

TCustomSHTree::DropZone TCustomSHTree::ZoneAt(QTreeWidgetItem *item, int y) const {
    // On a folder row, the top kEdge pixels mean before and the bottom kEdge pixels mean after.
    // For a row from y 100 to 117, y 100–103 is Before, 104–113 is Into and 114–117 is After.
    if (!item) return DropZone::None;
    const QRect rect = visualItemRect(item);
    if (NodeOf(item).isFolder) {
        // The shown root only accepts drops into it.
        if (m_showRoot && !item->parent()) return DropZone::Into;
        if (y < rect.top() + kEdge) return DropZone::Before;
        if (y >= rect.bottom() - kEdge + 1) return DropZone::After;
        return DropZone::Into;
    }
    // File rows are split at their middle into before and after.
    return y < rect.center().y() ? DropZone::Before : DropZone::After;
}

void TCustomSHTree::rewriteOrder(QTreeWidgetItem *target, DropZone zone, const QStringList &paths) {
    // Runs only when a stored order is in use. It writes the order of the target's level with the
    // dropped paths placed before or after the target's index.
    if (m_sortByName || paths.isEmpty() || !m_hive || m_orderKey.isEmpty()) return;
    QTreeWidgetItem *parent = target->parent();
    const QList<QTreeWidgetItem *> level = levelOf(parent);
    if (level.isEmpty()) return;
    QList<OrderEntry> entries;
    for (QTreeWidgetItem *item : level) {
        const QString name = item->data(0, FileNameRole).toString();
        entries.append({name, name, item->data(0, FolderRole).toBool()});
    }
    TMenuOrderWrite write;
    // OrderAfterDrop returns records with explicit positions, which are written one by one and
    // then saved for that folder's key.
    for (const TSaveOrderItem &record : OrderAfterDrop(entries, int(level.indexOf(target)), zone == DropZone::Before, paths))
        write.AddItem(record.ShortName, record.LongName, record.Position, record.IsFolder);
    write.SetCompareFolder(FolderIdOf(parent));
    write.SaveOrder(*m_hive, orderKeyOf(parent));
}

bool TCustomSHTree::DropPaths(const QStringList &paths, QTreeWidgetItem *target, DropZone zone, bool move) {
    // Drops into a file are refused; Before and After place the entries in the target's parent
    // folder.
    if (!target || zone == DropZone::None || paths.isEmpty() || m_readOnly) return false;
    if (zone == DropZone::Into && !NodeOf(target).isFolder) return false;
    QTreeWidgetItem *level = zone == DropZone::Into ? target : target->parent();
    const QString folder = FolderIdOf(level);
    // The order is written before anything is moved or copied. The refresh or re-sort below then
    // reads it back.
    if (zone != DropZone::Into) rewriteOrder(target, zone, paths);
    bool changed = false;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.exists()) continue;
        // A path that is already in this folder is only reordered and is not copied.
        if (info.absolutePath() == QFileInfo(folder).absoluteFilePath()) continue;  // a reorder within the folder
        if (move && isInside(FindItem(folder), FindItem(path))) continue;           // into its own descendant
        const QString dest = freeName(folder, info.fileName());
        // Every remaining path is moved or copied under a free name in the folder. changed is true
        // if any one of them succeeded.
        changed = (move ? QDir().rename(path, dest) : copyEntry(path, dest)) || changed;
    }
    // Moves and copies change the folders; a reorder only the sequence of the level.
    if (changed) RefreshTree();
    else SortChildren(level);
    // Returns true once the drop is handled, even if no file was moved or copied.
    return true;
}

bool TCustomSHTree::DropUrl(const QString &url, const QString &title, QTreeWidgetItem *target, DropZone zone) {
    if (!target || zone == DropZone::None || url.isEmpty() || m_readOnly) return false;
    if (zone == DropZone::Into && !NodeOf(target).isFolder) return false;
    QTreeWidgetItem *level = zone == DropZone::Into ? target : target->parent();
    // The shortcut is named by the title, or by the address when no title was given. An empty
    // result means it could not be created.
    const QString path = Shortcut::Create(FolderIdOf(level), title.isEmpty() ? url : title, url);
    if (path.isEmpty()) return false;
    if (zone != DropZone::Into) rewriteOrder(target, zone, {path});
    RefreshTree();
    return true;
}

void TCustomSHTree::startDrag(Qt::DropActions) {
    QTreeWidgetItem *item = currentItem();
    // The shown root cannot be dragged.
    if (!item || (m_showRoot && !item->parent())) return;
    const ShellNode node = NodeOf(item);
    auto *mime = new QMimeData;
    const QString target = node.target();
    // A favorite goes out as its shortcut file for file managers and as its address for
    // browsers; a history entry as its address.
    if (m_source->IsFileSystem()) SetShortcutDragData(*mime, node.id, node.isFolder ? QString() : target, node.displayName);
    else if (!target.isEmpty()) SetUrlDragData(*mime, target, node.displayName);
    // The internal format carries the node's id in UTF-8, so dragEnterEvent can recognise this
    // tree's own drags.
    mime->setData(QString::fromLatin1(kInternalMime), node.id.toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(item->icon(0).pixmap(16, 16));
    // m_dragged is only valid while the drag runs; exec blocks until the drop, and MoveAction is
    // the default.
    m_dragged = item;
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
    m_dragged = nullptr;
}

bool TCustomSHTree::validInternalMove(QTreeWidgetItem *target, DropZone zone) const {
    if (!m_dragged || !target || target == m_dragged) return false;
    // An entry cannot be dropped into a file, or into the folder that already holds it.
    if (zone == DropZone::Into && (!NodeOf(target).isFolder || target == m_dragged->parent())) return false;
    // A folder cannot be dropped onto itself or onto any of its descendants.
    return !isInside(target, m_dragged);
}

void TCustomSHTree::dragEnterEvent(QDragEnterEvent *event) {
    const QMimeData *mime = event->mimeData();
    // The internal format counts only when this tree is the source of the drag.
    const bool internal = mime->hasFormat(QString::fromLatin1(kInternalMime)) && event->source() == this;
    if (m_readOnly || !(internal || HasDropFiles(*mime) || HasDropURL(*mime))) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TCustomSHTree::dragMoveEvent(QDragMoveEvent *event) {
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    const DropZone zone = ZoneAt(item, event->position().toPoint().y());
    const bool internal = event->source() == this && m_dragged;
    const bool ok = item && zone != DropZone::None && (!internal || validInternalMove(item, zone)) &&
                    !(zone == DropZone::Into && !NodeOf(item).isFolder);
    // The mark and the expand timer change only when the item or zone changes, so the rest timer
    // keeps counting while the pointer stays put.
    if (item != m_dropItem || zone != m_dropZone) {
        m_dropItem = item;
        m_dropZone = ok ? zone : DropZone::None;
        // The timer is armed only for a valid drop into a closed folder.
        if (ok && zone == DropZone::Into && !item->isExpanded()) m_expandTimer.Arm(item);
        else m_expandTimer.Disarm();
        viewport()->update();
    }
    QTreeWidget::dragMoveEvent(event);  // scrolls near the edges
    if (!ok) {
        event->ignore();
        return;
    }
    const bool webUrl = !internal && !HasDropFiles(*event->mimeData());
    // An internal drag moves, dropped files are copied, and a web address becomes a link shortcut.
    event->setDropAction(internal ? Qt::MoveAction : webUrl ? Qt::LinkAction : Qt::CopyAction);
    event->accept();
}

void TCustomSHTree::dragLeaveEvent(QDragLeaveEvent *event) {
    // Clears the drop mark, stops the expand timer and repaints.
    clearDropMark();
    QTreeWidget::dragLeaveEvent(event);
}

void TCustomSHTree::clearDropMark() {
    m_dropItem = nullptr;
    m_dropZone = DropZone::None;
    m_expandTimer.Disarm();
    viewport()->update();
}

void TCustomSHTree::dropEvent(QDropEvent *event) {
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    const DropZone zone = ZoneAt(target, event->position().toPoint().y());
    // An internal drop requires m_dragged, which startDrag sets only while its drag runs.
    const bool internal = event->source() == this && m_dragged;
    clearDropMark();
    if (!target || zone == DropZone::None) return;
    if (internal) {
        if (!validInternalMove(target, zone)) return;
        // The path is read before the drop, because DropPaths may rebuild the tree and delete the
        // dragged item.
        const QString path = NodeOf(m_dragged).id;
        m_dragged = nullptr;  // the drop may rebuild the tree
        DropPaths({path}, target, zone, true);
        event->setDropAction(Qt::IgnoreAction);  // the move is done; the source deletes nothing
        event->accept();
        return;
    }
    const QMimeData &data = *event->mimeData();
    QStringList paths;
    QString url;
    QString title;
    // Files first (a dragged favorite is its shortcut file), then an address with its title.
    if (ReadDropFiles(data, paths)) DropPaths(paths, target, zone, false);
    else if (ReadDropURL(data, url, title)) DropUrl(url, title == url ? QString() : title, target, zone);
    else return;
    event->acceptProposedAction();
}

void TCustomSHTree::paintEvent(QPaintEvent *event) {
    QTreeWidget::paintEvent(event);
    // The mark is painted over the base painting, and only while a valid drop zone is set.
    if (!m_dropItem || m_dropZone == DropZone::None) return;
    QPainter painter(viewport());
    const QRect rect = visualItemRect(m_dropItem);
    painter.setPen(QPen(palette().highlight().color(), 2));
    if (m_dropZone == DropZone::Into) painter.drawRect(rect.adjusted(1, 1, -1, -1));
    else {
        // Before and After draw a 2-pixel line along the row's top or bottom edge, out to the
        // viewport's right edge; Into draws a frame inside the row.
        const int y = m_dropZone == DropZone::Before ? rect.top() : rect.bottom();
        painter.drawLine(rect.left(), y, viewport()->width(), y);
    }
}

}  // namespace ondrel
