#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace ondrel {

// Finds the first pattern (in list order) that matches a text under the wildcard rule, without
// trying every pattern: each pattern is filed under one three-character run of its literal text
// (the rarest among all patterns), and a text only tries the patterns filed under the runs it
// holds. Patterns without such a run are always tried.
class FilterPatternIndex {
public:
    void build(const QStringList &patterns);
    // Index of the first matching pattern, or -1.
    qsizetype firstMatch(QStringView text) const;
    bool isEmpty() const { return m_patterns.isEmpty(); }

private:
    struct Slot {
        std::uint64_t gram = 0;
        std::uint32_t begin = 0;
        std::uint32_t count = 0;  // 0 marks an empty slot
    };
    const Slot *findSlot(std::uint64_t gram) const;

    QStringList m_patterns;
    std::vector<Slot> m_slots;            // open addressing, power-of-two size
    std::vector<std::uint32_t> m_filed;   // pattern indices, grouped per slot, ascending
    std::vector<std::uint32_t> m_always;  // patterns without a run of three literal characters
};

// The content-filter rule: the list is sorted without regard to case; entries at its start whose
// first character is "$" (or sorts before it) are exceptions whose text after that character is
// a pattern; a text matched by an exception is never blocked, otherwise the first entry that
// matches blocks it.
class ContentFilterMatcher {
public:
    struct Result {
        bool blocked = false;
        QString pattern;
    };

    void setPatterns(const QStringList &sortedPatterns);
    const QStringList &patterns() const { return m_patterns; }
    Result match(const QString &url) const;

    // The same rule by walking the list: the reference the index must agree with.
    static Result matchByScan(const QStringList &sortedPatterns, const QString &url);
    // Sorted without regard to case, duplicates (without regard to case) dropped.
    static QStringList sortedUnique(QStringList patterns);
    static bool isException(const QString &entry);
    // The lower-cased URL after its first "://"; a null string when there is none.
    static QString filterText(const QString &url);

private:
    QStringList m_patterns;
    FilterPatternIndex m_exceptions;
    FilterPatternIndex m_all;
};

}  // namespace ondrel
