#include "QtWebEngine.h"

#include "ExternalObject.h"
#include "ExternalScheme.h"

#include "DocumentCompletion.h"
#include "EngineProfile.h"
#include "EngineScripts.h"
#include "PageDialogs.h"
#include "Permissions.h"
#include "common/BrowserEnums.h"
#include "common/StartupTrace.h"
#include "i18n/Messages.h"
#include "platform/RegularFile.h"

#include <QAction>
#include <QAuthenticator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QPalette>
#include <QPrinter>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFindTextResult>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <atomic>

namespace ondrel {

namespace {

// The engine's destinations in the program's numbering (the two orders differ).
NewWindowDestination destinationOf(QWebEngineNewWindowRequest::DestinationType type) {
    // Each of the engine's four destinations has its own case.
    switch (type) {
    case QWebEngineNewWindowRequest::InNewTab:
        return NewWindowDestination::Tab;
    case QWebEngineNewWindowRequest::InNewBackgroundTab:
        return NewWindowDestination::BackgroundTab;
    case QWebEngineNewWindowRequest::InNewWindow:
        return NewWindowDestination::Window;
    case QWebEngineNewWindowRequest::InNewDialog:
        return NewWindowDestination::Dialog;
    }
    // A value outside the four cases opens as a tab.
    return NewWindowDestination::Tab;
}

// Indexed by the text size step, 0 to 4, that applyTextSize clamps to: step 2 gives a default font
// of 16 and a fixed font of 13.
const int kFontSizes[] = {12, 14, 16, 20, 24};
const int kFixedFontSizes[] = {10, 12, 13, 16, 20};
// Zoom factors inside this range go to the engine's own zoom; outside it, applyZoom zooms the
// document body with CSS.
constexpr qreal kEngineMinZoom = 0.25;
constexpr qreal kEngineMaxZoom = 5.0;
// A load with no answer this long after its start, right after the cache was cleared, stalled.
constexpr int kStallMs = 3000;
// The progress the engine reports for a load before any answer arrived.
constexpr int kNoAnswerProgress = 10;

// The channel's own script, then the program's use of it.
QString programScriptSource() {
    // If the resource cannot be opened, the source stays empty and only the program's own script
    // follows.
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    if (channelJs.open(QIODevice::ReadOnly)) source = QString::fromUtf8(channelJs.readAll());
    return source + QLatin1Char('\n') + EngineScript(u"program-world");
}

// Post data turns the request into a POST; the headers arrive as one string of CRLF-separated
// lines.
QWebEngineHttpRequest requestFor(const QUrl &url, const NavigateArgs &args) {
    QWebEngineHttpRequest request(url);
    if (!args.postData.isEmpty()) {
        request.setMethod(QWebEngineHttpRequest::Post);
        request.setPostData(args.postData);
    }
    // "Accept: text/html\r\nX-A: 1" sets two headers with trimmed names and values. A line with no
    // colon, or one that starts with a colon, is skipped because the colon must come after at
    // least one character.
    for (const QString &line : args.headers.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0) request.setHeader(line.left(colon).trimmed().toLatin1(), line.mid(colon + 1).trimmed().toUtf8());
    }
    return request;
}

// Every inserted text is HTML-escaped. The reload link's href is the gone address fully encoded,
// so following it navigates back to that address.
QString rendererGoneHtml(const QUrl &address) {
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
               "<body style=\"font-family:sans-serif;margin:3em\"><h1 id=\"title\">%1</h1>"
               "<p id=\"text\">%2</p><p id=\"address\">%3</p>"
               "<p><a id=\"reload\" href=\"%4\" style=\"padding:.4em 1.2em;border:1px solid #888;"
               "border-radius:3px;text-decoration:none;color:inherit\">%5</a></p></body></html>")
        .arg(Msg("CKR_PageGoneTitle").toHtmlEscaped(), Msg("CKR_PageGoneText").toHtmlEscaped(),
             address.toDisplayString().toHtmlEscaped(), address.toString(QUrl::FullyEncoded).toHtmlEscaped(),
             Msg("CKR_PageGoneReload").toHtmlEscaped());
}

// s_live counts engines that exist; s_made counts those that have made their page. Both are atomic
// so they can be read from any thread.
std::atomic<int> s_live{0};
std::atomic<int> s_made{0};

}  // namespace

int QtWebEngine::LiveCount() { return s_live.load(); }

