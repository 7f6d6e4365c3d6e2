/*
 * Runs an import from one source in two phases: Bookmarks::Stage on a worker thread, then
 * Bookmarks::Commit back on the thread the job lives on. The worker and that thread share only
 * m_progress, whose atomics the worker updates, while a 100 ms timer reports them through
 * progressed. The worker writes m_staged, and commit reads it only after the thread has finished.
 */
#include "BookmarkImportJob.h"

#include "i18n/Messages.h"

#include <QThread>

namespace ondrel {

BookmarkImportJob::BookmarkImportJob(BookmarkSource source, QString favoritesFolder, RegistryHive *hive, QObject *parent)
    : QObject(parent), m_source(std::move(source)), m_favoritesFolder(std::move(favoritesFolder)), m_hive(hive) {
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] { Q_EMIT progressed(done(), total()); });
}

BookmarkImportJob::~BookmarkImportJob() {
    if (!m_thread) return;
    // Setting the flag lets Stage stop early, and waiting keeps the worker's lambda from touching
    // members after they are destroyed.
    m_progress.cancelled = true;
    m_thread->wait();
}

void BookmarkImportJob::start() {
    if (m_thread) return;
    m_thread.reset(QThread::create([this] { m_staged = Bookmarks::Stage(m_source, m_favoritesFolder, &m_progress); }));
    // The thread emits finished from itself, so commit runs queued on this object's thread, the
    // one that owns the hive.
    connect(m_thread.get(), &QThread::finished, this, &BookmarkImportJob::commit);
    m_thread->start(QThread::LowPriority);
    m_progressTimer.start();
}

void BookmarkImportJob::cancel() { m_progress.cancelled = true; }

void BookmarkImportJob::commit() {
    m_progressTimer.stop();
    Q_EMIT progressed(done(), total());
    ImportResult result;
    if (m_progress.cancelled) {
        // Dropping the staged import uncommitted removes its hidden folder.
        m_staged = StagedImport();
        result.error = Msg("CKR_ImportCancelled");
    } else {
        // The favorites folder serves both as the parent of the new folder and as the root for the
        // stored orders.
        result = Bookmarks::Commit(std::move(m_staged), m_favoritesFolder, m_favoritesFolder, m_hive);
    }
    Q_EMIT finished(result);
}

}  // namespace ondrel
