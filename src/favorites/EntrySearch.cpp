/*
 * Matches search text against favorites and browsing history. SearchKeywords turns the text into
 * lowercase keywords, and an entry matches when it contains every one of them. Favorites are found
 * by walking the folder tree on each search. History is kept in HistorySearch as items, a
 * URL-to-position index and one UTF-8 buffer holding a slice per item. Store signals keep these in
 * step once they are loaded, and a changed store makes the next search reload them.
 */
#include "EntrySearch.h"

#include "favorites/ShellFolder.h"
#include "history/HistoryStore.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel {

namespace {

// Space and every control character count as blank.
bool isBlank(QChar c) { return c.unicode() <= ' '; }

// How deep the favorites search descends: far beyond any real favorites tree.
constexpr int kMaxFolderDepth = 64;

// The name a favorite is searched by: its file name without the extension.
QString nameOf(const QString &fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A leading dot is not an extension: ".links" stays whole, while "News.url" becomes "News".
    return dot > 0 ? fileName.left(dot) : fileName;
}

void searchFolder(const QString &folder, const QStringList &keywords, bool inUrl, int depth, QList<SearchHit> &hits) {
    if (depth > kMaxFolderDepth) return;
    for (const ShellEntry &entry : ListFolder(folder)) {
        if (entry.isFolder) {
            // A linked folder may lead back up the tree.
            if (!QFileInfo(entry.path).isSymLink()) searchFolder(entry.path, keywords, inUrl, depth + 1, hits);
            continue;
        }
        const QString name = nameOf(entry.fileName);
        QString text = name.toLower();
        QString url;
        if (inUrl) {
            url = Shortcut::Target(entry.path);
            text += url.toLower();
        }
        if (!MatchesKeywords(text, keywords)) continue;
        // Without inUrl the target is read only for entries that already match, and entries
        // without a target are never listed.
        if (!inUrl) url = Shortcut::Target(entry.path);
        if (!url.isEmpty()) hits.append({name, url, entry.path});
    }
}

}  // namespace

