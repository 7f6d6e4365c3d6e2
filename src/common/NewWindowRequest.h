#pragma once

#include "common/RecentInput.h"

#include <QString>

namespace ondrel {

// A page's request for a new window, with what the pop-up blocker judges it by.
struct NewWindowRequest {
    QString openerUrl;     // the address of the page that asks
    QString requestedUrl;  // the address the new window would load
    bool openerIsActive = false;
    bool userGesture = false;  // the engine saw a user action (click, key) behind the request
    bool overrideKey = false;  // Ctrl was held: the key that lets pop-ups through
    bool commandOpen = false;  // the program itself opens a link of the page in a new window
    RecentInput recentInput;   // the page's recent pointer input
};

// Decides whether a page's new window opens. The page list opens the allowed ones.
class NewWindowDecider {
public:
    virtual ~NewWindowDecider() = default;
    virtual bool AllowNewWindow(const NewWindowRequest &request) = 0;
    // A refused window that the page list refused itself (a page being closed asked for one).
    virtual void CountBlockedPopup() = 0;
};

}  // namespace ondrel
