// Page-state documents: what reads, written again, reads back the same.

#include "FuzzSupport.h"
#include "host/PageState.h"
#include "platform/TextDecoding.h"

using namespace ondrel;

// The bytes are decoded with decodeUtf8Exactly and read; input that does not read as a page state
// ends the run without any check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto parsed = ReadPageState(decodeUtf8Exactly(fuzz::bytesOf(data, size)));
    if (!parsed) return 0;
    // Only the current, back and forward pages are carried into the new document, so those three
    // are all the round trip compares.
    PageStateDocument document;
    document.current = parsed->current;
    document.back = parsed->back;
    document.forward = parsed->forward;
    const auto again = ReadPageState(WritePageState(document));
    fuzz::require(again.has_value(), "a written page state reads");
    fuzz::require(again->current == parsed->current && again->back == parsed->back && again->forward == parsed->forward,
                  "a written page state reads back the same pages");
    return 0;
}
