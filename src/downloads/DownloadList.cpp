/*
 * Keeps the download rows as a table model. Jobs added in this run report progress through
 * signals, and completed ones are written to the store. Finished downloads of earlier runs come
 * from the store at construction, or later through a single-shot retry timer. A row holds a
 * guarded job pointer while its job runs; onJobFinished clears it, and that null pointer marks the
 * row as finished for clearFinished and for pause, resume and cancel. Speed is sampled per row at
 * most every half second, and time left is derived from it.
 */
#include "DownloadList.h"

#include "DownloadStore.h"
#include "i18n/Messages.h"

#include <QDateTime>
#include <QFileInfo>

namespace ondrel {

namespace {
// Signals closer together than this keep the previous speed figure and sample point.
constexpr qint64 kSpeedSampleMs = 500;
// A locked or busy store is tried again this long after the last attempt.
constexpr int kStoreRetryMs = 2000;

DownloadEntry entryOf(const FinishedDownload &done) {
    DownloadEntry entry;
    entry.url = done.url;
    entry.path = done.path;
    // A remembered download's size counts as both received and total.
    entry.received = entry.total = done.size;
    entry.state = DownloadJob::State::Completed;
    return entry;
}
}  // namespace

DownloadList::DownloadList(DownloadStore *store, QObject *parent) : QAbstractTableModel(parent), m_store(store) {
    m_storeRetry.setSingleShot(true);
    m_storeRetry.setInterval(kStoreRetryMs);
    connect(&m_storeRetry, &QTimer::timeout, this, &DownloadList::retryStore);
    // Without a store the timer is set up but never started.
    if (!m_store) return;
    for (const FinishedDownload &done : m_store->load()) m_entries.append(entryOf(done));
    // The problem at start is recorded as already shown, so it emits no change signal;
    // storeProblem still returns it.
    m_shownProblem = m_store->problem();
    scheduleStoreRetry();
}

void DownloadList::scheduleStoreRetry() {
    if (!m_store) return;
    // The timer is single-shot, so each retry reschedules through here, and isActive keeps a
    // waiting timer from being pushed back.
    if (m_store->needsRetry() && !m_storeRetry.isActive()) m_storeRetry.start();
    if (const QString problem = m_store->problem(); problem != m_shownProblem) {
        m_shownProblem = problem;
        Q_EMIT storeProblemChanged();
    }
}

QString DownloadList::storeProblem() const { return m_store ? m_store->problem() : QString(); }

void DownloadList::retryStore() {
    // A store locked at start shows the downloads of earlier runs once it can be read.
    const QList<FinishedDownload> earlier = m_store->retry();
    // Earlier runs' downloads go in at the top, in the store's order, ahead of this run's rows.
    if (!earlier.isEmpty()) {
        beginInsertRows({}, 0, int(earlier.size()) - 1);
        for (qsizetype i = 0; i < earlier.size(); ++i) m_entries.insert(i, entryOf(earlier.at(i)));
        endInsertRows();
    }
    scheduleStoreRetry();
}

void DownloadList::add(DownloadJob *job) {
    // rowOf only matches live job pointers, so a job whose row has already finished gets a new row
    // if it is added again.
    if (!job || rowOf(job) >= 0) return;
    DownloadEntry entry;
    entry.url = job->url().toString();
    entry.path = job->filePath();
    entry.received = job->receivedBytes();
    entry.total = job->totalBytes();
    entry.state = job->state();
    entry.job = job;
    // Sampling starts from the bytes already received, so bytes from before the add never count
    // toward speed.
    entry.sampleBytes = entry.received;
    entry.sampleClock.start();
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.append(entry);
    endInsertRows();
    // The lambdas capture the raw job, but once the row's pointer is cleared rowOf finds nothing
    // and later signals are ignored.
    connect(job, &DownloadJob::changed, this, [this, job] { onJobChanged(job); });
    connect(job, &DownloadJob::finished, this, [this, job] { onJobFinished(job); });
    // A job already finished when added is settled at once rather than waiting for a signal.
    if (job->isFinished()) onJobFinished(job);
    Q_EMIT runningChanged();
}

int DownloadList::rowOf(const DownloadJob *job) const {
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).job == job) return i;
    return -1;
}

