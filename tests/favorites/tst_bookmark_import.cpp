// Bookmarks brought from other browsers: small fixture files of the Netscape bookmark HTML, a
// Firefox places.sqlite and a Chromium Bookmarks file read with their folders and order, the
// profiles found under a home folder, writing into the favorites without overwriting anything
// and with each level's order stored, and the export read back.

#include "favorites/BookmarkImport.h"
#include "favorites/BookmarkImportJob.h"
#include "favorites/MenuOrder.h"
#include "favorites/ShellFolder.h"
#include "platform/RegistryHive.h"

#include <QDir>
#include <QSignalSpy>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <csignal>
#include <sys/resource.h>

using namespace ondrel;

namespace {

// The fixture mixes double- and single-quoted HREFs, named and numeric character references, a
// line break inside a title, a nested folder, a separator, a place: link and a description line.
const QByteArray kNetscape =
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
    "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks Menu</H1>\n"
    "<DL><p>\n"
    "    <DT><H3 ADD_DATE=\"1\" PERSONAL_TOOLBAR_FOLDER=\"true\">Toolbar</H3>\n"
    "    <DL><p>\n"
    "        <DT><A HREF=\"https://news.example/?a=1&amp;b=2\" ADD_DATE=\"2\">News &amp; Weather</A>\n"
    "        <DT><H3>Deeper</H3>\n"
    "        <DL><p>\n"
    "            <DT><A HREF='https://deep.example/'>Deep\n   link</A>\n"
    "        </DL><p>\n"
    "    </DL><p>\n"
    "    <HR>\n"
    "    <DT><A HREF=\"place:sort=8&maxResults=10\">Most Visited</A>\n"
    "    <DT><A HREF=\"https://zeta.example/\">Zeta &#8211; last</A>\n"
    "    <DT><A HREF=\"https://alpha.example/\">Alpha</A>\n"
    "    <DD>A description that belongs to Alpha\n"
    "</DL><p>\n";

// The fixture has three roots. The last one is empty, and the Work folder lists Wiki before Board,
// which is against name order.
const QByteArray kChromium =
    "{\n"
    "  \"checksum\": \"0\",\n"
    "  \"roots\": {\n"
    "    \"bookmark_bar\": {\"children\": [\n"
    "        {\"name\": \"Search\", \"type\": \"url\", \"url\": \"https://search.example/\"},\n"
    "        {\"name\": \"Work\", \"type\": \"folder\", \"children\": [\n"
    "            {\"name\": \"Wiki\", \"type\": \"url\", \"url\": \"https://wiki.example/\"},\n"
    "            {\"name\": \"Board\", \"type\": \"url\", \"url\": \"https://board.example/\"}]}],\n"
    "      \"name\": \"Bookmarks bar\", \"type\": \"folder\"},\n"
    "    \"other\": {\"children\": [{\"name\": \"Recipes\", \"type\": \"url\", \"url\": \"https://recipes.example/\"}], "
    "\"name\": \"Other bookmarks\", \"type\": \"folder\"},\n"
    "    \"synced\": {\"children\": [], \"name\": \"Mobile bookmarks\", \"type\": \"folder\"}\n"
    "  },\n"
    "  \"version\": 1\n"
    "}\n";

// Returns true only for SQLITE_OK. The error text is discarded because no message pointer is
// passed.
bool exec(sqlite3 *db, const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// A places file as a browser keeps it: roots by their identifiers, children by position.
void makePlaces(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // The toolbar children are inserted against their positions: id 10 has position 1 and id 11
    // has position 0. So "MDN docs" must come first, and its title comes from moz_bookmarks rather
    // than moz_places. The place: entry, the row of type 3 and the empty unfiled root appear
    // nowhere in the tree the test expects. A failed check here returns from this helper only; the
    // failure is still recorded for the running test.
    QVERIFY(exec(db,
                 "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT, title TEXT);"
                 "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER, parent INTEGER,"
                 " position INTEGER, title TEXT, guid TEXT);"
                 "INSERT INTO moz_places VALUES (1,'https://mdn.example/','MDN'),(2,'https://blog.example/','Blog'),"
                 " (3,'place:type=6','recent'),(4,'https://inner.example/','Inner');"
                 "INSERT INTO moz_bookmarks VALUES (1,2,NULL,0,0,'','root________'),(2,2,NULL,1,0,'menu','menu________'),"
                 " (3,2,NULL,1,1,'toolbar','toolbar_____'),(4,2,NULL,1,2,'unfiled','unfiled_____'),"
                 " (10,1,2,3,1,'The blog',NULL),(11,1,1,3,0,'MDN docs',NULL),(12,1,3,2,0,'Recent',NULL),"
                 " (13,2,NULL,2,1,'Reading',NULL),(14,1,4,13,0,'Inner page',NULL),(15,3,NULL,2,2,'',NULL);"));
    sqlite3_close(db);
}

QStringList flatten(const QList<Bookmark> &tree, const QString &prefix = {}) {
    QStringList out;
    for (const Bookmark &b : tree) {
        if (b.isFolder) out << prefix + b.title + QLatin1Char('/') << flatten(b.children, prefix + b.title + QLatin1Char('/'));
        else out << prefix + b.title + QStringLiteral(" = ") + b.url;
    }
    return out;
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The QFile closes when it goes out of scope, so the bytes are on disk before the caller reads
    // them.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A bookmark file of count entries in the given number of folders, every one titled title
// (numbered when title is empty).
QByteArray manyBookmarks(int count, int folders, const QByteArray &title) {
    QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
    for (int f = 0; f < folders; ++f) {
        html += "<DT><H3>Folder</H3>\n<DL><p>\n";
        // Folder f takes indices from f*count/folders up to, but not including,
        // (f+1)*count/folders. With 5000 entries and 5 folders, folder 0 gets 0 to 999 and folder
        // 4 gets 4000 to 4999. Each URL carries its index, so every address is distinct even when
        // the titles are the same. Every folder is named "Folder".
        for (int i = f * count / folders; i < (f + 1) * count / folders; ++i)
            html += "<DT><A HREF=\"https://site.example/" + QByteArray::number(i) + "\">" +
                    (title.isEmpty() ? "Page " + QByteArray::number(i) : title) + "</A>\n";
        html += "</DL><p>\n";
    }
    return html + "</DL><p>\n";
}

// Every entry under folder, hidden ones included.
QStringList everything(const QString &folder) {
    QStringList found;
    // Hidden and system entries are included so that leftover temporary files count too. The
    // iterator returns full paths.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found;
}

// A places file whose bookmark table is a view without end: rows without end, or rows
// without end of which none is chosen.
void makeEndlessPlaces(const QString &path, bool chooseNone) {
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // Row 1 is the menu root: type 2, parent 0, menu guid. Every later row is an entry of type 1
    // under parent 1 that points at place 1. The recursion has no stop condition, so with
    // chooseNone the WHERE clause rejects every row while SQLite keeps generating them. A reader
    // must therefore limit its work, not only the number of rows it gets back.
    const QByteArray view =
        "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT, title TEXT);"
        "INSERT INTO moz_places VALUES (1,'https://endless.example/','E');"
        "CREATE VIEW moz_bookmarks AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n)"
        " SELECT x AS id, CASE WHEN x = 1 THEN 2 ELSE 1 END AS type, 1 AS fk, CASE WHEN x = 1 THEN 0 ELSE 1 END AS parent,"
        " x AS position, 'Endless' AS title, CASE WHEN x = 1 THEN 'menu________' END AS guid FROM n" +
        QByteArray(chooseNone ? " WHERE x < 0;" : ";");
    QVERIFY(exec(db, view.constData()));
    sqlite3_close(db);
}

}  // namespace

// One temporary directory serves every test function, so each test picks its own file names
// (hive.sqlite, hive2.sqlite, Favorites, Favorites2 and so on) to keep them apart.
class TestBookmarkImport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void readsNetscapeHtml();
    void readsChromiumJson();
    void readsFirefoxPlacesFromACopy();
    void damagedInputsGiveWhatIsValid();
    void findsProfilesUnderAHome();
    void writesIntoTheFavoritesWithoutOverwriting();
    void longTitlesAreCutToFitTheNameLimit();
    void entriesThatCannotBeWrittenAreCounted();
    void exportReadsBack();
    void importsManyBookmarksOfOneTitle();
    void refusesSourcesBeyondTheBounds_data();
    void refusesSourcesBeyondTheBounds();
    void cancelledImportLeavesNothing();
};

void TestBookmarkImport::readsNetscapeHtml() {
    // The place: link, the separator and the description give no entries. The references are
    // resolved, the broken title collapses to "Deep link", and Zeta stays before Alpha.
    QCOMPARE(flatten(Bookmarks::ReadNetscapeHtml(kNetscape)),
             QStringList({"Toolbar/", "Toolbar/News & Weather = https://news.example/?a=1&b=2", "Toolbar/Deeper/",
                          "Toolbar/Deeper/Deep link = https://deep.example/",
                          QStringLiteral("Zeta \u2013 last = https://zeta.example/"), "Alpha = https://alpha.example/"}));
}

void TestBookmarkImport::readsChromiumJson() {
    bool ok = false;
    // The empty third root gives nothing. Root names become top-level folders.
    QCOMPARE(flatten(Bookmarks::ReadChromiumJson(kChromium, &ok)),
             QStringList({"Bookmarks bar/", "Bookmarks bar/Search = https://search.example/", "Bookmarks bar/Work/",
                          "Bookmarks bar/Work/Wiki = https://wiki.example/", "Bookmarks bar/Work/Board = https://board.example/",
                          "Other bookmarks/", "Other bookmarks/Recipes = https://recipes.example/"}));
    QVERIFY(ok);
}

void TestBookmarkImport::readsFirefoxPlacesFromACopy() {
    const QString places = m_dir.filePath(QStringLiteral("profile/places.sqlite"));
    QDir().mkpath(QFileInfo(places).absolutePath());
    makePlaces(places);
    // The file's bytes are taken before the read, or an empty array if the open fails, so the
    // comparison below proves the reader changed nothing.
    const QByteArray before = [&] {
        QFile f(places);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    bool ok = false;
    QCOMPARE(
        flatten(Bookmarks::ReadFirefoxPlaces(places, &ok)),
        QStringList({"Bookmarks Menu/", "Bookmarks Menu/Reading/", "Bookmarks Menu/Reading/Inner page = https://inner.example/",
                     "Bookmarks Toolbar/", "Bookmarks Toolbar/MDN docs = https://mdn.example/",
                     "Bookmarks Toolbar/The blog = https://blog.example/"}));
    QVERIFY(ok);
    QFile f(places);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);  // the profile's file is never touched
    // SQLite writes a -journal file beside a database it changes, so none may appear next to the
    // profile's copy.
    QVERIFY(!QFileInfo::exists(places + QStringLiteral("-journal")));
}

void TestBookmarkImport::damagedInputsGiveWhatIsValid() {
    // ok starts as true so that each later false shows the reader itself reported the failure.
    bool ok = true;
    QVERIFY(Bookmarks::ReadChromiumJson("{\"roots\": [", &ok).isEmpty());
    QVERIFY(!ok);
    // A missing file and 4096 bytes that are not a database both give an empty tree.
    QVERIFY(Bookmarks::ReadFirefoxPlaces(m_dir.filePath(QStringLiteral("nothing.sqlite")), &ok).isEmpty());
    QVERIFY(!ok);
    const QString garbage = m_dir.filePath(QStringLiteral("garbage.sqlite"));
    writeFile(garbage, QByteArray(4096, 'x'));
    QVERIFY(Bookmarks::ReadFirefoxPlaces(garbage, &ok).isEmpty());
    QVERIFY(!ok);
    // Cut short, unclosed and deeply nested HTML keep what came before.
    QCOMPARE(Bookmarks::ReadNetscapeHtml(kNetscape.left(kNetscape.indexOf("Deeper"))).size(), 1);
    QByteArray deep;
    // This builds 5000 unclosed nested folders. Only the outermost one is counted at the top
    // level.
    for (int i = 0; i < 5000; ++i) deep += "<DT><H3>f</H3><DL><p>";
    deep += "<DT><A HREF=\"https://x.example/\">x</A>";
    QCOMPARE(Bookmarks::ReadNetscapeHtml(deep).size(), 1);
    QCOMPARE(Bookmarks::ReadNetscapeHtml("<A HREF=\"https://open.example/\">never closed").size(), 1);
}

void TestBookmarkImport::findsProfilesUnderAHome() {
    const QString home = m_dir.filePath(QStringLiteral("home"));
    writeFile(home + QStringLiteral("/.mozilla/firefox/profiles.ini"),
              "[General]\nStartWithLastProfile=1\n\n[Profile0]\nName=default-release\nIsRelative=1\nPath=abc.default-release\n\n"
              "[Profile1]\nName=empty\nIsRelative=1\nPath=none\n");
    makePlaces(home + QStringLiteral("/.mozilla/firefox/abc.default-release/places.sqlite"));
    writeFile(home + QStringLiteral("/.config/chromium/Default/Bookmarks"), kChromium);
    writeFile(home + QStringLiteral("/.config/chromium/Profile 1/Preferences"), "{}");
    const QList<BookmarkSource> sources = Bookmarks::FindBrowserProfiles(home);
    QCOMPARE(sources.size(), 2);
    QCOMPARE(sources[0].kind, BookmarkSource::Firefox);
    QCOMPARE(sources[0].label, QStringLiteral("Firefox (default-release)"));
    QCOMPARE(sources[1].kind, BookmarkSource::Chromium);
    QCOMPARE(sources[1].label, QStringLiteral("Chromium (Default)"));
}

void TestBookmarkImport::writesIntoTheFavoritesWithoutOverwriting() {
    RegistryHive hive(m_dir.filePath(QStringLiteral("hive.sqlite")));
    const QString favorites = m_dir.filePath(QStringLiteral("Favorites"));
    QDir().mkpath(favorites);
    const QString html = m_dir.filePath(QStringLiteral("bookmarks.html"));
    writeFile(html, kNetscape);
    // Bookmarks are counted as News, Deep link, Zeta and Alpha (4); folders are counted as Toolbar
    // and Deeper (2). The place: link counts as neither. The new folder is "Imported from " plus
    // the source label.
    const ImportResult first = Bookmarks::Import({BookmarkSource::Html, QStringLiteral("old browser"), html}, favorites, &hive);
    QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
    QCOMPARE(first.bookmarks, 4);
    QCOMPARE(first.folders, 2);
    QCOMPARE(QFileInfo(first.folder).fileName(), QStringLiteral("Imported from old browser"));
    QCOMPARE(Shortcut::Target(first.folder + QStringLiteral("/Toolbar/News & Weather.url")),
             QStringLiteral("https://news.example/?a=1&b=2"));
    // The order of the file is kept: read back in the user's order it is the same tree.
    QCOMPARE(flatten(Bookmarks::ReadFolder(first.folder, favorites, &hive)), flatten(Bookmarks::ReadNetscapeHtml(kNetscape)));
    // A second import goes beside the first; nothing is overwritten.
    const ImportResult second = Bookmarks::Import({BookmarkSource::Html, QStringLiteral("old browser"), html}, favorites, &hive);
    // The clash with the first import's folder is resolved with the suffix "(1)".
    QCOMPARE(QFileInfo(second.folder).fileName(), QStringLiteral("Imported from old browser(1)"));
    QVERIFY(QFileInfo::exists(first.folder + QStringLiteral("/Alpha.url")));
    // Two bookmarks of one title in one folder both stay.
    const ImportResult twins = Bookmarks::WriteInto({{QStringLiteral("Same"), QStringLiteral("https://one.example/"), false, {}},
                                                     {QStringLiteral("Same"), QStringLiteral("https://two.example/"), false, {}}},
                                                    favorites, QStringLiteral("Twins"), favorites, &hive);
    QCOMPARE(twins.bookmarks, 2);
    // The second "Same" gets the "(1)" suffix and keeps its own address.
    QCOMPARE(Shortcut::Target(twins.folder + QStringLiteral("/Same(1).url")), QStringLiteral("https://two.example/"));
    // Nothing readable: a clear message and no folder.
    const QString empty = m_dir.filePath(QStringLiteral("empty.html"));
    writeFile(empty, "<html>no bookmarks</html>");
    const ImportResult none = Bookmarks::Import({BookmarkSource::Html, QStringLiteral("none"), empty}, favorites, &hive);
    // The error names the unreadable file, and no import folder is created.
    QVERIFY(none.error.contains(empty));
    QVERIFY(!QFileInfo::exists(favorites + QStringLiteral("/Imported from none")));
}

// Titles far beyond the file system's 255 bytes, in one-, two-, three- and four-byte letters,
// with combining accents, and alike so that the numbered names must fit too: every one is
// written, each name cut between letters and within the limit with its temporary name.
void TestBookmarkImport::longTitlesAreCutToFitTheNameLimit() {
    const QString favorites = m_dir.filePath(QStringLiteral("FavoritesLong"));
    QDir().mkpath(favorites);
    const QStringList letters = {QStringLiteral("a"),       QStringLiteral("\u00e9"),
                                 QStringLiteral("\u65e5"),  QString::fromUcs4(U"\U0001F600"),
                                 QStringLiteral("e\u0301"), QStringLiteral("\u0416")};
    QList<Bookmark> tree;
    for (int i = 0; i < 40; ++i) {
        // Every fifth title is the same as the one before: numbered names.
        const int n = i % 5 == 4 ? i - 1 : i;
        // n selects a letter by n % 6. For n = 3 the title is "3 " followed by 300 four-byte
        // letters, about 1200 bytes, far over 255.
        QString title = QStringLiteral("%1 ").arg(n) + letters.at(n % letters.size()).repeated(300);
        tree.append({title, QStringLiteral("https://long.example/%1").arg(i), false, {}});
    }
    // A folder with a long name holds some of them.
    Bookmark folder{QStringLiteral("\u65e5").repeated(200), QString(), true, tree.mid(30)};
    tree = tree.mid(0, 30);
    tree.append(folder);

    // A null hive means no order is stored. folders is 1 because only the long-named folder
    // counts, not the "Long" container.
    const ImportResult result = Bookmarks::WriteInto(tree, favorites, QStringLiteral("Long"), favorites, nullptr);
    QCOMPARE(result.bookmarks, 40);
    QCOMPARE(result.notWritten, 0);
    QCOMPARE(result.folders, 1);
    QVERIFY2(Bookmarks::ResultText(result).startsWith(QStringLiteral("40 bookmarks were imported")),
             qPrintable(Bookmarks::ResultText(result)));

    QStringList urls;
    QDirIterator it(result.folder, {QStringLiteral("*.url")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        const QByteArray bytes = QFile::encodeName(name);
        QVERIFY2(bytes.size() + 7 <= 255, bytes.constData());  // with the ".XXXXXX" of a temporary name
        QVERIFY2(bytes.size() > 200, bytes.constData());       // cut near the limit, not far below it
        // If the name survives the round trip through encodeName and decodeName, no multi-byte
        // sequence was split.
        QCOMPARE(QFile::decodeName(bytes), name);              // whole letters only
        QVERIFY(!name.contains(QChar::ReplacementCharacter));
        // The four characters of ".url" and any trailing "(n)" counter are removed, so the check
        // looks at where the title itself was cut.
        const QString base = name.left(name.size() - 4).remove(QRegularExpression(QStringLiteral("\\(\\d+\\)$")));
        // The titles repeat e followed by an accent, so a cut between letters must leave the
        // accent last.
        if (base.contains(QChar(0x301)))
            QVERIFY2(base.endsWith(QChar(0x301)), qPrintable(name));  // an accent stays with its letter
        urls << Shortcut::Target(path);
    }
    QCOMPARE(urls.size(), 40);
    urls.sort();
    QStringList expected;
    for (int i = 0; i < 40; ++i) expected << QStringLiteral("https://long.example/%1").arg(i);
    expected.sort();
    // The sorted list of addresses equals all 40 expected ones, so each bookmark was written
    // exactly once, whatever name it received.
    QCOMPARE(urls, expected);
    // The long-named folder, the only subdirectory, is also held to 255 bytes.
    QVERIFY(QFile::encodeName(QFileInfo(QDir(result.folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0)).fileName())
                .size() <= 255);
}

// Entries the file system refuses (here: files over the process's size limit) are counted and
// reported, never passed over in silence.
void TestBookmarkImport::entriesThatCannotBeWrittenAreCounted() {
    const QString favorites = m_dir.filePath(QStringLiteral("FavoritesRefused"));
    QDir().mkpath(favorites);
    QList<Bookmark> tree;
    // The huge address is 128 KiB, over the 64 KiB limit set below. When i % 4 == 0 the entry is
    // small, giving 10 small entries (0, 4, ..., 36) and 30 huge ones.
    const QString huge = QStringLiteral("https://big.example/?") + QString(128 * 1024, QLatin1Char('x'));
    for (int i = 0; i < 40; ++i)
        tree.append({QStringLiteral("Entry %1").arg(i),
                     i % 4 == 0 ? QStringLiteral("https://small.example/%1").arg(i) : huge,
                     false,
                     {}});
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    // While SIGXFSZ is ignored, a write past RLIMIT_FSIZE fails with an error instead of ending
    // the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const ImportResult result = Bookmarks::WriteInto(tree, favorites, QStringLiteral("Refused"), favorites, nullptr);
    // An export that does not fit is refused as a whole, never left cut.
    limited.rlim_cur = 256;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QString exported = m_dir.filePath(QStringLiteral("refused.html"));
    const bool exportedWhole = Bookmarks::ExportFolder(favorites, nullptr, exported);
    // The limit and the signal handler are restored before the checks below, so a failing check
    // does not leave the process limited.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(result.bookmarks, 10);
    QCOMPARE(result.notWritten, 30);
    // Only the ten small shortcuts exist, so a refused entry leaves no partial file behind.
    QCOMPARE(QDir(result.folder).entryList(QDir::Files).size(), 10);
    for (const QString &name : QDir(result.folder).entryList(QDir::Files))
        QVERIFY(Shortcut::Target(result.folder + QLatin1Char('/') + name).startsWith(QStringLiteral("https://small.example/")));
    QVERIFY(!exportedWhole);
    QVERIFY(!QFileInfo::exists(exported));
    QCOMPARE(
        Bookmarks::ResultText(result),
        QStringLiteral("10 bookmarks were imported into the favorites folder \"Refused\". 30 bookmarks could not be written."));
}

void TestBookmarkImport::exportReadsBack() {
    RegistryHive hive(m_dir.filePath(QStringLiteral("hive2.sqlite")));
    const QString favorites = m_dir.filePath(QStringLiteral("Favorites2"));
    QDir().mkpath(favorites);
    bool ok = false;
    const QList<Bookmark> tree = Bookmarks::ReadChromiumJson(kChromium, &ok);
    // The four bookmarks are Search, Wiki, Board and Recipes. The empty root was already dropped
    // when the tree was read.
    const ImportResult imported = Bookmarks::WriteInto(tree, favorites, QStringLiteral("From Chromium"), favorites, &hive);
    QCOMPARE(imported.bookmarks, 4);
    const QString html = m_dir.filePath(QStringLiteral("export.html"));
    QVERIFY(Bookmarks::ExportFolder(favorites, &hive, html));
    QFile file(html);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("<!DOCTYPE NETSCAPE-Bookmark-file-1>"));
    const QList<Bookmark> back = Bookmarks::ReadNetscapeHtml(bytes);
    // The export holds a single top folder, the import folder. Beneath it, the tree matches what
    // was written.
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.first().title, QStringLiteral("From Chromium"));
    // "Work" keeps Wiki before Board, against the name order.
    QCOMPARE(flatten(back.first().children), flatten(tree));
}

