#pragma once

#include <QMetaType>
#include <QString>

namespace ondrel {

// One address of the browsing history.
struct HistoryEntry {
    QString url;
    QString title;
    QString host;
    qint64 lastVisit = 0;  // milliseconds since the epoch (UTC)
    int visitCount = 0;
    bool operator==(const HistoryEntry &) const = default;
};

}  // namespace ondrel

Q_DECLARE_METATYPE(ondrel::HistoryEntry)
