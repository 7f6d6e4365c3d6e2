#pragma once

#include "common/WindowPart.h"

namespace ondrel {

// The address and search bars' share in the main window: their commands are registered and
// their buttons put on their bands.
class NavBarsWindowPart : public WindowPart {
public:
    void Created(WindowContext &context) override;
};

}  // namespace ondrel
