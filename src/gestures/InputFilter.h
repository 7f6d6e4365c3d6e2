#pragma once

#include "common/WindowPart.h"
#include "gestures/GestureRecognizer.h"
#include "gestures/GestureTable.h"
#include "gestures/TrailOverlay.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class QWidget;

namespace ondrel {

class CommandRegistry;
class PageArea;
class TkrSettings;
class TkrWebBrowser;

// The application-wide input filter: it sees every input event of the program before its
// widget does. In order: mouse gestures drawn with the right button over the active page, the
// extra mouse buttons (back and forward), the wheel over the tab strip and Ctrl+wheel zoom, the
// middle-button rules, the keyboard's browser keys, the keys the main window takes away from
// pages and controls, and the record of recent mouse input over the active page. With no page
// open only the browser keys apply.
class InputFilter : public QObject {
    Q_OBJECT
public:
    InputFilter(QWidget &mainWindow, PageArea &pages, TkrSettings &settings, CommandRegistry &commands);
    ~InputFilter() override;

    // Whether the key with exactly these modifiers goes to the main window.
    static bool IsMainWindowKey(int key, Qt::KeyboardModifiers modifiers);

    const GestureRecognizer &recognizer() const { return m_recognizer; }
    // The trail window; null until the first gesture drawn with trails on.
    TrailOverlay *trail() const { return m_trail; }
    // The millisecond tick the gesture time-out is measured with (tests set their own).
    void setTickSource(std::function<quint32()> tick) { m_tick = std::move(tick); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the gesture stage did with an event.
    enum class Stage { PassOn, Consumed, Stop };

    bool filterMouse(QWidget &target, QMouseEvent &event, TkrWebBrowser &page, bool insidePage);
    Stage gestureStage(QWidget &target, QMouseEvent &event, TkrWebBrowser &page);
    void beginDrag(QWidget &target, const QMouseEvent &event, TkrWebBrowser &page);
    Stage finishGesture(TkrWebBrowser &page);
    void runGesture(GestureCommand command, TkrWebBrowser *page, QPoint viewStart);
    void openLinkInNewPage(TkrWebBrowser &page, QPoint viewPoint, bool foreground);
    bool filterExtraButton(const QMouseEvent &event, TkrWebBrowser &page);
    bool filterMiddleButton(const QMouseEvent &event, TkrWebBrowser &page);
    bool filterWheel(QWidget &target, QWheelEvent &event, TkrWebBrowser &page, bool insidePage);
    bool filterKey(QWidget &target, QKeyEvent &event);
    // The browser and media keys of a keyboard run their commands anywhere in the window.
    bool filterBrowserKey(QWidget &target, const QKeyEvent &event);
    bool insideZoomArea(QWidget &target, TkrWebBrowser &page) const;
    void recordInput(const QEvent &event, TkrWebBrowser &page);
    void trackRightButton(const QEvent &event);
    quint32 tick() const { return m_tick(); }

    QWidget &m_window;
    PageArea &m_pages;
    TkrSettings &m_settings;
    CommandRegistry &m_commands;
    GestureRecognizer m_recognizer;
    QPointer<TkrWebBrowser> m_gesturePage;  // the page the right button went down on
    QPointer<TrailOverlay> m_trail;
    std::function<quint32()> m_tick;
    bool m_rightDown = false;   // the right button as the program last saw it
    bool m_sendingOwn = false;  // an event the filter sends itself passes untouched
    int m_tabWheel = 0;         // wheel distance over the tabs not yet turned into a step
    int m_zoomWheel = 0;        // likewise for Ctrl+wheel zoom
};

// The input filter's share in the main window: it works from the window's creation on.
class InputFilterPart : public WindowPart {
public:
    void Created(WindowContext &context) override;
};

}  // namespace ondrel
