/*
 * Switches the main window to full screen and back, saving the window state and geometry, the tab
 * row, the status bar and the top-area bands on Enter and restoring them on Leave. captureBands
 * records the bands in their placed order. Without auto-hide only the standard and address bands
 * stay, in one row. With auto-hide every shown band moves into a panel at the top of the window, a
 * strip of kStripHeight that opens to full height when the pointer enters or focus moves in. While
 * open, a timer checks every 250 ms whether to close it. An event filter on the window and the
 * panel drives resizing, opening and closing.
 */
#include "FullScreenMode.h"

#include "PageFullScreen.h"
#include "common/CommandRegistry.h"
#include "pages/PageArea.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ondrel {

namespace {

// Bands are found by these object names.
const QString kStandardBand = QStringLiteral("tlbStandardBtn");
const QString kAddressBand = QStringLiteral("tlbUrlBox");
// How often the open bars check whether they are still in use.
constexpr int kBarWatchMs = 250;

// The commands of a menu and its sub-menus that have keys.
void collectShortcutCommands(const QList<QAction *> &actions, QList<QAction *> &out) {
    // Recurses into sub-menus; an action that opens a sub-menu is not collected itself, and an
    // action met twice is kept once.
    for (QAction *action : actions) {
        if (QMenu *menu = action->menu()) collectShortcutCommands(menu->actions(), out);
        else if (!action->shortcuts().isEmpty() && !out.contains(action)) out << action;
    }
}

}  // namespace

// Parented to the window, so it is deleted with it.
FullScreenMode::FullScreenMode(QMainWindow &window, TkrSettings &settings, PageArea &pages, CommandRegistry &commands,
                               const PageFullScreen &pageElement, QAction &command)
    : QObject(&window),
      m_window(window),
      m_settings(settings),
      m_pages(pages),
      m_commands(commands),
      m_pageElement(&pageElement),
      m_command(command) {
    // The timer runs only while the bars are open; openBars starts it and each tick may close
    // them.
    m_barWatch.setInterval(kBarWatchMs);
    connect(&m_barWatch, &QTimer::timeout, this, [this] { closeBarsUnlessInUse(false); });
    // Focus moving into the bar panel opens the bars, and focus moving anywhere else may close
    // them; nothing happens when BarPanel() yields nothing.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!BarPanel()) return;
        if (now && m_barPanel->isAncestorOf(now)) openBars();
        else closeBarsUnlessInUse(false);
    });
}

FullScreenMode::~FullScreenMode() { m_window.removeEventFilter(this); }

void FullScreenMode::Toggle() {
    if (m_on) Leave();
    else Enter();
}

// Both Enter and Leave return at once when already in the asked state, so a repeated call cannot
// overwrite the saved values.
void FullScreenMode::Enter() {
    if (m_on) return;
    m_on = true;
    // Saved before the full-screen state is set, so Leave returns to the window as it was.
    m_savedState = m_window.windowState();
    m_savedGeometry = m_window.geometry();
    // The window manager gives a full-screen window its monitor, without caption or borders.
    m_window.setWindowState((m_savedState & ~Qt::WindowMinimized) | Qt::WindowFullScreen);

    // The tab settings are saved even when the settings do not hide the tabs, since Leave restores
    // them unconditionally.
    TkrPageControl *tabs = m_pages.tabBar();
    m_savedNoTabTitle = tabs->noTabTitle();
    m_savedTabRow.clear();
    // Each widget beside the tabs is stored with whether it was shown, so Leave shows only those
    // that were.
    for (QWidget *beside : m_pages.tabRowWidgets()) m_savedTabRow.append({beside, !beside->isHidden()});
    if (m_settings.FullScreen_HideTabs()) {
        tabs->setNoTabTitle(true);
        for (QWidget *beside : m_pages.tabRowWidgets()) beside->hide();
    }

    // The status bar's visibility is saved, then set from the full-screen setting.
    QStatusBar *status = m_window.statusBar();
    m_savedStatusBar = !status->isHidden();
    status->setVisible(m_settings.FullScreen_ShowStatusBar());

    // The bands are captured before either arrangement moves them. m_autoHide keeps the choice
    // made here.
    m_bands = captureBands();
    m_autoHide = m_settings.FullScreen_AutoHide();
    if (m_autoHide) hideBandsInStrip();
    else showOneRow();
    m_window.installEventFilter(this);
    ShowCommandState();
    Q_EMIT changed(true);
}

