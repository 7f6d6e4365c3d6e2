/*
 * Matches a whole text against a pattern of "?" and "*". The fixed prefix before the first star
 * and the suffix after the last star are checked against the two ends of the text. Each middle
 * part between stars then takes its earliest fit between them. Earliest placement is enough,
 * because a later place would only leave the following parts less room.
 */
#include "Wildcard.h"

namespace ondrel {

namespace {

// Whether the fixed part (no "*") matches text at pos character by character.
bool partMatchesAt(QStringView part, QStringView text, qsizetype pos) {
    for (qsizetype i = 0; i < part.size(); ++i) {
        const QChar p = part[i];
        if (p != QLatin1Char('?') && p != text[pos + i]) return false;
    }
    return true;
}

}  // namespace

bool WildcardMatch(QStringView pattern, QStringView text) {
    const qsizetype firstStar = pattern.indexOf(QLatin1Char('*'));
    // With no star, the sizes must agree, which also keeps partMatchesAt from reading past the
    // text.
    if (firstStar < 0) return pattern.size() == text.size() && partMatchesAt(pattern, text, 0);

    const qsizetype lastStar = pattern.lastIndexOf(QLatin1Char('*'));
    const QStringView prefix = pattern.left(firstStar);
    const QStringView suffix = pattern.mid(lastStar + 1);
    // The prefix and the suffix may not overlap: "ab*ba" needs at least four characters, so
    // against "aba" it fails here.
    if (prefix.size() + suffix.size() > text.size()) return false;
    if (!partMatchesAt(prefix, text, 0)) return false;
    const qsizetype end = text.size() - suffix.size();
    if (!partMatchesAt(suffix, text, end)) return false;

    // Each part between two stars takes its first possible place after the previous one.
    qsizetype pos = prefix.size();
    qsizetype partStart = firstStar + 1;
    while (partStart <= lastStar) {
        const qsizetype partEnd = pattern.indexOf(QLatin1Char('*'), partStart);
        const QStringView part = pattern.mid(partStart, partEnd - partStart);
        partStart = partEnd + 1;
        // Adjacent stars give an empty part, which needs no place.
        if (part.isEmpty()) continue;
        while (pos + part.size() <= end && !partMatchesAt(part, text, pos)) ++pos;
        // Parts must end before end, where the suffix starts. For example, "a*b*c" on "axbyc"
        // gives end 4; "b" fits at 2 and pos becomes 3.
        if (pos + part.size() > end) return false;
        pos += part.size();
    }
    return true;
}

}  // namespace ondrel
