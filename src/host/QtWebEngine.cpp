#include "QtWebEngine.h"

#include <atomic>

#include "DocumentCompletion.h"
#include "EngineProfile.h"
#include "HistoryStream.h"
#include "PageDialogs.h"
#include "common/StartupTrace.h"
#include "Permissions.h"
#include "common/BrowserEnums.h"
#include "i18n/Messages.h"

#include <QAction>
#include <QAuthenticator>
#include <QCryptographicHash>
#include <QUuid>
#include <QWebEngineCertificateError>
#include <QDataStream>
#include <QDateTime>
#include <QEventLoop>
#include <QMenu>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QGuiApplication>
#include <QWebEngineContextMenuRequest>
#include <QMenu>
#include <QTimer>
#include <QWebEngineContextMenuRequest>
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
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>

namespace ondrel {

namespace {

// The address of the link at a point (CSS pixels of the top document), through frames whose
// documents this world can reach; an empty text when there is none.
const char kLinkAtScript[] = R"JS(
(function(x, y) {
  var doc = document, el = null;
  for (var depth = 0; depth < 16; ++depth) {
    el = doc.elementFromPoint(x, y);
    if (!el) return '';
    var tag = el.tagName ? el.tagName.toUpperCase() : '';
    if (tag !== 'IFRAME' && tag !== 'FRAME') break;
    var inner = null;
    try { inner = el.contentDocument; } catch (e) {}
    if (!inner) return '';
    var box = el.getBoundingClientRect();
    x -= box.left + el.clientLeft;
    y -= box.top + el.clientTop;
    doc = inner;
  }
  for (var node = el; node; node = node.parentNode) {
    if (!node.getAttribute) continue;
    var name = node.localName;
    if (name !== 'a' && name !== 'area') continue;
    var href = node.getAttribute('href');
    if (href === null) href = node.getAttributeNS('http://www.w3.org/1999/xlink', 'href');
    if (href === null) continue;
    try { return new URL(href, node.baseURI).href; } catch (e) { return ''; }
  }
  return '';
})(%1, %2)
)JS";

// The engine's destinations in the program's numbering (the two orders differ).
NewWindowDestination destinationOf(QWebEngineNewWindowRequest::DestinationType type) {
    switch (type) {
    case QWebEngineNewWindowRequest::InNewTab: return NewWindowDestination::Tab;
    case QWebEngineNewWindowRequest::InNewBackgroundTab: return NewWindowDestination::BackgroundTab;
    case QWebEngineNewWindowRequest::InNewWindow: return NewWindowDestination::Window;
    case QWebEngineNewWindowRequest::InNewDialog: return NewWindowDestination::Dialog;
    }
    return NewWindowDestination::Tab;
}

// A drop of a page's menu left pending longer than this no longer applies.
constexpr qint64 kStaleMenuMs = 1500;
// How long a look-up of the link under a press waits for the engine's word on it.
constexpr int kMenuWaitMs = 400;

const int kFontSizes[] = {12, 14, 16, 20, 24};
const int kFixedFontSizes[] = {10, 12, 13, 16, 20};
constexpr qreal kEngineMinZoom = 0.25;
constexpr qreal kEngineMaxZoom = 5.0;

// Set up in the program's world on every top document: the channel to the program, which
// also carries the frames' reports (DocumentCompletion).
const char kProgramScript[] = R"JS(
(function() {
  if (window.__ondrelReady) return;
  window.__ondrelReady = true;
  new QWebChannel(qt.webChannelTransport, function(channel) {
    var bridge = channel.objects.ondrelBridge;
    window.__ondrelExternal = channel.objects.external || null;
    window.__ondrelBridge = bridge;
    (window.__ondrelQueued || []).forEach(function(q) { bridge[q[0]](q[1]); });
    window.__ondrelQueued = [];
  });
  // The page's window moves and sizes, reported by the page world's stand-ins.
  document.addEventListener('ondrel-window', function(e) {
    var detail = typeof e.detail === 'string' ? e.detail : '';
    var bridge = window.__ondrelBridge;
    if (bridge) bridge.windowRequest(detail);
    else (window.__ondrelQueued = window.__ondrelQueued || []).push(['windowRequest', detail]);
  });
  // Page scripts ask the program through a DOM event carrying JSON; the answer comes back the same way.
  document.addEventListener('ondrel-external', function(e) {
    var request;
    try { request = JSON.parse(e.detail); } catch (x) { return; }
    var ext = window.__ondrelExternal;
    function answer(result) {
      document.dispatchEvent(new CustomEvent('ondrel-external-result',
        { detail: JSON.stringify({ id: request.id, result: result === undefined ? null : result }) }));
    }
    if (!ext || typeof request.name !== 'string') { answer(null); return; }
    ext.invoke(request.name, Array.isArray(request.args) ? request.args : [], answer);
  });
})();
)JS";

