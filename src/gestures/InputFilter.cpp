/*
 * Installs itself on the application to see mouse, wheel and key input before pages or controls
 * do, and turns some of it into browser commands. eventFilter first handles the keyboard's browser
 * keys. It then passes mouse events to right-button gestures (GestureRecognizer plus an optional
 * trail overlay) and to the back, forward and middle buttons. Wheel events go to tab switching or
 * zooming, and the main window's keys go to CommandRegistry. Input that reaches the active page is
 * also written to the page's recent-input record, which the pop-up blocker reads. Commands that
 * may close a page are queued to run after the current event.
 */
#include "InputFilter.h"

#include "common/BrowserEnums.h"
#include "common/CommandRegistry.h"
#include "common/KeptKeys.h"
#include "common/RecentInput.h"
#include "gestures/TrailOverlay.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QHash>
#include <QSet>
#include <QWheelEvent>
#include <QWidget>

#include <cstdlib>

namespace ondrel {

namespace {

constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
// One notch of a mouse wheel; finer wheels and touch pads add up to it.
constexpr int kWheelStep = 120;

// The keys the main window takes away from pages and controls, by their exact modifiers.
const QSet<int> &keysFor(Qt::KeyboardModifiers modifiers) {
    // Besides the design's keys, those of other browsers: Ctrl+Shift+T, Ctrl+P, Ctrl+U, Ctrl+0 to
    // Ctrl+9, Ctrl+Page Up and Down, Ctrl+plus (on the keypad).
    static const QSet<int> ctrlShift = {Qt::Key_Backspace, Qt::Key_Tab, Qt::Key_C, Qt::Key_H, Qt::Key_N, Qt::Key_W, Qt::Key_T};
    static const QSet<int> ctrl = {Qt::Key_Tab, Qt::Key_B, Qt::Key_D,      Qt::Key_E,        Qt::Key_H,     Qt::Key_I,
                                   Qt::Key_K,   Qt::Key_L, Qt::Key_N,      Qt::Key_O,        Qt::Key_R,     Qt::Key_S,
                                   Qt::Key_T,   Qt::Key_W, Qt::Key_F4,     Qt::Key_F12,      Qt::Key_Equal, Qt::Key_Minus,
                                   Qt::Key_P,   Qt::Key_U, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Plus,  Qt::Key_0,
                                   Qt::Key_1,   Qt::Key_2, Qt::Key_3,      Qt::Key_4,        Qt::Key_5,     Qt::Key_6,
                                   Qt::Key_7,   Qt::Key_8, Qt::Key_9};
    static const QSet<int> shift = {Qt::Key_Escape, Qt::Key_F5};
    static const QSet<int> alt = {Qt::Key_D, Qt::Key_Home, Qt::Key_Z};
    static const QSet<int> none = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3,  Qt::Key_F4, Qt::Key_F6,
                                   Qt::Key_F7, Qt::Key_F8, Qt::Key_F11, Qt::Key_F12};
    // Any modifier mix not listed below, such as Ctrl+Alt, gets this empty set, so no key is taken
    // from the page.
    static const QSet<int> nothing;
    if (modifiers == kCtrlShift) return ctrlShift;
    if (modifiers == Qt::ControlModifier) return ctrl;
    if (modifiers == Qt::ShiftModifier) return shift;
    if (modifiers == Qt::AltModifier) return alt;
    if (modifiers == Qt::NoModifier) return none;
    return nothing;
}

// The keys of a keyboard's browser and media row, by the command each runs.
const QHash<int, const char *> &browserKeys() {
    // These keys run their command from any widget of the main window, whatever the modifiers; a
    // key not listed maps to null.
    static const QHash<int, const char *> commands = {
        {Qt::Key_Back, "actView_GoTo_Back"},
        {Qt::Key_Forward, "actView_GoTo_Forward"},
        {Qt::Key_Refresh, "actView_RefreshCurrent"},
        {Qt::Key_Stop, "actView_StopCurrent"},
        {Qt::Key_Search, "actView_NavigateBar_Search"},
        {Qt::Key_Favorites, "actView_NavigateBar_Favorites"},
        {Qt::Key_HomePage, "actView_GoTo_Home"},
        {Qt::Key_New, "actFile_New_BlankPage"},
        {Qt::Key_Find, "pmiEdit_Find"},
    };
    return commands;
}

// Shift+Tab arrives as Backtab; the keypad's modifier does not count.
QKeyCombination normalised(const QKeyEvent &event) {
    // Only Shift, Ctrl and Alt count, so a keypad key with Ctrl still matches the Ctrl set.
    // Backtab becomes Tab with Shift, so Ctrl+Shift+Tab finds Key_Tab in the Ctrl+Shift set.
    Qt::KeyboardModifiers modifiers = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    int key = event.key();
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    return QKeyCombination(modifiers, Qt::Key(key));
}

bool isMouseEvent(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick ||
           type == QEvent::MouseMove;
}

bool isPress(const QMouseEvent &event) {
    return event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick;
}

// The recent-input kind of a mouse event; None for buttons the record does not know.
InputKind kindOf(const QMouseEvent &event) {
    using K = InputKind;
    if (event.type() == QEvent::MouseMove) return K::MouseMove;
    // Column 0 is press, 1 release and 2 double click, matching the order of the three tables
    // below.
    const int column = event.type() == QEvent::MouseButtonPress ? 0 : event.type() == QEvent::MouseButtonRelease ? 1 : 2;
    static const InputKind left[] = {K::LeftDown, K::LeftUp, K::LeftDoubleClick};
    static const InputKind right[] = {K::RightDown, K::RightUp, K::RightDoubleClick};
    static const InputKind middle[] = {K::MiddleDown, K::MiddleUp, K::MiddleDoubleClick};
    switch (event.button()) {
    case Qt::LeftButton:
        return left[column];
    case Qt::RightButton:
        return right[column];
    case Qt::MiddleButton:
        return middle[column];
    default:
        return K::None;
    }
}

// Turns wheel distance into whole steps, keeping the rest for the next turn.
int takeSteps(int &pending, int distance) {
    // Example: two turns of 60 give 0 steps, then 1. A turn of -200 gives -1 step and keeps -80,
    // because integer division rounds towards zero.
    pending += distance;
    const int steps = pending / kWheelStep;
    pending -= steps * kWheelStep;
    return steps;
}

}  // namespace

