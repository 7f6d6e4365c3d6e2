/*
 * Reads, writes and edits URL list files: Parse and Format turn bytes into lines and back, Read
 * and Write add the file step, and each edit reads, changes and rewrites the whole file, keeping
 * the encoding it was read with.
 */
#include "UrlListFile.h"

#include "platform/RegularFile.h"
#include "platform/TextDecoding.h"

#include <QFileInfo>

namespace ondrel::UrlListFile {

namespace {

// The star is dropped before the check, so "*" and "*about:blank" count as blank too.
bool isBlankAddress(QString line) {
    if (line.startsWith(QLatin1Char('*'))) line.remove(0, 1);
    return line.trimmed().isEmpty() || line.trimmed().compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
}

// Latin-1 holds only code points up to 0xFF; one character above forces UTF-8.
bool fitsLatin1(const QStringList &lines) {
    for (const QString &line : lines)
        for (const QChar c : line)
            if (c.unicode() > 0xFF) return false;
    return true;
}

}  // namespace

Lines Parse(const QByteArray &bytes) {
    Lines result;
    // UTF-8 (after a byte-order mark, if any) when the bytes are valid UTF-8, else Latin-1.
    const QByteArrayView body = bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    bool valid = false;
    QString text = decodeUtf8Exactly(body, &valid);
    if (!valid) text = QString::fromLatin1(body);
    // Kept so that Format can write the file back in its own encoding.
    result.latin1 = !valid;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // An empty file gives no lines, not one empty line.
    if (text.isEmpty()) return result;
    // Only one line end is chopped: "a\n\n" becomes "a\n" and splits into "a" and an empty last
    // line.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    result.lines = text.split(QLatin1Char('\n'));
    return result;
}

QByteArray Format(const QStringList &lines, bool latin1) {
    // An address added with characters beyond Latin-1 turns the whole file into UTF-8.
    const bool asLatin1 = latin1 && fitsLatin1(lines);
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += asLatin1 ? line.toLatin1() : line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

std::optional<Lines> Read(const QString &path) {
    const FileContents contents = ReadRegularFile(path, kMaxBytes);
    if (!contents.ok()) return std::nullopt;
    return Parse(*contents.bytes);
}

bool Write(const QString &path, const QStringList &lines, bool latin1) { return WriteWholeFile(path, Format(lines, latin1)); }

QStringList AddressesToOpen(const QStringList &lines) {
    QStringList addresses;
    for (const QString &line : lines)
        if (!isBlankAddress(line)) addresses << line.trimmed();
    return addresses;
}

Edit AddAddress(const QString &path, const QString &address) {
    if (address.isEmpty()) return Edit::Unchanged;
    Lines list;
    // A missing file starts an empty UTF-8 list; an existing file that cannot be read stops the
    // edit.
    if (QFileInfo::exists(path)) {
        std::optional<Lines> read = Read(path);
        if (!read) return Edit::Failed;
        list = *read;
    }
    // Case counts here, unlike in RemoveAddress.
    if (list.lines.contains(address)) return Edit::Unchanged;
    list.lines << address;
    return Write(path, list.lines, list.latin1) ? Edit::Written : Edit::Failed;
}

Edit RemoveAddress(const QString &path, const QString &address) {
    std::optional<Lines> list = Read(path);
    if (!list) return Edit::Failed;
    const qsizetype before = list->lines.size();
    list->lines.removeIf([&](const QString &line) { return line.compare(address, Qt::CaseInsensitive) == 0; });
    if (list->lines.size() == before) return Edit::Unchanged;
    return Write(path, list->lines, list->latin1) ? Edit::Written : Edit::Failed;
}

}  // namespace ondrel::UrlListFile