// Set up in the page's world of the top-level document: window.moveTo, moveBy, resizeTo and
// resizeBy keep their own checks and also tell the program what was asked, with the numbers
// converted as the engine converts them.
const char kWindowPlacementScript[] = R"JS(
(function() {
  ['moveTo', 'moveBy', 'resizeTo', 'resizeBy'].forEach(function(op) {
    var original = window[op];
    if (typeof original !== 'function') return;
    window[op] = function(a, b) {
      var result = original.apply(window, arguments);
      document.dispatchEvent(new CustomEvent('ondrel-window', { detail: JSON.stringify({ op: op, a: a | 0, b: b | 0 }) }));
      return result;
    };
  });
})();
)JS";

const char kSnapshotScript[] = R"JS(
(function() {
  var d = document, r = { url: d.URL, charset: d.characterSet || '', contentType: d.contentType || '',
                          links: [], rawXml: false, xml: '' };
  var isHtml = (typeof HTMLDocument !== 'undefined') && (d instanceof HTMLDocument);
  if (isHtml) {
    var ls = d.getElementsByTagName('link');
    for (var i = 0; i < ls.length; ++i) {
      var l = ls[i];
      r.links.push({ rel: l.getAttribute('rel') || '', type: l.getAttribute('type') || '',
                     title: l.getAttribute('title') || '', href: l.getAttribute('href') || '',
                     hasHref: l.hasAttribute('href') });
    }
    // A feed shown as plain text: one PRE holding the XML.
    var b = d.body;
    if (b && b.children.length === 1 && b.firstElementChild.tagName === 'PRE' &&
        (/xml/i.test(r.contentType) || /^text\/plain$/i.test(r.contentType))) {
      var text = b.firstElementChild.textContent;
      var parsed = new DOMParser().parseFromString(text, 'application/xml');
      if (parsed.documentElement && !parsed.getElementsByTagName('parsererror').length) {
        r.rawXml = true;
        r.xml = new XMLSerializer().serializeToString(parsed.documentElement);
      }
    }
  } else if (d.documentElement) {
    // The engine's XML tree view keeps the original document in a hidden element.
    var source = d.getElementById('webkit-xml-viewer-source-xml');
    var root = source ? source.firstElementChild : d.documentElement;
    if (root) {
      r.rawXml = true;
      r.xml = new XMLSerializer().serializeToString(root);
    }
  }
  return r;
})()
)JS";

QString programScriptSource() {
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    if (channelJs.open(QIODevice::ReadOnly)) source = QString::fromUtf8(channelJs.readAll());
    return source + QLatin1Char('\n') + QString::fromUtf8(kProgramScript);
}

QWebEngineHttpRequest requestFor(const QUrl &url, const NavigateArgs &args) {
    QWebEngineHttpRequest request(url);
    if (!args.postData.isEmpty()) {
        request.setMethod(QWebEngineHttpRequest::Post);
        request.setPostData(args.postData);
    }
    for (const QString &line : args.headers.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0) request.setHeader(line.left(colon).trimmed().toLatin1(), line.mid(colon + 1).trimmed().toUtf8());
    }
    return request;
}

QString rendererGoneHtml(const QUrl &address) {
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body style=\"font-family:sans-serif;margin:3em\"><h1 id=\"title\">%1</h1>"
                          "<p id=\"text\">%2</p><p id=\"address\">%3</p>"
                          "<p><a id=\"reload\" href=\"%4\" style=\"padding:.4em 1.2em;border:1px solid #888;"
                          "border-radius:3px;text-decoration:none;color:inherit\">%5</a></p></body></html>")
        .arg(Msg("CKR_PageGoneTitle").toHtmlEscaped(), Msg("CKR_PageGoneText").toHtmlEscaped(),
             address.toDisplayString().toHtmlEscaped(), address.toString(QUrl::FullyEncoded).toHtmlEscaped(),
             Msg("CKR_PageGoneReload").toHtmlEscaped());
}

// What identifies the certificate a site showed: the SHA-256 of its own certificate.
QByteArray fingerprintOf(const QWebEngineCertificateError &error) {
    const QList<QSslCertificate> chain = error.certificateChain();
    if (chain.isEmpty()) return QByteArrayLiteral("no-certificate:") + QByteArray::number(int(error.type()));
    return QCryptographicHash::hash(chain.first().toDer(), QCryptographicHash::Sha256).toHex();
}

bool sameDocumentAddress(const QUrl &a, const QUrl &b) {
    return !a.isEmpty() && a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

QList<TravelEntry> entriesOf(const QList<QWebEngineHistoryItem> &items) {
    QList<TravelEntry> out;
    for (const QWebEngineHistoryItem &item : items) out.append({item.url().toString(), item.title()});
    return out;
}

}  // namespace

// ---- QtEnginePage ----

QtEnginePage::QtEnginePage(QWebEngineProfile *profile, QtWebEngine *engine, QObject *parent)
    : QWebEnginePage(profile, parent), m_engine(engine) {}

bool QtEnginePage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) {
    return m_engine && m_engine->onAcceptNavigation(url, int(type), isMainFrame);
}

void QtEnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                            const QString &source) {
    // Script errors never open a dialog; they are only reported.
    if (m_engine) m_engine->onScriptMessage(int(level), message, line, source);
}