// Words split at blanks and commas, and a double quote starting a word takes everything up to the
// closing quote, with "" standing for one quote. For instance, foo "a ""b"" c", bar gives foo, a
// "b" c and bar. An unclosed quote runs to the end of the text, and a,,b gives a, an empty keyword
// and b.
QStringList SearchKeywords(const QString &text) {
    const QString lower = text.toLower();
    QStringList keywords;
    qsizetype i = 0;
    const qsizetype n = lower.size();
    while (i < n && isBlank(lower[i])) ++i;
    while (i < n) {
        QString word;
        if (lower[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (lower[i] == QLatin1Char('"')) {
                    if (i + 1 < n && lower[i + 1] == QLatin1Char('"')) {
                        word += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                word += lower[i++];
            }
        } else {
            while (i < n && lower[i] != QLatin1Char(',') && !isBlank(lower[i])) word += lower[i++];
        }
        keywords << word;
        while (i < n && isBlank(lower[i])) ++i;
        if (i < n && lower[i] == QLatin1Char(',')) {
            do ++i;
            while (i < n && isBlank(lower[i]));
        }
    }
    return keywords;
}

// With no keywords, and for any empty keyword, every text matches.
bool MatchesKeywords(QStringView lowerText, const QStringList &keywords) {
    for (const QString &keyword : keywords)
        if (!lowerText.contains(keyword)) return false;
    return true;
}

// A URL with a host and an empty or "/" path gives ".htm". Otherwise the text after the last dot
// is used, but only when no '/', '\\' or ':' follows that dot. So "file.PDF" gives ".pdf",
// "page.aspx" gives ".asp", and a trailing "/" or an extension over six characters (the dot
// included) gives ".htm".
QString HistoryIconExtension(const QString &url) {
    const QString htm = QStringLiteral(".htm");
    const QUrl parsed(url);
    if (!parsed.host().isEmpty() && (parsed.path().isEmpty() || parsed.path() == QLatin1String("/"))) return htm;
    const qsizetype delimiter = std::max({url.lastIndexOf(QLatin1Char('.')), url.lastIndexOf(QLatin1Char('/')),
                                          url.lastIndexOf(QLatin1Char('\\')), url.lastIndexOf(QLatin1Char(':'))});
    const QString extension = delimiter >= 0 && url[delimiter] == QLatin1Char('.') ? url.mid(delimiter).toLower() : QString();
    if (extension.contains(QLatin1String(".asp"))) return QStringLiteral(".asp");
    if (extension.isEmpty() || extension == QLatin1String(".com") || extension.size() > 6 ||
        extension.contains(QLatin1String("htm")) || extension.contains(QLatin1String("php")))
        return htm;
    return extension;
}

QList<SearchHit> SearchFavorites(const QString &folder, const QString &text, bool inUrl) {
    QList<SearchHit> hits;
    searchFolder(folder, SearchKeywords(text), inUrl, 0, hits);
    return hits;
}

// ---- HistorySearch ----

HistorySearch::HistorySearch(HistoryStore &store, QObject *parent) : QObject(parent), m_store(store) {
    connect(&store, &HistoryStore::visitRecorded, this, [this](const HistoryEntry &entry) {
        // Before the first search nothing is loaded, so changes are ignored and load reads them
        // fresh.
        if (m_loaded) upsert(entry);
    });
    connect(&store, &HistoryStore::titleChanged, this, [this](const QString &url, const QString &title) {
        if (!m_loaded) return;
        const auto found = m_index.constFind(url);
        if (found == m_index.cend()) return;
        m_items[*found].title = title;
        setText(*found);
    });
    connect(&store, &HistoryStore::urlRemoved, this, [this](const QString &url) {
        if (m_loaded) remove(url);
    });
    connect(&store, &HistoryStore::reset, this, &HistorySearch::Invalidate);
}

HistorySearch::~HistorySearch() = default;

// The buffer only grows. The item's old slice is marked dead instead of removed, so offsets never
// shift and slices stay sorted by start. Each slice holds the title, then the URL, then a '\0'.
void HistorySearch::setText(qsizetype item) {
    Item &entry = m_items[item];
    if (entry.slice >= 0) {
        m_slices[entry.slice].item = -1;
        ++m_deadSlices;
    }
    Slice slice;
    slice.start = m_text.size();
    m_text += entry.title.toLower().toUtf8();
    slice.titleEnd = m_text.size();
    m_text += entry.url.toLower().toUtf8();
    slice.end = m_text.size();
    m_text += '\0';
    slice.item = item;
    entry.slice = m_slices.size();
    m_slices.append(slice);
    // With 2000 slices, compaction needs more than 1024 dead slices and more than 1000, so 1025
    // are enough.
    if (m_deadSlices > 1024 && m_deadSlices > m_slices.size() / 2) compact();
}

void HistorySearch::compact() {
    m_text.clear();
    m_slices.clear();
    m_deadSlices = 0;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // Clearing the slice first keeps setText from counting a dead slice while rebuilding.
        m_items[i].slice = -1;
        setText(i);
    }
}

void HistorySearch::load() {
    m_items.clear();
    m_index.clear();
    m_text.clear();
    m_slices.clear();
    m_deadSlices = 0;
    const QList<HistoryEntry> entries = m_store.EntriesByTime();
    m_items.reserve(entries.size());
    m_slices.reserve(entries.size());
    for (const HistoryEntry &entry : entries) {
        // The index maps each URL to its position in m_items.
        m_index.insert(entry.url, m_items.size());
        m_items.append({entry.url, entry.title, entry.lastVisit});
        setText(m_items.size() - 1);
    }
    m_loaded = true;
}

void HistorySearch::upsert(const HistoryEntry &entry) {
    const auto found = m_index.constFind(entry.url);
    qsizetype at = found != m_index.cend() ? *found : -1;
    if (at < 0) {
        at = m_items.size();
        m_index.insert(entry.url, at);
        m_items.append({entry.url, entry.title, entry.lastVisit});
    } else {
        m_items[at].title = entry.title;
        m_items[at].lastVisit = entry.lastVisit;
    }
    setText(at);
}

void HistorySearch::remove(const QString &url) {
    const auto found = m_index.constFind(url);
    if (found == m_index.cend()) return;
    const qsizetype at = *found;
    m_index.erase(found);
    // Swapping in the last item keeps positions dense. For [A, B, C], removing A gives [C, B], and
    // C's index entry and slice are pointed at 0.
    m_slices[m_items[at].slice].item = -1;
    ++m_deadSlices;
    // The last item takes the removed one's place; results are ordered when searched.
    if (at != m_items.size() - 1) {
        m_items[at] = std::move(m_items.last());
        m_index[m_items[at].url] = at;
        m_slices[m_items[at].slice].item = at;
    }
    m_items.removeLast();
}

QList<SearchHit> HistorySearch::Search(const QString &text, bool inUrl) {
    // Another process's visits are read at the next search.
    if (m_store.ChangedElsewhere()) m_loaded = false;
    if (!m_loaded) load();
    // The keywords as UTF-8 (a substring of UTF-8 text is a substring of its characters); the
    // longest one is looked for over the whole buffer, the others in each slice it was found in.
    std::vector<std::string> keys;
    for (const QString &keyword : SearchKeywords(text)) {
        // NULs are removed so that no key can match across the '\0' between two slices.
        const QByteArray bytes = QString(keyword).remove(QChar(0)).toUtf8();
        if (!bytes.isEmpty()) keys.emplace_back(bytes.constData(), size_t(bytes.size()));
    }
    std::sort(keys.begin(), keys.end(), [](const std::string &a, const std::string &b) { return a.size() > b.size(); });
    const char *const buffer = m_text.constData();
    const auto fits = [&](const Slice &slice, const std::string &key, qsizetype at) {
        // Without inUrl a hit must end within the title. A slice of start 100 and titleEnd 110
        // rejects a four-byte key found at 108.
        return at + qsizetype(key.size()) <= (inUrl ? slice.end : slice.titleEnd);
    };
    const auto holds = [&](const Slice &slice, const std::string &key) {
        const std::string_view within(buffer + slice.start, size_t((inUrl ? slice.end : slice.titleEnd) - slice.start));
        return within.find(key) != std::string_view::npos;
    };
    QList<const Item *> found;
    if (keys.empty()) {
        // An empty query lists every item.
        for (const Item &item : std::as_const(m_items)) found.append(&item);
    } else {
        const std::string &first = keys.front();
        const char *const end = buffer + m_text.size();
        const char *from = buffer;
        while (from < end) {
            const auto *hit = static_cast<const char *>(::memmem(from, size_t(end - from), first.data(), first.size()));
            if (!hit) break;
            const qsizetype at = hit - buffer;
            // The slice the hit lies in: the last one that starts at or before it.
            const auto slice = std::prev(std::upper_bound(m_slices.cbegin(), m_slices.cend(), at,
                                                          [](qsizetype offset, const Slice &s) { return offset < s.start; }));
            // A hit in a dead slice (item -1) is skipped.
            if (slice->item >= 0 && fits(*slice, first, at) &&
                std::all_of(keys.begin() + 1, keys.end(), [&](const std::string &key) { return holds(*slice, key); }))
                found.append(&m_items[slice->item]);
            // The first hit in a slice decides it: a later one lies further into the address.
            from = buffer + slice->end + 1;
        }
    }
    // Newest visits come first, and equal times keep buffer order.
    std::stable_sort(found.begin(), found.end(), [](const Item *a, const Item *b) { return a->lastVisit > b->lastVisit; });
    QList<SearchHit> hits;
    hits.reserve(found.size());
    for (const Item *item : std::as_const(found))
        hits.append({item->title.isEmpty() ? item->url : item->title, item->url, QString()});
    return hits;
}

}  // namespace ondrel
