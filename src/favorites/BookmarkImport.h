#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace ondrel {

class RegistryHive;

// A bookmark or a folder of bookmarks, as another browser keeps them.
struct Bookmark {
    QString title;
    QString url;
    bool isFolder = false;
    QList<Bookmark> children;
    bool operator==(const Bookmark &other) const;
};

// Where bookmarks can be brought from.
struct BookmarkSource {
    enum Kind { Html, Firefox, Chromium };
    Kind kind = Html;
    QString label;  // what the person chooses by, e.g. "Firefox (default-release)"
    QString path;   // the HTML file, places.sqlite, or the Bookmarks file
};

struct ImportResult {
    int bookmarks = 0;
    int folders = 0;
    int notWritten = 0;  // bookmarks that could not be written, those of folders that could not be made included
    QString folder;  // the folder the bookmarks were put in
    QString error;   // a text for the person when nothing could be read
};

namespace Bookmarks {

// Folders nest at most this deep; deeper ones are left out.
constexpr int kMaxDepth = 64;

// The bookmark file every browser exports ("NETSCAPE-Bookmark-file-1").
QList<Bookmark> ReadNetscapeHtml(const QByteArray &html);
QByteArray WriteNetscapeHtml(const QList<Bookmark> &tree);
// A Chromium profile's "Bookmarks" file: the bookmarks bar, other and mobile bookmarks.
QList<Bookmark> ReadChromiumJson(const QByteArray &json, bool *ok = nullptr);
// A Firefox profile's places.sqlite, read from a copy so that a running browser is not
// disturbed: the menu, the toolbar, other and mobile bookmarks.
QList<Bookmark> ReadFirefoxPlaces(const QString &placesPath, bool *ok = nullptr);

// The profiles found in their usual places under a home folder.
QList<BookmarkSource> FindBrowserProfiles(const QString &home);

// Writes the tree as a new folder named name inside parentFolder (numbered when the name is
// taken): shortcuts and folders in the tree's order, each level's order stored in the hive.
ImportResult WriteInto(const QList<Bookmark> &tree, const QString &parentFolder, const QString &name,
                       const QString &favoritesRoot, RegistryHive *hive);
ImportResult Import(const BookmarkSource &source, const QString &favoritesFolder, RegistryHive *hive);
// What the person is told: how many were imported and where, and how many could not be written.
QString ResultText(const ImportResult &result);

// A favorites folder as a tree, in the user's order.
QList<Bookmark> ReadFolder(const QString &folder, const QString &favoritesRoot, const RegistryHive *hive);
bool ExportFolder(const QString &favoritesFolder, const RegistryHive *hive, const QString &htmlPath);

}  // namespace Bookmarks

}  // namespace ondrel
