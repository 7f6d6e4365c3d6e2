/*
 * Turns the program's travel entries into the engine's serialised navigation history. Build keeps
 * only entries with restorable addresses, remaps the current index onto them, and writes each
 * entry with QDataStream in the Qt 6.4 format. Each entry carries a page-state blob from
 * PageStateBlob, which wraps a little-endian frame state laid out by Encoder. StreamFormatOf reads
 * back the format number at the head of such a stream.
 */
#include "HistoryStream.h"

#include <QDataStream>
#include <QIODevice>
#include <QDateTime>
#include <QUrl>
#include <QUuid>

#include <cstring>

namespace ondrel::HistoryStream {

namespace {

constexpr qint32 kPageStateVersion = 31;
constexpr quint32 kFrameStateVersion = 5;
constexpr quint32 kViewStateVersion = 1;
constexpr qint32 kReferrerPolicy = 6;
constexpr qint64 kMicrosecondsFrom1601To1970 = 11644473600000000LL;

// Little-endian writer for the engine's serialised page state: structs with 8-byte headers
// (size, version), pointers as offsets relative to their own position, objects laid out
// depth first in field order.
class Encoder {
public:
    qsizetype pos() const { return m_data.size(); }
    QByteArray data() const { return m_data; }

    void u32(quint32 v) { append(&v, 4); }
    void u64(quint64 v) { append(&v, 8); }
    void f64(double v) { append(&v, 8); }
    void header(quint32 size, quint32 version) {
        u32(size);
        u32(version);
    }
    // Writes a zero offset and returns where it sits, so that pointTo can patch it once the
    // target's position is known; a pointer that is never patched stays null.
    qsizetype nullPointer() {
        const qsizetype at = pos();
        u64(0);
        return at;
    }
    void pointTo(qsizetype pointerAt) {
        // The offset is measured from the pointer's own position: a pointer at byte 8 that is
        // patched when the end is at byte 24 stores 16.
        const quint64 offset = quint64(pos() - pointerAt);
        std::memcpy(m_data.data() + pointerAt, &offset, 8);
    }
    void emptyArray() { header(8, 0); }
    // Keeps each following struct on an 8-byte boundary.
    void padTo8() {
        while (m_data.size() % 8) m_data.append('\0');
    }
    // A String16 struct whose data follows it.
    void string16(qsizetype pointerAt, const QString &text) {
        pointTo(pointerAt);
        header(16, 0);
        const qsizetype dataPointer = nullPointer();
        pointTo(dataPointer);
        header(quint32(8 + 2 * text.size()), quint32(text.size()));
        for (QChar c : text) {
            const quint16 unit = c.unicode();
            append(&unit, 2);
        }
        padTo8();
    }

private:
    void append(const void *p, int n) { m_data.append(static_cast<const char *>(p), n); }  // host is little-endian
    QByteArray m_data;
};

QString newKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Each struct is written after its parent's fields, in field order, and its pointer is patched
// just before it starts. The header sizes are sums of the fields written. The root is 24 bytes
// (header plus two pointers). The frame is 136 bytes: the header plus fifteen 8-byte fields plus
// two u32s. The view state is 56 bytes.
QByteArray mojoPageState(const QString &url, const BlobIds &ids) {
    Encoder e;
    e.header(24, 0);
    const qsizetype files = e.nullPointer();
    const qsizetype top = e.nullPointer();
    e.pointTo(files);
    e.emptyArray();

    e.pointTo(top);
    e.header(136, kFrameStateVersion);
    const qsizetype urlString = e.nullPointer();
    e.nullPointer();  // referrer
    const qsizetype target = e.nullPointer();
    e.nullPointer();  // state object
    const qsizetype documentState = e.nullPointer();
    e.u32(0);  // scroll restoration type
    e.u32(quint32(kReferrerPolicy));
    const qsizetype viewState = e.nullPointer();
    e.u64(quint64(ids.itemSequence));
    e.u64(quint64(ids.documentSequence));
    const qsizetype httpBody = e.nullPointer();
    const qsizetype children = e.nullPointer();
    e.nullPointer();  // initiator origin
    const qsizetype navigationKey = e.nullPointer();
    const qsizetype navigationId = e.nullPointer();
    e.nullPointer();
    e.u64(0);

    // The string bodies and child structs follow the frame in the same order as their pointers
    // were written.
    e.string16(urlString, url);
    e.string16(target, QString());
    e.pointTo(documentState);
    e.emptyArray();

    e.pointTo(viewState);
    e.header(56, kViewStateVersion);
    const qsizetype visualOffset = e.nullPointer();
    const qsizetype scrollOffset = e.nullPointer();
    e.f64(ids.pageScale);
    e.nullPointer();  // scroll anchor selector
    e.nullPointer();  // scroll anchor offset
    e.u64(0);         // scroll anchor hash
    e.pointTo(visualOffset);
    e.header(16, 0);
    e.u64(0);
    e.pointTo(scrollOffset);
    e.header(16, 0);
    e.u64(0);

    e.pointTo(httpBody);
    // The HTTP body struct is 32 bytes: its header and three zero words.
    e.header(32, 0);
    e.u64(0);
    e.u64(0);
    e.u64(0);

    e.pointTo(children);
    e.emptyArray();

    // Empty keys are replaced with fresh random UUIDs, so two calls with the same ids can differ.
    e.string16(navigationKey, ids.navigationKey.isEmpty() ? newKey() : ids.navigationKey);
    e.string16(navigationId, ids.navigationId.isEmpty() ? newKey() : ids.navigationId);
    return e.data();
}

// An invalid address is written as an empty byte array.
void writeUrl(QDataStream &out, const QUrl &url) { out << (url.isValid() ? url.toEncoded() : QByteArray()); }

}  // namespace

// The blob starts with three words: the payload size (the state plus the 8 bytes of the next two
// words), kPageStateVersion, and the state's size. A 400-byte state gives 408, kPageStateVersion,
// 400.
QByteArray PageStateBlob(const QString &url, const BlobIds &ids) {
    const QByteArray mojo = mojoPageState(url, ids);
    QByteArray blob;
    auto put32 = [&blob](quint32 v) { blob.append(reinterpret_cast<const char *>(&v), 4); };
    put32(quint32(mojo.size() + 8));  // payload size
    put32(quint32(kPageStateVersion));
    put32(quint32(mojo.size()));
    blob += mojo;
    return blob;
}

bool IsRestorableUrl(const QString &url) {
    const QUrl u(url);
    // Empty, invalid and relative addresses are refused, as are the javascript and view-source
    // schemes in any letter case.
    if (url.isEmpty() || !u.isValid() || u.isRelative()) return false;
    const QString scheme = u.scheme().toLower();
    return scheme != u"javascript" && scheme != u"view-source";
}

QByteArray Build(const QList<TravelEntry> &entries, int currentIndex) {
    QList<TravelEntry> usable;
    int current = -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (!IsRestorableUrl(entries[i].url)) continue;
        // The current index becomes that of the last kept entry at or before currentIndex; if none
        // was kept by then, it is the first kept entry. For entries [a, javascript:x, c] with
        // currentIndex 1, current stays 0, which is a.
        if (i <= currentIndex || current < 0) current = int(usable.size());
        usable.append(entries[i]);
    }
    // With no restorable entry, the stream is empty rather than a header with a count of zero.
    if (usable.isEmpty()) return {};

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << kStreamFormat << qint32(usable.size()) << qint32(current);
    // Every entry gets the same timestamp, in microseconds counted from 1601. A Unix time of 0
    // would give 11644473600000000.
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000 + kMicrosecondsFrom1601To1970;
    for (const TravelEntry &entry : usable) {
        const QUrl url(entry.url);
        writeUrl(out, url);
        out << entry.title;
        out << PageStateBlob(url.toString(QUrl::FullyEncoded));
        out << qint32(0);  // transition type
        out << false;      // has post data
        writeUrl(out, QUrl());
        out << kReferrerPolicy;
        writeUrl(out, url);  // original request address
        out << true;         // keeps the profile's user agent
        out << now;
        out << qint32(200);
        writeUrl(out, QUrl());
    }
    return bytes;
}

qint32 StreamFormatOf(const QByteArray &engineStream) {
    QDataStream in(engineStream);
    in.setVersion(QDataStream::Qt_6_4);
    qint32 format = -1;
    in >> format;
    // Returns -1 when the stream is too short to hold a qint32 or cannot be read.
    return in.status() == QDataStream::Ok ? format : -1;
}

}  // namespace ondrel::HistoryStream
