#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace ondrel {

class HistoryStore;
struct HistoryEntry;

// The keywords of a search text: lower-cased, split as a comma-separated list in which blanks
// separate too and double quotes group ("" inside quotes is one quote).
QStringList SearchKeywords(const QString &text);
// Whether every keyword occurs in the lower-cased text; no keyword matches everything.
bool MatchesKeywords(QStringView lowerText, const QStringList &keywords);

// The file extension whose icon a history entry shows, lower-cased with its dot: the part of the
// address after the last "." that follows every "/", "\\" and ":"; ".asp" for any holding
// ".asp", ".htm" for one holding "htm" or "php", for ".com", for one longer than 6 characters and
// for none (a site's address without a path names no file either).
QString HistoryIconExtension(const QString &url);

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
        qint64 lastVisit = 0;
        qsizetype slice = -1;  // its text in m_text
    };
    // An item's text in m_text: the title and the address, lower-cased UTF-8, joined without a
    // separator; a zero byte ends it. A slice whose item changed or went is dead (item -1).
    struct Slice {
        qsizetype start = 0;
        qsizetype titleEnd = 0;
        qsizetype end = 0;
        qsizetype item = -1;
    };
    void load();
    void upsert(const HistoryEntry &entry);
    void remove(const QString &url);
    void setText(qsizetype item);
    void compact();

    HistoryStore &m_store;
    bool m_loaded = false;
    QList<Item> m_items;
    QHash<QString, qsizetype> m_index;  // address -> position in m_items
    // Every item's text one after the other, so that a search runs once over one buffer.
    QByteArray m_text;
    QList<Slice> m_slices;  // in the order of their text
    qsizetype m_deadSlices = 0;
};

}  // namespace ondrel

Q_DECLARE_METATYPE(ondrel::SearchHit)
