// Profile ("ini") files, Internet shortcuts (.url) and desktop links (.desktop): the parser on
// the bytes, and the readers that take the same bytes as a file.

#include "FuzzSupport.h"
#include "app/CommandLineItems.h"
#include "nav/UrlFunctions.h"
#include "platform/IniFile.h"

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const IniFile ini = IniFile::parse(bytes);
    for (const QString &section :
         {QStringLiteral("InternetShortcut"), QStringLiteral("Desktop Entry"), QStringLiteral("Group")}) {
        const QList<IniFile::Entry> entries = ini.entries(section);
        fuzz::require(ini.hasSection(section) || entries.isEmpty(), "entries belong to a section");
        // The first entry of a name is the one a look-up finds.
        if (!entries.isEmpty())
            fuzz::require(ini.value(section, entries.first().first) == entries.first().second, "first match wins");
    }

    ReadInternetShortcut(fuzz::scratchFile(QStringLiteral("input.url"), bytes));
    ReadDesktopLink(fuzz::scratchFile(QStringLiteral("input.desktop"), bytes));
    return 0;
}
