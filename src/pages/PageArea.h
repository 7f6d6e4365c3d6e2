#pragma once

#include "common/BrowserEnums.h"
#include "common/NewWindowRequest.h"
#include "common/PageOpener.h"
#include "host/EngineProfile.h"
#include "host/HostServices.h"
#include "host/ZTWebBrowser.h"
#include "pages/MdiForm.h"
#include "pages/PageControl.h"
#include "pages/PageListModel.h"

#include <QHash>
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QMdiArea;
class QMenu;
class QStackedWidget;
class QTabBar;

namespace ondrel {

class Questions;
class TabStripPanel;
class TkrTabsMenu;
class TkrSettings;
class TkrWebBrowser;
struct BeforeNavigateEvent;
struct NavigateErrorEvent;
struct NewWindowEvent;

// Sees every mouse press of the program before its receiver does.
class PressWatcher : public QObject {
    Q_OBJECT
public:
    PressWatcher(std::function<void(QWidget *)> onPress, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(QWidget *)> m_onPress;
};

// The pages of the main window: the opening and closing operations and the pages' events on
// the page list model, and the views that show it (the tab strip above or below, and either a
// stack of page panels or the child-window area).
class PageArea : public QWidget, public PageOpener {
    Q_OBJECT
public:
    struct Services {
        // Makes the browser host of each new page.
        PageHostFactory hostFactory;
        // Starts fetching a page's site icon; nothing: pages fetch no icons.
        FavIconFetchStarter favIconStarter;
        // Turns raw feed documents into pages; nothing: feeds stay as the engine shows them.
        FeedPageGenerator *feedGenerator = nullptr;
        // Judges the pages' new windows; nothing: only windows a user action stands behind open.
        NewWindowDecider *newWindows = nullptr;
    };

    PageArea(TkrSettings &settings, Questions &questions, bool childWindows, Services services, QWidget *parent = nullptr);
    ~PageArea() override;

    PageListModel &model() { return m_model; }
    const PageListModel &model() const { return m_model; }

    // ---- the opening interface ----
    bool OpenPage(const TRichURLList &item, bool activate, LoadKind kind, bool reuseBlankPage) override;
    int OpenPageList(const QList<TRichURLList> &items) override;
    int OpenUrlList(const QStringList &urls) override;
    int PageCount() const override { return m_model.count(); }
    bool IsBlankPage(int index) const override { return IsBlankPage(BrowserAt(index)); }
    int ActivePageIndex() const override { return m_model.activeIndex(); }
    QString PageAddress(int index) const override { return BrowserAt(index) ? pageUrl(index) : QString(); }
    QString SessionText() const override { return SessionText(nullptr); }
    bool IsLoading() const override;
    void DestroyAllPages() override;

    // ---- the pages ----
    int NewPage(int position);
    // The page used (a new one for a locked page), or none when nothing could be loaded.
    TkrWebBrowser *LoadIntoPage(TkrWebBrowser *browser, const QString &text, LoadKind kind);
    TkrWebBrowser *OpenPage(const QString &text, bool activate, LoadKind kind, bool reuseBlankPage);
    void OpenInActivePage(const QString &text, LoadKind kind);
    TkrWebBrowser *ActivePageBrowser() const { return BrowserAt(ActivePageIndex()); }
    bool IsActivePage(const TkrWebBrowser *browser) const { return browser && browser == ActivePageBrowser(); }
    bool IsPageLocked(const TkrWebBrowser *browser) const { return m_model.isLocked(IndexOf(browser)); }
    void SetPageLocked(TkrWebBrowser *browser, bool locked);
    bool IsBlankPage(const TkrWebBrowser *browser) const;
    QString SessionText(bool *ok) const;
    void InheritPageSettings(TkrWebBrowser *from, TkrWebBrowser *to);
    void ShowProgressIcon(TkrWebBrowser *browser, int percent);
    TkrWebBrowser *LatestCreated() const { return m_latest; }

    // ---- closing and reopening ----
    void ClosePageAt(int index, bool askIfLocked);
    void DestroyPage(int index, bool suppressPopups, bool remember);
    void CloseAllPages(bool includeLocked, bool ask, const QString &question);
    void CloseUnavailablePages();
    // Everything but the active page, locked ones included (after the question).
    void CloseAllButCurrent();
    bool RememberClosedPage(TkrWebBrowser *browser);
    void ReopenLastClosed();
    void ReopenAllClosed();
    void ReopenClosedByAddress(const QString &address);
    void ClearClosedPages();
    const ClosedPages &closedPages() const { return m_model.closed(); }
    // Closes the page later, from the event loop, by the close rule of the mode.
    void PostClosePage(TkrWebBrowser *browser, CloseMode mode);
    // Page closes asked for and not yet run.
    int pendingCloses() const { return m_pendingCloses; }
    bool PopupSuppressionOn() const;

    // ---- all pages ----
    bool IsUnavailable(int index) const;
    void RefreshAll();
    void RefreshUnavailablePages();
    void StopAll();
    void StopCurrent();

