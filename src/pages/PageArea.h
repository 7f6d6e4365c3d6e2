#pragma once

#include "pages/ClosedPages.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageOpener.h"

#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;
class QMdiArea;
class QStackedWidget;
class QTabBar;
class QWebEngineView;

namespace ondrel {

class Questions;
class TkrSettings;
class TkrWebBrowser;

// The child window of a page in child-window mode.
class TkrMDIForm : public QMdiSubWindow {
    Q_OBJECT
public:
    // 0 normal, 1 minimised, 2 maximised, 3 left half, 4 right half, 5 top half, 6 bottom half.
    int placementState = 2;
    bool highlight = false;
    QRect normalBounds;
    // Closing the window asks the page model; the window itself never closes on its own.
    std::function<void()> onCloseRequest;

    using QMdiSubWindow::QMdiSubWindow;
    void applyPlacementState();

protected:
    void closeEvent(QCloseEvent *event) override;
};

// One page: its browser host, the panel holding it, and the state kept for it here.
struct TPageRec {
    TkrWebBrowser *Browser = nullptr;
    QWidget *Panel = nullptr;
    TkrMDIForm *ChildForm = nullptr;
    int imageIndex = 0;
    int NavigateErrorCode = 0;
    bool topComplete = false;   // the top-level document completed since its navigation started
    int framesComplete = 0;     // frames completed since then
    bool blankWritten = false;  // the blank-page document is in place
    bool loadRequested = false;  // a load was asked for and its document has not completed
    QString openingAddress;      // the address asked for, until the engine knows one
    bool highlightOn = false;
    QString searchWords;
};

// The page model of the main window: the ordered page list whose index is the tab index,
// opening, loading, locking and closing pages, the closed-pages list, and the pages' events.
class PageArea : public QWidget, public PageOpener {
    Q_OBJECT
public:
    PageArea(TkrSettings &settings, Questions &questions, bool childWindows, QWidget *parent = nullptr);
    ~PageArea() override;

    // ---- the opening interface ----
    bool OpenPage(const TRichURLList &item, bool activate, LoadKind kind, bool reuseBlankPage) override;
    int OpenPageList(const QList<TRichURLList> &items) override;
    int OpenUrlList(const QStringList &urls) override;
    int PageCount() const override { return int(m_pages.size()); }
    bool IsBlankPage(int index) const override { return IsBlankPage(BrowserAt(index)); }
    int ActivePageIndex() const override;
    QString SessionText() const override { return SessionText(nullptr); }
    bool IsLoading() const override;
    void DestroyAllPages() override;

    // ---- the page model ----
    int NewPage(int position);
    // The page used (a new one for a locked page), or none when nothing could be loaded.
    TkrWebBrowser *LoadIntoPage(TkrWebBrowser *browser, const QString &text, LoadKind kind);
    TkrWebBrowser *OpenPage(const QString &text, bool activate, LoadKind kind, bool reuseBlankPage);
    void OpenInActivePage(const QString &text, LoadKind kind);
    TkrWebBrowser *ActivePageBrowser() const { return BrowserAt(ActivePageIndex()); }
    bool IsActivePage(const TkrWebBrowser *browser) const { return browser && browser == ActivePageBrowser(); }
    bool IsPageLocked(const TkrWebBrowser *browser) const;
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
    const ClosedPages &closedPages() const { return m_closed; }
    // Closes the page later, from the event loop: 0 without the locked question, 1 likewise and
    // counting one blocked pop-up, 2 asking for a locked page when the settings say so.
    void PostClosePage(TkrWebBrowser *browser, int mode);
    bool PopupSuppressionOn() const;

    // ---- all pages ----
    bool IsUnavailable(int index) const;
    void RefreshAll();
    void RefreshUnavailablePages();
    void StopAll();
    void StopCurrent();

