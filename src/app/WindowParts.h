#pragma once

class QToolBar;
class QWidget;

namespace ondrel {

// The parts of the main window's start and close that belong to features built separately:
// the first-run language choice, the plug-in bar, the links bar, the folder monitors, the
// history eraser and the search result lists. The window calls them at their places in its
// life; a feature that does not exist yet leaves its part doing nothing.
class WindowParts {
public:
    virtual ~WindowParts() = default;
    // Before the main window exists, on the first run. False ends the start.
    virtual bool ChooseLanguage(QWidget *parent) {
        (void)parent;
        return true;
    }
    virtual void LoadPluginBar(QToolBar &bar) { (void)bar; }
    virtual void BuildLinksBar(QToolBar &bar, bool sortByName) { (void)bar, (void)sortByName; }
    virtual void StartFolderMonitors() {}
    virtual void EraseHistory(int modeBits) { (void)modeBits; }
    virtual void ClearSearchResults() {}
};

}  // namespace ondrel
