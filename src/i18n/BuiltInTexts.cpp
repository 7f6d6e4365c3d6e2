/*
 * Parses the English language file from the program's resources once, on first call, and answers
 * look-ups from it; an unreadable resource gives empty texts.
 */
#include "BuiltInTexts.h"

#include <QFile>

namespace ondrel {

const LanguageFile &BuiltInLanguage() {
    static const LanguageFile builtIn = [] {
        QFile file(QStringLiteral(":/ondrel/i18n/english.ini"));
        return file.open(QIODevice::ReadOnly) ? LanguageFile::parse(file.readAll()) : LanguageFile();
    }();
    return builtIn;
}

QString BuiltInText(const QString &section, const QString &name) { return BuiltInLanguage().value(section, name); }

}  // namespace ondrel