// A null profile means the program's shared profile.
QtWebEngine::QtWebEngine(QWebEngineProfile *profile, QObject *parent)
    : WebEngine(parent), m_profile(profile ? profile : EngineProfile::SharedProfile()), m_bridge(this) {
    // Decremented in the destructor, so LiveCount reports the engines that exist right now.
    ++s_live;
    // Until the page is needed, a plain widget holds its place: an engine page and its view
    // cost milliseconds and megabytes, and a restored session's pages wait until shown.
    m_standIn = new QWidget;
    m_standIn->setObjectName(QStringLiteral("pageStandIn"));
    m_standIn->setFocusPolicy(Qt::StrongFocus);
    m_standIn->setAutoFillBackground(true);
    QPalette blank = m_standIn->palette();
    blank.setColor(QPalette::Window, Qt::white);
    m_standIn->setPalette(blank);
    // Each main-frame request resets the mixed-content flag. If privacy had been reported as
    // impacted, it reports false once. The signal is queued, so it is emitted from the event loop
    // and not inside the interceptor's call.
    m_requestWatch.mainFrameRequested = [this] {
        m_mixedContent = false;
        if (std::exchange(m_privacyImpacted, false))
            QMetaObject::invokeMethod(
                this, [this] { emit PrivacyImpactedStateChange(false); }, Qt::QueuedConnection);
    };
    // std::exchange returns the old value, so only the first blocked request after a reset reports
    // true.
    m_requestWatch.requestBlocked = [this] {
        if (!std::exchange(m_privacyImpacted, true))
            QMetaObject::invokeMethod(
                this, [this] { emit PrivacyImpactedStateChange(true); }, Qt::QueuedConnection);
    };
    // Registered before any page exists; makePage attaches the channel to the page in the program
    // world.
    m_channel.registerObject(QStringLiteral("ondrelBridge"), &m_bridge);
    // The completion tracker's frame and top-level signals become DocumentComplete, with true only
    // for the top document.
    connect(&m_completion, &DocumentCompletion::frameComplete, this,
            [this](const QString &url) { emit DocumentComplete(false, url); });
    connect(&m_completion, &DocumentCompletion::topComplete, this, [this](const QString &url) {
        qCDebug(lcTrace) << "document complete" << url;
        emit DocumentComplete(true, url);
    });
    // The schemes go onto the profile when the engine is built, before any page of this engine is
    // made.
    PageDialogScheme::InstallOn(m_profile);
    ExternalScheme::InstallOn(m_profile);
    // Started by onLoadStarted and stopped by onLoadFinished; it fires only if a load outlives
    // kStallMs.
    m_stallWatch.setSingleShot(true);
    connect(&m_stallWatch, &QTimer::timeout, this, &QtWebEngine::restartStalledLoad);
    // When this fires with a query still pending, the query is taken out of m_linkQuery and
    // answered by a script that asks the document.
    m_linkQueryTimer.setSingleShot(true);
    connect(&m_linkQueryTimer, &QTimer::timeout, this, [this] {
        // The page kept its menu to itself: its document is asked instead.
        LinkQuery query = std::exchange(m_linkQuery, {});
        // Because std::exchange empties the pending query, a later timeout with nothing pending
        // does nothing.
        if (query.callback) findLinkByScript(query.point, std::move(query.callback));
    });
}

int QtWebEngine::MadeCount() { return s_made.load(); }

// The page is made at most once; every later call returns the same page.
QtEnginePage *QtWebEngine::livePage() {
    if (!m_made) makePage();
    return m_page;
}

void QtWebEngine::makePage() {
    qCDebug(lcTrace) << "engine page make";
    // m_made tells widget() to return the view from now on, and tells the destructor to decrement
    // s_made.
    m_made = true;
    ++s_made;
    m_view = new QWebEngineView;
    m_page = new QtEnginePage(m_profile, this, m_view);
    m_view->setPage(m_page);
    m_page->setUrlRequestInterceptor(&m_requestWatch);
    // The result is kept in a static, so only the first page made in the process runs the probe.
    HistoryStreamingAvailable();  // measured on an untouched page
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    m_page->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    // The channel lives in the program world, so the bridge is reached from the program's scripts
    // and not from the page's own.
    m_page->setWebChannel(&m_channel, kProgramWorld);
    m_dialogs = new PageDialogs(m_view);
    installProgramScripts();
    installExternalScript();
    applyWantedSettings();
    connectLifecycle();
    connectPage();
    takeStandInPlace();
    qCDebug(lcTrace) << "engine page made";
}

// What was set before the page existed goes to the page now.
void QtWebEngine::applyWantedSettings() {
    // Attributes are applied, then cleared. Charset and mute are taken out of their optionals, so
    // later calls go straight to the page. Text size and zoom stay in their members because they
    // remain the engine's current state.
    QWebEngineSettings *settings = m_page->settings();
    for (auto it = m_wantedAttributes.cbegin(); it != m_wantedAttributes.cend(); ++it)
        settings->setAttribute(QWebEngineSettings::WebAttribute(it.key()), it.value());
    m_wantedAttributes.clear();
    if (m_wantedCharset) settings->setDefaultTextEncoding(*std::exchange(m_wantedCharset, std::nullopt));
    if (m_wantedMuted) m_page->setAudioMuted(*std::exchange(m_wantedMuted, std::nullopt));
    // Only values that differ from the defaults need to reach the page.
    if (m_textSize != kDefaultTextSize) applyTextSize(m_textSize);
    if (m_zoomPercent != 100) applyZoom(m_zoomPercent);
}

// The page's view takes the stand-in's place (its layout slot, the focus proxy, its
// visibility and the input focus); the stand-in goes.
void QtWebEngine::takeStandInPlace() {
    // m_standIn may already be gone; then there is nothing to replace.
    QWidget *standIn = m_standIn.data();
    if (!standIn) return;
    QWidget *home = standIn->parentWidget();
    if (home) {
        QLayout *layout = home->layout();
        if (!layout || !layout->replaceWidget(standIn, m_view)) {
            m_view->setParent(home);
            m_view->setGeometry(standIn->geometry());
        }
        if (home->focusProxy() == standIn) home->setFocusProxy(m_view);
        m_view->setVisible(!standIn->isHidden());
    } else {
        m_view->setGeometry(standIn->geometry());
        m_view->setVisible(standIn->isVisible());
    }
    // Focus is read before hide, because hiding the focused widget moves the focus away.
    const bool hadFocus = standIn->hasFocus();
    standIn->hide();
    if (hadFocus) m_view->setFocus();
    emit WidgetReplaced(standIn, m_view);
    standIn->deleteLater();
}

