/*
 * Matches typed text against history addresses through a word index built from each item's
 * lower-cased title and address. Load fills the items and a best-first scan order. Upsert,
 * SetTitle and Remove then change items in place. Revisited or new items go to m_recent, and
 * removed ones are only marked not alive. Suggest picks candidates either from the index, using
 * the one or two rarest words, or by scanning the best-first order when every word is common. It
 * checks and scores them, puts the typed addresses first, and cuts the list to the maximum.
 * InlineCompletion then extends the text from the first suggestion that begins with it.
 */
#include "UrlSuggestions.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace ondrel {

namespace {

// One day in milliseconds, the unit of the ages Score weighs.
constexpr qint64 kDay = 24 * 3600 * 1000LL;
// Above this many index entries a word counts as common.
constexpr std::size_t kDenseWord = 4000;

bool isWordChar(QChar c) { return c.isLetterOrNumber(); }

// Where an address begins without its scheme and "www.".
qsizetype strippedOffset(QStringView url) {
    qsizetype at = 0;
    if (const qsizetype colon = url.indexOf(u"://"); colon > 0 && colon < 12) at = colon + 3;
    if (url.mid(at).startsWith(u"www.")) at += 4;
    return at;
}

// Whether `word` occurs in `text` where a word starts (anywhere when it starts with punctuation).
bool matchesAtWordStart(QStringView text, QStringView word) {
    // Words come from split with empty parts skipped, so front() always exists. A word like ".com"
    // starting with punctuation matches anywhere.
    const bool anywhere = !isWordChar(word.front());
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1))
        if (anywhere || at == 0 || !isWordChar(text[at - 1])) return true;
    return false;
}

bool matchesAll(QStringView text, const QStringList &words) {
    return std::all_of(words.begin(), words.end(), [text](const QString &w) { return matchesAtWordStart(text, w); });
}

bool isNoiseWord(QStringView word) { return word == u"http" || word == u"https" || word == u"www"; }

// The runs of letters and digits in the words that the index knows.
QStringList indexedRuns(const QStringList &words) {
    QStringList runs;
    for (const QString &word : words)
        for (qsizetype i = 0; i < word.size();) {
            qsizetype end = i;
            while (end < word.size() && isWordChar(word[end])) ++end;
            if (end > i && !isNoiseWord(QStringView(word).mid(i, end - i))) runs << word.mid(i, end - i);
            // end stops at a non-word character or the end, so skipping it is safe.
            i = end + 1;
        }
    return runs;
}

}  // namespace

double UrlSuggestions::Score(int visits, qint64 lastVisit, qint64 now) {
    // Whole days since the last visit. Three visits ten days old weigh 70, for a score of 210; a
    // count of 0 counts as 1.
    const qint64 age = (now - lastVisit) / kDay;
    const int weight = age < 4 ? 100 : age < 14 ? 70 : age < 31 ? 50 : age < 90 ? 30 : 10;
    return double(qMax(visits, 1)) * weight;
}

void UrlSuggestions::Load(const QList<HistoryEntry> &entries) {
    m_items.clear();
    m_byUrl.clear();
    m_words.clear();
    m_recent.clear();
    m_items.reserve(entries.size());
    for (const HistoryEntry &entry : entries) Upsert(entry);
    // The scan order for common words: best first as of now; later visits go to m_recent.
    qint64 now = 0;  // the newest visit stands for the present
    for (const Item &item : m_items) now = qMax(now, item.lastVisit);
    m_rank.resize(m_items.size());
    std::iota(m_rank.begin(), m_rank.end(), 0);
    std::vector<double> scores(m_items.size());
    for (std::size_t id = 0; id < m_items.size(); ++id) {
        scores[id] = Score(m_items[id].visits, m_items[id].lastVisit, now);
        // The recent flags and m_recent that Upsert set while loading are undone. Every loaded
        // item is in m_rank, and m_recent holds only what comes later.
        m_items[id].recent = false;
    }
    // Stable, so equal scores keep the order of the entries given.
    std::stable_sort(m_rank.begin(), m_rank.end(), [&scores](int a, int b) { return scores[a] > scores[b]; });
    m_recent.clear();
}

