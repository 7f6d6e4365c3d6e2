#include "FilterPatternIndex.h"

#include "nav/Wildcard.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace ondrel {

namespace {

constexpr std::array<int, 3> kKeyLengths = {3, 5, 8};  // ascending
constexpr int kMaxKeyLength = kKeyLengths.back();

bool isWild(char16_t c) { return c == u'*' || c == u'?'; }

// Four units as one number, the first in the low bits.
inline std::uint64_t load4(const char16_t *p) {
    std::uint64_t value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = (value >> 48) | ((value >> 16) & 0xffff0000ULL) | ((value << 16) & 0xffff00000000ULL) | (value << 48);
    return value;
}

// The 128-bit product of a and b folded to 64 bits: every bit of the result depends on every
// bit of both inputs.
inline std::uint64_t foldedMultiply(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return std::uint64_t(product) ^ std::uint64_t(product >> 64);
}

// A hash of the Length units at p; p must have kMaxKeyLength readable units. Equal runs give
// equal keys; different runs rarely do, and when they do a text merely tries a few more patterns.
template <int Length>
inline std::uint64_t keyAt(const char16_t *p) {
    constexpr int low = Length < 4 ? Length : 4;
    const std::uint64_t a = load4(p) & (~0ULL >> (64 - 16 * low));
    std::uint64_t b = std::uint64_t(Length) * 0x9e3779b97f4a7c15ULL;
    if constexpr (Length > 4) b ^= load4(p + 4) & (~0ULL >> (64 - 16 * (Length - 4)));
    return foldedMultiply(a ^ 0xa0761d6478bd642fULL, b ^ 0xe7037ed1a0b428dbULL);
}

// The key of the which-th length.
std::uint64_t keyAt(const char16_t *p, int which) {
    static_assert(kKeyLengths.size() == 3);
    switch (which) {
    case 0: return keyAt<kKeyLengths[0]>(p);
    case 1: return keyAt<kKeyLengths[1]>(p);
    default: return keyAt<kKeyLengths[2]>(p);
    }
}

// The text's units followed by zeros, so that a key can be read at every position.
const char16_t *padded(QStringView text, std::vector<char16_t> &buffer) {
    buffer.assign(std::size_t(text.size() + kMaxKeyLength), u'\0');
    std::copy(text.utf16(), text.utf16() + text.size(), buffer.begin());
    return buffer.data();
}

// The keys a pattern can be filed under: every run of the longest key length its literal text
// allows. Returns that length's position in kKeyLengths, or -1 when no literal run is long enough.
int patternKeys(QStringView pattern, std::vector<char16_t> &buffer, std::vector<std::uint64_t> &keys) {
    const char16_t *units = padded(pattern, buffer);
    qsizetype longestRun = 0;
    for (qsizetype i = 0, run = 0; i < pattern.size(); ++i) {
        run = isWild(units[i]) ? 0 : run + 1;
        longestRun = std::max(longestRun, run);
    }
    int which = int(kKeyLengths.size()) - 1;
    while (which >= 0 && kKeyLengths[std::size_t(which)] > longestRun) --which;
    if (which < 0) return -1;
    const int length = kKeyLengths[std::size_t(which)];
    for (qsizetype runStart = 0, i = 0; i <= pattern.size(); ++i) {
        if (i < pattern.size() && !isWild(units[i])) continue;
        for (qsizetype pos = runStart; pos + length <= i; ++pos) keys.push_back(keyAt(units + pos, which));
        runStart = i + 1;
    }
    return which;
}

// The two bits a key sets in its word of the filter.
inline std::uint64_t filterBits(std::uint64_t key) {
    return (std::uint64_t(1) << (key & 63)) | (std::uint64_t(1) << ((key >> 6) & 63));
}

int log2Ceiling(std::size_t n) {
    int bits = 0;
    while ((std::size_t(1) << bits) < n) ++bits;
    return bits;
}

// How many patterns have each key, in a flat table sized for the number of keys.
class KeyCounter {
public:
    explicit KeyCounter(std::size_t keys) : m_shift(64 - log2Ceiling(std::max<std::size_t>(keys * 2, 16))) {
        m_entries.assign(std::size_t(1) << (64 - m_shift), Entry{});
    }
    void add(std::uint64_t key) { ++find(key).count; }
    std::uint32_t count(std::uint64_t key) { return find(key).count; }  // for added keys only

private:
    struct Entry {
        std::uint64_t key = 0;
        std::uint32_t count = 0;
    };
    Entry &find(std::uint64_t key) {
        const std::size_t mask = m_entries.size() - 1;
        std::size_t at = key >> m_shift;
        while (m_entries[at].count != 0 && m_entries[at].key != key) at = (at + 1) & mask;
        m_entries[at].key = key;
        return m_entries[at];
    }
    int m_shift;
    std::vector<Entry> m_entries;
};

}  // namespace

