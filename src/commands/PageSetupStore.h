#pragma once

#include <QString>

class QPrinter;

namespace ondrel {

class TkrSettings;

// The page setup the person chose (paper, orientation and margins) is kept in the settings, so
// that it holds after a restart. A stored value the printer cannot take is left out: the
// printer keeps its own for it.
void RestorePageSetup(const TkrSettings &settings, QPrinter &printer);
void StorePageSetup(TkrSettings &settings, const QPrinter &printer);

// Gives the printer a stored page setup: the paper's key ("A4"), the orientation (0 upright, 1
// across) and the margins ("left,top,right,bottom" in millimetres).
void ApplyPageSetup(const QString &paper, int orientation, const QString &margins, QPrinter &printer);

}  // namespace ondrel
