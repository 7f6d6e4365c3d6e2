/*
 * Produces a seeded advertising pattern list and a stream of request addresses for filter
 * benchmarks. Generator wraps one Mersenne Twister, and the free helpers below build host names,
 * path words, patterns and addresses by drawing words from the fixed tables. generateAdPatterns
 * makes distinct patterns in a mix of host, path and exception shapes. generateRequestUrls mixes
 * ordinary page, script, image and API addresses with addresses built from those patterns and with
 * near misses. Every helper draws from the same Generator in a fixed order, so moving, adding or
 * removing a draw changes every later value for a seed.
 */
#include "FilterWorkload.h"

#include <QSet>
#include <QString>

#include <array>
#include <random>

namespace ondrel::bench {

namespace {

// Holds the only random state. Each helper takes it by reference and advances it, so one seed and
// one sequence of calls always give the same strings.
class Generator {
public:
    explicit Generator(std::uint32_t seed) : m_random(seed) {}

    // Both bounds are inclusive. A new distribution is made on each call, so the engine carries
    // all of the state between calls.
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    // True for percent of the 100 equally likely values. For example, chance(30) holds when
    // number(1, 100) is 1 to 30, and chance(0) is never true.
    bool chance(int percent) { return number(1, 100) <= percent; }

    template <std::size_t N>
    QString pick(const std::array<const char *, N> &words) {
        // The index runs from 0 to N - 1, so the table must not be empty. Every table below has at
        // least three entries.
        return QString::fromLatin1(words[std::size_t(number(0, int(N) - 1))]);
    }

    QString hex(int length) {
        static const char digits[] = "0123456789abcdef";
        QString out;
        // Each character is one of the 16 digits, chosen with equal odds. A length of 0 gives an
        // empty string.
        for (int i = 0; i < length; ++i) out += QLatin1Char(digits[number(0, 15)]);
        return out;
    }

