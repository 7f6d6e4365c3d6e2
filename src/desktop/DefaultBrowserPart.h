#pragma once

#include "common/WindowPart.h"

#include <QObject>

class QAction;

namespace ondrel {

class BrowserRegistration;
class Questions;

// The default browser in the main window: the Tools menu's "Default Browser" submenu, which
// ticks the program when it is the desktop's browser and gives the role back from there; and
// shortly after the window shows, the group file type is registered and, when due by the
// setting "AskDefaultBrowser" and the program is not the default browser, the person is asked
// whether it should be.
class DefaultBrowserPart : public QObject, public WindowPart {
    Q_OBJECT
public:
    DefaultBrowserPart(BrowserRegistration &registration, Questions &questions)
        : m_registration(registration), m_questions(questions) {}

    void Created(WindowContext &context) override;
    void LinksTimer(WindowContext &context) override;
    // Counts this run and asks when due: always (0), from the eleventh run on (1), never (2).
    void AskDefaultBrowser(TkrSettings &settings);
    // Ticks the submenu's entries by what the desktop says now.
    void UpdateChecks();

private:
    BrowserRegistration &m_registration;
    Questions &m_questions;
    QAction *m_claim = nullptr;
    QAction *m_giveBack = nullptr;
};

}  // namespace ondrel
