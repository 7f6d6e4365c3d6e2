/*
 * Finds programs through XDG desktop entries and turns them into command lines. readSection parses
 * one section of an ini-like file. ReadDesktopEntry builds a DesktopProgram with a resolved
 * executable and filtered Exec arguments, and FindDesktopEntry looks an id up in the application
 * folders, where earlier folders win. HtmlEditors and DefaultHandler build on these, and Starts
 * expands a program's file placeholders into command lines.
 */
#include "DesktopEntries.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace ondrel {

namespace {

const QString kEntrySection = QStringLiteral("Desktop Entry");

QStringList environmentFolders(const char *variable, const QString &fallback) {
    const QString value = qEnvironmentVariable(variable);
    QStringList folders;
    // Relative parts are dropped; a variable that is set but holds only relative parts yields no
    // folders and no fallback.
    for (const QString &folder : (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder)) folders << folder;
    return folders;
}

QString dataHome() {
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    return QDir::isAbsolutePath(home) ? home : QDir::homePath() + QStringLiteral("/.local/share");
}

QString configHome() {
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    return QDir::isAbsolutePath(home) ? home : QDir::homePath() + QStringLiteral("/.config");
}

// The keys of one section of an ini-like file (desktop entries, mimeapps.list); localised
// keys ("Name[de]") are kept under their own names.
QHash<QString, QString> readSection(const QString &path, const QString &section) {
    QHash<QString, QString> keys;
    const FileContents contents = ReadRegularFile(path, FileLimit::Shortcut);
    // An unreadable file gives no keys.
    if (!contents.ok()) return keys;
    bool inSection = false;
    for (const QByteArray &raw : contents.bytes->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A header switches collection on or off; a later header with the same name switches
            // it on again.
            inSection = line.mid(1, line.size() - 2) == section;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line with no "=", or with "=" first, has no key. Example: "Exec = foo %U" gives key
        // "Exec" and value "foo %U", and a repeated key keeps its first value.
        if (inSection && equals > 0) {
            const QString key = line.left(equals).trimmed();
            if (!keys.contains(key)) keys.insert(key, line.mid(equals + 1).trimmed());
        }
    }
    return keys;
}

QStringList listValue(const QString &value) { return value.split(QLatin1Char(';'), Qt::SkipEmptyParts); }

// An existing program for the name: a path as it stands, a bare name through PATH.
QString resolveProgram(const QString &name) {
    if (name.isEmpty()) return QString();
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo file(name);
        // A relative path is resolved against the current folder and must be an executable regular
        // file.
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(name);
}

// The Exec line's arguments with the field codes a start fills in kept ("%f", "%F", "%u",
// "%U"), the others dropped and "%%" turned into "%".
QStringList execArguments(const QStringList &words) {
    QStringList arguments;
    for (const QString &word : words) {
        if (word == u"%f" || word == u"%F" || word == u"%u" || word == u"%U") {
            arguments << word;
            continue;
        }
        // Field codes count only as whole words, so "--file=%f" is kept, with only "%%" replaced.
        if (word == u"%i" || word == u"%c" || word == u"%k" || word == u"%d" || word == u"%D" || word == u"%n" || word == u"%N" ||
            word == u"%v" || word == u"%m")
            continue;
        arguments << QString(word).replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    return arguments;
}

bool isFilePlaceholder(const QString &argument) {
    // "%1" also counts as a file slot; it matters for commands from ProgramFromCommand, whose
    // words are kept as written.
    return argument == u"%f" || argument == u"%F" || argument == u"%u" || argument == u"%U" || argument == u"%1";
}

}  // namespace

bool DesktopProgram::TakesManyFiles() const {
    return arguments.contains(QStringLiteral("%F")) || arguments.contains(QStringLiteral("%U"));
}

QList<QStringList> DesktopProgram::Starts(const QStringList &files) const {
    // With no placeholder at all, the files go at the end of each command line.
    const bool placeholder = std::any_of(arguments.begin(), arguments.end(), isFilePlaceholder);
    const auto startWith = [&](const QStringList &these) {
        QStringList start{program};
        for (const QString &argument : arguments) {
            if (isFilePlaceholder(argument)) start << these;
            else start << argument;
        }
        if (!placeholder) start << these;
        return start;
    };
    QList<QStringList> starts;
    if (files.isEmpty()) return starts;
    // Example: program "ed" with arguments "-x" and "%f" and files a and b gives two starts, "ed
    // -x a" and "ed -x b". With "%F" instead it gives one start, "ed -x a b". Every placeholder in
    // a start receives the same files.
    if (TakesManyFiles()) return {startWith(files)};
    for (const QString &file : files) starts << startWith({file});
    return starts;
}

QStringList DesktopProgram::StartAlone() const {
    QStringList start{program};
    for (const QString &argument : arguments)
        if (!isFilePlaceholder(argument)) start << argument;
    return start;
}

QStringList ApplicationFolders() {
    // The user's data folder comes first, so its entries hide system entries with the same id.
    QStringList folders{dataHome() + QStringLiteral("/applications")};
    for (const QString &folder : environmentFolders("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        folders << folder + QStringLiteral("/applications");
    return folders;
}

std::optional<DesktopProgram> ReadDesktopEntry(const QString &path) {
    const QHash<QString, QString> keys = readSection(path, kEntrySection);
    // Only non-hidden Application entries are read; NoDisplay is not checked here.
    if (keys.value(QStringLiteral("Type")) != u"Application") return std::nullopt;
    if (keys.value(QStringLiteral("Hidden")) == u"true") return std::nullopt;
    const QStringList words = QProcess::splitCommand(keys.value(QStringLiteral("Exec")));
    if (words.isEmpty()) return std::nullopt;
    DesktopProgram entry;
    entry.id = QFileInfo(path).fileName();
    // Without a Name key the file name is used; localised names are not read.
    entry.name = keys.value(QStringLiteral("Name"), entry.id);
    entry.program = resolveProgram(words.first());
    if (entry.program.isEmpty()) return std::nullopt;
    entry.arguments = execArguments(words.mid(1));
    entry.icon = keys.value(QStringLiteral("Icon"));
    return entry;
}

std::optional<DesktopProgram> FindDesktopEntry(const QString &id, const QStringList &folders) {
    // An id never leaves the folders: no separators, no parent folder.
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || !id.endsWith(QLatin1String(".desktop"))) return std::nullopt;
    // The first folder that holds the file decides; if that entry cannot be read, later folders
    // are not tried.
    for (const QString &folder : folders) {
        const QString path = folder + QLatin1Char('/') + id;
        if (QFileInfo(path).isFile()) return ReadDesktopEntry(path);
    }
    return std::nullopt;
}

std::optional<DesktopProgram> ProgramFromCommand(const QString &command) {
    // Arguments are kept as written, with no field-code handling.
    const QStringList words = QProcess::splitCommand(command.trimmed());
    if (words.isEmpty()) return std::nullopt;
    DesktopProgram program;
    program.program = resolveProgram(words.first());
    if (program.program.isEmpty()) return std::nullopt;
    program.name = QFileInfo(program.program).fileName();
    program.arguments = words.mid(1);
    return program;
}

QList<DesktopProgram> HtmlEditors(const QStringList &folders) {
    QList<DesktopProgram> editors;
    QSet<QString> programs;
    for (const char *variable : {"VISUAL", "EDITOR"}) {
        // Only the first of the two variables that names an existing program is taken.
        if (auto program = ProgramFromCommand(qEnvironmentVariable(variable))) {
            programs.insert(program->program);
            editors << *program;
            break;
        }
    }
    QSet<QString> ids;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &file : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
            if (ids.contains(file)) continue;  // an entry of an earlier folder hides this one
            // The id is marked even when the entry is rejected below, so a rejected earlier entry
            // still hides later ones.
            ids.insert(file);
            const QHash<QString, QString> keys = readSection(dir.filePath(file), kEntrySection);
            const QStringList categories = listValue(keys.value(QStringLiteral("Categories")));
            // An editor lists TextEditor or WebDevelopment but not WebBrowser; it must also not be
            // NoDisplay and must list text/html.
            const bool editor =
                (categories.contains(QStringLiteral("TextEditor")) || categories.contains(QStringLiteral("WebDevelopment"))) &&
                !categories.contains(QStringLiteral("WebBrowser"));
            if (!editor || keys.value(QStringLiteral("NoDisplay")) == u"true" ||
                !listValue(keys.value(QStringLiteral("MimeType"))).contains(QStringLiteral("text/html")))
                continue;
            std::optional<DesktopProgram> entry = ReadDesktopEntry(dir.filePath(file));
            // A program already listed, such as the VISUAL or EDITOR one, is skipped.
            if (!entry || programs.contains(entry->program)) continue;
            programs.insert(entry->program);
            editors << *entry;
        }
    }
    return editors;
}

