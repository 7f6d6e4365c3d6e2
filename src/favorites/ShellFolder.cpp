/*
 * Finds and creates the browser's data folders, lists folder entries sorted for menus, and reads
 * and writes shortcut files (".url" internet shortcuts and ".desktop" entries). Each folder getter
 * creates its folder whenever it is called. File names come from page titles in three steps:
 * FileNameFromTitle replaces forbidden characters, FitFileName trims to a byte budget at grapheme
 * boundaries, and UniquePath adds a "(n)" counter until the path is free.
 */
#include "ShellFolder.h"

#include "MenuOrder.h"
#include "platform/IniFile.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace ondrel {

namespace {

QString ensured(const QString &path) {
    // The mkpath result is not checked; the path is returned whether or not it could be made.
    QDir().mkpath(path);
    return path;
}

bool hasExtension(const QString &name, const char *extension) {
    // The name must be longer than the extension, so a file named only ".url" does not count as
    // one.
    return name.endsWith(QLatin1String(extension), Qt::CaseInsensitive) && name.size() > qsizetype(qstrlen(extension));
}

// A value written into a shortcut file stays on its line.
QString oneLine(QString text) {
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

}  // namespace

namespace ShellFolders {

QString DataFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // XDG_DATA_HOME when set, otherwise ~/.local/share.
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return ensured(base + QStringLiteral("/ondrel"));
}
QString FavoritesFolder() { return ensured(DataFolder() + QStringLiteral("/Favorites")); }
QString LinksFolder() { return ensured(FavoritesFolder() + QStringLiteral("/Links")); }
QString GroupsFolder() { return ensured(DataFolder() + QStringLiteral("/Groups")); }
QString ExtToolsFolder() {
    const QString folder = DataFolder() + QStringLiteral("/ExtTools");
    // The editor is added only when the folder did not exist; an existing folder, even an empty
    // one, is returned as it is.
    if (QFileInfo::exists(folder)) return folder;
    ensured(folder);
    // A new tools menu starts with the desktop's text editor, so it shows what it is for.
    const QString editor = FindTextEditor();
    if (!editor.isEmpty()) AddTool(folder, QFileInfo(editor).fileName(), editor);
    return folder;
}

QString AddTool(const QString &folder, const QString &name, const QString &command) {
    const QString oneLineName = oneLine(name);
    const QString oneLineCommand = oneLine(command);
    // Empty after removing line breaks: no file is written and the result is empty; a failed write
    // also gives an empty result.
    if (oneLineName.isEmpty() || oneLineCommand.isEmpty()) return QString();
    // UniquePath never reuses an existing file name, so an existing tool is not overwritten.
    const QString path = Shortcut::UniquePath(folder, oneLineName, QStringLiteral(".desktop"));
    const QByteArray text =
        "[Desktop Entry]\nType=Application\nName=" + oneLineName.toUtf8() + "\nExec=" + oneLineCommand.toUtf8() + "\n";
    return WriteWholeFile(path, text) ? path : QString();
}

QString FindTextEditor() {
    // The first of these found on the search path wins, in this order.
    for (const char *name :
         {"gnome-text-editor", "gedit", "kwrite", "kate", "mousepad", "pluma", "xed", "featherpad", "leafpad", "geany"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty()) return path;
    }
    return QString();
}

}  // namespace ShellFolders

ShellEntry MakeShellEntry(const QString &path) {
    const QFileInfo info(path);
    ShellEntry entry;
    entry.path = info.absoluteFilePath();
    entry.fileName = info.fileName();
    entry.isFolder = info.isDir();
    entry.displayName = entry.fileName;
    // The display name loses its shortcut or group extension, as in "News.url" shown as "News";
    // folders keep their full names.
    if (!entry.isFolder) {
        for (const char *extension : {".url", ".desktop", ".KRGrp"})
            if (hasExtension(entry.fileName, extension)) entry.displayName.chop(qsizetype(qstrlen(extension)));
    }
    return entry;
}

QList<ShellEntry> ListFolder(const QString &folder) {
    QList<ShellEntry> entries;
    const QDir dir(folder);
    // Without QDir::Hidden, hidden entries are not listed; symbolic links and unreadable entries
    // are left out too.
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Readable))
        entries.append(MakeShellEntry(info.absoluteFilePath()));
    std::sort(entries.begin(), entries.end(), [](const ShellEntry &a, const ShellEntry &b) {
        return MenuOrder::NameLess(a.isFolder, a.displayName, b.isFolder, b.displayName);
    });
    return entries;
}

bool FolderHasEntries(const QString &folder) {
    // Unlike ListFolder this does not require Readable, so it can report entries that ListFolder
    // leaves out.
    return !QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::NoSymLinks).isEmpty();
}