void FilterPatternIndex::build(const QStringList &patterns) {
    m_patterns = patterns;
    m_always.clear();
    m_lengthsUsed = 0;

    // Every pattern's candidate keys in one flat list (in the pattern's order), and how many
    // patterns hold each key.
    std::vector<std::uint64_t> keys;
    std::vector<std::size_t> keysStart(std::size_t(patterns.size()) + 1, 0);
    std::vector<char16_t> buffer;
    std::vector<std::uint64_t> distinct;
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        const int which = patternKeys(patterns.at(i), buffer, keys);
        if (which < 0) m_always.push_back(std::uint32_t(i));
        else m_lengthsUsed |= 1u << which;
        keysStart[std::size_t(i) + 1] = keys.size();
    }
    KeyCounter counter(keys.size());
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        distinct.assign(keys.begin() + std::ptrdiff_t(keysStart[std::size_t(i)]),
                        keys.begin() + std::ptrdiff_t(keysStart[std::size_t(i) + 1]));
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        for (std::uint64_t key : distinct) counter.add(key);
    }

    // Each pattern goes under the key fewest patterns share, the leftmost of those.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> filed;
    filed.reserve(std::size_t(patterns.size()));
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        const auto begin = keys.begin() + std::ptrdiff_t(keysStart[std::size_t(i)]);
        const auto end = keys.begin() + std::ptrdiff_t(keysStart[std::size_t(i) + 1]);
        if (begin == end) continue;
        const auto rarest = std::min_element(begin, end, [&](std::uint64_t a, std::uint64_t b) {
            return counter.count(a) < counter.count(b);
        });
        filed.emplace_back(*rarest, std::uint32_t(i));
    }
    std::sort(filed.begin(), filed.end());
    fillTable(filed);
}

// filed is sorted by key, then by pattern index.
void FilterPatternIndex::fillTable(const std::vector<std::pair<std::uint64_t, std::uint32_t>> &filed) {
    std::size_t buckets = 0;
    for (std::size_t i = 0; i < filed.size(); ++i) buckets += (i == 0 || filed[i].first != filed[i - 1].first);

    const int slotBits = log2Ceiling(std::max<std::size_t>(buckets * 2, 16));
    m_slots.assign(std::size_t(1) << slotBits, Slot{});
    const int wordBits = log2Ceiling(std::max<std::size_t>(buckets / 4, 64));  // about 16 bits a key
    m_wordShift = 64 - wordBits;
    m_filter.assign(std::size_t(1) << wordBits, 0);
    m_filed.clear();
    m_filed.reserve(filed.size());

    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = 0; i < filed.size();) {
        const std::uint64_t key = filed[i].first;
        const std::size_t begin = m_filed.size();
        for (; i < filed.size() && filed[i].first == key; ++i) m_filed.push_back(filed[i].second);
        std::size_t at = key & mask;
        while (m_slots[at].count != 0) at = (at + 1) & mask;
        m_slots[at] = Slot{key, std::uint32_t(begin), std::uint32_t(m_filed.size() - begin)};
        m_filter[key >> m_wordShift] |= filterBits(key);
    }
}

