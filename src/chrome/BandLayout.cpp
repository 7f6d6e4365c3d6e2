#include "BandLayout.h"

#include "settings/TkrSettings.h"
#include "settings/ToolBarLayout.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

#include <algorithm>

namespace ondrel {

namespace {

// A bar's buttons: the menu bar's menus for the bar that holds the menu bar.
QList<QAction *> barButtons(QToolBar &bar) {
    if (auto *menuBar = bar.findChild<QMenuBar *>()) return menuBar->actions();
    return bar.actions();
}

}  // namespace

BandLayout::BandLayout(QMainWindow &window, TkrSettings &settings, QString coolBarName, QList<QToolBar *> bands)
    : m_window(window), m_settings(settings), m_coolBarName(std::move(coolBarName)), m_bands(std::move(bands)) {
    for (QToolBar *bar : std::as_const(m_bands)) {
        const QList<QAction *> buttons = barButtons(*bar);
        for (int i = 0; i < buttons.size(); ++i) buttons.at(i)->setProperty("defaultPosition", i);
    }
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
    const auto stored = m_settings.LoadButtonLayout(bar.objectName());
    if (!stored) return;
    QList<QAction *> actions = barButtons(bar);
    QList<ButtonState> buttons;
    for (QAction *a : actions) buttons.append({a->objectName(), a->isVisible()});
    ondrel::ApplyButtonLayout(buttons, *stored);
    QWidget *host = bar.findChild<QMenuBar *>();
    if (!host) host = &bar;
    for (QAction *a : actions) host->removeAction(a);
    for (const ButtonState &button : buttons) {
        const auto at = std::find_if(actions.begin(), actions.end(), [&](QAction *a) { return a->objectName() == button.name; });
        if (at == actions.end()) continue;
        (*at)->setVisible(button.visible);
        host->addAction(*at);
    }
}

void BandLayout::SetLocked(bool locked) {
    for (QToolBar *bar : std::as_const(m_bands)) bar->setMovable(!locked);
}

}  // namespace ondrel
