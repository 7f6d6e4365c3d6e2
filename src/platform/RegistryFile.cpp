/*
 * Turns a branch of the settings hive into registry-editor text, and reads such text back into the
 * hive. Export walks the hive depth-first from the key's stored spelling, writes each value as a
 * quoted string, a dword or wrapped hex bytes, and encodes everything as UTF-16LE with a
 * byte-order mark. Import decodes the bytes and has Parser turn every line into create, delete and
 * set operations. These are applied only after the whole text has parsed, inside one hive
 * transaction, so a syntax error changes nothing and a refused write rolls all of it back.
 */
#include "RegistryFile.h"

#include "RegistryHive.h"
#include "RegularFile.h"
#include "TextDecoding.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>

#include <variant>

namespace ondrel::RegistryFile {

namespace {

const QString kHeader5 = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kHeader4 = QStringLiteral("REGEDIT4");
const QString kCrLf = QStringLiteral("\r\n");

// Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
// doubled again; e.g. a"b\c becomes "a\"b\\c".
QString quoted(const QString &text) {
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Each UTF-16 code unit becomes two bytes, low byte first; characters beyond the basic plane are
// already two units in QString.
QByteArray utf16le(const QString &text) {
    QByteArray bytes(text.size() * 2, '\0');
    for (qsizetype i = 0; i < text.size(); ++i) qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + 2 * i);
    return bytes;
}

// An odd trailing byte is dropped, since the loop needs a full pair.
QString fromUtf16le(const QByteArray &bytes) {
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) text.append(QChar(qFromLittleEndian<quint16>(bytes.constData() + i)));
    return text;
}

// "prefix" followed by the bytes as "xx,xx,...", wrapped the way the registry editor wraps them.
QString hexLine(const QString &prefix, const QByteArray &bytes) {
    QString out = prefix;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out += QStringLiteral("%1").arg(quint8(bytes.at(i)), 2, 16, QLatin1Char('0'));
        // No comma follows the last byte, and no line break either.
        if (i + 1 == bytes.size()) break;
        out += QLatin1Char(',');
        // Past 76 characters the line ends with a backslash and the next starts with two spaces;
        // lineStart points at those spaces so they count towards the new line.
        if (out.size() - lineStart > 76) {
            out += QLatin1Char('\\') + kCrLf + QStringLiteral("  ");
            lineStart = out.size() - 2;
        }
    }
    return out;
}

QString valueLine(const RegValue &v) {
    // The default value, whose name is empty, is written as @.
    const QString name = (v.name.isEmpty() ? QStringLiteral("@") : quoted(v.name)) + QLatin1Char('=');
    if (v.type == RegType::String) {
        const QString text = v.text();
        // A line break would split the quoted text and a NUL could not be read back from it, so
        // such texts go out as hex(1) UTF-16LE with a closing NUL, which parseData removes again.
        const bool plain = !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) && !text.contains(QChar(0));
        if (plain) return name + quoted(text);
        return hexLine(name + QStringLiteral("hex(1):"), utf16le(text + QChar(0)));
    }
    // Only a four-byte integer fits the dword form; any other size falls through to the hex(type)
    // form.
    if (v.type == RegType::Integer && v.data.size() == 4)
        return name + QStringLiteral("dword:%1").arg(quint32(v.integer()), 8, 16, QLatin1Char('0'));
    if (v.type == RegType::Binary) return hexLine(name + QStringLiteral("hex:"), v.data);
    // The type number is written in hexadecimal, e.g. type 11 becomes hex(b):.
    return hexLine(name + QStringLiteral("hex(%1):").arg(v.type, 0, 16), v.data);
}

// The key's path spelled as the hive stores it, whatever case the caller used.
QString storedPath(const RegistryHive &hive, const QString &key) {
    QString path;
    for (const QString &part : key.split(QLatin1Char('\\'))) {
        QString name = part;
        // Each segment is matched without regard to case among the sub-keys of the path built so
        // far; a segment with no match keeps the caller's spelling.
        for (const QString &sub : hive.subKeyNames(path)) {
            if (sub.toCaseFolded() == part.toCaseFolded()) {
                name = sub;
                break;
            }
        }
        path += (path.isEmpty() ? QString() : QStringLiteral("\\")) + name;
    }
    return path;
}

