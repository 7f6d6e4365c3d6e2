#pragma once

#include "filter/AdblockList.h"
#include "settings/FilterPatternIndex.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace ondrel {

// The imported lists, converted and indexed, ready to be asked (immutable once made, so it can
// be made on a worker thread and handed to the user-interface thread whole).
//
// One index holds, in this order: the pattern-list exceptions, the checked exceptions, the
// whole pattern list as blocks (sorted as the list rule sorts it) and the checked blocks. The first
// entry that matches (a checked rule only when its exact check passes too) decides, in one pass:
// an exception anywhere wins, and otherwise the list's first block pattern is the one reported.
class CompiledFilterLists {
public:
    enum class Verdict { None, Excepted, Blocked };
    struct Match {
        Verdict verdict = Verdict::None;
        // The blocking pattern-list entry (empty for a checked rule), valid while these lists live.
        QStringView pattern;
    };

    static std::shared_ptr<const CompiledFilterLists> compile(const QList<AdblockList> &lists);
    // The compiled lists as bytes for the cache on disk, and back: null when the bytes are not
    // whole lists as serialize writes them (damaged, cut short or of another version).
    QByteArray serialize() const;
    static std::shared_ptr<const CompiledFilterLists> deserialize(QByteArrayView bytes);

    Match match(const RuleContext &context) const;
    // The same with the context's text already prepared for the index.
    Match match(const RuleContext &context, const IndexedText &text) const;
    // For an address alone (any kind but a page, no page site).
    Match matchUrl(const QString &url) const;
    qsizetype patternCount() const { return m_plainBlocks; }
    qsizetype checkedCount() const { return qsizetype(m_checked.size()); }
    // The element-hiding script for the program's world ("" when the lists hide nothing).
    const QString &hidingScript() const { return m_hidingScript; }

private:
    bool consistent() const;
    bool accepts(const RuleContext &context, qsizetype index) const;

    FilterPatternIndex m_index;
    qsizetype m_plainExceptions = 0;     // index entries [0, m_plainExceptions)
    qsizetype m_checkedExceptions = 0;   // then these
    qsizetype m_plainBlocks = 0;         // then these: the pattern list, its texts in the index
    std::vector<CheckedRule> m_checked;  // checked exceptions, then checked blocks
    QString m_hidingScript;
};

// Every document gets the whole script, so what it carries is bounded: the generic sheet at
// kMaxGenericHidingChars (the published EasyList needs about half of it) and the sites' own
// rules and exceptions together at kMaxSiteHidingChars (EasyList: about a third). Rules beyond
// the bounds are left out, first come first kept, and the number left out is printed.
inline constexpr qsizetype kMaxGenericHidingChars = 1024 * 1024;
inline constexpr qsizetype kMaxSiteHidingChars = 2 * 1024 * 1024;

// The element-hiding script: per document, the generic selectors (unless the site turns them
// off) and the site's own, minus the site's exceptions, as a style sheet that hides them.
QString BuildHidingScript(const QList<AdblockList> &lists);

}  // namespace ondrel
