#pragma once

#include "common/RequestFilter.h"

#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>

#include <atomic>

class QWebEngineProfile;

namespace ondrel {

// The content filter's place below the engine: every request of the profile's pages passes
// the filter; a blocked one is redirected to the substitute scheme, so no byte of it goes to
// the server, and the page gets a body it can use (an image that loads, a movie that plays).
class ContentInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    static constexpr char kScheme[] = "ondrel-blocked";
    // Registers the substitute scheme; must run before the application object exists.
    static void RegisterScheme();
    // The substitute's address names the site of the blocked request, so that the page's own
    // watch, which sees only the substitute, can tell what was blocked.
    static QUrl substituteUrl(SubstituteBody body, const QString &blockedHost = QString());
    static QString blockedHostOf(const QUrl &substitute);

    // Installs itself and the substitute scheme on the profile.
    void installOn(QWebEngineProfile *profile);
    void setFilter(RequestFilter *filter) { m_filter = filter; }
    // Working offline: every request that would go to the network is refused.
    void setOffline(bool offline) { m_offline = offline; }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    RequestFilter *m_filter = nullptr;
    std::atomic<bool> m_offline = false;
    bool m_substitutes = false;  // the substitute scheme is registered
};

// Answers the substitute scheme with the exact bodies.
class SubstituteSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override;
};

}  // namespace ondrel
