/*
 * Runs once from the window's links timer. It registers the group-file type on every call, then
 * asks, when due, whether the program should become the default browser, and acts on the answer
 * through the registration.
 */
#include "DefaultBrowserPart.h"

#include "BrowserRegistration.h"
#include "dialogs/Questions.h"
#include "i18n/Messages.h"
#include "settings/TkrSettings.h"

namespace ondrel {

void DefaultBrowserPart::LinksTimer(WindowContext &context) {
    m_registration.RegisterGroupFileAssociation();
    AskDefaultBrowser(context.settings);
}

void DefaultBrowserPart::AskDefaultBrowser(TkrSettings &settings) {
    // The run is counted and saved before anything is decided, so every run counts even when
    // nobody is asked. A stored 10 gives run 11, which is due in mode 1.
    const qint64 runs = settings.AppRunTimes() + 1;
    settings.SetAppRunTimes(runs);
    const int mode = settings.AskDefaultBrowserMode();
    const bool due = mode == 0 || (mode == 1 && runs > 10);
    if (!due || m_registration.IsDefaultBrowser()) return;
    const QString caption = QStringLiteral("Ondrel");
    bool askAgain = true;
    const QString text =
        Msg("CKR_NotCurrentlyDefaultBrowser").replace(QLatin1String("%s"), QStringLiteral("Ondrel " ONDREL_VERSION));
    const QString check = Msg("CKR_AlwaysCheckDefaultBrowser").replace(QLatin1String("%s"), caption);
    const int answer = m_questions.AskWithDontAsk(caption, text, check, askAgain, true);
    // A yes still ends at mode 0, because that is set after this line.
    if (!askAgain) settings.SetAskDefaultBrowserMode(2);
    if (answer == Questions::kYes) {
        settings.SetAskDefaultBrowserMode(0);
        m_registration.MakeDefaultBrowser();
    }
}

}  // namespace ondrel
