#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <vector>

namespace ondrel {

// Finds the first pattern (in list order) that matches a text under the wildcard rule without
// trying every pattern. Each pattern is filed under one key: a run of 3, 5 or 8 characters of
// its literal text (no "*" or "?"), the longest length it has, and among those the key fewest
// other patterns share. A text that a pattern matches holds that pattern's key, so a text only
// tries the patterns filed under the keys it holds (found through a filter, then a hash table),
// plus the patterns too short to have a key, which are always tried.
class FilterPatternIndex {
public:
    void build(const QStringList &patterns);
    // Index of the first matching pattern, or -1.
    qsizetype firstMatch(QStringView text) const { return firstMatch(text, nullptr); }
    // Index of the first matching pattern that accept also takes (any, when accept is null), or -1.
    qsizetype firstMatch(QStringView text, const std::function<bool(qsizetype)> *accept) const;
    qsizetype size() const { return m_patterns.size(); }
    bool isEmpty() const { return m_patterns.isEmpty(); }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t begin = 0;
        std::uint32_t count = 0;  // 0 marks an empty slot
    };
    template <int Length>
    void collectSlots(const char16_t *text, qsizetype size, std::vector<std::uint32_t> &hits) const;
    void fillTable(const std::vector<std::pair<std::uint64_t, std::uint32_t>> &filed);

    QStringList m_patterns;
    std::vector<Slot> m_slots;            // open addressing on the key's low bits, power-of-two size
    // A filter in front of the table, one word per value of a key's top bits with two bits set per
    // key: most runs of a text that are no key stop here.
    std::vector<std::uint64_t> m_filter;
    int m_wordShift = 63;
    unsigned m_lengthsUsed = 0;           // bit i: some pattern is filed under a key of the i-th length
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
        bool exception = false;  // an exception matched (then blocked is false)
    };

    void setPatterns(const QStringList &sortedPatterns);
    const QStringList &patterns() const { return m_patterns; }
    Result match(const QString &url) const;
    // The same for the text filterText gives.
    Result matchText(QStringView text) const;

    // The same rule by walking the list: the reference the index must agree with.
    static Result matchByScan(const QStringList &sortedPatterns, const QString &url);
    // Sorted without regard to case, duplicates (without regard to case) dropped.
    static QStringList sortedUnique(QStringList patterns);
    static bool isException(const QString &entry);
    // The lower-cased URL after its first "://"; a null string when there is none.
    static QString filterText(const QString &url);

private:
    QStringList m_patterns;
    qsizetype m_exceptionCount = 0;
    FilterPatternIndex m_index;
};

}  // namespace ondrel
