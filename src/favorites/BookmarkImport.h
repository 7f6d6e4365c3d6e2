#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QTemporaryDir;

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
    QString folder;      // the folder the bookmarks were put in
    QString error;       // a text for the person when nothing could be read
};

// An import in progress, shared between the thread that runs it and the window that shows it.
struct ImportProgress {
    std::atomic_bool cancelled{false};
    std::atomic_int done{0};           // bookmarks and folders written so far
    std::atomic_int total{0};          // bookmarks and folders to write, once read
    std::function<void()> afterEntry;  // when set, called on the writing thread after each entry
};

// Why a reader gave up; what it read is then dropped.
enum class ReadFailure { None, TooLarge, Cancelled };

// An import written into a hidden folder beside its place, not yet seen by anyone: Commit
// moves it into place as a whole; dropped uncommitted, it leaves nothing behind.
struct StagedImport {
    StagedImport();
    StagedImport(StagedImport &&) noexcept;
    StagedImport &operator=(StagedImport &&) noexcept;
    ~StagedImport();

    struct Level {
        QString folder;                           // below the staging folder, "" for itself
        QList<std::pair<QString, bool>> entries;  // file names in the tree's order, whether a folder
    };
    std::unique_ptr<QTemporaryDir> staging;
    QString name;         // what the new folder is to be called
    QList<Level> levels;  // each level's order, stored when committed
    ImportResult result;  // counts, or the error
};

namespace Bookmarks {

// Folders nest at most this deep; deeper ones are left out.
constexpr int kMaxDepth = 64;
// A source of more bookmarks and folders than this is refused as a whole.
constexpr int kMaxEntries = 250000;

// The bookmark file every browser exports ("NETSCAPE-Bookmark-file-1").
QList<Bookmark> ReadNetscapeHtml(const QByteArray &html, ReadFailure *failure = nullptr);
QByteArray WriteNetscapeHtml(const QList<Bookmark> &tree);
// A Chromium profile's "Bookmarks" file: the bookmarks bar, other and mobile bookmarks.
QList<Bookmark> ReadChromiumJson(const QByteArray &json, bool *ok = nullptr, ReadFailure *failure = nullptr);
// A Firefox profile's places.sqlite, read from a copy so that a running browser is not
// disturbed: the menu, the toolbar, other and mobile bookmarks. A file whose rows take more
// than a few seconds to read is refused (TooLarge), as is one of more than kMaxEntries rows.
QList<Bookmark> ReadFirefoxPlaces(const QString &placesPath, bool *ok = nullptr, ReadFailure *failure = nullptr,
                                  const std::atomic_bool *cancelled = nullptr);

// The profiles found in their usual places under a home folder.
QList<BookmarkSource> FindBrowserProfiles(const QString &home);

// Writes the tree as a new folder named name inside parentFolder (numbered when the name is
// taken): shortcuts and folders in the tree's order, each level's order stored in the hive.
ImportResult WriteInto(const QList<Bookmark> &tree, const QString &parentFolder, const QString &name,
                       const QString &favoritesRoot, RegistryHive *hive);
ImportResult Import(const BookmarkSource &source, const QString &favoritesFolder, RegistryHive *hive);

// The two halves of the above: reading and writing into a hidden folder of parentFolder (safe
// on any thread, cancelled through progress), then, on the thread that owns the hive, moving
// it into place under a free name and storing the orders.
StagedImport Stage(const BookmarkSource &source, const QString &parentFolder, ImportProgress *progress = nullptr);
StagedImport StageTree(const QList<Bookmark> &tree, const QString &parentFolder, const QString &name,
                       ImportProgress *progress = nullptr);
ImportResult Commit(StagedImport staged, const QString &parentFolder, const QString &favoritesRoot, RegistryHive *hive);
// What the person is told: how many were imported and where, and how many could not be written.
QString ResultText(const ImportResult &result);

// A favorites folder as a tree, in the user's order.
QList<Bookmark> ReadFolder(const QString &folder, const QString &favoritesRoot, const RegistryHive *hive);
bool ExportFolder(const QString &favoritesFolder, const RegistryHive *hive, const QString &htmlPath);

}  // namespace Bookmarks

}  // namespace ondrel
