#pragma once

// Makes an existing file unwritable for the test's own process, for as long as the object
// lives; a folder then takes no new files. File modes do not stop root, so as root the file or
// folder gets the immutable attribute (the kernel then refuses every write, to root too);
// otherwise its mode becomes read-only.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ondrel::test {

class UnwritableFile {
public:
    explicit UnwritableFile(const QString &path) : m_path(QFile::encodeName(path)) {
        struct stat info {};
        m_folder = ::stat(m_path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
        if (::geteuid() == 0) m_immutable = setImmutable(true);
        else ::chmod(m_path.constData(), m_folder ? 0555 : 0444);
        if (m_folder) {
            // A file made in the folder tells that it still takes new files.
            const QByteArray probePath = m_path + "/.unwritable-probe";
            const int probe = ::open(probePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            m_ok = probe < 0;
            if (probe >= 0) {
                ::close(probe);
                ::unlink(probePath.constData());
            }
        } else {
            const int probe = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
            m_ok = probe < 0;
            if (probe >= 0) ::close(probe);
        }
    }
    ~UnwritableFile() {
        if (m_immutable) setImmutable(false);
        else ::chmod(m_path.constData(), m_folder ? 0755 : 0644);
    }
    UnwritableFile(const UnwritableFile &) = delete;
    UnwritableFile &operator=(const UnwritableFile &) = delete;

    // Whether writing is really refused now (the file system may not know the attribute).
    bool ok() const { return m_ok; }

private:
    bool setImmutable(bool on) {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QByteArray m_path;
    bool m_folder = false;
    bool m_immutable = false;
    bool m_ok = false;
};

}  // namespace ondrel::test
