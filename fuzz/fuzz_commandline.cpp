// Command-line texts as a second start hands them over: splitting and the "-new" handling.

#include "FuzzSupport.h"
#include "app/CommandLine.h"
#include "platform/TextDecoding.h"

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = decodeUtf8Exactly(fuzz::bytesOf(data, size));
    QStringList arguments;
    const int count = CommandLine::SplitCommandLine(text, arguments);
    fuzz::require(count == arguments.size(), "the count is the list's size");
    for (const QString &argument : arguments)
        fuzz::require(!argument.isEmpty() && argument.size() <= CommandLine::kMaxArgumentLength, "arguments are bounded");
    CommandLine::NewInstanceRequested(text);
    fuzz::require(!CommandLine::CommandLineWithoutNew(text).contains(QStringLiteral(" -new "), Qt::CaseInsensitive),
                  "no \" -new \" is left");
    // The arguments, quoted again as this process's own command line, split into themselves.
    QStringList again;
    CommandLine::SplitCommandLine(CommandLine::rawCommandLine(QStringList{QStringLiteral("ondrel")} + arguments), again);
    fuzz::require(again == arguments, "a raw command line splits into its arguments");
    return 0;
}
