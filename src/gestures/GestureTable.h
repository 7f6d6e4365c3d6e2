#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ondrel {

struct TMouseNavigation;

// The twelve gesture commands, in the order their gesture texts are tried.
enum class GestureCommand {
    GoBack,
    GoForward,
    Stop,
    Refresh,
    CloseTab,
    NewBlankTab,
    DuplicateTab,
    ViewSource,
    PreviousTab,
    NextTab,
    LinkInForeground,
    LinkInBackground,
};

// Splits a text into items the comma-text way: commas and blanks separate items, double quotes
// group text that holds them ("" inside quotes is one quote).
QStringList SplitCommaText(const QString &text);

// Whether a gesture text ("RDL", or alternatives "DR,RLR") names the path. The whole text in
// upper case may equal the path; a text with a comma is split into items, and any item may
// equal the path without regard to case.
bool GestureMatches(const QString &setting, const QString &path);

// The first command, in table order, whose gesture text names the path.
std::optional<GestureCommand> FindGestureCommand(const TMouseNavigation &settings, const QString &path);

// The name of the main window's command a gesture runs; empty for the ones that are no plain
// command (closing the page, opening the link under the gesture).
QString GestureCommandName(GestureCommand command);

}  // namespace ondrel
