#pragma once

#include <QString>
#include <QStringList>

namespace ondrel {

class CommandRegistry;

// The icon theme used where the desktop's own theme has no picture (or there is no desktop).
inline constexpr const char *kFallbackIconTheme = "Tango";

// Makes the fallback theme known to the icon loader; the desktop's theme keeps priority.
void UseFallbackIconTheme();

// The freedesktop icon names tried, in order, for a command; empty for a command without a picture.
QStringList CommandIconNames(const QString &command);

// Gives every registered command that has a natural picture its theme icon (commands that
// already carry an icon keep it).
void ApplyCommandIcons(const CommandRegistry &registry);

}  // namespace ondrel
