/*
 * Keeps one descriptor per lock, opened on first lock and closed in the destructor. lock polls a
 * non-blocking exclusive flock, and isHeldByAnyone probes on a separate descriptor.
 */
#include "FileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace ondrel {

FileLock::FileLock(const QString &path) : m_path(path) {}

FileLock::~FileLock() {
    unlock();
    if (m_fd >= 0) ::close(m_fd);
}

bool FileLock::openFile() {
    if (m_fd >= 0) return true;
    // O_NOFOLLOW refuses a symbolic link as the last path component, and a created file gets
    // owner-only permissions.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    return m_fd >= 0;
}

bool FileLock::lock(int timeoutMs) {
    if (m_locked) return true;
    if (!openFile()) return false;
    QDeadlineTimer deadline(timeoutMs);
    int pause = 1;
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return m_locked = true;
        // Any error other than contention or an interrupted call ends the wait at once.
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (deadline.hasExpired()) return false;
        const qint64 remaining = deadline.remainingTime();  // -1 when waiting without limit
        // Pauses grow 1, 2, 4, 8, 16, then stay at 20 ms, but never sleep past the remaining time.
        QThread::msleep(remaining < 0 ? pause : qBound(qint64(1), remaining, qint64(pause)));
        pause = qMin(pause * 2, 20);
    }
}

void FileLock::unlock() {
    if (m_locked && m_fd >= 0) ::flock(m_fd, LOCK_UN);
    m_locked = false;
}

bool FileLock::isHeldByAnyone(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // A shared probe succeeds only when no exclusive lock is held, and is released at once. An
    // unopenable file counts as not held.
    const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    if (free) ::flock(fd, LOCK_UN);
    ::close(fd);
    return !free;
}

}  // namespace ondrel
