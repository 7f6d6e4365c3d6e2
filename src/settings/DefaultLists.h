#pragma once

#include "settings/TkrSettings.h"

#include <QList>
#include <QStringList>

namespace ondrel::DefaultLists {

// 44 general content-filter patterns (8 of them "$" exceptions), lower case.
QStringList filterPatterns();
// 29 more patterns for users whose locale is Chinese (PRC).
QStringList chineseFilterPatterns();
bool isChinesePrc(const QLocale &locale);
// The 41 translation entries: caption with URL template, "-" as a separator.
QList<NamedText> translationEntries();

}  // namespace ondrel::DefaultLists