bool QtEnginePage::abandonWhileWaiting() {
    if (m_waiting == 0) return false;
    m_engine = nullptr;
    setParent(nullptr);
    return true;
}

QtEnginePage::DialogAnswer QtEnginePage::askAndWait(int kind, const QUrl &securityOrigin, const QString &msg,
                                                    const QString &value) {
    // The engine waits for the answer on this call: only a local event loop can give it. The
    // box still covers this page only, and the rest of the program stays usable.
    DialogAnswer answer;
    if (!m_engine || !m_engine->dialogs()) return answer;
    PageDialogRequest request{PageDialogRequest::Kind(kind),
                              securityOrigin.host().isEmpty() ? securityOrigin.toString() : securityOrigin.host(), msg,
                              value};
    ++m_waiting;
    const PageDialogAnswer given = m_engine->dialogs()->askAndWait(request);
    --m_waiting;
    if (!m_engine) {
        if (m_waiting == 0) deleteLater();
        return answer;
    }
    return {given.accepted, given.value};
}

void QtEnginePage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg) {
    askAndWait(PageDialogRequest::Alert, securityOrigin, msg, QString());
}

bool QtEnginePage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) {
    // The engine asks "leave this page?" through here too, with a text of its own.
    const bool leaving = msg.startsWith(QLatin1String("Are you sure you want to leave this page?"));
    return askAndWait(leaving ? PageDialogRequest::Leave : PageDialogRequest::Confirm, securityOrigin, msg, QString())
        .accepted;
}

bool QtEnginePage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                                    QString *result) {
    const DialogAnswer answer = askAndWait(PageDialogRequest::Prompt, securityOrigin, msg, defaultValue);
    if (answer.accepted && result) *result = answer.value;
    return answer.accepted;
}

// ---- MainFrameRequestWatch ----

void MainFrameRequestWatch::interceptRequest(QWebEngineUrlRequestInfo &info) {
    if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame) return;
    method = info.requestMethod();
    url = info.requestUrl();
    if (mainFrameRequested) mainFrameRequested();
}

// ---- EngineBridge ----

EngineBridge::EngineBridge(QtWebEngine *engine) : m_engine(engine) {}

void EngineBridge::frameLoaded(const QString &url) { m_engine->m_completion.FrameReported(url); }

void EngineBridge::documentCreated(const QString &) { m_engine->m_completion.ScriptStarted(); }

void EngineBridge::documentLoaded(const QString &url) { m_engine->m_completion.TopReported(url); }

void EngineBridge::statusText(const QString &text) {
    // A page's status text is one line of reasonable length.
    constexpr int kMaxStatusText = 1024;
    QString line = text.left(kMaxStatusText);
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    emit m_engine->StatusTextChange(line);
}

void EngineBridge::windowRequest(const QString &json) {
    // The page's own world may send anything: only an object with a known op and two numbers counts.
    const QJsonObject request = QJsonDocument::fromJson(json.toUtf8()).object();
    const QString op = request.value(QStringLiteral("op")).toString();
    const QJsonValue first = request.value(QStringLiteral("a"));
    const QJsonValue second = request.value(QStringLiteral("b"));
    if (!first.isDouble() || !second.isDouble()) return;
    const int a = qBound(-1000000, first.toInt(), 1000000);
    const int b = qBound(-1000000, second.toInt(), 1000000);
    if (op == u"moveTo") emit m_engine->WindowMoveTo(a, b);
    else if (op == u"moveBy") emit m_engine->WindowMoveBy(a, b);
    else if (op == u"resizeTo") emit m_engine->WindowResizeTo(a, b);
    else if (op == u"resizeBy") emit m_engine->WindowResizeBy(a, b);
}

// ---- QtWebEngine ----

namespace {
std::atomic<int> s_live{0};
}  // namespace

int QtWebEngine::LiveCount() { return s_live.load(); }

