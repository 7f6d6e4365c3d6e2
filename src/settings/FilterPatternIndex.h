#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <vector>

namespace ondrel {

class BinaryReader;
class BinaryWriter;

// A text as the pattern index reads it: the text itself, and one byte per character (ASCII as
// it is, any other character folded into the upper half) followed by zeros, so that a run of up
// to eight characters is one load. Prepared once per request and asked of several indexes.
class IndexedText {
public:
    IndexedText() = default;
    explicit IndexedText(QStringView text) { assign(text); }
    // The view must stay valid while this object is asked.
    void assign(QStringView text);
    // A lower-cased copy of text (as QString::toLower makes it), kept here.
    void assignLowerCase(QStringView text);
    QStringView text() const { return m_text; }
    const std::uint8_t *bytes() const { return m_bytes.data(); }

private:
    void fold();

    QStringView m_text;
    std::vector<std::uint8_t> m_bytes;
    QString m_lowered;
};

// Finds the first pattern (in list order) that matches a text under the wildcard rule without
// trying every pattern. Each pattern is filed under one key: a run of 3, 5 or 8 characters of
// its literal text (no "*" or "?"), the longest length it has, and among those the key fewest
// other patterns share (a short list uses runs of 3 alone, so a text is read once). A text that
// a pattern matches holds that pattern's key, so a text only tries the patterns filed under the
// keys it holds (found through a filter, then a hash table), plus the patterns too short to have
// a key, which are always tried.
class FilterPatternIndex {
public:
    // An extra condition a matching pattern must meet to count (index in the list).
    using Accept = bool (*)(const void *context, qsizetype index);

    void build(const QStringList &patterns);
    // Index of the first matching pattern, or -1.
    qsizetype firstMatch(QStringView text) const;
    // Index of the first matching pattern that accept also takes (any, when accept is null), or -1.
    qsizetype firstMatch(const IndexedText &text, Accept accept = nullptr, const void *context = nullptr) const;
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // The text of the pattern at index as the index keeps it, valid while the index lives.
    QStringView patternText(qsizetype index) const;
    // How many patterns have no key and are tried for every text.
    qsizetype alwaysTriedCount() const { return qsizetype(m_always.size()); }

    // The built index as bytes for a cache, and back. restore checks that what it reads is a
    // whole index (every reference within its arrays, every probe ending) and is left empty,
    // returning false, when it is not.
    void save(BinaryWriter &out) const;
    bool restore(BinaryReader &in);

private:
    // A pattern in the order it is tried: filed under one key (the last of a key's patterns is
    // marked), its text in the pool.
    struct Entry {
        std::uint32_t pattern = 0;  // index in the list; kLastOfKey marks a key's last pattern
        std::uint32_t offset = 0;   // of its text in m_pool
        std::uint32_t length = 0;
    };
    static constexpr std::uint32_t kLastOfKey = 0x80000000u;
    struct Slot {
        std::uint32_t check = 0;       // the key hash's upper half
        std::uint32_t first = kEmpty;  // its first entry
    };
    static constexpr std::uint32_t kEmpty = 0xffffffffu;
    struct Search;
    struct KindProbe;
    // A filter in front of the table, one word per value of a key's top bits with three bits set
    // per key: most runs of a text that are no key stop here, before the table is read.
    struct Filter {
        std::vector<std::uint64_t> words;
        int shift = 63;
        static std::uint64_t bits(std::uint64_t hash) {
            return (std::uint64_t(1) << (hash & 63)) | (std::uint64_t(1) << ((hash >> 6) & 63)) |
                   (std::uint64_t(1) << ((hash >> 12) & 63));
        }
        void add(std::uint64_t hash) { words[hash >> shift] |= bits(hash); }
    };
    // Which pairs of characters the keys of one length begin with, one bit per pair of bytes.
    // Where few pairs occur (few keys), a position whose pair is none of them is passed over
    // without hashing; where most do, the pairs are not asked.
    struct LeadPairs {
        std::vector<std::uint64_t> bits = std::vector<std::uint64_t>(1024, 0);
        bool used = false;
        void set(std::uint16_t pair) { bits[pair >> 6] |= std::uint64_t(1) << (pair & 63); }
        void decideUse() {
            std::size_t set = 0;
            for (std::uint64_t word : bits) set += std::size_t(__builtin_popcountll(word));
            used = set < 65536 / 16;
        }
    };
    struct Filed {
        std::uint64_t key;
        std::uint32_t pattern;
        int which;           // the key's length, as a position in the key lengths
        std::uint16_t lead;  // the key's first two bytes
    };

    template <unsigned Lengths>
    void scan(Search &search) const;
    void tryKey(std::uint64_t hash, Search &search) const;
    void tryEntries(std::uint32_t first, Search &search) const;
    bool matches(const Entry &entry, QStringView text) const;
    void fillTable(const std::vector<Filed> &filed, const QStringList &patterns);
    void addToPool(std::uint32_t pattern, const QString &text, bool last);
    bool restoredWhole() const;
    void mapPatternsToEntries();

    qsizetype m_size = 0;
    std::vector<char16_t> m_pool;     // the patterns' texts, in the order they are tried
    std::vector<Entry> m_entries;     // grouped per key, ascending within a key
    std::vector<Slot> m_slots;        // open addressing on the key hash's low bits, power-of-two size
    std::array<Filter, 3> m_filters;  // one per key length
    std::array<LeadPairs, 3> m_leads;
    unsigned m_lengthsUsed = 0;   // bit i: some pattern is filed under a key of the i-th length
    std::vector<Entry> m_always;  // patterns without a long enough literal run, ascending
    // Each pattern's entry by its index in the list: in m_entries, or in m_always with
    // kLastOfKey set; kEmpty for none.
    std::vector<std::uint32_t> m_entryOfPattern;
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

    // The rule's answer without a copy: an exception matched, or the blocking entry (null when
    // none), valid until the patterns are set again.
    struct Hit {
        bool exception = false;
        const QString *pattern = nullptr;
    };

    void setPatterns(const QStringList &sortedPatterns);
    Hit find(const IndexedText &text) const;
    const QStringList &patterns() const { return m_patterns; }
    Result match(const QString &url) const;
    // The same for the text filterText gives.
    Result matchText(QStringView text) const;
    Result matchText(const IndexedText &text) const;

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