void QtWebEngine::connectPage() {
    QWebEnginePage *p = m_page;
    connect(p, &QWebEnginePage::loadStarted, this, &QtWebEngine::onLoadStarted);
    // The latest progress is kept for restartStalledLoad, which judges by it whether any answer
    // arrived.
    connect(p, &QWebEnginePage::loadProgress, this, [this](int progress) {
        m_progress = progress;
        emit ProgressChange(progress, 100);
    });
    connect(p, &QWebEnginePage::loadFinished, this, &QtWebEngine::onLoadFinished);
    connect(p, &QWebEnginePage::loadingChanged, this, &QtWebEngine::onLoadingChanged);
    connect(p, &QWebEnginePage::titleChanged, this, &QtWebEngine::TitleChange);
    connect(p, &QWebEnginePage::linkHovered, this, &QtWebEngine::StatusTextChange);
    connect(p, &QWebEnginePage::urlChanged, this, &QtWebEngine::onUrlChanged);
    connect(p, &QWebEnginePage::geometryChangeRequested, this, &QtWebEngine::onGeometryRequest);
    connect(p, &QWebEnginePage::windowCloseRequested, this, &QtWebEngine::onCloseRequest);
    connect(p, &QWebEnginePage::newWindowRequested, this, &QtWebEngine::onNewWindow);
    connect(p, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *authenticator) { onLogin(url, authenticator, QString(), false); });
    connect(p, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *authenticator, const QString &proxyHost) {
                onLogin(url, authenticator, proxyHost, true);
            });
    // Only these engine features map to a program permission; the user is asked about each of
    // them.
    connect(p, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, QWebEnginePage::Feature feature) {
        PagePermission permission = PagePermission::Unknown;
        switch (feature) {
        case QWebEnginePage::Geolocation:
            permission = PagePermission::Location;
            break;
        case QWebEnginePage::Notifications:
            permission = PagePermission::Notifications;
            break;
        case QWebEnginePage::MediaVideoCapture:
            permission = PagePermission::Camera;
            break;
        case QWebEnginePage::MediaAudioCapture:
            permission = PagePermission::Microphone;
            break;
        case QWebEnginePage::MediaAudioVideoCapture:
            permission = PagePermission::CameraAndMicrophone;
            break;
        case QWebEnginePage::DesktopVideoCapture:
        case QWebEnginePage::DesktopAudioVideoCapture:
            permission = PagePermission::ScreenSharing;
            break;
        default:
            break;
        }
        if (permission == PagePermission::Unknown) {  // nothing else is granted
            m_page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            return;
        }
        // The pending map is keyed by origin and program permission and holds the engine feature,
        // which AnswerPermission needs to answer. A repeated request for the same pair replaces
        // the earlier one.
        m_pendingFeatures.insert({origin, int(permission)}, int(feature));
        emit PermissionRequested(origin, int(permission));
    });
    connect(p, &QWebEnginePage::certificateError, this, [this](QWebEngineCertificateError error) { onCertificateError(error); });
    connect(p, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                onRenderProcessTerminated(int(status), exitCode);
            });
    // The page's menu is shown by the program, so that a gesture drawn with the right button
    // can keep it from opening.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &QtWebEngine::onContextMenuRequested);
    connect(p, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
        // Leaving full screen is accepted unless a handler objects; entering needs a handler to
        // set accept to true.
        bool accept = !request.toggleOn();
        emit FullScreenRequested(request.toggleOn(), &accept);
        // m_fullScreen changes only on an accepted request, and ExitFullScreen acts only while it
        // is set.
        if (accept) m_fullScreen = request.toggleOn();
        if (accept) request.accept();
        else request.reject();
    });
    // The Back and Forward actions change state with the history; updateCommandState passes on
    // only actual changes.
    connect(p->action(QWebEnginePage::Back), &QAction::changed, this, &QtWebEngine::updateCommandState);
    connect(p->action(QWebEnginePage::Forward), &QAction::changed, this, &QtWebEngine::updateCommandState);
}

QtWebEngine::~QtWebEngine() {
    // The page goes with its view, before the channel and the bridge it refers to; a page
    // that waits for a dialog's answer goes once the wait is over.
    if (m_page) {
        // The page is detached from the channel before the channel member is destroyed.
        m_page->setWebChannel(nullptr, kProgramWorld);
        m_page->abandonWhileWaiting();
    }
    delete m_view;
    delete m_standIn;
    // s_made drops only for an engine that actually made its page, matching the increment in
    // makePage.
    if (m_made) --s_made;
    --s_live;
}

// Four scripts are always inserted, and a fifth when the dialog scheme is registered. All run at
// document creation, so they run before the document's own scripts.
void QtWebEngine::installProgramScripts() {
    QWebEngineScript script;
    script.setName(QStringLiteral("ondrel-program"));
    script.setSourceCode(programScriptSource());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(kProgramWorld);
    // The channel script and the program's script run in the top frame only; the completion and
    // status scripts below run in every frame.
    script.setRunsOnSubFrames(false);
    m_page->scripts().insert(script);
    QWebEngineScript frames;
    frames.setName(QStringLiteral("ondrel-frames"));
    frames.setSourceCode(m_completion.ProgramWorldScript());
    frames.setInjectionPoint(QWebEngineScript::DocumentCreation);
    frames.setWorldId(kProgramWorld);
    frames.setRunsOnSubFrames(true);
    m_page->scripts().insert(frames);
    QWebEngineScript status;
    status.setName(QStringLiteral("ondrel-status"));
    status.setSourceCode(DocumentCompletion::PageWorldScript());
    status.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The status script runs in the page's main world, where it can see the document's own
    // scripts.
    status.setWorldId(QWebEngineScript::MainWorld);
    status.setRunsOnSubFrames(true);
    m_page->scripts().insert(status);
    QWebEngineScript placement;
    placement.setName(QStringLiteral("ondrel-window-placement"));
    placement.setSourceCode(EngineScript(u"window-placement"));
    placement.setInjectionPoint(QWebEngineScript::DocumentCreation);
    placement.setWorldId(QWebEngineScript::MainWorld);
    placement.setRunsOnSubFrames(false);
    m_page->scripts().insert(placement);
    // The dialogs script exists only when the dialog scheme was registered. Enrol ties it to this
    // page's dialogs object.
    if (PageDialogScheme::IsRegistered()) {
        QWebEngineScript dialogs;
        dialogs.setName(QStringLiteral("ondrel-dialogs"));
        dialogs.setSourceCode(PageDialogScheme::PageScript(PageDialogScheme::Enrol(m_dialogs)));
        dialogs.setInjectionPoint(QWebEngineScript::DocumentCreation);
        dialogs.setWorldId(QWebEngineScript::MainWorld);
        dialogs.setRunsOnSubFrames(true);
        m_page->scripts().insert(dialogs);
    }
}

