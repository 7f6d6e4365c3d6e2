/*
 * Turns the text of an ad-block filter list into element-hiding rules, plain wildcard patterns,
 * checked network rules and per-site hiding exceptions, counting the rules taken and skipped with
 * a reason for each skip. AdblockList::parse reads the list line by line: "!" lines feed the title
 * and expiry, parseHiding claims lines that use a "#" separator, and every other line is
 * lower-cased and given to parseNetwork. Network rules whose options change nothing become one or
 * two patterns in list.patterns, with exceptions marked by a leading "$". The rest become
 * CheckedRule entries, which ruleApplies tests against a RuleContext by kind, sites, party and
 * then text. Party tests use registrableDomain from libpsl, computed at most once per context.
 */
#include "AdblockList.h"

#include "i18n/Messages.h"

#include <libpsl.h>

#include <QByteArray>
#include <QHash>

namespace ondrel {

namespace {

// These reasons are also the keys that skipReasonText maps to message keys, so each string must
// stay equal to its entry there; option reasons are kOption followed by the option's name.
const QString kRegex = QStringLiteral("regular expression");
const QString kExtendedHiding = QStringLiteral("extended or script hiding rule");
const QString kExtendedSelector = QStringLiteral("selector this engine cannot apply");
const QString kUnsafeSelector = QStringLiteral("selector that could break the style sheet");
const QString kSiteWildcard = QStringLiteral("site with a wildcard");
const QString kSchemeAnchor = QStringLiteral("address of another scheme");
const QString kEverything = QStringLiteral("rule that matches every address");
const QString kNonAscii = QStringLiteral("non-ASCII address text");
const QString kDocument = QStringLiteral("whole-page rule");
const QString kPopup = QStringLiteral("pop-up rule");
const QString kOption = QStringLiteral("option ");  // followed by the option's name

// Counts one skipped rule in the total and under its reason; skippedBy[reason] starts from zero on
// first use.
void skip(AdblockList &list, const QString &reason) {
    ++list.rulesSkipped;
    ++list.skippedBy[reason];
}

// Only ASCII letters, digits, "_", "-", "." and "%" are not separators, so "/", "?", ":" and every
// non-ASCII character match "^".
bool isSeparator(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return false;
    return u != '_' && u != '-' && u != '.' && u != '%';
}

// The whole text against the body: "*" any run, "^" a separator or the end, others themselves.
bool bodyMatches(QStringView body, QStringView text) {
    // Wildcard matching that backtracks only to the most recent "*". Trace with body "a*c" and
    // text "abc": "a" matches; "*" records starP=1, starT=1; "c" fails against "b", so p=2 and
    // t=2; "c" matches, and p ends equal to the body size, so the result is true.
    qsizetype p = 0, t = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < body.size()) {
            const QChar c = body[p];
            if (c == u'*') {
                starP = p++;
                starT = t;
                continue;
            }
            if (c == u'^' ? isSeparator(text[t]) : c == text[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        // With no earlier "*" a mismatch is final; otherwise the star takes one more character and
        // the part after it is tried again.
        if (starP < 0) return false;
        p = starP + 1;
        t = ++starT;
    }
    while (p < body.size() && (body[p] == u'*' || body[p] == u'^')) ++p;
    return p == body.size();
}

// Length of the host part of a scheme-less address: up to the first "/", ":", "?" or "#", or the
// whole text when none occurs. A port therefore ends the host.
qsizetype hostEnd(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'/' || c == u':' || c == u'?' || c == u'#') return i;
    }
    return text.size();
}

// "a.com|~b.com" or "a.com,~b.com" into the two lists; false for a site with a wildcard.
bool parseSites(QStringView text, QChar separator, QStringList &domains, QStringList &notDomains) {
    // Empty entries and a lone "~" are ignored. A "*" or "/" fails the whole list even after
    // earlier sites were appended, and every caller then skips or rejects the rule.
    for (QStringView site : text.split(separator, Qt::SkipEmptyParts)) {
        const bool negated = site.startsWith(u'~');
        if (negated) site = site.mid(1);
        if (site.isEmpty()) continue;
        if (site.contains(u'*') || site.contains(u'/')) return false;
        (negated ? notDomains : domains) << site.toString();
    }
    return true;
}

// Characters that could end or escape the rule's block once the selector is written into a style
// sheet, or begin a comment, an at-rule or markup.
bool unsafeSelector(QStringView selector) {
    return selector.contains(u'{') || selector.contains(u'}') || selector.contains(u';') ||
           selector.contains(QLatin1String("/*")) || selector.contains(QLatin1String("*/")) || selector.contains(u'\\') ||
           selector.contains(u'<') || selector.contains(u'@');
}

// Procedural pseudo-classes that a plain style sheet cannot express; a plain substring test, so a
// marker anywhere in the selector skips it.
bool extendedSelector(QStringView selector) {
    static const char *const markers[] = {":-abp-",       ":has-text(",     ":xpath(",        ":matches-css",
                                          ":upward(",     ":remove(",       ":style(",        ":min-text-length(",
                                          ":watch-attr(", ":matches-path(", ":others(",       ":if(",
                                          ":if-not(",     ":nth-ancestor(", ":matches-attr(", ":matches-prop(",
                                          ":spath(",      ":has(",          ":contains(",     ":matches-media("};
    for (const char *marker : markers)
        if (selector.contains(QLatin1String(marker))) return true;
    return false;
}

// Element hiding: "sites##selector", "sites#@#selector" and the extended forms (skipped).
bool parseHiding(QStringView line, AdblockList &list) {
    // Returns false only when no separator form is found or the text before it is not a plain site
    // list, so the caller parses the line as a network rule; true means the line was handled,
    // whether taken or skipped.
    qsizetype at = -1;
    qsizetype length = 0;
    bool exception = false;
    bool extended = false;
    // Each "#" is tried against every form in table order. Example "example.com#@#.ad": the first
    // "#" is at 11, "##" fails, "#@#" matches, so at=11, length=3 and exception is true.
    for (qsizetype i = line.indexOf(u'#'); i >= 0 && i + 1 < line.size(); i = line.indexOf(u'#', i + 1)) {
        QStringView rest = line.mid(i);
        static const struct {
            const char *separator;
            bool exception;
            bool extended;
        } forms[] = {{"##", false, false},  {"#@#", true, false}, {"#?#", false, true}, {"#@?#", true, true},
                     {"#$#", false, true},  {"#@$#", true, true}, {"#%#", false, true}, {"#@%#", true, true},
                     {"#$?#", false, true}, {"#@$?#", true, true}};
        for (const auto &form : forms) {
            if (!rest.startsWith(QLatin1String(form.separator))) continue;
            at = i;
            length = qsizetype(qstrlen(form.separator));
            exception = form.exception;
            extended = form.extended;
            break;
        }
        // The first "#" at which a form starts wins, so later "#" characters stay in the selector,
        // as in "##div#x".
        if (at >= 0) break;
    }
    if (at < 0) return false;
    const QStringView sites = line.left(at);
    // A network rule may hold "#" in its address: only a plain site list comes before a separator.
    for (QChar c : sites)
        if (c == u'/' || c == u'|' || c == u'$' || c == u'^' || c == u'?' || c == u'=' || c == u'&') return false;
    const QStringView selector = line.mid(at + length).trimmed();
    // Scriptlet rules ("+js(") and HTML filters (a selector starting with "^") are skipped along
    // with the extended separator forms.
    if (extended || selector.startsWith(QLatin1String("+js(")) || selector.startsWith(u'^')) {
        skip(list, kExtendedHiding);
        return true;
    }
    if (selector.isEmpty() || unsafeSelector(selector)) {
        skip(list, kUnsafeSelector);
        return true;
    }
    if (extendedSelector(selector)) {
        skip(list, kExtendedSelector);
        return true;
    }
    HidingRule rule;
    rule.selector = selector.toString();
    rule.exception = exception;
    // Sites are lower-cased here while the selector keeps its case; an empty site list leaves both
    // lists empty.
    if (!parseSites(sites.toString().toLower(), u',', rule.domains, rule.notDomains)) {
        skip(list, kSiteWildcard);
        return true;
    }
    list.hiding.push_back(std::move(rule));
    ++list.rulesTaken;
    return true;
}

// party is 0 for any request, 1 for third-party only and -1 for first-party only; any records
// whether option text was present at all.
struct Options {
    std::uint32_t kinds = 0;
    std::uint32_t notKinds = 0;
    std::int8_t party = 0;
    QStringList domains, notDomains;
    bool elemHide = false, genericHide = false;
    bool documentOnly = false, popupOnly = false;
    bool any = false;
    QString unsupported;  // the first option that cannot be honoured
};

// Gives the resource bit for a type name. "document"/"doc" and "popup" set their flag with zero
// bits, "all" sets every bit except Document, and any other name returns false so the caller tries
// the other options.
bool kindByName(QStringView name, std::uint32_t &bits, bool &document, bool &popup) {
    static const struct {
        const char *name;
        ResourceKind kind;
    } kinds[] = {{"script", ResourceKind::Script},
                 {"image", ResourceKind::Image},
                 {"stylesheet", ResourceKind::Stylesheet},
                 {"css", ResourceKind::Stylesheet},
                 {"object", ResourceKind::Object},
                 {"object-subrequest", ResourceKind::Object},
                 {"xmlhttprequest", ResourceKind::XmlHttpRequest},
                 {"xhr", ResourceKind::XmlHttpRequest},
                 {"subdocument", ResourceKind::Subdocument},
                 {"frame", ResourceKind::Subdocument},
                 {"ping", ResourceKind::Ping},
                 {"beacon", ResourceKind::Ping},
                 {"media", ResourceKind::Media},
                 {"font", ResourceKind::Font},
                 {"other", ResourceKind::Other},
                 {"websocket", ResourceKind::WebSocket}};
    for (const auto &entry : kinds) {
        if (name == QLatin1String(entry.name)) {
            bits = resourceBit(entry.kind);
            return true;
        }
    }
    if (name == QLatin1String("document") || name == QLatin1String("doc")) {
        document = true;
        bits = 0;
        return true;
    }
    if (name == QLatin1String("popup")) {
        popup = true;
        bits = 0;
        return true;
    }
    if (name == QLatin1String("all")) {
        bits = ~resourceBit(ResourceKind::Document);
        return true;
    }
    return false;
}

Options parseOptions(QStringView text) {
    Options options;
    options.any = !text.isEmpty();
    // positiveKinds notes any non-negated type option; otherKinds notes one that carries resource
    // bits, that is, more than document or pop-up.
    bool positiveKinds = false, otherKinds = false;
    for (QStringView option : text.split(u',', Qt::SkipEmptyParts)) {
        const bool negated = option.startsWith(u'~');
        if (negated) option = option.mid(1);
        const qsizetype equals = option.indexOf(u'=');
        const QStringView name = equals < 0 ? option : option.left(equals);
        const QStringView value = equals < 0 ? QStringView() : option.mid(equals + 1);
        std::uint32_t bits = 0;
        bool document = false, popup = false;
        // A type name with "=value" is not taken as a type; unless it matches a later name it
        // becomes unsupported, e.g. "script=x" gives "option script=x"... the reason holds only
        // the name before "=", "option script".
        if (kindByName(name, bits, document, popup) && equals < 0) {
            if (negated) options.notKinds |= bits;
            else {
                if (bits) otherKinds = true;
                positiveKinds = true;
                options.kinds |= bits;
                options.documentOnly |= document;
                options.popupOnly |= popup;
            }
        } else if (name == QLatin1String("third-party") || name == QLatin1String("3p")) {
            // "~third-party" means first-party only, hence -1, and "~first-party" means
            // third-party only.
            options.party = negated ? -1 : 1;
        } else if (name == QLatin1String("first-party") || name == QLatin1String("1p")) {
            options.party = negated ? 1 : -1;
        } else if ((name == QLatin1String("domain") || name == QLatin1String("from")) && !negated) {
            if (!parseSites(value, u'|', options.domains, options.notDomains))
                options.unsupported = QStringLiteral("site with a wildcard");
        } else if (name == QLatin1String("elemhide") || name == QLatin1String("ehide")) {
            options.elemHide = true;
        } else if (name == QLatin1String("generichide") || name == QLatin1String("ghide")) {
            options.genericHide = true;
        } else if (name == QLatin1String("important") || name == QLatin1String("collapse")) {
            // Honoured as an ordinary rule; collapsing is what the substitute body does anyway.
        } else if (options.unsupported.isEmpty()) {
            options.unsupported = kOption + name.toString();
        }
    }
    // Reached when type options name only document and/or pop-up, as in "$document" alone;
    // "$popup,script" has a resource kind and is kept.
    if (positiveKinds && !otherKinds) {
        // Only whole pages or pop-ups: neither is this filter's (pages are never blocked,
        // pop-ups are the pop-up blocker's).
        if (options.unsupported.isEmpty()) options.unsupported = options.popupOnly ? kPopup : kDocument;
    }
    // With only negated types the rule covers every kind but Document minus those: "$~image"
    // covers all non-page kinds except images. With positive types the negated bits are removed
    // from the named set. Without type options kinds stays 0.
    if (!positiveKinds && options.notKinds) options.kinds = ~resourceBit(ResourceKind::Document) & ~options.notKinds;
    else options.kinds &= ~options.notKinds;
    return options;
}

// The host an "||host^" body names, or nothing when it names more than a host.
QString plainHost(QStringView body) {
    if (body.endsWith(u'^')) body.chop(1);
    if (body.isEmpty()) return QString();
    for (QChar c : body)
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_')) return QString();
    return body.toString();
}

// A leading "$" marks an exception in list.patterns. A blocking pattern whose first character
// sorts at or below "$" (such as "!", "#" or "$") is dropped here without being counted as
// skipped.
void addPlain(AdblockList &list, bool exception, const QString &pattern) {
    if (!exception && !pattern.isEmpty() && pattern.at(0) <= QLatin1Char('$')) return;  // would read as an exception
    list.patterns << (exception ? QLatin1Char('$') + pattern : pattern);
}

void parseNetwork(QStringView line, AdblockList &list) {
    // The line is already lower case, so options and addresses are compared in lower case.
    const bool exception = line.startsWith(QLatin1String("@@"));
    QStringView rule = exception ? line.mid(2) : line;
    QStringView optionText;
    // Text after the last "$" is options only when it starts like an option name; otherwise the
    // "$" stays in the address, e.g. "/price$/".
    if (const qsizetype dollar = rule.lastIndexOf(u'$'); dollar >= 0 && dollar + 1 < rule.size()) {
        const QChar first = rule[dollar + 1];
        if (first.isLetter() || first == u'~' || first == u'_' || first.isDigit()) {
            optionText = rule.mid(dollar + 1);
            rule = rule.left(dollar);
        }
    }
    const Options options = parseOptions(optionText);
    // An exception with elemhide or generichide goes on despite an unsupported option, so that
    // below it is counted under the page-exception reason instead.
    if (!options.unsupported.isEmpty() && !(exception && (options.elemHide || options.genericHide))) {
        skip(list, options.unsupported);
        return;
    }

    CheckedRule checked;
    checked.exception = exception;
    if (rule.startsWith(QLatin1String("||"))) {
        checked.start = CheckedRule::Anchor::Host;
        rule = rule.mid(2);
    } else if (rule.startsWith(u'|')) {
        checked.start = CheckedRule::Anchor::Start;
        rule = rule.mid(1);
    }
    if (rule.endsWith(u'|')) {
        checked.endAnchor = true;
        rule.chop(1);
    }
    // An unanchored body enclosed in "/" is a regular expression.
    if (checked.start == CheckedRule::Anchor::None && rule.size() > 1 && rule.startsWith(u'/') && rule.endsWith(u'/')) {
        skip(list, kRegex);
        return;
    }
    // A start anchor is kept only for http, https or "http*://"; the scheme is removed so the body
    // begins at the host, the way matchesText and hostEnd read the address text.
    if (checked.start == CheckedRule::Anchor::Start) {
        if (rule.startsWith(QLatin1String("http://"))) rule = rule.mid(7);
        else if (rule.startsWith(QLatin1String("https://"))) rule = rule.mid(8);
        else if (rule.startsWith(QLatin1String("http*://"))) rule = rule.mid(8);
        else {
            skip(list, kSchemeAnchor);
            return;
        }
    }
    if (rule.contains(QLatin1String("://"))) {
        skip(list, kSchemeAnchor);
        return;
    }
    // Only printable ASCII is accepted; spaces and control characters skip the rule too.
    for (QChar c : rule) {
        if (c.unicode() > 0x7e || c.unicode() < 0x21) {
            skip(list, kNonAscii);
            return;
        }
    }

    // "@@||example.com^$elemhide" becomes "example.com" in hidingOffSites; generichide goes to
    // genericOffSites, and elemhide wins when both are given.
    if (exception && (options.elemHide || options.genericHide)) {
        const QString host = checked.start == CheckedRule::Anchor::None ? QString() : plainHost(rule);
        if (host.isEmpty() || !options.unsupported.isEmpty()) {
            skip(list, QStringLiteral("page exception for hiding that names more than a site"));
            return;
        }
        (options.elemHide ? list.hidingOffSites : list.genericOffSites) << host;
        ++list.rulesTaken;
        return;
    }

    while (checked.start == CheckedRule::Anchor::None && rule.startsWith(u'*')) rule = rule.mid(1);
    if (!checked.endAnchor)
        while (rule.endsWith(u'*')) rule.chop(1);
    // An empty body matches every address, so it is kept only when a domain option limits it.
    if (rule.isEmpty() && options.domains.isEmpty()) {
        skip(list, kEverything);
        return;
    }
    checked.body = rule.toString();

    // True with no options, or with options equivalent to none such as "$all", which sets every
    // kind but Document and nothing else.
    const bool plainOptions = !options.any || (options.kinds == (~resourceBit(ResourceKind::Document)) && !options.party &&
                                               options.domains.isEmpty() && options.notDomains.isEmpty());
    const qsizetype caret = rule.indexOf(u'^');
    const bool caretOnlyAtHostEnd =
        caret < 0 || (caret == rule.size() - 1 && checked.start == CheckedRule::Anchor::Host && !plainHost(rule).isEmpty());
    if (plainOptions && !rule.contains(u'?') && caretOnlyAtHostEnd && !rule.isEmpty()) {
        const QString tail = checked.endAnchor ? QString() : QStringLiteral("*");
        QString base = rule.toString();
        if (caret >= 0) base.replace(base.size() - 1, 1, QLatin1Char('/'));
        switch (checked.start) {
        case CheckedRule::Anchor::Host:
            addPlain(list, exception, base + tail);
            addPlain(list, exception, QStringLiteral("*.") + base + tail);
            break;
        case CheckedRule::Anchor::Start:
            addPlain(list, exception, base + tail);
            break;
        case CheckedRule::Anchor::None:
            addPlain(list, exception, QLatin1Char('*') + base + tail);
            break;
        }
        ++list.rulesTaken;
        return;
    }
    // kinds 0 means every kind except Document in ruleApplies, so options equal to that set are
    // stored as 0.
    checked.kinds = options.any ? options.kinds : 0;
    if (checked.kinds == (~resourceBit(ResourceKind::Document))) checked.kinds = 0;
    checked.party = options.party;
    checked.domains = options.domains;
    checked.notDomains = options.notDomains;
    list.checked.push_back(std::move(checked));
    ++list.rulesTaken;
}

// "! Title: X" sets the title. "! Expires: 4 days" gives 4 × 24 = 96 hours, "12 hours" gives 12,
// both capped at kLongestExpiresHours; no digits or zero leave expiresHours unchanged.
void readHeader(QStringView line, AdblockList &list) {
    const QStringView comment = line.mid(1).trimmed();
    if (comment.startsWith(QLatin1String("title:"), Qt::CaseInsensitive)) {
        list.title = comment.mid(6).trimmed().toString();
    } else if (comment.startsWith(QLatin1String("expires:"), Qt::CaseInsensitive)) {
        const QStringView value = comment.mid(8).trimmed();
        // The count is capped while it is read, so no number of digits can overflow it.
        constexpr int kLongestHours = AdblockList::kLongestExpiresHours;
        qsizetype digits = 0;
        int number = 0;
        for (; digits < value.size() && value[digits] >= u'0' && value[digits] <= u'9'; ++digits)
            number = std::min(number * 10 + (value[digits].unicode() - u'0'), kLongestHours);
        if (number <= 0) return;
        const bool hours = value.mid(digits).trimmed().startsWith(u'h', Qt::CaseInsensitive);
        list.expiresHours = std::min(hours ? number : number * 24, kLongestHours);
    }
}

}  // namespace

