#pragma once

#include <QPolygon>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace ondrel {

// The green trail that follows the pointer during a gesture: a frameless, translucent window
// above the page that lets every click through. While it shows, a 100 ms watch hides it once
// the right button is no longer down (a release outside the page never reaches the gestures).
class TrailOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPenWidth = 10;
    static constexpr int kWatchIntervalMs = 100;
    static QColor PenColor() { return QColor(0, 128, 0); }

    // Whether this platform can place such a window over the page; without it gestures work
    // without a trail.
    static bool Available();

    // rightButtonDown: asked at each tick of the watch.
    TrailOverlay(QWidget *owner, std::function<bool()> rightButtonDown);

    // Shows the overlay over a screen rectangle with the pen at a screen point; earlier strokes go.
    void ShowOver(const QRect &screenRect, const QPoint &screenStart);
    // A line from the pen's last position to a screen point.
    void LineTo(const QPoint &screenPoint);
    void HideTrail();

    // The points drawn so far, in overlay coordinates.
    QPolygon Points() const { return m_points; }
    bool WatchRunning() const { return m_watch.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onWatch();
    static QRegion strokeRegion(const QPoint &from, const QPoint &to);

    std::function<bool()> m_rightButtonDown;
    QPolygon m_points;
    QRegion m_shape;  // the window's shape: the strokes drawn so far
    QTimer m_watch;
};

}  // namespace ondrel
