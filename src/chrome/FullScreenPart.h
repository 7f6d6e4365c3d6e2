#pragma once

#include "chrome/FullScreenMode.h"
#include "chrome/PageFullScreen.h"
#include "common/WindowPart.h"

#include <QObject>
#include <QPointer>

namespace ondrel {

// Full screen in the main window: the program's mode (the command "actView_FullScreen", F11,
// the View menu and a button of the standard bar) and pages that show an element on the
// whole screen.
class FullScreenPart : public QObject, public WindowPart {
    Q_OBJECT
public:
    void Created(WindowContext &context) override;
    void Close(WindowContext &context) override;
    bool HoldsPlacement() const override { return IsFullScreen(); }

    // Whether the window is full screen, in the program's mode or for a page's element (its
    // placement and bands are not stored then).
    bool IsFullScreen() const;
    FullScreenMode *Mode() const { return m_mode; }
    PageFullScreen *Page() const { return m_page; }

private:
    void toggle();

    QPointer<FullScreenMode> m_mode;
    QPointer<PageFullScreen> m_page;
};

}  // namespace ondrel