    QString letters(int length) {
        QString out;
        // An offset of 0 to 25 from 'a' covers exactly the lower-case letters a to z.
        for (int i = 0; i < length; ++i) out += QLatin1Char(char('a' + number(0, 25)));
        return out;
    }

private:
    std::mt19937 m_random;
};

// Each constexpr std::array takes its size from its initializer, so pick's template adapts when a
// word is added or removed.
constexpr std::array kAdWords = {"ad",    "ads",   "adv",     "adx",    "track", "pixel",   "banner", "click", "promo", "media",
                                 "serve", "stat",  "metric",  "beacon", "tag",   "pop",     "rtb",    "bid",   "sync",  "imp",
                                 "cpm",   "affil", "sponsor", "target", "reach", "traffic", "cash",   "lead",  "conv"};
constexpr std::array kSyllables = {"net",  "ly",   "ify",   "hub",  "zone",  "flow",  "max",  "box", "pro",
                                   "lab",  "tech", "works", "link", "ora",   "ix",    "io",   "go",  "wave",
                                   "spot", "rise", "mob",   "data", "cloud", "smart", "plus", "one"};
constexpr std::array kTlds = {"com", "net", "org", "io", "co", "biz", "info", "cn", "ru", "de", "com.cn", "co.uk", "tv", "me"};
constexpr std::array kAdSubdomains = {"ads", "ad", "cdn", "static", "track", "pix", "img", "s", "delivery", "srv"};
constexpr std::array kPathHeads = {"ad",       "ads",       "banner", "promo",  "sponsor", "track", "pixel",  "popup",
                                   "popunder", "affiliate", "adv",    "advert", "adserv",  "adimg", "adframe"};
// The empty separator lets a head join its tail directly, as in "adframe".
constexpr std::array kPathSeparators = {"", "_", "-"};
// The empty last tail lets a path word be just a head plus a separator, as in "popup_".
constexpr std::array kPathTails = {"img",     "js",  "frame",  "serve", "click", "box",    "slot", "unit", "loader",
                                   "rotator", "ads", "banner", "view",  "count", "script", "code", ""};
// Many of these begin with "ad" like the advertising words. They serve as exception text and as
// near-miss paths that must not be caught by loose matching.
constexpr std::array kBenignWords = {"admin",    "address",   "adobe",   "advanced", "adaptive", "addon",  "adjust", "adventure",
                                     "adhesive", "admission", "adapter", "headline", "download", "upload", "shadow", "gradient"};
constexpr std::array kSiteWords = {"news",  "daily", "times", "shop", "tech",   "sport", "travel", "food", "photo", "video",
                                   "music", "forum", "wiki",  "blog", "market", "city",  "world",  "star", "post",  "mail"};
constexpr std::array kSiteTails = {"hub", "today", "center", "online", "zone", "world", "net", "line", "press", "house"};
constexpr std::array kSections = {"world",  "politics", "business", "technology", "science", "health",
                                  "sports", "travel",   "style",    "opinion",    "local",   "video"};
constexpr std::array kSlugWords = {"how",    "the",     "new",   "city",  "plans",  "to",     "rebuild",  "its",
                                   "old",    "harbour", "after", "storm", "market", "rally",  "review",   "best",
                                   "phones", "of",      "year",  "guide", "recipe", "summer", "election", "results"};
constexpr std::array kScriptNames = {"app",    "vendor",         "main",   "runtime",  "polyfills",
                                     "jquery", "analytics-lite", "player", "comments", "gallery"};
constexpr std::array kApiNouns = {"items", "comments", "users", "feed", "search", "recommendations", "weather"};
constexpr std::array kAdFiles = {"serve",      "show.php",  "impression.gif", "click", "creative.js",
                                 "frame.html", "loader.js", "pixel.gif",      "bid",   "sync"};

// For example, "track", then "-" 30 % of the time, then "hub", then 512 60 % of the time, then
// ".com" gives "track-hub512.com".
QString adHostName(Generator &g) {
    QString name = g.pick(kAdWords);
    if (g.chance(30)) name += QLatin1Char('-');
    name += g.pick(kSyllables);
    if (g.chance(60)) name += QString::number(g.number(1, 9999));
    return name + QLatin1Char('.') + g.pick(kTlds);
}

// For example, "banner" + "_" + "js" + "27" gives "banner_js27". The number is added 30 % of the
// time.
QString adPathWord(Generator &g) {
    QString word = g.pick(kPathHeads) + g.pick(kPathSeparators) + g.pick(kPathTails);
    if (g.chance(30)) word += QString::number(g.number(1, 999));
    return word;
}

QString siteDomain(Generator &g) {
    QString domain = g.pick(kSiteWords) + g.pick(kSiteTails);
    if (g.chance(30)) domain += QString::number(g.number(1, 99));
    return domain + QLatin1Char('.') + g.pick(kTlds);
}

QString siteHost(Generator &g) {
    const int prefix = g.number(1, 100);
    if (prefix <= 70) return QStringLiteral("www.") + siteDomain(g);
    if (prefix <= 85) return QStringLiteral("m.") + siteDomain(g);
    return siteDomain(g);
}

QString hostPattern(Generator &g) {
    const int shape = g.number(1, 4);
    if (shape <= 2) return QStringLiteral("*.") + adHostName(g) + QStringLiteral("/*");
    if (shape == 3) return QStringLiteral("*") + adHostName(g) + QStringLiteral("/*");
    return QStringLiteral("*") + g.pick(kAdSubdomains) + QLatin1Char('.') + adHostName(g) + QStringLiteral("/*");
}

QString pathPattern(Generator &g) {
    const int shape = g.number(1, 100);
    if (shape <= 45) return QStringLiteral("*/") + adPathWord(g) + QStringLiteral("/*");
    if (shape <= 65) return QStringLiteral("*/") + g.pick(kPathHeads) + QStringLiteral("*.js");
    if (shape <= 75) return QStringLiteral("*/") + adPathWord(g) + QStringLiteral("/*.gif");
    if (shape <= 85) return QStringLiteral("*/") + adPathWord(g) + QStringLiteral(".php?*");
    if (shape <= 95) return QStringLiteral("*.") + adHostName(g) + QLatin1Char('/') + adPathWord(g) + QStringLiteral("/*");
    return QStringLiteral("*/") + g.pick(kPathHeads) + QStringLiteral("?/*");
}

// Exceptions begin with "$". adUrl strips it before building an address, and each of the three
// shapes is equally likely.
QString exceptionPattern(Generator &g) {
    QString word = g.pick(kBenignWords);
    if (g.chance(50)) word += QString::number(g.number(1, 99));
    const int shape = g.number(1, 3);
    if (shape == 1) return QStringLiteral("$*/") + word + QStringLiteral("/*");
    if (shape == 2) return QStringLiteral("$*/") + word + QStringLiteral("*.js");
    return QStringLiteral("$*.") + siteDomain(g) + QLatin1Char('/') + adPathWord(g) + QStringLiteral("/*");
}

// Query parameters until the address reaches the wanted length; the first one starts with
// "&" when the address has a query already.
QString queryOfLength(Generator &g, const QString &url, qsizetype wanted) {
    // The parameters are built from scratch each time. Only the length of url is read, and url
    // itself is never changed.
    QString query;
    // If the address already has a query, the first parameter is joined with "&" instead of "?".
    bool first = !url.contains(QLatin1Char('?'));
    // A whole parameter is added before the length is checked again, so the result can overshoot.
    // For example, a 100-character address wanting 110 gains "?abc=1234567" and ends at 112. If
    // url is already long enough, the query is empty.
    while (url.size() + query.size() < wanted) {
        query += first ? QLatin1Char('?') : QLatin1Char('&');
        first = false;
        query += g.letters(g.number(1, 8)) + QLatin1Char('=');
        query += g.chance(50) ? QString::number(g.number(0, 99999999)) : g.hex(g.number(4, 32));
    }
    return query;
}

// 60 % of the draws want 40 to 120 characters, 30 % want 120 to 200, and 10 % want 200 to 300.
qsizetype wantedLength(Generator &g) {
    const int band = g.number(1, 100);
    if (band <= 60) return g.number(40, 120);
    if (band <= 90) return g.number(120, 200);
    return g.number(200, 300);
}

QString slug(Generator &g) {
    QString out = g.pick(kSlugWords);
    // The first word plus 2 to 8 more gives 3 to 9 words joined by "-".
    for (int i = g.number(2, 8); i > 0; --i) out += QLatin1Char('-') + g.pick(kSlugWords);
    return out;
}

QString pageUrl(Generator &g) {
    // The date part pads the month to two digits, so year 17 and month 3 give "/2017/03/".
    QString url = QStringLiteral("https://") + siteHost(g) + QLatin1Char('/') + g.pick(kSections) +
                  QStringLiteral("/20%1/%2/").arg(g.number(10, 25)).arg(g.number(1, 12), 2, 10, QLatin1Char('0')) + slug(g) +
                  QStringLiteral(".html");
    // Only 40 % of pages get a query. When the drawn length is not above the current length,
    // queryOfLength adds nothing.
    if (g.chance(40)) url += queryOfLength(g, url, wantedLength(g));
    return url;
}

QString scriptUrl(Generator &g) {
    // Half are hashed bundles on a "cdn." host. The other half are versioned assets on the site
    // host.
    if (g.chance(50))
        return QStringLiteral("https://cdn.") + siteDomain(g) + QStringLiteral("/static/js/") + g.pick(kScriptNames) +
               QLatin1Char('.') + g.hex(8) + QStringLiteral(".min.js");
    return QStringLiteral("https://") + siteHost(g) + QStringLiteral("/assets/") + g.pick(kScriptNames) + QLatin1Char('-') +
           g.hex(20) + QStringLiteral(".js?v=") + QString::number(g.number(1, 999));
}

QString imageUrl(Generator &g) {
    // The size text, such as "640x480", is shared by both branches.
    const QString size = QStringLiteral("%1x%2").arg(g.number(50, 1920)).arg(g.number(50, 1080));
    if (g.chance(50))
        return QStringLiteral("https://img.") + siteDomain(g) + QStringLiteral("/photos/") + size + QLatin1Char('/') + g.hex(16) +
               (g.chance(70) ? QStringLiteral(".jpg") : QStringLiteral(".webp"));
    return QStringLiteral("https://") + siteHost(g) +
           QStringLiteral("/wp-content/uploads/20%1/%2/").arg(g.number(10, 25)).arg(g.number(1, 12), 2, 10, QLatin1Char('0')) +
           slug(g) + QLatin1Char('-') + size + QStringLiteral(".png");
}

QString apiUrl(Generator &g) {
    QString url = QStringLiteral("https://api.") + siteDomain(g) + QStringLiteral("/v2/") + g.pick(kApiNouns) +
                  QStringLiteral("?id=") + QString::number(g.number(1, 9999999)) + QStringLiteral("&session=") + g.hex(32) +
                  QStringLiteral("&lang=en");
    // The address already contains "?id=", so the padding parameters are joined with "&".
    return url + queryOfLength(g, url, wantedLength(g));
}

// An address the pattern matches: each "*" becomes what would stand there in a real request.
QString instantiate(Generator &g, QStringView pattern) {
    QString url = QStringLiteral("https://");
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('?')) {
            url += g.chance(50) ? QLatin1Char('?') : QLatin1Char(char('a' + g.number(0, 25)));
        } else if (c != QLatin1Char('*')) {
            url += c;
        } else if (i == 0) {
            const QChar next = pattern.size() > 1 ? pattern[1] : QChar();
            if (next == QLatin1Char('/')) url += siteHost(g) + (g.chance(50) ? QStringLiteral("/static") : QString());
            else if (next == QLatin1Char('.')) url += g.pick(kAdSubdomains);
        } else if (i == pattern.size() - 1) {
            // A file name is added only right after "/". After ".php?" the final star adds the
            // query alone.
            if (url.endsWith(QLatin1Char('/'))) url += g.pick(kAdFiles);
            url += queryOfLength(g, url, wantedLength(g));
        } else {
            // letters can draw a length of 0, so a middle "*" may add nothing, as the pattern
            // allows.
            url += g.chance(50) ? g.hex(g.number(2, 12)) : g.letters(g.number(0, 10));
        }
    }
    return url;
}