QWidget *QtWebEngine::widget() const { return m_made ? static_cast<QWidget *>(m_view) : m_standIn.data(); }

// Although const, page() and view() make the page when it does not exist yet.
QWebEnginePage *QtWebEngine::page() const { return const_cast<QtWebEngine *>(this)->livePage(); }

QWebEngineView *QtWebEngine::view() const {
    const_cast<QtWebEngine *>(this)->livePage();
    return m_view;
}

void QtWebEngine::Navigate(const QUrl &url, const NavigateArgs &args) {
    // The page is made first, since loading needs it.
    livePage();
    if (url.scheme() == u"javascript" && m_page->url().isEmpty() && PageDialogScheme::IsRegistered()) {
        // A new page's first, empty document does not run the program's scripts, so its
        // dialogs would hold the whole engine: the address runs in a blank document instead.
        m_pendingScriptUrl = url;
        m_page->load(QUrl(QStringLiteral("about:blank")));
        return;
    }
    // The address and arguments are remembered so that onAcceptNavigation attaches the arguments
    // to the BeforeNavigate2 event of this same address.
    m_argsUrl = url;
    m_args = args;
    // With no post data and no headers, the address is loaded directly; otherwise a built request
    // carries them.
    if (args.postData.isEmpty() && args.headers.isEmpty()) m_page->load(url);
    else m_page->load(requestFor(url, args));
}

// The address and arguments are captured by value, so they outlive the caller's copies.
void QtWebEngine::Navigate2(const QUrl &url, const NavigateArgs &args) {
    // Deferred: the cancelled navigation's callback is still on the stack.
    QTimer::singleShot(0, this, [this, url, args] { Navigate(url, args); });
}

void QtWebEngine::Refresh() {
    // After the renderer ended, a reload would only reload the internal page, so the gone address
    // is loaded again instead.
    if (!m_made) return;  // nothing was loaded to load again
    if (!m_goneUrl.isEmpty()) Navigate(m_goneUrl);
    else m_page->triggerAction(QWebEnginePage::Reload);
}

// Level 3 and above bypasses the cache; level 1, for example, is a plain reload.
void QtWebEngine::Refresh2(int level) {
    if (!m_made) return;
    if (!m_goneUrl.isEmpty()) return Navigate(m_goneUrl);
    m_page->triggerAction(level >= 3 ? QWebEnginePage::ReloadAndBypassCache : QWebEnginePage::Reload);
}

// True while the page waits for the answer to one of its dialogs.
bool QtWebEngine::HoldsEngineForQuestion() const { return m_page && m_page->waitingForAnswer(); }

void QtWebEngine::Stop() {
    if (m_page) m_page->triggerAction(QWebEnginePage::Stop);
}

QVariant QtWebEngine::ExecWB(int command, int, const QVariant &in) {
    // Without a page there is no document to edit or save; sizes are kept for the page.
    const bool onDocument =
        command != CmdPrintPreview && command != CmdPageSetup && command != CmdTextSize && command != CmdOpticalZoom;
    // Returns false, wrapped in a QVariant, for document commands with no page.
    if (onDocument && !m_page) return false;
    switch (command) {
    case CmdSaveAs:
        m_page->triggerAction(QWebEnginePage::SavePage);
        return true;
    case CmdPrintPreview:
        ShowPrintPreview();
        return true;
    case CmdPageSetup:
        ShowPageSetup();
        return true;
    case CmdCut:
        m_page->triggerAction(QWebEnginePage::Cut);
        return true;
    case CmdCopy:
        m_page->triggerAction(QWebEnginePage::Copy);
        return true;
    case CmdPaste:
        m_page->triggerAction(QWebEnginePage::Paste);
        return true;
    case CmdSelectAll:
        m_page->triggerAction(QWebEnginePage::SelectAll);
        return true;
    case CmdTextSize:
        // An invalid input only queries the value. Without a page, the step is stored and applied
        // when the page is made.
        if (in.isValid()) applyTextSize(in.toInt());
        return m_textSize;
    case CmdOpticalZoom:
        if (in.isValid()) applyZoom(in.toInt());
        return m_zoomPercent;
    default:
        return {};  // properties: the engine has no such dialog
    }
}

// The percent is stored even without a page; applyWantedSettings and onLoadFinished apply it
// later. At 150 the factor 1.5 goes to the engine. At 20 the factor 0.2 is below 0.25, so the
// engine stays at 1.0 and the body gets zoom 0.2; 600 likewise gives a body zoom of 6.
void QtWebEngine::applyZoom(int percent) {
    m_zoomPercent = percent;
    if (!m_page) return;
    const qreal factor = percent / 100.0;
    if (factor >= kEngineMinZoom && factor <= kEngineMaxZoom) {
        m_page->setZoomFactor(factor);
        // Coming back into range removes the body zoom that an earlier out-of-range value set.
        if (m_cssZoom) RunIsolatedScript(QStringLiteral("if (document.body) document.body.style.zoom = '';"));
        m_cssZoom = false;
        return;
    }
    // Beyond the engine's own range the document body is zoomed instead.
    m_page->setZoomFactor(1.0);
    m_cssZoom = true;
    RunIsolatedScript(QStringLiteral("if (document.body) document.body.style.zoom = '%1';").arg(factor));
}

void QtWebEngine::applyTextSize(int step) {
    // The step is clamped to 0–4: 7 becomes 4, which gives fonts of 24 and 20.
    m_textSize = qBound(0, step, 4);
    if (!m_page) return;
    QWebEngineSettings *s = m_page->settings();
    s->setFontSize(QWebEngineSettings::DefaultFontSize, kFontSizes[m_textSize]);
    s->setFontSize(QWebEngineSettings::DefaultFixedFontSize, kFixedFontSizes[m_textSize]);
}