void DownloadList::onJobChanged(DownloadJob *job) {
    const int row = rowOf(job);
    if (row < 0) return;
    DownloadEntry &entry = m_entries[row];
    entry.received = job->receivedBytes();
    entry.total = job->totalBytes();
    entry.state = job->state();
    entry.path = job->filePath();
    entry.error = job->errorText();
    const qint64 elapsed = entry.sampleClock.elapsed();
    // For example, 2,000,000 more bytes over 800 ms gives 2,500,000 bytes per second. Under 500 ms
    // the old speed stays and the sample point does not move.
    if (entry.state != DownloadJob::State::Running) entry.bytesPerSecond = 0;
    else if (elapsed >= kSpeedSampleMs) {
        entry.bytesPerSecond = double(entry.received - entry.sampleBytes) * 1000.0 / double(elapsed);
        entry.sampleBytes = entry.received;
        entry.sampleClock.restart();
    }
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    Q_EMIT runningChanged();  // the status figure shows the progress too
}

void DownloadList::onJobFinished(DownloadJob *job) {
    // The row takes the final state, bytes, path and error before the job pointer is dropped.
    onJobChanged(job);
    const int row = rowOf(job);
    if (row < 0) return;
    DownloadEntry &entry = m_entries[row];
    entry.bytesPerSecond = 0;
    // A null job marks the row finished: the row controls skip it and clearFinished removes it.
    entry.job = nullptr;
    if (entry.state == DownloadJob::State::Completed && m_store) {
        // Only completed downloads are remembered, stamped in seconds since the epoch. If the
        // store is busy, scheduleStoreRetry arranges another try.
        m_store->add({entry.url, entry.path, entry.received, QDateTime::currentSecsSinceEpoch()});
        scheduleStoreRetry();
    }
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    Q_EMIT runningChanged();
}

int DownloadList::runningCount() const {
    int count = 0;
    for (const DownloadEntry &entry : m_entries)
        if (entry.state == DownloadJob::State::Running || entry.state == DownloadJob::State::Paused) ++count;
    return count;
}

QString DownloadList::statusText() const {
    qint64 received = 0, total = 0;
    int count = 0;
    bool totalKnown = true;
    for (const DownloadEntry &entry : m_entries) {
        if (entry.state != DownloadJob::State::Running && entry.state != DownloadJob::State::Paused) continue;
        ++count;
        received += entry.received;
        // A single row with a total of 0 or less hides the percentage. For example, 30 of 100 plus
        // 20 of 100 gives 50 * 100 / 200 = 25%, with the division truncating.
        if (entry.total > 0) total += entry.total;
        else totalKnown = false;
    }
    if (count == 0) return QString();
    QString text = Msg("CKR_DownloadsStatus").arg(count);
    if (totalKnown && total > 0) text += QStringLiteral(" (%1%)").arg(int(received * 100 / total));
    return text;
}

void DownloadList::pause(int row) {
    if (row >= 0 && row < m_entries.size() && m_entries[row].job) m_entries[row].job->pause();
}

void DownloadList::resume(int row) {
    if (row >= 0 && row < m_entries.size() && m_entries[row].job) m_entries[row].job->resume();
}

void DownloadList::cancel(int row) {
    if (row >= 0 && row < m_entries.size() && m_entries[row].job) m_entries[row].job->cancel();
}

void DownloadList::cancelAll() {
    // cancel skips rows without a job, so only live downloads are cancelled.
    for (int row = 0; row < m_entries.size(); ++row) cancel(row);
}

