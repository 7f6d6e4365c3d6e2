#include "MimeAppsList.h"

#include "platform/RegularFile.h"

#include <QFile>
#include <QStandardPaths>

namespace ondrel {

namespace {

const QByteArray kDefaults = QByteArrayLiteral("[Default Applications]");

QByteArray trimmedLine(const QByteArray &line) { return line.trimmed(); }

bool isSectionLine(const QByteArray &line) { return trimmedLine(line).startsWith('['); }

// The key of a "key=value" line, or nothing.
QByteArray keyOf(const QByteArray &line) {
    const qsizetype equals = line.indexOf('=');
    return equals < 0 ? QByteArray() : line.left(equals).trimmed();
}

QStringList entriesOf(const QByteArray &line) {
    const QString value = QString::fromUtf8(line.mid(line.indexOf('=') + 1)).trimmed();
    QStringList entries;
    for (const QString &entry : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!entry.trimmed().isEmpty()) entries << entry.trimmed();
    return entries;
}

// The lines of the text with their line ends, so that joining them gives the text back.
QList<QByteArray> linesOf(const QByteArray &text) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf('\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        lines << text.mid(start, next - start);
        start = next;
    }
    return lines;
}

}  // namespace

QString MimeAppsList::UserPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

MimeAppsList MimeAppsList::Load(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return MimeAppsList();
    return MimeAppsList(file.read(FileLimit::Profile));
}

QStringList MimeAppsList::Defaults(const QString &type) const {
    const QByteArray key = type.toUtf8();
    bool inDefaults = false;
    for (const QByteArray &line : linesOf(m_text)) {
        if (isSectionLine(line)) {
            inDefaults = trimmedLine(line) == kDefaults;
            continue;
        }
        if (inDefaults && keyOf(line) == key) return entriesOf(line);  // the first line for a key counts
    }
    return {};
}

bool MimeAppsList::ReplaceDefault(const QString &type, const QString &entry, const QString &replacement) {
    const QByteArray key = type.toUtf8();
    QList<QByteArray> lines = linesOf(m_text);
    bool inDefaults = false;
    bool found = false;
    bool changed = false;
    qsizetype sectionEnd = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isSectionLine(lines.at(i))) {
            if (inDefaults) sectionEnd = i;
            inDefaults = trimmedLine(lines.at(i)) == kDefaults;
            if (inDefaults) sectionEnd = lines.size();
            continue;
        }
        if (!inDefaults || keyOf(lines.at(i)) != key) continue;
        // Every line for the type loses the entry, in every section of that name: a file may
        // repeat them, and a reader may take any. The replacement goes first in the first.
        const QStringList before = entriesOf(lines.at(i));
        QStringList entries = before;
        entries.removeAll(entry);
        if (!found && !replacement.isEmpty()) {
            entries.removeAll(replacement);
            entries.prepend(replacement);
        }
        found = true;
        if (entries == before) continue;
        changed = true;
        if (entries.isEmpty()) lines.removeAt(i--);
        else lines[i] = key + '=' + entries.join(QLatin1Char(';')).toUtf8() + ";\n";
    }
    if (found) {
        if (changed) m_text = lines.join();
        return changed;
    }
    if (replacement.isEmpty()) return false;
    // No line for the type yet: one is added to the section, or a section to the file.
    const QByteArray added = key + '=' + replacement.toUtf8() + ";\n";
    if (!m_text.isEmpty() && !m_text.endsWith('\n')) lines.last().append('\n');
    if (sectionEnd < 0) lines << (lines.isEmpty() ? QByteArray() : QByteArray("\n")) + kDefaults + '\n' << added;
    else lines.insert(sectionEnd, added);
    m_text = lines.join();
    return true;
}

}  // namespace ondrel