QString QtWebEngine::LocationURL() const {
    if (!m_page) return QString();
    // While the gone page is shown, its own data: address never appears as the location.
    if (!m_goneUrl.isEmpty()) return m_goneUrl.toString();
    // Right after a history stream-in the history knows the address before the page does.
    const QWebEngineHistoryItem current = m_page->history()->currentItem();
    if (current.isValid() && !current.url().isEmpty()) return current.url().toString();
    return m_page->url().toString();
}

QString QtWebEngine::LocationName() const { return m_page ? m_page->title() : QString(); }

// A page counts as having a document only when its address is not empty.
bool QtWebEngine::HasDocument() const { return m_page && !m_page->url().isEmpty(); }

// The callback always comes later from the event loop, even when there is no document. The
// snapshot script returns a map whose XML may be only a first part, along with the XML's full
// length.
void QtWebEngine::QueryDocument(SnapshotCallback callback) {
    if (!m_page || m_page->lifecycleState() == QWebEnginePage::LifecycleState::Discarded) {
        // No document is there to ask.
        QMetaObject::invokeMethod(
            this, [callback] { callback({}); }, Qt::QueuedConnection);
        return;
    }
    wakeIfFrozen();
    // The page is held through a QPointer, so the later XML parts can tell whether the page was
    // deleted meanwhile.
    QPointer<QWebEnginePage> page(m_page);
    m_page->runJavaScript(EngineScript(u"document-snapshot"), kProgramWorld, [page, callback](const QVariant &result) {
        auto read = std::make_shared<SnapshotReading>();
        read->callback = callback;
        const QVariantMap map = result.toMap();
        // An empty map leaves the snapshot not valid; it still goes through readSnapshotXml, which
        // hands it to the callback.
        if (!map.isEmpty()) {
            DocumentSnapshot &snapshot = read->snapshot;
            snapshot.valid = true;
            snapshot.url = map.value(QStringLiteral("url")).toString();
            snapshot.charset = map.value(QStringLiteral("charset")).toString();
            snapshot.contentType = map.value(QStringLiteral("contentType")).toString();
            snapshot.rawXml = map.value(QStringLiteral("rawXml")).toBool();
            snapshot.xmlText = map.value(QStringLiteral("xml")).toString();
            for (const QVariant &v : map.value(QStringLiteral("links")).toList()) {
                const QVariantMap l = v.toMap();
                snapshot.links.append({l.value(QStringLiteral("rel")).toString(), l.value(QStringLiteral("type")).toString(),
                                       l.value(QStringLiteral("title")).toString(), l.value(QStringLiteral("href")).toString(),
                                       l.value(QStringLiteral("hasHref")).toBool()});
            }
            read->xmlLength = map.value(QStringLiteral("xmlLength")).toLongLong();
        }
        readSnapshotXml(page, std::move(read));
    });
}

// A big feed's XML comes in parts, one answer each: the engine turns every answer into the
// program's values on this thread, and ten megabytes at once held it up for a frame or more.
// A part that does not come (the document was left meanwhile) leaves the snapshot without XML.
void QtWebEngine::readSnapshotXml(QPointer<QWebEnginePage> page, std::shared_ptr<SnapshotReading> read) {
    // Each request asks for the next 262144 characters, starting at the length already read. With
    // xmlLength 600000 and nothing read yet, the requests start at 0, 262144 and 524288; the last
    // returns 75712 characters, the lengths then match, and the callback runs.
    constexpr qsizetype kPart = 262144;
    DocumentSnapshot &snapshot = read->snapshot;
    if (snapshot.xmlText.size() >= read->xmlLength) {
        // The page-side copy is deleted only when there was XML to read.
        if (read->xmlLength > 0 && page) page->runJavaScript(QStringLiteral("delete window.__ondrelSnapshotXml;"), kProgramWorld);
        read->callback(snapshot);
        return;
    }
    // A deleted page drops the XML, and the snapshot goes out without it.
    if (!page) {
        snapshot.rawXml = false;
        snapshot.xmlText.clear();
        read->callback(snapshot);
        return;
    }
    // The page returns null when its stored XML no longer has the expected length, for example
    // after the document changed.
    const QString part = QStringLiteral(
                             "(function(x) { return typeof x === 'string' && x.length === %1 ? x.substr(%2, %3) : null; })"
                             "(window.__ondrelSnapshotXml)")
                             .arg(read->xmlLength)
                             .arg(snapshot.xmlText.size())
                             .arg(kPart);
    page->runJavaScript(part, kProgramWorld, [page, read](const QVariant &result) {
        // A non-string or empty answer ends the reading: xmlLength 0 makes the next call finish at
        // once, without XML.
        if (result.typeId() != QMetaType::QString || result.toString().isEmpty()) {
            read->xmlLength = 0;
            read->snapshot.rawXml = false;
            read->snapshot.xmlText.clear();
        } else {
            read->snapshot.xmlText += result.toString();
        }
        readSnapshotXml(page, read);
    });
}

// Runs in the program world. Without a page, or with a discarded page, the callback gets an empty
// value later from the event loop. A frozen page is woken first.
void QtWebEngine::RunIsolatedScript(const QString &script, ScriptCallback callback) {
    if (!m_page || m_page->lifecycleState() == QWebEnginePage::LifecycleState::Discarded) {
        if (callback)
            QMetaObject::invokeMethod(
                this, [callback] { callback({}); }, Qt::QueuedConnection);
        return;
    }
    wakeIfFrozen();
    if (callback) m_page->runJavaScript(script, kProgramWorld, callback);
    else m_page->runJavaScript(script, kProgramWorld);
}

// Before the page exists, each attribute's last value is kept and later passed on by
// applyWantedSettings.
void QtWebEngine::setAttribute(int attribute, bool on) {
    if (!m_page) {
        m_wantedAttributes.insert(attribute, on);
        return;
    }
    // Asked of every page at every page switch: only a change goes out to the page's renderer.
    QWebEngineSettings *settings = m_page->settings();
    const auto engineAttribute = QWebEngineSettings::WebAttribute(attribute);
    if (settings->testAttribute(engineAttribute) != on) settings->setAttribute(engineAttribute, on);
}

