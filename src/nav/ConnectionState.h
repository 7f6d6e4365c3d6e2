#pragma once

#include <QObject>
#include <QString>

namespace ondrel {

// Whether the program works offline, as the person chose on the status bar's connection
// panel. Only while it does are pages that cannot be shown without the network marked as
// unavailable (grey in the favorites, the links bar and the history): online, every address
// can be reached, and nothing is known to be unavailable. One state for the whole process,
// like the system's own connected-state option.
class ConnectionState : public QObject {
    Q_OBJECT
public:
    static ConnectionState &Instance();

    bool WorkingOffline() const { return m_offline; }
    void SetWorkingOffline(bool offline);
    // Working offline and the address cannot be shown without the network.
    bool KnownUnavailable(const QString &address) const;

Q_SIGNALS:
    void changed(bool workingOffline);

private:
    ConnectionState() = default;
    bool m_offline = false;
};

}  // namespace ondrel