namespace Shortcut {

QString Target(const QString &path) {
    if (hasExtension(path, ".url")) {
        const auto file = IniFile::load(path);
        return file ? file->value(QStringLiteral("InternetShortcut"), QStringLiteral("URL")).trimmed() : QString();
    }
    if (hasExtension(path, ".desktop")) {
        const auto file = IniFile::load(path);
        if (!file) return QString();
        const QString section = QStringLiteral("Desktop Entry");
        // A ".desktop" entry of Type Link gives its URL; any other type gives its Exec line. Files
        // of other extensions give an empty target.
        if (file->value(section, QStringLiteral("Type")) == QLatin1String("Link"))
            return file->value(section, QStringLiteral("URL"));
        return file->value(section, QStringLiteral("Exec"));
    }
    return QString();
}

QString FitFileName(const QString &name, const QString &suffix, int maxBytes) {
    // Example with UTF-8 file names: maxBytes 10 and suffix ".htm" leave a budget of 6; "résumé"
    // is 8 bytes, so "résum" (6 bytes) is kept and the last "é" would overflow.
    const qsizetype budget = maxBytes - QFile::encodeName(suffix).size();
    if (QFile::encodeName(name).size() <= budget) return name;
    // Grapheme boundaries: a letter keeps its accents, a pair of surrogates stays whole.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, name);
    qsizetype fits = 0;
    qsizetype bytes = 0;
    for (qsizetype next = boundaries.toNextBoundary(); next > 0; next = boundaries.toNextBoundary()) {
        bytes += QFile::encodeName(name.mid(fits, next - fits)).size();
        if (bytes > budget) break;
        fits = next;
    }
    return name.left(fits);
}

QString FileNameFromTitle(const QString &title) {
    static const QString invalid = QStringLiteral("\"*/:<>?\\|");
    QString name;
    for (QChar c : title) {
        // Each run of forbidden or control characters becomes a single "_": "a: b?" becomes "a_
        // b_".
        if (invalid.contains(c) || c.unicode() < 0x20) {
            if (!name.isEmpty() && !name.endsWith(QLatin1Char('_'))) name += QLatin1Char('_');
        } else {
            name += c;
        }
    }
    // A leading dot would hide the file.
    while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
    return FitFileName(name, QString());
}

QString UniquePath(const QString &folder, const QString &title, const QString &extension) {
    QString name = FileNameFromTitle(title);
    // A title made only of forbidden characters, dots or spaces falls back to "untitled".
    if (name.trimmed().isEmpty()) name = QStringLiteral("untitled");
    // A shortcut is written under "<name>.XXXXXX" first where the file system cannot make
    // a nameless file; that name must fit too.
    const int maxBytes = kMaxNameBytes - int(qstrlen(".XXXXXX"));
    const auto candidate = [&](const QString &number) {
        const QString tail = number + extension;
        return folder + QLatin1Char('/') + FitFileName(name, tail, maxBytes) + tail;
    };
    QString path = candidate(QString());
    // Each try refits the name with the counter, so "News.url", "News(1).url", "News(2).url" all
    // stay within the byte limit.
    for (int n = 1; QFileInfo::exists(path); ++n) path = candidate(QLatin1Char('(') + QString::number(n) + QLatin1Char(')'));
    return path;
}

QByteArray Contents(const QString &url, const QString &iconUrl) {
    // Lines end in CR LF; IconIndex is always 1 when an icon is given.
    QByteArray text = "[InternetShortcut]\r\nURL=" + oneLine(url).toUtf8() + "\r\n";
    if (!iconUrl.isEmpty()) text += "IconFile=" + oneLine(iconUrl).toUtf8() + "\r\nIconIndex=1\r\n";
    return text;
}

bool Write(const QString &path, const QString &url, const QString &iconUrl) {
    return WriteWholeFile(path, Contents(url, iconUrl));
}

QString Create(const QString &folder, const QString &title, const QString &url, const QString &iconUrl) {
    const QString path = UniquePath(folder, title);
    // An empty result means the file could not be written.
    return Write(path, url, iconUrl) ? path : QString();
}

bool IsPageType(const QString &path) {
    static const QStringList types = {QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("shtml"),
                                      QStringLiteral("mht"), QStringLiteral("xml"),  QStringLiteral("xsl"),
                                      QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                                      QStringLiteral("art"), QStringLiteral("png")};
    // The suffix is compared in lower case, so "a.HTML" counts; a name without suffix does not.
    return types.contains(QFileInfo(path).suffix().toLower());
}

}  // namespace Shortcut

}  // namespace ondrel
