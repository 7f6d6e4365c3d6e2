#pragma once

#include <QString>

namespace ondrel {

// The desktop's list of recently used files (the freedesktop recently-used list).
namespace RecentlyUsed {

// $XDG_DATA_HOME/recently-used.xbel.
QString DefaultPath();

// Forgets what the program of that name (letter case ignored) added to the list in the file:
// its name goes from every entry, and entries that no other program added go with it. Other
// programs' entries stay as they are; the file is rewritten (atomically) only when something
// went. False when the file exists but cannot be read or written; a missing file is nothing
// to forget.
bool ForgetProgram(const QString &filePath, const QString &program);

}  // namespace RecentlyUsed

}  // namespace ondrel
