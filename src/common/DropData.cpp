/*
 * Fills drag data with an address or with files in several formats at once, and reads drops back
 * by trying formats from most to least exact. The writers share DropLinkFileName and the UTF-16
 * helper, so the program's own formats and the browsers' formats carry the same address and shown
 * title. The readers cut text at the first zero and trim it before judging it empty.
 */
#include "DropData.h"

#include <QMimeData>
#include <QTextDocumentFragment>
#include <QUrl>

namespace ondrel {

namespace {

QString utf16Text(const QByteArray &bytes) {
    // Two bytes make one character, in host order; an odd last byte is dropped because size()/2
    // rounds down.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
}

// The inverse of utf16Text: the raw UTF-16 units, two bytes each, with no terminating zero.
QByteArray utf16Bytes(const QString &text) { return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2); }

// Text up to its first zero, as programs that write C strings leave it.
QString untilZero(QString text) {
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0) text.truncate(zero);
    return text;
}

// "address\ntitle" as the browsers' own formats carry a link.
bool splitLink(const QString &text, QString &url, QString &title) {
    const QStringList lines = untilZero(text).split(QLatin1Char('\n'));
    url = lines.value(0).trimmed();
    title = lines.value(1).trimmed();
    return !url.isEmpty();
}

// A web (or other program's) address of a list, not a local file nor a comment line.
bool isAddress(const QUrl &url) { return url.isValid() && !url.isLocalFile() && !url.scheme().isEmpty(); }

}  // namespace

QString DropLinkFileName(const QString &text) {
    struct Prefix {
        const char *start;
        int keep;
    };
    static const Prefix prefixes[] = {{"http://", 128}, {"ftp://", 127}, {"mailto:", 128}, {"file:", 126}};
    QString name = text;
    for (const Prefix &prefix : prefixes) {
        const QLatin1String start(prefix.start);
        if (name.startsWith(start, Qt::CaseInsensitive)) {
            name = name.mid(start.size(), prefix.keep);
            break;
        }
    }
    if (name.isEmpty()) name = QStringLiteral("untitled");
    static const QString blanked = QStringLiteral("\\:?*<>,|'\"");
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == QLatin1Char('/')) {
            name.truncate(i);
            break;
        }
        if (blanked.contains(name[i])) name[i] = QLatin1Char(' ');
    }
    return name + QStringLiteral(".url");
}

void SetUrlDragData(QMimeData &data, const QString &url, const QString &title) {
    const QString shown = title.isEmpty() ? url : title;
    data.setUrls({QUrl(url)});
    data.setText(url);
    // The same address and shown title go to both browser formats, UTF-16 for x-moz-url and UTF-8
    // for _NETSCAPE_URL.
    data.setData(DropFormat::MozUrl, utf16Bytes(url + QLatin1Char('\n') + shown));
    data.setData(DropFormat::NetscapeUrl, (url + QLatin1Char('\n') + shown).toUtf8());
    data.setData(DropFormat::Url, url.toUtf8());
    data.setData(DropFormat::FileGroupDescriptor, DropLinkFileName(shown).toUtf8());
    data.setData(DropFormat::PreferredEffect, "link");
}

void SetShortcutDragData(QMimeData &data, const QString &path, const QString &url, const QString &title) {
    // The file entry is written first, and the link formats and text are added on top only when
    // there is an address; without one the drag is a plain file copy.
    SetFileDragData(data, {path}, false);
    if (url.isEmpty()) return;
    const QString shown = title.isEmpty() ? url : title;
    data.setText(url);
    data.setData(DropFormat::MozUrl, utf16Bytes(url + QLatin1Char('\n') + shown));
    data.setData(DropFormat::NetscapeUrl, (url + QLatin1Char('\n') + shown).toUtf8());
    data.setData(DropFormat::Url, url.toUtf8());
    data.setData(DropFormat::FileGroupDescriptor, DropLinkFileName(shown).toUtf8());
}

void SetFileDragData(QMimeData &data, const QStringList &paths, bool move) {
    QList<QUrl> urls;
    QByteArray gnome = move ? "cut" : "copy";
    for (const QString &path : paths) {
        urls << QUrl::fromLocalFile(path);
        gnome += '\n' + urls.last().toEncoded();
    }
    data.setUrls(urls);
    data.setData(DropFormat::GnomeCopiedFiles, gnome);
    data.setData(DropFormat::KdeCutSelection, move ? "1" : "0");
    data.setData(DropFormat::PreferredEffect, move ? "move" : "copy");
}

bool HasDropText(const QMimeData &data) { return data.hasText(); }

bool HasDropFiles(const QMimeData &data) {
    for (const QUrl &url : data.urls())
        if (url.isLocalFile()) return true;
    return false;
}

bool HasDropURL(const QMimeData &data) {
    if (data.hasFormat(DropFormat::Url) || data.hasFormat(DropFormat::MozUrl) || data.hasFormat(DropFormat::NetscapeUrl))
        return true;
    for (const QUrl &url : data.urls())
        if (isAddress(url)) return true;
    return false;
}

bool HasDropHTML(const QMimeData &data) { return data.hasHtml(); }

bool ReadDropText(const QMimeData &data, QString &text) {
    text = untilZero(data.text());
    return !text.isEmpty();
}

bool ReadDropHTML(const QMimeData &data, QString &html) {
    html = untilZero(data.html());
    return !html.isEmpty();
}

bool ReadDropFiles(const QMimeData &data, QStringList &files) {
    files.clear();
    for (const QUrl &url : data.urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) files << url.toLocalFile();
    return !files.isEmpty();
}

bool ReadDropURL(const QMimeData &data, QString &url, QString &title) {
    url.clear();
    title.clear();
    if (data.hasFormat(DropFormat::Url)) {
        // Only a name that is present gives a title: "Example.url" gives "Example", and any other
        // name is used whole.
        url = untilZero(QString::fromUtf8(data.data(DropFormat::Url))).trimmed();
        const QString name = untilZero(QString::fromUtf8(data.data(DropFormat::FileGroupDescriptor)));
        if (name.endsWith(QLatin1String(".url"), Qt::CaseInsensitive)) title = name.chopped(4);
        else if (!name.isEmpty()) title = name;
    }
    // Each later format is tried only while no address has been found, and splitLink then replaces
    // any title taken above.
    if (url.isEmpty() && data.hasFormat(DropFormat::MozUrl)) splitLink(utf16Text(data.data(DropFormat::MozUrl)), url, title);
    if (url.isEmpty() && data.hasFormat(DropFormat::NetscapeUrl))
        splitLink(QString::fromUtf8(data.data(DropFormat::NetscapeUrl)), url, title);
    if (url.isEmpty()) {
        for (const QUrl &link : data.urls())
            if (isAddress(link)) {
                url = link.toString();
                break;
            }
    }
    // Text is the last resort, unless it only names the dropped files.
    if (url.isEmpty() && !HasDropFiles(data)) url = untilZero(data.text()).trimmed();
    // An address found without a title serves as its own title, so a true result always comes with
    // text to show.
    if (title.isEmpty()) title = url;
    return !url.isEmpty();
}

QString DroppedPlainText(const QMimeData &data) {
    QString text;
    if (ReadDropText(data, text)) return text;
    QString html;
    // HTML is used only when there is no usable text, and its markup is dropped by rendering it as
    // a fragment.
    if (ReadDropHTML(data, html)) return QTextDocumentFragment::fromHtml(html).toPlainText();
    return {};
}

}  // namespace ondrel
