// Adblock Plus lists: what becomes a pattern, a checked rule or a hiding rule, what is skipped,
// how checked rules match, and the real EasyList and EasyPrivacy converted and asked.

#include "filter/AdblockList.h"
#include "filter/CompiledFilter.h"
#include "filter/ContentFilter.h"
#include "i18n/Messages.h"
#include "settings/TkrSettings.h"
#include "support/PublishedFilterLists.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <cstring>
#include <memory>

using namespace ondrel;

Q_DECLARE_METATYPE(ondrel::ResourceKind)

namespace {

using test::readPublishedList;

// What one line became, in a few words.
QString converted(const QString &line) {
    // The header line is put first so the single line is parsed as part of a list. Each bucket the
    // line filled adds one part in a fixed order: patterns, checked, hiding, sites without hiding,
    // sites without generic hiding, skip reason. Patterns and site lists are joined with spaces,
    // but only the first checked rule, hiding rule and skip reason are shown. A line that fills
    // nothing, such as a comment, gives the empty string.
    const AdblockList list = AdblockList::parse(QStringLiteral("[Adblock Plus 2.0]\n") + line);
    QStringList parts;
    if (!list.patterns.isEmpty()) parts << QStringLiteral("patterns ") + list.patterns.join(QLatin1Char(' '));
    if (!list.checked.empty()) parts << QStringLiteral("checked ") + list.checked.front().prePattern();
    if (!list.hiding.empty()) parts << QStringLiteral("hiding ") + list.hiding.front().selector;
    if (!list.hidingOffSites.isEmpty()) parts << QStringLiteral("no hiding on ") + list.hidingOffSites.join(QLatin1Char(' '));
    if (!list.genericOffSites.isEmpty())
        parts << QStringLiteral("no generic hiding on ") + list.genericOffSites.join(QLatin1Char(' '));
    // skippedBy maps a reason key to a count. Only its first key is shown, since one line can be
    // skipped for at most one reason here.
    if (!list.skippedBy.isEmpty()) parts << QStringLiteral("skipped: ") + list.skippedBy.firstKey();
    return parts.join(QStringLiteral("; "));
}

}  // namespace

class AdblockListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void conversion_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("result");
        QTest::newRow("host") << "||ads.example.com^"
                              << "patterns ads.example.com/* *.ads.example.com/*";
        QTest::newRow("host and path") << "||Ads.Example.com/banner/"
                                       << "patterns ads.example.com/banner/* *.ads.example.com/banner/*";
        QTest::newRow("plain path") << "/banner/ads/*"
                                    << "patterns */banner/ads/*";
        // Unlike the row above, a line that begins and ends with a slash is taken as a regular
        // expression and skipped; the trailing * above keeps that line a plain path.
        QTest::newRow("slashes make a regular expression") << "/banner/ads/"
                                                           << "skipped: regular expression";
        QTest::newRow("address start and end") << "|https://cdn.example.org/ad.js|"
                                               << "patterns cdn.example.org/ad.js";
        QTest::newRow("exception") << "@@||good.example.com^"
                                   << "patterns $good.example.com/* $*.good.example.com/*";
        QTest::newRow("every kind is no option") << "-ad-banner.$all"
                                                 << "patterns *-ad-banner.*";
        // A ^ separator inside the path cannot be written as a plain pattern, so the rule becomes
        // a checked rule. So do a literal ?, a third-party option and the kind and site options in
        // the next rows.
        QTest::newRow("separator in the path") << "||example.com/ads^"
                                               << "checked *example.com/ads*";
        QTest::newRow("literal question mark") << "/ads.php?zone="
                                               << "checked */ads.php?zone=*";
        QTest::newRow("third party") << "||tracker.example^$third-party"
                                     << "checked *tracker.example*";
        QTest::newRow("kinds and sites") << "||cdn.example/ad.js$script,domain=news.example|~blog.news.example"
                                         << "checked *cdn.example/ad.js*";
        // Exceptions with generichide or elemhide give no patterns. They only name the host whose
        // hiding is turned off.
        QTest::newRow("page without generic hiding") << "@@||shop.example^$generichide"
                                                     << "no generic hiding on shop.example";
        QTest::newRow("page without hiding") << "@@||shop.example^$elemhide"
                                             << "no hiding on shop.example";
        QTest::newRow("generic hiding") << "##.ad-box"
                                        << "hiding .ad-box";
        QTest::newRow("site hiding keeps case") << "example.com,~sub.example.com##div[id=\"Sponsor\"]"
                                                << "hiding div[id=\"Sponsor\"]";
        QTest::newRow("regular expression") << "/ad[0-9]+\\.js/"
                                            << "skipped: regular expression";
        QTest::newRow("pop-up rule") << "||pop.example^$popup"
                                     << "skipped: pop-up rule";
        QTest::newRow("whole page rule") << "||page.example^$document"
                                         << "skipped: whole-page rule";
        QTest::newRow("unknown option") << "||x.example^$csp=script-src 'none'"
                                        << "skipped: option csp";
        QTest::newRow("match case") << "/Ads/$match-case"
                                    << "skipped: option match-case";
        // Options with no address part would match every request, so the line is skipped rather
        // than turned into a catch-all pattern.
        QTest::newRow("every address") << "$script,third-party"
                                       << "skipped: rule that matches every address";
        QTest::newRow("extended hiding") << "example.com#?#div:-abp-has(.ad)"
                                         << "skipped: extended or script hiding rule";
        QTest::newRow("scriptlet") << "example.com##+js(set, x, 1)"
                                   << "skipped: extended or script hiding rule";
        QTest::newRow("procedural selector") << "example.com##div:has-text(Sponsored)"
                                             << "skipped: selector this engine cannot apply";
        QTest::newRow("style injection") << "##div{color:red}"
                                         << "skipped: selector that could break the style sheet";
        QTest::newRow("comment injection") << "##a/*"
                                           << "skipped: selector that could break the style sheet";
        // Only web addresses are taken; a socket scheme is skipped.
        QTest::newRow("other scheme") << "|ws://socket.example"
                                      << "skipped: address of another scheme";
        QTest::newRow("comment") << "! ||not.a.rule^"
                                 << "";
    }
    void conversion() {
        QFETCH(QString, line);
        QFETCH(QString, result);
        // Runs once for each row of conversion_data.
        QCOMPARE(converted(line), result);
    }

    // The reasons a report shows come from the language in use; an option keeps its name.
    void skipReasonsAreTranslated() {
        // The installed table replaces the default wording of the two keys given. The option
        // text's %1 receives the option name, which is why "csp" appears untranslated.
        MessageTable messages;
        InstallMessageTable(&messages);
        messages.setTexts(
            {{"CKR_FilterSkipPopup", QStringLiteral("Popup-Regel")}, {"CKR_FilterSkipOption", QStringLiteral("Option %1")}});
        // Both lines are skipped for different reasons, so skippedBy must hold two keys. The list
        // needs no header line for skips to be counted.
        const AdblockList list = AdblockList::parse(u"||pop.example^$popup\n||x.example^$csp=none\n");
        QCOMPARE(list.skippedBy.size(), 2);
        QStringList shown;
        // Map order follows the keys, not the input, so the texts are sorted before they are
        // compared.
        for (auto it = list.skippedBy.cbegin(); it != list.skippedBy.cend(); ++it) shown << skipReasonText(it.key());
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral("Option csp"), QStringLiteral("Popup-Regel")}));
        // After reset, the last key, which is the pop-up reason, shows its default wording again.
        messages.reset();
        QCOMPARE(skipReasonText(list.skippedBy.lastKey()), QStringLiteral("pop-up rule"));
        // A reason with no table entry is shown as it stands.
        QCOMPARE(skipReasonText(QStringLiteral("a reason of its own")), QStringLiteral("a reason of its own"));
    }

    // Each row gives a rule, a request address, the host of the page making the request, the
    // resource kind, and whether the request must be blocked.
    void checkedRulesMatchExactly_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("page");
        QTest::addColumn<ResourceKind>("kind");
        QTest::addColumn<bool>("matches");
        const auto image = ResourceKind::Image;
        // ^ matches a separator such as ? or the end of the address, but never a letter, as "adsx"
        // shows.
        QTest::newRow("separator: query") << "||example.com/ads^"
                                          << "https://www.example.com/ads?x=1"
                                          << "a.test" << image << true;
        QTest::newRow("separator: end") << "||example.com/ads^"
                                        << "https://example.com/ads"
                                        << "a.test" << image << true;
        QTest::newRow("separator: not a letter") << "||example.com/ads^"
                                                 << "https://example.com/adsx"
                                                 << "a.test" << image << false;
        // || anchors at a host label boundary. So "notexample.com" misses, and so does the rule's
        // text when it appears only in the query of another host.
        QTest::newRow("host anchor: other host") << "||example.com/ads^"
                                                 << "https://notexample.com/ads/"
                                                 << "a.test" << image << false;
        QTest::newRow("host anchor: in the query") << "||example.com/ads^"
                                                   << "https://evil.test/?u=www.example.com/ads/"
                                                   << "a.test" << image << false;
        QTest::newRow("third party: other site") << "||tracker.example^$third-party"
                                                 << "https://cdn.tracker.example/t.js"
                                                 << "news.test" << ResourceKind::Script << true;
        QTest::newRow("third party: same site") << "||tracker.example^$third-party"
                                                << "https://cdn.tracker.example/t.js"
                                                << "www.tracker.example" << ResourceKind::Script << false;
        QTest::newRow("kind and site") << "||cdn.example/ad.js$script,domain=news.example|~blog.news.example"
                                       << "http://cdn.example/ad.js"
                                       << "www.news.example" << ResourceKind::Script << true;
        QTest::newRow("kind: other kind") << "||cdn.example/ad.js$script,domain=news.example"
                                          << "http://cdn.example/ad.js"
                                          << "www.news.example" << image << false;
        // The ~ entry removes a subdomain from the included site. The exclusion wins even though
        // blog.news.example lies within news.example.
        QTest::newRow("site: excluded") << "||cdn.example/ad.js$script,domain=news.example|~blog.news.example"
                                        << "http://cdn.example/ad.js"
                                        << "blog.news.example" << ResourceKind::Script << false;
        QTest::newRow("site: elsewhere") << "||cdn.example/ad.js$script,domain=news.example"
                                         << "http://cdn.example/ad.js"
                                         << "other.test" << ResourceKind::Script << false;
        QTest::newRow("literal question mark") << "/ads.php?zone="
                                               << "https://x.test/ads.php?zone=1"
                                               << "x.test" << image << true;
        QTest::newRow("literal question mark: other char") << "/ads.php?zone="
                                                           << "https://x.test/ads.phpxzone=1"
                                                           << "x.test" << image << false;
        // A request of kind Document, the page itself, is never blocked by a checked rule, even
        // when the address matches.
        QTest::newRow("never the page itself") << "/ads.php?zone="
                                               << "https://x.test/ads.php?zone=1"
                                               << "x.test" << ResourceKind::Document << false;
    }
    void checkedRulesMatchExactly() {
        QFETCH(QString, rule);
        QFETCH(QString, url);
        QFETCH(QString, page);
        QFETCH(ResourceKind, kind);
        QFETCH(bool, matches);
        // Each row's rule must yield exactly one checked rule; otherwise the test stops before
        // matching.
        const AdblockList list = AdblockList::parse(rule);
        QCOMPARE(list.checked.size(), std::size_t(1));
        const auto compiled = CompiledFilterLists::compile({list});
        // The address is turned into the matcher's own text form first. The context then carries
        // that text, the kind and the page host.
        const QString text = ContentFilterMatcher::filterText(url);
        const RuleContext context(text, kind, page);
        // Only Blocked counts as a match; an Excepted or passing verdict counts as no match.
        QCOMPARE(compiled->match(context).verdict == CompiledFilterLists::Verdict::Blocked, matches);
    }

    void suffixListDecidesTheSite() {
        // co.uk is a public suffix, so the site keeps one label more than it: a.b.example.co.uk
        // belongs to example.co.uk.
        QCOMPARE(registrableDomain(QStringLiteral("a.b.example.co.uk")), QStringLiteral("example.co.uk"));
        QCOMPARE(registrableDomain(QStringLiteral("www.example.com")), QStringLiteral("example.com"));
        QVERIFY(hostWithin(u"a.example.com", u"example.com"));
        // Containment needs a whole label: badexample.com ends with the text "example.com" but is
        // not within it.
        QVERIFY(!hostWithin(u"badexample.com", u"example.com"));
    }

    void headerGivesTitleAndRefresh() {
        // Title and expiry come from "!" comment lines in the header, and the rule line after them
        // still counts as a rule.
        const AdblockList list = AdblockList::parse(u"[Adblock Plus 2.0]\n! Title: Mine\n! Expires: 12 hours\n||a.test^\n");
        QCOMPARE(list.title, QStringLiteral("Mine"));
        QCOMPARE(list.expiresHours, 12);
        QVERIFY(list.looksLikeList);
        // A page that is not a list, such as an error page, is told apart by looksLikeList, not by
        // a parse failure.
        QVERIFY(!AdblockList::parse(u"<html><body>Not found</body></html>").looksLikeList);
    }

    // The refresh interval is cut to the longest one allowed, whatever the number's size.
    void expiryIsCutToTheLongestInterval_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("hours");
        // The limit is read from the class, so these rows follow it if it changes.
        const int longest = AdblockList::kLongestExpiresHours;
        // Days are multiplied by 24: 4 days gives 96 hours.
        QTest::newRow("days") << QStringLiteral("4 days") << 96;
        QTest::newRow("hours") << QStringLiteral("12 hours") << 12;
        QTest::newRow("just under the limit") << QStringLiteral("29 days") << 29 * 24;
        // 1101909361 × 24 is about 26.4 billion, past the int range. The expected value is the
        // cap, not a wrapped number.
        QTest::newRow("days times 24 past int") << QStringLiteral("1101909361 days") << longest;
        QTest::newRow("largest int days") << QStringLiteral("2147483647 days") << longest;
        QTest::newRow("largest int hours") << QStringLiteral("2147483647 h") << longest;
        QTest::newRow("more digits than any integer") << QStringLiteral("99999999999999999999999999999999 days") << longest;
        // Both zero and text with no number leave expiresHours at 0.
        QTest::newRow("zero") << QStringLiteral("0 days") << 0;
        QTest::newRow("no number") << QStringLiteral("soon") << 0;
    }
    void expiryIsCutToTheLongestInterval() {
        QFETCH(QString, value);
        QFETCH(int, hours);
        const AdblockList list =
            AdblockList::parse(QStringLiteral("[Adblock Plus 2.0]\n! Title: x\n! Expires: %1\n||ads.example.com^\n").arg(value));
        QCOMPARE(list.expiresHours, hours);
        // Exactly one rule is taken however the expiry reads, so the header lines never count as
        // rules.
        QCOMPARE(list.rulesTaken, 1);
    }

    // The Debian package's current lists: most rules are taken, every skip has a reason, a
    // known advertising server is blocked and a listed exception lets its address through.
    void easyListAndEasyPrivacy() {
        const QString easyList = readPublishedList(QStringLiteral("easylist.txt"));
        const QString easyPrivacy = readPublishedList(QStringLiteral("easyprivacy.txt"));
        // An empty text means the list file could not be read; the message names the script that
        // installs it.
        QVERIFY2(!easyList.isEmpty() && !easyPrivacy.isEmpty(), "scripts/install-deps.sh installs the test lists");
        const AdblockList list = AdblockList::parse(easyList);
        const AdblockList privacy = AdblockList::parse(easyPrivacy);
        QCOMPARE(list.title, QStringLiteral("EasyList"));
        QVERIFY(list.expiresHours > 0);
        QVERIFY(list.rulesTaken > 50000);
        // Taken rules must outnumber skipped ones more than ten to one.
        QVERIFY(list.rulesTaken > 10 * list.rulesSkipped);
        int reasons = 0;
        // The counts across all reasons must add up to rulesSkipped, so every skipped rule was
        // filed under a reason.
        for (int count : list.skippedBy) reasons += count;
        QCOMPARE(reasons, list.rulesSkipped);
        QVERIFY(list.hiding.size() > 10000);
        QVERIFY(privacy.patterns.size() > 40000);

        test::TempHive hive;
        TkrSettings &settings = hive.settings();
        // A pattern of the user's own is saved in the temporary settings given to the filter. The
        // fourth check below expects it to block alongside the list rules.
        settings.SaveFilterPatterns({QStringLiteral("*/my-own-ad/*")});
        ContentFilter filter(settings);
        filter.setLists(CompiledFilterLists::compile({list, privacy}));
        // Every request comes from the page news.test, with kind Image unless another kind is
        // given.
        const auto verdict = [&](const QString &url, ResourceKind kind = ResourceKind::Image) {
            return filter.decide(url, QStringLiteral("news.test"), kind).verdict;
        };
        // These checks cover, in order: a blocking host rule, a blocking path rule, a list
        // exception that lets a path through, the user's pattern, an unlisted image, and the same
        // listed host fetched as the page itself, which passes.
        QCOMPARE(verdict(QStringLiteral("https://ib.adnxs.com/ut/v3")), ContentFilter::Verdict::Blocked);
        QCOMPARE(verdict(QStringLiteral("https://example.test/ads/banners/top.gif")), ContentFilter::Verdict::Blocked);
        QCOMPARE(verdict(QStringLiteral("https://discretemath.org/ads/banners/top.gif")), ContentFilter::Verdict::Excepted);
        QCOMPARE(verdict(QStringLiteral("https://example.test/my-own-ad/x.png")), ContentFilter::Verdict::Blocked);
        QCOMPARE(verdict(QStringLiteral("https://www.debian.org/Pics/openlogo-50.png")), ContentFilter::Verdict::Pass);
        QCOMPARE(verdict(QStringLiteral("https://ib.adnxs.com/ut/v3"), ResourceKind::Document), ContentFilter::Verdict::Pass);
    }

    // The lists as the cache keeps them answer every request exactly as the lists compiled from
    // the texts: the same verdict and the same blocking entry, on addresses made from the lists'
    // own rules and near misses, with the element-hiding script unchanged.
    void compiledListsReadBackAnswerAlike() {
        const AdblockList list = AdblockList::parse(readPublishedList(QStringLiteral("easylist.txt")));
        const AdblockList privacy = AdblockList::parse(readPublishedList(QStringLiteral("easyprivacy.txt")));
        QVERIFY(!list.patterns.isEmpty() && !privacy.patterns.isEmpty());
        const auto compiled = CompiledFilterLists::compile({list, privacy});
        // The compiled lists go through serialize and back; a failed read gives a value that tests
        // false.
        const auto read = CompiledFilterLists::deserialize(compiled->serialize());
        QVERIFY(read);
        QCOMPARE(read->patternCount(), compiled->patternCount());
        QCOMPARE(read->checkedCount(), compiled->checkedCount());
        QCOMPARE(read->hidingScript(), compiled->hidingScript());
        QStringList urls;
        // The fixed seed makes every run build the same addresses.
        QRandomGenerator random(11);
        for (const AdblockList *source : {&list, &privacy}) {
            for (int i = 0; i < 400; ++i) {
                QString pattern = source->patterns.at(random.bounded(int(source->patterns.size())));
                if (pattern.startsWith(u'$')) pattern.remove(0, 1);
                pattern.replace(QLatin1Char('*'), QStringLiteral("ab")).replace(QLatin1Char('?'), QStringLiteral("x"));
                if (i % 3 == 1) pattern.insert(pattern.size() / 2, QLatin1Char('q'));
                urls << QStringLiteral("https://") + pattern;
            }
            // Every 37th checked rule's body is turned into an address, with ^ written as / so
            // that the separator is met.
            for (std::size_t i = 0; i < source->checked.size(); i += 37)
                urls << QStringLiteral("https://") + QString(source->checked[i].body).replace(QLatin1Char('^'), QLatin1Char('/'));
        }
        int blocked = 0;
        for (const QString &url : std::as_const(urls)) {
            const QString text = ContentFilterMatcher::filterText(url);
            // Each address is asked as both a script and an image, so kind options are exercised.
            for (ResourceKind kind : {ResourceKind::Script, ResourceKind::Image}) {
                const RuleContext context(text, kind, u"news.test");
                const auto before = compiled->match(context);
                const auto after = read->match(context);
                QCOMPARE(after.verdict, before.verdict);
                // The matching pattern must agree too, not just the verdict, so both forms report
                // the same blocking entry.
                QCOMPARE(after.pattern.toString(), before.pattern.toString());
                blocked += before.verdict == CompiledFilterLists::Verdict::Blocked;
            }
        }
        // blocked counts two checks per address, so this asks that more than a quarter of all
        // checks block.
        QVERIFY(blocked > urls.size() / 2);
    }

    // Kept bytes cut short, with a byte changed or with a count that runs past their end are no
    // lists: nothing is read past the end and nothing half-read is used.
    void damagedCompiledListsAreRefused() {
        // The small list has host patterns, a path pattern, an exception, a checked third-party
        // rule and a hiding rule, so the stored bytes hold each section.
        const auto compiled = CompiledFilterLists::compile({AdblockList::parse(
            u"[Adblock Plus 2.0]\n||ads.test^\n/banner/*\n@@||ads.test/ok^\n||t.test^$third-party\n##.ad\n")});
        const QByteArray bytes = compiled->serialize();
        QVERIFY(CompiledFilterLists::deserialize(bytes));
        // Every proper prefix of the bytes, including the empty one, must be refused.
        for (qsizetype cut = 0; cut < bytes.size(); ++cut) QVERIFY(!CompiledFilterLists::deserialize(bytes.left(cut)));
        // A single extra byte after the end is refused as well.
        QVERIFY(!CompiledFilterLists::deserialize(bytes + QByteArray(1, '\0')));
        // Every count and length word set to its largest value, one at a time: refused, or read
        // whole and still answering (some words, like a rule's resource kinds, hold any value).
        for (qsizetype at = 0; at + 8 <= bytes.size(); at += 8) {
            // Each copy damages one 8-byte word. Any copy that is accepted must still answer a
            // lookup; its verdict is not checked.
            QByteArray damaged = bytes;
            std::memset(damaged.data() + at, 0xff, 8);
            if (const auto read = CompiledFilterLists::deserialize(damaged))
                read->matchUrl(QStringLiteral("https://ads.test/banner/x.png"));
        }
    }

    // The imported patterns follow the list rule exactly: the index agrees with walking the
    // joined list over addresses made from the list itself and near misses.
    void importedPatternsFollowTheListRule() {
        const AdblockList list = AdblockList::parse(readPublishedList(QStringLiteral("easylist.txt")));
        QVERIFY(!list.patterns.isEmpty());
        // The index and the linear scan get the same sorted, duplicate-free list, so any
        // difference comes from the index alone.
        const QStringList sorted = ContentFilterMatcher::sortedUnique(list.patterns);
        ContentFilterMatcher matcher;
        matcher.setPatterns(sorted);
        // The fixed seed makes the addresses repeat from run to run.
        QRandomGenerator random(7);
        for (int i = 0; i < 300; ++i) {
            QString pattern = sorted.at(random.bounded(int(sorted.size())));
            if (pattern.startsWith(u'$')) pattern.remove(0, 1);
            // Patterns become addresses as in the read-back test: * becomes "ab", ? becomes "x".
            QString url =
                QStringLiteral("https://") +
                QString(pattern).replace(QLatin1Char('*'), QStringLiteral("ab")).replace(QLatin1Char('?'), QStringLiteral("x"));
            if (i % 3 == 1) url.insert(url.size() / 2, QLatin1Char('q'));  // a near miss
            const auto indexed = matcher.match(url);
            const auto scanned = ContentFilterMatcher::matchByScan(sorted, url);
            // The blocked flag, the exception flag and the pattern that decided must all agree.
            QCOMPARE(indexed.blocked, scanned.blocked);
            QCOMPARE(indexed.exception, scanned.exception);
            QCOMPARE(indexed.pattern, scanned.pattern);
        }
    }

    void hidingScriptCarriesSitesAndExceptions() {
        const AdblockList list = AdblockList::parse(
            u"##.ad-box\nshop.test##.promo\nshop.test#@#.ad-box\n~free.test##.banner\n@@||quiet.test^$elemhide\n");
        const QString script = BuildHidingScript({list});
        // A generic selector becomes a style rule hiding matches with display:none!important.
        QVERIFY(script.contains(QStringLiteral(".ad-box{display:none!important}")));
        // Site rules sit in a map keyed by host, whose value is that host's style text.
        QVERIFY(script.contains(QStringLiteral("\"shop.test\":\".promo{display:none!important}\\n\"")));
        // A host with all hiding turned off maps to 1.
        QVERIFY(script.contains(QStringLiteral("\"quiet.test\":1")));
        // A list with no hiding rules gives an empty script, so nothing needs to be added to
        // pages.
        QVERIFY(BuildHidingScript({AdblockList::parse(u"||a.test^")}).isEmpty());
    }

    // Every document carries the script, so a list of any size gives one within the bounds:
    // the first rules are kept, the rest left out.
    void hidingScriptIsBoundedWhateverTheLists() {
        QString generic, sites;
        // The generic text is built to three times its limit, so cutting is certain.
        for (int i = 0; generic.size() < 3 * kMaxGenericHidingChars; ++i) generic += QStringLiteral("##.advert-%1\n").arg(i);
        for (int i = 0; sites.size() < 3 * kMaxSiteHidingChars; ++i)
            sites += QStringLiteral("site%1.test#@#.advert-%1\nshop%1.test##.promo-%1\n").arg(i);
        const QString script = BuildHidingScript({AdblockList::parse(generic), AdblockList::parse(sites)});
        // On failure the script's size is printed.
        QVERIFY2(script.size() < 2 * (kMaxGenericHidingChars + kMaxSiteHidingChars), qPrintable(QString::number(script.size())));
        // The first rules are kept, and rules far down the text are left out.
        QVERIFY(script.contains(QStringLiteral(".advert-0{display:none!important}")));
        QVERIFY(!script.contains(QStringLiteral(".advert-200000{")));
        // A site's exceptions appear as an array of selectors under its host, beside the style
        // text of its own hiding rules.
        QVERIFY(script.contains(QStringLiteral("\"site0.test\":[\".advert-0\"]")));
        QVERIFY(script.contains(QStringLiteral("\"shop0.test\":\".promo-0{display:none!important}\\n\"")));
        QVERIFY(!script.contains(QStringLiteral("\"shop150000.test\"")));
    }
};

ONDREL_TEST_MAIN(AdblockListTest)

#include "tst_adblock_list.moc"