// Known reasons become messages in the program's language, "option X" reasons get the option name
// inserted, and any other reason, such as the page-exception one, is returned as it stands.
QString skipReasonText(const QString &reason) {
    static const QHash<QString, const char *> keys{
        {kRegex, "CKR_FilterSkipRegex"},
        {kExtendedHiding, "CKR_FilterSkipExtendedHiding"},
        {kExtendedSelector, "CKR_FilterSkipExtendedSelector"},
        {kUnsafeSelector, "CKR_FilterSkipUnsafeSelector"},
        {kSiteWildcard, "CKR_FilterSkipSiteWildcard"},
        {kSchemeAnchor, "CKR_FilterSkipSchemeAnchor"},
        {kEverything, "CKR_FilterSkipEverything"},
        {kNonAscii, "CKR_FilterSkipNonAscii"},
        {kDocument, "CKR_FilterSkipDocument"},
        {kPopup, "CKR_FilterSkipPopup"},
    };
    if (const char *key = keys.value(reason)) return Msg(key);
    if (reason.startsWith(kOption)) return Msg("CKR_FilterSkipOption").arg(reason.mid(kOption.size()));
    return reason;
}

// Builds a looser pattern that matches every text matchesText accepts: each "^" becomes "*", runs
// of stars collapse, a leading "*" is added unless start-anchored, and a trailing one is added
// unless end-anchored, or when the body ends in "^". Unanchored "ad^img" gives "*ad*img*".
QString CheckedRule::prePattern() const {
    QString pattern;
    pattern.reserve(body.size() + 2);
    if (start != Anchor::Start) pattern += QLatin1Char('*');
    for (QChar c : body) {
        const QChar out = c == u'^' ? QChar(u'*') : c;
        if (out == u'*' && pattern.endsWith(u'*')) continue;
        pattern += out;
    }
    if (!endAnchor || body.endsWith(u'^')) {
        if (!pattern.endsWith(u'*')) pattern += QLatin1Char('*');
    }
    return pattern;
}

