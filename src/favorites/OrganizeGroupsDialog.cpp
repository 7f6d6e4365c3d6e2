/*
 * Lets the user arrange the pages of saved groups: a shell tree over the groups folder, ordered by
 * the groups' order values in the hive, picks a group, and a two-column list shows its pages
 * (title, URL), each row keeping the page's full state in a hidden item role. Deleting, moving,
 * dragging and editing change only the list and set m_changed. SaveGroup writes the rows' states
 * back to the group file in list order. Switching groups while changed asks first, and OK saves
 * without asking, so edits are settled before LoadGroup clears the list. The start-up box shows
 * whether the shown group is the start-up group and reports a new choice when clicked.
 */
#include "OrganizeGroupsDialog.h"

#include "favorites/GroupFile.h"
#include "favorites/MenuOrder.h"
#include "favorites/ShellTree.h"
#include "i18n/Languages.h"
#include "i18n/Messages.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace ondrel {

namespace {

// Item data role on column 0 holding a row's whole page state; SaveGroup writes it and a double
// click passes it on.
constexpr int kStateRole = Qt::UserRole + 1;

struct PageEntry {
    QString url;
    QString title;
};

// The "URL" and "title" of a page state's "url" element (the current page, not its history).
PageEntry readEntry(const QString &pageState) {
    // Only direct children of the root urlItem are searched, and skipCurrentElement steps over
    // each other child with its subtree, so a nested url element is never picked. An empty result
    // (wrong root, no url child, or unreadable XML) makes LoadGroup skip the page.
    QXmlStreamReader reader(pageState);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("urlItem")) return {};
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("url"))
            return {reader.attributes().value(QStringLiteral("URL")).toString(),
                    reader.attributes().value(QStringLiteral("title")).toString()};
        reader.skipCurrentElement();
    }
    return {};
}

}  // namespace