void UrlSuggestions::indexWords(int id) {
    const QString &folded = m_items[id].folded;
    for (qsizetype i = 0; i < folded.size();) {
        if (!isWordChar(folded[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < folded.size() && isWordChar(folded[end])) ++end;
        const QStringView word = QStringView(folded).mid(i, end - i);
        if (!isNoiseWord(word)) {
            std::vector<int> &ids = m_words[word.toString()];
            // This skips only a repeat at the tail. Retitling an item after others were indexed
            // can list it twice under a word it already had; Suggest's once and taken marks keep
            // it to one result.
            if (ids.empty() || ids.back() != id) ids.push_back(id);
        }
        i = end;
    }
}

void UrlSuggestions::Upsert(const HistoryEntry &entry) {
    if (const auto found = m_byUrl.constFind(entry.url); found != m_byUrl.cend()) {
        Item &item = m_items[*found];
        item.visits = entry.visitCount;
        item.lastVisit = entry.lastVisit;
        // The item's place in m_rank is out of date, so the common-word scan takes it from
        // m_recent instead.
        if (!item.recent) {
            item.recent = true;
            m_recent.push_back(*found);
        }
        // An empty title leaves the known one, as the store does.
        if (!entry.title.isEmpty() && entry.title != item.title) SetTitle(entry.url, entry.title);
        return;
    }
    const int id = int(m_items.size());
    m_items.push_back(
        {entry.url, entry.title, (entry.title + QLatin1Char('\n') + entry.url).toLower(), entry.visitCount, entry.lastVisit});
    m_byUrl.insert(entry.url, id);
    // New items are not in m_rank, so they are scanned through m_recent. An item added and then
    // revisited is pushed twice, which once() drops.
    m_recent.push_back(id);
    indexWords(id);
}

void UrlSuggestions::SetTitle(const QString &url, const QString &title) {
    const auto found = m_byUrl.constFind(url);
    if (found == m_byUrl.cend()) return;
    Item &item = m_items[*found];
    item.title = title;
    item.folded = (title + QLatin1Char('\n') + url).toLower();
    item.retitled = true;
    // Words of the old title still list this item, so retitled makes Suggest check every candidate
    // against the current text.
    indexWords(*found);
}

void UrlSuggestions::Remove(const QString &url) {
    const auto found = m_byUrl.find(url);
    if (found == m_byUrl.end()) return;
    // The index and scan order still hold the id; consider skips items that are not alive.
    m_items[*found].alive = false;
    m_byUrl.erase(found);
}

std::size_t UrlSuggestions::postingsOf(const QString &prefix, std::size_t enough) const {
    std::size_t total = 0;
    // Every word starting with prefix lies from lower_bound on. Counting stops once total reaches
    // enough, which Suggest sets to the second-best count so far, since a larger count cannot win.
    for (auto it = m_words.lower_bound(prefix); it != m_words.end() && it->first.startsWith(prefix) && total < enough; ++it)
        total += it->second.size();
    return total;
}

QList<UrlSuggestion> UrlSuggestions::Suggest(const QString &text, const QStringList &typedUrls, qint64 now, int maximum) const {
    const QStringList words = text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<UrlSuggestion> result;
    if (words.isEmpty() || maximum <= 0) return result;
    // The address-prefix bonus applies only to a single word.
    const QString prefix = words.size() == 1 ? words.first() : QString();

    // The most telling word picks the candidates through the index; the others are checked.
    // The two most telling words pick the candidates through the index; all are then checked.
    QString key, second;
    std::size_t postings = std::numeric_limits<std::size_t>::max(), secondPostings = postings;
    for (const QString &run : indexedRuns(words)) {
        const std::size_t found = postingsOf(run, secondPostings);
        if (found < postings) {
            second = key;
            secondPostings = postings;
            postings = found;
            key = run;
        } else if (found < secondPostings) {
            second = run;
            secondPostings = found;
        }
    }
    // The index lookup already proves that one word matches at a word start only when the key is
    // exactly a typed word.
    const bool keyIsWord = std::any_of(words.begin(), words.end(), [&key](const QString &w) { return w == key; });

    std::vector<std::pair<double, int>> ranked;
    const auto consider = [&](int id, bool checkAll) {
        const Item &item = m_items[id];
        if (!item.alive) return;
        // A single exact key found through the index needs no text check, unless stale words from
        // an old title could have found the item.
        if ((checkAll || !keyIsWord || item.retitled || words.size() > 1) && !matchesAll(item.folded, words)) return;
        double score = Score(item.visits, item.lastVisit, now);
        const QStringView address = QStringView(item.folded).mid(item.title.size() + 1);
        if (!prefix.isEmpty() && address.mid(strippedOffset(address)).startsWith(prefix)) score *= 2;
        ranked.emplace_back(score, id);
    };
    if (m_seen.size() < m_items.size()) m_seen.resize(m_items.size(), 0);
    // A new generation marks every item unseen without clearing m_seen.
    ++m_generation;
    const auto once = [this](int id) {
        if (m_seen[id] == m_generation) return false;
        m_seen[id] = m_generation;
        return true;
    };
    // A rare word is looked up in the index; a common one (a first letter, say) is matched
    // along the best-first order until enough are found, which is quick precisely because
    // matches are dense.
    const auto eachPosting = [this](const QString &prefix, const auto &use) {
        for (auto it = m_words.lower_bound(prefix); it != m_words.end() && it->first.startsWith(prefix); ++it)
            for (const int id : it->second) use(id);
    };
    // With no indexable word, or one common word alone, the best-first order is scanned. It stops
    // at four times the maximum, enough to choose from, and then the recent items follow.
    if (key.isEmpty() || (second.isEmpty() && postings > kDenseWord)) {
        const std::size_t enough = std::size_t(maximum) * 4;
        for (const int id : m_rank) {
            if (ranked.size() >= enough) break;
            // Recent items are skipped here because their place in m_rank is out of date; m_recent
            // covers them.
            if (!m_items[id].recent) consider(id, true);
        }
        for (const int id : m_recent)
            if (once(id)) consider(id, true);
    } else if (second.isEmpty()) {
        eachPosting(key, [&](int id) {
            if (once(id)) consider(id, false);
        });
    } else {
        // Items under both words: marked by the first, taken by the second.
        const quint32 marked = m_generation;
        // marked is this call's generation, so unseen items never equal it. taken keeps an item
        // that appears under several words beginning with the second from being considered twice.
        const quint32 taken = ++m_generation;
        eachPosting(key, [&](int id) { m_seen[id] = marked; });
        eachPosting(second, [&](int id) {
            if (m_seen[id] != marked) return;
            m_seen[id] = taken;
            consider(id, true);
        });
    }
    const auto count = qMin<qsizetype>(maximum, qsizetype(ranked.size()));
    std::partial_sort(ranked.begin(), ranked.begin() + count, ranked.end(), [](const auto &a, const auto &b) {
        // Equal scores put the higher id first, that is, the item added later.
        return a.first > b.first || (a.first == b.first && a.second > b.second);
    });

    // Typed addresses come first, newest first: what a person typed, they are likely to type again.
    for (const QString &typed : typedUrls) {
        // Typed addresses pass the same word check, and their score comes from history when known.
        if (!matchesAll(typed.toLower(), words)) continue;
        const auto known = m_byUrl.constFind(typed);
        const bool inHistory = known != m_byUrl.cend() && m_items[*known].alive;
        result.append({typed, inHistory ? m_items[*known].title : QString(), UrlSuggestion::Typed,
                       inHistory ? Score(m_items[*known].visits, m_items[*known].lastVisit, now) : 0});
    }
    for (qsizetype i = 0; i < count; ++i) {
        const Item &item = m_items[ranked[i].second];
        // An address already listed as typed is not listed again.
        if (typedUrls.contains(item.url)) continue;
        result.append({item.url, item.title, UrlSuggestion::History, ranked[i].first});
    }
    // Typed addresses are not counted in count, so the list is cut here.
    if (result.size() > maximum) result.resize(maximum);
    return result;
}

QString UrlSuggestions::InlineCompletion(const QString &text, const QList<UrlSuggestion> &suggestions) {
    if (text.isEmpty() || text.contains(QLatin1Char(' '))) return {};
    for (const UrlSuggestion &s : suggestions) {
        const QStringView full(s.url);
        // The unstripped address is tried first, so text that includes a scheme is completed as
        // typed.
        const QStringView candidate = full.startsWith(text, Qt::CaseInsensitive) ? full : full.mid(strippedOffset(full));
        if (!candidate.startsWith(text, Qt::CaseInsensitive)) continue;
        const qsizetype slash =
            candidate.indexOf(QLatin1Char('/'), candidate.indexOf(u"://") >= 0 ? candidate.indexOf(u"://") + 3 : 0);
        // Text already past the host's slash, or an address without one, is completed to the whole
        // address.
        const qsizetype end = slash >= text.size() ? slash + 1 : candidate.size();
        // The typed text keeps its own case, and only the rest is added.
        return text + candidate.mid(text.size(), end - text.size()).toString();
    }
    return {};
}

}  // namespace ondrel
