#pragma once

#include "common/RichUrl.h"

#include <QList>
#include <QString>

namespace ondrel {

// Group files: the XML form (root "XMLURL" holding one "urlItem" per page) and the older plain
// form (a "Group" section of title=address lines).
namespace GroupFile {

// "<?xml version="1.0"?><XMLURL>" + text + "</XMLURL>"
QString wrapSession(const QString &pageStates);
bool isPlainGroupFile(const QString &path);
// The pages of a group file in either form; nothing when it cannot be read or parsed.
QList<TRichURLList> readGroupFile(const QString &path);
// The pages of a document in the XML form, each carrying only its page state.
QList<TRichURLList> readGroupDocument(const QString &xml);
// The page-state texts of a group file, each followed by CR LF.
QString groupItemsText(const QString &path);
// One plain "title=address" entry as a page state (the locked mark is dropped).
QString plainEntryToPageState(const QString &line);
// Whether a readable group file holds no page it could open (damaged or empty).
bool isUnreadable(const QString &path);
// The document of a group holding these page states (each one "urlItem" element), as written
// to a file; empty when the text does not make a well-formed group.
QByteArray groupDocument(const QString &pageStates);
// Writes a group of these page states atomically: a failed write leaves the old file as it was.
bool writeGroupFile(const QString &path, const QString &pageStates);

}  // namespace GroupFile
}  // namespace ondrel
