#pragma once

#include <QList>
#include <QString>

namespace ondrel {

// A web search engine as a URL template (placeholders as for every URL template).
struct SearchEngine {
    QString name;
    QString urlTemplate;
};

// Public search engines that need no account; the first is the default.
const QList<SearchEngine> &KnownSearchEngines();

// The search template in force when none is stored: the default engine, or the search server
// that an earlier version was pointed at when the person chose one of their own.
QString DefaultSearchTemplate(const QString &storedVendorSearchServer);

// The vendor addresses earlier versions used as defaults; no such servers exist.
inline constexpr char kRetiredVendorSearchServer[] = "https://search.ondrel.net";

}  // namespace ondrel
