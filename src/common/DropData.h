#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace ondrel {

// What is dragged between Ondrel, its windows and other programs, and how drops are read.
// Addresses go out in the formats browsers and file managers read (text/uri-list,
// text/x-moz-url: address and title in UTF-16, _NETSCAPE_URL: address and title in UTF-8,
// plain text), files as file: addresses with the desktops' copy-or-move hints, and both also
// in the program's own formats so that another Ondrel window reads the title back exactly.
namespace DropFormat {
inline const QString UriList = QStringLiteral("text/uri-list");
inline const QString MozUrl = QStringLiteral("text/x-moz-url");
inline const QString NetscapeUrl = QStringLiteral("_NETSCAPE_URL");
inline const QString Html = QStringLiteral("text/html");
// The program's own: the address, and the link file name it would be saved under.
inline const QString Url = QStringLiteral("application/x-ondrel-uniformresourcelocator");
inline const QString FileGroupDescriptor = QStringLiteral("application/x-ondrel-filegroupdescriptor");
// The effect the source prefers: "copy", "move" or "link".
inline const QString PreferredEffect = QStringLiteral("application/x-ondrel-preferred-dropeffect");
inline const QString GnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");
inline const QString KdeCutSelection = QStringLiteral("application/x-kde-cutselection");
}  // namespace DropFormat

// The file name a dragged address is given: the part after "http://", "ftp://", "mailto:" or
// "file:" (at most 128, 127, 128 or 126 characters), cut before the first "/", with
// \ : ? * < > , | ' " as blanks, "untitled" when nothing is left, and ".url" appended.
QString DropLinkFileName(const QString &text);

// Fills the data of a dragged address.
void SetUrlDragData(QMimeData &data, const QString &url, const QString &title);
// Fills the data of dragged files; a move is marked for the desktops' file managers.
void SetFileDragData(QMimeData &data, const QStringList &paths, bool move);
// A shortcut file dragged: file managers copy the file, browsers and Ondrel windows read the
// address it points at with its title (the browsers' link formats take it before the file).
void SetShortcutDragData(QMimeData &data, const QString &path, const QString &url, const QString &title);

bool HasDropText(const QMimeData &data);
bool HasDropFiles(const QMimeData &data);
bool HasDropURL(const QMimeData &data);
bool HasDropHTML(const QMimeData &data);
// The dropped text; false when there is none.
bool ReadDropText(const QMimeData &data, QString &text);
// The dropped HTML as it came; false when there is none.
bool ReadDropHTML(const QMimeData &data, QString &html);
// The dropped local files in order; false when there are none.
bool ReadDropFiles(const QMimeData &data, QStringList &files);
// The dropped address and its title (the address when no format names one): the program's own
// formats first, then the browsers', then the first address of the list that is not a local
// file, then the text. False when no address was found.
bool ReadDropURL(const QMimeData &data, QString &url, QString &title);
// What a text box takes of a drop: the text, or the text of dropped HTML.
QString DroppedPlainText(const QMimeData &data);

}  // namespace ondrel
