// Registry files: import into a hive in memory, export every key, and check that the export
// imports again into the same tree (its own export, byte for byte).

#include "FuzzSupport.h"
#include "platform/RegistryFile.h"
#include "platform/RegistryHive.h"

using namespace ondrel;

namespace {

QByteArray exportAll(const RegistryHive &hive) {
    QByteArray out;
    for (const QString &key : hive.subKeyNames(QString())) {
        QString error;
        out += RegistryFile::exportKey(hive, key, &error);
        fuzz::require(error.isEmpty(), "a tree that imported exports without an error");
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    RegistryHive hive{QString()};
    const RegistryFile::ImportResult result = RegistryFile::importText(hive, fuzz::bytesOf(data, size));
    if (!result.ok) {
        fuzz::require(!result.error.isEmpty(), "a refused import says why");
        fuzz::require(hive.subKeyNames(QString()).isEmpty(), "a refused import writes nothing");
        return 0;
    }
    const QByteArray first = exportAll(hive);

    RegistryHive copy{QString()};
    for (const QString &key : hive.subKeyNames(QString())) {
        const RegistryFile::ImportResult again = RegistryFile::importText(copy, RegistryFile::exportKey(hive, key));
        fuzz::require(again.ok, "an export imports again");
    }
    fuzz::require(exportAll(copy) == first, "the imported export exports the same bytes");
    return 0;
}