QtWebEngine::QtWebEngine(QWebEngineProfile *profile, QObject *parent) : WebEngine(parent), m_bridge(this) {
    if (!profile) profile = EngineProfile::SharedProfile();
    ++s_live;
    m_view = new QWebEngineView;
    m_page = new QtEnginePage(profile, this, m_view);
    m_view->setPage(m_page);
    m_requestWatch.mainFrameRequested = [this] { m_mixedContent = false; };
    m_page->setUrlRequestInterceptor(&m_requestWatch);
    HistoryStreamingAvailable();  // measured on an untouched page
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    m_page->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    m_channel.registerObject(QStringLiteral("ondrelBridge"), &m_bridge);
    connect(&m_completion, &DocumentCompletion::frameComplete, this, [this](const QString &url) { emit DocumentComplete(false, url); });
    connect(&m_completion, &DocumentCompletion::topComplete, this, [this](const QString &url) {
        qCDebug(lcTrace) << "document complete" << url;
        emit DocumentComplete(true, url);
    });
    m_page->setWebChannel(&m_channel, kProgramWorld);
    m_dialogs = new PageDialogs(m_view);
    PageDialogScheme::InstallOn(profile);
    installProgramScripts();

    QWebEnginePage *p = m_page;
    connect(p, &QWebEnginePage::loadStarted, this, &QtWebEngine::onLoadStarted);
    connect(p, &QWebEnginePage::loadProgress, this, [this](int progress) { emit ProgressChange(progress, 100); });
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
    connect(p, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, QWebEnginePage::Feature feature) {
        PagePermission permission = PagePermission::Unknown;
        switch (feature) {
        case QWebEnginePage::Geolocation: permission = PagePermission::Location; break;
        case QWebEnginePage::Notifications: permission = PagePermission::Notifications; break;
        case QWebEnginePage::MediaVideoCapture: permission = PagePermission::Camera; break;
        case QWebEnginePage::MediaAudioCapture: permission = PagePermission::Microphone; break;
        case QWebEnginePage::MediaAudioVideoCapture: permission = PagePermission::CameraAndMicrophone; break;
        case QWebEnginePage::DesktopVideoCapture:
        case QWebEnginePage::DesktopAudioVideoCapture: permission = PagePermission::ScreenSharing; break;
        default: break;
        }
        if (permission == PagePermission::Unknown) {  // nothing else is granted
            m_page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            return;
        }
        m_pendingFeatures.insert({origin, int(permission)}, int(feature));
        emit PermissionRequested(origin, int(permission));
    });
    connect(p, &QWebEnginePage::certificateError, this,
            [this](QWebEngineCertificateError error) { onCertificateError(error); });
    connect(p, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                onRenderProcessTerminated(int(status), exitCode);
            });
    // The page's menu is shown by the program, so that a gesture drawn with the right button
    // can keep it from opening.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &QtWebEngine::onContextMenuRequested);
    m_linkQueryTimer.setSingleShot(true);
    connect(&m_linkQueryTimer, &QTimer::timeout, this, [this] {
        // The page kept its menu to itself: its document is asked instead.
        LinkQuery query = std::exchange(m_linkQuery, {});
        if (query.callback) findLinkByScript(query.point, std::move(query.callback));
    });
    connect(p, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
        bool accept = !request.toggleOn();
        emit FullScreenRequested(request.toggleOn(), &accept);
        if (accept) m_fullScreen = request.toggleOn();
        if (accept) request.accept();
        else request.reject();
    });
    connect(p->action(QWebEnginePage::Back), &QAction::changed, this, &QtWebEngine::updateCommandState);
    connect(p->action(QWebEnginePage::Forward), &QAction::changed, this, &QtWebEngine::updateCommandState);
}

QtWebEngine::~QtWebEngine() {
    // The page goes with its view, before the channel and the bridge it refers to; a page
    // that waits for a dialog's answer goes once the wait is over.
    if (m_page) {
        m_page->setWebChannel(nullptr, kProgramWorld);
        m_page->abandonWhileWaiting();
    }
    delete m_view;
    --s_live;
}

