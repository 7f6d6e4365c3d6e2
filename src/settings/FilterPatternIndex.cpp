#include "FilterPatternIndex.h"

#include "nav/Wildcard.h"
#include "platform/BinaryStream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ondrel {

namespace {

constexpr std::array<int, 3> kKeyLengths = {3, 5, 8};  // ascending, at most 8
constexpr unsigned kAllLengths = 7;
// A list this short is read at runs of three characters alone: one key per position of a
// text, and few patterns share a key anyway.
constexpr qsizetype kShortList = 512;

bool isWild(char16_t c) { return c == u'*' || c == u'?'; }

// The byte that stands for a character in keys: equal characters give equal bytes.
inline std::uint8_t foldedByte(char16_t c) {
    return c < 0x80 ? std::uint8_t(c) : std::uint8_t(0x80 | ((c ^ (c >> 7) ^ (c >> 14)) & 0x7f));
}

// Eight bytes as one number, the first in the low bits.
inline std::uint64_t load8(const std::uint8_t *p) {
    std::uint64_t value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
    return value;
}

// The 128-bit product of a and b folded to 64 bits: every bit of the result depends on every
// bit of both inputs.
inline std::uint64_t foldedMultiply(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return std::uint64_t(product) ^ std::uint64_t(product >> 64);
}

// The first two bytes of a run.
inline std::uint16_t leadPair(std::uint64_t eightBytes) { return std::uint16_t(eightBytes); }

constexpr std::array<std::uint64_t, 3> kLengthSeeds = {0xa0761d6478bd642fULL, 0xe7037ed1a0b428dbULL, 0x8ebc6af09c88c6e3ULL};

// The hash of the key of the which-th length in the eight bytes at a position. Equal runs give
// equal hashes; different runs rarely do, and when they do a text merely tries a few more patterns.
template <int Which>
inline std::uint64_t keyHash(std::uint64_t eightBytes) {
    constexpr int length = kKeyLengths[Which];
    constexpr std::uint64_t mask = length >= 8 ? ~0ULL : (~0ULL >> (64 - 8 * length));
    return foldedMultiply((eightBytes & mask) ^ kLengthSeeds[Which], 0x9e3779b97f4a7c15ULL);
}

std::uint64_t keyHash(const std::uint8_t *p, int which) {
    switch (which) {
    case 0:
        return keyHash<0>(load8(p));
    case 1:
        return keyHash<1>(load8(p));
    default:
        return keyHash<2>(load8(p));
    }
}

// The keys a pattern can be filed under: every run of the longest key length (of those allowed)
// its literal text allows. Returns that length's position in kKeyLengths, or -1 when no literal
// run is long enough.
int patternKeys(const QString &pattern, unsigned allowed, IndexedText &folded, std::vector<std::uint64_t> &keys,
                std::vector<std::uint16_t> &leads) {
    folded.assign(pattern);
    qsizetype longestRun = 0;
    for (qsizetype i = 0, run = 0; i < pattern.size(); ++i) {
        run = isWild(pattern.at(i).unicode()) ? 0 : run + 1;
        longestRun = std::max(longestRun, run);
    }
    int which = int(kKeyLengths.size()) - 1;
    while (which >= 0 && (kKeyLengths[std::size_t(which)] > longestRun || !(allowed & (1u << which)))) --which;
    if (which < 0) return -1;
    const int length = kKeyLengths[std::size_t(which)];
    for (qsizetype runStart = 0, i = 0; i <= pattern.size(); ++i) {
        if (i < pattern.size() && !isWild(pattern.at(i).unicode())) continue;
        for (qsizetype pos = runStart; pos + length <= i; ++pos) {
            keys.push_back(keyHash(folded.bytes() + pos, which));
            leads.push_back(leadPair(load8(folded.bytes() + pos)));
        }
        runStart = i + 1;
    }
    return which;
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

// Whether the fixed part (no "*") matches the text at t, character by character.
inline bool partMatches(const char16_t *part, qsizetype size, const char16_t *t) {
    for (qsizetype i = 0; i < size; ++i)
        if (part[i] != t[i] && part[i] != u'?') return false;
    return true;
}

// The wildcard rule over raw units: the part before the first "*" is a fixed prefix, the part
// after the last one a fixed suffix, and each part between two stars takes its first possible
// place after the previous one; a pattern without "*" must have the text's length.
bool wildcardMatches(const char16_t *p, qsizetype size, QStringView text) {
    const char16_t *t = text.utf16();
    const qsizetype textSize = text.size();
    qsizetype firstStar = 0;
    while (firstStar < size && p[firstStar] != u'*') ++firstStar;
    if (firstStar == size) return size == textSize && partMatches(p, size, t);
    qsizetype lastStar = size - 1;
    while (p[lastStar] != u'*') --lastStar;
    const qsizetype suffix = size - lastStar - 1;
    if (firstStar + suffix > textSize) return false;
    const qsizetype end = textSize - suffix;
    if (!partMatches(p, firstStar, t) || !partMatches(p + lastStar + 1, suffix, t + end)) return false;

    qsizetype pos = firstStar;
    for (qsizetype partStart = firstStar + 1; partStart < lastStar;) {
        qsizetype partEnd = partStart;
        while (p[partEnd] != u'*') ++partEnd;
        const qsizetype partSize = partEnd - partStart;
        const char16_t *part = p + partStart;
        partStart = partEnd + 1;
        while (pos + partSize <= end && !partMatches(part, partSize, t + pos)) ++pos;
        if (pos + partSize > end) return false;
        pos += partSize;
    }
    return true;
}

}  // namespace

void IndexedText::assign(QStringView text) {
    m_text = text;
    fold();
}

void IndexedText::fold() {
    m_bytes.resize(std::size_t(m_text.size()) + 8);
    const char16_t *units = m_text.utf16();
    for (qsizetype i = 0; i < m_text.size(); ++i) m_bytes[std::size_t(i)] = foldedByte(units[i]);
    std::memset(m_bytes.data() + m_text.size(), 0, 8);
}

// ASCII (all an encoded address holds) is lowered and folded in one pass, eight characters at a
// time where the processor allows; any other character sends the text through QString::toLower.
void IndexedText::assignLowerCase(QStringView text) {
    const qsizetype size = text.size();
    m_lowered.resize(size);
    m_bytes.resize(std::size_t(size) + 8);
    const char16_t *from = text.utf16();
    char16_t *to = reinterpret_cast<char16_t *>(m_lowered.data());
    std::uint8_t *bytes = m_bytes.data();
    qsizetype i = 0;
    bool ascii = true;
#if defined(__SSE2__)
    const __m128i outsideAscii = _mm_set1_epi16(short(0xff80));
    const __m128i beforeA = _mm_set1_epi16('A' - 1);
    const __m128i afterZ = _mm_set1_epi16('Z' + 1);
    const __m128i caseBit = _mm_set1_epi16(32);
    for (; i + 8 <= size; i += 8) {
        __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, outsideAscii), _mm_setzero_si128())) != 0xffff) {
            ascii = false;
            break;
        }
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(units, beforeA), _mm_cmplt_epi16(units, afterZ));
        units = _mm_add_epi16(units, _mm_and_si128(upper, caseBit));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), units);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(bytes + i), _mm_packus_epi16(units, units));
    }
