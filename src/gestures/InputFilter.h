#pragma once

#include "common/WindowPart.h"

#include <QKeySequence>
#include <QObject>

#include <functional>

class QKeyEvent;
class QWheelEvent;
class QWidget;

namespace ondrel {

class CommandRegistry;

// The application-wide input filter: keys that belong to the main window reach its commands
// wherever the focus is (inside a page, in the address bar, on the tab strip), before the page
// or the focused control can take them.
class InputFilter : public QObject {
    Q_OBJECT
public:
    // activePageView: the widget showing the active page; with no page open, no rule applies.
    InputFilter(QWidget &mainWindow, CommandRegistry &commands, std::function<QWidget *()> activePageView);
    ~InputFilter() override;

    // Whether the key with exactly these modifiers goes to the main window.
    static bool IsMainWindowKey(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
    CommandRegistry &m_commands;
    bool filterKey(QWidget &target, QKeyEvent &event);
    bool filterWheel(QWidget &target, const QWheelEvent &event);

    std::function<QWidget *()> m_activePageView;
};

// The input filter's share in the main window: it works from the window's creation on.
class InputFilterPart : public WindowPart {
public:
    void Created(WindowContext &context) override;
};

}  // namespace ondrel
