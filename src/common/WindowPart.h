#pragma once

#include <QString>

#include <functional>

class QIcon;
class QMainWindow;
class QMenu;
class QObject;
class QToolBar;

namespace ondrel {

class CommandRegistry;
class ExternalCommandHandler;
class FeedPageGenerator;
class MenuTable;
class NewWindowDecider;
class PageArea;
class PageOpener;
class SidePanel;
class TkrSettings;

// What the parts offer the pages of the window; each part fills in what it has.
struct PageServices {
    // Starts fetching a page's site icon; the reply reaches the target's
    // "FavIconReply(QImage, QString)". Nothing: pages fetch no icons.
    std::function<void(const QString &iconAddress, const QString &pageAddress, QObject *target)> favIconStarter;
    // Turns raw feed documents into pages; nothing: feeds stay as the engine shows them.
    FeedPageGenerator *feedGenerator = nullptr;
    // Judges the pages' new windows (the pop-up blocker); nothing: the engine's own rule.
    NewWindowDecider *newWindows = nullptr;
    // Answers the commands page scripts call on the external object; nothing: they answer null.
    ExternalCommandHandler *externalCommands = nullptr;
    // The site icon kept for a page's address, without fetching (a null icon when none is
    // kept); nothing: pages waiting to load show no site icon.
    std::function<QIcon(const QString &pageAddress)> storedIcon;
};

// What a window part may use of the main window.
struct WindowContext {
    QMainWindow &window;
    TkrSettings &settings;
    PageArea &pages;
    // The same pages by the opening interface, for parts below the page area.
    PageOpener &opener;
    CommandRegistry &commands;
    // The window's menus as one table: parts add their entries there while they are created,
    // and the window builds the menus from it afterwards.
    MenuTable &menus;
    // A band (tool bar) of the window by its name; null for an unknown name.
    std::function<QToolBar *(const QString &name)> band = {};
    // A menu of the window by its name ("pmiTools", "pmTab"); null for an unknown name.
    std::function<QMenu *(const QString &name)> menu = {};
    // The side panel left of the pages; null in a window without one.
    SidePanel *sidePanel = nullptr;
};

// A subsystem's share in the main window's life. Parts are registered at the program's entry
// and called in the order of registration at each step.
class WindowPart {
public:
    virtual ~WindowPart() = default;
    // Before the pages exist: what the part offers them.
    virtual void OfferPageServices(PageServices &services) { (void)services; }
    // The window and its bars exist; the start-up pages are not open yet.
    virtual void Created(WindowContext &context) { (void)context; }
    // The deferred start-up, after the start-up pages were opened.
    virtual void DeferredStartUp(WindowContext &context) { (void)context; }
    // The slower parts, shortly after the window was shown (plug-in bar, links bar, folder monitors).
    virtual void LinksTimer(WindowContext &context) { (void)context; }
    // Asked before the window closes: a question whose "no" keeps the window open (running
    // downloads would end), or empty when the part lets the window close.
    virtual QString CloseQuestion() const { return {}; }
    // Whether the part holds the window's placement (full screen): the placement and the bands
    // stored before it stay stored then.
    virtual bool HoldsPlacement() const { return false; }
    // The window closes: the pages still exist, the layout is saved.
    virtual void Close(WindowContext &context) { (void)context; }
};

}  // namespace ondrel
