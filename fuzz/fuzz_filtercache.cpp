// The converted filter lists kept on disk: any bytes, as the cache file and as its lists alone
// (past the checksum, which a damaged file rarely passes but a crafted one can), are refused or
// read into lists that answer requests and write themselves back whole.

#include "FuzzSupport.h"
#include "filter/CompiledFilter.h"
#include "filter/FilterListCache.h"

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    FilterListCache::FromBytes(bytes, QByteArray());
    const auto lists = CompiledFilterLists::deserialize(bytes);
    if (!lists) return 0;
    for (const char *url : {"https://ads.test/banner/x.png", "http://a.b.test/track?id=1", "https://t.test/", "x"}) {
        const QString text = QString::fromLatin1(url);
        lists->match(RuleContext(text, ResourceKind::Script, u"news.test"));
        lists->match(RuleContext(text, ResourceKind::Image, u"t.test"));
    }
    fuzz::require(CompiledFilterLists::deserialize(lists->serialize()) != nullptr, "what was read is written back whole");
    return 0;
}