// The tree's order key is the groups base key, then the last name of the groups folder, then a
// backslash: a folder ending in "Groups" gives GroupsTreeBaseKey() + "Groups\".
TFrmOrganizeGroups::TFrmOrganizeGroups(const QString &groupsFolder, RegistryHive *hive, bool sortByName, QWidget *parent,
                                       const QString &languagePath)
    : QDialog(parent),
      m_tree(new TCustomSHTree(std::make_shared<FolderSource>(groupsFolder))),
      m_list(new QTreeWidget),
      m_delete(new QPushButton),
      m_update(new QPushButton),
      m_up(new QPushButton),
      m_down(new QPushButton),
      m_startUp(new QCheckBox),
      m_titleLabel(new QLabel(this)) {
    setObjectName(QStringLiteral("FrmOrganizeGroups"));
    m_delete->setObjectName(QStringLiteral("btnDelete"));
    m_update->setObjectName(QStringLiteral("btnUpdate"));
    m_up->setObjectName(QStringLiteral("btnUp"));
    m_down->setObjectName(QStringLiteral("btnDown"));
    m_titleLabel->setObjectName(QStringLiteral("lblTitle"));
    m_titleLabel->hide();
    setMinimumSize(640, 346);
    // The cast holds because the constructor made the source a FolderSource just above.
    static_cast<FolderSource *>(m_tree->Source())->SetLowerCaseKeys(false);
    m_tree->setObjectName(QStringLiteral("tvGroups"));
    m_tree->SetOpenOnSingleClick(false);  // a click shows the group's pages; a double click opens them
    m_tree->SetOrder(hive, MenuOrder::GroupsTreeBaseKey() + QFileInfo(groupsFolder).fileName() + QLatin1Char('\\'));
    m_tree->SetSortByName(sortByName);
    m_tree->SetWatchFolder(true);
    m_tree->Reload();
    // No group starts selected, so the list stays empty until the user picks one.
    m_tree->setCurrentItem(nullptr);

    m_list->setObjectName(QStringLiteral("lvOrgShortCut"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QString(), QString()});
    m_list->setColumnWidth(0, 120);
    m_list->setColumnWidth(1, 235);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setDragEnabled(true);
    m_list->setAcceptDrops(true);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    // Drops are taken by eventFilter, so a drag goes through MoveItem and marks the group changed,
    // rather than being moved by the view alone.
    m_list->viewport()->installEventFilter(this);

    auto *edit = new QHBoxLayout;
    for (QPushButton *b : {m_delete, m_update, m_up, m_down}) edit->addWidget(b);
    edit->addStretch(1);
    m_startUp->setObjectName(QStringLiteral("chkStartUpGroup"));
    edit->addWidget(m_startUp);
    // Ticking makes the shown group the start-up group and unticking clears it; the choice is
    // emitted at once, not held until OK.
    connect(m_startUp, &QCheckBox::clicked, this, [this](bool ticked) {
        m_startUpGroup = ticked ? m_shownPath : QString();
        Q_EMIT startUpGroupChanged(m_startUpGroup);
    });
    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_list, 1);
    rightLayout->addLayout(edit);
    auto *splitter = new QSplitter;
    splitter->addWidget(m_tree);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 440});

    auto *buttons = new QDialogButtonBox;
    m_ok = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    // OK saves only when there are edits, then closes.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (m_changed) SaveGroup();
        accept();
    });
    // Cancel closes without saving, so unsaved edits are dropped.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);

    // Yes saves, No drops the edits and Cancel keeps the previous group selected, as handled in
    // onTreeSelection.
    m_askSave = [this] {
        return QMessageBox::question(this, QStringLiteral("Ondrel"), Msg("CKR_GroupHasChanged"),
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    };
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TFrmOrganizeGroups::onTreeSelection);
    // A double click on a tree node asks for the group at the node's id to be opened.
    connect(m_tree, &TCustomSHTree::OnNodeSelected, this, [this](const ShellNode &node) { Q_EMIT openGroupRequested(node.id); });
    connect(m_tree, &TCustomSHTree::OnWatchChanged, this, [this] {
        // The group shown went away: nothing is left to edit.
        if (!m_shownPath.isEmpty() && !QFileInfo::exists(m_shownPath)) {
            m_list->clear();
            m_shownPath.clear();
            m_changed = false;
            updateButtons();
        }
    });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TFrmOrganizeGroups::updateButtons);
    // A double click on a page asks for it to be opened with its title, URL and full state.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        Q_EMIT openPageRequested({item->text(0), item->text(1), item->data(0, kStateRole).toString()});
    });
    connect(m_delete, &QPushButton::clicked, this, &TFrmOrganizeGroups::DeleteSelected);
    connect(m_update, &QPushButton::clicked, this, &TFrmOrganizeGroups::askForUpdate);
    connect(m_up, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    updateButtons();
    TranslateNewWindow(*this, languagePath);
    m_tree->setFocus();
}

void TFrmOrganizeGroups::ApplyTranslationExtras(const TkrTrans &trans) {
    QTreeWidgetItem *header = m_list->headerItem();
    header->setText(0, m_titleLabel->text());
    header->setText(1, trans.text(*this, QStringLiteral("URLColumn"), header->text(1)));
    m_ok->setText(Msg("CKR_BtnOk"));
    m_cancel->setText(Msg("CKR_BtnCancel"));
}

void TFrmOrganizeGroups::onTreeSelection(QTreeWidgetItem *current, QTreeWidgetItem *previous) {
    // m_reselecting ignores the currentItemChanged that setCurrentItem(previous) fires below;
    // picking the shown group again does nothing.
    if (m_reselecting || !current) return;
    const ShellNode node = TCustomSHTree::NodeOf(current);
    if (node.id == m_shownPath) return;
    if (m_changed) {
        const QMessageBox::StandardButton answer = m_askSave();
        if (answer == QMessageBox::Cancel) {
            m_reselecting = true;
            m_tree->setCurrentItem(previous);
            m_reselecting = false;
            return;
        }
        if (answer == QMessageBox::Yes) SaveGroup();
        // Cleared after both Yes and No, so the next group loads without a second prompt.
        m_changed = false;
    }
    // Folders hold groups and are not loaded; the list keeps the previous group and its path.
    if (node.isFolder) return;
    LoadGroup(node.id);
}

