#pragma once

class QWidget;

namespace ondrel {

class TkrSettings;

// Stores the window's centre and state, and its rectangle when it is not maximised.
void SaveWindowPlacement(TkrSettings &settings, const QWidget &window);
// Puts the window where it was stored, on the monitors there are now.
void RestoreWindowPlacement(const TkrSettings &settings, QWidget &window);

}  // namespace ondrel