    // ---- access ----
    TkrWebBrowser *BrowserAt(int index) const { return m_model.browserAt(index); }
    int IndexOf(const TkrWebBrowser *browser) const { return m_model.indexOf(browser); }
    const TPageRec *PageAt(int index) const { return m_model.at(index); }
    TkrPageControl *tabBar() const { return m_tabBar; }
    // The tab menu shown by a right click on a tab (the window's; reversed once for tabs at the bottom).
    void setTabMenu(QMenu *menu) { m_tabMenu = menu; }
    QMenu *tabMenu() const { return m_tabMenu; }
    // The Tabs menu: one numbered entry per page in tab order; choosing one activates its page.
    QMenu *tabsMenu();
    // The widget the Tabs menu opens below; the menu's height is limited from there.
    void setTabsMenuAnchor(QWidget *anchor);
    // Whether the page can be shown without the network: a local address, or a page whose
    // document completed without an error (the engine holds it).
    bool IsPageAvailableOffline(int index) const;
    // The marks sub-menu: "Cancel", a separator and the seven colours; made on first use.
    QMenu *markMenu();
    // Marks a page's tab with a colour reference (-1: none).
    void SetPageMark(int index, int color) { m_model.setMark(index, color); }
    int PageMark(int index) const;
    // Reads the tab strip's settings again (colours, hints, position).
    void ApplyTabSettings();

    // ---- child-window arrangement ----
    // The active window toggles between maximised and normal; with all, every window takes its state.
    void ArrangeMaximize(bool all);
    // Cascade and tiling of the windows: their bounds become their normal bounds (state 0).
    void ArrangeCascade();
    void ArrangeTiled(bool sideBySide);
    // Every window takes one of two halves, alternating by tab index (the active one keeps its half).
    void ArrangeHalves(bool sideBySide);
    // Puts a widget at the end of the row of the tab strip.
    void addTabRowWidget(QWidget *widget);
    // The tab strip above the pages or below them.
    void SetTabsAtBottom(bool bottom);
    // The panel holding the tab strip and the widgets of its row.
    QWidget *tabStripPanel() const;
    // Rows of tabs the strip shows (0 without tabs).
    int StripRows() const;
    // With a page and a row of tabs, the strip's panel is as high as its rows of tabs + 5 pixels.
    void UpdateStripHeight();
    QMdiArea *mdiArea() const { return m_mdi; }
    // The widget the pages are shown in: the stack of page panels or the child-window area.
    QWidget *pageClient() const;
    TkrMDIForm *childFormAt(int index) const;
    bool childWindowMode() const { return m_mdi != nullptr; }
    QString TabText(int index) const;
    int ImageIndex(int index) const;
    void SetActivePage(int index) { m_model.setActive(index); }
    // The page's address: the engine's once it has one, else the address being opened.
    QString pageUrl(int index) const;
    // The page's title; a page without one (stopped before it arrived) is named by its address.
    QString ShownTitle(const TkrWebBrowser *browser) const;
    // The widget that shows the page's document.
    QWidget *activeView() const { return viewAt(ActivePageIndex()); }
    QWidget *viewAt(int index) const;
    void setStopOpening(bool stop) { m_stopOpening = stop; }
    bool stopOpening() const { return m_stopOpening; }
    // The address a person reads for a page (a local file as its path).
    static QString DisplayAddress(const QString &url);

Q_SIGNALS:
    // The active page may be another one.
    void activePageChanged();
    void pageCountChanged(int count);
    // Events of the active page for the window's bars.
    void activeTitleChanged(const QString &title);
    void activeAddressChanged(const QString &displayAddress, bool focusPage);
    void activeBlankPageShown();
    void activeStatusText(const QString &text);
    void activeProgress(int percent);
    // The active page's lock (WebEngine::SecureLock) changed.
    void activeSecureLock(int state);
    void activeCommandState(bool back, bool forward);
    void activeFeedFound(bool found);
    // The active page's site icon arrived or changed (null: none).
    void activeIconChanged(const QIcon &icon);
    // A page's top-level document finished loading.
    void documentComplete(int index, const QString &url);
    // Any page's document title changed.
    void pageTitleChanged(int index, const QString &title);
    void loadingChanged();
    void recoveryEntryDue();
    void memoryTrimDue();
    void closedPagesChanged();
    // Files or addresses were dropped on the tab strip.
    void itemsDropped(const QStringList &items);
    // The mouse is over a tab.
    void tabHovered(int index);
    // A page asks to show one of its elements alone on the whole screen (on) or leaves that;
    // the window sets accept when it does so (leaving is accepted already).
    void pageFullScreenRequested(ondrel::TkrWebBrowser *browser, bool on, bool *accept);

private:
    // What shows one page: its panel, and in child-window mode the window around it.
    struct PageHolder {
        QWidget *panel = nullptr;
        TkrMDIForm *form = nullptr;
    };

