/*
 * Builds a fixed browsing history from an mt19937 seeded with 42, so each call with the same count
 * returns the same entries. generatedHistory first makes 3000 host names from syllables. Then, for
 * each entry, it picks a host skewed toward the front of that list, a path and a title made of
 * kWords, a visit count skewed toward 1, and a last visit up to 364 days before kNow. All draws
 * share the one engine, so their order fixes the result.
 */
#pragma once

// A generated browsing history of realistic titles and addresses, the same on every run: a few
// sites get most of the visits, titles are made of common words.

#include "history/HistoryEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cmath>
#include <iterator>
#include <random>

namespace ondrel::bench {

// The number of milliseconds in a day.
inline constexpr qint64 kDay = 24 * 3600 * 1000LL;
// A fixed reference time in milliseconds, so the generated dates never depend on the clock.
inline constexpr qint64 kNow = 1700000000000LL;

inline const char *const kWords[] = {
    "news",     "weather",    "forecast", "recipe",  "chicken", "pasta",   "how",     "to",     "install", "linux",    "python",
    "tutorial", "best",       "cheap",    "flights", "hotel",   "berlin",  "paris",   "london", "review",  "camera",   "phone",
    "laptop",   "price",      "football", "results", "league",  "table",   "music",   "video",  "live",    "stream",   "download",
    "free",     "software",   "guide",    "history", "world",   "war",     "science", "space",  "nasa",    "mars",     "climate",
    "change",   "energy",     "solar",    "market",  "stock",   "bank",    "account", "login",  "mail",    "calendar", "docs",
    "sheet",    "project",    "issue",    "pull",    "request", "build",   "error",   "fix",    "qt",      "widget",   "combo",
    "box",      "completion", "history",  "browser", "tabs",    "search",  "engine",  "map",    "route",   "train",    "bus",
    "ticket",   "concert",    "movie",    "cinema",  "book",    "library", "author",  "garden", "plant",   "tomato",   "apple",
    "banana",   "health",     "doctor",   "sleep",   "running", "shoes",   "jacket",  "sale",
};

inline QString syllableName(std::mt19937 &random, int syllables) {
    static const char *const parts[] = {"ka",  "lo",  "mi",  "ne",  "ro",  "ta",  "vi", "zu",  "ber", "don", "gal", "hex",
                                        "lin", "mor", "pix", "qua", "sen", "tor", "ul", "wik", "ya",  "gi",  "hub", "pe"};
    QString name;
    // The engine's value modulo 24 picks one of the syllables.
    for (int i = 0; i < syllables; ++i) name += QLatin1String(parts[random() % std::size(parts)]);
    return name;
}

inline QList<HistoryEntry> generatedHistory(int count) {
    std::mt19937 random(42);
    QStringList hosts;
    static const char *const tlds[] = {".com", ".org", ".net", ".de", ".io", ".co.uk"};
    for (int i = 0; i < 3000; ++i)
        hosts << (random() % 3 == 0 ? QStringLiteral("www.") : QString()) + syllableName(random, 2 + int(random() % 3)) +
                     QLatin1String(tlds[random() % std::size(tlds)]);
    // Captures the engine by reference, so each word drawn advances the shared sequence.
    const auto word = [&random] { return QLatin1String(kWords[random() % std::size(kWords)]); };
    QList<HistoryEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        // A few sites get most of the visits, as in a real history.
        const QString host = hosts[int(std::pow(double(random() % 1000) / 1000.0, 3) * hosts.size())];
        QString path;
        for (int n = 1 + int(random() % 3); n > 0; --n) path += QLatin1Char('/') + word();
        // The trailing index i makes each entry's address distinct, even when host and words
        // repeat.
        path += QStringLiteral("/%1").arg(i);
        if (random() % 4 == 0) path += QStringLiteral("?q=%1+%2&page=%3").arg(word(), word()).arg(random() % 10);
        QString title;
        // Adds 3 to 8 words, with a space before every word but the first.
        for (int n = 3 + int(random() % 6); n > 0; --n) title += (title.isEmpty() ? QString() : QStringLiteral(" ")) + word();
        title += QStringLiteral(" - ") + syllableName(random, 2);
        // The title always has at least three words, so title[0] exists.
        title[0] = title[0].toUpper();
        // The sixth power keeps most counts at 1. For example, 0.5 gives 1 + int(3.125) = 4
        // visits, and the largest fraction, 0.999, gives 1 + 198 = 199.
        const int visits = 1 + int(std::pow(double(random() % 1000) / 1000.0, 6) * 200);
        entries.append({QStringLiteral("https://") + host + path, title, host, kNow - qint64(random() % 365) * kDay, visits});
    }
    return entries;
}

}  // namespace ondrel::bench
