#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <QHash>

namespace ondrel {

class HistoryStore;
struct HistoryEntry;

// The keywords of a search text: lower-cased, split as a comma-separated list in which blanks
// separate too and double quotes group ("" inside quotes is one quote).
QStringList SearchKeywords(const QString &text);
// Whether every keyword occurs in the lower-cased text; no keyword matches everything.
bool MatchesKeywords(QStringView lowerText, const QStringList &keywords);

// One entry found: its caption, its address and (for favorites) its file.
struct SearchHit {
    QString caption;
    QString url;
    QString path;
    bool operator==(const SearchHit &) const = default;
};

// The favorites below the folder whose name (followed by the address, with inUrl) holds every
// keyword, in folder order, sub-folders first; folders themselves and entries without an
// address are never listed. Unreadable entries and folders are skipped.
QList<SearchHit> SearchFavorites(const QString &folder, const QString &text, bool inUrl);

// The history searched by title (followed by the address, with inUrl), the most recent visit
// first. The entries are kept in memory, lower-cased, and follow the store's changes, so that a
// search does not read the store.
class HistorySearch : public QObject {
    Q_OBJECT
public:
    explicit HistorySearch(HistoryStore &store, QObject *parent = nullptr);
    ~HistorySearch() override;

    QList<SearchHit> Search(const QString &text, bool inUrl);
    // Reads the store again at the next search.
    void Invalidate() { m_loaded = false; }

private:
    struct Item {
        QString url;
        QString title;
        QString lowerText;  // the title and the address, lower-cased, joined without separator
        qsizetype titleLength = 0;
        qint64 lastVisit = 0;
    };
    void load();
    void upsert(const HistoryEntry &entry);
    void remove(const QString &url);
    static Item makeItem(const QString &url, const QString &title, qint64 lastVisit);

    HistoryStore &m_store;
    bool m_loaded = false;
    QList<Item> m_items;
    QHash<QString, qsizetype> m_index;  // address -> position in m_items
};

}  // namespace ondrel
