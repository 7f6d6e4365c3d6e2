/*
 * Turns converted Adblock lists into one ordered pattern index plus the checked rules it points
 * to, answers requests against it, stores and restores it as bytes, and builds the element-hiding
 * script. compile lays the index out in four consecutive parts and keeps their sizes in the
 * counters. accepts and match turn an index back into its part, so the layout made in compile, the
 * counters written by serialize and the checks in consistent must all agree. The hiding script is
 * built once, at compile time, from the lists' hiding rules and then carried inside the compiled
 * object.
 */
#include "CompiledFilter.h"

#include "platform/BinaryStream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cstdio>
#include <map>

namespace ondrel {

std::shared_ptr<const CompiledFilterLists> CompiledFilterLists::compile(const QList<AdblockList> &lists) {
    auto compiled = std::make_shared<CompiledFilterLists>();
    QStringList patterns;
    std::vector<CheckedRule> checkedBlocks;
    for (const AdblockList &list : lists) {
        patterns += list.patterns;
        for (const CheckedRule &rule : list.checked) {
            // Checked exceptions go straight into m_checked so they fill its front in the same
            // order as their pre-patterns enter the index; checked blocks wait until after the
            // pattern list.
            if (rule.exception) compiled->m_checked.push_back(rule);
            else checkedBlocks.push_back(rule);
        }
    }
    const QStringList sorted = ContentFilterMatcher::sortedUnique(patterns);
    QStringList entries;
    for (const QString &entry : sorted) {
        // Relies on sortedUnique putting every exception ahead of all block patterns: the loop
        // stops at the first entry that is not an exception.
        if (!ContentFilterMatcher::isException(entry)) break;
        // The index gets the exception without its first character.
        entries << entry.mid(1);
    }
    compiled->m_plainExceptions = entries.size();
    // The list rule walks the whole list for a block, the exceptions' own entries included.
    compiled->m_plainBlocks = sorted.size();
    compiled->m_checkedExceptions = qsizetype(compiled->m_checked.size());
    // Pre-patterns are appended in m_checked order, so the k-th checked exception sits at index
    // m_plainExceptions + k.
    for (const CheckedRule &rule : compiled->m_checked) entries << rule.prePattern();
    // The block part is the sorted list as it is, so the exception entries appear here a second
    // time with their first character still on.
    entries += sorted;
    for (CheckedRule &rule : checkedBlocks) {
        entries << rule.prePattern();
        // The pre-pattern is taken before the move; checked blocks follow the checked exceptions
        // in m_checked, just as their entries follow the block part in the index.
        compiled->m_checked.push_back(std::move(rule));
    }
    compiled->m_index.build(entries);
    compiled->m_hidingScript = BuildHidingScript(lists);
    return compiled;
}

namespace {

void putRule(BinaryWriter &out, const CheckedRule &rule) {
    out.putText(rule.body);
    out.put<std::uint8_t>(std::uint8_t(rule.start));
    // Two flags share one byte, bit 0 the end anchor and bit 1 the exception, so the stored value
    // is 0 to 3.
    out.put<std::uint8_t>(std::uint8_t((rule.endAnchor ? 1 : 0) | (rule.exception ? 2 : 0)));
    out.put<std::uint32_t>(rule.kinds);
    out.put<std::int8_t>(rule.party);
    out.putTexts(rule.domains);
    out.putTexts(rule.notDomains);
}

CheckedRule getRule(BinaryReader &in) {
    CheckedRule rule;
    rule.body = in.getText();
    const auto start = in.get<std::uint8_t>();
    const auto flags = in.get<std::uint8_t>();
    rule.kinds = in.get<std::uint32_t>();
    rule.party = in.get<std::int8_t>();
    rule.domains = in.getTexts();
    rule.notDomains = in.getTexts();
    // Out-of-range values mark the reader failed rather than producing an anchor or party outside
    // its range; deserialize then returns null, so the returned rule is never kept.
    if (start > std::uint8_t(CheckedRule::Anchor::Host) || flags > 3 || rule.party < -1 || rule.party > 1) in.fail();
    rule.start = CheckedRule::Anchor(start);
    rule.endAnchor = flags & 1;
    rule.exception = flags & 2;
    return rule;
}

}  // namespace

QByteArray CompiledFilterLists::serialize() const {
    BinaryWriter out;
    // Field order is the whole format: deserialize reads the three counts, the rule count, the
    // rules, the script and the index in this same order, so any change must be made in both.
    out.put<std::int64_t>(m_plainExceptions);
    out.put<std::int64_t>(m_checkedExceptions);
    out.put<std::int64_t>(m_plainBlocks);
    out.put<std::uint64_t>(m_checked.size());
    for (const CheckedRule &rule : m_checked) putRule(out, rule);
    out.putText(m_hidingScript);
    m_index.save(out);
    return out.bytes();
}

std::shared_ptr<const CompiledFilterLists> CompiledFilterLists::deserialize(QByteArrayView bytes) {
    BinaryReader in(bytes);
    auto lists = std::make_shared<CompiledFilterLists>();
    lists->m_plainExceptions = qsizetype(in.get<std::int64_t>());
    lists->m_checkedExceptions = qsizetype(in.get<std::int64_t>());
    lists->m_plainBlocks = qsizetype(in.get<std::int64_t>());
    const auto rules = in.get<std::uint64_t>();
    // A rule takes at least its fixed fields and three length words.
    if (rules > std::uint64_t(bytes.size()) / 31) return nullptr;
    lists->m_checked.reserve(std::size_t(rules));
    // Reading stops once the reader has failed, and the failure is caught by the check below.
    for (std::uint64_t i = 0; i < rules && !in.failed(); ++i) lists->m_checked.push_back(getRule(in));
    lists->m_hidingScript = in.getText();
    // Trailing bytes, or counters that do not fit the index size, are rejected as well, so every
    // index later given to accepts names a real part.
    if (in.failed() || !lists->m_index.restore(in) || !in.atEnd() || !lists->consistent()) return nullptr;
    return lists;
}

// The index's entries are the four parts in their order, so every index it gives names a part.
bool CompiledFilterLists::consistent() const {
    const auto checked = qsizetype(m_checked.size());
    // For example, 2 plain exceptions, 3 checked rules and 10 block entries need an index of
    // exactly 15 entries.
    return m_plainExceptions >= 0 && m_plainBlocks >= m_plainExceptions && m_checkedExceptions >= 0 &&
           m_checkedExceptions <= checked && m_plainBlocks <= m_index.size() &&
           m_index.size() == m_plainExceptions + checked + m_plainBlocks;
}

CompiledFilterLists::Match CompiledFilterLists::match(const RuleContext &context) const {
    // One prepared text per thread is refilled on each call, so several threads can match without
    // sharing it.
    thread_local IndexedText indexed;
    indexed.assign(context.text);
    return match(context, indexed);
}

// Whether the entry at index counts: a pattern-list entry always, a checked rule when its
// exact check passes.
bool CompiledFilterLists::accepts(const RuleContext &context, qsizetype index) const {
    const qsizetype checkedExceptionsEnd = m_plainExceptions + m_checkedExceptions;
    const qsizetype plainBlocksEnd = checkedExceptionsEnd + m_plainBlocks;
    if (index < m_plainExceptions || (index >= checkedExceptionsEnd && index < plainBlocksEnd)) return true;
    // Each checked part is offset separately. With 2 plain exceptions, 3 checked exceptions and 10
    // block entries, indices 2 to 4 map to m_checked 0 to 2, and index 15 onward maps to m_checked
    // 3 onward, the checked blocks.
    const qsizetype checked = index < plainBlocksEnd ? index - m_plainExceptions : index - plainBlocksEnd + m_checkedExceptions;
    return ruleApplies(m_checked[std::size_t(checked)], context);
}

CompiledFilterLists::Match CompiledFilterLists::match(const RuleContext &context, const IndexedText &text) const {
    struct Asking {
        const CompiledFilterLists *lists;
        const RuleContext *context;
    } asking{this, &context};
    // A lambda without captures converts to a plain function pointer, so the rules and the context
    // reach it through the untyped data pointer.
    const auto accept = [](const void *data, qsizetype index) {
        const auto *a = static_cast<const Asking *>(data);
        return a->lists->accepts(*a->context, index);
    };
    // A negative result means nothing was accepted. Exceptions occupy the lowest indices, so the
    // first accepted entry is an exception whenever any exception applies.
    const qsizetype index = m_index.firstMatch(text, accept, &asking);
    const qsizetype checkedExceptionsEnd = m_plainExceptions + m_checkedExceptions;
    const qsizetype plainBlocksEnd = checkedExceptionsEnd + m_plainBlocks;
    if (index < 0) return {};
    if (index < checkedExceptionsEnd) return {Verdict::Excepted, nullptr};
    // Only plain blocks report their text, which stays valid as long as the index does.
    if (index < plainBlocksEnd) return {Verdict::Blocked, m_index.patternText(index)};
    return {Verdict::Blocked, nullptr};
}

CompiledFilterLists::Match CompiledFilterLists::matchUrl(const QString &url) const {
    const QString text = ContentFilterMatcher::filterText(url);
    // A null text from filterText gives no verdict at all.
    if (text.isNull()) return {};
    return match(RuleContext(text, ResourceKind::Other, QStringView()));
}

namespace {

// Appended to every selector, both here and as %2 in the script, so an exception's key (selector
// plus this text) equals a generic sheet line exactly.
const QString kHide = QStringLiteral("{display:none!important}");

QJsonObject toSet(const QStringList &sites) {
    QJsonObject object;
    // The value 1 is what the script's set[s] === 1 test looks for.
    for (const QString &site : sites) object.insert(site, 1);
    return object;
}

// The hiding rules of all lists, gathered within the bounds.
struct HidingSheets {
    QString generic;                         // one "selector{...}" line after another
    std::map<QString, QString> perSite;      // site -> its own lines
    std::map<QString, QJsonArray> excepted;  // site -> generic selectors not applied there
    // siteChars charges per-site lines and site exceptions against one shared bound; dropped
    // counts rules, not sites.
    qsizetype siteChars = 0;
    qsizetype dropped = 0;

