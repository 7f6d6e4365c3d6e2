/*
 * Lists each added bar's buttons as checkable, reorderable rows and writes every check or move
 * straight back to that bar through SetBarButtons. Choosing a bar calls listButtons, which
 * rebuilds the rows from BarButtons. During that rebuild, m_listing keeps the item-change handler
 * from applying a half-built list. Drag, up and down all go through MoveRow. Reset reorders by
 * DefaultButtonPosition. CloseAndStore saves each bar that still exists under its object name in
 * the settings.
 */
#include "CustomizeToolBarDialog.h"

#include "chrome/BandLayout.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ondrel {

namespace {

const int kActionRole = Qt::UserRole;

// The row's action travels as a QObject pointer under kActionRole; a row without one gives null,
// and applyList leaves such rows out.
QAction *actionOf(const QTreeWidgetItem *row) { return static_cast<QAction *>(row->data(0, kActionRole).value<QObject *>()); }

}  // namespace

// The buttons of the current bar: a drop onto another row moves the dragged row there.
class ButtonList : public QTreeWidget {
public:
    // Receives the dragged and target row indexes. dropEvent calls it without checking, so it must
    // be set before any drop.
    std::function<void(int from, int to)> moved;

protected:
    void dropEvent(QDropEvent *event) override {
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        QTreeWidgetItem *dragged = currentItem();
        // The tree's own move is ignored; MoveRow moves the row itself and applies the new order
        // to the bar.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        // A drop outside every row is refused.
        if (!target || !dragged || target == dragged) return;
        moved(indexOfTopLevelItem(dragged), indexOfTopLevelItem(target));
    }
};

TFrmCustomizeToolBar::TFrmCustomizeToolBar(TkrSettings &settings, QWidget *parent) : QDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("FrmCustomizeToolBar"));
    setFont(QApplication::font("QMenu"));
    m_barsHeading = new QLabel(this);
    m_barsHeading->setObjectName(QStringLiteral("lblToolBars"));
    m_barsHeading->hide();
    m_buttonsHeading = new QLabel(this);
    m_buttonsHeading->setObjectName(QStringLiteral("lblButtons"));
    m_buttonsHeading->hide();

    m_barList = new QTreeWidget;
    m_barList->setObjectName(QStringLiteral("lvToolBars"));
    m_barList->setRootIsDecorated(false);
    m_barList->setMinimumWidth(145);
    m_buttons = new ButtonList;
    m_buttons->setObjectName(QStringLiteral("lvButtons"));
    m_buttons->setRootIsDecorated(false);
    m_buttons->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_buttons->setDragEnabled(true);
    m_buttons->setAcceptDrops(true);
    m_buttons->setDragDropMode(QAbstractItemView::InternalMove);
    m_buttons->setMinimumWidth(241);
    // Every reordering, whether by drop or by the up and down buttons, ends in MoveRow.
    m_buttons->moved = [this](int from, int to) { MoveRow(from, to); };

    auto *reset = new QPushButton;
    reset->setObjectName(QStringLiteral("btnReset"));
    m_up = new QPushButton(QStringLiteral("\u25B2"));
    m_up->setObjectName(QStringLiteral("updListViewUp"));
    m_down = new QPushButton(QStringLiteral("\u25BC"));
    m_down->setObjectName(QStringLiteral("updListViewDown"));
    auto *close = new QPushButton;
    close->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *button : {reset, m_up, m_down, close}) button->setAutoDefault(false);
    close->setDefault(true);

    auto *side = new QVBoxLayout;
    side->addWidget(reset);
    side->addWidget(m_up);
    side->addWidget(m_down);
    side->addStretch(1);
    side->addWidget(close);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_barList, 145);
    layout->addWidget(m_buttons, 241);
    layout->addLayout(side);

    // With no current bar row the index is -1, and m_bars.value turns that into a null bar and an
    // empty button list.
    connect(m_barList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *row) { listButtons(row ? m_barList->indexOfTopLevelItem(row) : -1); });
    // A check change applies the whole list at once. Changes made while rows are rebuilt or moved
    // are skipped, since m_listing is set then.
    connect(m_buttons, &QTreeWidget::itemChanged, this, [this] {
        if (!m_listing) applyList();
    });
    connect(m_buttons, &QTreeWidget::currentItemChanged, this, &TFrmCustomizeToolBar::updateUpDown);
    connect(m_up, &QPushButton::clicked, this, [this] {
        const int row = m_buttons->indexOfTopLevelItem(m_buttons->currentItem());
        if (row > 0) MoveRow(row, row - 1);
    });
    connect(m_down, &QPushButton::clicked, this, [this] {
        const int row = m_buttons->indexOfTopLevelItem(m_buttons->currentItem());
        // The index checks make Up on the first row and Down on the last row do nothing.
        if (row >= 0 && row + 1 < m_buttons->topLevelItemCount()) MoveRow(row, row + 1);
    });
    connect(reset, &QPushButton::clicked, this, &TFrmCustomizeToolBar::Reset);
    connect(close, &QPushButton::clicked, this, &TFrmCustomizeToolBar::CloseAndStore);
    TranslateNewWindow(*this, m_settings.CurrentLanguage());
    updateUpDown();
    setFixedSize(sizeHint().expandedTo(QSize(493, 283)));
}