// A request the list is written for; an exception's text gives an address the exception lets
// through.
QString adUrl(Generator &g, const QStringList &adPatterns) {
    // The pattern is chosen uniformly, so the list must not be empty. generateRequestUrls checks
    // this before calling.
    QStringView pattern = adPatterns.at(g.number(0, int(adPatterns.size()) - 1));
    // Without "$", an exception's text builds an address the exception lets through, like any
    // other pattern.
    if (pattern.startsWith(QLatin1Char('$'))) pattern = pattern.mid(1);
    return instantiate(g, pattern);
}

QString nearMissUrl(Generator &g) {
    if (g.chance(50))
        return QStringLiteral("https://") + siteHost(g) + QLatin1Char('/') + g.pick(kBenignWords) + QLatin1Char('/') + slug(g) +
               (g.chance(50) ? QStringLiteral(".js") : QStringLiteral(".html"));
    return QStringLiteral("https://") + adHostName(g).replace(QLatin1Char('.'), QLatin1Char('-')) + QLatin1Char('.') +
           siteHost(g) + QStringLiteral("/about/") + slug(g) + QStringLiteral(".html");
}

}  // namespace

// The loop runs until count distinct patterns exist. A count of zero or less returns an empty
// list, and the count must not exceed what the tables can form. The draws split 60 % host, 37 %
// path and 3 % exception patterns.
QStringList generateAdPatterns(int count, std::uint32_t seed) {
    Generator g(seed);
    QSet<QString> seen;
    QStringList patterns;
    while (patterns.size() < count) {
        const int kind = g.number(1, 100);
        const QString pattern = kind <= 60 ? hostPattern(g) : kind <= 97 ? pathPattern(g) : exceptionPattern(g);
        // A duplicate is dropped, but it has already used its random draws, so the later patterns
        // still depend on it.
        if (seen.contains(pattern)) continue;
        seen.insert(pattern);
        patterns << pattern;
    }
    return patterns;
}

// The draws split 20 % pages, 20 % scripts, 25 % images, 10 % API calls, 20 % advertising
// addresses and 5 % near misses. With an empty pattern list, the advertising share goes to near
// misses.
QStringList generateRequestUrls(const QStringList &adPatterns, int count, std::uint32_t seed) {
    Generator g(seed);
    QStringList urls;
    while (urls.size() < count) {
        const int kind = g.number(1, 100);
        QString url;
        if (kind <= 20) url = pageUrl(g);
        else if (kind <= 40) url = scriptUrl(g);
        else if (kind <= 65) url = imageUrl(g);
        else if (kind <= 75) url = apiUrl(g);
        else if (kind <= 95 && !adPatterns.isEmpty()) url = adUrl(g, adPatterns);
        else url = nearMissUrl(g);
        // Addresses outside 30 to 300 characters are drawn again rather than cut. Kinds that often
        // run long, such as padded ad addresses, therefore end up a little below their band.
        if (url.size() < 30 || url.size() > 300) continue;
        urls << url;
    }
    return urls;
}

}  // namespace ondrel::bench
