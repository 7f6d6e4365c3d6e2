#include "FilterPatternIndex.h"

#include "nav/Wildcard.h"

#include <algorithm>
#include <unordered_map>

namespace ondrel {

namespace {

constexpr qsizetype kGram = 3;

std::uint64_t gramAt(QStringView text, qsizetype pos) {
    return (std::uint64_t(text[pos].unicode()) << 32) | (std::uint64_t(text[pos + 1].unicode()) << 16) |
           std::uint64_t(text[pos + 2].unicode());
}

std::uint64_t mix(std::uint64_t gram) {
    gram ^= gram >> 29;
    gram *= 0xbf58476d1ce4e5b9ULL;
    gram ^= gram >> 32;
    return gram;
}

bool isWild(QChar c) { return c == QLatin1Char('*') || c == QLatin1Char('?'); }

// Every run of three literal characters in the pattern, each once.
std::vector<std::uint64_t> literalGrams(QStringView pattern) {
    std::vector<std::uint64_t> grams;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= pattern.size(); ++i) {
        if (i < pattern.size() && !isWild(pattern[i])) continue;
        for (qsizetype p = runStart; p + kGram <= i; ++p) grams.push_back(gramAt(pattern, p));
        runStart = i + 1;
    }
    std::sort(grams.begin(), grams.end());
    grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
    return grams;
}

}  // namespace

void FilterPatternIndex::build(const QStringList &patterns) {
    m_patterns = patterns;
    m_slots.clear();
    m_filed.clear();
    m_always.clear();

    std::vector<std::vector<std::uint64_t>> gramsOf(patterns.size());
    std::unordered_map<std::uint64_t, std::uint32_t> frequency;
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        gramsOf[i] = literalGrams(patterns.at(i));
        for (std::uint64_t g : gramsOf[i]) ++frequency[g];
    }

    // File each pattern under its rarest run; keep the chosen runs' patterns in ascending order.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> buckets;
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        if (gramsOf[i].empty()) {
            m_always.push_back(std::uint32_t(i));
            continue;
        }
        const auto rarest = std::min_element(gramsOf[i].begin(), gramsOf[i].end(), [&](auto a, auto b) {
            return frequency[a] < frequency[b];
        });
        buckets[*rarest].push_back(std::uint32_t(i));
    }

    std::size_t capacity = 16;
    while (capacity < buckets.size() * 2) capacity *= 2;
    m_slots.assign(capacity, Slot{});
    m_filed.reserve(patterns.size());
    for (const auto &[gram, indices] : buckets) {
        std::size_t at = mix(gram) & (capacity - 1);
        while (m_slots[at].count != 0) at = (at + 1) & (capacity - 1);
        m_slots[at] = Slot{gram, std::uint32_t(m_filed.size()), std::uint32_t(indices.size())};
        m_filed.insert(m_filed.end(), indices.begin(), indices.end());
    }
}

const FilterPatternIndex::Slot *FilterPatternIndex::findSlot(std::uint64_t gram) const {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = mix(gram) & mask;; at = (at + 1) & mask) {
        const Slot &slot = m_slots[at];
        if (slot.count == 0) return nullptr;
        if (slot.gram == gram) return &slot;
    }
}

qsizetype FilterPatternIndex::firstMatch(QStringView text) const {
    if (m_patterns.isEmpty()) return -1;
    thread_local std::vector<std::uint32_t> candidates;
    candidates.assign(m_always.begin(), m_always.end());
    for (qsizetype pos = 0; pos + kGram <= text.size(); ++pos) {
        if (const Slot *slot = findSlot(gramAt(text, pos)))
            candidates.insert(candidates.end(), m_filed.begin() + slot->begin, m_filed.begin() + slot->begin + slot->count);
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (std::uint32_t index : candidates) {
        if (WildcardMatch(m_patterns.at(index), text)) return index;
    }
    return -1;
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

void ContentFilterMatcher::setPatterns(const QStringList &sortedPatterns) {
    m_patterns = sortedPatterns;
    QStringList exceptions;
    for (const QString &entry : sortedPatterns) {
        if (!isException(entry)) break;
        exceptions << entry.mid(1);
    }
    m_exceptions.build(exceptions);
    m_all.build(sortedPatterns);
}

ContentFilterMatcher::Result ContentFilterMatcher::match(const QString &url) const {
    const QString text = filterText(url);
    if (text.isNull()) return {};
    if (m_exceptions.firstMatch(text) >= 0) return {};
    const qsizetype index = m_all.firstMatch(text);
    if (index < 0) return {};
    return {true, m_patterns.at(index)};
}

ContentFilterMatcher::Result ContentFilterMatcher::matchByScan(const QStringList &sortedPatterns, const QString &url) {
    const QString text = filterText(url);
    if (text.isNull()) return {};
    for (const QString &entry : sortedPatterns) {
        if (!isException(entry)) break;
        if (WildcardMatch(QStringView(entry).mid(1), text)) return {};
    }
    for (const QString &entry : sortedPatterns) {
        if (WildcardMatch(entry, text)) return {true, entry};
    }
    return {};
}

}  // namespace ondrel
