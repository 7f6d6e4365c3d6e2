#pragma once

#include <QFlags>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace ondrel {

class NotifyThread;

// Watches a folder (and its sub-folders) on a worker thread and reports changes on the
// user-interface thread. With a delay, a burst of changes gives one report: the first change
// starts a one-shot timer and later ones are absorbed until it fires.
class TkrFolderMonitor : public QObject {
    Q_OBJECT
public:
    enum FileChange {
        fnFileName = 0x01,
        fnDirName = 0x02,
        fnAttributes = 0x04,
        fnSize = 0x08,
        fnLastWrite = 0x10,
        fnLastAccess = 0x20,
        fnCreation = 0x40,
        fnSecurity = 0x80,
    };
    Q_DECLARE_FLAGS(FileChangeFilter, FileChange)

    explicit TkrFolderMonitor(QObject *parent = nullptr);
    ~TkrFolderMonitor() override;

    QString FolderName() const { return m_folder; }
    void SetFolderName(const QString &folder);
    FileChangeFilter Filter() const { return m_filter; }
    void SetFilter(FileChangeFilter filter);
    bool MonitorSubtree() const { return m_subtree; }
    void SetMonitorSubtree(bool subtree);
    // The pending timer's interval when one runs, else the stored delay; 0 reports at once.
    int DelayTime() const;
    void SetDelayTime(int milliseconds);
    // Starting on a folder that does not exist leaves the monitor inactive, without error; setting
    // the folder again (or activating again) later starts it.
    bool Active() const { return m_active; }
    void SetActive(bool active);
    // Whether a worker thread watches the folder now.
    bool Watching() const;

Q_SIGNALS:
    void OnChange();

private:
    void start();
    void stop();
    void rearm();
    void notified(quint64 generation);

    QString m_folder;
    FileChangeFilter m_filter = FileChangeFilter(fnFileName | fnDirName | fnSize | fnLastWrite);
    bool m_subtree = true;
    bool m_active = false;
    bool m_wanted = false;  // activated: a later folder change starts it even if it could not start yet
    int m_delay = 0;
    quint64 m_generation = 0;
    std::unique_ptr<NotifyThread> m_thread;
    QTimer m_pending;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TkrFolderMonitor::FileChangeFilter)

}  // namespace ondrel
