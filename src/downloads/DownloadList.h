#pragma once

#include "common/DownloadJob.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace ondrel {

class DownloadStore;

// One row of the downloads list: a running download, or a finished one remembered.
struct DownloadEntry {
    QString url;
    QString path;
    qint64 received = 0;
    qint64 total = -1;
    DownloadJob::State state = DownloadJob::State::Running;
    QString error;
    double bytesPerSecond = 0;
    QPointer<DownloadJob> job;
    qint64 sampleBytes = 0;
    QElapsedTimer sampleClock;
};

// The downloads list (no widgets): file name, size, speed, time left and state of every
// download of this run and of the finished ones of earlier runs.
class DownloadList : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, SizeColumn, SpeedColumn, TimeLeftColumn, StateColumn, ColumnCount };
    enum Role { PathRole = Qt::UserRole + 1, StateRole };

    // Without a store nothing is remembered. A store that cannot take a download now (another
    // process holds it) is tried again every few seconds until it does.
    explicit DownloadList(DownloadStore *store = nullptr, QObject *parent = nullptr);

    void add(DownloadJob *job);
    const DownloadEntry &entry(int row) const { return m_entries.at(row); }
    // Downloads still running or paused.
    int runningCount() const;
    // The status bar's figure: the running downloads and their progress; empty when none runs.
    QString statusText() const;

    void pause(int row);
    void resume(int row);
    void cancel(int row);
    void cancelAll();
    // Forgets the finished downloads (here and in the store).
    void clearFinished();
    // What keeps the finished downloads from being remembered, for the person; empty when nothing does.
    QString storeProblem() const;

    static QString FormatSize(qint64 bytes);
    static QString FormatTimeLeft(qint64 seconds);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void runningChanged();
    void storeProblemChanged();

private:
    void onJobChanged(DownloadJob *job);
    void onJobFinished(DownloadJob *job);
    int rowOf(const DownloadJob *job) const;
    QString stateText(const DownloadEntry &entry) const;
    void scheduleStoreRetry();
    void retryStore();

    DownloadStore *m_store;
    QTimer m_storeRetry;
    QString m_shownProblem;
    QList<DownloadEntry> m_entries;
};

}  // namespace ondrel
