#pragma once

#include <QStringView>

namespace ondrel {

// The whole text must match the whole pattern: "?" matches any one character, "*" any run of
// characters (none included); every other character matches only itself, exactly as to case.
bool WildcardMatch(QStringView pattern, QStringView text);

}  // namespace ondrel