void QtWebEngine::installProgramScripts() {
    QWebEngineScript script;
    script.setName(QStringLiteral("ondrel-program"));
    script.setSourceCode(programScriptSource());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(kProgramWorld);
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
    status.setWorldId(QWebEngineScript::MainWorld);
    status.setRunsOnSubFrames(true);
    m_page->scripts().insert(status);
    QWebEngineScript placement;
    placement.setName(QStringLiteral("ondrel-window-placement"));
    placement.setSourceCode(QString::fromUtf8(kWindowPlacementScript));
    placement.setInjectionPoint(QWebEngineScript::DocumentCreation);
    placement.setWorldId(QWebEngineScript::MainWorld);
    placement.setRunsOnSubFrames(false);
    m_page->scripts().insert(placement);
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

QWidget *QtWebEngine::widget() const { return m_view; }

void QtWebEngine::Navigate(const QUrl &url, const NavigateArgs &args) {
    if (url.scheme() == u"javascript" && m_page->url().isEmpty() && PageDialogScheme::IsRegistered()) {
        // A new page's first, empty document does not run the program's scripts, so its
        // dialogs would hold the whole engine: the address runs in a blank document instead.
        m_pendingScriptUrl = url;
        m_page->load(QUrl(QStringLiteral("about:blank")));
        return;
    }
    m_argsUrl = url;
    m_args = args;
    if (args.postData.isEmpty() && args.headers.isEmpty()) m_page->load(url);
    else m_page->load(requestFor(url, args));
}

void QtWebEngine::Navigate2(const QUrl &url, const NavigateArgs &args) {
    // Deferred: the cancelled navigation's callback is still on the stack.
    QTimer::singleShot(0, this, [this, url, args] { Navigate(url, args); });
}

void QtWebEngine::Refresh() {
    if (!m_goneUrl.isEmpty()) Navigate(m_goneUrl);
    else m_page->triggerAction(QWebEnginePage::Reload);
}

void QtWebEngine::Refresh2(int level) {
    if (!m_goneUrl.isEmpty()) return Navigate(m_goneUrl);
    m_page->triggerAction(level >= 3 ? QWebEnginePage::ReloadAndBypassCache : QWebEnginePage::Reload);
}

void QtWebEngine::Stop() { m_page->triggerAction(QWebEnginePage::Stop); }

QVariant QtWebEngine::ExecWB(int command, int, const QVariant &in) {
    switch (command) {
    case CmdSaveAs: m_page->triggerAction(QWebEnginePage::SavePage); return true;
    case CmdPrintPreview: ShowPrintPreview(); return true;
    case CmdPageSetup: ShowPageSetup(); return true;
    case CmdCut: m_page->triggerAction(QWebEnginePage::Cut); return true;
    case CmdCopy: m_page->triggerAction(QWebEnginePage::Copy); return true;
    case CmdPaste: m_page->triggerAction(QWebEnginePage::Paste); return true;
    case CmdSelectAll: m_page->triggerAction(QWebEnginePage::SelectAll); return true;
    case CmdTextSize:
        if (in.isValid()) applyTextSize(in.toInt());
        return m_textSize;
    case CmdOpticalZoom:
        if (in.isValid()) applyZoom(in.toInt());
        return m_zoomPercent;
    default: return {};  // properties: the engine has no such dialog
    }
}

void QtWebEngine::applyZoom(int percent) {
    m_zoomPercent = percent;
    const qreal factor = percent / 100.0;
    if (factor >= kEngineMinZoom && factor <= kEngineMaxZoom) {
        m_page->setZoomFactor(factor);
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
    m_textSize = qBound(0, step, 4);
    QWebEngineSettings *s = m_page->settings();
    s->setFontSize(QWebEngineSettings::DefaultFontSize, kFontSizes[m_textSize]);
    s->setFontSize(QWebEngineSettings::DefaultFixedFontSize, kFixedFontSizes[m_textSize]);
}

QString QtWebEngine::LocationURL() const {
    if (!m_goneUrl.isEmpty()) return m_goneUrl.toString();
    // Right after a history stream-in the history knows the address before the page does.
    const QWebEngineHistoryItem current = m_page->history()->currentItem();
    if (current.isValid() && !current.url().isEmpty()) return current.url().toString();
    return m_page->url().toString();
}

QString QtWebEngine::LocationName() const { return m_page->title(); }

bool QtWebEngine::HasDocument() const { return !m_page->url().isEmpty(); }

QList<TravelEntry> QtWebEngine::BackEntries() const {
    QList<TravelEntry> back = entriesOf(m_page->history()->backItems(INT_MAX));
    std::reverse(back.begin(), back.end());
    return back;
}

QList<TravelEntry> QtWebEngine::ForwardEntries() const { return entriesOf(m_page->history()->forwardItems(INT_MAX)); }

bool QtWebEngine::TravelBy(int offset) {
    QWebEngineHistory *history = m_page->history();
    const int target = history->currentItemIndex() + offset;
    if (offset == 0 || target < 0 || target >= history->count()) return false;
    history->goToItem(history->itemAt(target));
    return true;
}

bool QtWebEngine::HistoryStreamingAvailable() {
    static int available = -1;
    if (available < 0) {
        QWebEnginePage probe;
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << *probe.history();
        available = HistoryStream::StreamFormatOf(bytes) == HistoryStream::kStreamFormat ? 1 : 0;
    }
    return available == 1;
}

bool QtWebEngine::RebuildTravelLog(const QList<TravelEntry> &backNearestFirst, const TravelEntry &current,
                                   const QList<TravelEntry> &forwardNearestFirst) {
    if (!HistoryStreamingAvailable() || !HistoryStream::IsRestorableUrl(current.url)) return false;
    QList<TravelEntry> entries(backNearestFirst.crbegin(), backNearestFirst.crend());
    const int currentIndex = int(entries.size());
    entries.append(current);
    entries.append(forwardNearestFirst);
    const QByteArray bytes = HistoryStream::Build(entries, currentIndex);
    if (bytes.isEmpty()) return false;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    in >> *m_page->history();
    return in.status() == QDataStream::Ok;
}

void QtWebEngine::QueryDocument(SnapshotCallback callback) {
    m_page->runJavaScript(QString::fromUtf8(kSnapshotScript), kProgramWorld, [callback](const QVariant &result) {
        DocumentSnapshot snapshot;
        const QVariantMap map = result.toMap();
        if (!map.isEmpty()) {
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
        }
        callback(snapshot);
    });
}

void QtWebEngine::RunIsolatedScript(const QString &script, ScriptCallback callback) {
    if (callback) m_page->runJavaScript(script, kProgramWorld, callback);
    else m_page->runJavaScript(script, kProgramWorld);
}

void QtWebEngine::SetLoadImages(bool on) { m_page->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, on); }

void QtWebEngine::SetScriptsEnabled(bool on) { m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, on); }

void QtWebEngine::SetFocusOnNavigation(bool on) {
    // Asked of every page at every page switch: a changed setting goes out to the page's renderer.
    QWebEngineSettings *settings = m_page->settings();
    if (settings->testAttribute(QWebEngineSettings::FocusOnNavigationEnabled) != on)
        settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, on);
}

void QtWebEngine::SetPluginsEnabled(bool on) { m_page->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, on); }