// Writes the key, its values and its sub-keys at the given depth below the root; false, with
// the reason in error, when a branch had to be left out.
bool exportTree(const RegistryHive &hive, const QString &key, int depth, QString &out, QString &error) {
    // Depth counts levels below the root, the same count the parser limits on import, so an
    // exported file can always be read back.
    if (depth > kMaxKeyDepth) {
        error = QStringLiteral("the key %1 is nested deeper than %2 levels").arg(key).arg(kMaxKeyDepth);
        return false;
    }
    // Each key line is written as [HKEY_CURRENT_USER\path], followed by its values and a blank
    // line.
    out += QLatin1Char('[') + QLatin1String(kRootName) + QLatin1Char('\\') + key + QLatin1Char(']') + kCrLf;
    for (const RegValue &v : hive.values(key)) out += valueLine(v) + kCrLf;
    out += kCrLf;
    bool complete = true;
    for (const QString &sub : hive.subKeyNames(key)) {
        // An empty name, or one holding the separator, leads back to this key or to another
        // one: following it could visit the same keys for ever.
        if (sub.isEmpty() || sub.contains(QLatin1Char('\\'))) {
            error = QStringLiteral("the key %1 has a sub-key that cannot be told apart from it").arg(key);
            complete = false;
            continue;
        }
        // The recursion comes first in the && so every later sibling is still written after a
        // branch fails; error keeps the last reason.
        complete = exportTree(hive, key + QLatin1Char('\\') + sub, depth + 1, out, error) && complete;
    }
    return complete;
}

// ---- reading ----

struct SetValue {
    QString key;
    RegValue value;
};
struct DeleteValue {
    QString key;
    QString name;
};
struct CreateKey {
    QString key;
};
struct DeleteKey {
    QString key;
};
using Operation = std::variant<CreateKey, DeleteKey, SetValue, DeleteValue>;

// The mark at the start, when there is one, tells the encoding and is dropped; a U+FEFF after
// it is content (a key or value name may begin with one).
QString decodeText(const QByteArray &bytes) {
    if (bytes.startsWith("\xFF\xFE")) return fromUtf16le(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF")) return decodeUtf8Exactly(QByteArrayView(bytes).sliced(3));
    // Without a mark, text that is not exact UTF-8 is read as Latin-1, which accepts any byte.
    bool valid = false;
    const QString text = decodeUtf8Exactly(bytes, &valid);
    return valid ? text : QString::fromLatin1(bytes);
}

// Reads a quoted text at pos (which holds the opening quote); pos ends after the closing quote.
bool readQuoted(const QString &line, qsizetype &pos, QString &out) {
    // The caller has checked that pos holds the opening quote; the loop starts just after it.
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line.at(pos);
        if (c == QLatin1Char('"')) {
            ++pos;
            return true;
        }
        if (c == QLatin1Char('\\') && pos + 1 < line.size()) {
            ++pos;
            out += line.at(pos);
        } else {
            out += c;
        }
    }
    // Reaching the end without a closing quote fails.
    return false;
}

bool readHexBytes(const QString &text, QByteArray &out) {
    out.clear();
    QString compact = text;
    // Spaces and tabs are removed first, so the two-space indent of wrapped lines and spaces after
    // commas are accepted.
    compact.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    if (compact.isEmpty()) return true;
    for (const QString &part : compact.split(QLatin1Char(','))) {
        bool ok = false;
        const uint byte = part.toUInt(&ok, 16);
        // Each part must parse as hexadecimal and be at most two characters, so 100 or xyz fail.
        if (!ok || part.size() > 2 || byte > 0xFF) return false;
        out.append(char(byte));
    }
    return true;
}

