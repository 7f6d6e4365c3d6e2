#pragma once

#include "common/NewWindowRequest.h"

#include <QString>

#include <functional>

namespace ondrel {

class Questions;
class TkrSettings;

// The pop-up blocker: judges every new window a page asks for by the switches of
// "Pop-up_Blocker" (1 smart filter, 2 trusted sites, 4 allowed sites, 8 the engine's own rule)
// and counts the refused ones. Widget-free; questions go through Questions.
//
// "The user asked" for a window when the engine saw a user action behind it (its user-gesture
// flag) or when the page's recent-input record ends in a click; either suffices. The engine's
// flag covers keyboard activation and clicks the input filter did not see; the record covers
// windows the program opens for the user (a middle click) and the engine's own rule.
class PopupBlocker : public NewWindowDecider {
public:
    enum Bits { SmartFilter = 1, TrustedSites = 2, AllowedSites = 4, EngineManager = 8 };
    // The engine's question before a window opens.
    enum class Evaluation { Allow, Refuse, EngineDecides };

    // zoneOf: the security zone of an address (2 is Trusted sites).
    PopupBlocker(TkrSettings &settings, Questions &questions, std::function<int(const QString &)> zoneOf);

    bool AllowNewWindow(const NewWindowRequest &request) override;
    void CountBlockedPopup() override;

    Evaluation EvaluateNewWindow(const NewWindowRequest &request);
    // True when the window opens.
    bool DecideNewWindow(const NewWindowRequest &request);
    // True when the window is to be refused (asks first when ConfirmClosePopWin is on).
    bool ConfirmBlock(const QString &requestedUrl);
    // The dialog behind "Allow Pop-ups...": proposes the address's host; true when one was added.
    bool AskAllowSite(const QString &address);
    // "scheme://host:port/path" -> "host:port", lower case.
    static QString AllowSiteProposal(const QString &address);

private:
    bool userAsked(const NewWindowRequest &request) const;

    TkrSettings &m_settings;
    Questions &m_questions;
    std::function<int(const QString &)> m_zoneOf;
};

}  // namespace ondrel