// Parented to the main window, so it is deleted with it. m_tick reads the recent-input clock, so
// gesture ticks share its time base.
InputFilter::InputFilter(QWidget &mainWindow, PageArea &pages, TkrSettings &settings, CommandRegistry &commands)
    : QObject(&mainWindow), m_window(mainWindow), m_pages(pages), m_settings(settings), m_commands(commands), m_tick([] {
          return quint32(RecentInput::now());
      }) {
    // As an application-wide filter it sees events for every widget, including those inside the
    // engine's view, before they are delivered.
    qApp->installEventFilter(this);
}

InputFilter::~InputFilter() {
    qApp->removeEventFilter(this);
    delete m_trail;
}

bool InputFilter::IsMainWindowKey(int key, Qt::KeyboardModifiers modifiers) { return keysFor(modifiers).contains(key); }

bool InputFilter::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    const bool mouse = isMouseEvent(type);
    // Only input events are examined; everything else passes untouched.
    if (!mouse && type != QEvent::Wheel && type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    // m_sendingOwn is set while beginDrag sends its synthetic release, so that event reaches the
    // page without being filtered again.
    if (m_sendingOwn || !watched->isWidgetType()) return false;
    // Browser keys are handled first, before any active page is needed.
    if (type == QEvent::KeyPress && filterBrowserKey(*static_cast<QWidget *>(watched), static_cast<QKeyEvent &>(*event)))
        return true;
    // The right-button state is tracked for every widget, page or not, so the trail overlay's
    // callback knows when the button is up.
    if (mouse) trackRightButton(*event);
    TkrWebBrowser *page = m_pages.ActivePageBrowser();
    if (!page) return false;
    auto *widget = static_cast<QWidget *>(watched);
    QWidget *view = page->Engine()->widget();
    // Only descendants of the engine's view count as inside the page, not the view widget itself.
    const bool insidePage = view && widget != view && view->isAncestorOf(widget);
    if (mouse) return filterMouse(*widget, *static_cast<QMouseEvent *>(event), *page, insidePage);
    if (type == QEvent::Wheel) return filterWheel(*widget, *static_cast<QWheelEvent *>(event), *page, insidePage);
    // Only key presses are recorded; ShortcutOverride events go on to filterKey unrecorded.
    if (type == QEvent::KeyPress && insidePage) page->RecentInputRecord().recordKey();
    return filterKey(*widget, *static_cast<QKeyEvent *>(event));
}