    // ---- access ----
    TkrWebBrowser *BrowserAt(int index) const;
    int IndexOf(const TkrWebBrowser *browser) const;
    const TPageRec *PageAt(int index) const { return index >= 0 && index < m_pages.size() ? m_pages.at(index).get() : nullptr; }
    QTabBar *tabBar() const { return m_tabBar; }
    // Puts a widget at the end of the row of the tab strip.
    void addTabRowWidget(QWidget *widget);
    // The tab strip above the pages or below them.
    void SetTabsAtBottom(bool bottom);
    QMdiArea *mdiArea() const { return m_mdi; }
    bool childWindowMode() const { return m_mdi != nullptr; }
    QString TabText(int index) const;
    int ImageIndex(int index) const;
    void SetActivePage(int index);
    // The page's address: the engine's once it has one, else the address being opened.
    QString pageUrl(int index) const;
    QWebEngineView *activeView() const;
    QWebEngineView *viewAt(int index) const;
    void setStopOpening(bool stop) { m_stopOpening = stop; }
    bool stopOpening() const { return m_stopOpening; }
    // The address a person reads for a page (a local file as its path).
    static QString DisplayAddress(const QString &url);

Q_SIGNALS:
    // The tab strip's change handler ran: the active page may be another one.
    void activePageChanged();
    void pageCountChanged(int count);
    // Events of the active page for the window's bars.
    void activeTitleChanged(const QString &title);
    void activeAddressChanged(const QString &displayAddress, bool focusPage);
    void activeBlankPageShown();
    void activeStatusText(const QString &text);
    void activeProgress(int percent);
    void activeCommandState(bool back, bool forward);
    void activeFeedFound(bool found);
    // A page's top-level document finished loading.
    void documentComplete(int index, const QString &url);
    void loadingChanged();
    void recoveryEntryDue();
    void memoryTrimDue();
    void closedPagesChanged();

private:
    void refreshPagesWhere(const std::function<bool(int)> &chosen);
    int addPage(int position);
    void attachHandlers(TkrWebBrowser *browser);
    void onBeforeNavigate(TkrWebBrowser *browser, struct BeforeNavigateEvent &event);
    void onNavigateError(TkrWebBrowser *browser, struct NavigateErrorEvent &event);
    void onDocumentComplete(TkrWebBrowser *browser, bool topLevel, const QString &url);
    void onTitleChange(TkrWebBrowser *browser, const QString &title);
    void onStatusText(TkrWebBrowser *browser, const QString &text);
    void onProgress(TkrWebBrowser *browser);
    void onCommandState(TkrWebBrowser *browser);
    void onFavIcon(TkrWebBrowser *browser);
    void onFeedFound(TkrWebBrowser *browser, bool found);
    void onNewWindow(TkrWebBrowser *browser, struct NewWindowEvent &event);
    void onWindowClosing(TkrWebBrowser *browser, bool isChildWindow, bool &cancel);
    void onTabChanged();
    void setTabText(int index, const QString &text);
    void setImage(int index, int image);
    void updateTabIcon(int index);
    void writeBlankPage(TkrWebBrowser *browser);
    void createChildWindow(TPageRec &rec);
    void removePageAt(int index);
    void countBlockedPopup();
    bool askYesNo(const QString &text);
    TPageRec *recOf(const TkrWebBrowser *browser) const;

    TkrSettings &m_settings;
    Questions &m_questions;
    QTabBar *m_tabBar = nullptr;
    QHBoxLayout *m_tabRow = nullptr;
    QStackedWidget *m_stack = nullptr;
    QMdiArea *m_mdi = nullptr;
    QList<std::shared_ptr<TPageRec>> m_pages;
    ClosedPages m_closed;
    QPointer<TkrWebBrowser> m_latest;
    QList<QPointer<QWidget>> m_dying;  // removed pages not yet deleted
    bool m_stopOpening = false;
    int m_quietTabs = 0;  // while above 0 the tab strip's own changes are not handled
};

}  // namespace ondrel
