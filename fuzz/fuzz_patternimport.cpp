// A URL list file imported into the content filter: every line that becomes a pattern is
// non-empty, trimmed, in lower case and new.

#include "FuzzSupport.h"
#include "options/PatternImport.h"

#include <QSet>

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QStringList existing{QStringLiteral("*/ads/*"), QStringLiteral("Tracker.Test/*")};
    const QStringList added = ImportedPatterns(bytes, existing);
    QSet<QString> seen;
    for (const QString &pattern : added) {
        if (pattern.isEmpty() || pattern != pattern.trimmed() || pattern != pattern.toLower() || existing.contains(pattern) ||
            seen.contains(pattern))
            __builtin_trap();
        seen.insert(pattern);
    }
    return 0;
}