void InputFilter::trackRightButton(const QEvent &event) {
    const auto &mouse = static_cast<const QMouseEvent &>(event);
    if (isPress(mouse) && mouse.button() == Qt::RightButton) m_rightDown = true;
    else if (event.type() == QEvent::MouseButtonRelease && mouse.button() == Qt::RightButton) m_rightDown = false;
    else if (event.type() == QEvent::MouseMove) m_rightDown = mouse.buttons().testFlag(Qt::RightButton);
}

bool InputFilter::filterMouse(QWidget &target, QMouseEvent &event, TkrWebBrowser &page, bool insidePage) {
    // Gestures run first. A consumed event goes no further, and Stop ends filtering without
    // recording, so dead-zone moves and moves on a full path are not recorded as input.
    if (insidePage && m_settings.MN_Enabled()) {
        switch (gestureStage(target, event, page)) {
        case Stage::Consumed:
            return true;
        case Stage::Stop:
            return false;
        case Stage::PassOn:
            break;
        }
    }
    // Back and forward buttons are taken over wherever the mouse is, even outside the page.
    if (event.button() == Qt::BackButton || event.button() == Qt::ForwardButton) return filterExtraButton(event, page);
    if (insidePage && event.button() == Qt::MiddleButton &&
        (m_settings.FullScreen_MouseMBTN() || (m_settings.OpenNewTab() & OpenNewTabBits::MiddleClickLinks)))
        return filterMiddleButton(event, page);
    if (insidePage) recordInput(event, page);
    return false;
}

// ---- gestures ----

InputFilter::Stage InputFilter::gestureStage(QWidget &target, QMouseEvent &event, TkrWebBrowser &page) {
    // Global screen coordinates, as GestureRecognizer measures in screen pixels.
    const QPoint point = event.globalPosition().toPoint();
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (event.button() != Qt::RightButton) return Stage::PassOn;
        m_recognizer.Press(point);
        m_gesturePage = &page;
        // The page's context menu is held at every right press inside the page, and finishGesture
        // later releases it with or without showing it.
        page.Engine()->HoldContextMenu();
        return Stage::PassOn;
    case QEvent::MouseMove:
        // Moves over a different page from the one pressed on are not part of the gesture.
        if (!event.buttons().testFlag(Qt::RightButton) || m_gesturePage != &page) return Stage::PassOn;
        // The first move after the press ends the page's own press and may show the trail.
        if (m_recognizer.Start()) beginDrag(target, event, page);
        if (m_recognizer.MoveTo(point, tick()) != GestureRecognizer::Move::Stroke) return Stage::Stop;
        if (m_trail && m_trail->isVisible()) m_trail->LineTo(point);
        return Stage::PassOn;
    case QEvent::MouseButtonRelease:
        if (event.button() != Qt::RightButton || m_gesturePage != &page) return Stage::PassOn;
        return finishGesture(page);
    default:
        return Stage::PassOn;
    }
}

void InputFilter::beginDrag(QWidget &target, const QMouseEvent &event, TkrWebBrowser &page) {
    // The page's own press ends here, so the page does not go on treating the drag as its own;
    // the real release that follows may then be swallowed without leaving the page's button down.
    QMouseEvent release(QEvent::MouseButtonRelease, event.position(), event.scenePosition(), event.globalPosition(),
                        Qt::RightButton, event.buttons() & ~Qt::RightButton, event.modifiers());
    m_sendingOwn = true;
    QCoreApplication::sendEvent(&target, &release);
    m_sendingOwn = false;
    if (!m_settings.MN_ShowTrails() || !TrailOverlay::Available()) return;
    // Created once, on first need; its callback lets the overlay check that the right button is
    // still down.
    if (!m_trail) m_trail = new TrailOverlay(&m_window, [this] { return m_rightDown; });
    QWidget *view = page.Engine()->widget();
    // The overlay covers the view's screen rectangle and starts drawing from the reference point.
    m_trail->ShowOver(QRect(view->mapToGlobal(QPoint(0, 0)), view->size()), m_recognizer.ReferencePoint());
}