// Adds the slot of every key of the given length that the text holds (a slot may come twice).
template <int Length>
void FilterPatternIndex::collectSlots(const char16_t *text, qsizetype size,
                                      std::vector<std::uint32_t> &hits) const {
    const std::size_t mask = m_slots.size() - 1;
    for (qsizetype pos = 0; pos + Length <= size; ++pos) {
        const std::uint64_t key = keyAt<Length>(text + pos);
        const std::uint64_t bits = filterBits(key);
        if ((m_filter[key >> m_wordShift] & bits) != bits) continue;
        for (std::size_t at = key & mask; m_slots[at].count != 0; at = (at + 1) & mask) {
            if (m_slots[at].key == key) {
                hits.push_back(std::uint32_t(at));
                break;
            }
        }
    }
}

qsizetype FilterPatternIndex::firstMatch(QStringView text, const std::function<bool(qsizetype)> *accept) const {
    const qsizetype none = m_patterns.size();
    qsizetype best = none;
    for (std::uint32_t index : m_always) {
        if (WildcardMatch(m_patterns.at(index), text) && (!accept || (*accept)(index))) {
            best = index;
            break;
        }
    }
    if (m_filed.empty()) return best == none ? -1 : best;

    thread_local std::vector<char16_t> buffer;
    thread_local std::vector<std::uint32_t> hits;
    const char16_t *units = padded(text, buffer);
    hits.clear();
    if (m_lengthsUsed & 1u) collectSlots<kKeyLengths[0]>(units, text.size(), hits);
    if (m_lengthsUsed & 2u) collectSlots<kKeyLengths[1]>(units, text.size(), hits);
    if (m_lengthsUsed & 4u) collectSlots<kKeyLengths[2]>(units, text.size(), hits);
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());

    // Each slot's patterns ascend, so a slot is done at its first match or at the best so far.
    for (std::uint32_t at : hits) {
        const Slot &slot = m_slots[at];
        for (std::uint32_t i = slot.begin; i < slot.begin + slot.count && m_filed[i] < best; ++i) {
            if (!WildcardMatch(m_patterns.at(m_filed[i]), text)) continue;
            if (accept && !(*accept)(m_filed[i])) continue;
            best = m_filed[i];
            break;
        }
    }
    return best == none ? -1 : best;
}

bool ContentFilterMatcher::isException(const QString &entry) {
    return entry.isEmpty() || entry.at(0).toCaseFolded() <= QLatin1Char('$');
}

QString ContentFilterMatcher::filterText(const QString &url) {
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    if (schemeEnd < 0) return QString();
    return url.mid(schemeEnd + 3).toLower();
}

QStringList ContentFilterMatcher::sortedUnique(QStringList patterns) {
    const auto less = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    std::stable_sort(patterns.begin(), patterns.end(), less);
    const auto same = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    patterns.erase(std::unique(patterns.begin(), patterns.end(), same), patterns.end());
    return patterns;
}

// One index over the exceptions' patterns followed by the whole list: the first match in it is
// an exception exactly when some exception matches, and otherwise the list's first match.
void ContentFilterMatcher::setPatterns(const QStringList &sortedPatterns) {
    m_patterns = sortedPatterns;
    QStringList combined;
    for (const QString &entry : sortedPatterns) {
        if (!isException(entry)) break;
        combined << entry.mid(1);
    }
    m_exceptionCount = combined.size();
    combined += sortedPatterns;
    m_index.build(combined);
}

ContentFilterMatcher::Result ContentFilterMatcher::match(const QString &url) const {
    const QString text = filterText(url);
    if (text.isNull()) return {};
    return matchText(text);
}

ContentFilterMatcher::Result ContentFilterMatcher::matchText(QStringView text) const {
    const qsizetype index = m_index.firstMatch(text);
    if (index < 0) return {};
    if (index < m_exceptionCount) return {false, QString(), true};
    return {true, m_patterns.at(index - m_exceptionCount)};
}

ContentFilterMatcher::Result ContentFilterMatcher::matchByScan(const QStringList &sortedPatterns, const QString &url) {
    const QString text = filterText(url);
    if (text.isNull()) return {};
    for (const QString &entry : sortedPatterns) {
        if (!isException(entry)) break;
        if (WildcardMatch(QStringView(entry).mid(1), text)) return {false, QString(), true};
    }
    for (const QString &entry : sortedPatterns) {
        if (WildcardMatch(entry, text)) return {true, entry};
    }
    return {};
}

}  // namespace ondrel
