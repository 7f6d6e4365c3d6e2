#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ondrel {

// A plug-in's own settings files, named by its script: only plain files directly inside the
// plug-in's folder can be reached.
namespace PluginSettingsFile {

// The file argument made safe: cut to 240 characters; a character that could name another
// folder, a drive or a device becomes "_" (dropped at the start and after another "_").
QString SafeName(const QString &argument);
// The path of the file the argument names in folder when that file exists as a regular file
// of the folder itself (no link, "." or ".."); empty otherwise.
QString ExistingFile(const QString &folder, const QString &argument);

// The profile-string reader: the value of key in section, or the fallback.
QString Read(const QString &path, const QString &section, const QString &key, const QString &fallback);
// The profile-string writer: sets key in section (adding either when absent), keeping every
// other line as it was; the file is replaced whole. False when the names cannot be written or
// the file cannot.
bool Write(const QString &path, const QString &section, const QString &key, const QString &value);
// The same on a file's text: the new text, or nothing when the names cannot be written.
std::optional<QByteArray> WithValue(const QByteArray &text, const QString &section, const QString &key, const QString &value);

}  // namespace PluginSettingsFile

}  // namespace ondrel
