#include "RegularFile.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ondrel {

namespace {

FileContents refused(const QString &reason) { return {std::nullopt, reason}; }

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString tooLarge(qint64 maxBytes) { return QStringLiteral("the file is larger than %1 bytes").arg(maxBytes); }

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

FileContents ReadRegularFile(const QString &path, qint64 maxBytes) {
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty()) return refused(QStringLiteral("no file name"));
    // A look before opening keeps devices from being opened at all (opening some has effects).
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) return refused(systemError(errno));
    if (!S_ISREG(info.st_mode)) return refused(QStringLiteral("not a regular file"));
    // O_NONBLOCK: should the name have been swapped for a FIFO since, opening it does not wait.
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd() < 0) return refused(systemError(errno));
    if (::fstat(file.fd(), &info) != 0) return refused(systemError(errno));
    if (!S_ISREG(info.st_mode)) return refused(QStringLiteral("not a regular file"));
    if (info.st_size > maxBytes) return refused(tooLarge(maxBytes));

    // The file may grow while it is read: one byte more than allowed shows that.
    QByteArray bytes;
    bytes.resize(qsizetype(qMin<qint64>(info.st_size, maxBytes) + 1));
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > maxBytes) return refused(tooLarge(maxBytes));
            bytes.resize(qsizetype(qMin<qint64>(total * 2 + 4096, maxBytes + 1)));
        }
        const ssize_t got = ::read(file.fd(), bytes.data() + total, size_t(bytes.size() - total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return refused(systemError(errno));
        if (got == 0) break;
        total += got;
    }
    if (total > maxBytes) return refused(tooLarge(maxBytes));
    bytes.resize(qsizetype(total));
    return {std::move(bytes), QString()};
}

bool WriteWholeFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // The save file buffers what it is given and misses a failure of the last flush when it
    // commits, so the flush is checked here; without a commit the temporary file goes.
    return file.write(bytes) == bytes.size() && file.flush() && file.commit();
}

}  // namespace ondrel
