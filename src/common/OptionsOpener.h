#pragma once

#include <QString>

namespace ondrel {

// Opens the options dialog at one of its pages, named by the page's identifier
// ("tvNode_PopupBlocker"); an unknown identifier opens the first page. While the dialog is
// open, a second call does nothing.
class OptionsOpener {
public:
    virtual ~OptionsOpener() = default;
    virtual void ShowOptions(const QString &pageIdentifier) = 0;
};

}  // namespace ondrel
