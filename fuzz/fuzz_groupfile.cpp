// Group files in both forms, read from a file and as a document; the page states of an XML
// group, wrapped again, read back as the same pages.

#include "FuzzSupport.h"
#include "favorites/GroupFile.h"
#include "platform/IniFile.h"

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString path = fuzz::scratchFile(QStringLiteral("input.KRGrp"), bytes);
    const QList<TRichURLList> items = GroupFile::readGroupFile(path);
    const QString text = GroupFile::groupItemsText(path);
    GroupFile::readGroupDocument(decodeLocalText(bytes));

    if (!GroupFile::isPlainGroupFile(path)) {
        fuzz::require(GroupFile::readGroupDocument(GroupFile::wrapSession(text)) == items,
                      "the page states of an XML group read back as the same pages");
    }
    return 0;
}
