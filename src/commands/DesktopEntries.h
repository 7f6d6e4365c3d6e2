#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondrel {

// A program that the desktop knows from its desktop entry (".desktop" file of type
// Application), or that the person named by a command line.
struct DesktopProgram {
    QString id;       // the entry's file name ("gedit.desktop"); empty for a command line
    QString name;     // shown to the person
    QString program;  // the program's path, found on PATH when the command names it alone
    // The arguments after the program; "%f" stands for one file, "%F" for all files at once,
    // "%u" and "%U" for addresses, as in a desktop entry's Exec line.
    QStringList arguments;
    QString icon;  // an icon name or path; may be empty

    // Whether one start takes every file ("%F" or "%U").
    bool TakesManyFiles() const;
    // The program and arguments of each start that opens these files (each a separate
    // argument: nothing passes through a shell). Without a file placeholder the files follow
    // the arguments.
    QList<QStringList> Starts(const QStringList &files) const;
    // The program and arguments of a start without files (placeholders dropped).
    QStringList StartAlone() const;
};

// The folders that hold desktop entries, most important first ($XDG_DATA_HOME, then
// $XDG_DATA_DIRS, each with "/applications").
QStringList ApplicationFolders();

// Reads a desktop entry; nothing for a file that is not an application entry, is hidden, or
// whose program does not exist.
std::optional<DesktopProgram> ReadDesktopEntry(const QString &path);

// The entry of that id in the folders, the first found.
std::optional<DesktopProgram> FindDesktopEntry(const QString &id, const QStringList &folders = ApplicationFolders());

// A command line as a person writes it ("\"/opt/editor/bin/ed\" \"%1\"", "gvim -f"): split by
// the shell's quoting rules without running a shell; "%1" stands for one file. Nothing when
// its program does not exist.
std::optional<DesktopProgram> ProgramFromCommand(const QString &command);

// The HTML editors: the program of $VISUAL, else of $EDITOR, first when they name one; then
// every application entry that opens "text/html" and is an editor (its categories name a text
// editor or web development) rather than a browser, each program once.
QList<DesktopProgram> HtmlEditors(const QStringList &folders = ApplicationFolders());

// The default program for a kind of address ("x-scheme-handler/mailto"), as the desktop's
// mime associations name it (the current desktop's "mimeapps.list", then the general one, of
// the configuration folders, then of the application folders); nothing when none is named or
// found.
std::optional<DesktopProgram> DefaultHandler(const QString &mimeType, const QStringList &folders = ApplicationFolders());

}  // namespace ondrel
