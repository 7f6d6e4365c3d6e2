/*
 * Holds one process-wide offline flag, emits changed() only when the flag really flips, and treats
 * a non-empty address as unavailable only while offline and IsAvailableOffline rejects it.
 */
#include "ConnectionState.h"

#include "UrlFunctions.h"

namespace ondrel {

ConnectionState &ConnectionState::Instance() {
    static ConnectionState state;
    return state;
}

void ConnectionState::SetWorkingOffline(bool offline) {
    if (m_offline == offline) return;
    m_offline = offline;
    Q_EMIT changed(offline);
}

bool ConnectionState::KnownUnavailable(const QString &address) const {
    return m_offline && !address.isEmpty() && !IsAvailableOffline(address);
}

}  // namespace ondrel
