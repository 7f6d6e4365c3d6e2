#pragma once

#include "common/RequestFilter.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <vector>

namespace ondrel {

// A network rule of an Adblock Plus list that the pattern list cannot express: it is found by
// its wildcard pre-pattern (every address it matches, the pre-pattern matches too) and then
// checked exactly: separators ("^"), literal "?", host anchors, resource kinds, first or
// third party, and the sites it applies to.
struct CheckedRule {
    enum class Anchor : std::uint8_t { None, Start, Host };
    QString body;  // lower case, between the anchors, over the address without its scheme
    Anchor start = Anchor::None;
    bool endAnchor = false;
    bool exception = false;
    std::uint32_t kinds = 0;  // resource kinds it applies to; 0: all but documents
    std::int8_t party = 0;    // 1 third-party requests only, -1 first-party only
    QStringList domains;      // the page's site must be one of these (or below)
    QStringList notDomains;   // and none of these

    QString prePattern() const;
    // Whether the body and anchors match the text (lower case, no scheme).
    bool matchesText(QStringView text) const;
};

// What a request looks like to the checked rules.
struct RuleContext {
    RuleContext(QStringView text, ResourceKind kind, QStringView pageHost) : text(text), kind(kind), pageHost(pageHost) {}
    QStringView text;  // the address without its scheme, lower case
    ResourceKind kind = ResourceKind::Other;
    QStringView pageHost;  // the host of the page's top-level document, lower case
    // Whether the request goes to another site than the page's (worked out when first asked).
    bool thirdParty() const;

private:
    mutable std::int8_t m_thirdParty = -1;
};
bool ruleApplies(const CheckedRule &rule, const RuleContext &context);

// An element-hiding rule: the selector, and the sites it applies to (none: every site).
struct HidingRule {
    QString selector;
    QStringList domains;
    QStringList notDomains;
    bool exception = false;  // "#@#": the selector is not hidden on these sites
};

// One list, converted.
struct AdblockList {
    // The longest refresh interval a list may ask for; longer ones are cut to it.
    static constexpr int kLongestExpiresHours = 24 * 30;

    QString title;
    int expiresHours = 0;  // from "! Expires:", 0 when the list names none
    QStringList patterns;  // pattern-list entries: block patterns, and "$" exceptions
    std::vector<CheckedRule> checked;
    std::vector<HidingRule> hiding;
    QStringList hidingOffSites;   // "@@...$elemhide": no hiding at all on these sites
    QStringList genericOffSites;  // "@@...$generichide": only site-specific hiding here
    int rulesTaken = 0;           // lines that became something above
    int rulesSkipped = 0;
    QMap<QString, int> skippedBy;  // reason -> lines
    bool looksLikeList = false;    // the text has the form of a filter list

    // Converts a list's text. Unknown forms are skipped and counted, never fatal.
    static AdblockList parse(QStringView text);
};

// A reason of skippedBy as a person reads it, in the language in use.
QString skipReasonText(const QString &reason);

// The registrable domain of a host ("a.b.example.co.uk" -> "example.co.uk").
QString registrableDomain(const QString &host);
// Whether host is domain or lies below it.
bool hostWithin(QStringView host, QStringView domain);

}  // namespace ondrel
