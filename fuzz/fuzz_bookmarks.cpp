// Bookmarks from other browsers: any bytes as a bookmark HTML file, a Chromium Bookmarks file
// and a places.sqlite are read without harm; a tree read from HTML, written and read again,
// is the same tree.

#include "FuzzSupport.h"
#include "favorites/BookmarkImport.h"

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QList<Bookmark> tree = Bookmarks::ReadNetscapeHtml(bytes);
    Bookmarks::ReadChromiumJson(bytes);
    Bookmarks::ReadFirefoxPlaces(fuzz::scratchFile(QStringLiteral("places.sqlite"), bytes));
    fuzz::require(Bookmarks::ReadNetscapeHtml(Bookmarks::WriteNetscapeHtml(tree)) == tree,
                  "a tree read from HTML is written and read back unchanged");
    return 0;
}
