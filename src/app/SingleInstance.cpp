#include "SingleInstance.h"

#include "CommandLine.h"
#include "platform/FileLock.h"
#include "platform/LiveWindows.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalSocket>
#include <QtEndian>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ondrel {

namespace SingleInstance {

namespace {

// Shared-memory names are global: scope them by the session folder (user and desktop session).
QByteArray sharedMemoryName() {
    const QByteArray scope =
        QCryptographicHash::hash(LiveWindows::sessionDirectory().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return "/ondrel-" + scope + '-' + QByteArray(kTableName).replace('{', "").replace('}', "");
}

enum class Missing { Create, Empty };

// Runs work on a private copy of the table under the guard; work returns the result and says
// whether the copy is to be written back. A table that is missing is made, or, for work that
// only reads or removes, taken as empty without being made. A table written back empty is
// removed, so that no object outlives the last instance; the next start makes a new one.
template <typename Work>
int withTable(Work work, Missing missing = Missing::Create) {
    FileLock guard(mutexPath(kTableGuardName));
    if (!guard.lock(kTableTimeoutMs)) return Unreachable;
    const QByteArray name = sharedMemoryName();
    // Everyone who makes or removes the object holds the guard, so the two opens cannot race.
    int fd = ::shm_open(name.constData(), O_RDWR, 0600);
    const bool existed = fd >= 0;
    if (!existed && errno == ENOENT) {
        if (missing == Missing::Empty) {
            Table empty{};
            bool writeBack = false;
            return work(empty, false, writeBack);
        }
        fd = ::shm_open(name.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
    }
    if (fd < 0) return Unreachable;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || (info.st_size < kTableBytes && ::ftruncate(fd, kTableBytes) != 0)) {
        ::close(fd);
        return Unreachable;  // a new block is zero-filled by ftruncate
    }
    void *block = ::mmap(nullptr, kTableBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (block == MAP_FAILED) return Unreachable;
    Table copy;
    std::memcpy(copy.data(), block, kTableBytes);
    bool writeBack = false;
    const int result = work(copy, existed, writeBack);
    if (writeBack) std::memcpy(block, copy.data(), kTableBytes);
    ::munmap(block, kTableBytes);
    if (writeBack && copy[0] == 0) ::shm_unlink(name.constData());
    return result;
}

}  // namespace

QString sharedMemoryPath() { return QStringLiteral("/dev/shm") + QString::fromUtf8(sharedMemoryName()); }

QString mutexPath(const char *name) {
    return LiveWindows::sessionDirectory() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".lock");
}

QString handOverAddress(quint32 handle) { return LiveWindows::sessionDirectory() + QStringLiteral("/handover-%1").arg(handle); }

int RegisterInstance(quint32 handle) {
    if (handle == 0) return Unreachable;
    return withTable([handle](Table &table, bool, bool &writeBack) {
        for (quint32 &slot : table) {
            if (slot == 0) {
                slot = handle;
                writeBack = true;
                break;
            }
        }
        return int(Done);  // a full table leaves this instance unregistered
    });
}

int FindRunningInstance(quint32 &handle) {
    if (handle == 0) return Unreachable;
    return withTable([&handle](Table &table, bool, bool &writeBack) {
        for (int i = kSlots - 1; i >= 0; --i) {
            if (table[i] != 0 && LiveWindows::isAlive(table[i])) {
                handle = table[i];
                return int(FoundRunning);
            }
        }
        table.fill(0);  // only dead entries: the table restarts with this instance
        table[0] = handle;
        writeBack = true;
        return int(NoneRunning);
    });
}

int UnregisterInstance(quint32 handle) {
    if (handle == 0) return Unreachable;
    return withTable(
        [handle](Table &table, bool existed, bool &writeBack) {
            if (!existed || table[0] == 0) return int(Done);
            const auto at = std::find(table.begin(), table.end(), handle);
            if (at == table.end()) return int(Done);
            std::move(at + 1, table.end(), at);
            table.back() = 0;
            writeBack = true;  // an emptied table is removed
            return int(Done);
        },
        Missing::Empty);
}

bool ReadTable(Table &table) {
    return withTable(
               [&table](Table &copy, bool, bool &) {
                   table = copy;
                   return int(Done);
               },
               Missing::Empty) == Done;
}

int SendCommandLine(quint32 target, const QByteArray &rawCommandLine) {
    FileLock handOver(mutexPath(kHandOverName));
    if (!handOver.lock(kHandOverTimeoutMs)) return 0;
    QLocalSocket socket;
    socket.connectToServer(handOverAddress(target));
    if (!socket.waitForConnected(5000)) return 0;
    QByteArray message(4, '\0');
    const QByteArray data = rawCommandLine + '\0';
    qToLittleEndian<quint32>(quint32(data.size()), message.data());
    socket.write(message + data);
    if (!socket.waitForBytesWritten(kHandOverTimeoutMs)) return 0;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(kHandOverTimeoutMs)) return 0;
    }
    char reply = 0;
    socket.read(&reply, 1);
    return reply;
}

}  // namespace SingleInstance

ApplicationWindow::ApplicationWindow()
    : m_handle(LiveWindows::newHandle()),
      m_alive(std::make_unique<LiveWindow>(m_handle, QString::fromLatin1(SingleInstance::kApplicationClass))) {
    // The one-instance object is only held open; nothing waits on it.
    m_oneInstance = std::make_unique<FileLock>(SingleInstance::mutexPath(SingleInstance::kOneInstanceName));
    QFile(m_oneInstance->path()).open(QIODevice::Append);
    connect(&m_server, &QLocalServer::newConnection, this, &ApplicationWindow::onConnection);
}

ApplicationWindow::~ApplicationWindow() { m_server.close(); }

bool ApplicationWindow::listen() {
    if (m_server.isListening()) return true;
    const QString address = SingleInstance::handOverAddress(m_handle);
    QLocalServer::removeServer(address);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    return m_server.listen(address);
}

void ApplicationWindow::onConnection() {
    constexpr quint32 kMaxMessage = 1 << 20;
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (buffer->size() < 4) return;
            const quint32 length = qFromLittleEndian<quint32>(buffer->constData());
            if (length > kMaxMessage) {
                socket->abort();
                return;
            }
            if (quint32(buffer->size()) < 4 + length) return;
            QByteArray data = buffer->mid(4, length);
            if (data.endsWith('\0')) data.chop(1);
            const char reply = m_handler ? char(m_handler(data)) : 0;
            socket->write(&reply, 1);
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

bool CheckInstance(ApplicationWindow &appWindow, const QString &rawCommandLine) {
    appWindow.listen();  // the receiver is ready before anyone can find this instance
    const quint32 self = appWindow.handle();
    if (CommandLine::NewInstanceRequested(rawCommandLine)) {
        SingleInstance::RegisterInstance(self);
        return true;
    }
    quint32 found = self;
    const int result = SingleInstance::FindRunningInstance(found);
    if (result == SingleInstance::NoneRunning) return true;
    if (result == SingleInstance::FoundRunning && SingleInstance::SendCommandLine(found, rawCommandLine.toUtf8()) == 1)
        return false;
    SingleInstance::RegisterInstance(self);
    return true;
}

}  // namespace ondrel
