/*
 * Edits the desktop's XBEL recently-used file through GLib's bookmark-file API. ForgetProgram
 * loads it, runs forgetIn over each URI, and writes it back only when an entry changed; the
 * deleters return each GLib allocation to its own free function.
 */
#include "RecentlyUsed.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <glib.h>

#include <memory>

namespace ondrel::RecentlyUsed {

namespace {

struct BookmarkFileFree {
    void operator()(GBookmarkFile *file) const { g_bookmark_file_free(file); }
};
struct StrvFree {
    void operator()(gchar **list) const { g_strfreev(list); }
};
using BookmarkFile = std::unique_ptr<GBookmarkFile, BookmarkFileFree>;
using Strv = std::unique_ptr<gchar *[], StrvFree>;

bool sameProgram(const char *name, const QByteArray &program) { return g_ascii_strcasecmp(name, program.constData()) == 0; }

// Takes the program from one entry; true when the entry had it.
bool forgetIn(GBookmarkFile *file, const char *uri, const QByteArray &program) {
    gsize count = 0;
    // GLib returns a newly allocated copy of the names, freed by Strv, so removing them from the
    // file does not disturb this loop.
    const Strv applications(g_bookmark_file_get_applications(file, uri, &count, nullptr));
    if (!applications) return false;
    bool had = false;
    gsize others = 0;
    for (gsize i = 0; i < count; ++i) {
        if (!sameProgram(applications[i], program)) {
            ++others;
            continue;
        }
        had = true;
        g_bookmark_file_remove_application(file, uri, applications[i], nullptr);
    }
    // An entry added by this program and one other keeps the other's name and stays; one whose
    // only name was this program is removed whole.
    if (had && others == 0) g_bookmark_file_remove_item(file, uri, nullptr);
    return had;
}

}  // namespace

QString DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/recently-used.xbel");
}

bool ForgetProgram(const QString &filePath, const QString &program) {
    if (!QFileInfo::exists(filePath)) return true;
    const QByteArray path = QFile::encodeName(filePath);
    const QByteArray name = program.toUtf8();
    BookmarkFile file(g_bookmark_file_new());
    GError *error = nullptr;
    // A file that exists but does not parse is left untouched and reported as false.
    if (!g_bookmark_file_load_from_file(file.get(), path.constData(), &error)) {
        g_clear_error(&error);
        return false;
    }
    gsize count = 0;
    const Strv uris(g_bookmark_file_get_uris(file.get(), &count));
    bool changed = false;
    // forgetIn is called first, so the || never skips an entry once changed is already true.
    for (gsize i = 0; i < count; ++i) changed = forgetIn(file.get(), uris[i], name) || changed;
    if (!changed) return true;
    const bool written = g_bookmark_file_to_file(file.get(), path.constData(), &error);
    g_clear_error(&error);
    return written;
}

}  // namespace ondrel::RecentlyUsed
