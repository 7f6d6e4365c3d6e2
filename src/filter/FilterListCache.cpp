/*
 * Keeps the compiled lists in one file: a fixed header, then the stamp naming the source texts,
 * then the serialized payload. Write builds the header from the payload's size and checksum and
 * saves the file atomically. Read maps the file and passes its bytes to FromBytes, which checks
 * the header, sizes, stamp and checksum before deserializing. Any mismatch yields null, and the
 * caller compiles from the texts instead.
 */
#include "FilterListCache.h"

#include "platform/BinaryStream.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <xxhash.h>

namespace ondrel::FilterListCache {

namespace {

// A file not starting with these eight bytes is refused at once.
constexpr char kMagic[8] = {'O', 'N', 'D', 'R', 'F', 'L', 'C', '\n'};
// Raised whenever the layout of the compiled lists or of this file changes.
constexpr std::uint32_t kFormat = 1;
// Written and compared as a known value, so a file where it reads back differently is refused.
constexpr std::uint32_t kByteOrder = 0x01020304;
// Far above what the largest accepted lists make (32 MB of text each).
constexpr qint64 kMaxCacheBytes = 1024LL * 1024 * 1024;

std::uint64_t checksum(QByteArrayView bytes) { return XXH3_64bits(bytes.data(), std::size_t(bytes.size())); }

}  // namespace

QByteArray Stamp(const Sources &sources) {
    BinaryWriter out;
    // Order counts, so the same lists in another order give another stamp. A missing text is
    // stamped with size -1 and time 0, so its later appearance changes the stamp.
    for (const auto &[source, path] : sources) {
        const QFileInfo text(path);
        out.putText(source);
        out.put<std::int64_t>(text.exists() ? text.size() : -1);
        out.put<std::int64_t>(text.exists() ? text.lastModified().toMSecsSinceEpoch() : 0);
    }
    return out.bytes();
}

bool Write(const QString &path, const QByteArray &stamp, const CompiledFilterLists &lists) {
    const QByteArray payload = lists.serialize();
    BinaryWriter head;
    // The header is 40 bytes: 8 of magic, 4 of format, 4 of byte order, then 8 each for stamp
    // size, payload size and checksum.
    for (char c : kMagic) head.put<char>(c);
    head.put<std::uint32_t>(kFormat);
    head.put<std::uint32_t>(kByteOrder);
    head.put<std::uint64_t>(std::uint64_t(stamp.size()));
    head.put<std::uint64_t>(std::uint64_t(payload.size()));
    head.put<std::uint64_t>(checksum(payload));
    QSaveFile file(path);
    // QSaveFile replaces the old file only on commit after every write succeeded, so a failed
    // write leaves the previous cache intact.
    return file.open(QIODevice::WriteOnly) && file.write(head.bytes()) == head.bytes().size() &&
           file.write(stamp) == stamp.size() && file.write(payload) == payload.size() && file.commit();
}

std::shared_ptr<const CompiledFilterLists> FromBytes(const QByteArray &bytes, const QByteArray &stamp) {
    BinaryReader in(bytes);
    for (char c : kMagic)
        if (in.get<char>() != c) return nullptr;
    if (in.get<std::uint32_t>() != kFormat || in.get<std::uint32_t>() != kByteOrder) return nullptr;
    const auto stampSize = in.get<std::uint64_t>();
    const auto payloadSize = in.get<std::uint64_t>();
    const auto sum = in.get<std::uint64_t>();
    constexpr qsizetype kHeadSize = 8 + 4 + 4 + 8 + 8 + 8;
    // Checked before any size is used, so input too short for the header stops here.
    if (in.failed()) return nullptr;
    const std::uint64_t rest = std::uint64_t(bytes.size() - kHeadSize);
    // With a 30-byte stamp and a 100-byte payload the file is 170 bytes, rest is 130, and the
    // payload size must be exactly 100. Extra or missing bytes are refused.
    if (stampSize != std::uint64_t(stamp.size()) || stampSize > rest || payloadSize != rest - stampSize) return nullptr;
    const QByteArrayView stored = QByteArrayView(bytes).sliced(kHeadSize);
    if (stored.first(stamp.size()) != stamp) return nullptr;
    const QByteArrayView payload = stored.sliced(stamp.size());
    // The checksum covers only the payload; the stamp was compared byte for byte above.
    if (checksum(payload) != sum) return nullptr;
    return CompiledFilterLists::deserialize(payload);
}

std::shared_ptr<const CompiledFilterLists> Read(const QString &path, const QByteArray &stamp) {
    // Mapped rather than read: the lists are copied out of the file's pages once, with no
    // buffer of the whole file in between. Only a regular file is opened, so nothing can wait.
    const QFileInfo info(path);
    // An empty or oversized file is refused before it is opened.
    if (!info.isFile() || info.size() > kMaxCacheBytes || info.size() == 0) return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const qint64 size = file.size();
    // The size is checked again after opening, since the file may have changed since the QFileInfo
    // look.
    const uchar *mapped = size > 0 && size <= kMaxCacheBytes ? file.map(0, size) : nullptr;
    if (!mapped) return nullptr;
    auto lists = FromBytes(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(size)), stamp);
    // Unmapped only after deserialize has returned, because the byte array views the mapped pages.
    file.unmap(const_cast<uchar *>(mapped));
    return lists;
}

}  // namespace ondrel::FilterListCache
