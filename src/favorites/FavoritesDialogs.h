#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ondrel {

class RegistryHive;
class TCustomSHTree;

// "Add to Favorites": the page's title as the shortcut's name and the folder to put it in.
class AddFavoriteDialog : public QDialog {
    Q_OBJECT
public:
    AddFavoriteDialog(const QString &favoritesFolder, const QString &title, QWidget *parent = nullptr);
    QString Name() const;
    QString Folder() const;
    // Writes the shortcut under a name not taken yet; its path, or empty when it failed.
    static QString AddFavorite(const QString &folder, const QString &name, const QString &url, const QString &iconUrl);

private:
    void fillFolders(const QString &select);
    void newFolder();

    QString m_root;
    QLineEdit *m_name;
    QComboBox *m_folders;
};

// "Organize Favorites" (and "Organize Links"): the folder as a tree to rearrange by dragging,
// with new folder, rename, move, delete, and the import and export of bookmarks.
class OrganizeFavoritesDialog : public QDialog {
    Q_OBJECT
public:
    OrganizeFavoritesDialog(const QString &folder, RegistryHive *hive, const QString &orderKey, bool sortByName,
                            QWidget *parent = nullptr);
    TCustomSHTree *Tree() const { return m_tree; }

Q_SIGNALS:
    void importRequested();
    void exportRequested();

private:
    void moveSelected();

    QString m_folder;
    TCustomSHTree *m_tree;
};

// "Add External Tool": a name and a command, written as a desktop entry into the folder.
class AddExternalToolDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddExternalToolDialog(QWidget *parent = nullptr);
    QString Name() const;
    QString Command() const;

private:
    QLineEdit *m_name;
    QLineEdit *m_command;
};

}  // namespace ondrel
