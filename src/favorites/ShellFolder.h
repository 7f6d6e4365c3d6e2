#pragma once

#include <QList>
#include <QString>

namespace ondrel {

// The folders that stand in for the shell's special folders, under "$XDG_DATA_HOME/ondrel/".
// Each is created (with its parents) when its path is asked for.
namespace ShellFolders {
QString DataFolder();       // "$XDG_DATA_HOME/ondrel"
QString FavoritesFolder();  // ".../Favorites"
QString LinksFolder();      // ".../Favorites/Links"
QString GroupsFolder();     // ".../Groups"
QString ExtToolsFolder();   // ".../ExtTools"; made with a text-editor starter when missing
// Writes a desktop entry that starts the command into the folder, named after the tool (a
// number added when the name is taken); the path written, or empty.
QString AddTool(const QString &folder, const QString &name, const QString &command);
// The desktop's text editor found on the path, or empty.
QString FindTextEditor();
}  // namespace ShellFolders

// One file or sub-folder of a folder as the menus, the links bar and the trees show it.
struct ShellEntry {
    QString path;         // full path
    QString fileName;     // last component as stored on disk
    QString displayName;  // shortcuts and links without their extension
    bool isFolder = false;
};

// The visible entries of a folder (hidden files excluded) in the shell's name order: folders
// first, then by display name. Nothing for a folder that cannot be read.
QList<ShellEntry> ListFolder(const QString &folder);
ShellEntry MakeShellEntry(const QString &path);
// Whether a folder has any visible entry (a tree shows an expand button for it).
bool FolderHasEntries(const QString &folder);

// Internet shortcut (".url") files and desktop links (".desktop").
namespace Shortcut {
// The address a shortcut or desktop link points at; empty for other files.
QString Target(const QString &path);
// The file system's limit of one name, in bytes.
inline constexpr int kMaxNameBytes = 255;
// The longest start of name that fits in maxBytes together with suffix, cut between
// characters, never inside one.
QString FitFileName(const QString &name, const QString &suffix, int maxBytes = kMaxNameBytes);
// A file name made from a page title: at most kMaxNameBytes; characters a file name cannot
// hold become "_", dropped at the start and never doubled.
QString FileNameFromTitle(const QString &title);
// folder/name.ext, or folder/name(n).ext for the first n not taken ("untitled" for no title);
// the name is cut so that it and the temporary name it is written under fit the limit.
QString UniquePath(const QString &folder, const QString &title, const QString &extension = QStringLiteral(".url"));
// The bytes of an Internet shortcut.
QByteArray Contents(const QString &url, const QString &iconUrl = QString());
// Writes an Internet shortcut atomically; false when it could not be written.
bool Write(const QString &path, const QString &url, const QString &iconUrl = QString());
// Makes a shortcut named after the title in the folder; the path written or empty.
QString Create(const QString &folder, const QString &title, const QString &url, const QString &iconUrl = QString());
// The page types that open in the browser when chosen as files.
bool IsPageType(const QString &path);
}  // namespace Shortcut

}  // namespace ondrel
