// The options dialog's frame: the page tree, the title bar, the keys, "Ok" and the backup.

#include "OptionsDialog.h"

#include "OptionsWidgets.h"
#include "i18n/Messages.h"
#include "settings/TkrSettings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ondrel {

namespace {

const QString kSection = QStringLiteral("FrmOptions");
// This is the tree's smallest width; ApplyTranslationExtras widens the tree for longer texts but
// never narrows it below this.
const int kTreeWidth = 168;

// Adds suffix when the chosen name has none, asks before overwriting, and gives an empty text when
// cancelled.
QString defaultSaveFile(QWidget *parent, const QString &title, const QString &folder, const QString &filter,
                        const QString &suffix) {
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString defaultOpenFile(QWidget *parent, const QString &title, const QString &folder, const QString &filter) {
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

void defaultInform(QWidget *parent, const QString &text) { QMessageBox::information(parent, QStringLiteral("Ondrel"), text); }

}  // namespace

// This is the full page order. addExtraPages ranks added pages by their position here and refuses
// identifiers that are not listed.
QStringList TFrmOptions::PageIdentifiers() {
    return {
        QStringLiteral("tvNode_Interface"),    QStringLiteral("tvNode_Startup"),         QStringLiteral("tvNode_FullScreen"),
        QStringLiteral("tvNode_Tabs"),         QStringLiteral("tvNode_TabsGeneral"),     QStringLiteral("tvNode_NewTabs"),
        QStringLiteral("tvNode_TabColors"),    QStringLiteral("tvNode_SlideShow"),       QStringLiteral("tvNode_General"),
        QStringLiteral("tvNode_Domain"),       QStringLiteral("tvNode_Confirmations"),   QStringLiteral("tvNode_Download"),
        QStringLiteral("tvNode_History"),      QStringLiteral("tvNode_MouseNavigation"), QStringLiteral("tvNode_ManageAddons"),
        QStringLiteral("tvNode_Translation"),  QStringLiteral("tvNode_Proxy"),           QStringLiteral("tvNode_PopupBlocker"),
        QStringLiteral("tvNode_ContentFilter")};
}

TFrmOptions::TFrmOptions(TkrSettings &settings, OptionsServices services, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_services(std::move(services)) {
    setObjectName(kSection);
    // Closing does not delete the dialog; whoever created it keeps it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Each of these three services that is not supplied falls back to a plain Qt dialog, so the
    // later calls always have a function to call.
    if (!m_services.saveFile) m_services.saveFile = defaultSaveFile;
    if (!m_services.openFile) m_services.openFile = defaultOpenFile;
    if (!m_services.inform) m_services.inform = defaultInform;
    setFont(QApplication::font("QMenu"));

    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("tvSelect"));
    m_tree->setHeaderHidden(true);
    m_tree->setFixedWidth(kTreeWidth);
    m_tree->setItemsExpandable(false);
    m_tree->setRootIsDecorated(false);
    m_tree->setIndentation(12);
    // Selected, focused and hovered nodes are drawn on the title bar's colour.
    m_tree->setStyleSheet(
        QStringLiteral("QTreeView::item:selected, QTreeView::item:hover { background: #BDCBFF; color: black; }"
                       "QTreeView::item { padding: 2px; }"));
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("pnlTitle"));
    m_title->setAutoFillBackground(true);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::Window, QColor(0xBD, 0xCB, 0xFF));
    titlePalette.setColor(QPalette::WindowText, Qt::black);
    m_title->setPalette(titlePalette);
    QFont titleFont = font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setMinimumHeight(26);
    m_title->setContentsMargins(6, 0, 6, 0);
    m_pagesStack = new QStackedWidget;
    m_pagesStack->setObjectName(QStringLiteral("pgcOptions"));

    buildInterfacePage();
    buildStartUpPage();
    buildFullScreenPage();
    buildTabsPage();
    buildTabsGeneralPage();
    buildNewTabsPage();
    buildTabColorsPage();
    buildSlideShowPage();
    buildGeneralPage();
    buildDomainPage();
    buildConfirmationsPage();
    buildDownloadPage();
    buildMouseNavigationPage();
    buildAddOnsPage();
    buildTranslationPage();
    buildPopupPage();
    buildContentFilterPage();
    // Extra pages come after the built-in ones, because their places are found among the nodes
    // already in the tree.
    addExtraPages();

