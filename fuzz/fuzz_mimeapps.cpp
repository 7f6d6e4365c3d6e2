// The user's choices of applications (mimeapps.list): any file read, an entry taken out of a
// type's choices is gone from them afterwards, another put first is first, and the other types'
// choices stay as they were.

#include "FuzzSupport.h"
#include "desktop/MimeAppsList.h"

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString type = QStringLiteral("text/html");
    const QString entry = QStringLiteral("ondrel.desktop");
    const QStringList others = MimeAppsList(bytes).Defaults(QStringLiteral("image/png"));

    MimeAppsList removed(bytes);
    removed.ReplaceDefault(type, entry);
    fuzz::require(!removed.Defaults(type).contains(entry), "the entry is taken out");
    fuzz::require(removed.Defaults(QStringLiteral("image/png")) == others, "other types stay");

    MimeAppsList replaced(bytes);
    replaced.ReplaceDefault(type, entry, QStringLiteral("previous.desktop"));
    fuzz::require(replaced.Defaults(type).value(0) == QLatin1String("previous.desktop"), "the replacement comes first");
    fuzz::require(!replaced.Defaults(type).contains(entry), "the entry is taken out");
    return 0;
}
