/*
 * Lists the public search engines on offer and works out the search template in force when none is
 * stored, falling back to the first listed engine.
 */
#include "SearchEngines.h"

namespace ondrel {

const QList<SearchEngine> &KnownSearchEngines() {
    // Built once on the first call; the returned reference stays valid for the rest of the run.
    static const QList<SearchEngine> engines = {
        {QStringLiteral("DuckDuckGo"), QStringLiteral("https://duckduckgo.com/?q=[%UTF8URL%]")},
        {QStringLiteral("Mojeek"), QStringLiteral("https://www.mojeek.com/search?q=[%UTF8URL%]")},
        {QStringLiteral("Startpage"), QStringLiteral("https://www.startpage.com/do/search?query=[%UTF8URL%]")},
        {QStringLiteral("Wikipedia"), QStringLiteral("https://en.wikipedia.org/w/index.php?search=[%UTF8URL%]")},
        {QStringLiteral("Google"), QStringLiteral("https://www.google.com/search?q=[%UTF8URL%]")},
        {QStringLiteral("Bing"), QStringLiteral("https://www.bing.com/search?q=[%UTF8URL%]")},
    };
    return engines;
}

QString DefaultSearchTemplate(const QString &storedVendorSearchServer) {
    const QString server = storedVendorSearchServer.trimmed();
    // The comparison is made after trimming, so a stored value padded with spaces still counts as
    // empty or retired. Any other server S becomes S followed by "/search.php?q=[%UTF8URL%]".
    if (server.isEmpty() || server == QLatin1String(kRetiredVendorSearchServer)) return KnownSearchEngines().first().urlTemplate;
    return server + QStringLiteral("/search.php?q=[%UTF8URL%]");
}

}  // namespace ondrel