void QtWebEngine::SetMediaAutoplay(bool on) {
    m_page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, !on);
}

void QtWebEngine::SetBackgroundSound(bool on) { m_page->setAudioMuted(!on); }

void QtWebEngine::SetDefaultCharset(const QString &charset) { m_page->settings()->setDefaultTextEncoding(charset); }

void QtWebEngine::SetExternalObject(QObject *object) {
    if (m_external) m_channel.deregisterObject(m_external);
    m_external = object;
    if (object) m_channel.registerObject(QStringLiteral("external"), object);
}

bool QtWebEngine::onAcceptNavigation(const QUrl &url, int type, bool isMainFrame) {
    // The internal page about a page whose renderer ended is the program's, not a navigation of the page.
    if (!m_goneUrl.isEmpty() && m_loadingGonePage && isMainFrame && url.scheme() == u"data") return true;
    if (isMainFrame && onCertificateWarningLink(url)) return false;
    BeforeNavigateEvent event;
    event.topLevel = isMainFrame;
    event.url = url;
    event.navigationType = type;
    if (isMainFrame && url == m_argsUrl) event.args = m_args;
    emit BeforeNavigate2(&event);
    if (isMainFrame) {
        m_argsUrl.clear();
        m_args = {};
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
    if (IsMixedContentMessage(message)) onMixedContent();
    if (level == QWebEnginePage::ErrorMessageLevel) emit ScriptError(message, line, source);
}

void QtWebEngine::onLoadStarted() {
    qCDebug(lcTrace) << "load started" << m_page->requestedUrl();
    m_busy = true;
    m_completion.LoadStarted();
    m_pressLinkKnown = false;  // that link belonged to the document that goes
    m_dialogs->documentChanged();
    emit DownloadBegin();
}

void QtWebEngine::onLoadFinished(bool) {
    qCDebug(lcTrace) << "load finished" << m_page->url();
    if (!m_pendingScriptUrl.isEmpty()) m_page->load(std::exchange(m_pendingScriptUrl, QUrl()));
    m_busy = false;
    emit ProgressChange(-1, 100);
    emit DownloadComplete();
    if (m_loadingGonePage) {
        // The internal page is no document of the page's own.
        m_loadingGonePage = false;
        return;
    }
    updateSecureLock();
    if (m_zoomPercent != 100) applyZoom(m_zoomPercent);
    m_completion.LoadFinished(m_page->url().toString());
}

void QtWebEngine::onLoadingChanged(const QWebEngineLoadingInfo &info) {
    if (m_loadingGonePage) return;
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        m_loadFailed = false;
        m_loadSucceeded = false;
    }
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        m_documentFromPost = m_requestWatch.method == "POST" && m_requestWatch.url.adjusted(QUrl::RemoveFragment) ==
                                                                    info.url().adjusted(QUrl::RemoveFragment);
        m_loadSucceeded = !info.isErrorPage();
        updateSecureLock();
    }
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return;
    // The engine reports the failure after its error page finished loading: the lock that
    // its address may have shown meanwhile goes now.
    m_loadFailed = true;
    if (m_refusedCertificate.active() && sameDocumentAddress(m_refusedCertificate.url, info.url())) {
        m_certificateWarning = std::exchange(m_refusedCertificate, {});
        m_certificateWarning.errorName = info.errorString();
        showCertificateWarning();
    }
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

void QtWebEngine::updateSecureLock() {
    const int state = currentSecureLock();
    if (state == m_secureLock) return;
    m_secureLock = state;
    emit SetSecureLockIcon(state);
}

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
    const QRect last = m_lastGeometry.isValid() ? m_lastGeometry : (m_view ? m_view->window()->geometry() : QRect());
    m_lastGeometry = geometry;
    if (geometry.x() != last.x()) emit WindowSetLeft(geometry.x());
    if (geometry.y() != last.y()) emit WindowSetTop(geometry.y());
    if (geometry.width() != last.width()) emit WindowSetWidth(geometry.width());
    if (geometry.height() != last.height()) emit WindowSetHeight(geometry.height());
}

void QtWebEngine::onCloseRequest() {
    bool cancel = false;
    emit WindowClosing(false, &cancel);
}

void QtWebEngine::onNewWindow(QWebEngineNewWindowRequest &request) {
    NewWindowEvent event;
    event.url = request.requestedUrl();
    event.sourceUrl = m_page->url();
    event.destination = int(destinationOf(request.destination()));
    event.userInitiated = request.isUserInitiated();
    event.overrideKey = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    event.geometry = request.requestedGeometry();
    emit NewWindow3(&event);
    if (event.cancel || !event.openIn) return;
    if (auto *target = qobject_cast<QtWebEngine *>(event.openIn)) request.openIn(target->page());
}

void QtWebEngine::onRenderProcessTerminated(int, int) {
    // Whatever the reason, the page's document is gone: say so and mark the page.
    if (m_goneUrl.isEmpty()) {
        const QUrl shown = m_page->url();
        m_goneUrl = shown.isEmpty() ? m_page->requestedUrl() : shown;
    }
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
    m_loadingGonePage = true;
    m_page->setHtml(rendererGoneHtml(m_goneUrl));
}

