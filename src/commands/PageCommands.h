#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace ondrel {

class CommandRegistry;
class PageArea;
class Questions;
class TkrSettings;
class TkrWebBrowser;

// The main window's commands that open, close, reopen, lock and navigate pages, as actions
// with their shortcuts. The window puts them into its menus and bars.
class PageCommands : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // After back or forward: show the page's address and give it the input focus.
        std::function<void()> refreshAddress;
        // Starts this program again with the arguments.
        std::function<bool(const QStringList &arguments)> startProgram;
    };

    // The commands are registered in the registry by their names.
    PageCommands(PageArea &pages, TkrSettings &settings, Questions &questions, CommandRegistry &registry, QWidget *window,
                 Hooks hooks);

    QMenu *backMenu() const { return m_backMenu; }
    QMenu *forwardMenu() const { return m_forwardMenu; }
    QMenu *reopenMenu() const { return m_reopenMenu; }

    // ---- navigation ----
    void GoBack();
    void GoForward();
    void GoHome(bool newPage);
    void RefreshCurrent();
    // Activates the next page in strip order (or the previous one), wrapping at the ends.
    void StepPage(bool next);
    // ---- zoom ----
    void SetZoom(TkrWebBrowser *browser, int percent);
    void ZoomAllPages(int percent);
    // Rebuilds a travel menu from the active page's log (back: true).
    void BuildTravelMenu(QMenu *menu, bool back);

    // ---- opening ----
    void DuplicateCurrent();
    void OpenFromClipboard();
    // Enabled only while the clipboard holds an address.
    void UpdateClipboardCommand();
    void NewProgramWindow();
    void CurrentPageInNewProgramWindow();
    void OpenLinkDialog();
    // ---- closing ----
    void CloseFromListDialog();
    void ToggleLockCurrent();
    // The lock entry's check: whether the active page is locked.
    void ShowLockOfActivePage();
    // The reopen button: enabled exactly when pages were closed; the drop-down lists them newest first.
    void UpdateReopenButton();
    void BuildReopenMenu();
    QString ReopenHint() const;

    // ---- buttons ----
    // Back (with its picture's caption beside it), forward, stop, refresh, home and new page,
    // back and forward with the travel log on their arrows.
    void AddNavigationButtons(QToolBar &band);
    // The bar beside the tabs: reopen (with the closed pages), the Tabs menu and close all.
    QToolBar *CreatePageControlBar();

Q_SIGNALS:
    // A zoom command changed the active page's zoom (or every page's).
    void zoomChanged(int percent);
    // The active page was refreshed by the person: its security zone is read anew.
    void activePageRefreshed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A command with its built-in text, registered by name.
    QAction *add(const char *name, const QKeySequence &shortcut, std::function<void()> run);
    // A checkable command that turns a setting on and off, checked as the setting is.
    void addSettingToggle(const char *name, bool (TkrSettings::*read)() const, void (TkrSettings::*write)(const bool &));
    void createNavigation();
    void createOpening();
    void createClosing();
    void createReopenMenu();
    void createZoom();
    void createArrangement();

    PageArea &m_pages;
    TkrSettings &m_settings;
    Questions &m_questions;
    CommandRegistry &m_registry;
    QWidget *m_window;
    Hooks m_hooks;
    // The commands this class reaches again after registering them.
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
    QAction *m_stop = nullptr;
    QAction *m_refresh = nullptr;
    QAction *m_home = nullptr;
    QAction *m_newBlank = nullptr;
    QAction *m_fromClipboard = nullptr;
    QAction *m_newProgramWindow = nullptr;
    QAction *m_closeUnavailable = nullptr;
    QAction *m_undoClose = nullptr;
    QAction *m_undoCloseAll = nullptr;
    QAction *m_clearClosedList = nullptr;
    QAction *m_lockCurrent = nullptr;
    QAction *m_reopen = nullptr;
    QAction *m_closeAllButtonCommand = nullptr;
    QMenu *m_backMenu = nullptr;
    QMenu *m_forwardMenu = nullptr;
    QMenu *m_reopenMenu = nullptr;
    QAction *m_reopenSeparator = nullptr;
    QPointer<QWidget> m_closeAllButton;
};

}  // namespace ondrel
