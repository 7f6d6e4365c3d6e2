#include "EntrySearch.h"

#include "favorites/ShellFolder.h"
#include "history/HistoryStore.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace ondrel {

namespace {

bool isBlank(QChar c) { return c.unicode() <= ' '; }

// How deep the favorites search descends: far beyond any real favorites tree.
constexpr int kMaxFolderDepth = 64;

// The name a favorite is searched by: its file name without the extension.
QString nameOf(const QString &fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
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
        if (!inUrl) url = Shortcut::Target(entry.path);
        if (!url.isEmpty()) hits.append({name, url, entry.path});
    }
}

}  // namespace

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

bool MatchesKeywords(QStringView lowerText, const QStringList &keywords) {
    for (const QString &keyword : keywords)
        if (!lowerText.contains(keyword)) return false;
    return true;
}

QList<SearchHit> SearchFavorites(const QString &folder, const QString &text, bool inUrl) {
    QList<SearchHit> hits;
    searchFolder(folder, SearchKeywords(text), inUrl, 0, hits);
    return hits;
}

// ---- HistorySearch ----

HistorySearch::HistorySearch(HistoryStore &store, QObject *parent) : QObject(parent), m_store(store) {
    connect(&store, &HistoryStore::visitRecorded, this, [this](const HistoryEntry &entry) {
        if (m_loaded) upsert(entry);
    });
    connect(&store, &HistoryStore::titleChanged, this, [this](const QString &url, const QString &title) {
        if (!m_loaded) return;
        const auto found = m_index.constFind(url);
        if (found != m_index.cend()) m_items[*found] = makeItem(url, title, m_items[*found].lastVisit);
    });
    connect(&store, &HistoryStore::urlRemoved, this, [this](const QString &url) {
        if (m_loaded) remove(url);
    });
    connect(&store, &HistoryStore::reset, this, &HistorySearch::Invalidate);
}

HistorySearch::~HistorySearch() = default;

HistorySearch::Item HistorySearch::makeItem(const QString &url, const QString &title, qint64 lastVisit) {
    return {url, title, (title + url).toLower(), title.toLower().size(), lastVisit};
}

void HistorySearch::load() {
    m_items.clear();
    m_index.clear();
    const QList<HistoryEntry> entries = m_store.EntriesByTime();
    m_items.reserve(entries.size());
    for (const HistoryEntry &entry : entries) {
        m_index.insert(entry.url, m_items.size());
        m_items.append(makeItem(entry.url, entry.title, entry.lastVisit));
    }
    m_loaded = true;
}

void HistorySearch::upsert(const HistoryEntry &entry) {
    const auto found = m_index.constFind(entry.url);
    if (found != m_index.cend()) {
        m_items[*found] = makeItem(entry.url, entry.title, entry.lastVisit);
        return;
    }
    m_index.insert(entry.url, m_items.size());
    m_items.append(makeItem(entry.url, entry.title, entry.lastVisit));
}

void HistorySearch::remove(const QString &url) {
    const auto found = m_index.constFind(url);
    if (found == m_index.cend()) return;
    const qsizetype at = *found;
    m_index.erase(found);
    // The last item takes the removed one's place; results are sorted when searched.
    if (at != m_items.size() - 1) {
        m_items[at] = std::move(m_items.last());
        m_index[m_items[at].url] = at;
    }
    m_items.removeLast();
}

QList<SearchHit> HistorySearch::Search(const QString &text, bool inUrl) {
    // Another process's visits are read at the next search.
    if (m_store.ChangedElsewhere()) m_loaded = false;
    if (!m_loaded) load();
    const QStringList keywords = SearchKeywords(text);
    QList<const Item *> found;
    for (const Item &item : std::as_const(m_items)) {
        const QStringView searched = inUrl ? QStringView(item.lowerText) : QStringView(item.lowerText).left(item.titleLength);
        if (MatchesKeywords(searched, keywords)) found.append(&item);
    }
    std::stable_sort(found.begin(), found.end(), [](const Item *a, const Item *b) { return a->lastVisit > b->lastVisit; });
    QList<SearchHit> hits;
    hits.reserve(found.size());
    for (const Item *item : std::as_const(found))
        hits.append({item->title.isEmpty() ? item->url : item->title, item->url, QString()});
    return hits;
}

}  // namespace ondrel
