#include "BandLayout.h"

#include "settings/TkrSettings.h"
#include "settings/ToolBarLayout.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolButton>
#include <QScreen>
#include <QToolBar>

#include <algorithm>

namespace ondrel {

namespace {

const char *const kDefaultPosition = "defaultPosition";

// A bar's buttons: the menu bar's menus for the bar that holds the menu bar.
QList<QAction *> barButtons(QToolBar &bar) {
    if (auto *menuBar = bar.findChild<QMenuBar *>()) return menuBar->actions();
    return bar.actions();
}

// What the parts gave a button's widget (its menu, how the menu opens, its name): a button put
// on the bar again gets a new widget, which takes these over.
struct ButtonLook {
    QPointer<QMenu> menu;
    QToolButton::ToolButtonPopupMode popupMode = QToolButton::DelayedPopup;
    QString name;
};

// The order of a tool bar's buttons with the ones taken off it, and their widgets' looks.
// It lives on the bar, so that every window part arranging the bar finds the same one by its type.
class ButtonOrder : public QObject {
    Q_OBJECT
public:
    explicit ButtonOrder(QToolBar &bar) : QObject(&bar) {}
    QList<QPointer<QAction>> buttons;
    QHash<QAction *, ButtonLook> looks;
};

ButtonOrder *orderOf(QToolBar &bar) { return bar.findChild<ButtonOrder *>(QString(), Qt::FindDirectChildrenOnly); }

// Gives the buttons shown now their places as default positions, unless they have one.
void recordDefaultPositions(QToolBar &bar) {
    const QList<QAction *> buttons = barButtons(bar);
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons.at(i)->isVisible() && !buttons.at(i)->property(kDefaultPosition).isValid())
            buttons.at(i)->setProperty(kDefaultPosition, i);
}

}  // namespace

QList<BarButton> BarButtons(QToolBar &bar) {
    const QList<QAction *> onBar = barButtons(bar);
    QList<BarButton> buttons;
    if (bar.findChild<QMenuBar *>()) {
        for (QAction *action : onBar) buttons.append({action, action->isVisible()});
        return buttons;
    }
    if (ButtonOrder *order = orderOf(bar))
        for (const QPointer<QAction> &action : std::as_const(order->buttons))
            if (action) buttons.append({action, onBar.contains(action.data()) && action->isVisible()});
    // Buttons added since the last arrangement are shown where they stand.
    for (QAction *action : onBar)
        if (std::none_of(buttons.cbegin(), buttons.cend(), [action](const BarButton &b) { return b.action == action; }))
            buttons.append({action, action->isVisible()});
    return buttons;
}

void SetBarButtons(QToolBar &bar, const QList<BarButton> &buttons) {
    auto *menuBar = bar.findChild<QMenuBar *>();
    if (menuBar) {
        for (QAction *action : menuBar->actions()) menuBar->removeAction(action);
        for (const BarButton &button : buttons) {
            button.action->setVisible(button.shown);
            menuBar->addAction(button.action);
        }
        return;
    }
    ButtonOrder *order = orderOf(bar);
    if (!order) order = new ButtonOrder(bar);
    for (QAction *action : bar.actions())
        if (auto *widget = qobject_cast<QToolButton *>(bar.widgetForAction(action)))
            order->looks.insert(action, {widget->menu(), widget->popupMode(), widget->objectName()});
    for (QAction *action : bar.actions()) bar.removeAction(action);
    order->buttons.clear();
    for (const BarButton &button : buttons) {
        order->buttons.append(button.action);
        if (!button.shown) continue;
        bar.addAction(button.action);
        auto *widget = qobject_cast<QToolButton *>(bar.widgetForAction(button.action));
        const auto look = order->looks.constFind(button.action);
        if (!widget || look == order->looks.cend()) continue;
        if (look->menu) widget->setMenu(look->menu);
        widget->setPopupMode(look->popupMode);
        if (!look->name.isEmpty()) widget->setObjectName(look->name);
    }
}

int DefaultButtonPosition(const QAction &button) {
    bool ok = false;
    const int position = button.property(kDefaultPosition).toInt(&ok);
    return ok ? position : -1;
}

BandLayout::BandLayout(QMainWindow &window, TkrSettings &settings, QString coolBarName, QList<QToolBar *> bands)
    : m_window(window), m_settings(settings), m_coolBarName(std::move(coolBarName)), m_bands(std::move(bands)) {
    for (QToolBar *bar : std::as_const(m_bands)) recordDefaultPositions(*bar);
}

QList<QToolBar *> BandLayout::InOrder() const {
    QList<QToolBar *> bars = m_bands;
    std::stable_sort(bars.begin(), bars.end(),
                     [](QToolBar *a, QToolBar *b) { return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x()); });
    return bars;
}

void BandLayout::Apply() {
    QList<BandState> bands;
    for (QToolBar *bar : InOrder()) bands.append({bar->objectName(), !bar->isHidden(), m_window.toolBarBreak(bar), bar->width()});
    const QScreen *screen = QApplication::primaryScreen();
    m_settings.LoadBandLayout(m_coolBarName, bands, screen ? screen->geometry().width() : 1024);
    const auto barNamed = [this](const QString &name) {
        const auto at = std::find_if(m_bands.begin(), m_bands.end(), [&](QToolBar *bar) { return bar->objectName() == name; });
        return at == m_bands.end() ? nullptr : *at;
    };
    for (const BandState &band : bands)
        if (QToolBar *bar = barNamed(band.name)) m_window.removeToolBar(bar);
    for (const BandState &band : bands) {
        QToolBar *bar = barNamed(band.name);
        if (!bar) continue;
        if (band.breakBefore) m_window.addToolBarBreak(Qt::TopToolBarArea);
        m_window.addToolBar(Qt::TopToolBarArea, bar);
        bar->setVisible(band.visible);
    }
}

void BandLayout::Save() {
    QList<BandState> bands;
    for (QToolBar *bar : InOrder()) bands.append({bar->objectName(), !bar->isHidden(), m_window.toolBarBreak(bar), bar->width()});
    m_settings.SaveBandLayout(m_coolBarName, bands);
}

void BandLayout::ApplyButtonLayout(QToolBar &bar) {
    // A bar whose buttons come later (the menu bar) records its default positions now.
    recordDefaultPositions(bar);
    const auto stored = m_settings.LoadButtonLayout(bar.objectName());
    if (!stored) return;
    const QList<BarButton> current = BarButtons(bar);
    QList<ButtonState> buttons;
    for (const BarButton &b : current) buttons.append({b.action->objectName(), b.shown});
    ondrel::ApplyButtonLayout(buttons, *stored);
    // Each button once, unnamed ones (separators) in their turn.
    QList<BarButton> left = current;
    QList<BarButton> arranged;
    for (const ButtonState &button : buttons) {
        const auto at =
            std::find_if(left.begin(), left.end(), [&](const BarButton &b) { return b.action->objectName() == button.name; });
        if (at == left.end()) continue;
        arranged.append({at->action, button.visible});
        left.erase(at);
    }
    SetBarButtons(bar, arranged);
}

void BandLayout::SetLocked(bool locked) {
    for (QToolBar *bar : std::as_const(m_bands)) bar->setMovable(!locked);
}

}  // namespace ondrel

#include "BandLayout.moc"