std::optional<DesktopProgram> DefaultHandler(const QString &mimeType, const QStringList &folders) {
    // In each folder the current desktop's own list ("gnome-mimeapps.list") comes first.
    QStringList names;
    // Example: "GNOME:Unity" gives "gnome-mimeapps.list", "unity-mimeapps.list", then
    // "mimeapps.list"; names containing "/" are dropped.
    for (const QString &desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (!desktop.contains(QLatin1Char('/'))) names << desktop.toLower() + QStringLiteral("-mimeapps.list");
    names << QStringLiteral("mimeapps.list");
    const QStringList configFolders =
        QStringList{configHome()} + environmentFolders("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    QStringList lists;
    // Config folders come before application folders and the user's before the system's, with
    // every name tried in one folder before the next folder.
    for (const QString &folder : configFolders + folders)
        for (const QString &name : names) lists << folder + QLatin1Char('/') + name;
    for (const QString &list : lists) {
        const QHash<QString, QString> defaults = readSection(list, QStringLiteral("Default Applications"));
        // The first id in the first list that FindDesktopEntry resolves wins; a missing list
        // yields nothing and the search moves on.
        for (const QString &id : listValue(defaults.value(mimeType)))
            if (auto entry = FindDesktopEntry(id, folders)) return entry;
    }
    return std::nullopt;
}

}  // namespace ondrel