InputFilter::Stage InputFilter::finishGesture(TkrWebBrowser &page) {
    // The page is forgotten first, so a later release is not taken for this gesture.
    m_gesturePage.clear();
    if (m_trail) m_trail->HideTrail();
    WebEngine *engine = page.Engine();
    switch (m_recognizer.Finish(tick(), m_settings.MN_TimeOut())) {
    case GestureRecognizer::Release::PassOn:
        // Nothing was drawn: the held menu is let through and the release goes on to the page.
        engine->ReleaseContextMenu(true);
        return Stage::PassOn;
    case GestureRecognizer::Release::Abandoned:
        // Held too long after the last stroke: the release is swallowed and nothing runs.
        engine->ReleaseContextMenu(false);
        return Stage::Consumed;
    case GestureRecognizer::Release::Run:
        break;
    }
    const std::optional<GestureCommand> command = FindGestureCommand(m_settings.MouseNavigation(), m_recognizer.Path());
    // A path that no setting names is treated like no gesture: the menu is let through and the
    // release passes on.
    engine->ReleaseContextMenu(!command);
    if (!command) return Stage::PassOn;
    // Run once the release is done with: the command may close the very page it was aimed at.
    const QPoint viewStart = engine->widget()->mapFromGlobal(m_recognizer.StartPoint());
    // The QPointer turns null if the page is deleted before the queued call runs.
    QPointer<TkrWebBrowser> target(&page);
    QMetaObject::invokeMethod(
        this, [this, run = *command, target, viewStart] { runGesture(run, target, viewStart); }, Qt::QueuedConnection);
    return Stage::Consumed;
}

void InputFilter::runGesture(GestureCommand command, TkrWebBrowser *page, QPoint viewStart) {
    switch (command) {
    case GestureCommand::CloseTab:
        // Closes whichever page is active when the queued call runs, not necessarily the one the
        // gesture was drawn on.
        if (const int index = m_pages.ActivePageIndex(); index >= 0) m_pages.ClosePageAt(index, m_settings.ConfirmCloseLocked());
        return;
    case GestureCommand::LinkInForeground:
    case GestureCommand::LinkInBackground:
        // Skipped when the page went away before this call.
        if (page) openLinkInNewPage(*page, viewStart, command == GestureCommand::LinkInForeground);
        return;
    default:
        m_commands.Run(GestureCommandName(command));
    }
}

void InputFilter::openLinkInNewPage(TkrWebBrowser &page, QPoint viewPoint, bool foreground) {
    // The latest-created page is noted before the link opens, so the callback can tell whether a
    // new page appeared.
    QPointer<TkrWebBrowser> before(m_pages.LatestCreated());
    QPointer<TkrWebBrowser> opener(&page);
    QPointer<InputFilter> self(this);
    page.OpenLinkAt(viewPoint, !foreground, [self, opener, before, foreground](bool opened) {
        if (!self || !opener || !opened) return;
        PageArea &pages = self->m_pages;
        TkrWebBrowser *created = pages.LatestCreated();
        // With no new page, or the same one as before, nothing is copied or activated.
        if (!created || created == before.data()) return;
        pages.InheritPageSettings(opener, created);
        // Only a foreground open activates the new page; a background one stays behind the opener.
        if (foreground) pages.SetActivePage(pages.IndexOf(created));
    });
}

// ---- buttons ----

bool InputFilter::filterExtraButton(const QMouseEvent &event, TkrWebBrowser &page) {
    // The release travels; the press is swallowed too, so that nothing travels twice.
    if (event.type() == QEvent::MouseButtonRelease) {
        if (event.button() == Qt::BackButton) page.TravelBack();
        else page.TravelForward();
    }
    return true;
}

bool InputFilter::filterMiddleButton(const QMouseEvent &event, TkrWebBrowser &page) {
    // Called only when at least one of these two settings is on.
    const bool fullScreen = m_settings.FullScreen_MouseMBTN();
    const bool links = m_settings.OpenNewTab() & OpenNewTabBits::MiddleClickLinks;
    if (event.type() == QEvent::MouseButtonRelease) {
        // A middle click on a link counts as the person's click for the pop-up blocker.
        if (links) page.RecentInputRecord().set(InputKind::LeftDown, InputKind::LeftUp);
        if (fullScreen) {
            // The page does not see this click: the link under it opens here, or, when there
            // is none, the window goes to or leaves full screen.
            const QPoint viewPoint = page.Engine()->widget()->mapFromGlobal(event.globalPosition().toPoint());
            QPointer<InputFilter> self(this);
            const auto toggleUnlessOpened = [self](bool opened) {
                if (self && !opened) self->m_commands.Run(QStringLiteral("actView_FullScreen"));
            };
            // The link opens in the background; with no link under the point, or with links off,
            // the window toggles full screen.
            if (links) page.OpenLinkAt(viewPoint, true, toggleUnlessOpened);
            else toggleUnlessOpened(false);
        }
    }
    // Without the full-screen rule the click reaches the page, which opens its link itself.
    return fullScreen;
}

