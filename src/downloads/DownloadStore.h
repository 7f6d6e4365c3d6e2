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

// The list of finished downloads in a small SQLite file. A file that cannot be opened or read
// leaves an empty list that is not kept; nothing here throws or crashes on a damaged store.
class DownloadStore {
public:
    explicit DownloadStore(const QString &path);
    ~DownloadStore();
    DownloadStore(const DownloadStore &) = delete;
    DownloadStore &operator=(const DownloadStore &) = delete;

    static QString defaultPath();

    bool isOpen() const { return m_db != nullptr; }
    QList<FinishedDownload> load() const;  // oldest first
    bool add(const FinishedDownload &download);
    bool clear();

private:
    sqlite3 *m_db = nullptr;
};

}  // namespace ondrel
