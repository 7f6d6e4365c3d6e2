#pragma once

#include "common/BrowserEnums.h"
#include "common/PostedOnce.h"

#include <QMdiSubWindow>
#include <QPoint>
#include <QRect>

#include <functional>

namespace ondrel {

// The child window of a page in child-window mode. It keeps its own placement: normal (with
// saved bounds), minimised, maximised (covering the area's client rectangle with caption and
// borders outside it, so that only the page shows) or one of the four halves of the area.
class TkrMDIForm : public QMdiSubWindow {
    Q_OBJECT
public:
    PlacementState placementState = PlacementState::Maximized;
    // The state a minimised window had before; it comes back in it when its page is chosen.
    PlacementState stateBeforeMinimized = PlacementState::Maximized;
    // Draws a 1-pixel red frame around the window (a script moved or sized it).
    bool highlight = false;
    // The bounds of the normal placement; empty until the window is first normal or placed.
    QRect normalBounds;
    // Closing the window asks the page list; the window itself never closes on its own.
    std::function<void()> onCloseRequest;

    explicit TkrMDIForm(QWidget *parent = nullptr);

    // Nothing when the state is the current one; else stores and applies it.
    void setPlacementState(PlacementState state);
    void applyPlacementState(PlacementState state);
    void applyPlacementState() { applyPlacementState(placementState); }
    // The state the window shows its page in: its own, or the one before it was minimised.
    PlacementState shownPlacementState() const {
        return placementState == PlacementState::Minimized ? stateBeforeMinimized : placementState;
    }
    // The room the caption and the borders take around the page.
    QMargins frameMargins() const;
    // Re-applies any placement but the normal one, later from the event loop; several requests
    // before it runs are applied once.
    void PostPlacementRefresh();

    // Scripted placement: the state becomes normal and the window is highlighted. Left and top
    // are clamped into the area; sizes are those of the page inside, plus 2.
    void scriptMoveTo(int left, int top);
    void scriptMoveBy(int dx, int dy);
    void scriptResizeTo(int width, int height);
    void scriptResizeBy(int dx, int dy);
    void scriptSetLeft(int left) { scriptMoveTo(left, y()); }
    void scriptSetTop(int top) { scriptMoveTo(x(), top); }
    void scriptSetWidth(int width) { scriptResizeTo(width, pageSize().height() - 2); }
    void scriptSetHeight(int height) { scriptResizeTo(pageSize().width() - 2, height); }

Q_SIGNALS:
    // The window came to the front and is still the area's active window when the notice,
    // posted at its activation, is handled.
    void activated();
    // The window was minimised (by its button or its placement).
    void minimized();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshPlacement();
    QRect clientRect() const;
    QSize pageSize() const;
    void releaseSizeLimits();
    // A normal window remembers where it is and how large, moved or sized by anyone.
    void keepNormalBounds();
    QRect defaultNormalBounds() const;
    void scriptPlace(const QRect &bounds);

    void postActivationNotice();

    int m_applying = 0;  // above 0 while the window places itself
    PostedOnce m_placementRefresh{this, [this] { refreshPlacement(); }};
    bool m_captionDrag = false;  // the left button went down on the caption
    QPoint m_pressPos;
};

}  // namespace ondrel
