#pragma once

#include <QString>

namespace ondrel {

// An exclusive lock on a file (flock). The kernel drops it when the holder dies, so a crashed
// holder never blocks anyone. Stands in for a named mutex: the file's path is the name.
class FileLock {
public:
    explicit FileLock(const QString &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Waits at most timeoutMs (0: try once, -1: without limit). Returns whether the lock is held.
    bool lock(int timeoutMs);
    bool tryLock() { return lock(0); }
    void unlock();
    bool isLocked() const { return m_locked; }
    QString path() const { return m_path; }

    // Whether some open file description (this process or another) holds the lock now.
    static bool isHeldByAnyone(const QString &path);

private:
    bool openFile();

    QString m_path;
    int m_fd = -1;
    bool m_locked = false;
};

}  // namespace ondrel
