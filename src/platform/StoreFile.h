#pragma once

#include <QString>

struct sqlite3;

namespace ondrel {

// Opens (or makes) a store file for durable shared use: WAL, so that readers and one writer work
// at once across processes, and FULL sync, so that each commit is on disk when it returns. Waits
// up to busyTimeoutMs for another process's lock. Null when the file cannot be opened that way.
sqlite3 *OpenDurableStore(const QString &path, int busyTimeoutMs);

// Moves a store file that cannot be read aside, with its SQLite side files (-wal, -shm,
// -journal), to "<path>.damaged-<UTC time>" (numbered when taken). Nothing is deleted.
// Returns the new path, or an empty text when the file could not be moved.
QString MoveDamagedFileAside(const QString &path);

}  // namespace ondrel
