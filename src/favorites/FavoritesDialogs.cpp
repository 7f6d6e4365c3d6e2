/*
 * Builds the three small dialogs of the favorites features from plain widgets with translated
 * captions. The add dialog lists the favorites folder and all its subfolders in one indented combo
 * box, lets a folder be created in place and refills the list to select it, and enables OK only
 * while the name makes a non-empty file name. The organize dialog wraps a watched, ordered folder
 * tree with buttons acting on its current item, and moves entries by renaming them on disk. The
 * external-tool dialog only collects two trimmed strings.
 */
#include "FavoritesDialogs.h"

#include "favorites/ShellFolder.h"
#include "favorites/ShellMenu.h"
#include "favorites/ShellTree.h"
#include "i18n/Languages.h"
#include "i18n/Messages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace ondrel {

namespace {

// OK is added before Cancel; the add dialog treats the box's first button as OK when enabling it.
QDialogButtonBox *okCancel(QDialog *dialog) {
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(Msg("CKR_BtnOk"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Msg("CKR_BtnCancel"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

AddFavoriteDialog::AddFavoriteDialog(const QString &favoritesFolder, const QString &title, QWidget *parent)
    : QDialog(parent), m_root(favoritesFolder), m_name(new QLineEdit(title.trimmed())), m_folders(new QComboBox) {
    setObjectName(QStringLiteral("dlgAddFavorite"));
    setWindowTitle(Msg("CKR_AddFavoriteTitle"));
    auto *form = new QFormLayout;
    form->addRow(Msg("CKR_AddFavoriteName"), m_name);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folders, 1);
    auto *newFolderButton = new QPushButton(Msg("CKR_TreeNewFolder"));
    folderRow->addWidget(newFolderButton);
    form->addRow(Msg("CKR_AddFavoriteFolder"), folderRow);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto *buttons = okCancel(this);
    layout->addWidget(buttons);
    fillFolders(m_root);
    connect(newFolderButton, &QPushButton::clicked, this, &AddFavoriteDialog::newFolder);
    const auto updateOk = [this, buttons] {
        // Checked once at start and on every keystroke, against the name as it would be written to
        // disk rather than the raw text.
        buttons->buttons().first()->setEnabled(!Shortcut::FileNameFromTitle(m_name->text()).trimmed().isEmpty());
    };
    connect(m_name, &QLineEdit::textChanged, this, updateOk);
    updateOk();
    resize(420, sizeHint().height());
}

void AddFavoriteDialog::fillFolders(const QString &select) {
    m_folders->clear();
    // The root comes first under its own folder name; every item carries its full path as data,
    // and Folder reads it back from there.
    m_folders->addItem(TCustomShellMenu::EntryIcon({m_root, QString(), QString(), true, {}}), QFileInfo(m_root).fileName(),
                       m_root);
    QStringList folders;
    // Symbolic links to folders are left out of the list.
    QDirIterator it(m_root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) folders << it.next();
    folders.sort(Qt::CaseInsensitive);
    for (const QString &folder : folders) {
        const QString relative = QDir(m_root).relativeFilePath(folder);
        // Indent grows by four spaces per level: root/News/Local has the relative path News/Local,
        // one slash, depth 2, eight spaces.
        const int depth = int(relative.count(QLatin1Char('/'))) + 1;
        m_folders->addItem(TCustomShellMenu::EntryIcon({folder, QString(), QString(), true, {}}),
                           QString(depth * 4, QLatin1Char(' ')) + QFileInfo(folder).fileName(), folder);
    }
    // findData gives -1 for a path not listed, and qMax turns that into the root.
    m_folders->setCurrentIndex(qMax(0, m_folders->findData(select)));
}

void AddFavoriteDialog::newFolder() {
    bool ok = false;
    const QString name = QInputDialog::getText(this, StripCaption(Msg("CKR_TreeNewFolder")), Msg("CKR_NewName"),
                                               QLineEdit::Normal, Msg("CKR_NewFolderName"), &ok);
    const QString clean = Shortcut::FileNameFromTitle(name).trimmed();
    if (!ok || clean.isEmpty()) return;
    // The new folder goes inside the folder currently chosen, not always the root.
    const QString path = Folder() + QLatin1Char('/') + clean;
    // mkpath also succeeds when the folder exists already, and the list is then refilled to select
    // it just the same.
    if (QDir().mkpath(path)) fillFolders(path);
}

QString AddFavoriteDialog::Name() const { return m_name->text().trimmed(); }
QString AddFavoriteDialog::Folder() const { return m_folders->currentData().toString(); }

QString AddFavoriteDialog::AddFavorite(const QString &folder, const QString &name, const QString &url, const QString &iconUrl) {
    // Without an address nothing is written; without a name the address itself names the shortcut.
    if (url.isEmpty()) return QString();
    return Shortcut::Create(folder, name.isEmpty() ? url : name, url, iconUrl);
}

OrganizeFavoritesDialog::OrganizeFavoritesDialog(const QString &folder, RegistryHive *hive, const QString &orderKey,
                                                 bool sortByName, QWidget *parent)
    : QDialog(parent), m_folder(folder), m_tree(new TCustomSHTree(std::make_shared<FolderSource>(folder))) {
    setObjectName(QStringLiteral("dlgOrganizeFavorites"));
    setWindowTitle(Msg("CKR_OrganizeFavoritesTitle"));
    // The cast relies on the tree keeping the FolderSource it was built with; its keys keep their
    // case here.
    if (auto *source = static_cast<FolderSource *>(m_tree->Source())) source->SetLowerCaseKeys(false);
    m_tree->setObjectName(QStringLiteral("tvOrganize"));
    m_tree->SetOpenOnSingleClick(false);
    m_tree->SetOrder(hive, orderKey);
    m_tree->SetSortByName(sortByName);
    // Watching the folder keeps the tree current while entries are renamed or moved on disk.
    m_tree->SetWatchFolder(true);
    m_tree->Reload();

    auto *hint = new QLabel(Msg("CKR_OrganizeFavoritesHint"));
    hint->setWordWrap(true);
    auto *buttons = new QVBoxLayout;
    // Makes a button for a message key, connects it to its slot and stacks it in the column; it is
    // returned so its enabled state can be driven.
    const auto button = [&](const char *key, auto slot) {
        auto *b = new QPushButton(Msg(key));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    button("CKR_TreeNewFolder", [this] {
        QTreeWidgetItem *current = m_tree->currentItem();
        // The new folder goes inside the current item when that is a folder, beside it when it is
        // a file, and at the top level when nothing is current.
        QTreeWidgetItem *parent = current && TCustomSHTree::NodeOf(current).isFolder ? current
                                  : current                                          ? current->parent()
                                                                                     : nullptr;
        // The folder is made on disk first; only if its item turns up in the tree is it selected
        // and opened for naming.
        if (QTreeWidgetItem *made = m_tree->FindItem(m_tree->NewFolder(parent))) {
            m_tree->setCurrentItem(made);
            m_tree->editItem(made);
        }
    });
    QPushButton *rename = button("CKR_TreeRename", [this] {
        if (m_tree->currentItem()) m_tree->editItem(m_tree->currentItem());
    });
    QPushButton *move = button("CKR_OrganizeMove", [this] { moveSelected(); });
    QPushButton *remove = button("CKR_TreeDelete", [this] { m_tree->DeleteNode(m_tree->currentItem()); });
    buttons->addSpacing(12);
    button("CKR_ActFavoritesImport", [this] { Q_EMIT importRequested(); });
    button("CKR_ActFavoritesExport", [this] { Q_EMIT exportRequested(); });
    buttons->addStretch(1);
    auto *close = new QPushButton(Msg("CKR_BtnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    // Rename, move and delete need a current item; new folder, import and export do not.
    const auto updateButtons = [this, rename, move, remove] {
        const bool any = m_tree->currentItem() != nullptr;
        rename->setEnabled(any);
        move->setEnabled(any);
        remove->setEnabled(any);
    };
    connect(m_tree, &QTreeWidget::currentItemChanged, this, updateButtons);
    updateButtons();

    auto *left = new QVBoxLayout;
    left->addWidget(hint);
    left->addWidget(m_tree, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    resize(560, 420);
}

void OrganizeFavoritesDialog::moveSelected() {
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item) return;
    // The root leads the list and all subfolders follow, symbolic links left out.
    QStringList folders{m_folder};
    QDirIterator it(m_folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) folders << it.next();
    folders.sort(Qt::CaseInsensitive);
    const QString moved = TCustomSHTree::NodeOf(item).id;
    QStringList names;
    for (const QString &folder : folders) {
        // A folder cannot move into itself or below itself: moving /f/A hides both /f/A and
        // /f/A/B.
        if (folder == moved || folder.startsWith(moved + QLatin1Char('/'))) continue;
        // The root is offered by its folder name, every other folder by its path relative to the
        // root.
        names << (folder == m_folder ? QFileInfo(folder).fileName() : QDir(m_folder).relativeFilePath(folder));
    }
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(this, StripCaption(Msg("CKR_OrganizeMove")), Msg("CKR_OrganizeMoveTo"), names, 0, false, &ok);
    if (!ok) return;
    // Choosing the root's name maps back to the root; any other choice is joined to it: root
    // /f/Favorites, choice B/C and moved /f/Favorites/A/x.url give /f/Favorites/B/C/x.url.
    const QString target = chosen == QFileInfo(m_folder).fileName() ? m_folder : m_folder + QLatin1Char('/') + chosen;
    const QString dest = target + QLatin1Char('/') + QFileInfo(moved).fileName();
    // An existing entry of the same name blocks the move; the tree is refreshed only after a
    // successful rename.
    if (!QFileInfo::exists(dest) && QDir().rename(moved, dest)) m_tree->RefreshTree();
}

AddExternalToolDialog::AddExternalToolDialog(QWidget *parent) : QDialog(parent), m_name(new QLineEdit), m_command(new QLineEdit) {
    setWindowTitle(StripCaption(Msg("CKR_ActExtToolsAdd")));
    auto *form = new QFormLayout;
    form->addRow(Msg("CKR_AddFavoriteName"), m_name);
    form->addRow(Msg("CKR_ExtToolCommand"), m_command);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
    resize(420, sizeHint().height());
}

QString AddExternalToolDialog::Name() const { return m_name->text().trimmed(); }
QString AddExternalToolDialog::Command() const { return m_command->text().trimmed(); }

}  // namespace ondrel
