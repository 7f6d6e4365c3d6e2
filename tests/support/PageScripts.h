#pragma once

// Scripts in real engine pages, and waits for a page's top document; each waits for the engine's
// answer, never for a fixed time.

#include "host/QtWebEngine.h"
#include "host/ZTWebBrowser.h"
#include "support/Waits.h"

#include <QSignalSpy>
#include <QUrl>
#include <QVariant>

#include <algorithm>

namespace ondrel::test {

// Runs a script in the page's own world, as the page's scripts see the document; nothing comes
// back while the page's scripts are off.
inline QVariant pageScript(TZTBaseWB &host, const QString &script, int timeoutMs = 20000) {
    auto *engine = qobject_cast<QtWebEngine *>(host.Engine());
    if (!engine) return {};
    return waitForAnswer<QVariant>([&](auto answer) { engine->page()->runJavaScript(script, 0, answer); }, timeoutMs)
        .value_or(QVariant());
}
inline QVariant pageScript(TZTBaseWB *host, const QString &script, int timeoutMs = 20000) {
    return pageScript(*host, script, timeoutMs);
}

// Runs a script in the program's own world: it answers also where the page's scripts are off.
inline QVariant programScript(TZTBaseWB &host, const QString &script, int timeoutMs = 30000) {
    return waitForAnswer<QVariant>([&](auto answer) { host.Engine()->RunIsolatedScript(script, answer); }, timeoutMs)
        .value_or(QVariant());
}
inline QVariant programScript(TZTBaseWB *host, const QString &script, int timeoutMs = 30000) {
    return programScript(*host, script, timeoutMs);
}

// Whether the spied DocumentComplete signals include the top document's.
inline bool topDocumentCompleted(const QSignalSpy &documentComplete) {
    return std::any_of(documentComplete.begin(), documentComplete.end(),
                       [](const QList<QVariant> &arguments) { return arguments.at(0).toBool(); });
}

// Waits until the host's page reports its top-level document complete.
inline bool waitTopComplete(TZTBaseWB &host, int timeoutMs = 60000) {
    QSignalSpy completed(host.Engine(), &WebEngine::DocumentComplete);
    return waitUntil([&] { return topDocumentCompleted(completed); }, timeoutMs);
}

// Navigates the host and waits until its top-level document is complete.
inline bool navigateAndWait(TZTBaseWB &host, const QUrl &url, int timeoutMs = 60000) {
    QSignalSpy completed(host.Engine(), &WebEngine::DocumentComplete);
    host.Navigate(url.toString());
    return waitUntil([&] { return topDocumentCompleted(completed); }, timeoutMs);
}

}  // namespace ondrel::test
