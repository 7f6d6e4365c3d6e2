#include "ContentFilter.h"

#include "settings/TkrSettings.h"

namespace ondrel {

namespace {

QStringView hostOf(QStringView text) {
    qsizetype end = 0;
    while (end < text.size() && text[end] != u'/' && text[end] != u':' && text[end] != u'?' && text[end] != u'#') ++end;
    QStringView host = text.left(end);
    if (const qsizetype at = host.lastIndexOf(u'@'); at >= 0) host = host.mid(at + 1);
    return host;
}

}  // namespace

ContentFilter::ContentFilter(TkrSettings &settings, QObject *parent) : QObject(parent), m_settings(settings) {}

void ContentFilter::setLists(std::shared_ptr<const CompiledFilterLists> lists) { m_lists = std::move(lists); }

SubstituteBody ContentFilter::bodyFor(const QString &url) {
    QStringView path = url;
    if (const qsizetype end = path.indexOf(u'?'); end >= 0) path = path.left(end);
    if (const qsizetype end = path.indexOf(u'#'); end >= 0) path = path.left(end);
    return path.endsWith(QLatin1String(".swf"), Qt::CaseInsensitive) ? SubstituteBody::Movie : SubstituteBody::Image;
}

ContentFilter::Decision ContentFilter::decide(const QString &url, const QString &pageHost, ResourceKind kind) const {
    // The page a person asked for always loads; only what it pulls in is filtered.
    if (kind == ResourceKind::Document) return {};
    const QString text = ContentFilterMatcher::filterText(url);
    if (text.isNull()) return {};
    const ContentFilterMatcher::Result own = m_settings.FilterMatcher().matchText(text);
    if (own.exception) return {Verdict::Excepted, QString()};
    if (!m_lists) return own.blocked ? Decision{Verdict::Blocked, own.pattern} : Decision{};

    const ContentFilterMatcher::Result imported = m_lists->patterns().matchText(text);
    if (imported.exception) return {Verdict::Excepted, QString()};
    QString requestDomain;
    RuleContext context;
    context.text = text;
    context.kind = kind;
    context.pageHost = pageHost;
    context.thirdParty = [&] {
        if (requestDomain.isNull()) requestDomain = registrableDomain(hostOf(text).toString());
        return pageHost.isEmpty() || registrableDomain(pageHost) != requestDomain;
    };
    if (m_lists->exceptions().firstMatch(context)) return {Verdict::Excepted, QString()};
    if (own.blocked || imported.blocked) {
        // The first entry of the joined list, as the list would give it.
        QString pattern = own.blocked ? own.pattern : imported.pattern;
        if (own.blocked && imported.blocked && imported.pattern.compare(own.pattern, Qt::CaseInsensitive) < 0)
            pattern = imported.pattern;
        return {Verdict::Blocked, pattern};
    }
    if (m_lists->blocks().firstMatch(context)) return {Verdict::Blocked, QString()};
    return {};
}

SubstituteBody ContentFilter::filterRequest(const FilterRequest &request) {
    if (!m_settings.ContentFilter()) return SubstituteBody::None;
    const QString url = request.url.toString(QUrl::FullyEncoded | QUrl::RemoveFragment);
    if (decide(url, request.firstParty.host().toLower(), request.kind).verdict != Verdict::Blocked)
        return SubstituteBody::None;
    m_settings.CountBlockedContent();
    Q_EMIT blocked(url);
    return bodyFor(url);
}

}  // namespace ondrel
