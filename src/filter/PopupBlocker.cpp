/*
 * Judges each new window a page asks for in two passes joined by AllowNewWindow. EvaluateNewWindow
 * answers the engine's question before the window opens. DecideNewWindow then applies the
 * program's own switches from the PopupBlocker setting bits. A refusal is added to the
 * blocked-pop-up tally kept in the settings, and may first be put to the person through Questions.
 * AskAllowSite adds a host the person may edit to the allowed sites through the settings.
 */
#include "PopupBlocker.h"

#include "common/Questions.h"
#include "i18n/Messages.h"
#include "settings/TkrSettings.h"

namespace ondrel {

namespace {
constexpr int kTrustedZone = 2;
const QString kCaption = QStringLiteral("Ondrel");
}  // namespace

PopupBlocker::PopupBlocker(TkrSettings &settings, Questions &questions, std::function<int(const QString &)> zoneOf)
    : m_settings(settings), m_questions(questions), m_zoneOf(std::move(zoneOf)) {}

void PopupBlocker::CountBlockedPopup() { m_settings.SetPopupsBlocked(m_settings.PopupsBlocked() + 1); }

bool PopupBlocker::userAsked(const NewWindowRequest &request) const {
    return request.userGesture || request.recentInput.userAsked();
}

PopupBlocker::Evaluation PopupBlocker::EvaluateNewWindow(const NewWindowRequest &request) {
    // With switch 8 off, only DecideNewWindow's switches judge the window.
    if (!(m_settings.PopupBlocker() & EngineManager)) return Evaluation::Allow;
    // This engine has no system-wide pop-up manager to switch on: its rule is always in force.
    if (request.commandOpen) return Evaluation::Allow;
    if (request.overrideKey && !request.openerIsActive) {
        CountBlockedPopup();
        return Evaluation::Refuse;
    }
    // The engine's pop-up rule is not in force for trusted sites.
    if (m_zoneOf && m_zoneOf(request.openerUrl) == kTrustedZone) return Evaluation::Allow;
    return Evaluation::EngineDecides;
}

bool PopupBlocker::DecideNewWindow(const NewWindowRequest &request) {
    const int bits = m_settings.PopupBlocker();
    bool refused = false;
    if (bits & SmartFilter) {
        const bool trusted = (bits & TrustedSites) && m_zoneOf && m_zoneOf(request.openerUrl) == kTrustedZone;
        // The smart filter refuses unless the opener is active and the user asked; with switch 2
        // on, an opener in the trusted zone skips it. Example: bits 1 with an inactive opener
        // gives a refusal.
        if (!trusted) refused = !(request.openerIsActive && userAsked(request));
    }
    // The allowed-site list, under switch 4, can only lift a refusal, and it is checked against
    // the opener's address, not the requested one.
    if (refused && (bits & AllowedSites) && m_settings.IsPopupAllowed(request.openerUrl)) refused = false;
    if (refused && !ConfirmBlock(request.requestedUrl)) refused = false;
    return !refused;
}

bool PopupBlocker::AllowNewWindow(const NewWindowRequest &request) {
    switch (EvaluateNewWindow(request)) {
    case Evaluation::Refuse:
        return false;
    case Evaluation::EngineDecides:
        // The engine's rule: only windows a user action stands behind open; it counts what it refuses.
        if (!userAsked(request)) {
            CountBlockedPopup();
            return false;
        }
        break;
    case Evaluation::Allow:
        break;
    }
    return DecideNewWindow(request);
}

// Without the confirmation setting it blocks without asking. With it, Yes blocks, and ticking the
// don't-ask box turns the setting off whatever the answer.
bool PopupBlocker::ConfirmBlock(const QString &requestedUrl) {
    bool block = true;
    if (m_settings.ConfirmClosePopWin()) {
        bool dontAsk = false;
        const QString text = requestedUrl + QStringLiteral("\n\n") + Msg("CKR_CloseFilterConfirm");
        block = m_questions.AskWithDontAsk(kCaption, text, Msg("CKR_DontAsk"), dontAsk, true) == Questions::kYes;
        if (dontAsk) m_settings.SetConfirmClosePopWin(false);
    }
    if (block) CountBlockedPopup();
    return block;
}

QString PopupBlocker::AllowSiteProposal(const QString &address) {
    QString host = address.toLower();
    if (const qsizetype at = host.indexOf(QLatin1String("///")); at >= 0) host = host.mid(at + 3);
    else if (const qsizetype at2 = host.indexOf(QLatin1String("//")); at2 >= 0) host = host.mid(at2 + 2);
    if (const qsizetype slash = host.indexOf(QLatin1Char('/')); slash >= 0) host.truncate(slash);
    return host;
}

bool PopupBlocker::AskAllowSite(const QString &address) {
    QString value = AllowSiteProposal(address);
    if (!m_questions.AskText(Msg("CKR_AllowPopup"), Msg("CKR_AllowPopup"), value)) return false;
    // The person may edit the proposal; cancelling, clearing it or leaving 'about:blank' adds
    // nothing.
    if (value.isEmpty() || value == QLatin1String("about:blank")) return false;
    m_settings.AddAllowedSite(value);
    return true;
}

}  // namespace ondrel
