/*
 * Keeps a plug-in script's settings reads and writes to plain files directly inside its folder,
 * and applies profile-file rules to them. SafeName and ExistingFile turn the script's file
 * argument into a path or nothing. Read fetches a single value. Write reads the whole file, lets
 * WithValue produce the changed text, and writes that text back whole. WithValue only edits lines,
 * so comments, order and unrelated entries survive, and it refuses names that would break the line
 * format.
 */
#include "PluginSettingsFile.h"

#include "platform/IniFile.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace ondrel {

namespace PluginSettingsFile {

namespace {

constexpr qsizetype kMaxArgument = 240;
constexpr qsizetype kMaxValue = 2047;

// A section or key is refused when it is blank, longer than 2047 characters, or holds a control
// character, a bracket or "=". Any of these would make the written line read back as a different
// section or key.
bool writableName(const QString &name) {
    if (name.trimmed().isEmpty() || name.size() > kMaxValue) return false;
    for (QChar c : name)
        if (c < u' ' || c == u'[' || c == u']' || c == u'=') return false;
    return true;
}

// A line's section name, or nothing for another line.
std::optional<QString> sectionOf(const QString &line) {
    const QString trimmed = line.trimmed();
    // Only the outer brackets count, and the name inside is trimmed, so "[ Main ]" gives "Main".
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return std::nullopt;
}

}  // namespace

QString SafeName(const QString &argument) {
    static const QString unsafe = QStringLiteral("\"*/:<>?\\|");
    QString out;
    for (QChar c : argument.left(kMaxArgument)) {
        // Runs of unsafe characters collapse into one "_", and none is added at the start. So
        // "//x" gives "x", "../a:b" gives ".._a_b", and "a/" gives "a_".
        if (unsafe.contains(c)) {
            if (!out.isEmpty() && !out.endsWith(u'_')) out += u'_';
        } else {
            out += c;
        }
    }
    return out;
}

QString ExistingFile(const QString &folder, const QString &argument) {
    const QString name = SafeName(argument);
    // "." and ".." contain no unsafe character and survive SafeName, so they are refused here.
    if (name.isEmpty() || name == u"." || name == u"..") return {};
    const QString path = QDir::cleanPath(folder) + u'/' + name;
    const QFileInfo info(path);
    // A link is refused even when it points inside the folder; directories and other non-regular
    // entries fail isFile.
    if (info.isSymLink() || !info.isFile()) return {};
    // The folder itself may be reached through a link; the file must lie in it.
    if (info.canonicalPath() != QFileInfo(QDir::cleanPath(folder)).canonicalFilePath()) return {};
    return path;
}

QString Read(const QString &path, const QString &section, const QString &key, const QString &fallback) {
    const std::optional<IniFile> ini = IniFile::load(path);
    if (!ini) return fallback;
    // Uses a sentinel so that an absent key gives the fallback while a key that is present but
    // empty gives an empty value.
    const QString missing = QStringLiteral("\x01");
    QString value = ini->value(section, key, missing);
    if (value == missing) return fallback;
    // Applies the same quote and length rule as the description reader.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.left(kMaxValue);
}

std::optional<QByteArray> WithValue(const QByteArray &text, const QString &section, const QString &key, const QString &value) {
    if (!writableName(section) || !writableName(key)) return std::nullopt;
    // Line breaks in the value become spaces, so one value always stays on one line.
    QString clean = value.left(kMaxValue);
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString decoded = decodeLocalText(text);
    // Keeps the file's line-ending style: CRLF when any CRLF occurs, LF otherwise.
    const QString eol = decoded.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = decoded.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(u'\r')) line.chop(1);
    // Drops the empty piece left by a final newline so that joining adds no blank line; exactly
    // one line ending is appended after the join.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    const QString entry = key.trimmed() + u'=' + clean;
    qsizetype sectionLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<QString> name = sectionOf(lines.at(i));
        // The first section whose name matches, ignoring case, is used.
        if (name && name->compare(section.trimmed(), Qt::CaseInsensitive) == 0) {
            sectionLine = i;
            break;
        }
    }
    if (sectionLine < 0) {
        // A missing section is appended at the end of the file together with its entry.
        lines << u'[' + section.trimmed() + u']' << entry;
    } else {
        qsizetype end = sectionLine + 1;
        bool replaced = false;
        for (; end < lines.size() && !sectionOf(lines.at(end)); ++end) {
            const QString line = lines.at(end).trimmed();
            const qsizetype eq = line.indexOf(u'=');
            // Lines starting with ";" are comments, and an "=" at position 0 does not count. Keys
            // match ignoring case and surrounding blanks, and only the first matching line of the
            // section is replaced.
            if (eq > 0 && !line.startsWith(u';') && line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0) {
                lines[end] = entry;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            // After the section's last entry, before any blank lines that end it.
            while (end > sectionLine + 1 && lines.at(end - 1).trimmed().isEmpty()) --end;
            lines.insert(end, entry);
        }
    }
    return (lines.join(eol) + eol).toUtf8();
}

bool Write(const QString &path, const QString &section, const QString &key, const QString &value) {
    const FileContents contents = ReadRegularFile(path, FileLimit::Profile);
    // A file that cannot be read is never created, so Write only edits existing files, which
    // ExistingFile also requires.
    if (!contents.ok()) return false;
    const std::optional<QByteArray> text = WithValue(*contents.bytes, section, key, value);
    if (!text) return false;
    return WriteWholeFile(path, *text);
}

}  // namespace PluginSettingsFile

}  // namespace ondrel
