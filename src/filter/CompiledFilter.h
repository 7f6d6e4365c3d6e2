#pragma once

#include "filter/AdblockList.h"
#include "settings/FilterPatternIndex.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace ondrel {

// Checked rules found through an index over their pre-patterns.
class CheckedRuleSet {
public:
    void build(std::vector<CheckedRule> rules);
    // The first rule (in list order) that applies to the request, or null.
    const CheckedRule *firstMatch(const RuleContext &context) const;
    qsizetype size() const { return qsizetype(m_rules.size()); }

private:
    std::vector<CheckedRule> m_rules;
    FilterPatternIndex m_index;
};

// The imported lists, converted and indexed, ready to be asked (immutable once made, so it can
// be made on a worker thread and handed to the user-interface thread whole).
class CompiledFilterLists {
public:
    static std::shared_ptr<const CompiledFilterLists> compile(const QList<AdblockList> &lists);

    const ContentFilterMatcher &patterns() const { return m_patterns; }
    const CheckedRuleSet &blocks() const { return m_blocks; }
    const CheckedRuleSet &exceptions() const { return m_exceptions; }
    // The element-hiding script for the program's world ("" when the lists hide nothing).
    const QString &hidingScript() const { return m_hidingScript; }

private:
    ContentFilterMatcher m_patterns;
    CheckedRuleSet m_blocks;
    CheckedRuleSet m_exceptions;
    QString m_hidingScript;
};

// The element-hiding script: per document, the generic selectors (unless the site turns them
// off) and the site's own, minus the site's exceptions, as a style sheet that hides them.
QString BuildHidingScript(const QList<AdblockList> &lists);

}  // namespace ondrel
