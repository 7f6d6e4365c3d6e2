// Plug-in description files and script plug-in files: the description reader on any bytes in a
// folder with files of its own, and the script text's language and code.

#include "FuzzSupport.h"
#include "plugins/PluginDescription.h"
#include "plugins/PluginSettingsFile.h"

#include <QFileInfo>

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    // A scratch file a.js holding x is written first, so the folder handed to the reader is a real
    // one with a file in it.
    const QString folder = QFileInfo(fuzz::scratchFile(QStringLiteral("a.js"), "x")).path();
    const TPluginInfo info = PluginInfoFromBytes(bytes, folder);
    fuzz::require(info.menu.size() <= kMaxPluginMenuEntries, "drop-down entries are bounded");
    fuzz::require(info.buttonText.size() < 2048 && info.exec.size() < 2048, "profile values fit the buffer");
    fuzz::require(info.hotIcon.isEmpty() == info.icon.isEmpty(), "a hot icon only with an icon");
    for (const PluginMenuEntry &entry : info.menu) {
        if (entry.separator) continue;
        // Separator entries name no file and are skipped; every other entry must resolve through
        // PathInside to a non-empty path under the folder the reader recorded.
        const QString path = PathInside(info.folder, entry.file);
        fuzz::require(!path.isEmpty() && path.startsWith(info.folder), "entries name files of the plug-in's folder");
    }
    const QString exec = PathInside(info.folder, info.exec);
    // An empty result passes here, unlike for menu entries; any other result must lie under the
    // plug-in's folder.
    fuzz::require(exec.isEmpty() || exec.startsWith(info.folder), "the file to run lies in the plug-in's folder");
    // The same bytes are also read as a script plug-in's text, under the identifier ID_0.
    const PluginScript script = PluginScriptFromText(QString::fromUtf8(bytes), QStringLiteral("ID_0"));
    fuzz::require(!script.language.contains(u'>'), "no '>' in the language");
    const QString name = PluginSettingsFile::SafeName(QString::fromUtf8(bytes));
    fuzz::require(!name.contains(u'/') && !name.contains(u'\\') && name.size() <= 240, "a safe name names no other folder");
    // The result is not checked; the call runs on the whole input with a value taken from its
    // first 64 bytes.
    PluginSettingsFile::WithValue(bytes, QStringLiteral("Section"), QStringLiteral("key"), QString::fromUtf8(bytes.left(64)));
    return 0;
}
