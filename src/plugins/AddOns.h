#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondrel {

// An add-on: a script file with a metadata block that pages run when the person enables it.
//   // ==Add-on==
//   // @name     Link Targets
//   // @id       {6F1C2A4E-8B3D-4E5F-9A7C-1D2E3F4A5B6C}
//   // @match    *://*/*
//   // @run-at   document-end
//   // ==/Add-on==
struct TkrAddonInfo {
    QString classId;  // in braces, upper case: the enabled list's value name
    QString name;
    QString description;
    QString file;  // the script's path: the add-on's "server file"
    QStringList matches;
    enum RunAt { DocumentStart, DocumentEnd, DocumentIdle };
    RunAt runAt = DocumentEnd;
    QString source;  // the whole script
};

inline constexpr qint64 kMaxAddOnBytes = 4 << 20;
inline constexpr int kMaxAddOnMatches = 64;

// The add-on in a script's text, or nothing when the text has no metadata block with a name.
// Without "@id" the class identifier is derived from the file's name; without "@match" the
// add-on runs on web pages ("*://*/*"). Patterns that are not match patterns are left out.
std::optional<TkrAddonInfo> ParseAddOn(const QString &text, const QString &fileName);
// Whether a text is a match pattern: "<all_urls>" or scheme "://" host path, with "*" only as
// the scheme, the whole host or its first label, and anywhere in the path.
bool IsMatchPattern(const QString &pattern);

// The add-on folders: the program's own ("Add-ons" beside it or in its installed data folder)
// and the user's ($XDG_DATA_HOME/ondrel/Add-ons, created when absent).
QStringList AddOnDirectories();
// The add-ons of the folders' ".js" files, by name; a later folder's add-on replaces an
// earlier one of the same class identifier.
QList<TkrAddonInfo> ListAddOns(const QStringList &directories);

}  // namespace ondrel
