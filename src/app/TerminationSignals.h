#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace ondrel {

// Turns SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C) into a Qt signal delivered
// by the event loop, so that the program can close in order. The handler only writes to a
// pipe; each signal's own handling is reset once it has arrived, so a second one of the same
// kind ends the process by the default action should the orderly close get stuck.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    TerminationSignals();
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // Whether one of the signals has been delivered to this object already.
    bool received() const { return m_received != 0; }

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void onReadable();

    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_received = 0;
};

}  // namespace ondrel