// ---- certificates and the lock ----

CertificateExceptions &QtWebEngine::certificateExceptions() const {
    return CertificateExceptions::ForProfile(m_page->profile());
}

int QtWebEngine::currentSecureLock() const {
    const QUrl url = m_page->url();
    if (m_certificateWarning.active() || sameDocumentAddress(m_refusedCertificate.url, url)) return LockCertificateError;
    // Encrypted only when the document itself came over https; during its load nothing is known.
    if (url.scheme() != u"https" || m_loadFailed || !m_loadSucceeded) return LockUnsecure;
    if (certificateExceptions().HasException(url.host())) return LockCertificateError;
    return m_mixedContent ? LockMixed : LockSecure;
}

void QtWebEngine::onCertificateError(QWebEngineCertificateError &error) {
    // Only what the person accepted for this host in this run goes through; everything else
    // is refused, and a refused page (not a part of one) shows the warning once its load fails.
    const QUrl url = error.url();
    const QByteArray fingerprint = fingerprintOf(error);
    if (certificateExceptions().IsAllowed(url.host(), fingerprint)) {
        error.acceptCertificate();
        return;
    }
    error.rejectCertificate();
    const bool topLevel = sameDocumentAddress(url, m_requestWatch.url) || sameDocumentAddress(url, m_lastMainFrameUrl);
    if (!topLevel) return;
    m_refusedCertificate = {};
    m_refusedCertificate.url = url;
    m_refusedCertificate.errorCode = int(error.type());
    m_refusedCertificate.fingerprint = fingerprint;
    m_refusedCertificate.overridable = error.isOverridable();
    m_refusedCertificate.nonce = QUuid::createUuid().toString(QUuid::Id128);
}

void QtWebEngine::showCertificateWarning() {
    // The engine's error document stays the page's entry (its address, back and reload work
    // as for any failed page); its content becomes the program's warning.
    RunIsolatedScript(CertificateWarningScript(m_certificateWarning));
    updateSecureLock();
}

bool QtWebEngine::onCertificateWarningLink(const QUrl &url) {
    const CertificateWarning::Action action = m_certificateWarning.ActionOf(url);
    if (action == CertificateWarning::Action::None) return false;
    const CertificateWarning warning = m_certificateWarning;
    // Acted on later: the engine is still in the middle of this navigation.
    QTimer::singleShot(0, this, [this, action, warning] {
        if (action == CertificateWarning::Action::Proceed) {
            certificateExceptions().Allow(warning.url.host(), warning.fingerprint);
            Navigate(warning.url);
        } else if (m_page->history()->canGoBack()) {
            m_page->history()->back();
        } else {
            Navigate(QUrl(QStringLiteral("about:blank")));
        }
    });
    return true;
}

void QtWebEngine::onMixedContent() {
    if (m_mixedContent) return;
    m_mixedContent = true;
    updateSecureLock();
}

void QtWebEngine::AnswerPermission(const QUrl &origin, int permission, bool allow) {
    const auto feature = m_pendingFeatures.constFind({origin, permission});
    if (feature == m_pendingFeatures.constEnd()) return;
    m_page->setFeaturePermission(origin, QWebEnginePage::Feature(*feature),
                                 allow ? QWebEnginePage::PermissionGrantedByUser : QWebEnginePage::PermissionDeniedByUser);
    m_pendingFeatures.erase(feature);
}

void QtWebEngine::onLogin(const QUrl &url, QAuthenticator *authenticator, const QString &proxyHost, bool proxy) {
    // Asked again after wrong credentials; a cancel lets the engine show the server's own page.
    const EngineProfile *owner = EngineProfile::For(m_page->profile());
    const LoginRequest request{url, proxy ? proxyHost : url.host(), authenticator->realm(), proxy};
    QString user, password;
    if (owner && owner->loginAsker() && owner->loginAsker()(request, user, password)) {
        authenticator->setUser(user);
        authenticator->setPassword(password);
        return;
    }
    *authenticator = QAuthenticator();
}

QPrinter *QtWebEngine::printer() {
    if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

bool QtWebEngine::PrintTo(QPrinter *target) {
    if (!m_view || !HasDocument()) return false;
    QEventLoop loop;
    bool success = false;
    const auto connection = connect(m_view, &QWebEngineView::printFinished, &loop, [&](bool ok) {
        success = ok;
        loop.quit();
    });
    m_view->print(target);
    loop.exec();
    disconnect(connection);
    return success;
}

void QtWebEngine::ShowPrintPreview() {
    if (!HasDocument()) return;
    QPrintPreviewDialog dialog(printer(), m_view);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { PrintTo(p); });
    dialog.exec();
}

void QtWebEngine::ShowPageSetup() {
    QPageSetupDialog dialog(printer(), m_view);
    dialog.exec();
}

void QtWebEngine::ViewSource() {
    if (!HasDocument()) return;
    OpenInNewWindow(QUrl(QStringLiteral("view-source:") + m_page->url().toString()), 0);
}

