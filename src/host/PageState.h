#pragma once

#include "host/WebEngine.h"

#include <QList>
#include <QString>

#include <optional>

// The page-state document: element "urlItem" with an optional "Options", the current "url",
// and the "urlBack" and "urlForward" lists (nearest entry first).
namespace ondrel {

struct PageStateDocument {
    quint32 downloadFlags = 0;  // "Options" is written only when this is not 0
    int zoom = 100;
    int autoRefresh = 0;
    TravelEntry current;
    QList<TravelEntry> back;
    QList<TravelEntry> forward;
    bool operator==(const PageStateDocument &) const = default;
};

// What a read document holds; an option absent or not numeric stays empty.
struct ParsedPageState {
    std::optional<quint32> downloadFlags;
    std::optional<int> zoom;
    std::optional<int> autoRefresh;
    TravelEntry current;
    QList<TravelEntry> back;
    QList<TravelEntry> forward;
};

QString WritePageState(const PageStateDocument &document);
// Empty when the text is not a well-formed document with the root "urlItem".
std::optional<ParsedPageState> ReadPageState(const QString &text);

}  // namespace ondrel