#endif
    for (; ascii && i < size; ++i) {
        char16_t c = from[i];
        if (c >= 0x80) ascii = false;
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
        to[i] = c;
        bytes[i] = std::uint8_t(c);
    }
    if (!ascii) {
        m_lowered = text.toString().toLower();
        m_text = m_lowered;
        fold();
        return;
    }
    std::memset(bytes + size, 0, 8);
    m_text = QStringView(m_lowered.constData(), size);
}

// What one search carries: the text, the extra condition, and the best match so far.
struct FilterPatternIndex::Search {
    const IndexedText &text;
    Accept accept;
    const void *context;
    std::uint32_t best;  // the list's size while nothing matched
};

void FilterPatternIndex::build(const QStringList &patterns) {
    m_size = patterns.size();
    m_always.clear();
    m_lengthsUsed = 0;
    const unsigned allowed = patterns.size() <= kShortList ? 1u : kAllLengths;

    // Every pattern's candidate keys in one flat list (in the pattern's order), and how many
    // patterns hold each key.
    std::vector<std::uint64_t> keys;
    std::vector<std::uint16_t> leads;  // each key's first two bytes
    std::vector<std::size_t> keysStart(std::size_t(patterns.size()) + 1, 0);
    IndexedText folded;
    std::vector<std::uint32_t> always;
    std::vector<std::int8_t> lengthOf(std::size_t(patterns.size()));
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        const int which = patternKeys(patterns.at(i), allowed, folded, keys, leads);
        lengthOf[std::size_t(i)] = std::int8_t(which);
        if (which < 0) always.push_back(std::uint32_t(i));
        else m_lengthsUsed |= 1u << which;
        keysStart[std::size_t(i) + 1] = keys.size();
    }
    KeyCounter counter(keys.size());
    std::vector<std::uint64_t> distinct;
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        distinct.assign(keys.begin() + std::ptrdiff_t(keysStart[std::size_t(i)]),
                        keys.begin() + std::ptrdiff_t(keysStart[std::size_t(i) + 1]));
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        for (std::uint64_t key : distinct) counter.add(key);
    }

    // Each pattern goes under the key fewest patterns share, the leftmost of those.
    std::vector<Filed> filed;
    filed.reserve(std::size_t(patterns.size()));
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        const auto begin = keys.begin() + std::ptrdiff_t(keysStart[std::size_t(i)]);
        const auto end = keys.begin() + std::ptrdiff_t(keysStart[std::size_t(i) + 1]);
        if (begin == end) continue;
        const auto rarest =
            std::min_element(begin, end, [&](std::uint64_t a, std::uint64_t b) { return counter.count(a) < counter.count(b); });
        filed.push_back(
            Filed{*rarest, std::uint32_t(i), int(lengthOf[std::size_t(i)]), leads[std::size_t(rarest - keys.begin())]});
    }
    std::sort(filed.begin(), filed.end(),
              [](const Filed &a, const Filed &b) { return a.key != b.key ? a.key < b.key : a.pattern < b.pattern; });

    m_pool.clear();
    m_entries.clear();
    for (std::uint32_t index : always) addToPool(index, patterns.at(index), false);
    m_always.swap(m_entries);
    fillTable(filed, patterns);
    mapPatternsToEntries();
}

