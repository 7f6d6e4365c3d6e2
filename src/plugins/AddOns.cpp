/*
 * Reads add-on scripts: the metadata block at the top of a script becomes a TkrAddonInfo, its
 * match patterns checked by IsMatchPattern and its class identifier taken from "@id" or derived
 * from the file name. AddOnDirectories picks the program's folder and the user's, and ListAddOns
 * parses every ".js" file of the folders in order, so that an add-on of a later folder replaces
 * one of the same class identifier, then sorts the result by name.
 */
#include "AddOns.h"

#include "platform/IniFile.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

namespace ondrel {

namespace {

// The metadata block: comment lines between the markers, within the first lines of the file.
constexpr int kMaxHeaderLines = 200;
// Longest name or description kept, counted before control characters are replaced.
constexpr qsizetype kMaxValue = 1024;

// A name-based (version 5) UUID of the lower-cased file name, so the same name in two folders
// gives the same identifier and the later folder's script replaces the earlier.
QString classIdFromFileName(const QString &fileName) {
    static const QUuid space(QStringLiteral("{5E0B6C1A-2F47-4C8B-9D3E-7A1F0B2C4D6E}"));
    return QUuid::createUuidV5(space, fileName.toLower()).toString(QUuid::WithBraces).toUpper();
}

// Accepts only an identifier written with its opening brace that parses to a non-null UUID,
// returned in the braced upper-case form the enabled list is compared in.
std::optional<QString> classIdOf(const QString &value) {
    const QUuid id = QUuid::fromString(value.trimmed());
    if (id.isNull() || !value.trimmed().startsWith(u'{')) return std::nullopt;
    return id.toString(QUuid::WithBraces).toUpper();
}

QString cleanText(QString value) {
    value = value.left(kMaxValue);
    for (QChar &c : value)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) c = u' ';
    return value.simplified();
}

}  // namespace

bool IsMatchPattern(const QString &pattern) {
    if (pattern == u"<all_urls>") return true;
    // One word: a blank or a control character (a carriage return in a line, say) ends it.
    for (const QChar c : pattern)
        if (c.isSpace() || c.category() == QChar::Other_Control) return false;
    static const QRegularExpression form(QStringLiteral(R"(^(\*|https?|file|ftp)://(\*|\*\.[^/*]+|[^/*]+)?(/.*)$)"));
    const QRegularExpressionMatch m = form.match(pattern);
    if (!m.hasMatch()) return false;
    // Only file addresses may leave the host out.
    return !m.captured(2).isEmpty() || m.captured(1) == u"file";
}

std::optional<TkrAddonInfo> ParseAddOn(const QString &text, const QString &fileName) {
    // Only the first 256K characters are scanned; trimming each line also drops the carriage
    // return of CRLF files.
    const QStringList lines = text.left(256 * 1024).split(QLatin1Char('\n'));
    TkrAddonInfo info;
    bool inBlock = false;
    bool closed = false;
    std::optional<QString> id;
    static const QRegularExpression entry(QStringLiteral(R"(^//\s*@([\w-]+)\s*(.*)$)"));
    // The scan gives up after kMaxHeaderLines lines whether or not a block was opened or closed,
    // and an unclosed block yields nothing.
    for (int i = 0; i < lines.size() && i < kMaxHeaderLines && !closed; ++i) {
        const QString line = lines.at(i).trimmed();
        if (!inBlock) {
            inBlock = line.startsWith(QLatin1String("//")) && line.mid(2).trimmed() == u"==Add-on==";
            continue;
        }
        if (line.startsWith(QLatin1String("//")) && line.mid(2).trimmed() == u"==/Add-on==") {
            closed = true;
            break;
        }
        const QRegularExpressionMatch m = entry.match(line);
        if (!m.hasMatch()) continue;
        const QString key = m.captured(1).toLower();
        const QString value = m.captured(2).trimmed();
        // The first name and description win; an "@id" that is not a braced identifier leaves id
        // empty, so a later "@id" can still set it. Matches past kMaxAddOnMatches and unknown
        // run-at values are dropped silently.
        if (key == u"name" && info.name.isEmpty()) info.name = cleanText(value);
        else if (key == u"description" && info.description.isEmpty()) info.description = cleanText(value);
        else if (key == u"id" && !id) id = classIdOf(value);
        else if (key == u"match" && info.matches.size() < kMaxAddOnMatches && IsMatchPattern(value)) info.matches << value;
        else if (key == u"run-at") {
            if (value == u"document-start") info.runAt = TkrAddonInfo::DocumentStart;
            else if (value == u"document-idle") info.runAt = TkrAddonInfo::DocumentIdle;
            else if (value == u"document-end") info.runAt = TkrAddonInfo::DocumentEnd;
        }
    }
    // A block needs both its closing marker and a name that is not empty after cleaning.
    if (!closed || info.name.isEmpty()) return std::nullopt;
    info.classId = id ? *id : classIdFromFileName(QFileInfo(fileName).fileName());
    if (info.matches.isEmpty()) info.matches << QStringLiteral("*://*/*");
    info.file = fileName;
    info.source = text;
    return info;
}

QStringList AddOnDirectories() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    QString shipped = programFolder + QStringLiteral("/Add-ons");
    const QString installed = QDir::cleanPath(programFolder + QStringLiteral("/../share/ondrel/Add-ons"));
    // The installed layout is used only when no "Add-ons" folder sits beside the executable and
    // the installed one exists.
    if (!QFileInfo(shipped).isDir() && QFileInfo(installed).isDir()) shipped = installed;
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ondrel/Add-ons");
    QDir().mkpath(own);
    return {shipped, own};
}

QList<TkrAddonInfo> ListAddOns(const QStringList &directories) {
    QList<TkrAddonInfo> addOns;
    for (const QString &directory : directories) {
        const QDir dir(directory);
        // Files of one folder are taken in case-insensitive name order, so a duplicate identifier
        // within a folder is won by the later name.
        for (const QString &name : dir.entryList({QStringLiteral("*.js")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
            const QString path = dir.filePath(name);
            const FileContents contents = ReadRegularFile(path, kMaxAddOnBytes);
            if (!contents.ok()) continue;
            std::optional<TkrAddonInfo> info = ParseAddOn(decodeLocalText(*contents.bytes), path);
            if (!info) continue;
            const auto same = std::find_if(addOns.begin(), addOns.end(),
                                           [&](const TkrAddonInfo &known) { return known.classId == info->classId; });
            // A replacement keeps the earlier entry's place; the stable sort below then keeps
            // discovery order among equal names.
            if (same != addOns.end()) *same = std::move(*info);
            else addOns.append(std::move(*info));
        }
    }
    std::stable_sort(addOns.begin(), addOns.end(), [](const TkrAddonInfo &a, const TkrAddonInfo &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return addOns;
}

}  // namespace ondrel
