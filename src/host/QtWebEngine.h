#pragma once

#include "host/CertificateErrors.h"
#include "host/DocumentCompletion.h"
#include "host/WebEngine.h"

#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <memory>
#include <optional>
#include <utility>

class QPrinter;
class QWebEngineProfile;

namespace ondrel {

class PageDialogs;
class QtWebEngine;

// The page: turns the engine's navigation and script callbacks into the engine's events.
class QtEnginePage : public QWebEnginePage {
    Q_OBJECT
public:
    QtEnginePage(QWebEngineProfile *profile, QtWebEngine *engine, QObject *parent);

    // The engine goes while the page waits for a dialog's answer: the page outlives it until
    // the wait is over, then deletes itself.
    bool abandonWhileWaiting();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override;
    // The engine's own dialog path, taken when a page's question cannot go the asynchronous way.
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue, QString *result) override;

private:
    struct DialogAnswer {
        bool accepted = false;
        QString value;
    };
    DialogAnswer askAndWait(int kind, const QUrl &securityOrigin, const QString &msg, const QString &value);

public:
    bool waitingForAnswer() const { return m_waiting > 0; }

private:
    QtWebEngine *m_engine;
    int m_waiting = 0;
};

// Notes the method of the page's top-level requests, so a reload can tell a form's result,
// tells when a new document is asked for, and keeps the document's other requests by site
// with whether the content filter answered them in place of the site.
class MainFrameRequestWatch : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
    QByteArray method;
    QUrl url;
    QList<SiteRequests> sites;
    std::function<void()> mainFrameRequested;
    std::function<void()> requestBlocked;
};

// Reached from the program's own script world: frames that finished loading, window moves.
class EngineBridge : public QObject {
    Q_OBJECT
public:
    explicit EngineBridge(QtWebEngine *engine);
    Q_INVOKABLE void frameLoaded(const QString &url);
    Q_INVOKABLE void documentCreated(const QString &url);
    Q_INVOKABLE void documentLoaded(const QString &url);
    Q_INVOKABLE void statusText(const QString &text);
    // A script moved or resized the window: a JSON object with op (moveTo, moveBy, resizeTo or
    // resizeBy) and the numbers a and b.
    Q_INVOKABLE void windowRequest(const QString &json);

private:
    QtWebEngine *m_engine;
};

// The page engine on Qt WebEngine: one page and its view, made when first needed (a load, the
// page's history or document asked for); until then a stand-in widget holds the view's place,
// what is set for the page is kept for it, and questions about its document find none.
class QtWebEngine : public WebEngine {
    Q_OBJECT
public:
    // The world the program's own scripts run in; the page's scripts cannot see it.
    static constexpr quint32 kProgramWorld = 1;  // QWebEngineScript::ApplicationWorld

    explicit QtWebEngine(QWebEngineProfile *profile = nullptr, QObject *parent = nullptr);
    ~QtWebEngine() override;

    QWidget *widget() const override;
    bool PageMade() const override { return m_made; }
    bool DocumentFromPost() const override { return m_documentFromPost; }
    // The page and its view, made now when they were not yet.
    QWebEnginePage *page() const;
    QWebEngineView *view() const;
    // The questions the page asks (alert, confirm, prompt, leaving the page).
    PageDialogs *dialogs() const { return m_dialogs; }

    void Navigate(const QUrl &url, const NavigateArgs &args = {}) override;
    void Navigate2(const QUrl &url, const NavigateArgs &args) override;
    void Refresh() override;
    void Refresh2(int level) override;
    void Stop() override;
    QVariant ExecWB(int command, int option, const QVariant &in = {}) override;

    QString LocationURL() const override;
    QString LocationName() const override;
    bool Busy() const override { return m_busy; }
    bool HoldsEngineForQuestion() const override;
    bool HasDocument() const override;
    bool RegisterAsBrowser() const override { return m_registerAsBrowser; }
    void SetRegisterAsBrowser(bool on) override { m_registerAsBrowser = on; }

    QList<TravelEntry> BackEntries() const override;
    QList<TravelEntry> ForwardEntries() const override;
    bool TravelBy(int offset) override;
    bool RebuildTravelLog(const QList<TravelEntry> &backNearestFirst, const TravelEntry &current,
                          const QList<TravelEntry> &forwardNearestFirst) override;