// State is reset first, so a path that is not a file leaves an empty list, no shown path and a
// disabled start-up box.
void TFrmOrganizeGroups::LoadGroup(const QString &path) {
    m_list->clear();
    m_shownPath.clear();
    m_changed = false;
    if (!QFileInfo(path).isFile()) {
        updateButtons();
        return;
    }
    m_shownPath = path;
    // Plain groups are converted entry by entry; both forms give page states here.
    const QString text = GroupFile::groupItemsText(path);
    for (const TRichURLList &item : GroupFile::readGroupDocument(GroupFile::wrapSession(text))) {
        const PageEntry entry = readEntry(item.pageState);
        // Pages without a URL get no row, so saving after any edit leaves them out of the file.
        if (entry.url.isEmpty()) continue;
        auto *row = new QTreeWidgetItem({entry.title, entry.url});
        row->setData(0, kStateRole, item.pageState);
        row->setToolTip(0, entry.title);
        row->setToolTip(1, entry.url);
        // Without ItemIsDropEnabled a row cannot become the child of another; drops only reorder.
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        m_list->addTopLevelItem(row);
    }
    updateButtons();
}

// Joins the states, each followed by CRLF, in list order. m_changed is cleared only when the write
// succeeds, so a failed write keeps the edits pending. False when no group is shown.
bool TFrmOrganizeGroups::SaveGroup() {
    if (m_shownPath.isEmpty()) return false;
    QString states;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        states += m_list->topLevelItem(i)->data(0, kStateRole).toString() + QStringLiteral("\r\n");
    const bool written = GroupFile::writeGroupFile(m_shownPath, states);
    if (written) m_changed = false;
    return written;
}

void TFrmOrganizeGroups::setChanged() {
    m_changed = true;
    updateButtons();
}

void TFrmOrganizeGroups::DeleteSelected() {
    QTreeWidgetItem *item = m_list->currentItem();
    if (!item) return;
    const int index = m_list->indexOfTopLevelItem(item);
    delete item;
    // The row that took the deleted one's place is selected, or the new last row: deleting index 4
    // of 5 rows selects index 3.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(qMin(index, m_list->topLevelItemCount() - 1)));
    setChanged();
}

void TFrmOrganizeGroups::MoveItem(int from, int to) {
    // Out-of-range or equal indexes do nothing and leave m_changed as it was, so Up on the first
    // row or Down on the last is a no-op.
    if (from < 0 || from >= m_list->topLevelItemCount() || to < 0 || to >= m_list->topLevelItemCount() || from == to) return;
    QTreeWidgetItem *item = m_list->takeTopLevelItem(from);
    m_list->insertTopLevelItem(to, item);
    m_list->setCurrentItem(item);
    setChanged();
}

void TFrmOrganizeGroups::MoveSelected(int delta) {
    QTreeWidgetItem *item = m_list->currentItem();
    if (!item) return;
    const int index = m_list->indexOfTopLevelItem(item);
    MoveItem(index, index + delta);
}

void TFrmOrganizeGroups::UpdateSelected(const QString &title, const QString &url) {
    QTreeWidgetItem *item = m_list->currentItem();
    // The URL is trimmed, the title kept as typed; a blank URL is refused.
    if (!item || url.trimmed().isEmpty()) return;
    const QString state = ReplaceUrlAndTitle(item->data(0, kStateRole).toString(), url.trimmed(), title);
    // An empty result (unreadable state or no url element) leaves the row untouched.
    if (state.isEmpty()) return;
    item->setText(0, title);
    item->setText(1, url.trimmed());
    item->setData(0, kStateRole, state);
    setChanged();
}

