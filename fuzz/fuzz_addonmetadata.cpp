// Add-on scripts: the metadata block's reader on any text.

#include "FuzzSupport.h"
#include "plugins/AddOns.h"

using namespace ondrel;

// Reads the input as UTF-8 and checks each field of an accepted add-on; any failed check aborts,
// so libFuzzer keeps the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    const std::optional<TkrAddonInfo> info = ParseAddOn(text, QStringLiteral("/add-ons/fuzzed.js"));
    // Text that gives no add-on passes with nothing to check.
    if (!info) return 0;
    fuzz::require(!info->name.isEmpty() && !info->name.contains(u'\n'), "a named add-on on one line");
    // The 38 characters are the two braces plus 36 between them.
    fuzz::require(info->classId.size() == 38 && info->classId.startsWith(u'{'), "a class identifier in braces");
    fuzz::require(!info->matches.isEmpty() && info->matches.size() <= kMaxAddOnMatches, "bounded match patterns");
    for (const QString &match : info->matches) {
        fuzz::require(IsMatchPattern(match), "only match patterns");
        fuzz::require(!match.contains(u'\n') && !match.contains(u'\r'), "a pattern adds no metadata lines");
    }
    return 0;
}
