/*
 * A top-level window that shows the DownloadList model in a tree view, with buttons that act on
 * the current row and a line above the list for the store's problem. The constructor builds the
 * widgets and wires each button to a slot that hands the current row to the list. Button states
 * follow selection changes, changed data and removed rows. All texts come from the message table
 * and are set again when it changes, and that pass also refreshes the problem line.
 */
#include "DownloadsWindow.h"

#include "DownloadList.h"
#include "i18n/Messages.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace ondrel {

// Qt::Window makes this its own top-level window even when a parent is given.
DownloadsWindow::DownloadsWindow(DownloadList &list, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_list(list),
      m_problem(new QLabel(this)),
      m_view(new QTreeView(this)),
      m_pause(new QPushButton(this)),
      m_resume(new QPushButton(this)),
      m_cancel(new QPushButton(this)),
      m_open(new QPushButton(this)),
      m_folder(new QPushButton(this)),
      m_clear(new QPushButton(this)) {
    setObjectName(QStringLiteral("DownloadsWindow"));
    m_problem->setObjectName(QStringLiteral("storeProblem"));
    m_problem->setWordWrap(true);
    m_problem->setTextFormat(Qt::PlainText);
    // The view works on the list held by reference, so the list must outlive this window.
    m_view->setModel(&m_list);
    m_view->setRootIsDecorated(false);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->header()->setStretchLastSection(true);
    m_view->setColumnWidth(DownloadList::NameColumn, 220);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_pause, m_resume, m_cancel, m_open, m_folder}) buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(m_clear);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_problem);
    layout->addWidget(m_view);
    layout->addLayout(buttons);
    connect(m_pause, &QPushButton::clicked, this, &DownloadsWindow::pauseCurrent);
    connect(m_resume, &QPushButton::clicked, this, &DownloadsWindow::resumeCurrent);
    connect(m_cancel, &QPushButton::clicked, this, &DownloadsWindow::cancelCurrent);
    connect(m_open, &QPushButton::clicked, this, &DownloadsWindow::openCurrent);
    connect(m_folder, &QPushButton::clicked, this, &DownloadsWindow::showCurrentInFolder);
    // Clear goes straight to the list and ignores the current row, and updateButtons never
    // disables it.
    connect(m_clear, &QPushButton::clicked, &m_list, &DownloadList::clearFinished);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DownloadsWindow::updateButtons);
    // A download that changes state, or a removed row, changes which buttons apply even when the
    // selection stays the same.
    connect(&m_list, &QAbstractItemModel::dataChanged, this, &DownloadsWindow::updateButtons);
    connect(&m_list, &QAbstractItemModel::rowsRemoved, this, &DownloadsWindow::updateButtons);
    connect(&m_list, &DownloadList::storeProblemChanged, this, &DownloadsWindow::updateProblem);
    // Without an installed message table the texts are set only once, by the call below.
    if (MessageTable *table = InstalledMessageTable())
        connect(table, &MessageTable::changed, this, &DownloadsWindow::retranslate);
    retranslate();
    // With nothing selected yet, this leaves every button but Clear disabled.
    updateButtons();
    resize(640, 320);
}

void DownloadsWindow::retranslate() {
    setWindowTitle(Msg("CKR_DownloadsTitle"));
    m_pause->setText(Msg("CKR_DownloadPause"));
    m_resume->setText(Msg("CKR_DownloadResume"));
    m_cancel->setText(Msg("CKR_DownloadCancel"));
    m_open->setText(Msg("CKR_DownloadOpen"));
    m_folder->setText(Msg("CKR_DownloadShowInFolder"));
    m_clear->setText(Msg("CKR_DownloadClear"));
    updateProblem();
}

void DownloadsWindow::updateProblem() {
    const QString problem = m_list.storeProblem();
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
}

// Returns -1 when nothing is current; pauseCurrent, resumeCurrent and cancelCurrent pass that on
// unchanged.
int DownloadsWindow::currentRow() const {
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DownloadsWindow::updateButtons() {
    const int row = currentRow();
    // With no row the state is taken as Cancelled, which none of the checks below accept, so every
    // button here ends up disabled.
    const auto state = row >= 0 ? m_list.entry(row).state : DownloadJob::State::Cancelled;
    // Pause, resume and cancel need an entry that still has a job; Open and Show in folder only
    // need Completed, so a completed entry without a job enables those two alone.
    const bool live = row >= 0 && m_list.entry(row).job;
    m_pause->setEnabled(live && state == DownloadJob::State::Running);
    m_resume->setEnabled(live && state == DownloadJob::State::Paused);
    m_cancel->setEnabled(live);
    const bool done = row >= 0 && state == DownloadJob::State::Completed;
    m_open->setEnabled(done);
    m_folder->setEnabled(done);
}

void DownloadsWindow::pauseCurrent() { m_list.pause(currentRow()); }

void DownloadsWindow::resumeCurrent() { m_list.resume(currentRow()); }

void DownloadsWindow::cancelCurrent() { m_list.cancel(currentRow()); }

void DownloadsWindow::openCurrent() {
    // The state is checked again because this public slot can be called without the button.
    if (const int row = currentRow(); row >= 0 && m_list.entry(row).state == DownloadJob::State::Completed)
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_list.entry(row).path));
}

void DownloadsWindow::showCurrentInFolder() {
    // Unlike openCurrent, any row is accepted here: the folder of the entry's path opens even
    // before the download is complete.
    if (const int row = currentRow(); row >= 0)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_list.entry(row).path).absolutePath()));
}

}  // namespace ondrel