void TFrmOrganizeGroups::askForUpdate() {
    QTreeWidgetItem *item = m_list->currentItem();
    if (!item) return;
    QDialog dialog(this);
    dialog.setWindowTitle(StripCaption(m_update->text()));
    auto *title = new QLineEdit(item->text(0));
    auto *url = new QLineEdit(item->text(1));
    auto *form = new QFormLayout;
    form->addRow(m_list->headerItem()->text(0), title);
    form->addRow(m_list->headerItem()->text(1), url);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(Msg("CKR_BtnOk"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Msg("CKR_BtnCancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The editor is as wide as this dialog and as tall as it needs.
    dialog.resize(width(), dialog.sizeHint().height());
    if (dialog.exec() == QDialog::Accepted) UpdateSelected(title->text(), url->text());
}

// Copies the state token by token and rewrites only the first url element at depth 2, a direct
// child of the root, the same element readEntry reads. Its URL and title attributes are replaced
// where they stand, missing ones are appended, and the others are copied. Start and end document
// tokens are skipped, so the output has no XML declaration. Returns empty on an XML error or when
// no such element exists.
QString TFrmOrganizeGroups::ReplaceUrlAndTitle(const QString &pageState, const QString &url, const QString &title) {
    QXmlStreamReader reader(pageState);
    QString out;
    QXmlStreamWriter writer(&out);
    int depth = 0;
    bool replaced = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartDocument() || reader.isEndDocument()) continue;
        if (reader.isStartElement()) {
            ++depth;
            if (depth == 2 && !replaced && reader.name() == QLatin1String("url")) {
                writer.writeStartElement(QStringLiteral("url"));
                for (const QXmlStreamAttribute &a : reader.attributes()) {
                    if (a.name() == QLatin1String("URL")) writer.writeAttribute(QStringLiteral("URL"), url);
                    else if (a.name() == QLatin1String("title")) writer.writeAttribute(QStringLiteral("title"), title);
                    else writer.writeAttribute(a);
                }
                if (!reader.attributes().hasAttribute(QStringLiteral("URL"))) writer.writeAttribute(QStringLiteral("URL"), url);
                if (!reader.attributes().hasAttribute(QStringLiteral("title")))
                    writer.writeAttribute(QStringLiteral("title"), title);
                replaced = true;
                // The start element was written by hand, so writeCurrentToken is skipped. depth
                // was already raised, so its end element lowers it as usual and the writer closes
                // it.
                continue;
            }
        }
        if (reader.isEndElement()) --depth;
        writer.writeCurrentToken(reader);
    }
    return reader.hasError() || !replaced ? QString() : out;
}

void TFrmOrganizeGroups::updateButtons() {
    // All four edit buttons need a current row that is also selected.
    const bool selected = m_list->currentItem() != nullptr && !m_list->selectedItems().isEmpty();
    for (QPushButton *b : {m_delete, m_update, m_up, m_down}) b->setEnabled(selected);
    updateStartUpBox();
}

void TFrmOrganizeGroups::SetStartUpGroup(const QString &path) {
    m_startUpGroup = path;
    updateStartUpBox();
}

void TFrmOrganizeGroups::updateStartUpBox() {
    // Enabled only while a group is shown. Ticked when both paths match as absolute paths, or when
    // the shown file exists and their canonical paths match. The exists check matters because
    // canonicalFilePath is empty for a missing file, and two empty strings would otherwise match.
    m_startUp->setEnabled(!m_shownPath.isEmpty());
    const QFileInfo shown(m_shownPath), startUp(m_startUpGroup);
    m_startUp->setChecked(!m_shownPath.isEmpty() && !m_startUpGroup.isEmpty() &&
                          (shown.absoluteFilePath() == startUp.absoluteFilePath() ||
                           (shown.exists() && shown.canonicalFilePath() == startUp.canonicalFilePath())));
}

void TFrmOrganizeGroups::keyPressEvent(QKeyEvent *event) {
    // Escape closes only when the focus is on neither an edit box nor a button.
    if (event->key() == Qt::Key_Escape &&
        (qobject_cast<QLineEdit *>(focusWidget()) || qobject_cast<QPushButton *>(focusWidget())))
        return;
    // Delete on the page list removes the current page.
    if (event->key() == Qt::Key_Delete && focusWidget() == m_list) {
        DeleteSelected();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFrmOrganizeGroups::eventFilter(QObject *watched, QEvent *event) {
    // A page dropped on another goes before it.
    if (watched == m_list->viewport() && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        QTreeWidgetItem *target = m_list->itemAt(drop->position().toPoint());
        QTreeWidgetItem *dragged = m_list->currentItem();
        if (dragged && drop->source() == m_list) {
            const int from = m_list->indexOfTopLevelItem(dragged);
            int to = target ? m_list->indexOfTopLevelItem(target) : m_list->topLevelItemCount() - 1;
            // Taking the dragged row out shifts later rows up by one, so a downward move lowers
            // the index. Dragging row 1 onto row 4 gives to = 3, which leaves it just before the
            // former row 4. A drop below all rows moves it to the end.
            if (target && from < to) --to;
            MoveItem(from, to);
            // IgnoreAction stops the view from making its own move after MoveItem; returning true
            // ends the drop here. Drops from other sources go to the default handling.
            drop->setDropAction(Qt::IgnoreAction);
            drop->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ondrel
