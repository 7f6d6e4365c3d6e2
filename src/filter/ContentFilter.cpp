/*
 * Decides per request whether the engine replaces a subresource with a substitute body.
 * filterRequest checks the on switch, normalises the URL and page host, and asks decide; only on a
 * block does it count, emit blocked and pick a body through bodyFor. decide drops the scheme,
 * lowercases the rest into a per-thread indexed buffer, and asks the user's matcher before the
 * imported lists. An exception from either source wins over any block.
 */
#include "ContentFilter.h"

#include "settings/TkrSettings.h"

namespace ondrel {

namespace {

// Where the address's first "://" ends, or -1.
qsizetype afterScheme(QStringView url) {
    for (qsizetype colon = url.indexOf(u':'); colon >= 0; colon = url.indexOf(u':', colon + 1)) {
        if (colon + 2 < url.size() && url[colon + 1] == u'/' && url[colon + 2] == u'/') return colon + 3;
    }
    return -1;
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
    const qsizetype textStart = afterScheme(url);
    // An address without "://" is never filtered.
    if (textStart < 0) return {};
    // The filter is asked on one thread; the buffers are reused by every call.
    thread_local IndexedText indexed;
    indexed.assignLowerCase(QStringView(url).mid(textStart));
    const QStringView text = indexed.text();
    const ContentFilterMatcher::Hit own = m_settings.FilterMatcher().find(indexed);
    if (own.exception) return {Verdict::Excepted};
    // With no imported lists, the user's first matching pattern decides alone.
    if (!m_lists) return own.pattern ? Decision{Verdict::Blocked, *own.pattern} : Decision{};

    const CompiledFilterLists::Match imported = m_lists->match(RuleContext(text, kind, pageHost), indexed);
    // An imported exception also overrides a block from the user's own patterns.
    if (imported.verdict == CompiledFilterLists::Verdict::Excepted) return {Verdict::Excepted};
    if (own.pattern) {
        // The first entry of the joined list, as the list would give it.
        const bool importedFirst = !imported.pattern.isEmpty() && imported.pattern.compare(*own.pattern, Qt::CaseInsensitive) < 0;
        return {Verdict::Blocked, importedFirst ? imported.pattern : QStringView(*own.pattern)};
    }
    if (imported.verdict == CompiledFilterLists::Verdict::Blocked) return {Verdict::Blocked, imported.pattern};
    return {};
}

SubstituteBody ContentFilter::filterRequest(const FilterRequest &request) {
    if (!m_settings.ContentFilter()) return SubstituteBody::None;
    const QString url = request.url.toString(QUrl::FullyEncoded | QUrl::RemoveFragment);
    // The page host is lowercased, like the address text the rules see.
    if (decide(url, request.firstParty.host().toLower(), request.kind).verdict != Verdict::Blocked) return SubstituteBody::None;
    m_settings.CountBlockedContent();
    Q_EMIT blocked(url);
    return bodyFor(url);
}

}  // namespace ondrel
