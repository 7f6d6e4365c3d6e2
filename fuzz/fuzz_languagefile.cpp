// Language files: the reader on any bytes, its look-ups, the "Info" profile-string reading and
// the loading of message texts into a table.

#include "FuzzSupport.h"
#include "i18n/LanguageFile.h"
#include "i18n/Languages.h"
#include "i18n/Messages.h"

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const LanguageFile file = LanguageFile::parse(bytes);
    for (const QString &section : file.sectionNames()) {
        fuzz::require(file.hasSection(section), "a listed section is found");
        const QList<LanguageFile::Line> lines = file.lines(section);
        fuzz::require(lines.size() == file.names(section).size(), "names and lines agree");
        // The first line of a name in the first section of that name is the one a look-up finds.
        if (!lines.isEmpty() && !lines.first().name.isEmpty())
            fuzz::require(file.value(section, lines.first().name, QStringLiteral("\x01")) == lines.first().value,
                          "first match wins");
    }
    fuzz::require(file.infoValue(QStringLiteral("Language")).size() < 2048, "profile values fit the buffer");
    file.infoNumber(QStringLiteral("PrimaryLanguageID"));
    MessageTable table;
    LoadMessageTexts(file, table);
    LanguageFile::load(fuzz::scratchFile(QStringLiteral("input.ini"), bytes));
    StripCaption(file.value(QStringLiteral("FrmMain"), QStringLiteral("actFile_Exit")));
    return 0;
}
