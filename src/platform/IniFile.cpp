/*
 * Parses INI text into sections of key-value pairs kept in file order. Lookups by section and key
 * ignore case and return the first match. The text is decoded as UTF-8 after an optional
 * byte-order mark, or as Latin-1 when it is not valid UTF-8 throughout.
 */
#include "IniFile.h"

#include "RegularFile.h"
#include "TextDecoding.h"

namespace ondrel {

QString decodeLocalText(const QByteArray &bytes) {
    // One byte-order mark at the start marks the encoding; anything after it is content.
    const QByteArrayView body = bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    bool valid = false;
    const QString text = decodeUtf8Exactly(body, &valid);
    return valid ? text : QString::fromLatin1(body);
}

IniFile IniFile::parse(const QByteArray &bytes) {
    IniFile ini;
    Section *current = nullptr;
    // Splitting on '\n' alone is enough for CRLF files, because trimming each line removes the
    // trailing '\r'.
    const QStringList lines = decodeLocalText(bytes).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        // Lines before the first section, and lines without an '=' after their first character,
        // are dropped. "a=b=c" gives key "a" with value "b=c".
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A repeated section name makes a second section, which lookups never reach because
            // find stops at the first.
            ini.m_sections.append({line.mid(1, line.size() - 2).trimmed(), {}});
            // The pointer is reset after every append, since appending may move the earlier
            // sections.
            current = &ini.m_sections.last();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (current && eq > 0) current->entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return ini;
}

std::optional<IniFile> IniFile::load(const QString &path, qint64 maxBytes) {
    const FileContents contents = ReadRegularFile(path, maxBytes);
    // Any failure reported by ReadRegularFile gives no result; a readable empty file gives an
    // IniFile without sections.
    if (!contents.ok()) return std::nullopt;
    return parse(*contents.bytes);
}

const IniFile::Section *IniFile::find(const QString &section) const {
    for (const Section &s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

bool IniFile::hasSection(const QString &section) const { return find(section) != nullptr; }

QList<IniFile::Entry> IniFile::entries(const QString &section) const {
    const Section *s = find(section);
    return s ? s->entries : QList<Entry>();
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const {
    const Section *s = find(section);
    if (!s) return fallback;
    for (const Entry &entry : s->entries)
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0) return entry.second;
    return fallback;
}

}  // namespace ondrel
