#pragma once

#include "common/RecentInput.h"
#include "host/HostOptions.h"
#include "host/HostServices.h"
#include "host/PageState.h"
#include "host/Permissions.h"
#include "host/WebEngine.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPrinter;
class QTimer;
class QWebEngineProfile;

namespace ondrel {

class TZTBaseWB;
class TZTCustomWB;
class TZTAdvBrowser;

// What a page host reports to its owner. The owner gives them all in one call (SetEvents) and
// takes them all back in one call (ClearEvents); an event left empty is not reported.
struct HostEvents {
    std::function<void(TZTBaseWB *, BeforeNavigateEvent &)> OnBeforeNavigate2;
    std::function<void(TZTBaseWB *, NewWindowEvent &)> OnNewWindow3;
    std::function<void(TZTBaseWB *, const QString &)> OnNavigateComplete2;
    std::function<void(TZTBaseWB *, bool topLevel, const QString &url)> OnDocumentComplete;
    std::function<void(TZTBaseWB *, NavigateErrorEvent &)> OnNavigateError;
    std::function<void(TZTBaseWB *, const QString &)> OnTitleChange;
    std::function<void(TZTBaseWB *, const QString &)> OnStatusTextChange;
    std::function<void(TZTBaseWB *, int progress, int maximum)> OnProgressChange;
    std::function<void(TZTBaseWB *, int command, bool enabled)> OnCommandStateChange;
    std::function<void(TZTBaseWB *)> OnDownloadBegin;
    std::function<void(TZTBaseWB *)> OnDownloadComplete;
    std::function<void(TZTBaseWB *, int state)> OnSetSecureLockIcon;
    std::function<void(TZTBaseWB *, bool)> OnPrivacyImpactedStateChange;
    std::function<void(TZTBaseWB *, bool isChildWindow, bool &cancel)> OnWindowClosing;
    std::function<void(TZTBaseWB *, int)> OnWindowSetLeft;
    std::function<void(TZTBaseWB *, int)> OnWindowSetTop;
    std::function<void(TZTBaseWB *, int)> OnWindowSetWidth;
    std::function<void(TZTBaseWB *, int)> OnWindowSetHeight;
    // A script of the page moved or resized its window, with the numbers it gave.
    std::function<void(TZTBaseWB *, int left, int top)> OnWindowMoveTo;
    std::function<void(TZTBaseWB *, int dx, int dy)> OnWindowMoveBy;
    std::function<void(TZTBaseWB *, int width, int height)> OnWindowResizeTo;
    std::function<void(TZTBaseWB *, int dx, int dy)> OnWindowResizeBy;
    // An element of the page asks to fill the screen (on) or leaves it; the handler sets
    // accept when it shows the page alone on the screen. Without a handler nothing is accepted.
    std::function<void(TZTBaseWB *, bool on, bool &accept)> OnFullScreen;
    // Whether the host may be closed (a close request without a handler is refused).
    std::function<bool(TZTCustomWB *)> OnCloseQuery;
    std::function<void(TZTCustomWB *, const QString &message, int line, const QString &source)> OnScriptError;
    std::function<void(TZTAdvBrowser *, bool found)> OnRSSFeedDiscovery;
    std::function<void(TZTAdvBrowser *, const QIcon &)> OnFavIconChanged;
};

// The host of one page engine: keeps the engine's state and turns its events into its own.
// Its events are fields of its own too, so that one of them can be set alone.
class TZTBaseWB : public QWidget, public HostEvents {
    Q_OBJECT
public:
    // Without an engine, a Qt WebEngine page on the given profile (the default one when null).
    explicit TZTBaseWB(QWidget *parent = nullptr, WebEngine *engine = nullptr, QWebEngineProfile *profile = nullptr);
    ~TZTBaseWB() override;

    WebEngine *Engine() const { return m_engine; }

    // Replaces every event at once; ClearEvents leaves none.
    void SetEvents(HostEvents events) { static_cast<HostEvents &>(*this) = std::move(events); }
    void ClearEvents() { SetEvents({}); }

