#pragma once

class QPrinter;

namespace ondrel {

class TkrSettings;

// The page setup the person chose (paper, orientation and margins) is kept in the settings, so
// that it holds after a restart. A stored value the printer cannot take is left out: the
// printer keeps its own for it.
void RestorePageSetup(const TkrSettings &settings, QPrinter &printer);
void StorePageSetup(TkrSettings &settings, const QPrinter &printer);

}  // namespace ondrel
