#pragma once

#include <QList>
#include <QString>

class QAction;
class QMainWindow;
class QToolBar;

namespace ondrel {

class TkrSettings;

// A button of a bar and whether the bar shows it.
struct BarButton {
    QAction *action = nullptr;
    bool shown = true;
    bool operator==(const BarButton &) const = default;
};

// Every button of a bar in order, hidden ones included: the menu bar's menus for the bar that
// holds the menu bar.
QList<BarButton> BarButtons(QToolBar &bar);
// Puts the buttons on the bar in this order, each shown or not. A tool bar's hidden button is
// taken off the bar rather than hidden, so that its command stays in the menus and keeps its keys.
void SetBarButtons(QToolBar &bar, const QList<BarButton> &buttons);
// The position a button had when the window was set up (before a stored layout), or -1.
int DefaultButtonPosition(const QAction &button);

// The main window's bands (tool bars) and their buttons as the settings store them: the order,
// visibility and breaks of the bands, the order and visibility of a bar's buttons, and locking.
class BandLayout {
public:
    // The bands in their design-time order, stored under the cool bar's name.
    BandLayout(QMainWindow &window, TkrSettings &settings, QString coolBarName, QList<QToolBar *> bands);

    void Apply();
    void Save();
    // Restores a bar's stored button order and visibility (nothing stored: as designed).
    void ApplyButtonLayout(QToolBar &bar);
    void SetLocked(bool locked);
    // The bands as placed: rows first, then left to right.
    QList<QToolBar *> InOrder() const;

private:
    QMainWindow &m_window;
    TkrSettings &m_settings;
    QString m_coolBarName;
    QList<QToolBar *> m_bands;
};

}  // namespace ondrel