    // ---- engine wrappers ----
    void Navigate(const QString &url, const NavigateArgs &args = {});
    void Navigate2(const QString &url, const NavigateArgs &args);
    virtual void Refresh();
    virtual void Refresh2(int level = 0);
    void Stop();
    QVariant ExecWB(int command, int option, const QVariant &in = {});
    QString LocationURL() const;
    bool Busy() const;
    bool HasDocument() const;
    bool RegisterAsBrowser() const;
    void SetRegisterAsBrowser(bool on);

    // LocationURL, or the pending address while that is empty or "about:blank".
    QString CurrentURL() const;

    // ---- bookkeeping ----
    QString LastTitle() const { return m_title; }
    int Progress() const { return m_progress; }
    bool CanGoBack() const { return m_canGoBack; }
    bool CanGoForward() const { return m_canGoForward; }
    bool PrivacyImpacted() const { return m_privacyImpacted; }
    int SecureLockIcon() const { return m_secureLockIcon; }
    QString PendingAddress() const { return m_pendingAddress; }

    // The remembered answers to sites' permission requests; without them every request is asked.
    void SetPermissionMemory(PermissionMemory *memory) { m_permissionMemory = memory; }
    // The question bar above the page (hidden while nothing is asked).
    QWidget *PermissionBar() const { return m_permissionBar; }
    // Answers the question the bar shows, as its buttons do.
    void AnswerPermission(bool allow);

protected:
    // Each records its state, then fires the event.
    virtual void DoDownloadBegin();
    virtual void DoTitleChange(const QString &title);
    virtual void DoProgressChange(int progress, int maximum);
    virtual void DoCommandStateChange(int command, bool enabled);
    virtual void DoPrivacyImpactedStateChange(bool impacted);
    virtual void DoSecureLockIcon(int state);
    virtual void DoBeforeNavigate(BeforeNavigateEvent &event);
    virtual void DoDocumentComplete(bool topLevel, const QString &url);
    virtual void DoNewWindow(NewWindowEvent &event);
    // Whether every permission a site asks for is refused without a question.
    virtual bool RefusesPermissions() const { return false; }

    bool m_destroying = false;

private:
    void connectEngine();
    void onPermissionRequested(const QUrl &origin, int permission);
    void showNextPermission();
    void createPermissionBar();
    void showPermissionBarTexts();

    WebEngine *m_engine = nullptr;
    QString m_title;
    int m_progress = 0;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    bool m_privacyImpacted = false;
    int m_secureLockIcon = 0;
    QString m_pendingAddress;
    PermissionMemory *m_permissionMemory = nullptr;
    QList<QPair<QUrl, int>> m_permissionQueue;
    QWidget *m_permissionBar = nullptr;
    QLabel *m_permissionText = nullptr;
    QCheckBox *m_permissionRemember = nullptr;
};

// Adds what the engine asks of its host: download control, host flags, script errors,
// the external object, keys and mouse buttons, the close question.
class TZTCustomWB : public TZTBaseWB {
    Q_OBJECT
public:
    explicit TZTCustomWB(QWidget *parent = nullptr, WebEngine *engine = nullptr, QWebEngineProfile *profile = nullptr);

    TDLCTOptions DownloadOptions() const { return m_downloadOptions; }
    void SetDownloadOptions(TDLCTOptions options);
    quint32 DownloadControlFlags() const { return m_downloadFlags; }

    TDocHostUIFlagOptions DocHostUIFlagOptions() const { return m_uiOptions; }
    void SetDocHostUIFlagOptions(TDocHostUIFlagOptions options);
    quint32 HostFlags() const { return m_hostFlags; }

    // Script errors never open a dialog on this engine; when true they are logged.
    bool ShowScriptError() const { return m_showScriptError; }
    void SetShowScriptError(bool on) { m_showScriptError = on; }

    // What the main window gives every page: its host flags, the stored download options
    // (the download-control number of the settings) and registration as a browser.
    void ApplyPageDefaults(quint32 downloadAndExecution);

