/*
 * Runs the close-from-list dialog. The constructor adds one ticked row per page and stores the
 * browser behind each row. The context menu ticks, unticks or inverts all rows, or copies the
 * current row's title or address, and accept closes the ticked pages after a yes answer. Column
 * widths come from the settings on opening and are written back on destruction, and s_open marks
 * that a dialog exists in the meantime.
 */
#include "CloseFromListDialog.h"

#include "PageArea.h"
#include "dialogs/Questions.h"
#include "i18n/Messages.h"
#include "settings/TkrSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace ondrel {

namespace {
// This role holds each row's pointer to its page's browser, so rows still find their page after
// sorting.
constexpr int kPageRole = Qt::UserRole + 1;
}

TFrmCloseAll::TFrmCloseAll(PageArea &pages, TkrSettings &settings, Questions &questions, QWidget *parent)
    : QDialog(parent), m_pages(pages), m_settings(settings), m_questions(questions) {
    s_open = true;
    setObjectName(QStringLiteral("FrmCloseAll"));
    setFont(QApplication::font("QMenu"));
    auto *layout = new QVBoxLayout(this);
    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("lvAllPage"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QString(), QString()});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setIconSize(QSize(16, 16));
    m_list->setSortingEnabled(true);
    // Column -1 leaves rows in page order until a header is clicked.
    m_list->sortByColumn(-1, Qt::AscendingOrder);
    m_list->header()->setSortIndicatorShown(true);
    m_list->setColumnWidth(0, settings.Columns0());
    m_list->setColumnWidth(1, settings.Columns1());
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &TFrmCloseAll::showContextMenu);
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmCloseAll::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The menu and its named actions are built before translation, since ApplyTranslationExtras
    // uses each action it looks up.
    createContextMenu();
    resize(560, 360);
    TranslateNewWindow(*this, settings.CurrentLanguage());
    fill();
}

void TFrmCloseAll::ApplyTranslationExtras(const TkrTrans &trans) {
    QTreeWidgetItem *header = m_list->headerItem();
    header->setText(0, trans.text(*this, QStringLiteral("TitleColumn"), header->text(0)));
    header->setText(1, trans.text(*this, QStringLiteral("AddressColumn"), header->text(1)));
    // Each name must match an action made in createContextMenu, because the lookup result is used
    // without a check.
    for (const auto &[name, key] :
         {std::pair{"actSelectAll", "CKR_SelectAll"}, std::pair{"actDeSelectAll", "CKR_DeSelectAll"},
          std::pair{"actInvertSelection", "CKR_InvertSelection"}, std::pair{"actCopyURL", "CKR_CopyURLToClipboard"},
          std::pair{"actCopyTitle", "CKR_CopyTitleToClipboard"}})
        m_menu->findChild<QAction *>(QLatin1String(name))->setText(Msg(key));
    findChild<QPushButton *>(QStringLiteral("btnOk"))->setText(Msg("CKR_BtnOk"));
    findChild<QPushButton *>(QStringLiteral("btnCancel"))->setText(Msg("CKR_BtnCancel"));
}

TFrmCloseAll::~TFrmCloseAll() {
    // Widths are saved on destruction, so a dialog closed with Cancel keeps them as well.
    m_settings.SetColumns0(m_list->columnWidth(0));
    m_settings.SetColumns1(m_list->columnWidth(1));
    s_open = false;
}

void TFrmCloseAll::fill() {
    for (int i = 0; i < m_pages.PageCount(); ++i) {
        TkrWebBrowser *browser = m_pages.BrowserAt(i);
        auto *item = new QTreeWidgetItem(m_list);
        const QString url = browser->CurrentURL();
        // A page without a title is listed by its address.
        item->setText(0, browser->LastTitle().isEmpty() ? url : browser->LastTitle());
        item->setText(1, url);
        item->setIcon(0, browser->FavIcon());
        // Every page starts ticked, so pressing OK without changes closes them all.
        item->setCheckState(0, Qt::Checked);
        item->setData(0, kPageRole, QVariant::fromValue<QObject *>(browser));
        // Pages that cannot be shown without the network are drawn in grey.
        if (!m_pages.IsPageAvailableOffline(i)) {
            item->setForeground(0, QColor(Qt::gray));
            item->setForeground(1, QColor(Qt::gray));
        }
    }
}

void TFrmCloseAll::createContextMenu() {
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmAllPage"));
    // Applies one change to every row, in whatever order the list shows.
    const auto forAll = [this](auto change) {
        for (int i = 0; i < m_list->topLevelItemCount(); ++i) change(m_list->topLevelItem(i));
    };
    const auto add = [this](const char *name, std::function<void()> run) {
        QAction *action = m_menu->addAction(QString(), this, std::move(run));
        action->setObjectName(QLatin1String(name));
        return action;
    };
    add("actSelectAll", [forAll] { forAll([](QTreeWidgetItem *i) { i->setCheckState(0, Qt::Checked); }); });
    add("actDeSelectAll", [forAll] { forAll([](QTreeWidgetItem *i) { i->setCheckState(0, Qt::Unchecked); }); });
    add("actInvertSelection", [forAll] {
        forAll([](QTreeWidgetItem *i) { i->setCheckState(0, i->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked); });
    });
    // Copies from the current row, not the ticked ones; column 1 is the address and column 0 the
    // title.
    const auto copy = [this](int column) {
        if (QTreeWidgetItem *current = m_list->currentItem()) QApplication::clipboard()->setText(current->text(column));
    };
    add("actCopyURL", [copy] { copy(1); });
    add("actCopyTitle", [copy] { copy(0); });
}

void TFrmCloseAll::showContextMenu(const QPoint &position) {
    // Without a current row both copy actions are disabled; the position is mapped from the list's
    // viewport to the screen.
    const bool current = m_list->currentItem();
    m_menu->findChild<QAction *>(QStringLiteral("actCopyURL"))->setEnabled(current);
    m_menu->findChild<QAction *>(QStringLiteral("actCopyTitle"))->setEnabled(current);
    m_menu->popup(m_list->viewport()->mapToGlobal(position));
}

void TFrmCloseAll::accept() {
    // The dialog is accepted whatever the answer; only a yes closes pages.
    if (m_questions.AskYesNo(QStringLiteral("Ondrel"), Msg("CKR_CloseAllSelectedPage"), true)) {
        QList<const TkrWebBrowser *> ticked;
        for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = m_list->topLevelItem(i);
            if (item->checkState(0) == Qt::Checked)
                ticked.append(qobject_cast<TkrWebBrowser *>(item->data(0, kPageRole).value<QObject *>()));
        }
        // Pages are matched by browser pointer rather than row, because sorting reorders rows.
        // Walking from the last index down means a close shifts only pages already visited.
        for (int index = m_pages.PageCount() - 1; index >= 0; --index)
            if (ticked.contains(m_pages.BrowserAt(index))) m_pages.ClosePageAt(index, false);
    }
    QDialog::accept();
}

}  // namespace ondrel
