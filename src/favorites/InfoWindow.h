#pragma once

#include <QString>

class QWidget;

namespace ondrel {

// Shows a short notice in the program's information window near the target's bottom right
// corner for the given time (0 shows nothing), with the desktop's information sound when
// asked. A notice already shown is closed first; the window takes neither focus nor mouse.
void ShowInfoWindow(QWidget *target, const QString &text, int durationMs, bool sound);
// The notice shown now, or null.
QWidget *ShownInfoWindow();

}  // namespace ondrel
