#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

struct sqlite3;

namespace ondrel {

// Puts the stores' commits on disk from a thread of its own, so that a commit on the
// user-interface thread only hands its pages to the file system. A durable store's connection
// syncs nothing itself and never checkpoints: after each commit it asks for a sync of its file,
// and within kBatchMs the syncer checkpoints that file through a connection of its own (the
// log synced, copied into the store, the store synced), one run for all commits of the batch.
// A commit survives a crash of the program at once, and a crash of the system within a batch.
class StoreSyncer {
public:
    static constexpr int kBatchMs = 250;

    static StoreSyncer &instance();
    ~StoreSyncer();
    StoreSyncer(const StoreSyncer &) = delete;
    StoreSyncer &operator=(const StoreSyncer &) = delete;

    // Makes a durable store's connection hand its syncs to the syncer.
    void Attach(sqlite3 *db);
    // Asks for a sync of the store file at path; safe from any thread.
    void Request(const QString &path);
    // Returns once every sync asked for so far is done.
    void Flush();
    // Syncs what db committed before it is closed, on the calling thread: everything a store
    // wrote is on disk when its close returns.
    static void SyncBeforeClose(sqlite3 *db);

private:
    StoreSyncer();
    void run();
    static void checkpoint(const QString &path);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::set<QString> m_due;
    bool m_busy = false;
    int m_hurry = 0;  // callers waiting in Flush: the batch is not waited for
    bool m_stopping = false;
    std::thread m_worker;
};

}  // namespace ondrel
