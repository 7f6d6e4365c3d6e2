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

// How deep keys may nest below the root in a file, far beyond any real settings tree.
inline constexpr int kMaxKeyDepth = 512;

// The key with its values and all sub-keys. Strings holding line breaks or NULs are written
// as hex(1) so that the file reads back exactly. A branch that cannot be written (nested too
// deeply, or a sub-key whose name cannot be told apart from its parent) is left out and
// *error says why; the file then holds the rest.
QByteArray exportKey(const RegistryHive &hive, const QString &key, QString *error = nullptr);
// Writes nothing when the export is incomplete.
bool exportKeyToFile(const RegistryHive &hive, const QString &key, const QString &filePath, QString *error = nullptr);

struct ImportResult {
    bool ok = false;
    QString error;  // with the line number, when the text could not be read
    int keysWritten = 0;
    int valuesWritten = 0;
};

// Reads UTF-16LE (with BOM), UTF-8 or plain text; "REGEDIT4" files too. Applies everything
// in one step, or nothing when the text cannot be read. Only the byte-order mark at the very
// start is taken as the encoding's mark: every character after it is content.
ImportResult importText(RegistryHive &hive, const QByteArray &bytes);
ImportResult importFile(RegistryHive &hive, const QString &filePath);

}  // namespace RegistryFile
}  // namespace ondrel