// 20,000 bookmarks of one title, on the import's own thread while this one keeps answering:
// every one is written under a name of its own, in the file's order.
void TestBookmarkImport::importsManyBookmarksOfOneTitle() {
    constexpr int kCount = 20000;
    const QString html = m_dir.filePath(QStringLiteral("many.html"));
    writeFile(html, manyBookmarks(kCount, 1, "Home"));
    const QString favorites = m_dir.filePath(QStringLiteral("FavoritesMany"));
    RegistryHive hive(m_dir.filePath(QStringLiteral("hive-many.sqlite")));
    // The favorites folder is not created beforehand; the count at the end includes everything the
    // job made.
    BookmarkImportJob job({BookmarkSource::Html, QStringLiteral("many"), html}, favorites, &hive);
    QSignalSpy progressed(&job, &BookmarkImportJob::progressed);
    QSignalSpy finished(&job, &BookmarkImportJob::finished);
    job.start();
    // wait() runs this thread's event loop, so progress signals sent from the import thread are
    // delivered here.
    QVERIFY(finished.wait(120000));
    const ImportResult result = finished.first().first().value<ImportResult>();
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.bookmarks, kCount);
    QCOMPARE(result.folders, 1);
    QVERIFY(!progressed.isEmpty());  // delivered here while the import ran
    // The final progress value counts every entry, including the one folder: 20000 + 1.
    QCOMPARE(progressed.last().at(0).toInt(), kCount + 1);

    const QString folder = result.folder + QStringLiteral("/Folder");
    const QStringList names = QDir(folder).entryList(QDir::Files);
    QCOMPARE(names.size(), kCount);
    QVERIFY(names.contains(QStringLiteral("Home.url")));
    // Names run from "Home.url" through "Home(1).url" up to "Home(19999).url", which makes 20000
    // distinct names.
    QVERIFY(names.contains(QStringLiteral("Home(19999).url")));
    // Read back in the stored order, the addresses are those of the file, each once.
    QStringList urls;
    for (const Bookmark &b : Bookmarks::ReadFolder(folder, favorites, &hive)) urls << b.url;
    QCOMPARE(urls.size(), kCount);
    // Every 997th index (0, 997, ..., 19940) is checked against the file's order. The set below
    // then proves that no address repeats.
    for (int i = 0; i < kCount; i += 997) QCOMPARE(urls[i], QStringLiteral("https://site.example/%1").arg(i));
    QCOMPARE(QSet<QString>(urls.begin(), urls.end()).size(), kCount);
    // The count is the import folder plus "Folder" plus the 20000 files.
    QCOMPARE(everything(favorites).size(), kCount + 2);  // nothing left beside it
}

