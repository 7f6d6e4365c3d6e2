#include "StoreSyncer.h"

#include <QFile>

#include <sqlite3.h>

#include <chrono>

namespace ondrel {

namespace {

int onCommit(void *, sqlite3 *db, const char *name, int) {
    const char *path = sqlite3_db_filename(db, name);
    if (path && *path) StoreSyncer::instance().Request(QFile::decodeName(path));
    return SQLITE_OK;
}

}  // namespace

StoreSyncer &StoreSyncer::instance() {
    static StoreSyncer syncer;
    return syncer;
}

StoreSyncer::StoreSyncer() : m_worker([this] { run(); }) {}

StoreSyncer::~StoreSyncer() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();  // the batch in hand and what is due are synced first
}

void StoreSyncer::Attach(sqlite3 *db) {
    // This connection never syncs: not its commits, nor the log's header when it starts the log
    // again. That is safe because only the syncer checkpoints, syncing the log before it copies
    // it into the store and the store before the log may be started again. The commit hook
    // replaces SQLite's automatic checkpoint, which would sync on this thread.
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_wal_hook(db, onCommit, nullptr);
}

void StoreSyncer::Request(const QString &path) {
    {
        const std::lock_guard lock(m_mutex);
        m_due.insert(path);
    }
    m_wake.notify_all();
}

void StoreSyncer::Flush() {
    std::unique_lock lock(m_mutex);
    ++m_hurry;
    m_wake.notify_all();
    m_idle.wait(lock, [this] { return m_due.empty() && !m_busy; });
    --m_hurry;
}

void StoreSyncer::SyncBeforeClose(sqlite3 *db) {
    const char *path = sqlite3_db_filename(db, "main");
    if (!path || !*path || sqlite3_db_readonly(db, "main") != 0) return;
    // The syncer's own run on this file would make the checkpoint below give way.
    instance().Flush();
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void StoreSyncer::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_due.empty(); });
        if (m_due.empty()) break;  // stopping with nothing due
        m_busy = true;
        // Commits that follow within the batch are synced by the same run.
        m_wake.wait_for(lock, std::chrono::milliseconds(kBatchMs), [this] { return m_stopping || m_hurry > 0; });
        const std::set<QString> batch = std::exchange(m_due, {});
        lock.unlock();
        for (const QString &path : batch) checkpoint(path);
        lock.lock();
        m_busy = false;
        if (m_due.empty()) m_idle.notify_all();
    }
    m_idle.notify_all();
}

void StoreSyncer::checkpoint(const QString &path) {
    // A file moved aside or gone meanwhile is not made again.
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
        SQLITE_OK) {
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
}

}  // namespace ondrel
