/*
 * Turns a language file's bytes into named sections of name and value lines. parse strips a UTF-8
 * byte-order mark, takes the text as UTF-8 when it decodes exactly, and otherwise reads the
 * language identifiers byte-wise and decodes again in their code page; parseText then splits lines
 * within the size bounds and groups them under headers. The raw lines are kept too, because
 * infoValue reads the Info section by its own trimmed rules. Look-ups scan in file order, ignore
 * letter case and take the first match.
 */
#include "LanguageFile.h"

#include "platform/RegularFile.h"
#include "platform/TextDecoding.h"

#include <QStringDecoder>

#include <cstdio>
#include <variant>

namespace ondrel {

namespace {

// infoValue keeps at most kProfileBuffer - 1 = 2047 characters of a value.
constexpr int kProfileBuffer = 2048;

// The 8-bit (or double-byte) code page in which the desktop of that language wrote its text
// files, by the language identifiers of the file's "Info" section.
const char *codePageOfLanguage(int primary, int sub) {
    // Any identifier not listed, including the -1 of a missing entry, falls to the Western code
    // page.
    switch (primary) {
    case 0x01:
    case 0x20:
    case 0x29:
        return "windows-1256";  // Arabic, Urdu, Farsi
    case 0x02:
    case 0x19:
    case 0x22:
    case 0x23:
    case 0x2F:
    case 0x3F:
    case 0x44:
        return "windows-1251";  // Cyrillic
    case 0x04:
        return sub == 0x02 || sub == 0x04 ? "GBK" : "Big5";  // Chinese
    case 0x05:
    case 0x0E:
    case 0x15:
    case 0x18:
    case 0x1B:
    case 0x1C:
    case 0x24:
        return "windows-1250";  // Central European
    case 0x08:
        return "windows-1253";  // Greek
    case 0x0D:
        return "windows-1255";  // Hebrew
    case 0x11:
        return "Shift_JIS";  // Japanese
    case 0x12:
        return "windows-949";  // Korean
    case 0x1A:
        return sub == 0x03 ? "windows-1251" : "windows-1250";  // Serbian, Croatian
    case 0x1E:
        return "windows-874";  // Thai
    case 0x1F:
        return "windows-1254";  // Turkish
    case 0x25:
    case 0x26:
    case 0x27:
        return "windows-1257";  // Baltic
    case 0x2A:
        return "windows-1258";  // Vietnamese
    case 0x43:
        return sub == 0x02 ? "windows-1251" : "windows-1254";  // Uzbek
    default:
        return "windows-1252";  // Western
    }
}

QString decodeInCodePage(QByteArrayView bytes, int primaryLanguage, int subLanguage) {
    QStringDecoder decoder(codePageOfLanguage(primaryLanguage, subLanguage));
    // When this Qt build has no decoder of that name, the bytes are read as Latin-1.
    return decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
}

// The lines of the text, or the bound the text exceeds.
std::variant<QStringList, QString> splitLines(const QString &text) {
    // Every carriage return and every line feed ends a line, so "a\r\nb" gives "a", "" and "b",
    // and the empty middle line is later skipped. Text after the last break is kept, a final break
    // adds no empty line, and an empty text gives no lines.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool atEnd = i == text.size();
        if (!atEnd && text.at(i) != u'\r' && text.at(i) != u'\n') continue;
        if (atEnd && start == i) break;
        if (i - start > LanguageFile::kMaxLineLength)
            return QStringLiteral("a line longer than %1 characters").arg(LanguageFile::kMaxLineLength);
        // The count is checked before appending, so exactly kMaxLines lines pass and one more is
        // refused.
        if (lines.size() == LanguageFile::kMaxLines) return QStringLiteral("more than %1 lines").arg(LanguageFile::kMaxLines);
        lines.append(text.mid(start, i - start));
        start = i + 1;
    }
    return lines;
}

QString unquoted(const QString &value) {
    // Only a matching pair is removed: a one-character value or mixed quotes stay as they are.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

}  // namespace

LanguageFile LanguageFile::parse(const QByteArray &bytes) {
    const QByteArrayView body = bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    bool utf8 = false;
    const QString text = decodeUtf8Exactly(body, &utf8);
    if (utf8) return parseText(text);
    // Not UTF-8: a file written in its language's code page. The language identifiers are
    // digits, which every code page writes alike, so a byte-wise reading finds them.
    const LanguageFile bytewise = parseText(QString::fromLatin1(body));
    // For example a file whose Info gives PrimaryLanguageID=0x08 is decoded again as windows-1253.
    return parseText(decodeInCodePage(body, bytewise.infoNumber(QStringLiteral("PrimaryLanguageID")),
                                      bytewise.infoNumber(QStringLiteral("SublanguageID"))));
}

LanguageFile LanguageFile::parseText(const QString &text) {
    LanguageFile file;
    auto split = splitLines(text);
    // A refused text leaves no sections and no raw lines, so every look-up, infoValue included,
    // yields its default.
    if (auto *refusal = std::get_if<QString>(&split)) {
        file.m_refusal = *refusal;
        return file;
    }
    file.m_rawLines = std::move(std::get<QStringList>(split));
    Section *current = nullptr;
    for (const QString &line : std::as_const(file.m_rawLines)) {
        if (line.isEmpty() || line.front() == u';') continue;
        // Headers are not trimmed here: "[Info] " with a trailing blank is no header and becomes a
        // line of the current section, though infoValue, which trims, treats it as one.
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
            file.m_sections.append({line.mid(1, line.size() - 2), {}});
            // Appending may move earlier sections, but current only ever points to the last one,
            // set right after each append.
            current = &file.m_sections.last();
            continue;
        }
        if (!current) continue;
        const qsizetype equals = line.indexOf(u'=');
        // A line without '=' keeps neither its text nor a name: both parts are stored empty.
        if (equals < 0) current->lines.append({QString(), QString()});
        else current->lines.append({line.left(equals), line.mid(equals + 1)});
    }
    return file;
}