void FilterPatternIndex::mapPatternsToEntries() {
    m_entryOfPattern.assign(std::size_t(m_size), kEmpty);
    for (std::size_t i = 0; i < m_entries.size(); ++i) m_entryOfPattern[m_entries[i].pattern & ~kLastOfKey] = std::uint32_t(i);
    for (std::size_t i = 0; i < m_always.size(); ++i) m_entryOfPattern[m_always[i].pattern] = std::uint32_t(i) | kLastOfKey;
}

QStringView FilterPatternIndex::patternText(qsizetype index) const {
    if (index < 0 || std::size_t(index) >= m_entryOfPattern.size()) return {};
    const std::uint32_t at = m_entryOfPattern[std::size_t(index)];
    if (at == kEmpty) return {};
    const Entry &entry = (at & kLastOfKey) ? m_always[at & ~kLastOfKey] : m_entries[at];
    return QStringView(m_pool.data() + entry.offset, qsizetype(entry.length));
}

void FilterPatternIndex::addToPool(std::uint32_t pattern, const QString &text, bool last) {
    m_entries.push_back(Entry{pattern | (last ? kLastOfKey : 0), std::uint32_t(m_pool.size()), std::uint32_t(text.size())});
    m_pool.insert(m_pool.end(), text.utf16(), text.utf16() + text.size());
}

// filed is sorted by key, then by pattern index.
void FilterPatternIndex::fillTable(const std::vector<Filed> &filed, const QStringList &patterns) {
    std::size_t buckets = 0;
    std::array<std::size_t, kKeyLengths.size()> bucketsOfLength{};
    for (std::size_t i = 0; i < filed.size(); ++i) {
        if (i > 0 && filed[i].key == filed[i - 1].key) continue;
        ++buckets;
        ++bucketsOfLength[std::size_t(filed[i].which)];
    }
    const int slotBits = log2Ceiling(std::max<std::size_t>(buckets * 2, 16));
    m_slots.assign(std::size_t(1) << slotBits, Slot{});
    // Each length its own filter of about 16 bits a key, so that the lengths with few keys stay
    // in the closest cache.
    for (std::size_t which = 0; which < kKeyLengths.size(); ++which) {
        const int wordBits = log2Ceiling(std::max<std::size_t>(bucketsOfLength[which] / 4, 8));
        m_filters[which].shift = 64 - wordBits;
        m_filters[which].words.assign(std::size_t(1) << wordBits, 0);
        m_leads[which] = LeadPairs{};
    }
    m_entries.reserve(filed.size());

    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = 0; i < filed.size();) {
        const Filed &head = filed[i];
        const std::uint32_t first = std::uint32_t(m_entries.size());
        for (; i < filed.size() && filed[i].key == head.key; ++i) {
            const bool last = i + 1 == filed.size() || filed[i + 1].key != head.key;
            addToPool(filed[i].pattern, patterns.at(filed[i].pattern), last);
        }
        std::size_t at = head.key & mask;
        while (m_slots[at].first != kEmpty) at = (at + 1) & mask;
        m_slots[at] = Slot{std::uint32_t(head.key >> 32), first};
        m_filters[std::size_t(head.which)].add(head.key);
        m_leads[std::size_t(head.which)].set(head.lead);
    }
    for (std::size_t which = 0; which < kKeyLengths.size(); ++which) m_leads[which].decideUse();
}

