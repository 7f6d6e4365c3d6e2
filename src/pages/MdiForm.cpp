#include "MdiForm.h"

#include "PageRules.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>

namespace ondrel {

namespace {

struct Applying {
    int &depth;
    explicit Applying(int &d) : depth(d) { ++depth; }
    ~Applying() { --depth; }
};

int clampOffset(int value, int extent) { return value <= 0 ? 0 : qMin(value, qMax(0, extent - 50)); }

}  // namespace

TkrMDIForm::TkrMDIForm(QWidget *parent) : QMdiSubWindow(parent) {
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive)) postActivationNotice();
    });
}

void TkrMDIForm::postActivationNotice() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Activation may have passed on meanwhile: only the active window's notice counts.
            if (mdiArea() && mdiArea()->activeSubWindow() == this) Q_EMIT activated();
        },
        Qt::QueuedConnection);
}

void TkrMDIForm::PostPlacementRefresh() { m_placementRefresh.post(); }

void TkrMDIForm::refreshPlacement() {
    if (placementState != PlacementState::Normal && mdiArea()) applyPlacementState();
}

void TkrMDIForm::closeEvent(QCloseEvent *event) {
    if (onCloseRequest) {
        event->ignore();
        onCloseRequest();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

QRect TkrMDIForm::clientRect() const {
    const QMdiArea *area = mdiArea();
    return area ? area->viewport()->rect() : QRect();
}

QMargins TkrMDIForm::frameMargins() const { return contentsMargins(); }

QSize TkrMDIForm::pageSize() const { return contentsRect().size(); }

void TkrMDIForm::releaseSizeLimits() {
    if (minimumSize().isNull() && maximumSize() == QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) return;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Moving and sizing with the mouse keep the smallest size the window had when its layout
    // was last asked: without asking again, a caption drag would grow it to the maximised size.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
}

void TkrMDIForm::setPlacementState(PlacementState state) {
    if (state == placementState) return;
    placementState = state;
    applyPlacementState(state);
}

void TkrMDIForm::applyPlacementState(PlacementState state) {
    Applying applying(m_applying);
    if (state == PlacementState::Minimized && placementState != PlacementState::Minimized) stateBeforeMinimized = placementState;
    placementState = state;
    if (state != PlacementState::Minimized && (isMinimized() || isMaximized())) showNormal();
    if (isHidden()) show();
    if (state != PlacementState::Maximized) releaseSizeLimits();
    const QRect client = clientRect();
    const int halfWidth = client.width() / 2;
    const int halfHeight = client.height() / 2;
    switch (state) {
    case PlacementState::Normal:
        // A window that was never normal gets a place of its own, not the one it has now.
        if (!normalBounds.isValid()) normalBounds = defaultNormalBounds();
        setGeometry(normalBounds);
        break;
    case PlacementState::Minimized:
        showMinimized();
        Q_EMIT minimized();
        break;
    case PlacementState::Maximized: {
        // Caption and borders lie outside the client area: only the page shows.
        const QMargins m = frameMargins();
        const QRect bounds(client.left() - m.left(), client.top() - m.top(), client.width() + m.left() + m.right(),
                           client.height() + m.top() + m.bottom());
        setMinimumSize(bounds.size());
        setMaximumSize(bounds.size());
        setGeometry(bounds);
        break;
    }
    case PlacementState::LeftHalf:
        setGeometry(0, 0, halfWidth, client.height());
        break;
    case PlacementState::RightHalf:
        setGeometry(halfWidth, 0, halfWidth, client.height());
        break;
    case PlacementState::TopHalf:
        setGeometry(0, 0, client.width(), halfHeight);
        break;
    case PlacementState::BottomHalf:
        setGeometry(0, halfHeight, client.width(), halfHeight);
        break;
    }
}

void TkrMDIForm::changeEvent(QEvent *event) {
    QMdiSubWindow::changeEvent(event);
    // A new font gives the caption another height: a maximised window covers the area again.
    if (event->type() == QEvent::FontChange && placementState == PlacementState::Maximized) PostPlacementRefresh();
    if (event->type() != QEvent::WindowStateChange || m_applying) return;
    // The window's own maximise, minimise and restore become placement states; applied from the
    // event loop, outside the state change.
    PlacementState wanted = placementState;
    if (isMaximized()) wanted = PlacementState::Maximized;
    else if (isMinimized()) wanted = PlacementState::Minimized;
    else if (placementState == PlacementState::Minimized) wanted = PlacementState::Normal;
    else return;
    QTimer::singleShot(0, this, [this, wanted] { applyPlacementState(wanted); });
}

void TkrMDIForm::resizeEvent(QResizeEvent *event) {
    QMdiSubWindow::resizeEvent(event);
    keepNormalBounds();
}

void TkrMDIForm::moveEvent(QMoveEvent *event) {
    QMdiSubWindow::moveEvent(event);
    keepNormalBounds();
}

void TkrMDIForm::keepNormalBounds() {
    if (!m_applying && placementState == PlacementState::Normal && !isMinimized() && !isMaximized()) normalBounds = geometry();
}

QRect TkrMDIForm::defaultNormalBounds() const {
    // Two thirds of the area, each window a caption's height lower and further right than the
    // one made before it, starting over at the top left when the area runs out.
    const QRect client = clientRect();
    const QSize size(client.width() * 2 / 3, client.height() * 2 / 3);
    const int step = qMax(1, frameMargins().top());
    const int places = qMax(1, qMin(client.width() - size.width(), client.height() - size.height()) / step + 1);
    const QList<QMdiSubWindow *> made = mdiArea() ? mdiArea()->subWindowList(QMdiArea::CreationOrder) : QList<QMdiSubWindow *>();
    const int order = int(made.indexOf(const_cast<TkrMDIForm *>(this)));
    const int offset = step * (qMax(0, order) % places);
    return QRect(client.topLeft() + QPoint(offset, offset), size);
}

void TkrMDIForm::mousePressEvent(QMouseEvent *event) {
    const QPoint at = event->position().toPoint();
    m_captionDrag = event->button() == Qt::LeftButton && at.y() < frameMargins().top() && at.y() >= 0;
    m_pressPos = pos();
    QMdiSubWindow::mousePressEvent(event);
}

void TkrMDIForm::mouseReleaseEvent(QMouseEvent *event) {
    QMdiSubWindow::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_captionDrag) return;
    m_captionDrag = false;
    if (pos() == m_pressPos || !IsHalfPlacement(placementState)) return;
    // A half window moved by its caption snaps to the half the move points to.
    applyPlacementState(SnappedPlacementState(placementState, geometry()));
}

void TkrMDIForm::paintEvent(QPaintEvent *event) {
    QMdiSubWindow::paintEvent(event);
    if (!highlight) return;
    QPainter painter(this);
    painter.setPen(Qt::red);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TkrMDIForm::scriptPlace(const QRect &bounds) {
    {
        Applying applying(m_applying);
        placementState = PlacementState::Normal;
        if (isMinimized() || isMaximized()) showNormal();
        releaseSizeLimits();
        highlight = true;
        setGeometry(bounds);
    }
    normalBounds = geometry();
    update();
}

void TkrMDIForm::scriptMoveTo(int left, int top) {
    const QRect client = clientRect();
    scriptPlace(QRect(QPoint(clampOffset(left, client.width()), clampOffset(top, client.height())), size()));
}

void TkrMDIForm::scriptMoveBy(int dx, int dy) { scriptMoveTo(x() + dx, y() + dy); }

void TkrMDIForm::scriptResizeTo(int width, int height) {
    const QMargins m = frameMargins();
    scriptPlace(QRect(pos(), QSize(qMax(0, width + 2) + m.left() + m.right(), qMax(0, height + 2) + m.top() + m.bottom())));
}

void TkrMDIForm::scriptResizeBy(int dx, int dy) {
    const QSize page = pageSize();
    scriptResizeTo(page.width() - 2 + dx, page.height() - 2 + dy);
}

}  // namespace ondrel