LanguageFile LanguageFile::load(const QString &path) {
    // No disk access for an empty path; an unreadable file also gives an empty result, silently,
    // while a refused one is reported on standard error.
    if (path.isEmpty()) return {};
    const FileContents contents = ReadRegularFile(path, FileLimit::Profile);
    if (!contents.ok()) return {};
    LanguageFile file = parse(*contents.bytes);
    if (!file.refusal().isEmpty())
        std::fprintf(stderr, "Ondrel: %s is not used as a language file (%s); its texts stay in English.\n", qPrintable(path),
                     qPrintable(file.refusal()));
    return file;
}

const LanguageFile::Section *LanguageFile::find(const QString &section) const {
    for (const Section &s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

bool LanguageFile::hasSection(const QString &section) const { return find(section) != nullptr; }

// A line present with an empty value returns that empty value, not fallback; only the first
// section of the name is searched, so lines of a later section with the same name are never seen.
QString LanguageFile::value(const QString &section, const QString &name, const QString &fallback) const {
    if (const Section *s = find(section))
        for (const Line &line : s->lines)
            if (line.name.compare(name, Qt::CaseInsensitive) == 0) return line.value;
    return fallback;
}

// Tells a line present with an empty value from a missing one, which value alone cannot.
bool LanguageFile::contains(const QString &section, const QString &name) const {
    if (const Section *s = find(section))
        for (const Line &line : s->lines)
            if (line.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QStringList LanguageFile::names(const QString &section) const {
    QStringList result;
    if (const Section *s = find(section))
        for (const Line &line : s->lines) result.append(line.name);
    return result;
}

QList<LanguageFile::Line> LanguageFile::lines(const QString &section) const {
    const Section *s = find(section);
    return s ? s->lines : QList<Line>();
}

QStringList LanguageFile::sectionNames() const {
    QStringList result;
    for (const Section &s : m_sections) result.append(s.name);
    return result;
}

QString LanguageFile::infoValue(const QString &name) const {
    bool inInfo = false;
    // Unlike find, every Info section is searched, since inInfo is set afresh at each header, and
    // the first matching line across them wins.
    for (const QString &raw : m_rawLines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.front() == u';') continue;
        if (line.front() == u'[') {
            const qsizetype close = line.indexOf(u']');
            // A header without ']' takes the rest of the line; "[ Info ]x" gives close 7, and
            // mid(1, 6) is " Info ", trimmed to "Info".
            const QString section = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            inInfo = section.compare(QLatin1String("Info"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inInfo) continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || line.left(equals).trimmed().compare(name, Qt::CaseInsensitive) != 0) continue;
        return unquoted(line.mid(equals + 1).trimmed()).left(kProfileBuffer - 1);
    }
    return QString();
}

int LanguageFile::infoNumber(const QString &name) const {
    const QString text = infoValue(name);
    bool ok = false;
    int number = 0;
    // "$1A" and "0x1a" are read in hexadecimal and give 26, "26" is read in decimal; an empty or
    // malformed value gives -1.
    if (text.startsWith(u'$')) number = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) number = text.mid(2).toInt(&ok, 16);
    else number = text.toInt(&ok, 10);
    return ok ? number : -1;
}

}  // namespace ondrel
