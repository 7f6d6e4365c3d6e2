#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ondrel {

// Size limits for the files a person hands the program, by format.
namespace FileLimit {
inline constexpr qint64 Shortcut = 1 << 20;       // Internet shortcuts, desktop links
inline constexpr qint64 Profile = 4 << 20;        // other profile ("ini") files
inline constexpr qint64 Group = 64 << 20;         // group files: many pages with their histories
inline constexpr qint64 RegistryText = 64 << 20;  // settings exported as text
}  // namespace FileLimit

struct FileContents {
    std::optional<QByteArray> bytes;  // nothing when the file was refused or could not be read
    QString reason;                   // why not, for a message
    bool ok() const { return bytes.has_value(); }
};

// Reads a file named from outside (a command line, a drop, a group): only a regular file of at
// most maxBytes is read. FIFOs, devices, sockets and folders are refused without opening them
// for reading in a way that could wait, so the call never blocks on the file's kind.
FileContents ReadRegularFile(const QString &path, qint64 maxBytes);

// Writes bytes as the whole of the file at path, atomically: the file takes the new bytes only
// once all of them were written, and a failed write (a full disk, a size limit) leaves the file
// as it was and returns false.
bool WriteWholeFile(const QString &path, const QByteArray &bytes);

}  // namespace ondrel
