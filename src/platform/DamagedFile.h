#pragma once

#include <QString>

namespace ondrel {

// Moves a store file that cannot be read aside, with its SQLite side files (-wal, -shm,
// -journal), to "<path>.damaged-<UTC time>" (numbered when taken). Nothing is deleted.
// Returns the new path, or an empty text when the file could not be moved.
QString MoveDamagedFileAside(const QString &path);

}  // namespace ondrel
