#pragma once

#include <QList>
#include <QString>

struct sqlite3;

namespace ondrel {

// A finished download as remembered across starts.
struct FinishedDownload {
    QString url;
    QString path;
    qint64 size = 0;
    qint64 finishedAt = 0;  // seconds since the epoch
    bool operator==(const FinishedDownload &) const = default;
};

// The list of finished downloads in a small SQLite file (WAL, durable commits). Nothing here
// throws or crashes on a bad file, and nothing switches the store off in silence:
// - a damaged file is moved aside ("<path>.damaged-<time>") and a new list started;
// - a file that another process holds locked is tried again (retry()), and what finished
//   meanwhile waits in memory until it can be written;
// - a file that cannot be written is read, and the person is told that this run's downloads
//   will not be kept.
// Each of these is reported once on standard error and by problem().
class DownloadStore {
public:
    enum class State {
        Kept,      // read and written
        Locked,    // another process holds it; tried again
        ReadOnly,  // read, never written
        Unusable,  // neither a file nor a new one could be opened: nothing is kept this run
    };

    explicit DownloadStore(const QString &path);
    ~DownloadStore();
    DownloadStore(const DownloadStore &) = delete;
    DownloadStore &operator=(const DownloadStore &) = delete;

    static QString defaultPath();

    State state() const { return m_state; }
    bool isOpen() const { return m_state == State::Kept || m_state == State::ReadOnly; }
    // Where a damaged file was moved to; empty when none was.
    QString movedAsidePath() const { return m_movedAside; }
    // What went wrong, for the person; empty while the store works.
    QString problem() const;

    QList<FinishedDownload> load() const;  // oldest first
    // False when the download could not be written now; a locked store keeps it for retry().
    bool add(const FinishedDownload &download);
    bool clear();

    // Whether something waits for a locked store: opening it, or writing to it.
    bool needsRetry() const;
    // Tries a locked store again: opens it, then writes what waits. Returns the downloads the
    // file held when it could be read only now (oldest first), for the list to show.
    QList<FinishedDownload> retry();

private:
    void open();
    bool openFile();
    bool writePending();
    bool insert(const FinishedDownload &download);
    void report(State state, const char *problemKey, const QString &detail = QString());
    // What a working store still tells: that a damaged file was moved aside.
    const char *keptProblem() const;
    void closeDb();

    QString m_path;
    sqlite3 *m_db = nullptr;
    int m_waitMs;  // for another process's lock: longer at start than on later tries
    State m_state = State::Unusable;
    QString m_movedAside;
    const char *m_problemKey = nullptr;  // a message's key
    QString m_problemDetail;
    QList<FinishedDownload> m_pending;  // finished while the file was locked
    bool m_clearPending = false;
};

}  // namespace ondrel