void TestBookmarkImport::refusesSourcesBeyondTheBounds_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");
    const QString endless = m_dir.filePath(QStringLiteral("endless.sqlite"));
    makeEndlessPlaces(endless, false);
    QTest::newRow("places: a view of endless rows") << int(BookmarkSource::Firefox) << endless;
    const QString searching = m_dir.filePath(QStringLiteral("searching.sqlite"));
    makeEndlessPlaces(searching, true);
    QTest::newRow("places: a view searching endless rows for none") << int(BookmarkSource::Firefox) << searching;
    const QString html = m_dir.filePath(QStringLiteral("too-many.html"));
    // This gives exactly kMaxEntries bookmarks inside one folder, so counting the folder the file
    // is one entry over the bound.
    writeFile(html, manyBookmarks(Bookmarks::kMaxEntries, 1, "x"));
    QTest::newRow("bookmark file: more entries than the bound") << int(BookmarkSource::Html) << html;
    QByteArray json = "{\"roots\": {\"other\": {\"children\": [";
    // Using <= writes kMaxEntries + 1 bookmarks, and chop(1) removes the final comma.
    for (int i = 0; i <= Bookmarks::kMaxEntries; ++i)
        json += "{\"type\": \"url\", \"name\": \"x\", \"url\": \"https://x.example/\"},";
    json.chop(1);
    json += "]}}}";
    const QString chromium = m_dir.filePath(QStringLiteral("too-many.json"));
    writeFile(chromium, json);
    QTest::newRow("Chromium file: more entries than the bound") << int(BookmarkSource::Chromium) << chromium;
}