class Parser {
public:
    // Any of the three line-break conventions splits lines.
    explicit Parser(const QString &text) : m_lines(text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {}

    bool parse(QList<Operation> &ops, QString &error) {
        // Leading blank lines are skipped; the first other line must be one of the two headers,
        // compared exactly after trimming.
        qsizetype i = 0;
        while (i < m_lines.size() && m_lines.at(i).trimmed().isEmpty()) ++i;
        if (i == m_lines.size() || (m_lines.at(i).trimmed() != kHeader5 && m_lines.at(i).trimmed() != kHeader4)) {
            // A file of blank lines only is wrong from its first line on.
            error = QStringLiteral("line %1: not a registry file").arg(i < m_lines.size() ? i + 1 : 1);
            return false;
        }
        for (++i; i < m_lines.size(); ++i) {
            const qsizetype first = i;
            QString line = m_lines.at(i).trimmed();
            // A trailing backslash joins the next line, which is how hexLine's wrapping reads
            // back; key lines are never joined, and first keeps the line number the error reports.
            while (line.endsWith(QLatin1Char('\\')) && !line.startsWith(QLatin1Char('[')) && i + 1 < m_lines.size())
                line = line.chopped(1) + m_lines.at(++i).trimmed();
            // Blank lines and lines starting with ; are skipped.
            if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
            if (!parseLine(line, ops)) {
                error = QStringLiteral("line %1: %2").arg(first + 1).arg(m_error);
                return false;
            }
        }
        return true;
    }

private:
    bool fail(const QString &why) {
        m_error = why;
        return false;
    }

    bool parseLine(const QString &line, QList<Operation> &ops) {
        if (line.startsWith(QLatin1Char('['))) return parseKey(line, ops);
        // A value needs a current key; [-key] clears it, so values after a deletion fail too.
        if (m_key.isEmpty()) return fail(QStringLiteral("a value outside of any key"));
        return parseValue(line, ops);
    }

    bool parseKey(const QString &line, QList<Operation> &ops) {
        if (!line.endsWith(QLatin1Char(']'))) return fail(QStringLiteral("a key without its closing bracket"));
        // The brackets are stripped; a leading minus marks the key for deletion.
        QString path = line.mid(1, line.size() - 2);
        const bool remove = path.startsWith(QLatin1Char('-'));
        if (remove) path.remove(0, 1);
        const qsizetype cut = path.indexOf(QLatin1Char('\\'));
        const QString root = cut < 0 ? path : path.left(cut);
        // The root may be spelled HKEY_CURRENT_USER or HKCU in any case; e.g. [hkcu\Software\X]
        // gives the key Software\X.
        if (root.compare(QLatin1String(kRootName), Qt::CaseInsensitive) != 0 &&
            root.compare(QLatin1String("HKCU"), Qt::CaseInsensitive) != 0)
            return fail(QStringLiteral("only keys of %1 can be imported").arg(QLatin1String(kRootName)));
        // normalizedKey drops empty segments, so [HKCU] and [HKCU\] both leave an empty key, which
        // is refused.
        const QString key = cut < 0 ? QString() : RegistryHive::normalizedKey(path.mid(cut + 1));
        if (key.isEmpty()) return fail(QStringLiteral("the root key itself cannot be imported"));
        // n backslashes mean n+1 levels, so a key with 512 or more backslashes is over the limit
        // exportTree keeps.
        if (key.count(QLatin1Char('\\')) >= kMaxKeyDepth)
            return fail(QStringLiteral("a key nested deeper than %1 levels").arg(kMaxKeyDepth));
        if (remove) {
            ops.append(DeleteKey{key});
            m_key.clear();
        } else {
            ops.append(CreateKey{key});
            m_key = key;
        }
        return true;
    }

    bool parseValue(const QString &line, QList<Operation> &ops) {
        qsizetype pos = 0;
        QString name;
        // @ names the default value, whose name stays empty.
        if (line.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else if (!line.startsWith(QLatin1Char('"')) || !readQuoted(line, pos, name)) {
            return fail(QStringLiteral("a value name must be quoted"));
        }
        while (pos < line.size() && line.at(pos).isSpace()) ++pos;
        // Spaces are allowed between the name and the equals sign.
        if (pos >= line.size() || line.at(pos) != QLatin1Char('=')) return fail(QStringLiteral("\"=\" expected"));
        const QString data = line.mid(pos + 1).trimmed();
        // A lone minus deletes the value instead of setting it.
        if (data == QLatin1String("-")) {
            ops.append(DeleteValue{m_key, name});
            return true;
        }
        RegValue value;
        if (!parseData(data, name, value)) return false;
        ops.append(SetValue{m_key, value});
        return true;
    }

    bool parseData(const QString &data, const QString &name, RegValue &value) {
        if (data.startsWith(QLatin1Char('"'))) {
            qsizetype pos = 0;
            QString text;
            // The closing quote must end the data; anything after it is an error.
            if (!readQuoted(data, pos, text) || pos != data.size())
                return fail(QStringLiteral("a text without its closing quote"));
            value = RegValue::fromString(name, text);
            return true;
        }
        if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            bool ok = false;
            const QString digits = data.mid(6);
            const quint32 number = digits.toUInt(&ok, 16);
            // More than eight digits fail even when the number would fit; dword:ffffffff becomes
            // -1 as a signed 32-bit number.
            if (!ok || digits.size() > 8) return fail(QStringLiteral("a dword needs up to eight hexadecimal digits"));
            value = RegValue::fromInteger(name, qint32(number));
            return true;
        }
        int type = RegType::Binary;
        QString bytesText;
        if (data.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
            bytesText = data.mid(4);
        } else if (data.startsWith(QLatin1String("hex("), Qt::CaseInsensitive)) {
            // For hex(7):00 the type is 7; when "):" is missing close is -1, the type becomes -1
            // and the line fails.
            const qsizetype close = data.indexOf(QLatin1String("):"));
            bool ok = false;
            type = close > 4 ? data.mid(4, close - 4).toInt(&ok, 16) : -1;
            if (!ok || type < 0) return fail(QStringLiteral("a hex value needs its type number"));
            bytesText = data.mid(close + 2);
        } else {
            return fail(QStringLiteral("unknown value data"));
        }
        QByteArray bytes;
        if (!readHexBytes(bytesText, bytes)) return fail(QStringLiteral("bytes must be two hexadecimal digits each"));
        // String bytes are UTF-16LE and lose one trailing NUL; a four-byte integer becomes a
        // number, and anything else is kept as raw bytes with its type.
        if (type == RegType::String) {
            QString text = fromUtf16le(bytes);
            if (text.endsWith(QChar(0))) text.chop(1);
            value = RegValue::fromString(name, text);
        } else if (type == RegType::Integer && bytes.size() == 4) {
            value = RegValue::fromInteger(name, qFromLittleEndian<qint32>(bytes.constData()));
        } else {
            value = RegValue::fromBinary(name, bytes, type);
        }
        return true;
    }

    QStringList m_lines;
    QString m_key;
    QString m_error;
};

}  // namespace

