/*
 * Puts the offline switch and the content filter in front of every request of a profile's pages.
 * RegisterScheme declares the substitute scheme before the application exists, and installOn
 * attaches one shared SubstituteSchemeHandler and this interceptor to a profile. interceptRequest
 * refuses network schemes while offline. Otherwise it asks the RequestFilter about http and https
 * requests and redirects blocked ones to a substitute address whose query names the blocked host.
 * The handler answers those addresses with a built-in image or movie body.
 */
#include "ContentInterceptor.h"

#include <QBuffer>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace ondrel {

namespace {

ResourceKind kindOf(QWebEngineUrlRequestInfo::ResourceType type) {
    using Info = QWebEngineUrlRequestInfo;
    // Both navigation-preload variants map like their frames, and every kind of worker counts as a
    // script; types not listed become Other.
    switch (type) {
    case Info::ResourceTypeMainFrame:
    case Info::ResourceTypeNavigationPreloadMainFrame:
        return ResourceKind::Document;
    case Info::ResourceTypeSubFrame:
    case Info::ResourceTypeNavigationPreloadSubFrame:
        return ResourceKind::Subdocument;
    case Info::ResourceTypeStylesheet:
        return ResourceKind::Stylesheet;
    case Info::ResourceTypeScript:
    case Info::ResourceTypeWorker:
    case Info::ResourceTypeSharedWorker:
    case Info::ResourceTypeServiceWorker:
        return ResourceKind::Script;
    case Info::ResourceTypeImage:
    case Info::ResourceTypeFavicon:
        return ResourceKind::Image;
    case Info::ResourceTypeFontResource:
        return ResourceKind::Font;
    case Info::ResourceTypeObject:
    case Info::ResourceTypePluginResource:
        return ResourceKind::Object;
    case Info::ResourceTypeMedia:
        return ResourceKind::Media;
    case Info::ResourceTypeXhr:
        return ResourceKind::XmlHttpRequest;
    case Info::ResourceTypePing:
    case Info::ResourceTypeCspReport:
        return ResourceKind::Ping;
    default:
        return ResourceKind::Other;
    }
}

}  // namespace

void ContentInterceptor::RegisterScheme() {
    QWebEngineUrlScheme scheme{QByteArray(kScheme)};
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Secure: https pages take the bodies without mixed-content errors; CORS-enabled: images
    // with crossorigin and fetch() take them too; a page's content policy does not refuse them.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl ContentInterceptor::substituteUrl(SubstituteBody body, const QString &blockedHost) {
    // Every body other than Movie, None included, gets the image address.
    QUrl url(QLatin1String(kScheme) +
             (body == SubstituteBody::Movie ? QStringLiteral(":movie.swf") : QStringLiteral(":image.gif")));
    // Blocked host "ads.example" gives "ondrel-blocked:image.gif?site=ads.example", which
    // blockedHostOf reads back.
    if (!blockedHost.isEmpty()) url.setQuery(QUrlQuery{{QStringLiteral("site"), blockedHost}});
    return url;
}

QString ContentInterceptor::blockedHostOf(const QUrl &substitute) {
    // Any other scheme, or a substitute without the site item, yields an empty string.
    if (substitute.scheme() != QLatin1String(kScheme)) return {};
    return QUrlQuery(substitute).queryItemValue(QStringLiteral("site"));
}

void ContentInterceptor::installOn(QWebEngineProfile *profile) {
    static SubstituteSchemeHandler handler;
    // An unregistered scheme comes back without a name. Then no handler is installed and
    // interceptRequest does no filtering, though offline blocking still applies.
    m_substitutes = !QWebEngineUrlScheme::schemeByName(QByteArray(kScheme)).name().isEmpty();
    // A profile that already has a handler for the scheme keeps it.
    if (m_substitutes && !profile->urlSchemeHandler(QByteArray(kScheme)))
        profile->installUrlSchemeHandler(QByteArray(kScheme), &handler);
    profile->setUrlRequestInterceptor(this);
}

void ContentInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info) {
    const QUrl url = info.requestUrl();
    const QString scheme = url.scheme();
    // Offline refusal comes before filtering and covers more schemes; ws, wss and ftp are refused
    // offline but never filtered.
    if (m_offline && (scheme == u"http" || scheme == u"https" || scheme == u"ws" || scheme == u"wss" || scheme == u"ftp")) {
        info.block(true);
        return;
    }
    if (!m_filter || !m_substitutes) return;
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return;
    const SubstituteBody body = m_filter->filterRequest({url, info.firstPartyUrl(), kindOf(info.resourceType())});
    // The host is lower-cased so blockedHostOf reports one spelling whatever case the page used.
    if (body != SubstituteBody::None) info.redirect(substituteUrl(body, url.host().toLower()));
}

void SubstituteSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job) {
    // Any path other than movie.swf is answered with the image.
    const bool movie = job->requestUrl().path() == QLatin1String("movie.swf");
    // The job is the buffer's parent, so the reply device is freed with the job.
    auto *buffer = new QBuffer(job);
    buffer->setData(movie ? substituteMovie() : substituteImage());
    buffer->open(QIODevice::ReadOnly);
    job->reply(movie ? QByteArrayLiteral("application/x-shockwave-flash") : QByteArrayLiteral("image/gif"), buffer);
}

}  // namespace ondrel
