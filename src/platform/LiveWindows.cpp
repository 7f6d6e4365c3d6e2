/*
 * Finds a private runtime folder for the desktop session, mints window handles and tracks each
 * live window through a locked marker file named after its handle. LiveWindow takes the marker's
 * lock and writes the class name into it. isAlive and className check that someone holds that lock
 * before trusting the marker.
 */
#include "LiveWindows.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace ondrel {

namespace {

// Without a session id, the first 12 hex digits of a SHA-1 of both display names are used, so
// sessions on different displays get different folders.
QString sessionName() {
    QString session = qEnvironmentVariable("XDG_SESSION_ID");
    if (session.isEmpty()) {
        const QString display = qEnvironmentVariable("WAYLAND_DISPLAY") + QLatin1Char('|') + qEnvironmentVariable("DISPLAY");
        session = QString::fromLatin1(QCryptographicHash::hash(display.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    }
    // A slash would add a folder level to the path built from this name.
    session.replace(QLatin1Char('/'), QLatin1Char('_'));
    return session;
}

// Creates the folder readable by this user only and refuses one that belongs to someone else.
bool ensurePrivateDirectory(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    ::mkdir(native.constData(), 0700);
    // mkdir fails harmlessly when the folder exists; lstat, which does not follow links, then
    // accepts only a real folder owned by this user.
    struct stat info {};
    return ::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

QString markerPath(quint32 handle) { return LiveWindows::sessionDirectory() + QStringLiteral("/window-%1").arg(handle); }

}  // namespace

QString LiveWindows::sessionDirectory() {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isDir()) {
        base = QDir::tempPath() + QStringLiteral("/ondrel-%1").arg(::getuid());
        // Someone else's folder under the shared temporary folder could swap the markers for
        // links: use a folder in the user's own cache instead.
        if (!ensurePrivateDirectory(base)) {
            QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
            if (cache.isEmpty()) cache = QDir::homePath() + QStringLiteral("/.cache");
            QDir().mkpath(cache);
            base = cache + QStringLiteral("/ondrel-runtime");
            ensurePrivateDirectory(base);
        }
    }
    const QString dir = base + QStringLiteral("/ondrel-") + sessionName();
    ensurePrivateDirectory(dir);
    return dir;
}

quint32 LiveWindows::newHandle() {
    static std::atomic<quint32> counter{0};
    // The low 8 bits run from 1 to 255 and are never 0; e.g. pid 1000 on its first call gives
    // (1000 << 8) | 2 = 256002.
    return (quint32(::getpid()) << 8) | ((++counter % 255) + 1);
}

// A window is alive exactly while some process holds its marker's lock.
bool LiveWindows::isAlive(quint32 handle) { return handle != 0 && FileLock::isHeldByAnyone(markerPath(handle)); }

std::optional<QString> LiveWindows::className(quint32 handle) {
    if (!isAlive(handle)) return std::nullopt;
    QFile marker(markerPath(handle));
    if (!marker.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString name = QString::fromUtf8(marker.readAll()).trimmed();
    if (name.isEmpty()) return std::nullopt;
    return name;
}

// Only when the lock is taken is the marker truncated and given the class name; otherwise
// isRegistered reports false.
LiveWindow::LiveWindow(quint32 handle, const QString &className) : m_handle(handle), m_lock(markerPath(handle)) {
    if (!m_lock.tryLock()) return;
    QFile marker(m_lock.path());
    if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate)) marker.write(className.toUtf8());
}

// Only the lock holder removes the marker, so an unregistered object leaves another owner's marker
// in place.
LiveWindow::~LiveWindow() {
    if (m_lock.isLocked()) QFile::remove(m_lock.path());
}

}  // namespace ondrel