void QtWebEngine::SetLoadImages(bool on) { setAttribute(QWebEngineSettings::AutoLoadImages, on); }

void QtWebEngine::SetScriptsEnabled(bool on) { setAttribute(QWebEngineSettings::JavascriptEnabled, on); }

void QtWebEngine::SetFocusOnNavigation(bool on) { setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, on); }

void QtWebEngine::SetPluginsEnabled(bool on) { setAttribute(QWebEngineSettings::PluginsEnabled, on); }

// Inverted: allowing autoplay means playback needs no user gesture.
void QtWebEngine::SetMediaAutoplay(bool on) { setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, !on); }

// Muting is the opposite of background sound; it is stored until the page exists.
void QtWebEngine::SetBackgroundSound(bool on) {
    if (m_page) m_page->setAudioMuted(!on);
    else m_wantedMuted = !on;
}

void QtWebEngine::SetDefaultCharset(const QString &charset) {
    if (m_page) m_page->settings()->setDefaultTextEncoding(charset);
    else m_wantedCharset = charset;
}

// The previous object leaves the channel, and the new one is registered there as "external". A
// null object only removes the old one.
void QtWebEngine::SetExternalObject(QObject *object) {
    if (m_external) m_channel.deregisterObject(m_external);
    m_external = object;
    if (object) m_channel.registerObject(QStringLiteral("external"), object);
    installExternalScript();
}

void QtWebEngine::installExternalScript() {
    if (!m_page) return;
    // The page's own world gets the object as "external", answering synchronously.
    const QString name = QStringLiteral("ondrel-external");
    // Any earlier script with this name is removed first, so repeated calls leave at most one.
    for (const QWebEngineScript &old : m_page->scripts().find(name)) m_page->scripts().remove(old);
    auto *external = qobject_cast<ExternalObject *>(m_external.data());
    // Only an ExternalObject, with its scheme registered, gets the synchronous main-world script;
    // other objects are reachable only through the channel.
    if (!external || !ExternalScheme::IsRegistered()) return;
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(ExternalScheme::PageScript(ExternalScheme::Enrol(external)));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    m_page->scripts().insert(script);
}

// Unlike RunIsolatedScript, this runs in the page's main world. Without a page it answers the
// callback at once, not from the event loop.
void QtWebEngine::RunPageScript(const QString &script, ScriptCallback callback) {
    if (!m_page) {
        // No document to run in: answered as an engine that runs no page scripts.
        if (callback) callback({});
        return;
    }
    if (callback) m_page->runJavaScript(script, QWebEngineScript::MainWorld, callback);
    else m_page->runJavaScript(script, QWebEngineScript::MainWorld);
}

bool QtWebEngine::onAcceptNavigation(const QUrl &url, int type, bool isMainFrame) {
    // The internal page about a page whose renderer ended is the program's, not a navigation of the page.
    if (!m_goneUrl.isEmpty() && m_loadingGonePage && isMainFrame && url.scheme() == u"data") return true;
    if (isMainFrame && onCertificateWarningLink(url)) return false;
    BeforeNavigateEvent event;
    event.topLevel = isMainFrame;
    event.url = url;
    event.navigationType = type;
    // The arguments go only with a main-frame navigation to the address Navigate remembered. They
    // are cleared after every main-frame check, so they are never reused.
    if (isMainFrame && url == m_argsUrl) event.args = m_args;
    emit BeforeNavigate2(&event);
    if (isMainFrame) {
        m_argsUrl.clear();
        m_args = {};
        // An accepted main-frame navigation ends the gone-page state and the certificate warning,
        // and records the address.
        if (!event.cancel) {
            m_goneUrl.clear();
            m_loadingGonePage = false;
            m_certificateWarning = {};
            m_lastMainFrameUrl = url;
        }
    }
    return !event.cancel;
}

void QtWebEngine::onScriptMessage(int level, const QString &message, int line, const QString &source) {
    // A mixed-content console message can mark the page, whatever its level.
    if (IsMixedContentMessage(message)) onMixedContent();
    if (level == QWebEnginePage::ErrorMessageLevel) emit ScriptError(message, line, source);
}

void QtWebEngine::onLoadStarted() {
    qCDebug(lcTrace) << "load started" << m_page->requestedUrl();
    m_busy = true;
    m_progress = 0;
    const EngineProfile *owner = EngineProfile::For(m_page->profile());
    // The stall watch is armed only when the profile cleared its cache recently and this load has
    // not already been restarted once.
    if (owner && owner->CacheClearedRecently() && !m_stallRestarted) m_stallWatch.start(kStallMs);
    m_completion.LoadStarted();
    // m_dialogs is told of each new load, since its state belongs to the document that goes.
    m_pressLinkKnown = false;  // that link belonged to the document that goes
    m_dialogs->documentChanged();
    emit DownloadBegin();
}

// A load that got no answer at all since it started while the engine renewed its network
// service after clearing the cache: the engine never finishes it, so it starts again, once.
// A form's post is never sent twice.
void QtWebEngine::restartStalledLoad() {
    // A POST counts only when the last intercepted request was a POST to the same address.
    const QUrl requested = m_page->requestedUrl();
    const bool posted = m_requestWatch.method == "POST" && m_requestWatch.url == requested;
    // A load still progressing beyond kNoAnswerProgress is left alone. At progress 10 a GET is
    // restarted; at 40 it is not.
    if (!m_busy || m_progress > kNoAnswerProgress || posted) return;
    if (requested.scheme() != u"http" && requested.scheme() != u"https") return;
    qCDebug(lcTrace) << "load stalled after the cache was cleared, started again" << requested;
    // While this is set, onLoadStarted does not arm the watch for the restarted load;
    // onLoadFinished clears it.
    m_stallRestarted = true;
    m_page->load(requested);
}