    void QueryDocument(SnapshotCallback callback) override;
    void RunIsolatedScript(const QString &script, ScriptCallback callback = {}) override;

    void SetLoadImages(bool on) override;
    void SetScriptsEnabled(bool on) override;
    void SetPluginsEnabled(bool on) override;
    void SetMediaAutoplay(bool on) override;
    void SetBackgroundSound(bool on) override;
    void SetDefaultCharset(const QString &charset) override;
    void SetFocusOnNavigation(bool on) override;
    void SetExternalObject(QObject *object) override;
    void RunPageScript(const QString &script, ScriptCallback callback) override;
    void AnswerPermission(const QUrl &origin, int permission, bool allow) override;
    void LinkAt(const QPoint &viewPoint, std::function<void(const QUrl &)> callback) override;
    void HoldContextMenu() override;
    void ReleaseContextMenu(bool show) override;
    void ExitFullScreen() override;
    void FindText(const QString &text, bool backward, FindCallback done) override;
    void StopFinding() override;
    int CertificateErrorShown() const override;
    QList<SiteRequests> RequestsBySite() const override { return m_requestWatch.sites; }
    void SaveDocument(const QString &path, SaveFormat format, SaveCallback done) override;
    void ImageAt(const QPoint &viewPoint, std::function<void(const QUrl &)> callback) override;
    void SaveResource(const QUrl &url, const QString &path, SaveCallback done) override;
    Lifecycle LifecycleState() const override;
    Lifecycle LifecycleLimit() const override;
    bool SetLifecycleState(Lifecycle state) override;
    bool Shown() const override;
    void QueryActivity(ActivityCallback done) override;
    // Whether a context menu of the page is shown now (the program's standard page menu).
    QMenu *shownContextMenu() const { return m_contextMenu; }

    // Printing and the source of the page.
    bool PrintTo(QPrinter *printer);  // waits for the engine to finish
    void ShowPrintPreview();
    void ShowPageSetup();
    void ViewSource();
    // The program's one printer, which every page prints through.
    static QPrinter *printer();

    // Page engines alive in this process, to check that closed pages go.
    static int LiveCount();
    // Of those, the ones whose engine page (and view) was made.
    static int MadeCount();

    // Whether the engine can read history streamed in (checked once per process).
    static bool HistoryStreamingAvailable();

private:
    friend class QtEnginePage;
    friend class EngineBridge;

    static constexpr int kDefaultTextSize = 2;

    // A document snapshot whose XML is still being read in parts.
    struct SnapshotReading {
        DocumentSnapshot snapshot;
        qsizetype xmlLength = 0;
        SnapshotCallback callback;
    };
    static void readSnapshotXml(QPointer<QWebEnginePage> page, std::shared_ptr<SnapshotReading> read);

    // The page, made now when it was not yet.
    QtEnginePage *livePage();
    void makePage();
    void connectPage();
    void applyWantedSettings();
    void takeStandInPlace();
    void installExternalScript();
    // Sets a switch of the page's settings (QWebEngineSettings::WebAttribute), or keeps it for the page.
    void setAttribute(int attribute, bool on);

    bool onAcceptNavigation(const QUrl &url, int type, bool isMainFrame);
    void onScriptMessage(int level, const QString &message, int line, const QString &source);
    void onLoadStarted();
    void restartStalledLoad();
    void onLoadFinished(bool ok);
    void onLoadingChanged(const class QWebEngineLoadingInfo &info);
    void onUrlChanged(const QUrl &url);
    void onGeometryRequest(const QRect &geometry);
    void onCloseRequest();
    void onNewWindow(class QWebEngineNewWindowRequest &request);
    void updateCommandState();
    void updateSecureLock();
    void applyZoom(int percent);
    void applyTextSize(int step);
    void installProgramScripts();
    void onRenderProcessTerminated(int status, int exitCode);
    void showRendererGonePage();
    void onLogin(const QUrl &url, class QAuthenticator *authenticator, const QString &proxyHost, bool proxy);
    // ---- certificates and the lock ----
    void onCertificateError(class QWebEngineCertificateError &error);
    bool onCertificateWarningLink(const QUrl &url);
    // Shows the warning in the engine's error document when the failed load is the refused page.
    void showCertificateWarning(const QUrl &failedUrl, const QString &errorName);
    void onMixedContent();
    int currentSecureLock() const;
    CertificateExceptions &certificateExceptions() const;
    // Whether two addresses name the same document (they differ at most in their fragment).
    static bool SameDocument(const QUrl &a, const QUrl &b);
    void onContextMenuRequested(const QPoint &viewPoint);
    bool menuOnItsWay() const;
    void answerLinkQuery();
    void findLinkByScript(const QPoint &viewPoint, std::function<void(const QUrl &)> callback);
    void showContextMenu(const QPoint &viewPoint);
    // ---- lifecycle ----
    void connectLifecycle();
    // A frozen page runs nothing: it wakes before the program asks its document anything.
    void wakeIfFrozen();
    // Runs the task once the page holds its document again (at once unless it was discarded).
    void whenDocumentHere(std::function<void()> task);