    // The page's recent pointer input (written by the input filter, read by the pop-up blocker);
    // cleared when the page starts a new top-level document.
    RecentInput &RecentInputRecord() { return m_recentInput; }
    const RecentInput &RecentInputRecord() const { return m_recentInput; }
    // Set while the program itself makes the page open a link in a new window.
    bool CommandOpen() const { return m_commandOpen; }
    void SetCommandOpen(bool on) { m_commandOpen = on; }

    void SetExternalCommandHandler(ExternalCommandHandler *handler) { m_externalHandler = handler; }
    ExternalCommandHandler *ExternalHandler() const { return m_externalHandler; }
    // Runs a script plug-in's code in the page's own window; done (may be empty) comes once
    // it has run, or at once when the language is not one the engine runs (JavaScript only).
    void RunPageScript(const QString &code, const QString &language, std::function<void()> done);

    void Refresh() override;
    void Refresh2(int level = 0) override;

    virtual bool TravelBack();
    virtual bool TravelForward();
    bool TravelBy(int offset);
    bool TravelToStart();

    // Opens the link at a point of the page's view (widget pixels) as a new window of this
    // page, with the command-open flag set while the window is asked for. done (may be empty)
    // gets whether a page took it; false also when no link is there.
    void OpenLinkAt(const QPoint &viewPoint, bool background, std::function<void(bool opened)> done = {});

    // Shift + right click on an image: true when the handler took it instead of the context menu.
    // Set by whoever makes the host (the engine profile), not one of the owner's events.
    std::function<bool(TZTCustomWB *, const QString &imageUrl)> OnImageShiftClick;
    // Ctrl + left click on an image: the handler gets the picture's address (quick save).
    std::function<void(TZTCustomWB *, const QString &imageUrl)> OnImageCtrlClick;

    // The security zone of an address (0 local machine to 4 restricted sites), asked at each
    // top-level navigation; set by whoever makes the host. Without it every page is unrestricted.
    std::function<int(const QUrl &)> ZoneOf;
    static constexpr int kRestrictedZone = 4;
    // The page's document is in the restricted-sites zone: it runs without scripts and
    // plug-ins, opens no window on its own and is granted no permission.
    bool ZoneRestricted() const { return m_zoneRestricted; }

protected:
    // Reports whether it handled the refresh itself.
    virtual bool RefreshHook() { return false; }
    void DoBeforeNavigate(BeforeNavigateEvent &event) override;
    void DoNewWindow(NewWindowEvent &event) override;
    bool RefusesPermissions() const override { return m_zoneRestricted; }
    // Whether scripts run whatever the download options say.
    virtual bool ScriptsAlwaysAllowed() const { return false; }
    void ApplyDownloadOptions();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void watchWidget(QObject *object);

    TDLCTOptions m_downloadOptions;
    quint32 m_downloadFlags = 0;
    TDocHostUIFlagOptions m_uiOptions;
    quint32 m_hostFlags = 0;
    bool m_showScriptError = false;
    RecentInput m_recentInput;
    bool m_commandOpen = false;
    bool m_shiftRightPress = false;  // the last right button press over the page held Shift
    bool m_zoneRestricted = false;
    ExternalCommandHandler *m_externalHandler = nullptr;
    std::unique_ptr<QObject> m_externalObject;
};

// Adds favicons, feeds, zoom, text size, automatic refresh, page state, encoding, printing.
class TZTAdvBrowser : public TZTCustomWB {
    Q_OBJECT
public:
    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 1000;
    static constexpr int kMinRefreshMs = 500;
    static inline const QString kDefaultFavIcon = QStringLiteral("/favicon.ico");

    explicit TZTAdvBrowser(QWidget *parent = nullptr, WebEngine *engine = nullptr, QWebEngineProfile *profile = nullptr);
    ~TZTAdvBrowser() override;

    int Zoom() const { return m_zoom; }
    void SetZoom(int percent);
    int TextSize() const;
    void SetTextSize(int step);
    int AutoRefreshInterval() const;
    void SetAutoRefreshInterval(int milliseconds);

