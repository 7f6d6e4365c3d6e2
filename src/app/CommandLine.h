#pragma once

#include <QString>
#include <QStringList>

namespace ondrel::CommandLine {

constexpr int kMaxArgumentLength = 4096;

// The raw command line of this process as one text: the program path and the arguments,
// each put in double quotes when it holds a blank or control character (or is empty), with a
// blank after the last argument.
QString rawCommandLine(const QStringList &arguments);
// True when " -new " (any letter case) stands after the first character, or there are no arguments.
bool NewInstanceRequested(const QString &raw);
// Every " -new " (any letter case) replaced by one blank.
QString CommandLineWithoutNew(const QString &raw);
// Appends the arguments after the program path to list; returns the list's count.
int SplitCommandLine(const QString &text, QStringList &list);

}  // namespace ondrel::CommandLine
