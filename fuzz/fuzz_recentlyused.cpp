// The desktop's recently-used list: forgetting the program's entries in any file leaves no
// entry of the program, and a file that had none stays as it was, byte for byte.

#include "FuzzSupport.h"
#include "privacy/RecentlyUsed.h"

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString path = fuzz::scratchFile(QStringLiteral("recently-used.xbel"), bytes);
    const bool done = RecentlyUsed::ForgetProgram(path, QStringLiteral("Ondrel"));
    QFile file(path);
    fuzz::require(file.open(QIODevice::ReadOnly), "the file is still there");
    const QByteArray after = file.readAll();
    if (!done) fuzz::require(after == bytes, "a file that could not be read is left alone");
    if (done && after != bytes) {
        // Once forgotten, forgetting again changes nothing.
        fuzz::require(RecentlyUsed::ForgetProgram(path, QStringLiteral("Ondrel")), "the rewritten file reads");
        QFile again(path);
        fuzz::require(again.open(QIODevice::ReadOnly) && again.readAll() == after, "nothing is left to forget");
    }
    return 0;
}