    // A page opened from another gets its zoom and, when asked, its download options.
    void InheritFrom(const TZTAdvBrowser &source, bool withDownloadOptions);

    // The page-state document of this page; ok is false when it holds nothing.
    QString SavePageState(bool *ok = nullptr) const;
    bool OpenPageState(const QString &text);

    int GetFeedLinks(QList<TRSSItem> &items) const;
    bool FeedFound() const { return m_feedFound; }
    bool IsConvertedFeed() const { return m_convertedFeed; }

    QIcon FavIcon() const { return m_favIcon; }
    QString FavIconURL() const { return m_favIconUrl; }
    // Shows the icon kept for the page's address while the page waits to load; the icon of
    // the document it loads takes its place.
    void ShowKeptIcon(const QIcon &icon);

    void SetCharset(const QString &charset);
    QString DocumentCharset() const { return m_snapshot.charset; }
    bool PrintPage();                   // with the print dialog
    bool PrintPage(QPrinter *printer);  // straight to the given printer
    // The printer that every page prints through, with what the page setup and the last print
    // dialog chose; null without an engine that prints.
    QPrinter *PagePrinter();
    // The printer every page prints through, made on first use.
    static QPrinter *ProgramPrinter();
    void PrintPreview();
    void PageSetup();
    void ViewSource();

    void SetFeedPageGenerator(FeedPageGenerator *generator) { m_feedGenerator = generator; }
    void SetFavIconFetchStarter(FavIconFetchStarter starter) { m_favIconStarter = std::move(starter); }

    // The favicon fetcher's reply: the icon (null when none) and the address it fetched.
    Q_INVOKABLE void FavIconReply(const QImage &icon, const QString &address);

protected:
    void DoTitleChange(const QString &title) override;
    void DoBeforeNavigate(BeforeNavigateEvent &event) override;
    void DoDocumentComplete(bool topLevel, const QString &url) override;
    bool RefreshHook() override;

private:
    void considerFavIcon(const QString &candidate);
    void onSnapshot(const DocumentSnapshot &snapshot);
    void discoverFeeds();
    void showFeedAsPage();
    // A generated feed page on its way to the document it was made of, a part at a time.
    struct FeedPageParts {
        QString page;
        quint64 document = 0;
        quint64 conversion = 0;
        qsizetype from = 0;  // the first character not sent yet
        int sent = 0;        // the parts sent
    };
    void sendFeedPage(FeedPageParts parts);
    void applyZoom();

    // The characters of a generated feed page handed to the engine in one turn of the event loop.
    static constexpr qsizetype kFeedPagePart = 512 * 1024;

    bool m_feedFound = false;
    bool m_convertedFeed = false;
    bool m_scriptsHeldOff = false;  // scripts are off for a converted feed
    int m_zoom = 100;
    QIcon m_favIcon;
    QString m_favIconUrl;
    QString m_documentIcon = kDefaultFavIcon;
    QTimer *m_refreshTimer = nullptr;
    DocumentSnapshot m_snapshot;
    quint64 m_document = 0;   // counts the documents the page navigated to
    quint64 m_feedPages = 0;  // counts the feed pages sent to documents
    // The page state written last: the session text asks every page for its state whenever a
    // page completes or closes, and most pages have not changed since.
    mutable PageStateDocument m_savedState;
    mutable QString m_savedStateText;
    FeedPageGenerator *m_feedGenerator = nullptr;
    FavIconFetchStarter m_favIconStarter;
};

// The browser of one page.
class TkrWebBrowser : public TZTAdvBrowser {
    Q_OBJECT
public:
    using TZTAdvBrowser::TZTAdvBrowser;
};

// The browser of the side search panel: its scripts run whatever the options say.
class TkrLocalWB : public TZTCustomWB {
    Q_OBJECT
public:
    explicit TkrLocalWB(QWidget *parent = nullptr, WebEngine *engine = nullptr, QWebEngineProfile *profile = nullptr);

protected:
    bool ScriptsAlwaysAllowed() const override { return true; }
};

}  // namespace ondrel
