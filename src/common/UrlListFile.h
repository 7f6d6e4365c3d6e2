#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondrel::UrlListFile {

// A URL list is a text file of one address a line, lines ended by CR LF, without a header.
// A line beginning with "*" opens its page locked; empty and "about:blank" lines open nothing.

// The largest list read: far more addresses than anyone opens at once.
inline constexpr qint64 kMaxBytes = 16 << 20;

struct Lines {
    QStringList lines;
    // The file was not UTF-8 and was read as Latin-1; it is written back the same way when it can be.
    bool latin1 = false;
};

// The lines of a list in file order (CR LF, LF or CR end a line; a last line end adds no line).
Lines Parse(const QByteArray &bytes);
// The bytes of a list: every line followed by CR LF.
QByteArray Format(const QStringList &lines, bool latin1 = false);

// The lines of the file; nothing when it is missing, not a regular file, too large or unreadable.
std::optional<Lines> Read(const QString &path);
// Writes the lines as the whole file, atomically: a failed write leaves the old file as it was.
bool Write(const QString &path, const QStringList &lines, bool latin1 = false);

// What a list opens: each line trimmed, empty and "about:blank" lines (locked or not) dropped,
// the "*" kept for the page opener.
QStringList AddressesToOpen(const QStringList &lines);

enum class Edit { Unchanged, Written, Failed };
// Appends the address unless a line equals it exactly; a missing file is created.
Edit AddAddress(const QString &path, const QString &address);
// Removes every line equal to the address without regard to case; the file must exist.
Edit RemoveAddress(const QString &path, const QString &address);

}  // namespace ondrel::UrlListFile
