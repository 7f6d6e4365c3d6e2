#pragma once

#include "common/WindowPart.h"

#include <QString>

namespace ondrel {

// The address and search bars' share in the main window: their commands are registered and
// their buttons put on their bands.
class NavBarsWindowPart : public WindowPart {
public:
    // languageFolder: where the side search pages of the languages are ("Languages" beside the program).
    explicit NavBarsWindowPart(QString languageFolder) : m_languageFolder(std::move(languageFolder)) {}
    void Created(WindowContext &context) override;

private:
    void installSideSearch(WindowContext &context);
    QString m_languageFolder;
};

}  // namespace ondrel
