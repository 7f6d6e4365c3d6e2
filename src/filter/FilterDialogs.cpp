/*
 * Two settings dialogs that write through TkrSettings as each control is used, with only a Close
 * button and no apply step. ContentFilterDialog edits the filter switch and the user's pattern
 * list, rebuilding the list from the settings after each change. It also shows the imported lists
 * held by FilterListManager: each row keeps its source in UserRole, the tree is redrawn on
 * entriesChanged, and the selected row's report appears below it. PopupSettingsDialog maps four
 * checkboxes to the pop-up blocker's bit mask and back, and edits the allowed-site list the same
 * way as the patterns.
 */
#include "FilterDialogs.h"

#include "FilterLists.h"
#include "common/Questions.h"
#include "i18n/Messages.h"
#include "settings/TkrSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ondrel {

namespace {

// Only a Close button, whose rejected signal calls reject. Nothing is collected on close, because
// every control has already stored its value.
QDialogButtonBox *closeButtons(QDialog *dialog) {
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(Msg("CKR_BtnClose"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// A line edit with Add and Remove buttons under a list.
QHBoxLayout *editRow(QLineEdit *edit, QPushButton *add, QPushButton *remove) {
    auto *row = new QHBoxLayout;
    // Stretch 1 gives the edit all spare width, while the buttons keep their natural size.
    row->addWidget(edit, 1);
    row->addWidget(add);
    row->addWidget(remove);
    return row;
}

}  // namespace

// Built top to bottom: switch, description, patterns, edit row, the imported-lists group, then
// Close. The first fills run only after every signal is connected.
ContentFilterDialog::ContentFilterDialog(TkrSettings &settings, FilterListManager &lists, Questions &questions, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_lists(lists), m_questions(questions) {
    setObjectName(QStringLiteral("dlgContentFilter"));
    setWindowTitle(Msg("CKR_ContentFilterTitle"));
    auto *layout = new QVBoxLayout(this);

    m_enabled = new QCheckBox(Msg("CKR_ContentFilterEnable"), this);
    m_enabled->setObjectName(QStringLiteral("cbContentFilter"));
    m_enabled->setChecked(settings.ContentFilter());
    // The setting changes as soon as the box is toggled; closing the dialog cannot undo it.
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) { m_settings.SetContentFilter(on); });
    layout->addWidget(m_enabled);

    auto *description = new QLabel(Msg("CKR_ContentFilterDescription"), this);
    description->setWordWrap(true);
    layout->addWidget(description);
    m_patterns = new QListWidget(this);
    m_patterns->setObjectName(QStringLiteral("lvPatterns"));
    // Extended selection lets one Remove take several patterns.
    m_patterns->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_patterns->setUniformItemSizes(true);
    // The pattern list and the lists group share spare height 2 to 3.
    layout->addWidget(m_patterns, 2);
    m_newPattern = new QLineEdit(this);
    m_newPattern->setObjectName(QStringLiteral("edtPattern"));
    m_newPattern->setPlaceholderText(Msg("CKR_ContentFilterExample"));
    auto *add = new QPushButton(Msg("CKR_BtnAdd"), this);
    auto *remove = new QPushButton(Msg("CKR_BtnRemove"), this);
    connect(add, &QPushButton::clicked, this, &ContentFilterDialog::addPattern);
    // Return in the edit adds the pattern, just as the Add button does.
    connect(m_newPattern, &QLineEdit::returnPressed, this, &ContentFilterDialog::addPattern);
    connect(remove, &QPushButton::clicked, this, &ContentFilterDialog::removePatterns);
    layout->addLayout(editRow(m_newPattern, add, remove));

    auto *listsBox = new QGroupBox(Msg("CKR_FilterListsTitle"), this);
    auto *listsLayout = new QVBoxLayout(listsBox);
    m_listView = new QTreeWidget(listsBox);
    m_listView->setObjectName(QStringLiteral("tvFilterLists"));
    m_listView->setRootIsDecorated(false);
    m_listView->setHeaderHidden(true);
    // Column 0 holds the title, or the source when there is none, and column 1 holds the state.
    // Only column 0 stretches.
    m_listView->setColumnCount(2);
    m_listView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    listsLayout->addWidget(m_listView, 1);
    m_report = new QLabel(listsBox);
    m_report->setObjectName(QStringLiteral("lblFilterListReport"));
    m_report->setWordWrap(true);
    // Selectable so that an error or report text can be copied.
    m_report->setTextInteractionFlags(Qt::TextSelectableByMouse);
    listsLayout->addWidget(m_report);
    auto *buttons = new QHBoxLayout;
    auto *addFile = new QPushButton(Msg("CKR_FilterListAddFile"), listsBox);
    auto *addAddress = new QPushButton(Msg("CKR_FilterListAddAddress"), listsBox);
    auto *update = new QPushButton(Msg("CKR_FilterListUpdate"), listsBox);
    auto *removeList = new QPushButton(Msg("CKR_FilterListRemove"), listsBox);
    for (QPushButton *button : {addFile, addAddress, update, removeList}) buttons->addWidget(button);
    buttons->addStretch();
    listsLayout->addLayout(buttons);
    layout->addWidget(listsBox, 3);
    connect(addFile, &QPushButton::clicked, this, &ContentFilterDialog::addListFile);
    connect(addAddress, &QPushButton::clicked, this, &ContentFilterDialog::addListAddress);
    // Results arrive later through entriesChanged, which redraws the tree.
    connect(update, &QPushButton::clicked, this, [this] { m_lists.updateNow(); });
    connect(removeList, &QPushButton::clicked, this, [this] {
        // The source is read from UserRole because column 0 may show a title. With no current row
        // nothing happens.
        if (QTreeWidgetItem *item = m_listView->currentItem()) m_lists.remove(item->data(0, Qt::UserRole).toString());
    });
    connect(m_listView, &QTreeWidget::currentItemChanged, this, &ContentFilterDialog::showReport);
    // Every change to the entries, whether from this dialog or from background fetches and
    // conversions, rebuilds the tree.
    connect(&m_lists, &FilterListManager::entriesChanged, this, &ContentFilterDialog::fillLists);
    layout->addWidget(closeButtons(this));

    fillPatterns();
    fillLists();
    resize(720, 640);
}

void ContentFilterDialog::fillPatterns() {
    // Rebuilt from the settings rather than edited in place, so the view shows what the settings
    // hold after each change.
    m_patterns->clear();
    m_patterns->addItems(m_settings.FilterPatterns());
}

void ContentFilterDialog::addPattern() {
    // Input is trimmed, and blank input is ignored without clearing the edit.
    const QString pattern = m_newPattern->text().trimmed();
    if (pattern.isEmpty()) return;
    m_settings.AddFilterPattern(pattern);
    m_newPattern->clear();
    fillPatterns();
}

void ContentFilterDialog::removePatterns() {
    const QList<QListWidgetItem *> chosen = m_patterns->selectedItems();
    if (chosen.isEmpty()) return;
    QStringList kept;
    for (int i = 0; i < m_patterns->count(); ++i)
        if (!chosen.contains(m_patterns->item(i))) kept << m_patterns->item(i)->text();
    m_settings.SaveFilterPatterns(kept);
    fillPatterns();
}

void ContentFilterDialog::fillLists() {
    // The selection is remembered by source, since clear() deletes the items; the row with that
    // source is chosen again if it comes back.
    const QString current = m_listView->currentItem() ? m_listView->currentItem()->data(0, Qt::UserRole).toString() : QString();
    m_listView->clear();
    for (const FilterListEntry &entry : m_lists.entries()) {
        // The state column shows the error if there is one, else the local time of the last
        // update, else the never-updated text.
        QString state =
            !entry.error.isEmpty() ? entry.error
            : entry.updated.isValid()
                ? Msg("CKR_FilterListUpdated").arg(QLocale().toString(entry.updated.toLocalTime(), QLocale::ShortFormat))
                : Msg("CKR_FilterListNever");
        auto *item = new QTreeWidgetItem(m_listView, {entry.title.isEmpty() ? entry.source : entry.title, state});
        item->setData(0, Qt::UserRole, entry.source);
        item->setToolTip(0, entry.source);
        if (entry.source == current) m_listView->setCurrentItem(item);
    }
    // When the previous source is gone, for example after a removal, the first row is chosen. An
    // empty tree keeps no current item.
    if (!m_listView->currentItem() && m_listView->topLevelItemCount() > 0)
        m_listView->setCurrentItem(m_listView->topLevelItem(0));
    // Called directly so the report follows the rebuilt entries, including when no row can be
    // chosen.
    showReport();
}

void ContentFilterDialog::showReport() {
    QString text;
    if (QTreeWidgetItem *item = m_listView->currentItem()) {
        for (const FilterListEntry &entry : m_lists.entries()) {
            if (entry.source != item->data(0, Qt::UserRole).toString()) continue;
            text = entry.report;
            // The error comes first, then the report on the next line. Error "E" with report "R"
            // shows "E\nR"; an error alone shows alone.
            if (!entry.error.isEmpty()) text = entry.error + (text.isEmpty() ? QString() : QStringLiteral("\n") + text);
        }
    }
    // With no current row the label is emptied.
    m_report->setText(text);
}

void ContentFilterDialog::addListFile() {
    const QString path =
        QFileDialog::getOpenFileName(this, Msg("CKR_FilterListsTitle"), QString(), Msg("CKR_FilterListFileFilter"));
    // A cancelled file dialog gives an empty path, and nothing happens.
    if (path.isEmpty()) return;
    QString error;
    // Only a failure is written here. On success the manager's entriesChanged redraws the tree and
    // replaces the report.
    if (!m_lists.add(path, &error)) m_report->setText(Msg("CKR_FilterListFailed").arg(path, error));
}

void ContentFilterDialog::addListAddress() {
    // Prefilled with the scheme that acceptableAddress takes for any host.
    QString address = QStringLiteral("https://");
    // Cancelling the prompt changes nothing.
    if (!m_questions.AskText(Msg("CKR_FilterListsTitle"), Msg("CKR_FilterListAddressPrompt"), address)) return;
    QString error;
    if (!m_lists.add(address, &error)) m_report->setText(Msg("CKR_FilterListFailed").arg(address, error));
}

// Four pop-up switches stored as one bit mask, the close confirmation, and the allowed sites, all
// saved as they change.
PopupSettingsDialog::PopupSettingsDialog(TkrSettings &settings, QWidget *parent) : QDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("dlgPopupSettings"));
    setWindowTitle(Msg("CKR_PopupSettingsTitle"));
    auto *layout = new QVBoxLayout(this);
    m_smart = new QCheckBox(Msg("CKR_PopupSmartFilter"), this);
    m_trusted = new QCheckBox(Msg("CKR_PopupTrustedSites"), this);
    m_allowed = new QCheckBox(Msg("CKR_PopupAllowedSites"), this);
    m_engine = new QCheckBox(Msg("CKR_PopupEngineManager"), this);
    m_confirm = new QCheckBox(Msg("CKR_PopupConfirm"), this);
    m_smart->setObjectName(QStringLiteral("cbPopupSmartFilter"));
    m_trusted->setObjectName(QStringLiteral("cbPopupTrustedSites"));
    m_allowed->setObjectName(QStringLiteral("cbPopupAllowedSites"));
    m_engine->setObjectName(QStringLiteral("cbPopupEngineManager"));
    m_confirm->setObjectName(QStringLiteral("cbPopupConfirm"));
    // Laid out with the engine switch first. clicked rather than toggled is used, so the
    // setChecked calls in showBits do not call storeBits again.
    for (QCheckBox *box : {m_engine, m_smart, m_trusted, m_allowed, m_confirm}) {
        layout->addWidget(box);
        connect(box, &QCheckBox::clicked, this, &PopupSettingsDialog::storeBits);
    }
    m_sites = new QListWidget(this);
    m_sites->setObjectName(QStringLiteral("lvAllowedSites"));
    m_sites->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_sites, 1);
    m_newSite = new QLineEdit(this);
    m_newSite->setPlaceholderText(Msg("CKR_PopupSiteExample"));
    auto *add = new QPushButton(Msg("CKR_BtnAdd"), this);
    auto *remove = new QPushButton(Msg("CKR_BtnRemove"), this);
    const auto addSite = [this] {
        const QString site = m_newSite->text().trimmed().toLower();
        // Sites are stored lowercased; an empty entry or about:blank is refused.
        if (site.isEmpty() || site == QLatin1String("about:blank")) return;
        m_settings.AddAllowedSite(site);
        m_newSite->clear();
        fillSites();
    };
    connect(add, &QPushButton::clicked, this, addSite);
    connect(m_newSite, &QLineEdit::returnPressed, this, addSite);
    connect(remove, &QPushButton::clicked, this, [this] {
        QStringList kept;
        for (int i = 0; i < m_sites->count(); ++i)
            if (!m_sites->item(i)->isSelected()) kept << m_sites->item(i)->text();
        m_settings.SaveAllowedSites(kept);
        fillSites();
    });
    layout->addLayout(editRow(m_newSite, add, remove));
    layout->addWidget(closeButtons(this));
    showBits();
    fillSites();
    resize(480, 420);
}

