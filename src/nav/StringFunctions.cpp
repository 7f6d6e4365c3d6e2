/*
 * Case-insensitive matching with the Western upper-case table, plus 1-based search and replace
 * built on it. Every comparison folds one character at a time through WesternUpper. Each character
 * maps to exactly one character, so the folded texts keep their lengths.
 */
#include "StringFunctions.h"

#include "platform/TextDecoding.h"

#include <QLocale>

namespace ondrel {

QChar WesternUpper(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z') return QChar(u - 32);
    // Latin-1 à to þ lie 32 above À to Þ. 0xF7 (the division sign) is skipped because it has no
    // capital form. ÿ (0xFF) falls outside this range and is handled in the switch.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return QChar(u - 32);
    switch (u) {
    case 0x0161:
        return QChar(0x0160);  // s caron
    case 0x0153:
        return QChar(0x0152);  // oe
    case 0x017E:
        return QChar(0x017D);  // z caron
    case 0x00FF:
        return QChar(0x0178);  // y diaeresis
    default:
        return c;
    }
}

QString WesternUpper(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) out[i] = WesternUpper(text[i]);
    return out;
}

bool SameTextWestern(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (WesternUpper(a[i]) != WesternUpper(b[i])) return false;
    return true;
}

bool StartsWithNoCase(QStringView text, QStringView prefix) {
    return text.size() >= prefix.size() && SameTextWestern(text.left(prefix.size()), prefix);
}

namespace {

qsizetype findFrom(QStringView needle, QStringView text, qsizetype start, bool noCase) {
    // An empty needle, or a start below 1, gives 0. A start past the end also gives 0, because the
    // loop never runs.
    if (needle.isEmpty() || start < 1) return 0;
    for (qsizetype i = start - 1; i + needle.size() <= text.size(); ++i) {
        const QStringView part = text.mid(i, needle.size());
        // Returns a 1-based position. For example, PosCase("b", "abc") finds the match at index 1
        // and returns 2.
        if (noCase ? SameTextWestern(part, needle) : part == needle) return i + 1;
    }
    return 0;
}

}  // namespace

qsizetype PosNoCase(QStringView needle, QStringView text, qsizetype start) { return findFrom(needle, text, start, true); }

qsizetype PosCase(QStringView needle, QStringView text, qsizetype start) { return findFrom(needle, text, start, false); }

qsizetype LastPosNoCase(QStringView needle, QStringView text) {
    if (needle.isEmpty()) return 0;
    // Scans backwards from the last possible start. A needle longer than the text starts the scan
    // at a negative index and returns 0.
    for (qsizetype i = text.size() - needle.size(); i >= 0; --i)
        if (SameTextWestern(text.mid(i, needle.size()), needle)) return i + 1;
    return 0;
}

QString ReplaceNoCase(const QString &text, QStringView what, const QString &by) {
    if (what.isEmpty()) return text;
    QString out;
    qsizetype from = 1;
    // The search resumes after each replaced match, so text that was inserted is never rescanned.
    // Example: "aXbx" with "x" replaced by "-" finds 2, then 4, and gives "a-b-".
    for (qsizetype at = PosNoCase(what, text, from); at > 0; at = PosNoCase(what, text, from)) {
        out += QStringView(text).mid(from - 1, at - from);
        out += by;
        from = at + what.size();
    }
    out += QStringView(text).mid(from - 1);
    return out;
}

QByteArray UTF8Encode(QStringView text) { return text.toUtf8(); }

QString UTF8Decode(const QByteArray &bytes) {
    bool valid = false;
    QString text = decodeUtf8Exactly(bytes, &valid);
    // Malformed input gives an empty QString, not a partial decoding.
    return valid ? text : QString();
}

bool IsNumber(QStringView text) {
    bool ok = false;
    // The C locale makes "." the decimal point, whatever the user's locale is.
    QLocale::c().toDouble(text, &ok);
    return ok;
}

}  // namespace ondrel
