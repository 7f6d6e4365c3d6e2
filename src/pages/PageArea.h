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
#include "pages/PageLoadQueue.h"
#include "pages/PageViews.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QMdiArea;
class QMenu;

namespace ondrel {

class Questions;
class TkrSettings;
class TkrWebBrowser;
struct BeforeNavigateEvent;
struct NavigateErrorEvent;
struct NewWindowEvent;

// The pages of the main window: the opening and closing operations and the pages' events on
// the page list model. The views that show the list (PageViews) and the queue of the engine
// loads (PageLoadQueue) are its parts.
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
        // Answers the pages' external object; nothing: it answers null.
        ExternalCommandHandler *externalCommands = nullptr;
        // The site icon kept for an address, shown by a page waiting to be shown; nothing: none.
        std::function<QIcon(const QString &pageAddress)> storedIcon;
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
    TkrPageControl *tabBar() const { return m_views->tabBar(); }
    // The tab menu shown by a right click on a tab (the window's; reversed once for tabs at the bottom).
    void setTabMenu(QMenu *menu) { m_views->setTabMenu(menu); }
    QMenu *tabMenu() const { return m_views->tabMenu(); }
    // The Tabs menu: one numbered entry per page in tab order; choosing one activates its page.
    QMenu *tabsMenu() { return m_views->tabsMenu(); }
    // The widget the Tabs menu opens below; the menu's height is limited from there.
    void setTabsMenuAnchor(QWidget *anchor) { m_views->setTabsMenuAnchor(anchor); }
    // Whether the page can be shown without the network: a local address, or a page whose
    // document completed without an error (the engine holds it).
    bool IsPageAvailableOffline(int index) const;
    // The marks sub-menu: "Cancel", a separator and the seven colours; made on first use.
    QMenu *markMenu() { return m_views->markMenu(); }
    // Marks a page's tab with a colour reference (-1: none).
    void SetPageMark(int index, int color) { m_model.setMark(index, color); }
    int PageMark(int index) const;
    // Reads the tab strip's settings again (colours, hints, position).
    void ApplyTabSettings() { m_views->ApplyTabSettings(); }

    // ---- child-window arrangement ----
    // The active window toggles between maximised and normal; with all, every window takes its state.
    void ArrangeMaximize(bool all) { m_views->ArrangeMaximize(all); }
    // Cascade and tiling of the windows: their bounds become their normal bounds (state 0).
    void ArrangeCascade() { m_views->ArrangeCascade(); }
    void ArrangeTiled(bool sideBySide) { m_views->ArrangeTiled(sideBySide); }
    // Every window takes one of two halves, alternating by tab index (the active one keeps its half).
    void ArrangeHalves(bool sideBySide) { m_views->ArrangeHalves(sideBySide); }
    // Puts a widget at the end of the row of the tab strip.
    void addTabRowWidget(QWidget *widget) { m_views->addTabRowWidget(widget); }
    QList<QWidget *> tabRowWidgets() const { return m_views->tabRowWidgets(); }
    // The tab strip above the pages or below them.
    void SetTabsAtBottom(bool bottom) { m_views->SetTabsAtBottom(bottom); }
    // The panel holding the tab strip and the widgets of its row.
    QWidget *tabStripPanel() const { return m_views->tabStripPanel(); }
    // Rows of tabs the strip shows (0 without tabs).
    int StripRows() const { return m_views->StripRows(); }
    // With a page and a row of tabs, the strip's panel is as high as its rows of tabs + 5 pixels.
    void UpdateStripHeight() { m_views->UpdateStripHeight(); }
    QMdiArea *mdiArea() const { return m_views->mdiArea(); }
    // The widget the pages are shown in: the stack of page panels or the child-window area.
    QWidget *pageClient() const { return m_views->pageClient(); }
    TkrMDIForm *childFormAt(int index) const { return m_views->childFormAt(index); }
    bool childWindowMode() const { return m_views->childWindowMode(); }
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
    // The active page starts a top-level navigation to the address.
    void activeNavigating(const QString &address);
    void activeProgress(int percent);
    // The active page's lock (WebEngine::SecureLock) changed.
    void activeSecureLock(int state);
    // Requests of the active page's document were blocked (impacted), or it is a new document.
    void activePrivacyImpacted(bool impacted);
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
    // ---- pages and their events ----
    void onModelChanged(const PageChange &change);
    void onActivePageChanged();
    void keepAskingPageInFront();
    void refreshPagesWhere(const std::function<bool(int)> &chosen);
    int addPage(int position);
    HostEvents pageEvents(TkrWebBrowser *browser);
    void detachHandlers(TkrWebBrowser *browser, bool suppressPopups);
    void leaveDocument(TkrWebBrowser *browser, const std::function<void()> &left);
    void openBlankPageInstead();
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
    void setWindowTitleOf(const TkrWebBrowser *browser, const QString &title) { m_views->setWindowTitleOf(browser, title); }
    void writeBlankPage(TkrWebBrowser *browser);
    void rewriteBlankPages();
    void reopen(const TRichURLList &record);
    bool askYesNo(const QString &text);
    // A background page's load waits until it is shown: it shows the title it waits with.
    void showParkedPage(TkrWebBrowser *browser, const QString &stateText);
    void startParkedLoadOfActivePage();
    void askForRecoveryEntry();
    void releaseRecoveryEntry();

    TkrSettings &m_settings;
    Questions &m_questions;
    Services m_services;
    PageListModel m_model;
    std::unique_ptr<PageViews> m_views;
    PageLoadQueue m_loads;
    QPointer<TkrWebBrowser> m_latest;
    bool m_stopOpening = false;
    int m_batch = 0;  // while above 0 the active page's change is handled once, at the end
    int m_pendingCloses = 0;
    int m_recoveryBatch = 0;      // while above 0 the recovery entry is asked for once, at the end
    bool m_recoveryHeld = false;  // the recovery entry was asked for during the batch
};

}  // namespace ondrel