    QWebEngineProfile *m_profile;
    bool m_made = false;
    QPointer<QWidget> m_standIn;  // in the view's place until the page is made
    QPointer<QWebEngineView> m_view;
    QPointer<QtEnginePage> m_page;
    // Set before the page was made, for the page.
    QHash<int, bool> m_wantedAttributes;
    std::optional<QString> m_wantedCharset;
    std::optional<bool> m_wantedMuted;
    PageDialogs *m_dialogs = nullptr;  // lives on the view
    QWebChannel m_channel;
    EngineBridge m_bridge;
    DocumentCompletion m_completion;
    QPointer<QObject> m_external;
    QUrl m_argsUrl;  // the address whose arguments m_args holds (the host's last Navigate)
    NavigateArgs m_args;
    QUrl m_pendingScriptUrl;  // a javascript: address waiting for a document to run in
    bool m_busy = false;
    bool m_registerAsBrowser = false;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    int m_secureLock = -1;
    CertificateWarning m_refusedCertificate;  // the top-level error being refused, until its load fails
    CertificateWarning m_certificateWarning;  // the warning the page shows; inactive otherwise
    bool m_mixedContent = false;              // the document asked for insecure content
    bool m_loadFailed = false;                // the document is the engine's error page
    bool m_loadSucceeded = false;             // the document loaded, and it is no error page
    QUrl m_lastMainFrameUrl;                  // the last top-level navigation let through
    MainFrameRequestWatch m_requestWatch;
    bool m_privacyImpacted = false;  // the content filter answered a request of the document
    bool m_documentFromPost = false;
    bool m_fullScreen = false;  // an element of the page fills the screen
    int m_textSize = kDefaultTextSize;
    int m_zoomPercent = 100;
    bool m_cssZoom = false;
    QRect m_lastGeometry;
    QHash<QPair<QUrl, int>, int> m_pendingFeatures;  // (origin, permission) to the engine's feature
    QUrl m_goneUrl;                                  // the address whose renderer ended; empty while the page lives
    bool m_loadingGonePage = false;                  // the internal page about it is being loaded
    // A page's context menu while a gesture may still be drawn: the right button is down
    // (Holding), the page's request came in meanwhile (Arrived), or the button came up first
    // and the request is still on its way (ShowOnArrival, DropOnArrival until it is stale).
    enum class MenuHold { None, Holding, Arrived, ShowOnArrival, DropOnArrival };
    MenuHold m_menuHold = MenuHold::None;
    QPoint m_heldMenuPoint;
    QUrl m_pressLink;  // the link under the last right-button press, as the engine saw it
    bool m_pressLinkKnown = false;
    qint64 m_menuReleasedAt = 0;
    QPointer<QMenu> m_contextMenu;
    struct LinkQuery {
        QPoint point;
        std::function<void(const QUrl &)> callback;
    };
    LinkQuery m_linkQuery;  // a look-up waiting for the engine's word on the press
    QTimer m_linkQueryTimer;
    int m_progress = 0;                          // of the load under way, in percent
    QTimer m_stallWatch;                         // a load started while the engine renews its network service
    bool m_stallRestarted = false;               // that load was started again once already
    QList<std::function<void()>> m_afterWaking;  // tasks waiting for a discarded page's load
};

}  // namespace ondrel
