/*
 * Builds the Tools menu's default-browser submenu, with two checkable actions in one exclusive
 * action group, and runs the default-browser question when the window's link timer fires.
 * UpdateChecks does nothing until Created has made the actions. After that it ticks them from what
 * the registration reports, each time the submenu opens and after either action runs.
 * AskDefaultBrowser keeps a run count and an ask mode in the settings, and both a yes answer and
 * the claim action set the mode back to 0.
 */
#include "DefaultBrowserPart.h"

#include "BrowserRegistration.h"
#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "dialogs/Questions.h"
#include "i18n/Messages.h"
#include "i18n/TkrTrans.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>

namespace ondrel {

void DefaultBrowserPart::Created(WindowContext &context) {
    const QString menuName = QStringLiteral("actTools_DefBrowser");
    auto *menu = new QMenu(&context.window);
    menu->setObjectName(menuName);
    menu->menuAction()->setObjectName(menuName);
    ApplyBuiltInText(*menu, QStringLiteral("FrmMain"));
    context.menus.AddSubMenu(menuName, menu);
    // Refreshing on each opening keeps the ticks right even if the role changed hands outside this
    // program since the last look.
    connect(menu, &QMenu::aboutToShow, this, &DefaultBrowserPart::UpdateChecks);

    auto *group = new QActionGroup(menu);
    // Each action belongs to the group, which the menu owns, gets its built-in text under FrmMain
    // and is registered with the window's commands.
    const auto add = [&](const char *name) {
        auto *action = new QAction(group);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        ApplyBuiltInText(*action, QStringLiteral("FrmMain"));
        context.commands.Register(action);
        return action;
    };
    m_claim = add("actTools_RegistBrowser_KR");
    m_giveBack = add("actTools_RegistBrowser_IE");
    TkrSettings *settings = &context.settings;
    // Claiming from the menu sets the ask mode to 0, the same as a yes to the question does.
    connect(m_claim, &QAction::triggered, this, [this, settings] {
        settings->SetAskDefaultBrowserMode(0);
        m_registration.MakeDefaultBrowser();
        UpdateChecks();
    });
    connect(m_giveBack, &QAction::triggered, this, [this] {
        m_registration.GiveUpDefaultBrowser();
        UpdateChecks();
    });
    // The submenu lists both actions, and the submenu itself goes into pmiTools after a separator,
    // both by object name.
    context.menus.Add(menuName, {m_claim->objectName(), m_giveBack->objectName()});
    context.menus.Add(QStringLiteral("pmiTools"), {MenuTable::kSeparator, menuName});
}

void DefaultBrowserPart::UpdateChecks() {
    // Both actions are null until Created has run.
    if (!m_claim) return;
    const bool isDefault = m_registration.IsDefaultBrowser();
    m_claim->setChecked(isDefault);
    m_giveBack->setChecked(!isDefault);
}

void DefaultBrowserPart::LinksTimer(WindowContext &context) {
    m_registration.RegisterGroupFileAssociation();
    AskDefaultBrowser(context.settings);
}

void DefaultBrowserPart::AskDefaultBrowser(TkrSettings &settings) {
    // Every run is counted, even when no question follows; for example a stored 10 becomes 11,
    // which makes mode 1 due.
    const qint64 runs = settings.AppRunTimes() + 1;
    settings.SetAppRunTimes(runs);
    const int mode = settings.AskDefaultBrowserMode();
    // Mode 2, or any value other than 0 and 1, is never due.
    const bool due = mode == 0 || (mode == 1 && runs > 10);
    if (!due || m_registration.IsDefaultBrowser()) return;
    const QString caption = QStringLiteral("Ondrel");
    bool askAgain = true;
    const QString text =
        Msg("CKR_NotCurrentlyDefaultBrowser").replace(QLatin1String("%s"), QStringLiteral("Ondrel " ONDREL_VERSION));
    const QString check = Msg("CKR_AlwaysCheckDefaultBrowser").replace(QLatin1String("%s"), caption);
    const int answer = m_questions.AskWithDontAsk(caption, text, check, askAgain, true);
    // A yes below sets mode 0 after this, so mode 2 only lasts when the box was unticked and the
    // answer was no.
    if (!askAgain) settings.SetAskDefaultBrowserMode(2);
    if (answer == Questions::kYes) {
        settings.SetAskDefaultBrowserMode(0);
        m_registration.MakeDefaultBrowser();
    }
}

}  // namespace ondrel
