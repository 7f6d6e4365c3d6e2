/*
 * Recognises search engines' result addresses by their domain labels and pulls out the searched
 * words, and splits a typed search text into words. SearchWordsFromURL checks the engines in a
 * fixed order. The first one that matches decides which query keys firstParam tries, and in what
 * order. SplitSearchWords reads the text like a comma-separated list with double-quote grouping.
 */
#include "SearchWords.h"

#include "UrlFunctions.h"

#include <initializer_list>

namespace ondrel {

namespace {

// A domain label of the address with a dot on each side, anywhere after the first character.
bool hasLabel(const QString &address, QLatin1String dotted) { return address.indexOf(dotted, 1, Qt::CaseInsensitive) >= 1; }

bool hasSite(const QString &address, const char *name) {
    const QString label = QLatin1String(name) + QLatin1Char('.');
    return address.indexOf(QLatin1Char('.') + label, 1, Qt::CaseInsensitive) >= 1 ||
           address.indexOf(QStringLiteral("//") + label, 0, Qt::CaseInsensitive) >= 0;
}

// Tries the keys in the order given and returns the first one that has a non-empty value.
// GetQueryParam looks for the key as text anywhere in the address, without regard to case.
SearchWordsResult firstParam(const QString &address, std::initializer_list<const char *> keys) {
    for (const char *key : keys)
        if (const UrlResult r = GetQueryParam(address, QLatin1String(key)); r.ok) return {true, r.value};
    return {};
}

}  // namespace

SearchWordsResult SearchWordsFromURL(const QString &address) {
    if (address.startsWith(QLatin1String("about:blank"), Qt::CaseInsensitive)) return {};
    // The first engine that matches wins. An address carrying several of these labels therefore
    // uses the key of the engine checked earliest.
    for (const char *label : {".google.", ".live.", ".msn.", ".ask.", ".altavista."})
        if (hasLabel(address, QLatin1String(label))) return firstParam(address, {"q="});
    if (hasLabel(address, QLatin1String(".yahoo."))) return firstParam(address, {"p="});
    if (hasLabel(address, QLatin1String(".msdn.microsoft."))) return firstParam(address, {"query="});
    // For Bing, "q=" is tried first and "MT=" only when "q=" gives nothing.
    if (hasLabel(address, QLatin1String(".bing."))) return firstParam(address, {"q=", "MT="});
    if (hasLabel(address, QLatin1String(".baidu."))) return firstParam(address, {"wd=", "word="});
    // The engines the program offers beside them, also where the host begins with their name.
    for (const char *name : {"duckduckgo", "mojeek"})
        if (hasSite(address, name)) return firstParam(address, {"q="});
    // Startpage tries "query=" before "q=".
    if (hasSite(address, "startpage")) return firstParam(address, {"query=", "q="});
    if (hasSite(address, "wikipedia")) return firstParam(address, {"search="});
    return {};
}

// Example: a, "b ""c""" d gives three words: a, then b "c" (the space and quotes kept), then d. A
// quote with no closing partner runs to the end of the text.
QStringList SplitSearchWords(const QString &text) {
    QStringList words;
    const QString s = text.trimmed();
    qsizetype i = 0;
    // Every character at or below the space counts as white space, control characters included.
    const auto skipSpace = [&] {
        while (i < s.size() && s[i] <= QLatin1Char(' ')) ++i;
    };
    skipSpace();
    while (i < s.size()) {
        QString word;
        if (s[i] == QLatin1Char('"')) {
            for (++i; i < s.size(); ++i) {
                if (s[i] == QLatin1Char('"')) {
                    if (i + 1 < s.size() && s[i + 1] == QLatin1Char('"')) ++i;
                    else {
                        // The closing quote is consumed. Text that follows it directly, as in
                        // "a"b, starts the next word without needing a separator.
                        ++i;
                        break;
                    }
                }
                word += s[i];
            }
        } else {
            while (i < s.size() && s[i] > QLatin1Char(' ') && s[i] != QLatin1Char(',')) word += s[i++];
        }
        // Empty items, such as "" or the gap in ",,", are dropped.
        if (!word.isEmpty()) words << word;
        skipSpace();
        if (i < s.size() && s[i] == QLatin1Char(',')) {
            ++i;
            skipSpace();
        }
    }
    return words;
}

}  // namespace ondrel
