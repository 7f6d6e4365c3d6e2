/*
 * Draws a gesture's trail in a tool window laid over the page. ShowOver places the window over a
 * screen rectangle and starts the point list, LineTo appends points and grows the stroke region,
 * and paintEvent draws the list as one polyline. On xcb the window is also masked to the stroke
 * region, so only the strokes show there. While the trail shows, the watch timer asks the owner's
 * callback whether the right button is still down and hides the trail when it is not.
 */
#include "TrailOverlay.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>

namespace ondrel {

namespace {

// An X11 desktop without a compositor draws no see-through windows: there the window takes the
// shape of the strokes instead.
bool shapedWindow() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace

bool TrailOverlay::Available() {
    // Wayland lets no program place its windows, so the trail could not lie over the page.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The window flags and the attributes below let clicks and focus pass to the page beneath, and
// showing the window never activates it.
TrailOverlay::TrailOverlay(QWidget *owner, std::function<bool()> rightButtonDown)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                         Qt::NoDropShadowWindowHint),
      m_rightButtonDown(std::move(rightButtonDown)) {
    setObjectName(QStringLiteral("FrmMouseNV"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The watch starts only in ShowOver, so no polling happens while the trail is hidden.
    m_watch.setInterval(kWatchIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, &TrailOverlay::onWatch);
}

void TrailOverlay::ShowOver(const QRect &screenRect, const QPoint &screenStart) {
    setGeometry(screenRect);
    // Points are kept relative to the overlay's top-left: a start at screen (510,300) over a
    // rectangle at (500,200) is stored as (10,100).
    m_points = QPolygon({screenStart - screenRect.topLeft()});
    // A stroke from the start point to itself is a round dot, so the first mask already shows the
    // pen where it went down.
    m_shape = strokeRegion(m_points.first(), m_points.first());
    if (shapedWindow()) setMask(m_shape);
    show();
    raise();
    update();
    m_watch.start();
}

void TrailOverlay::LineTo(const QPoint &screenPoint) {
    // An empty list means ShowOver has not run since the last HideTrail, so there is no last
    // position to draw from.
    if (m_points.isEmpty()) return;
    const QPoint from = m_points.last();
    m_points << screenPoint - geometry().topLeft();
    const QRegion segment = strokeRegion(from, m_points.last());
    m_shape += segment;
    if (shapedWindow()) setMask(m_shape);
    // Only the new segment's bounding box is repainted; the rest of the trail stays as drawn.
    update(segment.boundingRect());
}

// The region is the outline of a 12-pixel-wide round-capped stroke, turned into an integer
// polygon. It is used for the mask and for the repaint rectangle.
QRegion TrailOverlay::strokeRegion(const QPoint &from, const QPoint &to) {
    QPainterPath line(from);
    line.lineTo(to);
    QPainterPathStroker stroker;
    stroker.setWidth(kPenWidth + 2);  // a pixel more each side for the smoothed edge
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return QRegion(stroker.createStroke(line).toFillPolygon().toPolygon());
}

// Clearing the points makes any later LineTo a no-op until the next ShowOver.
void TrailOverlay::HideTrail() {
    m_watch.stop();
    m_points.clear();
    hide();
}

// The overlay gets no button events itself, so it asks the callback on each 100 ms tick.
void TrailOverlay::onWatch() {
    if (!m_rightButtonDown()) HideTrail();
}

void TrailOverlay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Source mode replaces the pixels instead of blending, so the whole window first becomes fully
    // transparent.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    if (m_points.isEmpty()) return;
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(PenColor(), kPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A single point is drawn as a dot of the round pen, because a polyline needs two points.
    if (m_points.size() == 1) painter.drawPoint(m_points.first());
    else painter.drawPolyline(m_points);
}

}  // namespace ondrel
