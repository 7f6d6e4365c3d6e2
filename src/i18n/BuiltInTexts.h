#pragma once

#include "LanguageFile.h"

#include <QString>

namespace ondrel {

// The built-in English texts of every window and message: the language file "english.ini"
// compiled into the program. Windows take their first texts from it; a language file replaces them.
const LanguageFile &BuiltInLanguage();

// The built-in text of a component (its name in the window's section), or an empty text.
QString BuiltInText(const QString &section, const QString &name);

}  // namespace ondrel
