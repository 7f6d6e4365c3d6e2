#pragma once

#include <QList>
#include <QString>

class QMainWindow;
class QToolBar;

namespace ondrel {

class TkrSettings;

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
