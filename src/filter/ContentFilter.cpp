#include "ContentFilter.h"

#include "settings/TkrSettings.h"

namespace ondrel {

namespace {

// The address after its first "://", lower case, in a buffer reused by every call (the filter
// is asked on one thread); a null view when the address has no "://".
QStringView lowerAfterScheme(const QString &url) {
    thread_local QString buffer;
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    if (schemeEnd < 0) return QStringView();
    const qsizetype size = url.size() - schemeEnd - 3;
    buffer.resize(size);
    const QChar *from = url.constData() + schemeEnd + 3;
    QChar *to = buffer.data();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = from[i].unicode();
        to[i] = c < 0x80 ? QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) : from[i].toLower();
    }
    return QStringView(buffer.constData(), size).isNull() ? QStringView(u"") : QStringView(buffer.constData(), size);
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
    const QStringView text = lowerAfterScheme(url);
    if (text.isNull()) return {};
    thread_local IndexedText indexed;
    indexed.assign(text);
    const ContentFilterMatcher::Result own = m_settings.FilterMatcher().matchText(indexed);
    if (own.exception) return {Verdict::Excepted, QString()};
    if (!m_lists) return own.blocked ? Decision{Verdict::Blocked, own.pattern} : Decision{};

    const CompiledFilterLists::Match imported = m_lists->match(RuleContext(text, kind, pageHost), indexed);
    if (imported.verdict == CompiledFilterLists::Verdict::Excepted) return {Verdict::Excepted, QString()};
    if (own.blocked) {
        // The first entry of the joined list, as the list would give it.
        const bool importedFirst = !imported.pattern.isEmpty() && imported.pattern.compare(own.pattern, Qt::CaseInsensitive) < 0;
        return {Verdict::Blocked, importedFirst ? imported.pattern : own.pattern};
    }
    if (imported.verdict == CompiledFilterLists::Verdict::Blocked) return {Verdict::Blocked, imported.pattern};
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
