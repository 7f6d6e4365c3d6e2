/*
 * Draws the main window's status bar and its panels by hand. StatusPanel is a label that paints
 * its own icon, optional fill and single-line text at set offsets, and it widens when its text
 * needs more room. TkrStatusBar adds six such panels and a button holder as permanent widgets,
 * then paints the background, the bevels and the message itself. PanelRect and PanelAt turn the
 * pointer's x position into a panel index for the click signals.
 */
#include "TkrStatusBar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace ondrel {

namespace {

constexpr int kIconSize = 16;

}  // namespace

StatusPanel::StatusPanel(const QString &name, int width, QWidget *parent) : QLabel(parent), m_width(width) {
    setObjectName(name);
    setMinimumWidth(width);
}

void StatusPanel::setLook(const QIcon &icon, const QString &text, const QColor &fill, const QColor &textColor) {
    m_icon = icon;
    m_fill = fill;
    m_textColor = textColor;
    setText(text);  // also lays out and repaints
    // updateGeometry makes the layout ask sizeHint again, since the width depends on the text;
    // update repaints after a new icon or colour.
    updateGeometry();
    update();
}

void StatusPanel::setOffsets(int iconLeft, int textLeft) {
    m_iconLeft = iconLeft;
    m_textLeft = textLeft;
    update();
}

QSize StatusPanel::sizeHint() const {
    // The given width, or more when the text needs it (a longer translation).
    const int needed = text().isEmpty() ? 0 : m_textLeft + fontMetrics().horizontalAdvance(text()) + 4;
    return {qMax(m_width, needed), qMax(kIconSize + 2, fontMetrics().height() + 2)};
}

void StatusPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRect area = rect();
    if (m_fill.isValid()) painter.fillRect(area, m_fill);
    const bool iconOnly = text().isEmpty();
    if (!m_icon.isNull()) {
        // The icon is centred vertically: in a panel 20 pixels high its top is (20 - 16) / 2 = 2.
        const int left = iconOnly ? (area.width() - kIconSize) / 2 : m_iconLeft;
        m_icon.paint(&painter, QRect(left, (area.height() - kIconSize) / 2, kIconSize, kIconSize));
    }
    if (iconOnly) return;
    painter.setPen(m_textColor.isValid() ? m_textColor : palette().color(QPalette::WindowText));
    painter.drawText(area.adjusted(m_textLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

TkrStatusBar::TkrStatusBar(QWidget *parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar1"));
    m_statusIcon = QIcon::fromTheme(QStringLiteral("text-html"), QIcon::fromTheme(QStringLiteral("internet-web-browser")));
    struct Made {
        const char *name;
        int width;
    };
    // The entries are indexed by Panel; the loop below skips the blank status-text and button
    // entries.
    const std::array<Made, PanelCount> made{{{"", 0},
                                             {"sbProgress", 40},
                                             {"sbPageCount", 100},
                                             {"sbConnection", 22},
                                             {"sbPrivacy", 22},
                                             {"sbSecurity", 67},
                                             {"sbZone", 120},
                                             {"", 0}}};
    // Progress through Zone are added at the right end in turn, so they appear left to right in
    // enum order.
    for (int i = Progress; i < Buttons; ++i) {
        auto *drawn = new StatusPanel(QString::fromLatin1(made[size_t(i)].name), made[size_t(i)].width);
        m_panels[size_t(i)] = drawn;
        addPermanentWidget(drawn);
    }
    // These two panels start the icon and the text at the same offset. The encryption panel leaves
    // 20 pixels for its icon, and the others keep the defaults 0 and 20.
    drawnPanel(Progress)->setOffsets(2, 2);
    drawnPanel(PageCount)->setOffsets(2, 2);
    drawnPanel(Encryption)->setOffsets(0, 20);
    // The arrangement and first/last-tab buttons; the panel has no bevel.
    auto *buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("sbButtons"));
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    buttons->setMinimumWidth(30);
    m_panels[Buttons] = buttons;
    addPermanentWidget(buttons);
}

QRect TkrStatusBar::PanelRect(int index) const {
    // The status text has no widget. It runs from the bar's left edge to 2 pixels short of the
    // leftmost visible child: with that child at x 300, its width is 298, and x 298 and 299 belong
    // to no panel.
    if (index == StatusText) {
        int right = width();
        for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !child->isWindow()) right = qMin(right, child->geometry().left());
        return {0, 0, qMax(0, right - 2), height()};
    }
    const QWidget *widget = panel(index);
    if (!widget || !widget->isVisible()) return {};
    return widget->geometry();
}

int TkrStatusBar::PanelAt(const QPoint &position) const {
    // Only x is compared because every panel spans the bar's height. The lowest index whose span
    // holds x wins, and hidden panels give empty spans that are skipped.
    for (int i = 0; i < PanelCount; ++i) {
        const QRect span = PanelRect(i);
        if (!span.isEmpty() && position.x() >= span.left() && position.x() <= span.right()) return i;
    }
    return -1;
}

void TkrStatusBar::setStatusTextUnavailable(bool unavailable) {
    if (m_unavailable == unavailable) return;
    m_unavailable = unavailable;
    update();
}

void TkrStatusBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // QStatusBar's own painting is replaced, so the background, bevels and message are all drawn
    // here.
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    // The bevel of every visible panel but the button holder.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isWindow() || child == m_panels[Buttons]) continue;
        // Each bevel is drawn 2 pixels wider on each side and 1 pixel taller than its child, so it
        // frames the content instead of covering it.
        option.rect = child->geometry().adjusted(-2, -1, 2, 1);
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &option, &painter, child);
    }
    // The status text: its icon at the left edge, the text 20 pixels to the right of it.
    const QRect area = PanelRect(StatusText);
    m_statusIcon.paint(&painter, QRect(area.left() + 2, (area.height() - kIconSize) / 2, kIconSize, kIconSize));
    const QString text = currentMessage();
    // With no message, only the icon is drawn.
    if (text.isEmpty()) return;
    QFont font = painter.font();
    font.setBold(m_unavailable);
    painter.setFont(font);
    painter.setPen(palette().color(m_unavailable ? QPalette::Disabled : QPalette::Active,
                                   m_unavailable ? QPalette::Text : QPalette::WindowText));
    const QRect textArea = area.adjusted(22, 0, 0, 0);
    // The text is cut with an ellipsis to fit the span; when unavailable it is drawn bold in the
    // disabled text colour.
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, textArea.width()));
}

void TkrStatusBar::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        const int index = PanelAt(event->position().toPoint());
        if (index >= 0) Q_EMIT panelDoubleClicked(index);
    }
    QStatusBar::mouseDoubleClickEvent(event);
}

void TkrStatusBar::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::RightButton) {
        const int index = PanelAt(event->position().toPoint());
        // The signal carries the global position so that a menu can open at the pointer.
        if (index >= 0) Q_EMIT panelRightClicked(index, event->globalPosition().toPoint());
    }
    QStatusBar::mouseReleaseEvent(event);
}

}  // namespace ondrel
