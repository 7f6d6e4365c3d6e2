#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace ondrel {

class FileLock;
class LiveWindow;

// The table of running instances (100 slots of window handles in 400 bytes of shared memory,
// packed at the front) and the hand-over of a second start's command line. Scoped to the user
// and the desktop session; the named mutexes are lock files, released by the kernel when a
// holder dies.
namespace SingleInstance {

inline constexpr const char *kOneInstanceName = "Velkor-OneInstance";
inline constexpr const char *kTableGuardName = "ZT_{B22A8C3C-A9E4-4F0F-89FD-CF2B3CE15B8C}";
inline constexpr const char *kTableName = "ZT_{8B8777AC-CF9E-4BD8-AB7E-58C42D591BAC}";
inline constexpr const char *kHandOverName = "ZT_{5682F6B2-B003-422D-AC51-2A7AF2E6DA72}";
inline constexpr int kSlots = 100;
inline constexpr int kTableBytes = kSlots * 4;
inline constexpr int kTableTimeoutMs = 1000;
inline constexpr int kHandOverTimeoutMs = 60000;
inline constexpr const char *kApplicationClass = "TApplication";

enum Result : int { Done = 0, NoneRunning = 1, FoundRunning = 3, Unreachable = 65535 };
using Table = std::array<quint32, kSlots>;

int RegisterInstance(quint32 handle);
int FindRunningInstance(quint32 &handle);
int UnregisterInstance(quint32 handle);
// A copy of the table, for inspection (all empty when there is none); false when it cannot be reached.
bool ReadTable(Table &table);
// Sends the raw command line to the instance's application window; its reply (1 taken over).
int SendCommandLine(quint32 target, const QByteArray &rawCommandLine);
QString handOverAddress(quint32 handle);
QString mutexPath(const char *name);
// Where the table's shared memory object shows in the file system, for inspection.
QString sharedMemoryPath();

}  // namespace SingleInstance

// This process's application window: the receiver of hand-overs. Answers 0 until a handler is
// set (no main window yet), then the handler's result.
class ApplicationWindow : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<int(const QByteArray &commandLine)>;

    ApplicationWindow();
    ~ApplicationWindow() override;
    quint32 handle() const { return m_handle; }
    bool listen();
    void setHandler(Handler handler) { m_handler = std::move(handler); }

private:
    void onConnection();

    quint32 m_handle;
    std::unique_ptr<LiveWindow> m_alive;
    std::unique_ptr<FileLock> m_oneInstance;
    QLocalServer m_server;
    Handler m_handler;
};

// Decides at start whether this process goes on (true) or handed its command line over.
bool CheckInstance(ApplicationWindow &appWindow, const QString &rawCommandLine);

}  // namespace ondrel
