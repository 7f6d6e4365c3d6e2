// Dropped data as other programs hand it over: the input split into the formats a drop carries,
// read by every reader of the drop targets; an address read back is never empty.

#include "FuzzSupport.h"
#include "common/DropData.h"

#include <QGuiApplication>
#include <QMimeData>

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Dropped HTML is read through the text document, which wants the application's fonts.
    static int argc = 1;
    static char program[] = "fuzz_dropdata";
    static char *argv[] = {program, nullptr};
    static QGuiApplication *app = QCoreApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
    static const QString formats[] = {
        DropFormat::UriList, DropFormat::MozUrl, DropFormat::NetscapeUrl,        QStringLiteral("text/plain"),
        DropFormat::Html,    DropFormat::Url,    DropFormat::FileGroupDescriptor};
    const QByteArray bytes = fuzz::bytesOf(data, size);
    QMimeData mime;
    // Each part up to a 0x1E byte goes to the next format.
    const QList<QByteArray> parts = bytes.split('\x1e');
    for (qsizetype i = 0; i < parts.size() && i < qsizetype(std::size(formats)); ++i) mime.setData(formats[i], parts[i]);

    QString url, title, text;
    QStringList files;
    if (ReadDropURL(mime, url, title)) fuzz::require(!url.isEmpty() && !title.isEmpty(), "a read address has a title");
    if (ReadDropFiles(mime, files))
        for (const QString &file : files) fuzz::require(!file.isEmpty(), "a dropped file has a name");
    ReadDropText(mime, text);
    ReadDropHTML(mime, text);
    DroppedPlainText(mime);
    HasDropURL(mime);
    HasDropFiles(mime);
    const QString name = DropLinkFileName(QString::fromUtf8(bytes));
    fuzz::require(name.endsWith(QLatin1String(".url")) && !name.contains(QLatin1Char('/')), "a link file name has no folder");
    return 0;
}
