#pragma once

#include "FileLock.h"

#include <QString>

#include <memory>
#include <optional>

namespace ondrel {

// Window handles and how a recorded window is known to be alive.
//
// A handle is a non-zero 32-bit number unique among the live windows of this user's desktop
// session: the process id shifted left by 8 bits plus a per-process counter. A window is alive
// while its owner holds the lock of its marker file in the session's runtime folder; the marker
// holds the window's class name. The kernel drops the lock when the owner dies, so a crashed
// window is never taken for a live one, and a reused process id never revives it.
namespace LiveWindows {

// "$XDG_RUNTIME_DIR/ondrel-<session>"; without XDG_RUNTIME_DIR, the same under a private folder
// "ondrel-<uid>" in the temporary folder, or in the user's cache when that one is not ours.
QString sessionDirectory();
quint32 newHandle();
bool isAlive(quint32 handle);
// The class name of a live window; nothing when the window is not alive or its name is unreadable.
std::optional<QString> className(quint32 handle);

}  // namespace LiveWindows

// Keeps one window recorded as alive for as long as the object lives.
class LiveWindow {
public:
    LiveWindow(quint32 handle, const QString &className);
    ~LiveWindow();
    LiveWindow(const LiveWindow &) = delete;
    LiveWindow &operator=(const LiveWindow &) = delete;

    quint32 handle() const { return m_handle; }
    bool isRegistered() const { return m_lock.isLocked(); }

private:
    quint32 m_handle;
    FileLock m_lock;
};

}  // namespace ondrel
