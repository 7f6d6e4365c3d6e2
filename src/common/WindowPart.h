#pragma once

#include <functional>

class QMainWindow;
class QMenu;
class QString;
class QToolBar;
class QWidget;

namespace ondrel {

class CommandRegistry;
class PageOpener;
class TkrSettings;

// What a window part may use of the main window.
struct WindowContext {
    QMainWindow &window;
    TkrSettings &settings;
    PageOpener &pages;
    CommandRegistry &commands;
    // A band (tool bar) of the window by its name; null for an unknown name.
    std::function<QToolBar *(const QString &name)> band;
    // The widget that shows the active page's document; null without a page.
    std::function<QWidget *()> activePageView;
    // A menu of the window's menu bar by its name ("pmiTools"); null for an unknown name.
    std::function<QMenu *(const QString &name)> menu = {};
};

// A subsystem's share in the main window's life. Parts are registered at the program's entry
// and called in the order of registration at each step.
class WindowPart {
public:
    virtual ~WindowPart() = default;
    // The window and its bars exist; the start-up pages are not open yet.
    virtual void Created(WindowContext &context) { (void)context; }
    // The deferred start-up, after the start-up pages were opened.
    virtual void DeferredStartUp(WindowContext &context) { (void)context; }
    // The slower parts, shortly after the window was shown (plug-in bar, links bar, folder monitors).
    virtual void LinksTimer(WindowContext &context) { (void)context; }
    // The window closes: the pages still exist, the layout is saved.
    virtual void Close(WindowContext &context) { (void)context; }
};

}  // namespace ondrel