// Sources that would fill memory or read without end are refused as a whole, with a message
// that says why, and leave nothing in the favorites.
void TestBookmarkImport::refusesSourcesBeyondTheBounds() {
    QFETCH(int, kind);
    QFETCH(QString, file);
    const QString favorites = m_dir.filePath(QStringLiteral("FavoritesRefusedSources"));
    QDir().mkpath(favorites);
    // The kind was stored in the test data as an int and is converted back here.
    const ImportResult result = Bookmarks::Import({BookmarkSource::Kind(kind), QStringLiteral("big"), file}, favorites, nullptr);
    QCOMPARE(result.bookmarks, 0);
    QVERIFY2(result.error.contains(QStringLiteral("more than 250,000 bookmarks and folders")), qPrintable(result.error));
    QVERIFY(result.error.contains(file));
    // Every data row shares this folder, so each row must leave it empty, without even an
    // "Imported from big" folder.
    QCOMPARE(everything(favorites), QStringList());
}

// An import cancelled halfway, in the writer or through the job, leaves no file, no folder and
// no order behind, hidden or not.
void TestBookmarkImport::cancelledImportLeavesNothing() {
    const QString html = m_dir.filePath(QStringLiteral("cancelled.html"));
    // There are 5000 numbered titles in five folders of 1000 each.
    writeFile(html, manyBookmarks(5000, 5, QByteArray()));
    const QString favorites = m_dir.filePath(QStringLiteral("FavoritesCancelled"));
    RegistryHive hive(m_dir.filePath(QStringLiteral("hive-cancelled.sqlite")));
    ImportProgress progress;
    // afterEntry runs after each entry; when the done counter reaches 2500 it sets cancelled.
    progress.afterEntry = [&progress] {
        if (progress.done == 2500) progress.cancelled = true;
    };
    StagedImport staged = Bookmarks::Stage({BookmarkSource::Html, QStringLiteral("cancelled"), html}, favorites, &progress);
    // Staging stops exactly at 2500, so no entry is handled once the cancellation is seen.
    QCOMPARE(progress.done.load(), 2500);
    // Committing a cancelled stage gives the cancellation message and writes nothing.
    const ImportResult result = Bookmarks::Commit(std::move(staged), favorites, favorites, &hive);
    QCOMPARE(result.error, QStringLiteral("The import was cancelled; nothing was imported."));
    QCOMPARE(everything(favorites), QStringList());
    // No order key for the import is left in the hive.
    QVERIFY(!hive.keyExists(MenuOrder::FavoritesMenuKey() + QStringLiteral("imported from cancelled\\")));

    BookmarkImportJob job({BookmarkSource::Html, QStringLiteral("cancelled"), html}, favorites, &hive);
    QSignalSpy finished(&job, &BookmarkImportJob::finished);
    job.start();
    // Cancelling right after start must also end with the same message and an empty folder.
    job.cancel();
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().value<ImportResult>().error,
             QStringLiteral("The import was cancelled; nothing was imported."));
    QCOMPARE(everything(favorites), QStringList());
}

// QTEST_GUILESS_MAIN runs these tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestBookmarkImport)
#include "tst_bookmark_import.moc"
