/*
 * Saves the window's rectangle, centre and maximised state to the settings. On restore it applies,
 * in a fixed order, whatever DecidePlacement picks for the stored placement and the monitors
 * present now.
 */
#include "WindowPlacement.h"

#include "settings/TkrSettings.h"
#include "settings/ToolBarLayout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ondrel {

namespace {

// The monitors' geometries with the primary one first.
QList<QRect> screenGeometries() {
    // The list is empty when Qt reports no screens, and the restore step then skips its move to
    // the primary monitor.
    QList<QRect> screens;
    if (QScreen *primary = QGuiApplication::primaryScreen()) screens << primary->geometry();
    for (QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) screens << screen->geometry();
    return screens;
}

// qRound rounds halves away from zero, so a rectangle at (100, 50) that is 801 by 600 has its
// centre at (501, 350).
QPoint centreOf(const QRect &rect) { return rect.topLeft() + QPoint(qRound(rect.width() / 2.0), qRound(rect.height() / 2.0)); }

}  // namespace

void SaveWindowPlacement(TkrSettings &settings, const QWidget &window) {
    WindowPlacement placement;
    placement.rect = window.geometry();
    placement.centre = centreOf(placement.rect);
    placement.maximized = window.isMaximized();
    settings.StoreWindowPlacement(placement);
}

void RestoreWindowPlacement(const TkrSettings &settings, QWidget &window) {
    const WindowPlacement stored = settings.StoredWindowPlacement();
    const QList<QRect> screens = screenGeometries();
    const PlacementDecision decision = DecidePlacement(stored, screens);
    if (decision.setRect) window.setGeometry(stored.rect);
    if (decision.moveToCentre) {
        // The inverse of the centre that SaveWindowPlacement stores, on the same client rectangle.
        QRect rect = window.geometry();
        rect.moveTopLeft(stored.centre - QPoint(qRound(rect.width() / 2.0), qRound(rect.height() / 2.0)));
        window.setGeometry(rect);
    }
    if (decision.moveToPrimary && !screens.isEmpty()) window.move(screens.first().topLeft());
    // Maximising comes last, after the normal geometry has been set, and the other state flags are
    // kept.
    if (decision.maximize) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

}  // namespace ondrel
