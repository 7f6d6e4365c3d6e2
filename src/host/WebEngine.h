#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWidget;

namespace ondrel {

// Everything a navigation carries besides its address.
struct NavigateArgs {
    int flags = 0;
    QString target;
    QByteArray postData;
    QString headers;  // "Name: value" lines separated by CR LF
};

struct BeforeNavigateEvent {
    bool topLevel = true;
    QUrl url;
    NavigateArgs args;
    int navigationType = 0;  // the engine's kind: link, typed, form, back/forward, reload, redirect, other
    bool cancel = false;
};

class WebEngine;

struct NewWindowEvent {
    QUrl url;
    QUrl sourceUrl;       // the page that asks
    int destination = 0;  // 0 new tab, 1 new background tab, 2 new window, 3 new dialog
    bool userInitiated = false;
    bool overrideKey = false;  // Ctrl was held when the window was asked for
    QRect geometry;
    WebEngine *openIn = nullptr;  // set by the handler: the engine to load the request into
    bool cancel = false;
};

struct NavigateErrorEvent {
    // The code reported when the page's renderer process ended (crashed or killed).
    static constexpr int kRendererGone = -1000;

    QUrl url;
    int statusCode = 0;  // HTTP status, or the engine's negative network error code
    QString errorText;
    bool cancel = false;
};

// One entry of the page's travel log.
struct TravelEntry {
    QString url;
    QString title;
    bool operator==(const TravelEntry &) const = default;
};

// A LINK element of a document: its attributes as written.
struct LinkElement {
    QString rel;
    QString type;
    QString title;
    QString href;
    bool hasHref = false;
};

// What the host needs to know about a completed document.
struct DocumentSnapshot {
    bool valid = false;
    QString url;
    QString charset;
    QString contentType;
    QList<LinkElement> links;
    bool rawXml = false;  // an XML document shown as it is (tree view or plain text)
    QString xmlText;      // the XML text of its document element
};

// What a page's document asked of one site (its host), besides the document itself: the
// requests that went out and those the content filter answered in its place.
struct SiteRequests {
    QString host;
    int allowed = 0;
    int blocked = 0;
    bool operator==(const SiteRequests &) const = default;
};

// What a find in the page found: the number of matches and which one is active (1 for the
// first, 0 when there are none).
struct FindMatches {
    int count = 0;
    int active = 0;
};

// What a document does that a person would lose if it were put to sleep.
struct PageActivity {
    bool unsentInput = false;   // a form field holds text or a choice not yet sent
    bool playingMedia = false;  // a video or sound plays (or was heard a moment ago)
};

// The page engine as the browser host uses it: one instance per page.
class WebEngine : public QObject {
    Q_OBJECT
public:
    enum ExecCommand {
        CmdSaveAs = 4,
        CmdPrintPreview = 7,
        CmdPageSetup = 8,
        CmdProperties = 10,
        CmdCut = 11,
        CmdCopy = 12,
        CmdPaste = 13,
        CmdSelectAll = 17,
        CmdTextSize = 19,
        CmdOpticalZoom = 63,
    };
    enum CommandState { CommandForward = 1, CommandBack = 2 };
    // The page's security as the lock shows it: the encryption levels 0 to 6, and a page
    // shown after the person chose to continue despite its certificate's error (or the
    // warning about it).
    enum SecureLock { LockUnsecure = 0, LockMixed = 1, LockSecure = 6, LockCertificateError = 7 };

    using ScriptCallback = std::function<void(const QVariant &)>;
    using SnapshotCallback = std::function<void(const DocumentSnapshot &)>;
    using FindCallback = std::function<void(const FindMatches &)>;

    explicit WebEngine(QObject *parent = nullptr) : QObject(parent) {}

    virtual QWidget *widget() const = 0;
    // Whether the engine's page exists. An engine may make its page only when it is first
    // needed (a load, a question about its document); until then widget() is a stand-in, and
    // WidgetReplaced tells when the page's own view takes its place.
    virtual bool PageMade() const { return true; }

    virtual void Navigate(const QUrl &url, const NavigateArgs &args = {}) = 0;
    // Restarts a cancelled navigation with another address and the same arguments.
    virtual void Navigate2(const QUrl &url, const NavigateArgs &args) = 0;
    virtual void Refresh() = 0;
    virtual void Refresh2(int level) = 0;
    virtual void Stop() = 0;
    // Returns the command's output (text size, zoom), or an invalid value when unsupported.
    virtual QVariant ExecWB(int command, int option, const QVariant &in = {}) = 0;

