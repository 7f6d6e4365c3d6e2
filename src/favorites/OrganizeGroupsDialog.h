#pragma once

#include "common/RichUrl.h"
#include "i18n/TkrTrans.h"

#include <QDialog>
#include <QMessageBox>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ondrel {

class RegistryHive;
class TCustomSHTree;

// "Organize Groups": the groups folder as a tree, and the pages of the chosen group as a list
// to delete, update, reorder and open; OK saves a changed group. Its texts are those of the
// window "FrmOrganizeGroups" of the language file in effect.
class TFrmOrganizeGroups : public QDialog, public TranslationExtras {
    Q_OBJECT
public:
    using SaveQuestion = std::function<QMessageBox::StandardButton()>;

    TFrmOrganizeGroups(const QString &groupsFolder, RegistryHive *hive, bool sortByName, QWidget *parent = nullptr,
                       const QString &languagePath = QString());

    void ApplyTranslationExtras(const TkrTrans &trans) override;

    TCustomSHTree *Tree() const { return m_tree; }
    QTreeWidget *List() const { return m_list; }
    QString ShownGroup() const { return m_shownPath; }
    bool Changed() const { return m_changed; }
    void setSaveQuestion(SaveQuestion question) { m_askSave = std::move(question); }

    // Loads a group file into the list (nothing for a folder or an unreadable file).
    void LoadGroup(const QString &path);
    bool SaveGroup();
    // Editing, as the buttons do it.
    void DeleteSelected();
    void MoveSelected(int delta);
    void UpdateSelected(const QString &title, const QString &url);
    void MoveItem(int from, int to);

    // The group opened when the browser starts (empty: none). The box under the list is ticked
    // while that group is shown; ticking it for another group makes that one the start-up group.
    void SetStartUpGroup(const QString &path);
    QString StartUpGroup() const { return m_startUpGroup; }

    // A page state with its "url" element's address and title replaced.
    static QString ReplaceUrlAndTitle(const QString &pageState, const QString &url, const QString &title);

Q_SIGNALS:
    void openGroupRequested(const QString &path);
    void openPageRequested(const ondrel::TRichURLList &page);
    void startUpGroupChanged(const QString &path);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onTreeSelection(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void askForUpdate();
    void updateButtons();
    void updateStartUpBox();
    void setChanged();

    TCustomSHTree *m_tree;
    QTreeWidget *m_list;
    QPushButton *m_delete;
    QPushButton *m_update;
    QPushButton *m_up;
    QPushButton *m_down;
    QCheckBox *m_startUp;
    QLabel *m_titleLabel;  // hidden: holds the title column's text for translators
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QString m_shownPath;
    QString m_startUpGroup;
    bool m_changed = false;
    bool m_reselecting = false;
    SaveQuestion m_askSave;
};

}  // namespace ondrel
