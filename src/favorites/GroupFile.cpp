/*
 * Reads and writes group files in two forms: XML, with one "urlItem" element per page under an
 * "XMLURL" root, and plain, with a "Group" section of title=address lines. Each reader starts from
 * ReadRegularFile's bytes and asks isPlainGroup which form they are in. Writing wraps page-state
 * texts in an XMLURL root, and groupDocument reparses and reserialises them before QSaveFile
 * commits the result. Appending to a group therefore means reading its items back as text with
 * groupItemsText and writing the whole file again.
 */
#include "GroupFile.h"

#include "platform/IniFile.h"
#include "platform/RegularFile.h"

#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace ondrel::GroupFile {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Copies the element the reader stands on, with everything inside it, as XML text.
QString copyElement(QXmlStreamReader &reader) {
    // The reader must stand on a start element; depth counts nested starts and ends, so
    // <urlItem><url/></urlItem> goes 1, 2, 1, 0 and the loop stops after writing urlItem's own end
    // tag.
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeCurrentToken(reader);
    for (int depth = 1; depth > 0 && !reader.atEnd();) {
        reader.readNext();
        if (reader.isStartElement()) ++depth;
        if (reader.isEndElement()) --depth;
        writer.writeCurrentToken(reader);
    }
    return text;
}

QList<TRichURLList> readDocument(QXmlStreamReader &reader) {
    QList<TRichURLList> items;
    // Any root other than XMLURL gives no items at all.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("XMLURL")) return {};
    while (reader.readNextStartElement()) {
        // Only urlItem children are kept, each as its XML text in the page-state field; other
        // children are skipped whole.
        if (reader.name() == QLatin1String("urlItem")) items.append({QString(), QString(), copyElement(reader)});
        else reader.skipCurrentElement();
    }
    while (!reader.atEnd()) reader.readNext();  // a fault after the last item still spoils the file
    if (reader.hasError()) return {};
    return items;
}

// Empty when ReadRegularFile gives no bytes within the Group size limit.
std::optional<QByteArray> readBytes(const QString &path) { return ReadRegularFile(path, FileLimit::Group).bytes; }

QStringList fileLines(const QByteArray &bytes) {
    // CR LF becomes LF before splitting, so both line endings split the same way.
    QString text = decodeLocalText(bytes);
    text.replace(kCrLf, QStringLiteral("\n"));
    return text.split(QLatin1Char('\n'));
}

// A file counts as plain only when its Group section has at least one entry.
bool isPlainGroup(const QByteArray &bytes) { return !IniFile::parse(bytes).entries(QStringLiteral("Group")).isEmpty(); }

// The addresses of a plain group in file order: lines with "=", the text after it trimmed,
// empty ones and "about:blank" dropped.
QStringList plainAddresses(const QByteArray &bytes) {
    QStringList addresses;
    for (const QString &line : fileLines(bytes)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString address = line.mid(eq + 1).trimmed();
        if (address.isEmpty() || address.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0) continue;
        addresses << address;
    }
    return addresses;
}

QList<TRichURLList> readGroupBytes(const QByteArray &bytes) {
    if (isPlainGroup(bytes)) {
        QList<TRichURLList> items;
        // Plain entries carry only the address, with no page state.
        for (const QString &address : plainAddresses(bytes)) items.append({QString(), address, QString()});
        return items;
    }
    QXmlStreamReader reader(bytes);
    return readDocument(reader);
}

}  // namespace

QString wrapSession(const QString &pageStates) {
    return QStringLiteral("<?xml version=\"1.0\"?><XMLURL>") + pageStates + QStringLiteral("</XMLURL>");
}

bool isPlainGroupFile(const QString &path) {
    const auto bytes = readBytes(path);
    return bytes && isPlainGroup(*bytes);
}

QList<TRichURLList> readGroupDocument(const QString &xml) {
    QXmlStreamReader reader(xml);
    return readDocument(reader);
}

QList<TRichURLList> readGroupFile(const QString &path) {
    const auto bytes = readBytes(path);
    return bytes ? readGroupBytes(*bytes) : QList<TRichURLList>();
}

QString plainEntryToPageState(const QString &line) {
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("urlItem"));
    writer.writeStartElement(QStringLiteral("url"));
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    QString address = line.mid(eq + 1).trimmed();
    if (!address.isEmpty()) {
        if (address.startsWith(QLatin1Char('*'))) address.remove(0, 1);
        writer.writeAttribute(QStringLiteral("URL"), address);
        writer.writeAttribute(QStringLiteral("title"), line.left(eq));
    }
    writer.writeEndElement();
    writer.writeEndElement();
    return text;
}

QString groupItemsText(const QString &path) {
    const auto bytes = readBytes(path);
    if (!bytes) return QString();
    QString text;
    if (isPlainGroup(*bytes)) {
        for (const QString &line : fileLines(*bytes))
            if (line.contains(QLatin1Char('='))) text += plainEntryToPageState(line) + kCrLf;
        return text;
    }
    // A damaged XML file yields no items here, so the result is empty rather than partial.
    for (const TRichURLList &item : readGroupBytes(*bytes)) text += item.pageState + kCrLf;
    return text;
}

bool isUnreadable(const QString &path) {
    const auto bytes = readBytes(path);
    // A file that cannot be read at all counts as unreadable.
    if (!bytes) return true;
    if (isPlainGroup(*bytes)) return false;
    // An empty file and a well-formed group without entries are empty groups, not damaged ones.
    if (bytes->trimmed().isEmpty()) return false;
    QXmlStreamReader reader(*bytes);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("XMLURL")) return true;
    while (!reader.atEnd()) reader.readNext();
    return reader.hasError();
}

QByteArray groupDocument(const QString &pageStates) {
    // The wrapped text is parsed and written back, so only a well-formed group reaches the file.
    QXmlStreamReader reader(wrapSession(QStringLiteral("\r\n") + pageStates));
    // The leading CR LF is whitespace inside the root and is dropped below, so empty pageStates
    // still give a document with an empty XMLURL root.
    QByteArray out;
    QXmlStreamWriter writer(&out);
    // Whitespace tokens are not copied, so the writer's indentation is the file's only layout.
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    bool sawRoot = false;
    while (!reader.atEnd()) {
        reader.readNext();
        // Any parse error, including page-state text that breaks the nesting, gives an empty
        // result.
        if (reader.hasError()) return {};
        if (reader.isStartDocument() || reader.isEndDocument()) continue;
        if (reader.isStartElement() && !sawRoot) {
            if (reader.name() != QLatin1String("XMLURL")) return {};
            sawRoot = true;
        }
        if (reader.isWhitespace()) continue;
        writer.writeCurrentToken(reader);
    }
    if (reader.hasError() || !sawRoot) return {};
    writer.writeEndDocument();
    return out;
}

bool writeGroupFile(const QString &path, const QString &pageStates) {
    const QByteArray document = groupDocument(pageStates);
    // Text that does not form a group never reaches the disk.
    if (document.isEmpty()) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(document);
    return file.commit();
}

}  // namespace ondrel::GroupFile
