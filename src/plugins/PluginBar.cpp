/*
 * Fills a toolbar with one action per plug-in folder and runs their clicks. SetFolders reloads
 * only when the folder list really changes, and Reload rebuilds every button from
 * MergedPluginFolders. A click swaps in the menu entry's file and a new run id, hands the button
 * to OnPluginButtonClick with a completion callback, and endClick puts both back. m_clicking
 * allows one click at a time, and m_clickNumber lets a late callback from an earlier click do
 * nothing.
 */
#include "PluginBar.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace ondrel {

// Image files become their own icon; any other existing file gets the system file icon, and a
// missing path an empty icon.
QIcon PluginIcon(const QString &path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
    QImageReader reader(path);
    if (reader.canRead()) {
        const QIcon icon(path);
        if (!icon.isNull()) return icon;
    }
    static QFileIconProvider provider;
    return provider.icon(QFileInfo(path));
}

TPluginButton::TPluginButton(TPluginInfo info, QObject *parent) : QAction(parent), m_info(std::move(info)) {}

TPluginButton::~TPluginButton() = default;

// The button holds the drop-down menu itself, so the menu lives exactly as long as the button.
void TPluginButton::SetDropDown(std::unique_ptr<QMenu> menu) {
    m_menu = std::move(menu);
    setMenu(m_menu.get());
}

// Parented to the bar, so the object goes when its toolbar does.
TkrPluginBar::TkrPluginBar(QToolBar *bar) : QObject(bar), m_bar(bar) {
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
}

TkrPluginBar::~TkrPluginBar() = default;

void TkrPluginBar::SetFolders(const QStringList &directories) {
    QStringList clean;
    for (const QString &directory : directories) {
        QString path = directory;
        while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
        clean << path;
    }
    // Same folders in the same order, compared without case, leave the existing buttons and any
    // click in progress alone.
    const bool same = clean.size() == m_folders.size() &&
                      std::equal(clean.cbegin(), clean.cend(), m_folders.cbegin(),
                                 [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; });
    if (same) return;
    m_folders = clean;
    Reload();
}

void TkrPluginBar::Reload() {
    if (!m_bar) return;
    // A click in progress is ended before its button is deleted, so its saved exec is put back
    // first.
    if (m_clicking) endClick();
    for (TPluginButton *button : Buttons()) delete button;
    for (const QString &folder : MergedPluginFolders(m_folders)) addButton(folder);
    Q_EMIT reloaded();
}

QList<TPluginButton *> TkrPluginBar::Buttons() const {
    return m_bar ? m_bar->findChildren<TPluginButton *>(QString(), Qt::FindDirectChildrenOnly) : QList<TPluginButton *>();
}

TPluginButton *TkrPluginBar::FindButtonByRunId(const QString &runId) const {
    // An id of nine characters or fewer finds no button.
    if (runId.size() <= 9) return nullptr;
    for (TPluginButton *button : Buttons())
        if (button->Info().runId == runId) return button;
    return nullptr;
}

void TkrPluginBar::addButton(const QString &folder) {
    TPluginInfo info = ReadPluginInfo(folder);
    info.runId = NewRunIdentifier();
    auto *button = new TPluginButton(std::move(info), m_bar);
    const TPluginInfo &i = button->Info();
    // OnGetButtonName, when set, renames every button; the toolbar's tool button gets the same
    // name below.
    button->setObjectName(OnGetButtonName ? OnGetButtonName(i.folderName) : i.folderName);
    button->setText(i.buttonText);
    button->setToolTip(i.toolTip.isEmpty() ? i.buttonText : i.toolTip);
    button->setStatusTip(i.toolTip);
    QIcon icon = PluginIcon(i.icon);
    // The hot icon is the one shown under the mouse.
    if (!icon.isNull() && i.hotIcon != i.icon && QImageReader(i.hotIcon).canRead())
        icon.addFile(i.hotIcon, QSize(), QIcon::Active);
    button->setIcon(icon);
    // Without a ComponentAvailable hook component buttons stay disabled; availability is checked
    // again at each click.
    if (i.kind == PluginKind::Component) button->setEnabled(ComponentAvailable && ComponentAvailable(i));
    // The guard makes a signal that arrives after the button was deleted do nothing.
    QPointer<TPluginButton> guard(button);
    connect(button, &QAction::triggered, this, [this, guard] {
        if (guard) Click(guard);
    });
    if (!i.menu.isEmpty()) {
        auto menu = std::make_unique<QMenu>();
        for (const PluginMenuEntry &entry : i.menu) {
            if (entry.separator) {
                menu->addSeparator();
                continue;
            }
            QAction *item = menu->addAction(PluginIcon(entry.icon), entry.caption);
            item->setStatusTip(entry.file);
            // A menu entry clicks the same button, with its file used as exec for that click only.
            connect(item, &QAction::triggered, this, [this, guard, file = entry.file] {
                if (guard) Click(guard, file);
            });
        }
        button->SetDropDown(std::move(menu));
    }
    m_bar->addAction(button);
    if (auto *tool = qobject_cast<QToolButton *>(m_bar->widgetForAction(button))) {
        tool->setObjectName(button->objectName());
        // A button with a drop-down becomes a split button: the main part clicks, the arrow opens
        // the menu.
        if (button->menu()) tool->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void TkrPluginBar::Click(TPluginButton *button, const QString &entryFile) {
    if (!button) return;
    TPluginInfo &info = button->Info();
    if (info.kind == PluginKind::Component) button->setEnabled(ComponentAvailable && ComponentAvailable(info));
    if (!button->isEnabled()) return;
    // Trace: the first click makes m_clickNumber 1; a second click ends it (2) and takes 3, so the
    // first click's late callback finds 1 != 3 and is ignored.
    if (m_clicking) endClick();  // one click at a time: a new one ends the last
    m_savedExec = info.exec;
    if (!entryFile.isEmpty()) info.exec = entryFile;
    info.runId = NewRunIdentifier();
    m_clicking = button;
    const quint64 click = ++m_clickNumber;
    // With no handler the click ends at once, restoring exec and the run id.
    if (!OnPluginButtonClick) {
        endClick();
        return;
    }
    OnPluginButtonClick(*this, *button, [this, click, self = QPointer<TkrPluginBar>(this)] {
        // self is checked before any member is read, so a callback after the bar is gone does
        // nothing.
        if (self && m_clickNumber == click && m_clicking) endClick();
    });
}

void TkrPluginBar::endClick() {
    TPluginButton *button = m_clicking;
    // Cleared before anything else, and the number bumped so that any pending callback is stale.
    m_clicking = nullptr;
    ++m_clickNumber;
    if (!button) return;
    // A new run id means the id handed out during the click no longer finds this button through
    // FindButtonByRunId.
    button->Info().runId = NewRunIdentifier();
    button->Info().exec = m_savedExec;
}

}  // namespace ondrel
