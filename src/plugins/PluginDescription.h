#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ondrel {

// How a plug-in's button runs it.
enum class PluginKind { None = 0, Script = 1, Program = 2, Component = 3 };

// One entry of a plug-in button's drop-down menu: a separator, or a file of the plug-in's
// folder with its caption and icon.
struct PluginMenuEntry {
    bool separator = false;
    QString caption;
    QString file;  // relative to the plug-in's folder
    QString icon;  // a path, or empty
    bool operator==(const PluginMenuEntry &) const = default;
};

// What a plug-in's description file ("plugin.ini") says, with its rules applied: files taken
// from the plug-in's own folder, missing entries and icons left out.
struct TPluginInfo {
    QString descriptionPath;
    QString folder;  // with a trailing "/"
    QString folderName;
    QString type;  // every plug-in is a button
    PluginKind kind = PluginKind::None;
    QString exec;  // the file to run, relative to the folder
    QString buttonText;
    QString toolTip;
    QString hotIcon;
    QString icon;
    QString classId;
    QList<PluginMenuEntry> menu;
    QString runId;
};

inline constexpr char kPluginDescriptionFile[] = "plugin.ini";
// The most drop-down entries a description may ask for.
inline constexpr int kMaxPluginMenuEntries = 256;

// Reads the description of the plug-in in folder (no trailing "/"); a folder without one
// gives a button with empty values.
TPluginInfo ReadPluginInfo(const QString &folder);
// The same from the description's bytes; files are looked for in folder.
TPluginInfo PluginInfoFromBytes(const QByteArray &description, const QString &folder);

// The plug-in folders in a plug-in directory: every immediate subfolder, by name.
QStringList PluginFolders(const QString &directory);
// The plug-ins of several directories, later directories winning on equal folder names
// (letter case ignored); ordered by folder name.
QStringList MergedPluginFolders(const QStringList &directories);

// A new run identifier: "ID_" and 32 hexadecimal digits from a cryptographic random source.
QString NewRunIdentifier();

// A path relative to a folder (either kind of delimiter) that stays inside it; empty when it
// is empty, absolute or leaves the folder.
QString PathInside(const QString &folder, const QString &relative);

// A script plug-in's file turned into the code to run and its script language, with the run
// identifier put in where the code asks for it.
struct PluginScript {
    QString language;
    QString code;
};
PluginScript PluginScriptFromText(const QString &text, const QString &runId);

// The parameter text a program plug-in is started with.
QString ProgramPluginParameters(quintptr windowHandle, const QString &pageAddress);

}  // namespace ondrel