    // ---- views ----
    void createViews(bool childWindows);
    void connectTabStrip();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void raiseChildWindowOf(QWidget *widget);
    // The active page's window was minimised: the page of the front window becomes the active one.
    void activateFrontWindowInsteadOf(const TkrMDIForm *minimized);
    TkrPageControl::TabLook tabLook(int index) const;
    void showTabMenu(const QPoint &globalPos);
    void onModelChanged(const PageChange &change);
    void showTab(int index);
    void updateTabIcon(int index);
    void showActivePageView();
    void showStackPanel(QWidget *panel);
    void updateCoveredViews();
    void onActivePageChanged();
    PageHolder createHolder(TkrWebBrowser *&browser);
    void releaseHolder(TkrWebBrowser *browser);

    // ---- pages and their events ----
    void refreshPagesWhere(const std::function<bool(int)> &chosen);
    int addPage(int position);
    void attachHandlers(TkrWebBrowser *browser);
    void detachHandlers(TkrWebBrowser *browser, bool suppressPopups);
    void onBeforeNavigate(TkrWebBrowser *browser, BeforeNavigateEvent &event);
    void onNavigateError(TkrWebBrowser *browser, NavigateErrorEvent &event);
    void onDocumentComplete(TkrWebBrowser *browser, bool topLevel, const QString &url);
    void onTitleChange(TkrWebBrowser *browser, const QString &title);
    void onStatusText(TkrWebBrowser *browser, const QString &text);
    void onProgress(TkrWebBrowser *browser);
    void onCommandState(TkrWebBrowser *browser);
    void onFavIcon(TkrWebBrowser *browser);
    void onFeedFound(TkrWebBrowser *browser, bool found);
    void onNewWindow(TkrWebBrowser *browser, NewWindowEvent &event);
    void onWindowClosing(TkrWebBrowser *browser, bool isChildWindow, bool &cancel);
    void setTabText(int index, const QString &text) { m_model.setTabText(index, text); }
    void setImage(int index, int image) { m_model.setImage(index, image); }
    void setWindowTitleOf(const TkrWebBrowser *browser, const QString &title);
    void writeBlankPage(TkrWebBrowser *browser);
    void rewriteBlankPages();
    void reopen(const TRichURLList &record);
    bool askYesNo(const QString &text);
    // Engine loads asked for while a list opens wait until the list is in place and then start
    // one per turn of the event loop, the active page's first: the engine does its work only
    // from the program's own event loop, never from a nested one.
    // With "load pages when shown", a list's background pages wait (parked) until first shown,
    // showing their saved title; until its load starts, a page's state is the one it waits with.
    void startLoad(TkrWebBrowser *browser, const QString &stateText, std::function<void(TkrWebBrowser *)> load);
    void startNextPendingLoad();
    void schedulePendingLoads();  // one load per turn of the event loop, never two chains
    void dropPendingLoad(const TkrWebBrowser *browser);
    void parkBackgroundLoads();
    void startParkedLoadOfActivePage();
    struct PendingLoad {
        QPointer<TkrWebBrowser> browser;
        QString stateText;
        std::function<void(TkrWebBrowser *)> load;
        bool parked = false;
    };
    const PendingLoad *pendingLoadOf(const TkrWebBrowser *browser) const;
    QList<PendingLoad> m_pendingLoads;
    int m_deferLoads = 0;
    bool m_loadTurnScheduled = false;

    TkrSettings &m_settings;
    Questions &m_questions;
    Services m_services;
    PageListModel m_model;
    TkrPageControl *m_tabBar = nullptr;
    QMenu *m_tabMenu = nullptr;
    QMenu *m_markMenu = nullptr;
    TkrTabsMenu *m_tabsMenu = nullptr;
    void fillTabsMenu();
    bool m_tabMenuReversed = false;
    TabStripPanel *m_tabStrip = nullptr;
    QHBoxLayout *m_tabRow = nullptr;
    QStackedWidget *m_stack = nullptr;
    QMdiArea *m_mdi = nullptr;
    QHash<const TkrWebBrowser *, PageHolder> m_holders;
    QHash<const QMdiSubWindow *, TkrWebBrowser *> m_pageOfForm;  // child-window mode: the page of each window
    // Bursts of window events (a window coming to the front moves, restacks and changes the
    // state of several) check the covered views once, from the event loop.
    PostedOnce m_coveredViewsUpdate{this, [this] { updateCoveredViews(); }};
    QPointer<TkrWebBrowser> m_latest;
    QList<QPointer<QWidget>> m_dying;  // removed pages not yet deleted
    bool m_stopOpening = false;
    int m_batch = 0;       // while above 0 the active page's change is handled once, at the end
    int m_syncViews = 0;   // while above 0 the views' own change signals are not handled
    int m_placingWindow = 0;  // while above 0 a new child window is being placed
    int m_pendingCloses = 0;
    void askForRecoveryEntry();
    void releaseRecoveryEntry();
    int m_recoveryBatch = 0;     // while above 0 the recovery entry is asked for once, at the end
    bool m_recoveryHeld = false;  // the recovery entry was asked for during the batch
};

}  // namespace ondrel