void FilterPatternIndex::save(BinaryWriter &out) const {
    out.put<std::int64_t>(m_size);
    out.put<std::uint32_t>(m_lengthsUsed);
    out.putArray(m_pool);
    out.putArray(m_entries);
    out.putArray(m_slots);
    for (const Filter &filter : m_filters) {
        out.put<std::int32_t>(filter.shift);
        out.putArray(filter.words);
    }
    for (const LeadPairs &leads : m_leads) {
        out.put<std::uint8_t>(leads.used ? 1 : 0);
        out.putArray(leads.bits);
    }
    out.putArray(m_always);
}

bool FilterPatternIndex::restore(BinaryReader &in) {
    m_size = qsizetype(in.get<std::int64_t>());
    m_lengthsUsed = in.get<std::uint32_t>();
    m_pool = in.getArray<char16_t>();
    m_entries = in.getArray<Entry>();
    m_slots = in.getArray<Slot>();
    for (Filter &filter : m_filters) {
        filter.shift = in.get<std::int32_t>();
        filter.words = in.getArray<std::uint64_t>();
    }
    for (LeadPairs &leads : m_leads) {
        leads.used = in.get<std::uint8_t>() != 0;
        leads.bits = in.getArray<std::uint64_t>();
    }
    m_always = in.getArray<Entry>();
    if (!in.failed() && restoredWhole()) {
        mapPatternsToEntries();
        return true;
    }
    *this = FilterPatternIndex();
    return false;
}

bool FilterPatternIndex::restoredWhole() const {
    // Every pattern has exactly one entry, so the count can be no larger than what was read.
    if (m_size < 0 || m_size >= qsizetype(kLastOfKey) || std::size_t(m_size) != m_entries.size() + m_always.size() ||
        m_lengthsUsed > kAllLengths)
        return false;
    const auto inPool = [this](const Entry &entry) {
        return std::uint64_t(entry.offset) + entry.length <= m_pool.size() &&
               (entry.pattern & ~kLastOfKey) < std::uint64_t(m_size);
    };
    // Patterns tried for every text carry no mark.
    const auto alwaysTried = [&](const Entry &entry) { return inPool(entry) && !(entry.pattern & kLastOfKey); };
    if (!std::all_of(m_entries.begin(), m_entries.end(), inPool) || !std::all_of(m_always.begin(), m_always.end(), alwaysTried))
        return false;
    // A key's entries are read up to the one marked last: the array must end with such a mark.
    if (!m_entries.empty() && !(m_entries.back().pattern & kLastOfKey)) return false;
    // Probing stops at an empty slot, so there must be one; the mask needs a power of two.
    if (!std::has_single_bit(m_slots.size())) return false;
    bool anyEmpty = false;
    for (const Slot &slot : m_slots) {
        if (slot.first == kEmpty) anyEmpty = true;
        else if (slot.first >= m_entries.size()) return false;
    }
    if (!anyEmpty) return false;
    for (const Filter &filter : m_filters) {
        const std::size_t words = filter.words.size();
        if (words < 8 || !std::has_single_bit(words) || filter.shift != 64 - std::countr_zero(words)) return false;
    }
    return std::all_of(m_leads.begin(), m_leads.end(), [](const LeadPairs &leads) { return leads.bits.size() == 1024; });
}

bool FilterPatternIndex::matches(const Entry &entry, QStringView text) const {
    return wildcardMatches(m_pool.data() + entry.offset, entry.length, text);
}

// A key's patterns ascend, so they are done at their first match or at the best so far.
void FilterPatternIndex::tryEntries(std::uint32_t first, Search &search) const {
    for (std::uint32_t i = first;; ++i) {
        const Entry &entry = m_entries[i];
        const std::uint32_t pattern = entry.pattern & ~kLastOfKey;
        if (pattern >= search.best) return;
        if (matches(entry, search.text.text()) && (!search.accept || search.accept(search.context, pattern))) {
            search.best = pattern;
            return;
        }
        if (entry.pattern & kLastOfKey) return;
    }
}

