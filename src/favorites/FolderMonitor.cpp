/*
 * Watches a folder tree with Linux inotify on a worker thread and turns each batch of changes into
 * an OnChange signal on the monitor's own thread. TkrFolderMonitor owns one NotifyThread, built
 * afresh by start() from the current folder, filter and subtree setting. The worker polls the
 * inotify descriptor and an eventfd, and on a change calls a report function that queues
 * notified() back to the monitor. A generation counter, raised by every start and stop, lets
 * notified() drop reports from a worker that was replaced or stopped. The one-shot m_pending timer
 * coalesces reports when a delay is set.
 */
#include "FolderMonitor.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <functional>

namespace ondrel {

// One inotify instance with a watch per folder; woken by an eventfd to end. Each batch of
// changes read at once is reported as one notification.
class NotifyThread : public QThread {
public:
    NotifyThread(const QString &folder, bool subtree, quint32 mask, std::function<void()> report)
        : m_subtree(subtree), m_mask(mask), m_report(std::move(report)) {
        m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        // If either descriptor cannot be made, errno is kept, no folder is watched and usable()
        // stays false.
        if (m_inotify < 0 || m_wake < 0) {
            m_error = errno;
            return;
        }
        // Watches are added before the thread starts; after that only the worker touches
        // m_watches.
        addTree(folder);
    }
    ~NotifyThread() override {
        // Joins the worker before the descriptors it polls are closed.
        finish();
        if (m_inotify >= 0) ::close(m_inotify);
        if (m_wake >= 0) ::close(m_wake);
    }
    // Also false when not even the folder itself could be watched, so the owner discards the
    // thread without starting it.
    bool usable() const { return m_inotify >= 0 && m_wake >= 0 && !m_watches.isEmpty(); }
    // Ends the wait at once and joins the thread.
    void finish() {
        // m_stop is set before the wake, so the loop sees it whether it is inside poll() or about
        // to enter it; writing 1 makes the eventfd readable and ends the poll.
        m_stop = true;
        if (m_wake >= 0) {
            const quint64 one = 1;
            [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
        }
        // QThread::wait() returns at once for a thread that never started, so finish() also works
        // on an unusable thread.
        wait();
    }

protected:
    void run() override {
        pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_wake, POLLIN, 0}};
        while (!m_stop) {
            // Timeout -1 blocks until either descriptor is readable; EINTR is retried, and any
            // other failure ends the thread with errno kept.
            const int ready = ::poll(fds, 2, -1);
            if (ready < 0) {
                if (errno == EINTR) continue;
                m_error = errno;
                break;
            }
            // The wake descriptor wins: once it fires, pending inotify events are left unread and
            // nothing more is reported.
            if (fds[1].revents || m_stop) break;
            if (fds[0].revents & POLLIN) {
                // One report per readable burst, however many events it held, and none if a stop
                // came in while reading.
                if (readEvents() && !m_stop) m_report();
            }
        }
    }

private:
    void addWatch(const QString &path) {
        // IN_ONLYDIR makes the call fail for anything but a directory; a failed watch is simply
        // not recorded.
        const int wd = inotify_add_watch(m_inotify, QFile::encodeName(path).constData(), m_mask | IN_ONLYDIR);
        // Keyed by watch descriptor, so an event's wd gives back the folder path that a new
        // child's name is joined to.
        if (wd >= 0) m_watches.insert(wd, path);
    }
    void addTree(const QString &folder) {
        addWatch(folder);
        if (!m_subtree) return;
        // Hidden folders are included and symbolic links are not followed, so a link loop cannot
        // make the walk endless.
        QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) addWatch(it.next());
    }
    // Drains every pending event; true when any of them counts as a change.
    bool readEvents() {
        // Aligned for inotify_event, so the records cast out of the buffer below are properly
        // aligned.
        alignas(inotify_event) char buffer[16384];
        bool changed = false;
        for (;;) {
            // The descriptor is non-blocking, so once the queue is empty read() fails and the loop
            // ends.
            const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
            if (length <= 0) break;
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                // Each record is the fixed header plus len bytes of padded name, so the next one
                // starts right after it.
                offset += ssize_t(sizeof(inotify_event) + event->len);
                // IN_IGNORED comes when a watch goes away, for example when its folder is deleted;
                // the path is forgotten and the event never counts as a change.
                if (event->mask & IN_IGNORED) {
                    m_watches.remove(event->wd);
                    continue;
                }
                // A folder created in or moved into a watched one is walked at once, so folders
                // nested inside a moved-in tree get watches too; len 0 means the event is about
                // the watched folder itself.
                if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && m_subtree && event->len)
                    addTree(m_watches.value(event->wd) + QLatin1Char('/') + QFile::decodeName(event->name));
                // IN_Q_OVERFLOW means the kernel dropped events, so it is reported as a change
                // rather than lost.
                if (event->mask & (m_mask | IN_Q_OVERFLOW)) changed = true;
            }
        }
        return changed;
    }

    int m_inotify = -1;
    int m_wake = -1;
    int m_error = 0;
    bool m_subtree;
    quint32 m_mask;
    std::function<void()> m_report;
    // Written by the owner thread in finish() and read by the worker, hence atomic.
    std::atomic<bool> m_stop{false};
    QHash<int, QString> m_watches;
};

