#pragma once

#include <QStringList>

#include <cstdint>

namespace ondrel::bench {

// A generated advertising list in the shape real lists have: mostly host patterns
// ("*.adnet1234.com/*"), then path patterns ("*/banner_ads/*", "*/ad*.js"), and some "$"
// exceptions. Lower case, deterministic for a seed, not yet sorted.
QStringList generateAdPatterns(int count, std::uint32_t seed);

// A mix of the addresses a browser requests while showing pages: pages, scripts, images, API
// calls, requests to the advertising hosts and paths of the list, and near misses. Lengths
// 30 to 300 characters.
QStringList generateRequestUrls(const QStringList &adPatterns, int count, std::uint32_t seed);

}  // namespace ondrel::bench
