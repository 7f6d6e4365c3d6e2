#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

// String helpers shared by the whole program. Positions are 1-based; 0 means "not found".
// Comparisons "without regard to case" fold with the Western (Windows-1252) upper-case table:
// ASCII letters and the accented Latin-1 letters; every other character compares as itself.
namespace ondrel {

QChar WesternUpper(QChar c);
QString WesternUpper(QStringView text);
bool SameTextWestern(QStringView a, QStringView b);
bool StartsWithNoCase(QStringView text, QStringView prefix);

// First occurrence of needle in text at or after start (1-based), without regard to case.
qsizetype PosNoCase(QStringView needle, QStringView text, qsizetype start = 1);
// The same, exactly as to case.
qsizetype PosCase(QStringView needle, QStringView text, qsizetype start = 1);
// Last occurrence of needle in text, without regard to case.
qsizetype LastPosNoCase(QStringView needle, QStringView text);

// Replaces every occurrence of what (without regard to case) with by.
QString ReplaceNoCase(const QString &text, QStringView what, const QString &by);

// Standard UTF-8 of a text (a surrogate pair becomes one four-byte sequence).
QByteArray UTF8Encode(QStringView text);
// Decodes UTF-8, a leading U+FEFF kept as a character; a malformed sequence gives an empty text.
QString UTF8Decode(const QByteArray &bytes);

// Whether the text is a number that the standard floating-point conversion accepts.
bool IsNumber(QStringView text);

}  // namespace ondrel