void FilterPatternIndex::tryKey(std::uint64_t hash, Search &search) const {
    const std::size_t mask = m_slots.size() - 1;
    const std::uint32_t check = std::uint32_t(hash >> 32);
    for (std::size_t at = hash & mask; m_slots[at].first != kEmpty; at = (at + 1) & mask) {
        if (m_slots[at].check == check) {
            tryEntries(m_slots[at].first, search);
            return;
        }
    }
}

// What the scan reads for one length of key, held in locals for the loop.
struct FilterPatternIndex::KindProbe {
    const std::uint64_t *leads = nullptr;  // null: every position may begin a key
    const std::uint64_t *filter = nullptr;
    int shift = 63;

    bool mayLead(std::uint16_t pair) const { return !leads || (leads[pair >> 6] >> (pair & 63)) & 1; }
    bool mayHold(std::uint64_t hash) const {
        const std::uint64_t wanted = Filter::bits(hash);
        return (filter[hash >> shift] & wanted) == wanted;
    }
};

// One pass over the text's positions, asking at each the keys of the lengths in use.
template <unsigned Lengths>
void FilterPatternIndex::scan(Search &search) const {
    std::array<KindProbe, 3> probes;
    for (std::size_t which = 0; which < probes.size(); ++which) {
        probes[which] = {m_leads[which].used ? m_leads[which].bits.data() : nullptr, m_filters[which].words.data(),
                         m_filters[which].shift};
    }
    const std::uint8_t *bytes = search.text.bytes();
    const qsizetype size = search.text.text().size();
    const auto probe = [&]<int Which>(std::uint64_t eight) {
        if (!probes[Which].mayLead(leadPair(eight))) return;
        const std::uint64_t hash = keyHash<Which>(eight);
        if (probes[Which].mayHold(hash)) tryKey(hash, search);
    };
    qsizetype pos = 0;
    // Where every length fits, no position checks.
    for (; pos + kKeyLengths[2] <= size; ++pos) {
        const std::uint64_t eight = load8(bytes + pos);
        if constexpr (Lengths & 1u) probe.template operator()<0>(eight);
        if constexpr (Lengths & 2u) probe.template operator()<1>(eight);
        if constexpr (Lengths & 4u) probe.template operator()<2>(eight);
    }
    for (; pos + kKeyLengths[0] <= size; ++pos) {
        const std::uint64_t eight = load8(bytes + pos);
        if constexpr (Lengths & 1u) probe.template operator()<0>(eight);
        if constexpr (Lengths & 2u)
            if (pos + kKeyLengths[1] <= size) probe.template operator()<1>(eight);
    }
}

qsizetype FilterPatternIndex::firstMatch(QStringView text) const {
    thread_local IndexedText indexed;
    indexed.assign(text);
    return firstMatch(indexed);
}

qsizetype FilterPatternIndex::firstMatch(const IndexedText &text, Accept accept, const void *context) const {
    Search search{text, accept, context, std::uint32_t(m_size)};
    switch (m_lengthsUsed) {
    case 1:
        scan<1>(search);
        break;
    case 2:
        scan<2>(search);
        break;
    case 3:
        scan<3>(search);
        break;
    case 4:
        scan<4>(search);
        break;
    case 5:
        scan<5>(search);
        break;
    case 6:
        scan<6>(search);
        break;
    case 7:
        scan<7>(search);
        break;
    default:
        break;
    }
    // Last, so that a match found through a key already rules out the later ones.
    for (const Entry &entry : m_always) {
        if (entry.pattern >= search.best) break;
        if (matches(entry, text.text()) && (!accept || accept(context, entry.pattern))) {
            search.best = entry.pattern;
            break;
        }
    }
    return search.best == std::uint32_t(m_size) ? -1 : qsizetype(search.best);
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
    thread_local IndexedText indexed;
    indexed.assign(text);
    return matchText(indexed);
}

ContentFilterMatcher::Result ContentFilterMatcher::matchText(const IndexedText &text) const {
    const Hit hit = find(text);
    if (hit.exception) return {false, QString(), true};
    if (!hit.pattern) return {};
    return {true, *hit.pattern};
}

ContentFilterMatcher::Hit ContentFilterMatcher::find(const IndexedText &text) const {
    const qsizetype index = m_index.firstMatch(text);
    if (index < 0) return {};
    if (index < m_exceptionCount) return {true, nullptr};
    return {false, &m_patterns.at(index - m_exceptionCount)};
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