void PopupSettingsDialog::showBits() {
    // Bit 8 is the engine switch, 1 smart, 2 trusted and 4 allowed, each read back into its box.
    const int bits = m_settings.PopupBlocker();
    m_engine->setChecked(bits & 8);
    m_smart->setChecked(bits & 1);
    m_trusted->setChecked(bits & 2);
    m_allowed->setChecked(bits & 4);
    m_confirm->setChecked(m_settings.ConfirmClosePopWin());
    // While bit 8 is set the other three stay visible but locked. For 14, engine, trusted and
    // allowed are checked, smart is unchecked, and all three are disabled.
    for (QCheckBox *box : {m_smart, m_trusted, m_allowed}) box->setEnabled(!(bits & 8));
}

void PopupSettingsDialog::storeBits() {
    // As the options page passes them: 14 with the engine's rule, else the three switches.
    const int bits = m_engine->isChecked()
                         ? 14
                         : (m_smart->isChecked() ? 1 : 0) | (m_trusted->isChecked() ? 2 : 0) | (m_allowed->isChecked() ? 4 : 0);
    m_settings.SetPopupBlocker(bits);
    m_settings.SetConfirmClosePopWin(m_confirm->isChecked());
    // Shown again so the locks follow the engine box. Unchecking the engine from 14 leaves trusted
    // and allowed checked, so the next store is 2|4 = 6.
    showBits();
}

void PopupSettingsDialog::fillSites() {
    m_sites->clear();
    // Rebuilt from the settings after each add and remove.
    m_sites->addItems(m_settings.AllowedSites());
}

}  // namespace ondrel