// A host anchor tries the body at the start of the text and after each "." within the host part,
// so "||example.com" matches "example.com/x" and "ads.example.com/x" but not "badexample.com/x".
bool CheckedRule::matchesText(QStringView text) const {
    const QString full = endAnchor ? body : body + QLatin1Char('*');
    switch (start) {
    case Anchor::Start:
        return bodyMatches(full, text);
    case Anchor::None:
        return bodyMatches(QLatin1Char('*') + full, text);
    case Anchor::Host: {
        if (bodyMatches(full, text)) return true;
        const qsizetype end = hostEnd(text);
        for (qsizetype i = 0; i < end; ++i)
            if (text[i] == u'.' && bodyMatches(full, text.mid(i + 1))) return true;
        return false;
    }
    }
    return false;
}

// "a.example.com" lies within "example.com", but "badexample.com" does not, because the character
// before the suffix must be ".".
bool hostWithin(QStringView host, QStringView domain) {
    if (!host.endsWith(domain)) return false;
    return host.size() == domain.size() || host[host.size() - domain.size() - 1] == u'.';
}

// Computed on first use and kept in m_thirdParty, where a negative value means not yet known; an
// empty page host counts as third-party.
bool RuleContext::thirdParty() const {
    if (m_thirdParty < 0) {
        const QStringView host = text.left(hostEnd(text));
        m_thirdParty = pageHost.isEmpty() || registrableDomain(host.toString()) != registrableDomain(pageHost.toString());
    }
    return m_thirdParty > 0;
}

