/*
 * A tab strip built on QTabBar that paints its own tabs and lays them out in one row or in
 * several. Each tab has an icon, a caption and a small state gauge, and the active tab also has a
 * close button. The tab rectangles come from one of three sources, tried in this order: places
 * held after a close, the cached multi-row layout from rowRects, or the base class. relayoutRows
 * marks the layout stale, and reportRows emits rowCountChanged only when the number of rows
 * changes. A click on the close button records every tab's rectangle first, so that tabRemoved can
 * keep the remaining tabs where they were until the mouse leaves, the strip resizes or a tab is
 * inserted. Mouse moves drive the delayed hints, and pressing and moving a tab starts a drag that
 * carries its index and this process's id.
 */
#include "PageControl.h"

#include "PageRules.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolButton>
#include <QToolTip>

#include <utility>

namespace ondrel {

namespace {

// Side of a tab's icon in pixels; it is also part of every tab's width (16 + 13 + caption + 8,
// plus the close room).
constexpr int kIconSize = 16;
constexpr int kCloseRoom = 18;  // the close button and its gap at the tab's right end
// Milliseconds the mouse must rest on one tab before its hint appears.
constexpr int kHintPause = 500;

// Adds the same amount to each channel and clamps at 255; the result is always opaque.
QColor lightened(const QColor &color, int amount) {
    return QColor(qMin(255, color.red() + amount), qMin(255, color.green() + amount), qMin(255, color.blue() + amount));
}

// Fills a tab's background with its colour, the rows towards the free edge lightened.
void fillGradient(QPainter &painter, const QRect &rect, const QColor &color, bool fromTop) {
    const int h = rect.height();
    // A third of the height is lightened. If the height is under 3 pixels the function returns
    // before filling anything, so the tab gets no background.
    const int n = h / 3;
    if (n < 1) return;
    const int smallest = qMin(color.red(), qMin(color.green(), color.blue()));
    // The step lets the edge row get close to white. For example, at height 24 and colour
    // (200,100,50): n = 8 and step = 205/8 = 25, so the edge row is lightened by 200 and the last
    // lightened row by 25.
    const int step = qMax(1, (255 - smallest) / n);
    painter.fillRect(rect, color);
    for (int row = 0; row < n; ++row) {
        const int y = fromTop ? rect.top() + row : rect.bottom() - row;
        painter.fillRect(QRect(rect.left(), y, rect.width(), 1), lightened(color, step * (n - row)));
    }
}

}  // namespace

// Draws a white box barWidth + 2 pixels wide and 14 high with a black frame. An imageIndex of 0 or
// below leaves the box empty. Otherwise the bars rise from the bottom by 2 × level pixels; for
// example, index 3 gives red bars 6 pixels high.
void DrawStateGauge(QPainter &painter, int x, int y, int imageIndex, int barWidth) {
    painter.fillRect(QRect(x, y, barWidth + 2, 14), Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(QRect(x, y, barWidth + 1, 13));
    if (imageIndex <= 0) return;
    // Index 6 is green, 7 is yellow and every other positive index is red. Level is capped at 6,
    // so index 7 fills the full height just as 6 does.
    const QColor color = imageIndex == 6 ? QColor(0, 255, 0) : imageIndex == 7 ? QColor(255, 255, 0) : QColor(255, 0, 0);
    const int level = qMin(imageIndex, 6);
    painter.setPen(color);
    for (int k = 0; k < barWidth; ++k) painter.drawLine(x + 1 + k, y + 12, x + 1 + k, y + 13 - 2 * level);
}

// Built once, on the first call, and shared afterwards: a folded-corner page outline with four
// text lines on a transparent 16×16 pixmap.
QIcon DefaultPageIcon() {
    static const QIcon icon = [] {
        QPixmap pixmap(kIconSize, kIconSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setPen(QColor(0x70, 0x70, 0x70));
        painter.setBrush(Qt::white);
        const QPolygon page{{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}};
        painter.drawPolygon(page);
        painter.drawLine(10, 1, 10, 4);
        painter.drawLine(10, 4, 13, 4);
        painter.setPen(QColor(0x4a, 0x7a, 0xc0));
        for (int y = 6; y <= 12; y += 2) painter.drawLine(5, y, 11, y);
        return QIcon(pixmap);
    }();
    return icon;
}

TkrPageControl::TkrPageControl(QWidget *parent) : QTabBar(parent) {
    setAcceptDrops(true);
    // Mouse tracking lets moves with no button held reach mouseMoveEvent, which drives hovering,
    // hints and the close button's hot state.
    setMouseTracking(true);
    setDrawBase(false);
    m_hintTimer.setSingleShot(true);
    m_hintTimer.setInterval(kHintPause);
    connect(&m_hintTimer, &QTimer::timeout, this, &TkrPageControl::showHint);
    // The close button moves to the newly active tab, so its pressed or hot state is reset.
    connect(this, &QTabBar::currentChanged, this, [this] {
        m_closeState = Normal;
        update();
    });
    // The row's scroll buttons: the first points backwards, the second forwards.
    const QList<QToolButton *> arrows = findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
    // Each arrow click first drops the held places, because the row is about to move under them.
    for (int i = 0; i < arrows.size() && i < 2; ++i)
        connect(arrows.at(i), &QToolButton::clicked, this, [this, i] {
            releaseHeldPlaces();
            scrollButtonClicked(i == 1);
        });
}

// Drops both the snapshot taken at a close click and the held rectangles. It repaints only when
// held rectangles existed, since only they change what is drawn.
void TkrPageControl::releaseHeldPlaces() {
    m_closingRects.clear();
    if (m_heldRects.isEmpty()) return;
    m_heldRects.clear();
    update();
}

void TkrPageControl::scrollButtonClicked(bool forward) {
    if (m_scrollMode != 1) return;  // the row scrolls by the control's own handling
    const int active = currentIndex();
    // Stepping stops at the ends and does not wrap; for example, backward from tab 0 does nothing.
    if (active < 0 || (forward && active >= count() - 1) || (!forward && active == 0)) return;
    setCurrentIndex(active + (forward ? 1 : -1));
}

QString TkrPageControl::tabMimeType() { return QStringLiteral("application/x-ondrel-tab-sheet"); }

namespace {
// The process a dragged tab comes from; one main window per process.
const QString kTabOwnerMimeType = QStringLiteral("application/x-ondrel-tab-owner");
}  // namespace

// Data that has no owner format counts as an own tab. Data from another process fails the id
// check, so dropEvent treats it as addresses.
bool TkrPageControl::IsOwnTab(const QMimeData &data) {
    if (!data.hasFormat(tabMimeType())) return false;
    return !data.hasFormat(kTabOwnerMimeType) ||
           data.data(kTabOwnerMimeType) == QByteArray::number(QCoreApplication::applicationPid());
}

void TkrPageControl::setAllowDropFiles(bool allow) { m_allowDropFiles = allow; }

void TkrPageControl::setNoTabTitle(bool on) {
    if (m_noTabTitle == on) return;
    m_noTabTitle = on;
    updateGeometry();
    // Sizes of the tabs are taken again when their texts are set.
    for (int i = 0; i < count(); ++i) setTabText(i, tabText(i));
    relayoutRows();
    update();
}

void TkrPageControl::setShowCloseBtn(bool show) {
    if (m_showCloseBtn == show) return;
    m_showCloseBtn = show;
    for (int i = 0; i < count(); ++i) setTabText(i, tabText(i));
    relayoutRows();
    update();
}

// With several rows every tab is visible, so the scroll arrows are turned off.
void TkrPageControl::setMultiLine(bool on) {
    if (m_multiLine == on) return;
    m_multiLine = on;
    setUsesScrollButtons(!on);
    relayoutRows();
    update();
}

int TkrPageControl::rowCount() const {
    if (count() == 0) return 0;
    if (!m_multiLine) return 1;
    // Called for its side effect: laying out the rows sets m_rows.
    rowRects();
    return m_rows;
}

// tabSizeHint gives every tab the same height, so the first tab stands for all of them.
int TkrPageControl::rowHeight() const { return count() > 0 ? tabSizeHint(0).height() : QTabBar::sizeHint().height(); }

const QList<QRect> &TkrPageControl::rowRects() const {
    const int available = qMax(1, width());
    const int n = count();
    // The cache stays valid while the width and tab count are unchanged. Any other change has to
    // go through relayoutRows, which sets the width to -1 and forces a new layout.
    if (m_rowsWidth == available && m_rowRects.size() == n) return m_rowRects;
    m_rowsWidth = available;
    m_rowRects.clear();
    m_rows = 0;
    if (n == 0) return m_rowRects;
    QList<int> widths(n);
    // Each tab is capped at the strip's width, so a very wide tab fills one row on its own.
    for (int i = 0; i < n; ++i) widths[i] = qMin(available, tabSizeHint(i).width());
    const int height = rowHeight();
    // Places tabs [from, to) on the next row; a full row shares the room left over among its tabs.
    auto placeRow = [&](int from, int to, bool stretch) {
        int used = 0;
        for (int k = from; k < to; ++k) used += widths[k];
        const int extra = stretch ? available - used : 0;
        const int tabs = to - from;
        int x = 0;
        for (int k = from; k < to; ++k) {
            // The leftover pixels are shared out, and the first extra % tabs tabs get one more
            // pixel, so the row ends exactly at the strip's width. For example, 7 extra pixels
            // over 3 tabs gives 3, 2 and 2.
            const int width = widths[k] + extra / tabs + (k - from < extra % tabs ? 1 : 0);
            m_rowRects.append(QRect(x, m_rows * height, width, height));
            x += width;
        }
        ++m_rows;
    };
    int rowStart = 0;
    int x = 0;
    for (int i = 0; i < n; ++i) {
        // A row is full when the next tab would overflow it. The x > 0 test makes every row hold
        // at least one tab. For example, at width 300 with three tabs of 120: row 0 is stretched
        // to 150 + 150, and row 1 keeps its 120 unstretched.
        if (x > 0 && x + widths[i] > available) {
            placeRow(rowStart, i, true);
            rowStart = i;
            x = 0;
        }
        x += widths[i];
    }
    placeRow(rowStart, n, false);
    return m_rowRects;
}

QRect TkrPageControl::tabRect(int index) const {
    // While places are held they take priority; an index out of range gives an empty rectangle.
    if (holdsPlaces()) return index >= 0 && index < m_heldRects.size() ? m_heldRects.at(index) : QRect();
    if (!m_multiLine) return QTabBar::tabRect(index);
    const QList<QRect> &rects = rowRects();
    return index >= 0 && index < rects.size() ? rects.at(index) : QRect();
}

int TkrPageControl::tabAt(const QPoint &point) const {
    if (!m_multiLine && !holdsPlaces()) return QTabBar::tabAt(point);
    const QList<QRect> &rects = holdsPlaces() ? m_heldRects : rowRects();
    for (int i = 0; i < rects.size(); ++i)
        if (rects.at(i).contains(point)) return i;
    // No rectangle contains the point.
    return -1;
}

void TkrPageControl::setTabIcon(int index, const QIcon &icon) {
    QTabBar::setTabIcon(index, icon);
    // With several rows, the tab's own rectangle in the row layout is repainted as well.
    if (m_multiLine) update(tabRect(index));
}

QSize TkrPageControl::sizeHint() const {
    if (!m_multiLine) return QTabBar::sizeHint();
    int widest = 0;
    for (int i = 0; i < count(); ++i) widest = qMax(widest, tabSizeHint(i).width());
    // The widest tab and the height of all rows, with at least one row.
    return QSize(widest, qMax(1, rowCount()) * rowHeight());
}

QSize TkrPageControl::minimumSizeHint() const {
    if (!m_multiLine) return QTabBar::minimumSizeHint();
    // Short of room the strip may show fewer rows than it has.
    return QSize(kIconSize + 13 + 8, rowHeight());
}

void TkrPageControl::relayoutRows() {
    // A width of -1 never matches, so the next rowRects call lays the rows out again.
    m_rowsWidth = -1;
    m_rowReport.post();
}

void TkrPageControl::reportRows() {
    const int rows = rowCount();
    // Nothing is emitted unless the number of rows actually changed. updateGeometry lets the
    // layout pick up the new height.
    if (rows == m_reportedRows) return;
    m_reportedRows = rows;
    updateGeometry();
    Q_EMIT rowCountChanged(rows);
}

void TkrPageControl::tabInserted(int index) {
    // A snapshot has no place for the new tab, so held places are dropped first.
    releaseHeldPlaces();
    QTabBar::tabInserted(index);
    relayoutRows();
}

void TkrPageControl::tabRemoved(int index) {
    QTabBar::tabRemoved(index);
    relayoutRows();
    // A close click took a snapshot and exactly one tab went away, so the snapshot becomes the
    // held places without the removed tab. For example, with tabs 0 to 3 and tab 1 closed, the
    // held places are the rectangles of 0, 2 and 3. The next branch handles another close while
    // places are held; any other removal lets the tabs flow freely again.
    if (!m_closingRects.isEmpty() && m_closingRects.size() == count() + 1) {
        m_heldRects = std::exchange(m_closingRects, {});
        m_heldRects.removeAt(index);
    } else if (holdsPlaces() && m_heldRects.size() == count() + 1) {
        m_heldRects.removeAt(index);
    } else {
        releaseHeldPlaces();
    }
    if (count() == 0) releaseHeldPlaces();
    update();
}

void TkrPageControl::tabLayoutChange() {
    QTabBar::tabLayoutChange();
    relayoutRows();
}

void TkrPageControl::resizeEvent(QResizeEvent *event) {
    // Held places no longer match a strip of a different size.
    releaseHeldPlaces();
    QTabBar::resizeEvent(event);
    relayoutRows();
}

void TkrPageControl::changeEvent(QEvent *event) {
    QTabBar::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Cached caption widths were measured with the old font metrics.
        m_captionWidths.clear();
        relayoutRows();
    }
}

void TkrPageControl::setLookProvider(LookProvider provider) {
    m_look = std::move(provider);
    update();
}

void TkrPageControl::setColors(const Colors &colors) {
    m_colors = colors;
    update();
}

TkrPageControl::TabLook TkrPageControl::lookAt(int index) const {
    // With no provider every tab gets the default look, and a null icon becomes the default page
    // icon.
    TabLook look = m_look ? m_look(index) : TabLook{};
    if (look.icon.isNull()) look.icon = DefaultPageIcon();
    return look;
}

int TkrPageControl::nextPageIndex(int index, bool forward) const {
    const int n = count();
    if (n == 0) return -1;
    // An index out of range starts at the first tab going forward or the last going backward.
    // Otherwise the index wraps; for example, with 5 tabs, index 0 backward gives (0 + 4) % 5 = 4.
    if (index < 0 || index >= n) return forward ? 0 : n - 1;
    return (index + (forward ? 1 : n - 1)) % n;
}

QRect TkrPageControl::closeButtonRect() const {
    // There is no button when the close button is hidden, when titles are hidden, or when no tab
    // is active. Otherwise it is a 12-pixel square whose right edge is 4 pixels inside the active
    // tab's right end and whose top is 7 pixels below the tab's top.
    if (!m_showCloseBtn || m_noTabTitle || currentIndex() < 0) return QRect();
    const QRect tab = tabRect(currentIndex());
    const int right = tab.x() + tab.width();
    return QRect(right - 16, tab.top() + 7, 12, 12);
}

QSize TkrPageControl::tabSizeHint(int index) const {
    // Without titles every tab is 1 pixel high, so the strip nearly disappears.
    if (m_noTabTitle) return QSize(QTabBar::tabSizeHint(index).width(), 1);
    // For example, a 100-pixel caption with the close button gives 16 + 13 + 100 + 8 + 18 = 155.
    const int width = kIconSize + 13 + captionWidth(tabText(index)) + 8 + (m_showCloseBtn ? kCloseRoom : 0);
    return QSize(width, qMax(24, fontMetrics().height() + 10));
}

int TkrPageControl::captionWidth(const QString &text) const {
    // Every layout of the row measures every caption; measuring text is the dear part.
    const auto known = m_captionWidths.constFind(text);
    if (known != m_captionWidths.cend()) return known.value();
    // For example, with 10 tabs the cache is emptied once it holds more than 84 entries.
    if (m_captionWidths.size() > 2 * count() + 64) m_captionWidths.clear();  // titles of pages long gone
    // A doubled ampersand is measured as the single one that drawTab shows.
    const QString caption = QString(text).replace(QStringLiteral("&&"), QStringLiteral("&"));
    const int width = fontMetrics().horizontalAdvance(caption);
    m_captionWidths.insert(text, width);
    return width;
}

bool TkrPageControl::event(QEvent *event) {
    // Captions never act as keyboard mnemonics: Alt+letter does not select a tab.
    if (event->type() == QEvent::Shortcut) return true;
    if (event->type() == QEvent::ToolTip) return true;  // hints come from the pause timer
    return QTabBar::event(event);
}

// ---- drawing ----

void TkrPageControl::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    // With titles hidden nothing is painted.
    if (m_noTabTitle) return;
    const int active = currentIndex();
    const QRect dirty = event->rect();
    for (int i = 0; i < count(); ++i)
        if (i != active && tabRect(i).intersects(dirty)) drawTab(painter, i);
    if (active >= 0) {
        drawTab(painter, active);
        drawCloseButton(painter);
    }
}

void TkrPageControl::drawTab(QPainter &painter, int index) {
    const QRect tab = tabRect(index);
    if (!tab.intersects(rect())) return;
    const bool active = index == currentIndex();
    const bool bottom = tabsAtBottom();
    const TabLook look = lookAt(index);

    QRect back = tab;
    if (!bottom) back.adjust(0, 2, 0, active ? -1 : 2);
    else if (active) back.adjust(0, 1, 0, -2);
    else back.adjust(0, -2, 0, -2);

    QColor fill = active ? m_colors.active : m_colors.inactive;
    QColor text = active ? m_colors.activeText : m_colors.inactiveText;
    // A colour mark overrides the configured colours, and its text takes the inverse colour so it
    // stays readable.
    if (look.mark >= 0) {
        fill = ColorFromRef(look.mark);
        text = InverseColor(fill);
    }
    painter.save();
    // The clip keeps the adjusted background and long captions inside the tab's own rectangle.
    painter.setClipRect(tab);
    if (m_colors.styleDrawing) {
        QStyleOptionTab option;
        initStyleOption(&option, index);
        // The style draws only the tab's shape; the icon and caption are drawn below, as for the
        // custom look.
        option.text.clear();
        option.icon = QIcon();
        style()->drawControl(QStyle::CE_TabBarTabShape, &option, &painter, this);
        // With style drawing, unmarked text uses the palette's window text instead of the
        // configured colours.
        if (look.mark < 0) text = palette().color(QPalette::WindowText);
    } else {
        fillGradient(painter, back, fill, !bottom);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(back.adjusted(0, 0, -1, bottom ? -1 : 0));
    }

    const int x = tab.x();
    const int y = tab.y();
    // Tabs at the bottom: the text 1 pixel nearer the icon; every tab here is as high as the
    // active one, so an inactive tab's content sits 3 pixels below its top to stay centred.
    const int iconX = x + (active ? 11 : 7);
    const int textX = iconX + kIconSize + (bottom ? 1 : 2);
    const int gaugeX = x + (active ? 5 : 1);
    const int iconY = y + (bottom ? (active ? 5 : 3) : 3);
    const int textY = y + (bottom ? (active ? 5 : 3) : 4);
    const int gaugeY = y + (bottom ? (active ? 6 : 4) : 4);
    if (look.asleep) {
        // A sleeping page's tab fades into its background.
        painter.setOpacity(kAsleepOpacity);
        QFont font = painter.font();
        font.setItalic(true);
        painter.setFont(font);
    }
    look.icon.paint(&painter, QRect(iconX, iconY, kIconSize, kIconSize));
    painter.setPen(text);
    const QString caption = tabText(index).replace(QStringLiteral("&&"), QStringLiteral("&"));
    // Only the active tab keeps room for the close button; other captions run to 2 pixels from the
    // tab's end.
    const int textRight = tab.right() - (m_showCloseBtn && active ? kCloseRoom : 2);
    painter.drawText(QRect(textX, textY, qMax(0, textRight - textX), kIconSize + 2),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    painter.setOpacity(1.0);
    DrawStateGauge(painter, gaugeX, gaugeY, look.imageIndex, 2);
    painter.restore();
}

void TkrPageControl::drawCloseButton(QPainter &painter) {
    const QRect button = closeButtonRect();
    if (button.isEmpty()) return;
    const int left = button.left();
    const int top = button.top();
    const int right = left + 12;
    const int bottom = top + 12;
    painter.fillRect(button, Qt::white);
    painter.setPen(m_closeState == Normal ? palette().color(QPalette::Shadow).lighter(150) : QColor(Qt::black));
    painter.drawRect(button.adjusted(0, 0, -1, -1));
    const int k = m_closeState == Pressed ? 4 : 3;
    painter.setPen(QPen(Qt::black, 2));
    // The cross spans 5 pixels from 3 pixels inside the frame; when pressed it shifts 1 pixel
    // right and down.
    painter.drawLine(left + k, top + k, right + k - 7, bottom + k - 7);
    painter.drawLine(right + k - 7, top + k, left + k, bottom + k - 7);
}

void TkrPageControl::setCloseState(CloseButtonState state) {
    if (m_closeState == state) return;
    m_closeState = state;
    // Only the button's rectangle is repainted.
    update(closeButtonRect());
}

// ---- mouse ----

void TkrPageControl::mousePressEvent(QMouseEvent *event) {
    const QPoint at = event->position().toPoint();
    m_hintTimer.stop();
    QToolTip::hideText();
    m_closeClicked = false;
    m_closingRects.clear();  // a close asked for earlier and refused holds nothing
    if (event->button() == Qt::LeftButton) {
        if (closeButtonRect().contains(at)) {
            // The tab control never sees a press on the close button.
            setCloseState(Pressed);
            event->accept();
            return;
        }
        setCloseState(Normal);
        // The tab under the press becomes the drag candidate; a drag starts only after a move of
        // the drag distance.
        m_dragTab = tabAt(at);
        m_dragStart = at;
        if (m_multiLine || holdsPlaces()) {
            // The base class would choose by its single row of tabs, laid out afresh.
            if (m_dragTab >= 0) {
                // The base class handler is skipped here, so the click signal is emitted and the
                // tab selected directly.
                Q_EMIT tabBarClicked(m_dragTab);
                setCurrentIndex(m_dragTab);
            }
            event->accept();
            return;
        }
        QTabBar::mousePressEvent(event);
        return;
    }
    const int index = tabAt(at);
    // Right and middle presses are handled here and are not passed to the base class.
    if (event->button() == Qt::RightButton) {
        if (index >= 0) Q_EMIT tabRightPressed(index, event->modifiers());
        event->accept();
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        if (index >= 0) Q_EMIT tabMiddlePressed(index);
        event->accept();
        return;
    }
    QTabBar::mousePressEvent(event);
}

void TkrPageControl::mouseMoveEvent(QMouseEvent *event) {
    const QPoint at = event->position().toPoint();
    const QRect button = closeButtonRect();
    // The button turns hot under the mouse, but a pressed state survives as long as the mouse
    // stays over it.
    if (!button.contains(at)) setCloseState(Normal);
    else if (m_closeState != Pressed) setCloseState(Hot);

    const int index = tabAt(at);
    if (index >= 0) Q_EMIT tabHovered(index);
    // The hint timer restarts only when the hovered tab changes, so a hint needs 500 ms of rest
    // over one tab.
    if (m_showHints && index != m_hintTab) {
        m_hintTab = index;
        QToolTip::hideText();
        if (index >= 0) m_hintTimer.start();
        else m_hintTimer.stop();
    }
    if ((event->buttons() & Qt::LeftButton) && m_dragTab >= 0 &&
        (at - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
        const int dragged = m_dragTab;
        // The candidate is cleared before starting, so one press starts at most one drag.
        m_dragTab = -1;
        startDrag(dragged);
        return;
    }
    QTabBar::mouseMoveEvent(event);
}

void TkrPageControl::mouseReleaseEvent(QMouseEvent *event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        m_dragTab = -1;
        if (!closeButtonRect().contains(at)) {
            setCloseState(Normal);
        } else if (m_closeState == Pressed) {
            setCloseState(Hot);
            m_closeClicked = true;
            m_closingRects.clear();
            for (int i = 0; i < count(); ++i) m_closingRects << tabRect(i);
            Q_EMIT closeButtonClicked();
            event->accept();
            return;
        }
    } else if (event->button() == Qt::RightButton) {
        // The index is -1 when released off a tab; the global position is where a menu can open.
        Q_EMIT tabRightReleased(tabAt(at), event->globalPosition().toPoint(), event->modifiers());
        event->accept();
        return;
    }
    QTabBar::mouseReleaseEvent(event);
}

void TkrPageControl::mouseDoubleClickEvent(QMouseEvent *event) {
    // The second click of a pair whose first closed a tab: a click on nothing, never a second close.
    if (std::exchange(m_closeClicked, false) && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QTabBar::mouseDoubleClickEvent(event);
    // A double click anywhere but on the close button is reported, including a double click on
    // empty strip space.
    if (event->button() == Qt::LeftButton && !closeButtonRect().contains(event->position().toPoint())) Q_EMIT tabDoubleClicked();
}

void TkrPageControl::leaveEvent(QEvent *event) {
    // Once the mouse leaves, the tabs held in place reflow to their normal layout.
    releaseHeldPlaces();
    setCloseState(Normal);
    m_hintTimer.stop();
    m_hintTab = -1;
    QTabBar::leaveEvent(event);
}

void TkrPageControl::showHint() {
    // Tabs may close during the pause, so the index is checked again.
    if (!m_showHints || m_hintTab < 0 || m_hintTab >= count()) return;
    const QString hint = lookAt(m_hintTab).hint;
    if (hint.trimmed().isEmpty()) return;
    const QRect tab = tabRect(m_hintTab);
    // Position 1 puts the hint 35 pixels above the tab; any other value puts it 3 pixels below.
    const QPoint at = m_hintPosition == 1 ? QPoint(tab.left(), tab.top() - 35) : QPoint(tab.left(), tab.bottom() + 3);
    QToolTip::showText(mapToGlobal(at), hint, this);
}

// ---- dragging and dropping ----

void TkrPageControl::startDrag(int index) {
    auto *data = new QMimeData;
    data->setData(tabMimeType(), QByteArray::number(index));
    data->setData(kTabOwnerMimeType, QByteArray::number(QCoreApplication::applicationPid()));
    // The callback can add further formats to the drag, such as the page's address for another
    // window.
    if (m_dragData) m_dragData(index, *data);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // The move action is the default action of the drag.
    drag->exec(Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, Qt::MoveAction);
}

bool TkrPageControl::acceptsDrop(const QMimeData *data) const { return IsOwnTab(*data) || (m_allowDropFiles && data->hasUrls()); }

void TkrPageControl::dragEnterEvent(QDragEnterEvent *event) {
    if (acceptsDrop(event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

void TkrPageControl::dragMoveEvent(QDragMoveEvent *event) {
    if (acceptsDrop(event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

void TkrPageControl::dropEvent(QDropEvent *event) {
    const QMimeData *data = event->mimeData();
    // A tab of this strip moves; a tab of another window is its page's address.
    if (IsOwnTab(*data)) {
        event->acceptProposedAction();
        // The current tab stands for the dragged one and moves to the place of the tab under the
        // drop. Dropping on itself or off any tab emits nothing.
        const int target = tabAt(event->position().toPoint());
        const int active = currentIndex();
        if (target >= 0 && active >= 0 && target != active) Q_EMIT tabDropped(active, target);
        return;
    }
    // A drop that is neither an own tab nor allowed addresses is left unaccepted.
    if (!m_allowDropFiles || !data->hasUrls()) return;
    event->acceptProposedAction();
    // Files dropped while the right button is held are ignored.
    if (QApplication::mouseButtons() & Qt::RightButton) return;
    QStringList items;
    // Local files are passed as paths; other addresses are passed as text.
    for (const QUrl &url : data->urls()) items << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    if (!items.isEmpty()) Q_EMIT filesDropped(items);
}

}  // namespace ondrel