void QtWebEngine::LinkAt(const QPoint &viewPoint, std::function<void(const QUrl &)> callback) {
    if (m_pressLinkKnown && (viewPoint - m_heldMenuPoint).manhattanLength() <= 2) {
        const bool opens = m_pressLink.isValid() && m_pressLink.scheme() != u"javascript";
        callback(opens ? m_pressLink : QUrl());
        return;
    }
    if (menuOnItsWay()) {
        // The engine's word on the press is still coming: wait for it a little.
        m_linkQuery = {viewPoint, std::move(callback)};
        m_linkQueryTimer.start(kMenuWaitMs);
        return;
    }
    findLinkByScript(viewPoint, std::move(callback));
}

void QtWebEngine::findLinkByScript(const QPoint &viewPoint, std::function<void(const QUrl &)> callback) {
    // Widget pixels are CSS pixels times the page's zoom (the body's own zoom keeps the viewport's).
    const qreal zoom = m_page->zoomFactor() > 0 ? m_page->zoomFactor() : 1.0;
    const QString script = QString::fromLatin1(kLinkAtScript).arg(viewPoint.x() / zoom).arg(viewPoint.y() / zoom);
    QPointer<QtWebEngine> self(this);
    RunIsolatedScript(script, [self, callback = std::move(callback)](const QVariant &result) {
        if (!self) return;
        const QUrl url(result.toString());
        const bool opens = url.isValid() && !url.isRelative() && url.scheme() != u"javascript";
        callback(opens ? url : QUrl());
    });
}

void QtWebEngine::answerLinkQuery() {
    m_linkQueryTimer.stop();
    LinkQuery query = std::exchange(m_linkQuery, {});
    if (query.callback) LinkAt(query.point, std::move(query.callback));
}

bool QtWebEngine::menuOnItsWay() const {
    switch (m_menuHold) {
    case MenuHold::Holding: return true;
    case MenuHold::ShowOnArrival:
    case MenuHold::DropOnArrival: return QDateTime::currentMSecsSinceEpoch() - m_menuReleasedAt < kStaleMenuMs;
    default: return false;
    }
}

void QtWebEngine::ExitFullScreen() {
    if (m_fullScreen) m_page->triggerAction(QWebEnginePage::ExitFullScreen);
}

void QtWebEngine::FindText(const QString &text, bool backward, FindCallback done) {
    const QWebEnginePage::FindFlags flags = backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags();
    // The answer comes from the renderer; the engine may be gone by then.
    m_page->findText(text, flags, [self = QPointer<QtWebEngine>(this), done = std::move(done)](const QWebEngineFindTextResult &result) {
        if (self && done) done({result.numberOfMatches(), result.activeMatch()});
    });
}

void QtWebEngine::StopFinding() { m_page->findText(QString()); }

void QtWebEngine::HoldContextMenu() {
    m_menuHold = MenuHold::Holding;
    m_pressLinkKnown = false;
}

void QtWebEngine::ReleaseContextMenu(bool show) {
    if (m_menuHold == MenuHold::Arrived) {
        m_menuHold = MenuHold::None;
        if (show) showContextMenu(m_heldMenuPoint);
        return;
    }
    if (m_menuHold != MenuHold::Holding) return;
    m_menuHold = show ? MenuHold::ShowOnArrival : MenuHold::DropOnArrival;
    m_menuReleasedAt = QDateTime::currentMSecsSinceEpoch();
}

void QtWebEngine::onContextMenuRequested(const QPoint &viewPoint) {
    const bool expected = menuOnItsWay();
    if (expected) {
        m_heldMenuPoint = viewPoint;
        // The engine's own reading of what lies under the press, frames of other sites included.
        if (const QWebEngineContextMenuRequest *request = m_view->lastContextMenuRequest()) {
            m_pressLink = request->linkUrl();
            m_pressLinkKnown = true;
        }
    }
    const MenuHold hold = m_menuHold;
    m_menuHold = hold == MenuHold::Holding || hold == MenuHold::Arrived ? MenuHold::Arrived : MenuHold::None;
    if (m_linkQuery.callback) answerLinkQuery();
    // Shown now unless the button is still down or a gesture asked to drop it; a drop that
    // went stale (the page never asked) no longer holds back a menu asked for later.
    if (hold == MenuHold::None || hold == MenuHold::ShowOnArrival || (hold == MenuHold::DropOnArrival && !expected))
        showContextMenu(viewPoint);
}

void QtWebEngine::showContextMenu(const QPoint &viewPoint) {
    if (!m_view) return;
    // An image may take the click for itself (Shift + right click adds a content filter).
    const QWebEngineContextMenuRequest *request = m_view->lastContextMenuRequest();
    if (request && request->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage) {
        bool handled = false;
        emit ImageContextMenu(request->mediaUrl(), &handled);
        if (handled || !m_view) return;
    }
    if (m_contextMenu) m_contextMenu->close();
    QMenu *menu = m_view->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_contextMenu = menu;
    menu->popup(m_view->mapToGlobal(viewPoint));
}

}  // namespace ondrel
