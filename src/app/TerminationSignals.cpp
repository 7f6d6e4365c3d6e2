/*
 * Carries a termination signal from its handler to the event loop through a non-blocking pipe. The
 * handler writes the signal number as one byte, and a notifier on the read end wakes onReadable,
 * which emits terminationRequested only for the first byte. The handler finds the write end
 * through a global that is set before the handlers are installed and cleared only after they are
 * reset.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace ondrel {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile sig_atomic_t g_writeEnd = -1;

void onSignal(int signalNumber) {
    // Saves errno, because write can change it under the interrupted code.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (g_writeEnd >= 0 && ::write(g_writeEnd, &byte, 1) < 0) {
        // a full pipe already holds a request
    }
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals() {
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_pipe[0] = m_pipe[1] = -1;
        return;
    }
    g_writeEnd = m_pipe[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::onReadable);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int number : kSignals) ::sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number : kSignals) ::sigaction(number, &action, nullptr);
    g_writeEnd = -1;
    m_notifier.reset();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void TerminationSignals::onReadable() {
    unsigned char byte = 0;
    // Reads until the non-blocking pipe is empty, so one wake-up takes every pending byte.
    while (::read(m_pipe[0], &byte, 1) == 1) {
        if (m_received) continue;  // the close is under way already
        m_received = byte;
        Q_EMIT terminationRequested(byte);
    }
}

}  // namespace ondrel
