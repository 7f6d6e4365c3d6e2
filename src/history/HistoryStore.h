#pragma once

#include "history/HistoryEntry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <limits>
#include <optional>

struct sqlite3;

namespace ondrel {

// The browsing history: the completed top-level navigations of the pages, one entry per
// address with its title, last visit and number of visits, and every visit's time. Backed by
// one SQLite file in WAL mode that several processes may use at once; each recorded visit is
// one short transaction, synced to disk by the StoreSyncer's thread. A damaged file is moved
// aside and a new history started. A file another process holds locked never holds up the program: this run's history is kept in
// memory meanwhile, and the file is read, and written with what was queued, once it frees.
class HistoryStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kForever = std::numeric_limits<qint64>::max();

    // An empty path keeps the history in memory.
    explicit HistoryStore(const QString &filePath, QObject *parent = nullptr);
    ~HistoryStore() override;

    // "$XDG_DATA_HOME/ondrel/history.sqlite"
    static QString defaultPath();
    // Whether a completed navigation to this address belongs in the history: web and file
    // addresses do, about:, the program's own pages, data and script addresses do not.
    static bool IsRecordable(const QString &url);
    // The site an address belongs to: its host in lower case ("" for a file).
    static QString SiteOf(const QString &url);

    bool isPersistent() const { return m_persistent; }
    // Whether writes wait for a file another process holds locked.
    bool isWaitingForFile() const { return m_locked || !m_pending.isEmpty(); }
    QString movedAsidePath() const { return m_movedAside; }

    // Records a visit; false when the address is not recordable or the write failed.
    bool RecordVisit(const QString &url, const QString &title, qint64 time = 0);
    // A known address's title changed; unknown addresses are left alone.
    bool SetTitle(const QString &url, const QString &title);

    std::optional<HistoryEntry> Entry(const QString &url) const;
    // The addresses visited in [from, to), the most recent visit first.
    QList<HistoryEntry> EntriesByTime(qint64 from = 0, qint64 to = kForever) const;
    // The sites visited in [from, to), sorted by name.
    QStringList Sites(qint64 from = 0, qint64 to = kForever) const;
    // The addresses of one site visited in [from, to), the most recent first.
    QList<HistoryEntry> EntriesOfSite(const QString &site, qint64 from = 0, qint64 to = kForever) const;
    int Count() const;

    bool DeleteUrl(const QString &url);
    // Forgets the visits in [from, to); addresses left without visits go.
    bool DeleteRange(qint64 from, qint64 to);
    bool Clear();

    // True once when another connection (another process) changed the file since the last call.
    bool ChangedElsewhere();

Q_SIGNALS:
    void visitRecorded(const ondrel::HistoryEntry &entry);
    void titleChanged(const QString &url, const QString &title);
    void urlRemoved(const QString &url);
    // Many entries went at once (a range or everything): readers reload.
    void reset();

private:
    // A change as queued for a locked file.
    struct Write {
        enum Kind { Visit, Title, RemoveUrl, RemoveRange, RemoveAll } kind;
        QString url;
        QString title;
        qint64 from = 0;  // a visit's time, or a range's start
        qint64 to = 0;
    };
    enum class Opened { Yes, Busy, No };
    enum class Outcome { Done, Busy, Failed };

    Opened openFile(const QString &path, int waitMs);
    void waitForFile();
    void retryFile();
    bool writePending();
    // Writes w in a transaction of its own; entry and changed tell what it did, for the signals.
    Outcome transaction(const Write &w, HistoryEntry *entry, bool *changed);
    bool apply(const Write &w, HistoryEntry *entry, bool *changed);
    // Writes w now, or queues it while the file is locked; false when it failed for good.
    bool submit(const Write &w, HistoryEntry *entry = nullptr, bool *changed = nullptr);
    void openInMemory();
    bool prepareSchema();
    void recoverDamagedFile();
    void close();
    QList<HistoryEntry> entries(const char *sql, const QList<QVariant> &binds) const;

    QString m_filePath;
    QString m_movedAside;
    sqlite3 *m_db = nullptr;
    bool m_persistent = false;
    qint64 m_dataVersion = -1;
    bool m_locked = false;  // the file was locked when opened: a memory store stands in
    QList<Write> m_pending;
    QTimer m_retry;
};

}  // namespace ondrel