// Tests run cheapest first: kind, required sites, excluded sites, party (so registrable domains
// are looked up only for rules with a party option), then the text. kinds 0 accepts every kind
// except Document.
bool ruleApplies(const CheckedRule &rule, const RuleContext &context) {
    if (rule.kinds ? !(rule.kinds & resourceBit(context.kind)) : context.kind == ResourceKind::Document) return false;
    if (!rule.domains.isEmpty()) {
        bool inside = false;
        for (const QString &domain : rule.domains) inside = inside || hostWithin(context.pageHost, domain);
        if (!inside) return false;
    }
    for (const QString &domain : rule.notDomains)
        if (hostWithin(context.pageHost, domain)) return false;
    if (rule.party != 0) {
        if ((rule.party > 0) != context.thirdParty()) return false;
    }
    return rule.matchesText(context.text);
}

// The suffix list is set up once, on the first call, preferring what psl_latest returns and
// falling back to the built-in list.
QString registrableDomain(const QString &host) {
    static const psl_ctx_t *context = [] {
        const psl_ctx_t *latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    if (host.isEmpty()) return host;
    if (context) {
        const QByteArray utf8 = host.toUtf8();
        if (const char *domain = psl_registrable_domain(context, utf8.constData())) return QString::fromUtf8(domain);
    }
    // Without the suffix list (or for a bare suffix): the last two labels.
    const qsizetype last = host.lastIndexOf(u'.');
    // Fallback keeps the last two labels: "a.b.example.com" gives "example.com", and "localhost"
    // is returned as it is.
    const qsizetype second = last > 0 ? host.lastIndexOf(u'.', last - 1) : -1;
    return second < 0 ? host : host.mid(second + 1);
}

// The first non-empty line decides looksLikeList by an "[Adblock" header or a "!" comment; "["
// lines are skipped wherever they appear.
AdblockList AdblockList::parse(QStringView text) {
    AdblockList list;
    bool first = true;
    for (QStringView raw : text.split(u'\n')) {
        QStringView line = raw.trimmed();
        if (line.isEmpty()) continue;
        if (first) {
            first = false;
            list.looksLikeList = line.startsWith(QLatin1String("[adblock"), Qt::CaseInsensitive) || line.startsWith(u'!');
            if (line.startsWith(u'[')) continue;
        }
        if (line.startsWith(u'!')) {
            readHeader(line, list);
            continue;
        }
        if (line.startsWith(u'[')) continue;
        // Selectors keep their case (class names and attribute values depend on it); addresses
        // and sites are matched in lower case.
        if (parseHiding(line, list)) continue;
        // parseNetwork reads a lower-cased temporary that lives only for this call; every rule it
        // stores copies its text out of it.
        parseNetwork(line.toString().toLower(), list);
    }
    // Without a header the text still counts as a list when at least one rule was taken and no
    // more were skipped: 3 taken and 2 skipped gives true, while 0 taken gives false.
    if (!list.looksLikeList) list.looksLikeList = list.rulesTaken > 0 && list.rulesTaken >= list.rulesSkipped;
    return list;
}

}  // namespace ondrel