void QtWebEngine::onLoadFinished(bool) {
    qCDebug(lcTrace) << "load finished" << m_page->url();
    m_stallWatch.stop();
    m_stallRestarted = false;
    // The javascript: address that Navigate held back runs now, with the blank document loaded.
    if (!m_pendingScriptUrl.isEmpty()) m_page->load(std::exchange(m_pendingScriptUrl, QUrl()));
    m_busy = false;
    // The tasks are taken out first, so a task that adds another leaves it waiting for the next
    // finished load.
    for (const auto &task : std::exchange(m_afterWaking, {})) QMetaObject::invokeMethod(this, task, Qt::QueuedConnection);
    emit ProgressChange(-1, 100);
    emit DownloadComplete();
    if (m_loadingGonePage) {
        // The internal page is no document of the page's own.
        m_loadingGonePage = false;
        return;
    }
    updateSecureLock();
    // The zoom is applied again because a new document loses any CSS zoom set on the previous
    // body.
    if (m_zoomPercent != 100) applyZoom(m_zoomPercent);
    m_completion.LoadFinished(m_page->url().toString());
}

void QtWebEngine::onLoadingChanged(const QWebEngineLoadingInfo &info) {
    // The internal page's loading is not the page's own and changes no state.
    if (m_loadingGonePage) return;
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        m_loadFailed = false;
        m_loadSucceeded = false;
    }
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        // A document counts as posted when the last intercepted request was a POST to the same
        // address, ignoring the fragment.
        m_documentFromPost = m_requestWatch.method == "POST" &&
                             m_requestWatch.url.adjusted(QUrl::RemoveFragment) == info.url().adjusted(QUrl::RemoveFragment);
        // An error page loads successfully but does not count as a successful load.
        m_loadSucceeded = !info.isErrorPage();
        updateSecureLock();
    }
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return;
    // The engine reports the failure after its error page finished loading: the lock that
    // its address may have shown meanwhile goes now.
    m_loadFailed = true;
    showCertificateWarning(info.url(), info.errorString());
    updateSecureLock();
    NavigateErrorEvent event;
    event.url = info.url();
    event.statusCode = info.errorCode();
    event.errorText = info.errorString();
    emit NavigateError(&event);
}

void QtWebEngine::onUrlChanged(const QUrl &url) {
    if (!m_goneUrl.isEmpty() && url.scheme() == u"data") return;  // the internal page's own address
    emit NavigateComplete2(url.toString());
    updateSecureLock();
}

// The Back and Forward actions may change without flipping; only a flip is reported.
void QtWebEngine::updateCommandState() {
    const bool back = m_page->action(QWebEnginePage::Back)->isEnabled();
    const bool forward = m_page->action(QWebEnginePage::Forward)->isEnabled();
    if (back != m_canGoBack) {
        m_canGoBack = back;
        emit CommandStateChange(CommandBack, back);
    }
    if (forward != m_canGoForward) {
        m_canGoForward = forward;
        emit CommandStateChange(CommandForward, forward);
    }
}

void QtWebEngine::onGeometryRequest(const QRect &geometry) {
    // The first request compares against the window's current geometry; later ones compare against
    // the previous request.
    const QRect last = m_lastGeometry.isValid() ? m_lastGeometry : (m_view ? m_view->window()->geometry() : QRect());
    m_lastGeometry = geometry;
    // Only changed coordinates are emitted: from (0,0,800,600) to (0,0,1024,600), only
    // WindowSetWidth fires.
    if (geometry.x() != last.x()) emit WindowSetLeft(geometry.x());
    if (geometry.y() != last.y()) emit WindowSetTop(geometry.y());
    if (geometry.width() != last.width()) emit WindowSetWidth(geometry.width());
    if (geometry.height() != last.height()) emit WindowSetHeight(geometry.height());
}

void QtWebEngine::onCloseRequest() {
    // Whether the window actually closes is left to the handlers of WindowClosing.
    bool cancel = false;
    emit WindowClosing(false, &cancel);
}

void QtWebEngine::onNewWindow(QWebEngineNewWindowRequest &request) {
    NewWindowEvent event;
    event.url = request.requestedUrl();
    event.sourceUrl = m_page->url();
    event.destination = int(destinationOf(request.destination()));
    event.userInitiated = request.isUserInitiated();
    // The Control key's state is read as the request is handled.
    event.overrideKey = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    event.geometry = request.requestedGeometry();
    emit NewWindow3(&event);
    // A cancelled event, or one without a target, leaves the request unopened.
    if (event.cancel || !event.openIn) return;
    // The target's page is made if needed; a target that is not a QtWebEngine is not used.
    if (auto *target = qobject_cast<QtWebEngine *>(event.openIn)) request.openIn(target->page());
}

void QtWebEngine::onRenderProcessTerminated(int, int) {
    // Whatever the reason, the page's document is gone: say so and mark the page.
    if (m_goneUrl.isEmpty()) {
        const QUrl shown = m_page->url();
        m_goneUrl = shown.isEmpty() ? m_page->requestedUrl() : shown;
    }
    // about:blank is used as a last resort, so Refresh and the internal page always have an
    // address.
    if (m_goneUrl.isEmpty()) m_goneUrl = QUrl(QStringLiteral("about:blank"));
    m_busy = false;
    NavigateErrorEvent event;
    event.url = m_goneUrl;
    event.statusCode = NavigateErrorEvent::kRendererGone;
    event.errorText = Msg("CKR_PageGoneText");
    emit NavigateError(&event);
    // A new renderer is started for the internal page once the engine has finished with the old one.
    QTimer::singleShot(0, this, &QtWebEngine::showRendererGonePage);
}