void InputFilter::recordInput(const QEvent &event, TkrWebBrowser &page) {
    // Wheel events become InputKind::Wheel; buttons other than left, right and middle are not
    // recorded.
    const InputKind kind = event.type() == QEvent::Wheel ? InputKind::Wheel : kindOf(static_cast<const QMouseEvent &>(event));
    if (kind != InputKind::None) page.RecentInputRecord().record(kind);
}

// ---- wheel ----

bool InputFilter::filterWheel(QWidget &target, QWheelEvent &event, TkrWebBrowser &page, bool insidePage) {
    // Only the vertical distance is used; horizontal scrolling is never taken here.
    const int distance = event.angleDelta().y();
    if (TkrPageControl *tabs = m_pages.tabBar(); tabs && (&target == tabs || tabs->isAncestorOf(&target))) {
        // Over a tab the wheel steps through the pages when the setting says so (towards the
        // person: the next page). Either way the wheel goes on to the strip, which leaves it alone.
        const QPoint point = tabs->mapFromGlobal(event.globalPosition().toPoint());
        if (m_settings.TabsWheelSwitch() && tabs->hitTest(point) >= 0) {
            // Each whole notch queues one tab command, and a negative distance gives NextTab. The
            // remainder carries over in m_tabWheel, separate from the zoom remainder.
            for (int steps = takeSteps(m_tabWheel, distance); steps != 0; steps += steps > 0 ? -1 : 1) {
                const QString command = steps < 0 ? QStringLiteral("actView_NextTab") : QStringLiteral("actView_PreviousTab");
                QMetaObject::invokeMethod(
                    this, [this, command] { m_commands.Run(command); }, Qt::QueuedConnection);
            }
        }
        return false;
    }
    // Outside the zoom area the wheel passes without being recorded.
    if (!insideZoomArea(target, page)) return false;
    // Ctrl alone, with no button held, zooms the page by the program's steps.
    if (event.modifiers() != Qt::ControlModifier || event.buttons() != Qt::NoButton) {
        if (insidePage) recordInput(event, page);
        return false;
    }
    // Example: a turn of +240 with Ctrl runs Zoom_In twice and the page does not scroll; any
    // remainder stays in m_zoomWheel.
    for (int steps = takeSteps(m_zoomWheel, distance); steps != 0; steps += steps > 0 ? -1 : 1)
        m_commands.Run(steps > 0 ? QStringLiteral("actView_Zoom_In") : QStringLiteral("actView_Zoom_Out"));
    return true;
}

bool InputFilter::insideZoomArea(QWidget &target, TkrWebBrowser &page) const {
    // In child-window mode the whole form of the active page counts; otherwise only descendants of
    // the view do.
    if (m_pages.childWindowMode())
        if (QWidget *form = m_pages.childFormAt(m_pages.ActivePageIndex())) return form->isAncestorOf(&target);
    QWidget *view = page.Engine()->widget();
    return view && &target != view && view->isAncestorOf(&target);
}

// ---- keys ----

bool InputFilter::filterBrowserKey(QWidget &target, const QKeyEvent &event) {
    // Only widgets of the main window itself; dialogs and other windows keep their keys.
    if (target.window() != &m_window) return false;
    if (event.key() == Qt::Key_Close) {
        // The close key asks before closing the active page when that page is locked.
        m_pages.PostClosePage(m_pages.ActivePageBrowser(), CloseMode::AskIfLocked);
        return true;
    }
    const char *name = browserKeys().value(event.key());
    if (!name) return false;
    m_commands.Run(QLatin1String(name));
    return true;
}

bool InputFilter::filterKey(QWidget &target, QKeyEvent &event) {
    if (target.window() != &m_window) return false;
    const QKeyCombination combination = normalised(event);
    // The key must be in the main window's set for its exact modifiers, and not one that KeepsKey
    // leaves to the target.
    if (!IsMainWindowKey(combination.key(), combination.keyboardModifiers())) return false;
    if (KeepsKey(target, combination)) return false;
    QAction *command = m_commands.ForShortcut(QKeySequence(combination));
    // A combination with no registered action passes to the target unchanged.
    if (!command) return false;
    if (event.type() == QEvent::ShortcutOverride) {
        // Claimed here, so the press comes to this filter instead of a page or a control.
        event.accept();
        return true;
    }
    // A disabled command still swallows the key, so the key does not reach the page.
    if (command->isEnabled()) command->trigger();
    return true;
}

void InputFilterPart::Created(WindowContext &context) {
    // The filter is owned by its parent window; nothing here keeps the pointer.
    new InputFilter(context.window, context.pages, context.settings, context.commands);
}

}  // namespace ondrel