QByteArray exportKey(const RegistryHive &hive, const QString &key, QString *error) {
    QString out = kHeader5 + kCrLf + kCrLf;
    const QString norm = RegistryHive::normalizedKey(key);
    QString why;
    // An empty or missing key gives just the header and a blank line, with no error.
    if (!norm.isEmpty() && hive.keyExists(norm)) {
        const QString stored = storedPath(hive, norm);
        // The starting depth is the key's own level count, e.g. Software\X starts at depth 2.
        exportTree(hive, stored, int(stored.count(QLatin1Char('\\'))) + 1, out, why);
    }
    if (error) *error = why;
    // The UTF-16LE byte-order mark comes first, then the whole text in UTF-16LE.
    return QByteArray("\xFF\xFE", 2) + utf16le(out);
}

bool exportKeyToFile(const RegistryHive &hive, const QString &key, const QString &filePath, QString *error) {
    QString why;
    const QByteArray bytes = exportKey(hive, key, &why);
    // A reason means the export left a branch out, so nothing is written.
    if (!why.isEmpty()) {
        if (error) *error = why;
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file as it was.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

ImportResult importText(RegistryHive &hive, const QByteArray &bytes) {
    ImportResult result;
    QList<Operation> ops;
    Parser parser(decodeText(bytes));
    // On a parse error the result keeps ok false and the hive is not touched.
    if (!parser.parse(ops, result.error)) return result;

    // Every hive call below nests inside this one transaction.
    RegistryHive::Transaction transaction(hive);
    bool ok = true;
    for (const Operation &op : ops) {
        if (const auto *create = std::get_if<CreateKey>(&op)) {
            ok = hive.createKey(create->key);
            // Counts create operations, not new keys: re-creating an existing key still counts.
            ++result.keysWritten;
        } else if (const auto *drop = std::get_if<DeleteKey>(&op)) {
            ok = hive.deleteKey(drop->key);
        } else if (const auto *set = std::get_if<SetValue>(&op)) {
            ok = hive.writeValue(set->key, set->value);
            ++result.valuesWritten;
        } else if (const auto *unset = std::get_if<DeleteValue>(&op)) {
            ok = hive.deleteValue(unset->key, unset->name);
        }
        // The first refused operation stops the loop; commit is then skipped, and the transaction
        // rolls back when it is destroyed.
        if (!ok) break;
    }
    result.ok = ok && transaction.commit();
    if (!result.ok) {
        result.error = QStringLiteral("the settings store refused the change");
        // The counts are reset because nothing was kept.
        result.keysWritten = result.valuesWritten = 0;
    }
    return result;
}

ImportResult importFile(RegistryHive &hive, const QString &filePath) {
    // The file must be a regular file within the size limit; otherwise its reason is passed on as
    // it stands.
    const FileContents contents = ReadRegularFile(filePath, FileLimit::RegistryText);
    if (!contents.ok()) {
        ImportResult result;
        result.error = contents.reason;
        return result;
    }
    return importText(hive, *contents.bytes);
}

}  // namespace ondrel::RegistryFile
