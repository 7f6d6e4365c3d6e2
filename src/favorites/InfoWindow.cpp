/*
 * Shows short notices in one frameless, tooltip-style label that is created on first use and
 * reused afterwards. ShowInfoWindow hides any notice that is up, then sizes and places the shared
 * window beside the target widget. It starts the window's one-shot timer, whose timeout hides it
 * again. ShownInfoWindow returns the window only while it is visible.
 */
#include "InfoWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

namespace ondrel {

namespace {

// The wrap width of the text; showAt makes the window this wide plus one margin on each side.
constexpr int kTextWidth = 200;
constexpr int kMargin = 10;

class InfoWindow : public QLabel {
public:
    InfoWindow()
        : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput) {
        setObjectName(QStringLiteral("ZTInfoWindow"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWordWrap(true);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        // One pixel less than kMargin, because the plain box frame draws a 1-pixel line inside the
        // widget.
        setContentsMargins(kMargin - 1, kMargin - 1, kMargin - 1, kMargin - 1);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setPalette(QToolTip::palette());
        setAutoFillBackground(true);
        setFont(QToolTip::font());
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    }

    void showAt(QWidget *target, const QString &text, int durationMs) {
        hide();
        setText(text);
        // Measures the wrapped text's height at the fixed width; 10000 only bounds the measuring
        // rectangle.
        const QRect textRect = QFontMetrics(font()).boundingRect(QRect(0, 0, kTextWidth, 10000), Qt::TextWordWrap, text);
        const QPoint corner = target->mapToGlobal(QPoint(target->width(), target->height()));
        // Left 240 and right 20 pixels in from the target's right edge, bottom on its bottom edge.
        const int right = std::abs(corner.x() - 20);
        const int left = std::abs(corner.x() - 240);
        const int bottom = std::abs(corner.y());
        const int top = std::abs(corner.y() - textRect.height() - 40);
        setGeometry(QRect(QPoint(left, top), QPoint(right, bottom)).normalized());
        show();
        raise();
        // The timer restarts on each show, so a replacing notice gets its full duration.
        m_timer.start(durationMs);
    }

private:
    QTimer m_timer;
};

QPointer<InfoWindow> &sharedWindow() {
    // QPointer clears itself when the window is deleted, so a later call makes a new one.
    static QPointer<InfoWindow> window;
    return window;
}

}  // namespace

void ShowInfoWindow(QWidget *target, const QString &text, int durationMs, bool sound) {
    // Hidden first even when nothing new is shown, so a zero duration dismisses the current
    // notice.
    if (QWidget *shown = ShownInfoWindow()) shown->hide();
    if (durationMs <= 0 || !target) return;
    QPointer<InfoWindow> &window = sharedWindow();
    if (!window) {
        window = new InfoWindow;
        // Made once and kept until the program ends.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
    }
    window->showAt(target, text, durationMs);
    if (sound) QApplication::beep();
}

QWidget *ShownInfoWindow() {
    InfoWindow *window = sharedWindow();
    return window && window->isVisible() ? window : nullptr;
}

}  // namespace ondrel
