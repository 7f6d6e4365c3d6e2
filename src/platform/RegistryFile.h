#pragma once

#include <QByteArray>
#include <QString>

namespace ondrel {

class RegistryHive;

// Export and import of keys in the registry-file text format
// ("Windows Registry Editor Version 5.00", UTF-16LE with a byte-order mark, CRLF lines).
namespace RegistryFile {

// The name of the hive's root in export files.
inline constexpr const char *kRootName = "HKEY_CURRENT_USER";

// The key with its values and all sub-keys. Strings holding line breaks or NULs are written
// as hex(1) so that the file reads back exactly.
QByteArray exportKey(const RegistryHive &hive, const QString &key);
bool exportKeyToFile(const RegistryHive &hive, const QString &key, const QString &filePath, QString *error = nullptr);

struct ImportResult {
    bool ok = false;
    QString error;  // with the line number, when the text could not be read
    int keysWritten = 0;
    int valuesWritten = 0;
};

// Reads UTF-16LE (with BOM), UTF-8 or plain text; "REGEDIT4" files too. Applies everything
// in one step, or nothing when the text cannot be read.
ImportResult importText(RegistryHive &hive, const QByteArray &bytes);
ImportResult importFile(RegistryHive &hive, const QString &filePath);

}  // namespace RegistryFile
}  // namespace ondrel