    virtual QString LocationURL() const = 0;
    // Whether the shown document is the answer to a form sent with POST (a reload sends it again).
    virtual bool DocumentFromPost() const { return false; }
    virtual QString LocationName() const = 0;
    virtual bool Busy() const = 0;
    virtual bool HasDocument() const = 0;
    virtual bool RegisterAsBrowser() const = 0;
    virtual void SetRegisterAsBrowser(bool on) = 0;

    // Travel log: back and forward entries, nearest first.
    virtual QList<TravelEntry> BackEntries() const = 0;
    virtual QList<TravelEntry> ForwardEntries() const = 0;
    virtual bool TravelBy(int offset) = 0;
    // Replaces the travel log with back + current + forward and loads the current entry.
    // False when the engine cannot build history; the caller then loads the address alone.
    virtual bool RebuildTravelLog(const QList<TravelEntry> &backNearestFirst, const TravelEntry &current,
                                  const QList<TravelEntry> &forwardNearestFirst) = 0;

    // Document model, reached asynchronously in a script world of the program's own.
    virtual void QueryDocument(SnapshotCallback callback) = 0;
    virtual void RunIsolatedScript(const QString &script, ScriptCallback callback = {}) = 0;
    // Runs a script in the page's own world (a script plug-in); the callback comes once it has
    // run. An engine that runs no page scripts answers at once with nothing.
    virtual void RunPageScript(const QString &script, ScriptCallback callback) {
        (void)script;
        if (callback) callback({});
    }

    // Per-page engine switches (download options end here).
    virtual void SetLoadImages(bool on) = 0;
    virtual void SetScriptsEnabled(bool on) = 0;
    virtual void SetPluginsEnabled(bool on) = 0;
    virtual void SetMediaAutoplay(bool on) = 0;
    virtual void SetBackgroundSound(bool on) = 0;
    virtual void SetDefaultCharset(const QString &charset) = 0;
    // Whether a navigation may move the input focus into the page.
    virtual void SetFocusOnNavigation(bool on) = 0;

    // The object that pages reach through the program's channel ("external").
    virtual void SetExternalObject(QObject *object) = 0;

    // The answer to a permission request (PagePermission as a number) of the given origin.
    virtual void AnswerPermission(const QUrl &origin, int permission, bool allow) { (void)origin, (void)permission, (void)allow; }

    // ---- mouse gestures and buttons ----
    // The address of the link at a point of the view (widget pixels), looked up through the
    // frames of the page's own origin; an empty address when no link is there.
    virtual void LinkAt(const QPoint &viewPoint, std::function<void(const QUrl &)> callback) {
        (void)viewPoint;
        callback(QUrl());
    }
    // The address of the picture at a point of the view (widget pixels); empty when none is there.
    virtual void ImageAt(const QPoint &viewPoint, std::function<void(const QUrl &)> callback) {
        (void)viewPoint;
        callback(QUrl());
    }
    // The right button went down on the page: a context menu the page asks for from now on
    // waits until ReleaseContextMenu decides (a gesture may still be drawn).
    virtual void HoldContextMenu() {}
    // Shows the waiting menu (also when it arrives later), or drops it.
    virtual void ReleaseContextMenu(bool show) { (void)show; }

    // Tells the page that its element no longer fills the screen (as its own exitFullscreen()).
    virtual void ExitFullScreen() {}

    // ---- find in page ----
    // Marks every match of the text in the page and makes the next one (the previous one when
    // backward) active, scrolled into view; the same text again steps on, wrapping at the end.
    // The answer comes later; an engine that cannot find answers no matches.
    virtual void FindText(const QString &text, bool backward, FindCallback done) {
        (void)text, (void)backward;
        if (done) done({});
    }
    // Takes the marks of the find away.
    virtual void StopFinding() {}
    // The error of the page's certificate (the engine's negative error code): the one its
    // warning shows, or the one the person chose to continue past; 0 when there is none.
    virtual int CertificateErrorShown() const { return 0; }
    // The requests of the page's document by site, in the order the sites were first asked.
    virtual QList<SiteRequests> RequestsBySite() const { return {}; }

