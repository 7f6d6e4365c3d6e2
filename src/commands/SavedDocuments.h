#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace ondrel {

class TkrWebBrowser;

// One document of a page: the top document or a frame's.
struct SavedDocument {
    QString url;
    QString file;  // its local file, or the copy saved for it
};

// The documents of a page and of all its frames that the page's scripts can reach (frames of
// other origins are closed to them), top document first. A document loaded from a local file
// is that file; any other is saved as it stands now into a new folder below the program's
// cache folder ($XDG_CACHE_HOME/ondrel/pages). A page without a document gives nothing. The
// answer comes later, on the user-interface thread, and never when the page has gone.
void SaveDocuments(TkrWebBrowser *browser, std::function<void(const QList<SavedDocument> &documents)> done);

// The folder the copies are saved below.
QString SavedDocumentsFolder();

}  // namespace ondrel
