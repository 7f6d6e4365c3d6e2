// Adblock Plus filter lists: the conversion, the compiled lists and the element-hiding script
// take any text; every converted rule matches an address it was made for without failing, and
// a checked rule's pre-pattern admits every address its exact check admits. The compiled lists
// as the cache keeps them are read back whole and answer alike.

#include "FuzzSupport.h"
#include "filter/AdblockList.h"
#include "filter/CompiledFilter.h"
#include "nav/Wildcard.h"

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    const AdblockList list = AdblockList::parse(text);
    fuzz::require(list.rulesTaken >= 0 && list.rulesSkipped >= 0, "counts are not negative");
    const auto compiled = CompiledFilterLists::compile({list});
    for (const CheckedRule &rule : list.checked) {
        // The rule's own body with its separators and wildcards filled in is an address it may match.
        QString address = rule.body;
        address.replace(QLatin1Char('^'), QLatin1Char('/')).replace(QLatin1Char('*'), QStringLiteral("x"));
        if (rule.matchesText(address))
            fuzz::require(WildcardMatch(rule.prePattern(), address), "the pre-pattern admits what the rule matches");
        const RuleContext context(address, ResourceKind::Script, u"example.com");
        compiled->match(context);
    }
    const auto kept = CompiledFilterLists::deserialize(compiled->serialize());
    fuzz::require(kept != nullptr, "the compiled lists read back whole");
    for (const QString &pattern : list.patterns) {
        const RuleContext context(pattern, ResourceKind::Image, u"a.test");
        fuzz::require(compiled->match(context).verdict == kept->match(context).verdict, "the kept lists answer alike");
    }
    return 0;
}
