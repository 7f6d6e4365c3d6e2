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
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace ondrel {

namespace {
constexpr int kPageRole = Qt::UserRole + 1;
}

TFrmCloseAll::TFrmCloseAll(PageArea &pages, TkrSettings &settings, Questions &questions, QWidget *parent)
    : QDialog(parent), m_pages(pages), m_settings(settings), m_questions(questions) {
    s_open = true;
    setObjectName(QStringLiteral("FrmCloseAll"));
    setWindowTitle(tr("Select the tabs you want to close"));
    setFont(QApplication::font("QMenu"));
    auto *layout = new QVBoxLayout(this);
    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("lvAllPage"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({tr("Title"), tr("Address")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setIconSize(QSize(16, 16));
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(-1, Qt::AscendingOrder);
    m_list->header()->setSortIndicatorShown(true);
    m_list->setColumnWidth(0, settings.Columns0());
    m_list->setColumnWidth(1, settings.Columns1());
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &TFrmCloseAll::showContextMenu);
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmCloseAll::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 360);
    fill();
}

TFrmCloseAll::~TFrmCloseAll() {
    m_settings.SetColumns0(m_list->columnWidth(0));
    m_settings.SetColumns1(m_list->columnWidth(1));
    s_open = false;
}

void TFrmCloseAll::fill() {
    for (int i = 0; i < m_pages.PageCount(); ++i) {
        TkrWebBrowser *browser = m_pages.BrowserAt(i);
        auto *item = new QTreeWidgetItem(m_list);
        const QString url = browser->CurrentURL();
        item->setText(0, browser->LastTitle().isEmpty() ? url : browser->LastTitle());
        item->setText(1, url);
        item->setIcon(0, browser->FavIcon());
        item->setCheckState(0, Qt::Checked);
        item->setData(0, kPageRole, QVariant::fromValue<QObject *>(browser));
        // Pages that cannot be shown without the network are drawn in grey: neither local nor
        // loaded into the engine's cache (a page that completed without an error is held there).
        const QUrl address(url);
        const bool local = address.isLocalFile() ? QFileInfo::exists(address.toLocalFile())
                                                 : address.scheme() == u"about" || address.scheme() == u"data";
        const TPageRec *record = m_pages.PageAt(i);
        const bool cached = record && record->topComplete && !m_pages.IsUnavailable(i);
        if (!local && !cached) {
            item->setForeground(0, QColor(Qt::gray));
            item->setForeground(1, QColor(Qt::gray));
        }
    }
}

void TFrmCloseAll::showContextMenu(const QPoint &position) {
    QMenu menu(this);
    const auto forAll = [this](auto change) {
        for (int i = 0; i < m_list->topLevelItemCount(); ++i) change(m_list->topLevelItem(i));
    };
    menu.addAction(tr("Select &All"), this, [forAll] { forAll([](QTreeWidgetItem *i) { i->setCheckState(0, Qt::Checked); }); });
    menu.addAction(tr("&Deselect All"), this,
                   [forAll] { forAll([](QTreeWidgetItem *i) { i->setCheckState(0, Qt::Unchecked); }); });
    menu.addAction(tr("&Invert Selection"), this, [forAll] {
        forAll([](QTreeWidgetItem *i) { i->setCheckState(0, i->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked); });
    });
    QTreeWidgetItem *current = m_list->currentItem();
    QAction *copyAddress = menu.addAction(tr("Copy &Address"), this, [current] { QApplication::clipboard()->setText(current->text(1)); });
    QAction *copyTitle = menu.addAction(tr("Copy &Title"), this, [current] { QApplication::clipboard()->setText(current->text(0)); });
    copyAddress->setEnabled(current);
    copyTitle->setEnabled(current);
    menu.exec(m_list->viewport()->mapToGlobal(position));
}

void TFrmCloseAll::accept() {
    if (m_questions.AskYesNo(QStringLiteral("Ondrel"), Msg("CKR_CloseAllSelectedPage"), true)) {
        QList<const TkrWebBrowser *> ticked;
        for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = m_list->topLevelItem(i);
            if (item->checkState(0) == Qt::Checked)
                ticked.append(qobject_cast<TkrWebBrowser *>(item->data(0, kPageRole).value<QObject *>()));
        }
        for (int index = m_pages.PageCount() - 1; index >= 0; --index)
            if (ticked.contains(m_pages.BrowserAt(index))) m_pages.ClosePageAt(index, false);
    }
    QDialog::accept();
}

}  // namespace ondrel