    // These buttons are registered in m_buttons; BackupSettings later reads its dialog title from
    // the backup button's text.
    auto *backup = button("btnBackupSettings");
    auto *ok = button("btnOk");
    auto *cancel = button("btnCancel");
    connect(backup, &QPushButton::clicked, this, &TFrmOptions::BackupSettings);
    connect(ok, &QPushButton::clicked, this, &TFrmOptions::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(m_title);
    right->addWidget(m_pagesStack, 1);
    auto *top = new QHBoxLayout;
    top->addWidget(m_tree);
    top->addLayout(right, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(backup);
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    // This is connected before a first node is selected, so that the selection below already shows
    // its page and title.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) { showTree(current); });
    m_tree->expandAll();

    // Translation runs before load and before the first node is selected, so the title bar takes
    // the translated node text.
    TranslateNewWindow(*this, m_settings.CurrentLanguage());
    load();
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    m_tree->setFocus();
    // A fixed border, as large as the pages of this language need, at least 600 x 420.
    setFixedSize(sizeHint().expandedTo(QSize(600, 420)));
}

TFrmOptions::~TFrmOptions() = default;

// Puts the page into the stack and gives it a tree node below parentNode, or a top-level node when
// parentNode is null. Both the page and the node are found by identifier.
QWidget *TFrmOptions::addPage(const QString &identifier, const QString &pageName, QTreeWidgetItem *parentNode) {
    auto *page = new QWidget;
    page->setObjectName(pageName);
    m_pagesStack->addWidget(page);
    m_pages.insert(identifier, page);
    auto *node = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(m_tree);
    node->setData(0, Qt::UserRole, identifier);
    m_nodes.insert(identifier, node);
    return page;
}

void TFrmOptions::addExtraPages() {
    const QStringList order = PageIdentifiers();
    for (const OptionsPageMaker &make : std::as_const(m_services.extraPages)) {
        OptionsPage made = make(*this);
        const qsizetype rank = order.indexOf(made.identifier);
        // A made page is dropped, and its widget deleted, when it has no widget, its identifier is
        // not in PageIdentifiers, or a page with that identifier already exists.
        if (!made.widget || rank < 0 || m_pages.contains(made.identifier)) {
            delete made.widget;
            continue;
        }
        m_pagesStack->addWidget(made.widget);
        m_pages.insert(made.identifier, made.widget);
        // Top-level, before the first node that comes later in the full list.
        int at = 0;
        // Example: with top nodes at ranks 0, 1 and 8, a page of rank 3 stops at index 2, so it
        // goes before the rank-8 node. A node of an unlisted identifier ranks -1 and is passed
        // over.
        while (at < m_tree->topLevelItemCount() &&
               order.indexOf(m_tree->topLevelItem(at)->data(0, Qt::UserRole).toString()) < rank)
            ++at;
        auto *node = new QTreeWidgetItem;
        node->setData(0, Qt::UserRole, made.identifier);
        m_tree->insertTopLevelItem(at, node);
        m_nodes.insert(made.identifier, node);
        // Save hooks run in Confirm, after the built-in controls and lists are saved.
        if (made.save) m_extraSaves.append(std::move(made.save));
    }
}

QStringList TFrmOptions::ShownPageIdentifiers() const {
    QStringList shown;
    // The iterator walks every node, children included, in the order they are shown, each parent
    // before its children.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) shown << (*it)->data(0, Qt::UserRole).toString();
    return shown;
}

// An unknown identifier changes nothing and gives false.
bool TFrmOptions::SelectPage(const QString &identifier) {
    QTreeWidgetItem *node = m_nodes.value(identifier);
    if (!node) return false;
    m_tree->setCurrentItem(node);
    return true;
}

QString TFrmOptions::CurrentPageIdentifier() const {
    QTreeWidgetItem *node = m_tree->currentItem();
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

void TFrmOptions::showTree(QTreeWidgetItem *current) {
    // A null node, or one without a page, leaves the shown page as it is.
    if (!current) return;
    QWidget *page = m_pages.value(current->data(0, Qt::UserRole).toString());
    if (!page) return;
    m_pagesStack->setCurrentWidget(page);
    m_title->setText(current->text(0));
}

void TFrmOptions::ApplyTranslationExtras(const TkrTrans &trans) {
    // Each node's text is looked up by its page identifier, and the current text is passed along
    // with it.
    for (auto it = m_nodes.cbegin(); it != m_nodes.cend(); ++it)
        it.value()->setText(0, trans.text(*this, it.key(), it.value()->text(0)));
    // The title bar repeats the current node's text, so it has to follow the translation.
    if (QTreeWidgetItem *node = m_tree->currentItem()) m_title->setText(node->text(0));
    // Longer node texts widen the tree rather than being cut.
    int widest = 0;
    // Child nodes are measured with one indentation added.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        widest =
            qMax(widest, m_tree->fontMetrics().horizontalAdvance((*it)->text(0)) + ((*it)->parent() ? m_tree->indentation() : 0));
    // Example: widest 180 with a frame width of 1 gives 180 + 2 + 16 = 198, which is wider than
    // 168.
    m_tree->setFixedWidth(qMax(kTreeWidth, widest + 2 * m_tree->frameWidth() + 16));
    // The translation parameters are appended in quotes after the label's current text.
    if (m_translationParameters)
        m_translationParameters->setText(m_translationParameters->text() + QStringLiteral(" \"") + TranslationParameters() +
                                         QLatin1Char('"'));
    if (m_filterDescription) m_filterDescription->setText(Msg("CKR_ContentFilterDescription"));
    // The add-on columns are translated under these keys, and each key is also passed as the
    // second argument.
    const QStringList addOnColumns = {QStringLiteral("Name"), QStringLiteral("FileName"), QStringLiteral("ClassID")};
    for (int column = 0; column < addOnColumns.size(); ++column)
        m_addOns->headerItem()->setText(column, trans.text(*this, addOnColumns.at(column), addOnColumns.at(column)));
    QTreeWidgetItem *header = m_translations->headerItem();
    header->setText(0, trans.text(*this, QStringLiteral("TitleColumn"), header->text(0)));
    header->setText(1, trans.text(*this, QStringLiteral("URLColumn"), header->text(1)));
    // The preview is repainted so that it shows the new texts.
    if (m_preview) m_preview->update();
}

QPushButton *TFrmOptions::button(const char *name) {
    // Parented by the layout, so that the focus moves through the controls in their order.
    auto *b = new QPushButton;
    b->setObjectName(QLatin1String(name));
    // With no auto-default, Enter on a dialog control is not taken by a default button but reaches
    // keyPressEvent, which confirms.
    b->setAutoDefault(false);
    m_buttons.insert(QLatin1String(name), b);
    return b;
}

QCheckBox *TFrmOptions::checkBox(const char *name, QVBoxLayout *into) {
    auto *box = new QCheckBox;
    box->setObjectName(QLatin1String(name));
    m_boxes.insert(QLatin1String(name), box);
    if (into) into->addWidget(box);
    return box;
}

QLabel *TFrmOptions::label(const char *name, QVBoxLayout *into) {
    auto *l = new QLabel;
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    if (into) into->addWidget(l);
    return l;
}

// The group is registered under the first radio's name, so radios must not be empty. The field
// pointer is written on every click, so it must outlive the dialog.
QButtonGroup *TFrmOptions::radioGroup(QWidget *page, int *field, std::initializer_list<std::pair<const char *, int>> radios,
                                      QVBoxLayout *into) {
    auto *group = new QButtonGroup(page);
    for (const auto &[name, number] : radios) {
        auto *radio = new QRadioButton;
        radio->setObjectName(QLatin1String(name));
        group->addButton(radio, number);
        if (into) into->addWidget(radio);
    }
    // Clicking a radio stores its number in the group's working field.
    if (field) connect(group, &QButtonGroup::idClicked, this, [field](int id) { *field = id; });
    m_groups.insert(QLatin1String(radios.begin()->first), group);
    return group;
}

// Enter confirms and Esc cancels from any control that does not take these keys itself; all other
// keys go to QDialog.
void TFrmOptions::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    // One-line fields and buttons keep Enter and Esc for themselves.
    QWidget *focus = focusWidget();
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QAbstractSpinBox *>(focus)) return;
    if (auto *pushed = qobject_cast<QPushButton *>(focus)) {
        // Enter clicks the focused push button; Esc on a push button does nothing.
        if (key != Qt::Key_Escape) pushed->click();
        return;
    }
    if (qobject_cast<QToolButton *>(focus)) return;
    if (key == Qt::Key_Escape) reject();
    else Confirm();
}

// Full screen is left first. The controls are then stored, the cached settings saved, the lists
// saved and every extra page's save hook run, before the dialog closes.
void TFrmOptions::Confirm() {
    if (m_services.leaveFullScreen) m_services.leaveFullScreen();
    saveControls();
    m_settings.SaveCached();
    saveLists();
    for (const std::function<void()> &save : std::as_const(m_extraSaves)) save();
    accept();
}

void TFrmOptions::BackupSettings() {
    const QString file =
        m_services.saveFile(this, m_buttons.value(QStringLiteral("btnBackupSettings"))->text().remove(QLatin1Char('&')),
                            QDir::homePath(), QStringLiteral("Reg File(*.reg)"), QStringLiteral("reg"));
    // Cancelling the save dialog gives an empty name and exports nothing.
    if (file.isEmpty()) return;
    QString error;
    // A failed export shows the error text in a message and leaves the dialog open.
    if (!m_settings.ExportSettings(file, &error)) m_services.inform(this, error);
}

}  // namespace ondrel
