#include "CompiledFilter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <map>

namespace ondrel {

std::shared_ptr<const CompiledFilterLists> CompiledFilterLists::compile(const QList<AdblockList> &lists) {
    auto compiled = std::make_shared<CompiledFilterLists>();
    QStringList patterns;
    std::vector<CheckedRule> checkedBlocks;
    for (const AdblockList &list : lists) {
        patterns += list.patterns;
        for (const CheckedRule &rule : list.checked) {
            if (rule.exception) compiled->m_checked.push_back(rule);
            else checkedBlocks.push_back(rule);
        }
    }
    const QStringList sorted = ContentFilterMatcher::sortedUnique(patterns);
    QStringList entries;
    for (const QString &entry : sorted) {
        if (!ContentFilterMatcher::isException(entry)) break;
        entries << entry.mid(1);
    }
    compiled->m_plainExceptions = entries.size();
    // The list rule walks the whole list for a block, the exceptions' own entries included.
    compiled->m_plainBlocks = sorted;
    compiled->m_checkedExceptions = qsizetype(compiled->m_checked.size());
    for (const CheckedRule &rule : compiled->m_checked) entries << rule.prePattern();
    entries += compiled->m_plainBlocks;
    for (CheckedRule &rule : checkedBlocks) {
        entries << rule.prePattern();
        compiled->m_checked.push_back(std::move(rule));
    }
    compiled->m_index.build(entries);
    compiled->m_hidingScript = BuildHidingScript(lists);
    return compiled;
}

CompiledFilterLists::Match CompiledFilterLists::match(const RuleContext &context) const {
    thread_local IndexedText indexed;
    indexed.assign(context.text);
    return match(context, indexed);
}

// Whether the entry at index counts: a pattern-list entry always, a checked rule when its
// exact check passes.
bool CompiledFilterLists::accepts(const RuleContext &context, qsizetype index) const {
    const qsizetype checkedExceptionsEnd = m_plainExceptions + m_checkedExceptions;
    const qsizetype plainBlocksEnd = checkedExceptionsEnd + m_plainBlocks.size();
    if (index < m_plainExceptions || (index >= checkedExceptionsEnd && index < plainBlocksEnd)) return true;
    const qsizetype checked = index < plainBlocksEnd ? index - m_plainExceptions : index - plainBlocksEnd + m_checkedExceptions;
    return ruleApplies(m_checked[std::size_t(checked)], context);
}

CompiledFilterLists::Match CompiledFilterLists::match(const RuleContext &context, const IndexedText &text) const {
    struct Asking {
        const CompiledFilterLists *lists;
        const RuleContext *context;
    } asking{this, &context};
    const auto accept = [](const void *data, qsizetype index) {
        const auto *a = static_cast<const Asking *>(data);
        return a->lists->accepts(*a->context, index);
    };
    const qsizetype index = m_index.firstMatch(text, accept, &asking);
    const qsizetype checkedExceptionsEnd = m_plainExceptions + m_checkedExceptions;
    const qsizetype plainBlocksEnd = checkedExceptionsEnd + m_plainBlocks.size();
    if (index < 0) return {};
    if (index < checkedExceptionsEnd) return {Verdict::Excepted, nullptr};
    if (index < plainBlocksEnd) return {Verdict::Blocked, &m_plainBlocks.at(index - checkedExceptionsEnd)};
    return {Verdict::Blocked, nullptr};
}

CompiledFilterLists::Match CompiledFilterLists::matchUrl(const QString &url) const {
    const QString text = ContentFilterMatcher::filterText(url);
    if (text.isNull()) return {};
    return match(RuleContext(text, ResourceKind::Other, QStringView()));
}

namespace {

const QString kHide = QStringLiteral("{display:none!important}\n");

QJsonObject toObject(const std::map<QString, QString> &map) {
    QJsonObject object;
    for (const auto &[key, value] : map) object.insert(key, value);
    return object;
}

QJsonObject toSet(const QStringList &sites) {
    QJsonObject object;
    for (const QString &site : sites) object.insert(site, 1);
    return object;
}

}  // namespace

QString BuildHidingScript(const QList<AdblockList> &lists) {
    QSet<QString> genericExceptions;
    for (const AdblockList &list : lists)
        for (const HidingRule &rule : list.hiding)
            if (rule.exception && rule.domains.isEmpty() && rule.notDomains.isEmpty()) genericExceptions.insert(rule.selector);

    QString generic = QStringLiteral("\n");
    QSet<QString> genericSeen;
    std::map<QString, QString> perSite;     // site -> style sheet text
    std::map<QString, QJsonArray> removed;  // site -> generic lines not applied there
    QStringList offSites, genericOffSites;
    for (const AdblockList &list : lists) {
        offSites += list.hidingOffSites;
        genericOffSites += list.genericOffSites;
        for (const HidingRule &rule : list.hiding) {
            if (rule.exception) {
                for (const QString &site : rule.domains) removed[site].append(QLatin1Char('\n') + rule.selector + kHide);
                continue;
            }
            if (genericExceptions.contains(rule.selector)) continue;
            if (rule.domains.isEmpty()) {
                if (!genericSeen.contains(rule.selector)) {
                    genericSeen.insert(rule.selector);
                    generic += rule.selector + kHide;
                }
                for (const QString &site : rule.notDomains) removed[site].append(QLatin1Char('\n') + rule.selector + kHide);
                continue;
            }
            for (const QString &site : rule.domains) perSite[site] += rule.selector + kHide;
        }
    }
    if (generic.size() == 1 && perSite.empty()) return QString();

    QJsonObject removedObject;
    for (const auto &[site, lines] : removed) removedObject.insert(site, lines);
    QJsonObject data;
    data.insert(QStringLiteral("g"), generic);
    data.insert(QStringLiteral("s"), toObject(perSite));
    data.insert(QStringLiteral("x"), removedObject);
    data.insert(QStringLiteral("off"), toSet(offSites));
    data.insert(QStringLiteral("goff"), toSet(genericOffSites));
    const QString json = QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
    // Runs in the program's own world as each document is created; the page's scripts neither
    // see nor reach it. The sheet hides the elements, so hidden advertising leaves no box.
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
  var css = listed(D.goff) ? '\n' : D.g;
  sites.forEach(function (s) { if (D.x[s]) D.x[s].forEach(function (line) { css = css.split(line).join('\n'); }); });
  sites.forEach(function (s) { if (D.s[s]) css += D.s[s]; });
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
        .arg(json);
}

}  // namespace ondrel