namespace {

// Maps filter flags onto inotify events; for example, fnSize alone gives IN_MODIFY |
// IN_CLOSE_WRITE.
quint32 inotifyMask(TkrFolderMonitor::FileChangeFilter filter, bool subtree) {
    quint32 mask = 0;
    if (filter & (TkrFolderMonitor::fnFileName | TkrFolderMonitor::fnDirName))
        mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
    if (filter & (TkrFolderMonitor::fnSize | TkrFolderMonitor::fnLastWrite)) mask |= IN_MODIFY | IN_CLOSE_WRITE;
    if (filter & (TkrFolderMonitor::fnAttributes | TkrFolderMonitor::fnSecurity | TkrFolderMonitor::fnCreation))
        mask |= IN_ATTRIB;
    if (filter & TkrFolderMonitor::fnLastAccess) mask |= IN_ACCESS;
    // New sub-folders must be seen to be watched.
    if (subtree) mask |= IN_CREATE | IN_MOVED_TO;
    return mask;
}

}  // namespace

TkrFolderMonitor::TkrFolderMonitor(QObject *parent) : QObject(parent) {
    // The first report of a burst starts the timer, and its timeout emits OnChange directly,
    // signal to signal.
    m_pending.setSingleShot(true);
    connect(&m_pending, &QTimer::timeout, this, &TkrFolderMonitor::OnChange);
}

TkrFolderMonitor::~TkrFolderMonitor() { stop(); }

void TkrFolderMonitor::SetFolderName(const QString &folder) {
    QString name = folder;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/'))) name.chop(1);
    m_folder = name;
    rearm();
}

void TkrFolderMonitor::SetFilter(FileChangeFilter filter) {
    m_filter = filter;
    rearm();
}

void TkrFolderMonitor::SetMonitorSubtree(bool subtree) {
    m_subtree = subtree;
    rearm();
}

int TkrFolderMonitor::DelayTime() const { return m_pending.isActive() ? m_pending.interval() : m_delay; }

void TkrFolderMonitor::SetDelayTime(int milliseconds) {
    // Negative delays count as 0, which reports each batch at once; setting 0 also stops a pending
    // timer.
    m_delay = qMax(0, milliseconds);
    if (m_delay == 0) m_pending.stop();
    else if (m_pending.isActive()) m_pending.setInterval(m_delay);
}

void TkrFolderMonitor::SetActive(bool active) {
    // The wish is kept apart from m_active, so rearm() can later start a monitor that could not
    // start now.
    m_wanted = active;
    if (active) start();
    else stop();
}

bool TkrFolderMonitor::Watching() const { return m_thread && m_thread->isRunning(); }

void TkrFolderMonitor::rearm() {
    // Each setter restarts the worker so that the new folder, filter or subtree flag takes effect;
    // while activation is not wanted, only the setting is stored.
    if (m_wanted) start();
}

void TkrFolderMonitor::start() {
    // A running worker is stopped first, so only one NotifyThread exists at a time and its queued
    // reports are invalidated.
    stop();
    // A missing folder leaves m_active false but m_wanted as it was, so a later SetFolderName
    // tries again.
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir()) return;
    const quint64 generation = ++m_generation;
    // Runs on the worker, which is joined before the monitor goes: the report is queued to the
    // user-interface thread, where a monitor that stopped or re-armed meanwhile drops it.
    auto report = [this, generation] {
        QMetaObject::invokeMethod(
            this, [this, generation] { notified(generation); }, Qt::QueuedConnection);
    };
    m_thread = std::make_unique<NotifyThread>(m_folder, m_subtree, inotifyMask(m_filter, m_subtree), report);
    // An unusable worker is destroyed without being started; Watching() and Active() then stay
    // false.
    if (!m_thread->usable()) {
        m_thread.reset();
        return;
    }
    m_thread->start();
    m_active = true;
}

void TkrFolderMonitor::stop() {
    ++m_generation;  // reports already queued are dropped
    m_active = false;
    m_pending.stop();
    m_thread.reset();  // wakes the worker and joins it
}

void TkrFolderMonitor::notified(quint64 generation) {
    // A report carrying generation 3 that arrives after a restart raised the counter to 5 is
    // dropped, as is any report that arrives after stop().
    if (generation != m_generation || !m_active) return;
    if (m_delay == 0) {
        Q_EMIT OnChange();
        return;
    }
    // Later reports during the delay do not restart the timer, so OnChange comes m_delay ms after
    // the first change of a burst, not the last.
    if (!m_pending.isActive()) m_pending.start(m_delay);
}

}  // namespace ondrel
