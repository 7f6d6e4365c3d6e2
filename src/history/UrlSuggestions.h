#pragma once

#include "history/HistoryEntry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace ondrel {

// One row of the address bar's suggestions.
struct UrlSuggestion {
    enum Source { Typed, History };
    QString url;
    QString title;
    Source source = History;
    double score = 0;
};

// The addresses the address bar completes from, indexed by the words of their titles and
// addresses: every typed word must match at the start of a word of the title or the address;
// addresses the person typed come first, then the history's matches ranked by their number of
// visits weighted by how recent the last one is.
class UrlSuggestions {
public:
    void Load(const QList<HistoryEntry> &entries);
    void Upsert(const HistoryEntry &entry);
    void SetTitle(const QString &url, const QString &title);
    void Remove(const QString &url);
    int size() const { return int(m_byUrl.size()); }

    // The best matches for the typed text, best first; typed addresses are matched the same way.
    QList<UrlSuggestion> Suggest(const QString &text, const QStringList &typedUrls, qint64 now, int maximum = 12) const;
    // The text to show for inline completion of `text` from the best suggestion that begins
    // with it (ignoring the scheme and "www."), or an empty string: a host is completed up to
    // its first "/", a longer text to the whole address.
    static QString InlineCompletion(const QString &text, const QList<UrlSuggestion> &suggestions);
    // The score of a visit count and a last visit at `now`.
    static double Score(int visits, qint64 lastVisit, qint64 now);

private:
    struct Item {
        QString url;
        QString title;
        QString folded;  // title and address in lower case, separated by a line feed
        int visits = 0;
        qint64 lastVisit = 0;
        bool alive = true;
        bool retitled = false;  // words of an earlier title may still point here
        bool recent = false;    // visited since the scan order was made: in m_recent
    };

    void indexWords(int id);
    // How many index entries hold a word beginning with prefix, counted up to `enough`.
    std::size_t postingsOf(const QString &prefix, std::size_t enough) const;

    std::vector<Item> m_items;
    QHash<QString, int> m_byUrl;
    std::map<QString, std::vector<int>> m_words;  // word -> items holding it
    std::vector<int> m_rank;                      // the items loaded, best first when loaded
    std::vector<int> m_recent;                    // the items visited or added since
    mutable std::vector<quint32> m_seen;
    mutable quint32 m_generation = 0;
};

}  // namespace ondrel