// The filter is removed and the timer stopped first, so the panel is not resized or opened again
// while the bands move back.
void FullScreenMode::Leave() {
    if (!m_on) return;
    m_on = false;
    m_window.removeEventFilter(this);
    m_barWatch.stop();
    m_pages.tabBar()->setNoTabTitle(m_savedNoTabTitle);
    for (const auto &[beside, shown] : std::as_const(m_savedTabRow))
        if (beside) beside->setVisible(shown);
    m_window.statusBar()->setVisible(m_savedStatusBar);
    // The bands return to the window's top area before the now-empty panel is hidden.
    restoreBands();
    if (m_barPanel) m_barPanel->hide();
    // The menu commands added to the window on Enter are taken off again.
    for (QAction *action : std::as_const(m_carriedShortcuts)) m_window.removeAction(action);
    m_carriedShortcuts.clear();
    m_window.setWindowState(m_savedState);
    // Geometry is set again only for a plain window; a maximized, minimized or full-screen state
    // sets the size itself.
    if (!(m_savedState & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        m_window.setGeometry(m_savedGeometry);
    ShowCommandState();
    Q_EMIT changed(false);
}

// Keeps the toggle command's check in step with the mode, and the status bar command's check in
// step with the bar when that command is registered.
void FullScreenMode::ShowCommandState() {
    m_command.setChecked(m_on);
    if (m_commands.Contains(QStringLiteral("actView_StatusBar")))
        m_commands.Find(QStringLiteral("actView_StatusBar"))->setChecked(!m_window.statusBar()->isHidden());
}

// ---- the bands ----

QList<FullScreenMode::BandPlace> FullScreenMode::captureBands() const {
    // Only tool bars directly on the window and in the top area are taken. They are sorted by row
    // and then left to right; the stable sort keeps the find order for equal positions.
    QList<QToolBar *> bars;
    for (QToolBar *bar : m_window.findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
        if (m_window.toolBarArea(bar) == Qt::TopToolBarArea) bars << bar;
    std::stable_sort(bars.begin(), bars.end(),
                     [](QToolBar *a, QToolBar *b) { return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x()); });
    QList<BandPlace> places;
    for (QToolBar *bar : std::as_const(bars))
        places.append({bar, !bar->isHidden(), m_window.toolBarBreak(bar), bar->isMovable()});
    return places;
}

// All bands are removed first and then added back in the captured order, so the window's order
// matches it. A band no longer alive is skipped. No break goes before the first band, which starts
// a row anyway.
void FullScreenMode::restoreBands() {
    for (const BandPlace &place : std::as_const(m_bands))
        if (place.bar) m_window.removeToolBar(place.bar);
    bool first = true;
    for (const BandPlace &place : std::as_const(m_bands)) {
        if (!place.bar) continue;
        if (place.breakBefore && !first) m_window.addToolBarBreak(Qt::TopToolBarArea);
        m_window.addToolBar(Qt::TopToolBarArea, place.bar);
        place.bar->setMovable(place.movable);
        place.bar->setVisible(place.visible);
        first = false;
    }
    m_bands.clear();
}

// Every captured band is taken off the window; only the standard and address bands come back, in
// that order.
void FullScreenMode::showOneRow() {
    for (const BandPlace &place : std::as_const(m_bands)) {
        if (!place.bar) continue;
        m_window.removeToolBar(place.bar);
        // The commands of a hidden menu keep their keys.
        if (auto *menuBar = place.bar->findChild<QMenuBar *>()) {
            QList<QAction *> commands;
            collectShortcutCommands(menuBar->actions(), commands);
            // The window's own actions are left out, so Leave removes only what was added here.
            const QList<QAction *> own = m_window.actions();
            for (QAction *command : std::as_const(commands))
                if (!own.contains(command)) m_carriedShortcuts << command;
        }
    }
    m_window.addActions(m_carriedShortcuts);
    for (const QString &name : {kStandardBand, kAddressBand}) {
        const auto at = std::find_if(m_bands.cbegin(), m_bands.cend(),
                                     [&name](const BandPlace &place) { return place.bar && place.bar->objectName() == name; });
        if (at == m_bands.cend()) continue;
        m_window.addToolBar(Qt::TopToolBarArea, at->bar);
        at->bar->show();
    }
}

// The panel is made once, as a child of the window, and watched for Enter and Leave.
void FullScreenMode::hideBandsInStrip() {
    if (!m_barPanel) {
        m_barPanel = new QWidget(&m_window);
        m_barPanel->setObjectName(QStringLiteral("pnlFullScreenBars"));
        m_barPanel->setAutoFillBackground(true);
        m_barRows = new QVBoxLayout(m_barPanel);
        m_barRows->setContentsMargins(0, 0, 0, 0);
        m_barRows->setSpacing(0);
        m_barPanel->installEventFilter(this);
    }
    while (QLayoutItem *old = m_barRows->takeAt(0)) delete old;
    // Rows as the window had them; in each, the address bar (else the last band) takes the room left.
    QHBoxLayout *row = nullptr;
    // The address band takes the stretch, else the row's last band. In a row of standard, address
    // and links, index 1 stretches.
    const auto finishRow = [](QHBoxLayout *done) {
        if (!done) return;
        int wide = done->count() - 1;
        for (int i = 0; i < done->count(); ++i)
            if (QWidget *band = done->itemAt(i)->widget(); band && band->objectName() == kAddressBand) wide = i;
        done->setStretch(wide, 1);
    };
    for (const BandPlace &place : std::as_const(m_bands)) {
        if (!place.bar) continue;
        m_window.removeToolBar(place.bar);
        // A hidden band is taken off the window but not put in the panel.
        if (!place.visible) continue;
        // A new row starts at the first shown band and at each band that had a break before it.
        if (!row || place.breakBefore) {
            finishRow(row);
            row = new QHBoxLayout;
            row->setSpacing(0);
            m_barRows->addLayout(row);
        }
        // Outside the window's own band area a band cannot be dragged.
        place.bar->setMovable(false);
        row->addWidget(place.bar);
        place.bar->show();
    }
    finishRow(row);
    // The timer is not running here, so the panel starts as the closed strip.
    placeBarPanel();
    m_barPanel->show();
    m_barPanel->raise();
}

// The panel is as wide as the window. It takes its full size hint while the watch runs (bars open)
// and kStripHeight otherwise.
void FullScreenMode::placeBarPanel() {
    if (!m_barPanel) return;
    const int height = m_barWatch.isActive() ? m_barPanel->sizeHint().height() : kStripHeight;
    m_barPanel->setGeometry(0, 0, m_window.width(), height);
}

// Open means taller than the closed strip.
bool FullScreenMode::BarsOpen() const { return BarPanel() && m_barPanel->height() > kStripHeight; }

// Does nothing without a panel or when already open.
void FullScreenMode::openBars() {
    if (!BarPanel() || m_barWatch.isActive()) return;
    // A page's element alone on the screen stays alone.
    if (m_pageElement && m_pageElement->IsOn()) return;
    // The timer starts before placeBarPanel, which reads it to pick the full height.
    m_barWatch.start();
    placeBarPanel();
    m_barPanel->raise();
}

// Runs only while the bars are open.
void FullScreenMode::closeBarsUnlessInUse(bool leaving) {
    if (!BarPanel() || !m_barWatch.isActive()) return;
    // Leaving, the border itself counts as outside (the pointer left across it); a pointer
    // that rests on the monitor's top edge is inside. A menu opened from the bars or typing
    // keeps them.
    QRect area(m_barPanel->mapToGlobal(QPoint(0, 0)), m_barPanel->size());
    // Shrinking by one pixel on each side makes the border count as outside. A panel at the
    // screen's top edge then holds a resting pointer at y 0 on timer checks, but not when the
    // pointer leaves.
    if (leaving) area.adjust(1, 1, -1, -1);
    const bool pointerInside = area.contains(QCursor::pos());
    QWidget *focus = QApplication::focusWidget();
    const bool typing = focus && m_barPanel->isAncestorOf(focus);
    if (pointerInside || typing || QApplication::activePopupWidget()) return;
    // Stopping the timer first makes placeBarPanel shrink the panel back to the strip.
    m_barWatch.stop();
    placeBarPanel();
}

// Never consumes an event; it only reacts to the window's resizes and the pointer entering or
// leaving the panel.
bool FullScreenMode::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &m_window && event->type() == QEvent::Resize) placeBarPanel();
    if (watched == m_barPanel && event->type() == QEvent::Enter) openBars();
    if (watched == m_barPanel && event->type() == QEvent::Leave) closeBarsUnlessInUse(true);
    return false;
}

}  // namespace ondrel
