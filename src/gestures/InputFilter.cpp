#include "InputFilter.h"

#include "common/CommandRegistry.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QMainWindow>
#include <QSet>
#include <QWidget>

namespace ondrel {

namespace {

constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// The keys the main window takes away from pages and controls, by their exact modifiers.
const QSet<int> &keysFor(Qt::KeyboardModifiers modifiers) {
    static const QSet<int> ctrlShift = {Qt::Key_Backspace, Qt::Key_Tab, Qt::Key_C, Qt::Key_H, Qt::Key_N, Qt::Key_W};
    static const QSet<int> ctrl = {Qt::Key_Tab, Qt::Key_B, Qt::Key_D, Qt::Key_E, Qt::Key_H, Qt::Key_I, Qt::Key_K,
                                   Qt::Key_L,   Qt::Key_N, Qt::Key_O, Qt::Key_R, Qt::Key_S, Qt::Key_T, Qt::Key_W,
                                   Qt::Key_F4,  Qt::Key_F12, Qt::Key_Equal, Qt::Key_Minus};
    static const QSet<int> shift = {Qt::Key_Escape, Qt::Key_F5};
    static const QSet<int> alt = {Qt::Key_Home, Qt::Key_Z};
    static const QSet<int> none = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F6,
                                   Qt::Key_F7, Qt::Key_F8, Qt::Key_F11, Qt::Key_F12};
    static const QSet<int> nothing;
    if (modifiers == kCtrlShift) return ctrlShift;
    if (modifiers == Qt::ControlModifier) return ctrl;
    if (modifiers == Qt::ShiftModifier) return shift;
    if (modifiers == Qt::AltModifier) return alt;
    if (modifiers == Qt::NoModifier) return none;
    return nothing;
}

// Shift+Tab arrives as Backtab; the keypad's modifier does not count.
QKeyCombination normalised(const QKeyEvent &event) {
    Qt::KeyboardModifiers modifiers = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    int key = event.key();
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    return QKeyCombination(modifiers, Qt::Key(key));
}

}  // namespace

InputFilter::InputFilter(QWidget &mainWindow, CommandRegistry &commands, std::function<QWidget *()> activePageView)
    : QObject(&mainWindow), m_window(mainWindow), m_commands(commands), m_activePageView(std::move(activePageView)) {
    qApp->installEventFilter(this);
}

InputFilter::~InputFilter() { qApp->removeEventFilter(this); }

bool InputFilter::IsMainWindowKey(int key, Qt::KeyboardModifiers modifiers) { return keysFor(modifiers).contains(key); }

bool InputFilter::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::Wheel) return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != &m_window || !m_activePageView()) return false;
    if (type == QEvent::Wheel) return filterWheel(*widget, *static_cast<QWheelEvent *>(event));
    return filterKey(*widget, *static_cast<QKeyEvent *>(event));
}

bool InputFilter::filterKey(QWidget &, QKeyEvent &event) {
    const QKeyCombination combination = normalised(event);
    if (!IsMainWindowKey(combination.key(), combination.keyboardModifiers())) return false;
    QAction *command = m_commands.ForShortcut(QKeySequence(combination));
    if (!command) return false;
    if (event.type() == QEvent::ShortcutOverride) {
        // Claimed here, so the press comes to this filter instead of a page or a control.
        event.accept();
        return true;
    }
    if (command->isEnabled()) command->trigger();
    return true;
}

bool InputFilter::filterWheel(QWidget &target, const QWheelEvent &event) {
    // Ctrl alone with the wheel over the page zooms the page by the program's steps.
    QWidget *view = m_activePageView();
    if (event.modifiers() != Qt::ControlModifier || (&target != view && !view->isAncestorOf(&target))) return false;
    const int distance = event.angleDelta().y();
    m_commands.Run(distance > 0 ? QStringLiteral("actView_Zoom_In") : QStringLiteral("actView_Zoom_Out"));
    return true;
}

void InputFilterPart::Created(WindowContext &context) {
    new InputFilter(context.window, context.commands, context.activePageView);
}

}  // namespace ondrel
