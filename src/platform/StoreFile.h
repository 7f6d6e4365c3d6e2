#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace ondrel {

// Opens (or makes) a store file for durable shared use: WAL, so that readers and one writer work
// at once across processes, with its syncs done by the StoreSyncer's thread, so that a commit
// costs the calling thread no wait for the disk; closing it with CloseStore syncs what is left.
// Waits up to busyTimeoutMs for another process's lock. Null when the file cannot be opened that way.
sqlite3 *OpenDurableStore(const QString &path, int busyTimeoutMs);

// Whether another connection holds the lock the last call on db needed.
bool IsBusy(sqlite3 *db);

enum class StoreCheck { Usable, Damaged, Busy, Unreadable };
// A missing or empty file is usable, and so is a sound database whose tables are all among
// tables. Read-only, so that a damaged file is moved aside exactly as it was found; Busy when
// another process held it locked for longer than busyTimeoutMs.
StoreCheck CheckStoreFile(const QString &path, const QStringList &tables, int busyTimeoutMs);

// Moves a store file that cannot be read aside, with its SQLite side files (-wal, -shm,
// -journal), to "<path>.damaged-<UTC time>" (numbered when taken). Nothing is deleted.
// Returns the new path, or an empty text when the file could not be moved.
QString MoveDamagedFileAside(const QString &path);

}  // namespace ondrel
