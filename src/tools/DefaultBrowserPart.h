#pragma once

#include "common/WindowPart.h"

namespace ondrel {

class BrowserRegistration;
class Questions;

// The default-browser question in the main window: shortly after the window shows, the group
// file type is registered and, when due by the setting "AskDefaultBrowser" and the program is
// not the default browser, the person is asked whether it should be.
class DefaultBrowserPart : public WindowPart {
public:
    DefaultBrowserPart(BrowserRegistration &registration, Questions &questions)
        : m_registration(registration), m_questions(questions) {}

    void LinksTimer(WindowContext &context) override;
    // Counts this run and asks when due: always (0), from the eleventh run on (1), never (2).
    void AskDefaultBrowser(TkrSettings &settings);

private:
    BrowserRegistration &m_registration;
    Questions &m_questions;
};

}  // namespace ondrel