    // Within a rule's length of the bound: no further generic rule is looked at.
    bool genericFull() const { return generic.size() + 256 > kMaxGenericHidingChars; }
    bool addGeneric(const QString &selector) {
        // The extra 1 is for the newline.
        if (generic.size() + selector.size() + kHide.size() + 1 > kMaxGenericHidingChars) return false;
        generic += selector + kHide + QLatin1Char('\n');
        return true;
    }
    bool addForSite(const QString &site, const QString &selector, bool exception) {
        // Each entry costs its site, selector and hide text plus 8; for example, site example.com
        // with selector .ad costs 11 + 3 + 24 + 8 = 46.
        const qsizetype size = site.size() + selector.size() + kHide.size() + 8;
        if (siteChars + size > kMaxSiteHidingChars) return false;
        siteChars += size;
        if (exception) excepted[site].append(selector);
        else perSite[site] += selector + kHide + QLatin1Char('\n');
        return true;
    }
};

HidingSheets gatherHiding(const QList<AdblockList> &lists) {
    QSet<QString> genericExceptions;
    // First pass: a selector excepted with no sites named is skipped for every rule in every list,
    // whichever list holds the exception.
    for (const AdblockList &list : lists)
        for (const HidingRule &rule : list.hiding)
            if (rule.exception && rule.domains.isEmpty() && rule.notDomains.isEmpty()) genericExceptions.insert(rule.selector);
    HidingSheets sheets;
    QSet<QString> genericSeen;
    for (const AdblockList &list : lists)
        for (const HidingRule &rule : list.hiding) {
            bool kept = true;
            // An exception with no sites adds nothing here; it takes effect through the skip in
            // the next branch.
            if (rule.exception) {
                // The add call comes before && kept, so every site is still tried after one has
                // failed.
                for (const QString &site : rule.domains) kept = sheets.addForSite(site, rule.selector, true) && kept;
            } else if (genericExceptions.contains(rule.selector)) {
                continue;
            } else if (rule.domains.isEmpty()) {
                // Once the sheet is near its bound, every later generic rule counts as dropped,
                // duplicates included.
                if (sheets.genericFull()) kept = false;
                else if (genericSeen.contains(rule.selector)) continue;
                else {
                    genericSeen.insert(rule.selector);
                    kept = sheets.addGeneric(rule.selector);
                    // Sites this generic selector excludes become exceptions for it, removed in
                    // the script like any other exception.
                    for (const QString &site : rule.notDomains) kept = sheets.addForSite(site, rule.selector, true) && kept;
                }
            } else {
                for (const QString &site : rule.domains) kept = sheets.addForSite(site, rule.selector, false) && kept;
            }
            // A rule counts once as dropped, however many of its sites did not fit.
            if (!kept) ++sheets.dropped;
        }
    return sheets;
}

}  // namespace

QString BuildHidingScript(const QList<AdblockList> &lists) {
    const HidingSheets sheets = gatherHiding(lists);
    if (sheets.dropped > 0)
        std::fprintf(stderr,
                     "Ondrel: %lld element-hiding rules of the filter lists are not applied: the lists hide more than "
                     "the bounds each page can take.\n",
                     static_cast<long long>(sheets.dropped));
    // With nothing to hide the script is empty, even when lists carry only exceptions or turn
    // hiding off.
    if (sheets.generic.isEmpty() && sheets.perSite.empty()) return QString();

    QStringList offSites, genericOffSites;
    for (const AdblockList &list : lists) {
        offSites += list.hidingOffSites;
        genericOffSites += list.genericOffSites;
    }
    QJsonObject perSite, excepted;
    for (const auto &[site, lines] : sheets.perSite) perSite.insert(site, lines);
    for (const auto &[site, selectors] : sheets.excepted) excepted.insert(site, selectors);
    QJsonObject data;
    data.insert(QStringLiteral("g"), sheets.generic);
    data.insert(QStringLiteral("s"), perSite);
    data.insert(QStringLiteral("x"), excepted);
    data.insert(QStringLiteral("off"), toSet(offSites));
    data.insert(QStringLiteral("goff"), toSet(genericOffSites));
    // The script walks the host and each parent domain (a.b.com, b.com, com) and stops on an off
    // site. It drops generic lines that equal an excepted selector plus the hide text, then
    // appends the sites' own lines. %1 receives this JSON and %2 the hide text.
    const QString json = QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
    // Runs in the program's own world as each document is created; the page's scripts neither
    // see nor reach it. The sheet hides the elements, so hidden advertising leaves no box. A
    // site's exceptions take their generic lines out in one pass over the sheet.
    return QStringLiteral(R"((function () {
  'use strict';
  var D = %1;
  var host = location.hostname;
  if (!host) { try { host = window.top.location.hostname; } catch (e) {} }
  host = (host || '').toLowerCase();
  var sites = [];
  for (var h = host; h; ) { sites.push(h); var dot = h.indexOf('.'); if (dot < 0) break; h = h.slice(dot + 1); }
  function listed(set) { return sites.some(function (s) { return set[s] === 1; }); }
  if (listed(D.off)) return;
  var css = listed(D.goff) ? '' : D.g;
  var except = null;
  sites.forEach(function (s) {
    if (!D.x[s]) return;
    except = except || Object.create(null);
    D.x[s].forEach(function (selector) { except[selector + '%2'] = 1; });
  });
  if (except && css) css = css.split('\n').filter(function (line) { return !except[line]; }).join('\n');
  sites.forEach(function (s) { if (D.s[s]) css += '\n' + D.s[s]; });
  if (css.length < 2) return;
  function attach() {
    var style = document.createElement('style');
    style.setAttribute('data-ondrel', 'hiding');
    style.textContent = css;
    (document.head || document.documentElement).appendChild(style);
  }
  try {
    var sheet = new CSSStyleSheet();
    sheet.replaceSync(css);
    document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);
  } catch (e) {
    if (document.documentElement) attach();
    else document.addEventListener('readystatechange', attach, { once: true });
  }
})();)")
        .arg(json, kHide);
}

}  // namespace ondrel