void QtWebEngine::showRendererGonePage() {
    if (m_goneUrl.isEmpty()) return;
    // The flag makes onAcceptNavigation, onLoadingChanged and onLoadFinished treat the data: page
    // that setHtml loads as internal.
    m_loadingGonePage = true;
    m_page->setHtml(rendererGoneHtml(m_goneUrl));
}

void QtWebEngine::AnswerPermission(const QUrl &origin, int permission, bool allow) {
    const auto feature = m_pendingFeatures.constFind({origin, permission});
    // An unknown origin and permission pair, or a missing page, is ignored; each request is
    // answered once and then removed.
    if (feature == m_pendingFeatures.constEnd() || !m_page) return;
    m_page->setFeaturePermission(origin, QWebEnginePage::Feature(*feature),
                                 allow ? QWebEnginePage::PermissionGrantedByUser : QWebEnginePage::PermissionDeniedByUser);
    m_pendingFeatures.erase(feature);
}

void QtWebEngine::onLogin(const QUrl &url, QAuthenticator *authenticator, const QString &proxyHost, bool proxy) {
    // Asked again after wrong credentials; a cancel lets the engine show the server's own page.
    const EngineProfile *owner = EngineProfile::For(m_page->profile());
    // For a proxy the host is the proxy's; otherwise it is the address's own host.
    const LoginRequest request{url, proxy ? proxyHost : url.host(), authenticator->realm(), proxy};
    QString user, password;
    if (owner && owner->loginAsker() && owner->loginAsker()(request, user, password)) {
        authenticator->setUser(user);
        authenticator->setPassword(password);
        return;
    }
    *authenticator = QAuthenticator();
}

void QtWebEngine::ViewSource() {
    if (!HasDocument()) return;
    // The source view opens in a new window, built from the page's current address.
    OpenInNewWindow(QUrl(QStringLiteral("view-source:") + m_page->url().toString()), 0);
}

void QtWebEngine::ExitFullScreen() {
    // Acts only when an accepted full-screen request is in effect.
    if (m_fullScreen && m_page) m_page->triggerAction(QWebEnginePage::ExitFullScreen);
}

void QtWebEngine::FindText(const QString &text, bool backward, FindCallback done) {
    if (!m_page) {
        // Without a page, the callback gets an empty result at once.
        if (done) done({});
        return;
    }
    wakeIfFrozen();
    const QWebEnginePage::FindFlags flags = backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags();
    // The answer comes from the renderer; the engine may be gone by then.
    m_page->findText(text, flags,
                     [self = QPointer<QtWebEngine>(this), done = std::move(done)](const QWebEngineFindTextResult &result) {
                         if (self && done) done({result.numberOfMatches(), result.activeMatch()});
                     });
}

void QtWebEngine::StopFinding() {
    // An empty search string ends the search and clears its highlight.
    if (m_page) m_page->findText(QString());
}

// An existing file at the target fails the save at once. A page that is not active is saved once
// whenDocumentHere reports its document back.
void QtWebEngine::SaveDocument(const QString &path, SaveFormat format, SaveCallback done) {
    if (!m_page) {
        // Nothing was loaded: there is no document to write.
        if (done) done(false);
        return;
    }
    if (m_page->lifecycleState() != QWebEnginePage::LifecycleState::Active) {
        // A sleeping page is saved from its document, which it loads again first.
        whenDocumentHere([self = QPointer(this), path, format, done] {
            // The retry goes through the QPointer, since the engine may be gone by the time the
            // document is back.
            if (self) self->SaveDocument(path, format, done);
            else if (done) done(false);
        });
        return;
    }
    const QString target = QFileInfo(path).absoluteFilePath();
    if (QFileInfo::exists(target)) {
        if (done) done(false);
        return;
    }
    if (format == SaveFormat::Text) {
        // The engine has no text format of its own: the document's text is written as UTF-8.
        m_page->toPlainText([target, done](const QString &text) {
            // The target is checked again when the text arrives, since a file may have appeared
            // meanwhile.
            const bool saved = !QFileInfo::exists(target) && WriteWholeFile(target, text.toUtf8());
            if (done) done(saved);
        });
        return;
    }
    EngineProfile *owner = EngineProfile::For(m_page->profile());
    if (!owner) {
        if (done) done(false);
        return;
    }
    // Complete maps to the complete HTML format, SingleFile to MHTML, and any other format to
    // single HTML.
    const QWebEngineDownloadRequest::SavePageFormat engineFormat =
        format == SaveFormat::Complete     ? QWebEngineDownloadRequest::CompleteHtmlSaveFormat
        : format == SaveFormat::SingleFile ? QWebEngineDownloadRequest::MimeHtmlSaveFormat
                                           : QWebEngineDownloadRequest::SingleHtmlSaveFormat;
    // Written as a temporary file renamed when complete; a complete page names its parts'
    // folder after its file, so it is written under its own name.
    const bool throughTemporary = format != SaveFormat::Complete;
    const QString writing = throughTemporary ? DownloadHandler::TemporaryPath(target) : target;
    // The downloads handler is told of the coming save under a key made from the path actually
    // written, with the final target, the callback and whether a rename follows.
    owner->downloads().expectSave(DownloadHandler::PageSaveKey(writing), {target, std::move(done), throughTemporary});
    m_page->save(writing, engineFormat);
}

void QtWebEngine::SaveResource(const QUrl &url, const QString &path, SaveCallback done) {
    const QString target = QFileInfo(path).absoluteFilePath();
    EngineProfile *owner = EngineProfile::For(m_profile);
    // A missing profile owner, an invalid address or an existing target fails at once.
    if (!owner || !url.isValid() || QFileInfo::exists(target)) {
        if (done) done(false);
        return;
    }
    owner->downloads().expectSave(DownloadHandler::ResourceSaveKey(url), {target, std::move(done), true});
    // The page is made if needed. The download gets only the file name; the handler matches it to
    // the save through the resource key.
    livePage()->download(url, QFileInfo(target).fileName());
}

}  // namespace ondrel