void DownloadList::clearFinished() {
    // Walking backwards keeps the rows still to be visited from shifting when one is removed.
    for (int row = int(m_entries.size()) - 1; row >= 0; --row) {
        if (m_entries.at(row).job) continue;
        beginRemoveRows({}, row, row);
        m_entries.removeAt(row);
        endRemoveRows();
    }
    if (!m_store) return;
    // The store is emptied whole, while rows still running stay here and reach the store only if
    // they complete.
    m_store->clear();
    scheduleStoreRetry();
}

QString DownloadList::FormatSize(qint64 bytes) {
    if (bytes < 0) return QStringLiteral("?");
    // For example, 1536 bytes gives 1.5 KB. There is one decimal below 10 and none from 10 on, and
    // TB is the largest unit, so 2048 TB stays 2048 TB.
    if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
    static const char *const units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', value < 10 ? 1 : 0).arg(QLatin1String(units[unit]));
}

QString DownloadList::FormatTimeLeft(qint64 seconds) {
    // A negative value gives empty text. For example, 3725 seconds gives 1:02:05 and 125 gives
    // 2:05.
    if (seconds < 0) return QString();
    const qint64 h = seconds / 3600, m = (seconds % 3600) / 60, s = seconds % 60;
    if (h > 0) return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

int DownloadList::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

int DownloadList::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString DownloadList::stateText(const DownloadEntry &entry) const {
    switch (entry.state) {
    case DownloadJob::State::Running:
        return Msg("CKR_DownloadRunning");
    case DownloadJob::State::Paused:
        return Msg("CKR_DownloadPaused");
    case DownloadJob::State::Completed:
        return Msg("CKR_DownloadDone");
    case DownloadJob::State::Cancelled:
        return Msg("CKR_DownloadCancelled");
    case DownloadJob::State::Failed:
        return entry.error.isEmpty() ? Msg("CKR_DownloadFailed") : Msg("CKR_DownloadFailed") + QStringLiteral(": ") + entry.error;
    }
    return QString();
}

QVariant DownloadList::data(const QModelIndex &index, int role) const {
    // IndexIsValid rejects invalid indexes and any row or column outside this model.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const DownloadEntry &entry = m_entries.at(index.row());
    // The custom roles answer for every column.
    if (role == PathRole) return entry.path;
    if (role == StateRole) return int(entry.state);
    if (role != Qt::DisplayRole) return {};
    const bool running = entry.state == DownloadJob::State::Running;
    switch (index.column()) {
    case NameColumn:
        return QFileInfo(entry.path).fileName();
    case SizeColumn:
        // A completed row shows one size; others show received / total, and an unknown total of -1
        // shows as ?.
        if (entry.state == DownloadJob::State::Completed) return FormatSize(entry.received);
        return FormatSize(entry.received) + QStringLiteral(" / ") + FormatSize(entry.total);
    case SpeedColumn:
        return running && entry.bytesPerSecond > 0 ? FormatSize(qint64(entry.bytesPerSecond)) + QStringLiteral("/s") : QString();
    case TimeLeftColumn:
        // This needs a live speed and a known total. For example, 10,000,000 bytes left at
        // 2,500,000 per second is 4 seconds, shown as 0:04.
        if (!running || entry.bytesPerSecond <= 0 || entry.total <= 0) return QString();
        return FormatTimeLeft(qint64(double(entry.total - entry.received) / entry.bytesPerSecond));
    case StateColumn:
        return stateText(entry);
    }
    return {};
}

QVariant DownloadList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case NameColumn:
        return Msg("CKR_DownloadName");
    case SizeColumn:
        return Msg("CKR_DownloadSize");
    case SpeedColumn:
        return Msg("CKR_DownloadSpeed");
    case TimeLeftColumn:
        return Msg("CKR_DownloadTimeLeft");
    case StateColumn:
        return Msg("CKR_DownloadState");
    }
    return {};
}

}  // namespace ondrel