// The hidden heading labels' texts become the two column headers.
void TFrmCustomizeToolBar::ApplyTranslationExtras(const TkrTrans &) {
    m_barList->setHeaderLabels({m_barsHeading->text()});
    m_buttons->setHeaderLabels({m_buttonsHeading->text()});
}

void TFrmCustomizeToolBar::AddBar(QToolBar *bar, const QString &caption) {
    if (!bar) return;
    m_bars.append(bar);
    new QTreeWidgetItem(m_barList, {caption});
    // Every call selects the first bar row. Once it is current no change signal fires, so only the
    // first AddBar lists buttons.
    m_barList->setCurrentItem(m_barList->topLevelItem(0));
}

void TFrmCustomizeToolBar::listButtons(int barRow) {
    // An index out of range gives a null bar, which leaves the list empty.
    m_current = m_bars.value(barRow);
    m_listing = true;
    m_buttons->clear();
    if (m_current) {
        for (const BarButton &button : BarButtons(*m_current)) {
            // Separators show kSeparatorText; other rows drop the "&" mnemonic marks, so "&Back"
            // shows "Back".
            const QString text =
                button.action->isSeparator() ? kSeparatorText : QString(button.action->text()).remove(QLatin1Char('&'));
            auto *row = new QTreeWidgetItem(m_buttons, {text});
            row->setIcon(0, button.action->icon());
            row->setData(0, kActionRole, QVariant::fromValue<QObject *>(button.action));
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
            row->setCheckState(0, button.shown ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_listing = false;
    m_buttons->setCurrentItem(m_buttons->topLevelItem(0));
    updateUpDown();
}

void TFrmCustomizeToolBar::applyList() {
    if (!m_current) return;
    QList<BarButton> buttons;
    for (int i = 0; i < m_buttons->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_buttons->topLevelItem(i);
        // The row order becomes the bar order; the check state decides whether each button is
        // shown.
        if (QAction *action = actionOf(row)) buttons.append({action, row->checkState(0) == Qt::Checked});
    }
    SetBarButtons(*m_current, buttons);
}

void TFrmCustomizeToolBar::MoveRow(int from, int to) {
    const int count = m_buttons->topLevelItemCount();
    // An index out of range, or no move at all, changes nothing.
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
    m_listing = true;
    QTreeWidgetItem *row = m_buttons->takeTopLevelItem(from);
    m_buttons->insertTopLevelItem(to, row);
    m_listing = false;
    m_buttons->setCurrentItem(row);
    m_buttons->scrollToItem(row);
    // The bar is updated only after the row has settled at its new place.
    applyList();
}

void TFrmCustomizeToolBar::Reset() {
    if (!m_current) return;
    QList<BarButton> buttons = BarButtons(*m_current);
    // Each default position takes the first button that had it; the others keep their places.
    for (int position = 0; position < buttons.size(); ++position) {
        // Example: A at default 1, B at 0, C with none. Position 0 moves B first, giving B, A, C;
        // A already sits at 1. A and B become shown, while C keeps its place and state.
        const auto at = std::find_if(buttons.begin(), buttons.end(),
                                     [position](const BarButton &b) { return DefaultButtonPosition(*b.action) == position; });
        if (at == buttons.end()) continue;
        BarButton button = *at;
        button.shown = true;
        buttons.erase(at);
        buttons.insert(position, button);
    }
    SetBarButtons(*m_current, buttons);
    // The rows are rebuilt so that they show the reset order and checks.
    listButtons(m_bars.indexOf(m_current));
    m_buttons->setFocus();
}

void TFrmCustomizeToolBar::CloseAndStore() {
    // A bar destroyed meanwhile leaves a null pointer and is skipped.
    for (const QPointer<QToolBar> &bar : std::as_const(m_bars)) {
        if (!bar) continue;
        QList<ButtonState> layout;
        // Each button is stored by its action's object name together with its shown state.
        for (const BarButton &button : BarButtons(*bar)) layout.append({button.action->objectName(), button.shown});
        m_settings.SaveButtonLayout(bar->objectName(), layout);
    }
    accept();
}

// Both buttons follow only whether a row is current; the click handlers stop moves past either
// end.
void TFrmCustomizeToolBar::updateUpDown() {
    const bool selected = m_buttons->currentItem() != nullptr;
    m_up->setEnabled(selected);
    m_down->setEnabled(selected);
}

}  // namespace ondrel
