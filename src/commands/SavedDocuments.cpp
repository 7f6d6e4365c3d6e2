/*
 * Collects a page's documents and gives each one a local file. A script runs in the page's
 * isolated world and returns the address and markup of the top document and of every frame it can
 * reach, depth first. saveAll then maps each document to its own local file, or writes a copy of
 * it into one new folder below SavedDocumentsFolder. That folder is made only when the first copy
 * is needed.
 */
#include "SavedDocuments.h"

#include "host/ZTWebBrowser.h"
#include "nav/UrlFunctions.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

namespace ondrel {

namespace {

// Walks the page's window and every frame it can reach; a frame of another origin throws and
// is left out with what lies below it.
const QString kDocumentsScript = QStringLiteral(R"((function () {
  var out = [];
  function walk(w) {
    var d;
    try { d = w.document; if (!d || !d.documentElement) return; } catch (e) { return; }
    var doctype = d.doctype ? new XMLSerializer().serializeToString(d.doctype) + '\n' : '';
    out.push({url: d.URL, html: doctype + d.documentElement.outerHTML});
    for (var i = 0; i < w.frames.length; i++) walk(w.frames[i]);
  }
  walk(window);
  return out;
})())");

bool isSavable(const QUrl &url) {
    const QString scheme = url.scheme();
    // Documents with any other scheme are never given a file.
    return scheme == u"http" || scheme == u"https" || scheme == u"file";
}

// A file name for a copy of the document: the address's own name when it has a plain one.
QString copyName(const QUrl &url, QSet<QString> &taken) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    QString base = url.fileName().replace(unsafe, QStringLiteral("_"));
    if (base.isEmpty() || base.startsWith(QLatin1Char('.'))) base = QStringLiteral("page");
    // The name is cut to 100 characters before an ending is added, so ".html" is never cut off.
    base = base.left(100);
    if (!base.endsWith(QLatin1String(".html")) && !base.endsWith(QLatin1String(".htm"))) base += QStringLiteral(".html");
    QString name = base;
    for (int n = 1; taken.contains(name); ++n) name = QStringLiteral("%1-%2").arg(n).arg(base);
    taken.insert(name);
    return name;
}

QList<SavedDocument> saveAll(const QVariantList &documents) {
    QList<SavedDocument> saved;
    std::optional<QTemporaryDir> folder;
    QSet<QString> taken;
    for (const QVariant &item : documents) {
        const QVariantMap document = item.toMap();
        const QUrl url(document.value(QStringLiteral("url")).toString());
        if (!isSavable(url)) continue;
        // A document read from a local file is given that file, and nothing is copied for it.
        if (const UrlResult local = URLToLocalFile(url.toString()); local.ok) {
            saved.append({url.toString(), local.value});
            continue;
        }
        if (url.isLocalFile()) continue;  // a file that has gone
        if (!folder) {
            QDir().mkpath(SavedDocumentsFolder());
            folder.emplace(SavedDocumentsFolder() + QStringLiteral("/XXXXXX"));
            folder->setAutoRemove(false);  // the editor or the mail program reads it later
            // A folder that cannot be made empties the whole answer, including the local documents
            // found before it.
            if (!folder->isValid()) return {};
        }
        const QString path = folder->filePath(copyName(url, taken));
        // A copy that cannot be written is left out, while the other documents are kept.
        if (WriteWholeFile(path, document.value(QStringLiteral("html")).toString().toUtf8()))
            saved.append({url.toString(), path});
    }
    return saved;
}

}  // namespace

QString SavedDocumentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/ondrel/pages");
}

void SaveDocuments(TkrWebBrowser *browser, std::function<void(const QList<SavedDocument> &)> done) {
    if (!browser || !browser->HasDocument() || !isSavable(QUrl(browser->LocationURL()))) {
        done({});
        return;
    }
    browser->Engine()->RunIsolatedScript(
        kDocumentsScript, [page = QPointer<TkrWebBrowser>(browser), done = std::move(done)](const QVariant &result) {
            // The QPointer drops the answer if the page was deleted before the script replied.
            // Without a document, or with an address that cannot be saved, done gets an empty list
            // at once, before SaveDocuments returns.
            if (page) done(saveAll(result.toList()));
        });
}

}  // namespace ondrel
