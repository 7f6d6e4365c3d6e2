#pragma once

#include "host/WebEngine.h"

#include <QByteArray>
#include <QList>

// Builds the byte stream that the engine's history object reads, from the program's own
// (address, title) entries. The engine has no call to create history entries; streaming a
// history in is the only way, and only bytes built here are ever streamed.
namespace ondrel::HistoryStream {

// The stream format this builder writes; the engine's own stream must start with it.
inline constexpr qint32 kStreamFormat = 4;

struct BlobIds {
    qint64 itemSequence = 0;
    qint64 documentSequence = 0;
    QString navigationKey;  // empty: a new random one
    QString navigationId;
    double pageScale = 1.0;
};

// A minimal page-state blob for one address (it holds only the address).
QByteArray PageStateBlob(const QString &url, const BlobIds &ids = {});

// Whether an address can stand in a rebuilt history (absolute, navigable).
bool IsRestorableUrl(const QString &url);

// The whole stream: entries in travel order, the current one at currentIndex.
// Unusable entries are dropped first (currentIndex moves with them); empty when nothing is left.
QByteArray Build(const QList<TravelEntry> &entries, int currentIndex);

// The format number at the start of a stream written by the engine.
qint32 StreamFormatOf(const QByteArray &engineStream);

}  // namespace ondrel::HistoryStream