    // ---- saving ----
    // How a document is written: its HTML alone, the HTML with its parts in a folder beside
    // it, one MHTML archive, or its text.
    enum class SaveFormat { HtmlOnly, Complete, SingleFile, Text };
    using SaveCallback = std::function<void(bool saved)>;
    // Writes the document to the path, which must not exist; the answer comes later, true once
    // the file is complete. An engine without documents saves nothing.
    virtual void SaveDocument(const QString &path, SaveFormat format, SaveCallback done) {
        (void)path, (void)format;
        if (done) done(false);
    }
    // Writes what the engine holds for the address (its cache first, else the network) to the
    // path, which must not exist; the answer as for SaveDocument.
    virtual void SaveResource(const QUrl &url, const QString &path, SaveCallback done) {
        (void)url, (void)path;
        if (done) done(false);
    }

    // ---- the page's lifecycle ----
    // Awake (running), frozen (kept in memory with its tasks stopped) or discarded (its
    // document let go; shown again, it loads anew in place with its history).
    enum class Lifecycle { Awake = 0, Frozen = 1, Discarded = 2 };
    using ActivityCallback = std::function<void(const PageActivity &)>;
    virtual Lifecycle LifecycleState() const { return Lifecycle::Awake; }
    // The deepest state the engine lets the page take now: awake while it is shown, loading,
    // heard or capturing; frozen at most after form input or for a PDF document.
    virtual Lifecycle LifecycleLimit() const { return Lifecycle::Awake; }
    // Puts the page in the state; false when the engine does not allow it now. Waking is
    // always allowed; a page that is shown wakes by itself.
    virtual bool SetLifecycleState(Lifecycle state) { return state == Lifecycle::Awake; }
    // Whether the page is shown to the person (its view is visible).
    virtual bool Shown() const { return true; }
    // Whether the page's question waits on the engine's own path: the engine then runs no
    // other work (no page loads) until the person answers it.
    virtual bool HoldsEngineForQuestion() const { return false; }
    // Asks an awake document what sleeping would lose; an engine that cannot tell answers
    // that it would lose both.
    virtual void QueryActivity(ActivityCallback done) {
        if (done) done({true, true});
    }

    // Asks the page's owner for a new window showing the address, as for a link the person
    // opened (destination as in NewWindowEvent); true when a page took it and loads it.
    bool OpenInNewWindow(const QUrl &url, int destination) {
        NewWindowEvent event;
        event.url = url;
        event.sourceUrl = QUrl(LocationURL());
        event.destination = destination;
        event.userInitiated = true;
        emit NewWindow3(&event);
        if (event.cancel || !event.openIn) return false;
        event.openIn->Navigate(url);
        return true;
    }

Q_SIGNALS:
    void BeforeNavigate2(ondrel::BeforeNavigateEvent *event);
    void NewWindow3(ondrel::NewWindowEvent *event);
    void NavigateComplete2(const QString &url);
    void DocumentComplete(bool topLevel, const QString &url);
    void NavigateError(ondrel::NavigateErrorEvent *event);
    void TitleChange(const QString &title);
    void StatusTextChange(const QString &text);
    void ProgressChange(int progress, int maximum);
    void CommandStateChange(int command, bool enabled);
    void DownloadBegin();
    void DownloadComplete();
    void SetSecureLockIcon(int state);
    void PrivacyImpactedStateChange(bool impacted);
    void WindowClosing(bool isChildWindow, bool *cancel);
    void WindowSetLeft(int left);
    void WindowSetTop(int top);
    void WindowSetWidth(int width);
    void WindowSetHeight(int height);
    // A script of the top-level document moved or resized its window (window.moveTo, moveBy,
    // resizeTo, resizeBy), with the numbers it gave.
    void WindowMoveTo(int left, int top);
    void WindowMoveBy(int dx, int dy);
    void WindowResizeTo(int width, int height);
    void WindowResizeBy(int dx, int dy);
    void ScriptError(const QString &message, int line, const QString &source);
    // A site asks for location, notifications, camera, microphone or the screen (PagePermission).
    void PermissionRequested(const QUrl &origin, int permission);
    // The context menu of an image is about to show; a handler that takes it sets handled.
    void ImageContextMenu(const QUrl &imageUrl, bool *handled);
    // An element of the page asks to fill the screen (on), or leaves it; a handler that shows
    // the page alone on the screen sets accept. Leaving is always accepted.
    void FullScreenRequested(bool on, bool *accept);
    // The page took another lifecycle state (Lifecycle as a number).
    void LifecycleChanged(int state);
    // The page was shown or hidden.
    void ShownChanged(bool shown);
    // The page was made: its view takes the place of the stand-in, which goes.
    void WidgetReplaced(QWidget *standIn, QWidget *view);
};

}  // namespace ondrel
