#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ondrel {

class LanguageFile;
class MessageTable;

// The folder of the language files, ending in "/": "Languages" beside the program, or for an
// installed program its data folder (share/ondrel/Languages beside the program's bin folder).
// Created when neither exists.
QString LanguageFolder();

// The "*.ini" files of the folder as full paths: "english.ini" (any letter case) first, the
// others by name.
QStringList ListLanguageFiles(const QString &folder);

// Whether the file stands for the built-in English texts ("english.ini", any letter case).
bool IsBuiltInLanguageFile(const QString &path);

// The name of a language in menus: its "Info"/"Language" value, else the file name without
// its extension.
QString LanguageDisplayName(const QString &path);

// A caption as a plain label: without "...", without an accelerator note such as "(&S)" and
// without "&".
QString StripCaption(const QString &caption);

// The side panel's search page for a language: the language's "SearchHtmlFile" in the folder,
// else "english.htm" there, else the vendor's page when that file does not exist.
QString SidePanelPageForLanguage(const QString &languagePath, const QString &folder, const QString &vendorPage);

// Replaces the message texts from the section "Consts", key by key in the table's order; a key
// missing from the file keeps the text in effect.
void LoadMessageTexts(const LanguageFile &file, MessageTable &table);

// The user's locale as a Windows-style locale identifier (primary language in the low 10 bits,
// sub-language above), from the environment as the desktop sets it (LANGUAGE for messages, else
// LC_ALL, LC_MESSAGES, LANG); 0 when it names no language.
quint32 LocaleIdFromEnvironment();
// The identifier of a locale name such as "de_AT.UTF-8" or "pt_BR"; 0 when unknown.
quint32 LocaleIdFor(const QString &localeName);

struct LanguageIds {
    int primary = -1;
    int sub = -1;
};
LanguageIds LanguageIdsOf(const LanguageFile &file);

// The row to preselect among languages in list order: the first whose identifiers equal the
// locale exactly, else the last whose primary language matches, else 0.
int PreselectedLanguage(const QList<LanguageIds> &languages, quint32 localeId);

// The locale name ("de", "pt_BR") of a language's identifiers; empty when unknown.
QString LocaleNameFor(LanguageIds ids);

// Qt's own texts (standard dialogs, edit menus, child-window menus, the engine's page menu) in
// the language of the file, from Qt's translation catalogs when the system has them; English
// otherwise. Returns the locale name in effect.
QString ApplyQtTranslations(const LanguageFile &file);

}  // namespace ondrel
