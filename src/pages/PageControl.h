#pragma once

#include "common/PostedOnce.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPoint>
#include <QStringList>
#include <QTabBar>
#include <QTimer>
#include <QWheelEvent>

#include <functional>

class QMimeData;

namespace ondrel {

// The tab control of the page strip: tabs drawn by the program (colours, gradient, page icon,
// state gauge, marks), a close button on the active tab, hints, dragging a tab, dropped files,
// Alt+letter never selecting a tab, and tabs in one scrolling row or in several rows.
class TkrPageControl : public QTabBar {
    Q_OBJECT
public:
    // Drawing state of the close button.
    enum CloseButtonState { Hot = 1, Normal = 2, Pressed = 4 };

    // What the drawing needs of one tab.
    struct TabLook {
        QIcon icon;           // the page's own icon; null: the default page icon
        int imageIndex = 0;   // the state gauge: 0 idle, 1..5 loading, 6 complete, 7 locked
        int mark = -1;        // mark colour reference (0x00BBGGRR), -1 none
        QString hint;         // title, line break, address
        bool asleep = false;  // the page sleeps: its icon and caption are faded
    };
    using LookProvider = std::function<TabLook(int index)>;

    struct Colors {
        bool styleDrawing = false;  // the style draws the tabs (only text colours for marks)
        QColor active{0xDF, 0xE6, 0xFF};
        QColor activeText{Qt::black};
        QColor inactive{0xDF, 0xDF, 0xDF};
        QColor inactiveText{Qt::black};
    };

    explicit TkrPageControl(QWidget *parent = nullptr);

    bool allowDropFiles() const { return m_allowDropFiles; }
    void setAllowDropFiles(bool allow);
    bool noTabTitle() const { return m_noTabTitle; }
    void setNoTabTitle(bool on);
    bool showCloseBtn() const { return m_showCloseBtn; }
    void setShowCloseBtn(bool show);
    bool showHints() const { return m_showHints; }
    void setShowHints(bool show) { m_showHints = show; }
    // 1: hints above the tab, 2: below it.
    void setHintPosition(int position) { m_hintPosition = position; }
    // 1: the scroll buttons activate the previous or next tab; 2: they scroll the row.
    void setScrollMode(int mode) { m_scrollMode = mode; }
    void setLookProvider(LookProvider provider);
    void setColors(const Colors &colors);
    const Colors &colors() const { return m_colors; }
    // Fills the data of a dragged tab (its address, ...) besides the tab's own format.
    void setDragDataProvider(std::function<void(int index, QMimeData &)> provider) { m_dragData = std::move(provider); }

    // Several rows: the tabs wrap at the control's width in tab order, the first row on top, each
    // full row stretched to the whole width; no scroll buttons.
    bool multiLine() const { return m_multiLine; }
    void setMultiLine(bool on);
    // The rows of tabs: 0 without tabs, 1 in a single row.
    int rowCount() const;
    // Where a tab is drawn and hit. These hide the base class's functions, which know one row only.
    QRect tabRect(int index) const;
    int tabAt(const QPoint &point) const;
    // The base class repaints a changed icon where one row would put the tab.
    void setTabIcon(int index, const QIcon &icon);

    bool tabsAtBottom() const { return shape() == RoundedSouth || shape() == TriangularSouth; }
    // The tab under a point of the control; -1 for none.
    int hitTest(const QPoint &point) const { return tabAt(point); }
    // The next tab forward or backward from index, wrapping around; -1 without tabs.
    int nextPageIndex(int index, bool forward) const;
    // The close button of the active tab; empty when there is none.
    QRect closeButtonRect() const;
    // After its close button closed a tab, the other tabs keep their places (a gap where the
    // closed one was) until the pointer leaves the strip, so that a second click does not land
    // on the tab that would slide under it.
    bool holdsPlaces() const { return !m_heldRects.isEmpty(); }
    CloseButtonState closeButtonState() const { return m_closeState; }

    // The MIME type of a dragged tab: its index as text.
    static QString tabMimeType();
    // Whether dropped data is a tab of this program's window: a tab dragged from another
    // program's window (another Ondrel) is only its page's address here.
    static bool IsOwnTab(const QMimeData &data);

Q_SIGNALS:
    void closeButtonClicked();
    void tabDoubleClicked();
    void filesDropped(const QStringList &files);
    // The active tab was dropped on another tab.
    void tabDropped(int from, int to);
    // The tabs now take a different number of rows.
    void rowCountChanged(int rows);
    void tabRightPressed(int index, Qt::KeyboardModifiers modifiers);
    void tabRightReleased(int index, const QPoint &globalPos, Qt::KeyboardModifiers modifiers);
    void tabMiddlePressed(int index);
    void tabHovered(int index);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
    void tabLayoutChange() override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // The wheel does not switch tabs by itself: the input filter does that when the setting says so.
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    TabLook lookAt(int index) const;
    void drawTab(QPainter &painter, int index);
    void drawCloseButton(QPainter &painter);
    void setCloseState(CloseButtonState state);
    void showHint();
    void startDrag(int index);
    // Dragged tabs always; files and addresses while dropping files is allowed.
    bool acceptsDrop(const QMimeData *data) const;
    void scrollButtonClicked(bool forward);
    void releaseHeldPlaces();
    // Lays the rows out again when the tabs or the width changed; reports a new row count.
    void relayoutRows();
    void reportRows();
    const QList<QRect> &rowRects() const;
    int rowHeight() const;
    int captionWidth(const QString &text) const;

    bool m_allowDropFiles = true;
    bool m_noTabTitle = false;
    bool m_multiLine = false;
    // Tab rectangles in several rows, laid out for m_rowsWidth; empty when out of date.
    mutable QList<QRect> m_rowRects;
    mutable int m_rowsWidth = -1;
    mutable int m_rows = 0;
    int m_reportedRows = 0;
    mutable QHash<QString, int> m_captionWidths;
    // Tabs often come and go in bursts: the new row count is reported once the burst is over.
    PostedOnce m_rowReport{this, [this] { reportRows(); }};
    bool m_showCloseBtn = false;
    bool m_showHints = true;
    int m_hintPosition = 2;
    int m_scrollMode = 2;
    Colors m_colors;
    LookProvider m_look;
    std::function<void(int, QMimeData &)> m_dragData;
    CloseButtonState m_closeState = Normal;
    int m_hintTab = -1;
    QTimer m_hintTimer;
    int m_dragTab = -1;
    QPoint m_dragStart;
    QList<QRect> m_closingRects;  // the tabs' places when the close button was clicked
    QList<QRect> m_heldRects;     // the places the tabs keep while the pointer stays
    bool m_closeClicked = false;  // the last click closed a tab: its double click is no double click
};

// Draws the state gauge for an image index with bars of the given width at (x, y).
void DrawStateGauge(QPainter &painter, int x, int y, int imageIndex, int barWidth);
// The default page icon (a blank page).
QIcon DefaultPageIcon();
// How opaque a sleeping page's icon and caption are drawn in the tab strip and the Tabs menu.
constexpr qreal kAsleepOpacity = 0.45;

}  // namespace ondrel
