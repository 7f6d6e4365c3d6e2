#include "QtWebEngine.h"

#include "ContentInterceptor.h"
#include "PageDialogs.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineUrlRequestInfo>

#include <algorithm>

// The engine's page, the watch on its top-level requests and the bridge from the program's
// script world: the three small classes through which the engine reaches QtWebEngine.

namespace ondrel {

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
                              securityOrigin.host().isEmpty() ? securityOrigin.toString() : securityOrigin.host(), msg, value};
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
    return askAndWait(leaving ? PageDialogRequest::Leave : PageDialogRequest::Confirm, securityOrigin, msg, QString()).accepted;
}

bool QtEnginePage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                                    QString *result) {
    const DialogAnswer answer = askAndWait(PageDialogRequest::Prompt, securityOrigin, msg, defaultValue);
    if (answer.accepted && result) *result = answer.value;
    return answer.accepted;
}

// ---- MainFrameRequestWatch ----

void MainFrameRequestWatch::interceptRequest(QWebEngineUrlRequestInfo &info) {
    const QUrl requested = info.requestUrl();
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) {
        method = info.requestMethod();
        url = requested;
        sites.clear();
        if (mainFrameRequested) mainFrameRequested();
        return;
    }
    // A blocked request reaches the page only as the content filter's substitute.
    const QString blockedHost = ContentInterceptor::blockedHostOf(requested);
    const bool blocked = !blockedHost.isEmpty();
    if (!blocked && requested.scheme() != u"http" && requested.scheme() != u"https") return;
    const QString host = blocked ? blockedHost : requested.host().toLower();
    auto site = std::find_if(sites.begin(), sites.end(), [&host](const SiteRequests &s) { return s.host == host; });
    if (site == sites.end()) site = sites.insert(sites.end(), SiteRequests{host});
    ++(blocked ? site->blocked : site->allowed);
    if (blocked && requestBlocked) requestBlocked();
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

}  // namespace ondrel
