// Desktop entries and mime associations as the editors, mail and news programs are found from
// them, and command lines as a person writes them: no start ever keeps a file placeholder, and
// every start begins with its program.

#include "FuzzSupport.h"
#include "commands/DesktopEntries.h"

#include <QFileInfo>

using namespace ondrel;

namespace {

void checkStarts(const DesktopProgram &program) {
    const QStringList files{QStringLiteral("/tmp/a.html"), QStringLiteral("/tmp/b.html")};
    const QList<QStringList> starts = program.Starts(files);
    fuzz::require(!starts.isEmpty(), "files always give a start");
    for (const QStringList &start : starts) {
        fuzz::require(start.value(0) == program.program, "a start begins with its program");
        for (const char *placeholder : {"%f", "%F", "%u", "%U", "%1"})
            fuzz::require(!start.mid(1).contains(QLatin1String(placeholder)), "no placeholder is left in a start");
    }
    fuzz::require(program.StartAlone().value(0) == program.program, "a start without files begins with its program");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString entry = fuzz::scratchFile(QStringLiteral("editor.desktop"), bytes);
    fuzz::scratchFile(QStringLiteral("mimeapps.list"), bytes);
    const QString folder = QFileInfo(entry).absolutePath();
    if (const auto program = ReadDesktopEntry(entry)) checkStarts(*program);
    for (const DesktopProgram &editor : HtmlEditors({folder})) checkStarts(editor);
    if (const auto handler = DefaultHandler(QStringLiteral("x-scheme-handler/mailto"), {folder})) checkStarts(*handler);
    if (const auto program = ProgramFromCommand(QString::fromUtf8(bytes.left(4096)))) checkStarts(*program);
    return 0;
}
