#pragma once

#include "host/QtWebEngine.h"
#include "host/ZTWebBrowser.h"

#include <memory>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace ondrel::test {

// Waits until the host's page reports its top-level document complete (count more than before).
inline bool waitTopComplete(TZTBaseWB &host, int timeoutMs = 60000) {
    QElapsedTimer timer;
    timer.start();
    QSignalSpy spy(host.Engine(), &WebEngine::DocumentComplete);
    while (timer.elapsed() < timeoutMs) {
        for (const QList<QVariant> &args : spy)
            if (args.at(0).toBool()) return true;
        spy.wait(200);
    }
    return false;
}

inline bool navigateAndWait(TZTBaseWB &host, const QUrl &url, int timeoutMs = 60000) {
    QSignalSpy spy(host.Engine(), &WebEngine::DocumentComplete);
    host.Navigate(url.toString());
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        for (const QList<QVariant> &args : spy)
            if (args.at(0).toBool()) return true;
        spy.wait(200);
    }
    return false;
}

// Runs a script in the page's own world and returns its result.
inline QVariant pageScript(TZTBaseWB &host, const QString &script, int timeoutMs = 20000) {
    auto *engine = qobject_cast<QtWebEngine *>(host.Engine());
    if (!engine) return {};
    auto result = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    engine->page()->runJavaScript(script, 0, [result](const QVariant &v) { *result = {true, v}; });
    QElapsedTimer timer;
    timer.start();
    while (!result->first && timer.elapsed() < timeoutMs) QTest::qWait(20);
    return result->second;
}

// Runs a script in the program's own world: it answers also where the page's scripts are off.
inline QVariant programScript(TZTBaseWB &host, const QString &script, int timeoutMs = 20000) {
    auto result = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    host.Engine()->RunIsolatedScript(script, [result](const QVariant &v) { *result = {true, v}; });
    QElapsedTimer timer;
    timer.start();
    while (!result->first && timer.elapsed() < timeoutMs) QTest::qWait(20);
    return result->second;
}

}  // namespace ondrel::test
