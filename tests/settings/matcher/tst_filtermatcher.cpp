// The content-filter matcher against the plain rule: generated lists and addresses, hand-picked
// cases, and the settings object's match on a real hive with the default list.

#include "nav/Wildcard.h"
#include "platform/RegistryHive.h"
#include "settings/DefaultLists.h"
#include "settings/FilterPatternIndex.h"
#include "settings/TkrSettings.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <random>

using namespace ondrel;

namespace {

// Lists and addresses built to stress the index: a small alphabet and shared words so that many
// patterns share literal runs, runs of every length around the key lengths, patterns without a
// three-character literal run, exceptions and entries sorting before "$", upper case and
// characters outside ASCII (one of them a surrogate pair).
class RandomFilterData {
public:
    // Seeds the Mersenne Twister, so each seed gives the same lists and addresses on every run
    // with the same library, and a failing row can be reproduced from its seed.
    explicit RandomFilterData(std::uint32_t seed) : m_random(seed) {}

    // Each pattern is drawn on its own, so the list may hold the same pattern more than once.
    QStringList patterns(int count) {
        QStringList list;
        for (int i = 0; i < count; ++i) list << pattern();
        return list;
    }

    // An address: mostly one a pattern matches (with its exception mark dropped), sometimes
    // altered by a character, sometimes random; in various schemes and cases, now and then
    // without "://".
    QString url(const QStringList &patterns) {
        // kind picks the shape of the address: 1 to 55 gives an exact instance of a listed
        // pattern, and 56 to 75 an instance altered by one character. 76 to 100, or any kind when
        // the list is empty, gives a random literal of up to 40 characters.
        QString text;
        const int kind = number(1, 100);
        if (kind <= 75 && !patterns.isEmpty()) {
            QString source = patterns.at(number(0, int(patterns.size()) - 1));
            // Drops the lead that pattern() puts on exception entries ('$', ' ', '!', '"' or '#',
            // every one sorting at or before '$'), so the address is aimed at what the exception's
            // body matches.
            if (!source.isEmpty() && source.at(0) <= QLatin1Char('$')) source.remove(0, 1);
            text = instantiate(source);
            if (kind > 55) alter(text);
        } else {
            text = literal(number(0, 40));
        }
        // Upper-casing happens before the scheme is added, so the scheme's own case is chosen
        // separately below.
        if (chance(30)) text = text.toUpper();
        static const char *const schemes[] = {"http://", "https://", "HTTPS://", "ftp://", "x://", "", "http:/"};
        // 85 in 100 addresses take one of the first five schemes, all of which contain "://". The
        // rest get "" or "http:/", which contain none.
        return QLatin1String(schemes[chance(85) ? number(0, 4) : number(5, 6)]) + text;
    }

private:
    // Both bounds are inclusive, so number(1, 100) <= percent holds with exactly the given percent
    // chance.
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(int percent) { return number(1, 100) <= percent; }

    // The alphabet repeats a, b and c to make shared runs likely. It holds 20 UTF-16 units, two of
    // them the halves of the emoji.
    QString character() {
        static const QString alphabet =
            QStringLiteral("aaabbbccd/./-01") + QChar(0xE9) + QChar(0x4E2D) + QStringLiteral("\U0001F600") + QStringLiteral("A");
        const qsizetype at = number(0, int(alphabet.size()) - 1);
        // Either half of the surrogate pair yields the whole pair, so a drawn character is never a
        // lone surrogate. The emoji comes up 2 times in 20.
        if (alphabet.at(at).isSurrogate()) return QStringLiteral("\U0001F600");
        return QString(alphabet.at(at));
    }

    QString literal(int length) {
        // The words share letters with the alphabet and with each other ("abcabcab", "bbbbbbbbb"),
        // so that many patterns hold overlapping literal runs.
        static const char *const words[] = {"ads", "/ad/", "banner", ".com/", "track1234x", "abcabcab", "bbbbbbbbb"};
        QString out;
        // A word may overshoot the length, so the loop stops once the length is reached and left()
        // trims the excess. Length 0 gives an empty string.
        while (out.size() < length) {
            if (chance(30)) out += QLatin1String(words[number(0, 6)]);
            else out += character();
        }
        return out.left(length);
    }

    // At least three literal characters (an exception eight), so that no pattern matches or lets
    // through nearly everything.
    QString pattern() {
        QString lead;
        const int kind = number(1, 100);
        // kind 1 to 6 makes a "$" exception, and 7 or 8 a lead of ' ', '!', '"' or '#'. Every
        // other pattern has no lead.
        if (kind <= 6) lead = QStringLiteral("$");
        else if (kind <= 8) lead = QString(QLatin1Char(" !\"#"[number(0, 3)]));
        // A fifth of the patterns have no literal run of three characters.
        const int longestRun = chance(20) ? 2 : 12;
        QString body;
        const int literals = lead.isEmpty() ? 3 : 8;
        while (std::count_if(body.cbegin(), body.cend(), [](QChar c) { return c != u'*' && c != u'?'; }) < literals) {
            body.clear();
            for (int parts = number(1, 5); parts > 0; --parts) {
                // Parts 1 to 4 add '*', 5 adds '?', and 6 to 10 add a literal of up to longestRun
                // characters. With longestRun 2, each literal is followed by '*', so literal runs
                // stay at most two characters long.
                const int part = number(1, 10);
                if (part <= 4) body += QLatin1Char('*');
                else if (part <= 5) body += QLatin1Char('?');
                else body += literal(number(0, longestRun)) + (longestRun == 2 ? QStringLiteral("*") : QString());
            }
        }
        return lead + body;
    }

    QString instantiate(const QString &pattern) {
        QString out;
        // '*' becomes up to six random characters and any other character is copied, so exact
        // instances match. '?' becomes one of a to d, but one time in ten nothing, which can make
        // that instance miss.
        for (const QChar c : pattern) {
            if (c == QLatin1Char('*')) out += literal(number(0, 6));
            else if (c == QLatin1Char('?')) out += chance(90) ? QString(QLatin1Char(char('a' + number(0, 3)))) : QString();
            else out += c;
        }
        return out;
    }

    void alter(QString &text) {
        // at may equal the size. An insert there appends, while a removal or replacement at that
        // point is skipped and the text stays unchanged.
        const int at = number(0, int(text.size()));
        const int how = number(1, 3);
        if (how == 1) text.insert(at, character());
        else if (at < text.size()) how == 2 ? void(text.remove(at, 1)) : void(text.replace(at, 1, character()));
    }

    // The only state. Every draw advances it, so the order of calls fixes all generated data.
    std::mt19937 m_random;
};

// The first pattern the text matches, by trying them all in order.
qsizetype firstMatchByScan(const QStringList &patterns, const QString &text) {
    // Returns the position in list order, duplicates included, or -1 when no pattern matches. It
    // is the reference the index must agree with.
    for (qsizetype i = 0; i < patterns.size(); ++i)
        if (WildcardMatch(patterns.at(i), text)) return i;
    return -1;
}

// The sorted list without its exceptions: what the rule would block with no exception at all.
QStringList withoutExceptions(const QStringList &sorted) {
    QStringList rest = sorted;
    while (!rest.isEmpty() && ContentFilterMatcher::isException(rest.first())) rest.removeFirst();
    return rest;
}

}  // namespace

class TestFilterMatcher : public QObject {
    Q_OBJECT

private slots:
    // The index alone: any list order, duplicates included, against a walk over the list.
    void indexFindsTheFirstMatchingPattern_data() {
        QTest::addColumn<int>("patternCount");
        QTest::addColumn<int>("seed");
        // Five counts times three fixed seeds give 15 rows.
        for (int count : {1, 7, 60, 400, 3000})
            for (int seed : {1, 2, 3}) QTest::addRow("%d patterns, seed %d", count, seed) << count << seed;
    }
    void indexFindsTheFirstMatchingPattern() {
        QFETCH(int, patternCount);
        QFETCH(int, seed);
        RandomFilterData data{std::uint32_t(seed)};
        QStringList patterns = data.patterns(patternCount);
        // The first tenth is appended again after the originals, so the index must report the
        // earlier copy's position. Lists of 1 and 7 patterns add none, and 400 adds 40.
        patterns += patterns.mid(0, patternCount / 10);  // some twice
        FilterPatternIndex index;
        // The index is built from the raw list, unsorted and with exception marks kept, and is
        // compared with a walk over that same list.
        index.build(patterns);
        int matched = 0;
        for (int i = 0; i < 2000; ++i) {
            QString text = data.url(patterns);
            // The index is given the text after the scheme, so everything up to and including the
            // first "://" is stripped. Texts without it are used whole.
            const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
            if (schemeEnd >= 0) text.remove(0, schemeEnd + 3);
            const qsizetype expected = firstMatchByScan(patterns, text);
            const qsizetype actual = index.firstMatch(text);
            if (actual != expected)
                QFAIL(qPrintable(QStringLiteral("text \"%1\": index %2, scan %3 (\"%4\")")
                                     .arg(text)
                                     .arg(actual)
                                     .arg(expected)
                                     .arg(expected >= 0 ? patterns.at(expected) : QString())));
            matched += expected >= 0;
        }
        // More than a fifth of the 2000 texts must match; otherwise, agreement on misses alone
        // would prove little.
        QVERIFY2(matched > 400, "the generated texts should often match");
    }

    // The whole rule on sorted lists: exceptions first, then the first pattern in sorted order.
    void matcherEqualsThePlainRule_data() {
        QTest::addColumn<int>("patternCount");
        QTest::addColumn<int>("seed");
        for (int count : {1, 10, 200, 3000, 20000})
            for (int seed : {11, 12}) QTest::addRow("%d patterns, seed %d", count, seed) << count << seed;
    }
    void matcherEqualsThePlainRule() {
        QFETCH(int, patternCount);
        QFETCH(int, seed);
        RandomFilterData data{std::uint32_t(seed)};
        // The matcher and the reference scan get the same list from sortedUnique, so both apply
        // the rule to identical input.
        const QStringList sorted = ContentFilterMatcher::sortedUnique(data.patterns(patternCount));
        const QStringList plain = withoutExceptions(sorted);
        ContentFilterMatcher matcher;
        matcher.setPatterns(sorted);
        // The 20000-pattern row checks 500 addresses instead of 2000, since the reference scan
        // walks the whole list for each one.
        const int urls = patternCount >= 20000 ? 500 : 2000;
        int blocked = 0;
        int excepted = 0;
        for (int i = 0; i < urls; ++i) {
            const QString url = data.url(sorted);
            // Unlike the index test, the full address with its scheme goes to both, so the
            // handling of the scheme is part of what is compared.
            const ContentFilterMatcher::Result expected = ContentFilterMatcher::matchByScan(sorted, url);
            const ContentFilterMatcher::Result actual = matcher.match(url);
            if (actual.blocked != expected.blocked || actual.pattern != expected.pattern)
                QFAIL(qPrintable(QStringLiteral("url \"%1\": index %2 \"%3\", scan %4 \"%5\"")
                                     .arg(url)
                                     .arg(actual.blocked)
                                     .arg(actual.pattern)
                                     .arg(expected.blocked)
                                     .arg(expected.pattern)));
            blocked += expected.blocked;
            // Counts addresses that are not blocked but would be blocked by the list without its
            // exceptions, that is, those an exception let through.
            excepted += !expected.blocked && ContentFilterMatcher::matchByScan(plain, url).blocked;
        }
        // Only lists of 200 or more are held to these counts. With 1 or 10 patterns an exception
        // is unlikely, since only 8 in 100 generated patterns get a lead.
        if (patternCount >= 200) {
            QVERIFY2(blocked > urls / 5, "the generated addresses should often be blocked");
            QVERIFY2(excepted > 0, "some addresses should be let through by an exception");
        }
    }

    void handPickedCases_data() {
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("pattern");
        const QStringList adScripts{"*/ad*.js", "$*/admin*.js"};
        QTest::newRow("an exception wins over a match") << adScripts << "http://example.com/admin.js" << false << "";
        QTest::newRow("an exception that does not match") << adScripts << "http://example.com/adtop.js" << true << "*/ad*.js";
        QTest::newRow("the first pattern in sorted order wins")
            << QStringList{"*/ads/*", "*.adnet.com/*", "*ads*"} << "http://cdn.adnet.com/ads/x.gif" << true << "*.adnet.com/*";
        // As an exception, "a*" does not match "$ab", but the entry itself, '$' included, matches
        // it as a blocking pattern.
        QTest::newRow("an exception's own entry blocks addresses that start with $")
            << QStringList{"$a*"} << "http://$ab" << true << "$a*";
        QTest::newRow("an entry sorting before $ is an exception")
            << QStringList{"#*/safe/*", "*/safe/*"} << "http://example.com/safe/x" << false << "";
        // Without "://" nothing is blocked, even by "*". about:blank below is the same case.
        QTest::newRow("no ://") << QStringList{"*"} << "example.com/ad/x.gif" << false << "";
        QTest::newRow("about:blank") << QStringList{"*"} << "about:blank" << false << "";
        QTest::newRow("only the first :// is dropped")
            << QStringList{"*://ads.example.net/*"} << "http://a.example.com/r?u=http://ads.example.net/x" << true
            << "*://ads.example.net/*";
        // The text after "://" is empty and '?' needs one character, so "?*" cannot match.
        QTest::newRow("nothing after ://") << QStringList{"?*"} << "http://" << false << "";
        QTest::newRow("an empty entry is an exception for an empty address") << QStringList{"", "x"} << "http://" << false << "";
        QTest::newRow("upper-case address") << QStringList{"*/ads/*"} << "HTTP://EXAMPLE.COM/ADS/X.GIF" << true << "*/ads/*";
        // The address is lower-cased before matching but the pattern is not, so upper-case letters
        // in a pattern are never met.
        QTest::newRow("an upper-case pattern never matches")
            << QStringList{"*/ADS/*"} << "http://example.com/ads/x.gif" << false << "";
        QTest::newRow("empty pattern list") << QStringList{} << "http://example.com/ads/x.gif" << false << "";
        // Without a star, the pattern must equal the whole text after the scheme; the trailing "a"
        // makes this one fail.
        QTest::newRow("the whole text must match")
            << QStringList{"ads.example.net/"} << "http://ads.example.net/a" << false << "";
        QTest::newRow("a pattern without stars")
            << QStringList{"ads.example.net/"} << "http://ads.example.net/" << true << "ads.example.net/";
        // '?' must take exactly one character, and in "/ad/x" nothing lies between "ad" and a
        // following '/'.
        QTest::newRow("? is one character") << QStringList{"*/ad?/*"} << "http://example.com/ad/x" << false << "";
        QTest::newRow("? in a short pattern") << QStringList{"*/ad?/*"} << "http://example.com/ads/x" << true << "*/ad?/*";
        // Lower-casing covers characters outside ASCII: "ÄD" becomes "äd".
        QTest::newRow("outside ASCII, lower-cased")
            << QStringList{QStringLiteral("*/\u00E4d/*")} << QStringLiteral("http://example.de/\u00C4D/x") << true
            << QStringLiteral("*/\u00E4d/*");
        QTest::newRow("Chinese path") << QStringList{QStringLiteral("*/\u5E7F\u544A/*")}
                                      << QStringLiteral("http://example.cn/\u5E7F\u544A/1.gif") << true
                                      << QStringLiteral("*/\u5E7F\u544A/*");
        // A literal run at the very end of the text and, in the next row, at the very start tests
        // the index at the edges of the address.
        QTest::newRow("a key at the very end of the address")
            << QStringList{"*adnetwork"} << "http://x.adnetwork" << true << "*adnetwork";
        QTest::newRow("a key at the very start of the address")
            << QStringList{"adnetwork.com*"} << "https://adnetwork.com" << true << "adnetwork.com*";
    }
    void handPickedCases() {
        QFETCH(QStringList, patterns);
        QFETCH(QString, url);
        QFETCH(bool, blocked);
        QFETCH(QString, pattern);
        // Each row checks the matcher and matchByScan alike, so these cases also pin down the
        // reference rule that the random tests rely on.
        const QStringList sorted = ContentFilterMatcher::sortedUnique(patterns);
        ContentFilterMatcher matcher;
        matcher.setPatterns(sorted);
        const ContentFilterMatcher::Result result = matcher.match(url);
        QCOMPARE(result.blocked, blocked);
        QCOMPARE(result.pattern, pattern);
        const ContentFilterMatcher::Result reference = ContentFilterMatcher::matchByScan(sorted, url);
        QCOMPARE(reference.blocked, blocked);
        QCOMPARE(reference.pattern, pattern);
    }

    // A new pattern list replaces the old one entirely.
    void settingPatternsAgainReplacesTheIndex() {
        ContentFilterMatcher matcher;
        matcher.setPatterns({QStringLiteral("$*/keep/*"), QStringLiteral("*/ads/*")});
        QVERIFY(!matcher.match(QStringLiteral("http://x.com/keep/ads/1")).blocked);
        matcher.setPatterns({QStringLiteral("*/keep/*")});
        QCOMPARE(matcher.match(QStringLiteral("http://x.com/keep/ads/1")).pattern, QStringLiteral("*/keep/*"));
        QVERIFY(!matcher.match(QStringLiteral("http://x.com/ads/1")).blocked);
        // An empty list blocks nothing.
        matcher.setPatterns({});
        QVERIFY(!matcher.match(QStringLiteral("http://x.com/keep/1")).blocked);
    }

    // The settings object on a real hive, its list seeded with the defaults: the same answer as the
    // plain rule over the stored list, for addresses aimed at every default pattern.
    void settingsMatchEqualsThePlainRuleWithTheDefaults() {
        test::TempHive hive;
        QVERIFY(hive.hive().isPersistent());
        TkrSettings::Environment environment;
        environment.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        TkrSettings settings(hive.hive(), QString::fromLatin1(TkrSettings::kProgramKey), environment);

        // matched starts stale to show that FindMatchingFilterPattern overwrites it: with the
        // pattern on a hit and with an empty string on a miss.
        QString matched = QStringLiteral("stale");
        QVERIFY(settings.FindMatchingFilterPattern(QStringLiteral("https://example.com/js/adrotate.js"), &matched));
        QCOMPARE(matched, QStringLiteral("*/ad*.js"));
        QVERIFY(!settings.FindMatchingFilterPattern(QStringLiteral("https://example.com/js/adminpanel.js"), &matched));
        QCOMPARE(matched, QString());

        const QStringList stored = settings.FilterPatterns();
        // The stored list equals the defaults after sortedUnique, so matchByScan over it is the
        // reference for every address below.
        QCOMPARE(stored, ContentFilterMatcher::sortedUnique(DefaultLists::filterPatterns()));
        RandomFilterData data(99);
        int blocked = 0;
        for (int i = 0; i < 3000; ++i) {
            // Addresses are aimed at the stored patterns, and each must get the same answer and
            // the same pattern as the scan.
            const QString url = data.url(stored);
            const ContentFilterMatcher::Result expected = ContentFilterMatcher::matchByScan(stored, url);
            QCOMPARE(settings.FindMatchingFilterPattern(url, &matched), expected.blocked);
            QCOMPARE(matched, expected.pattern);
            blocked += expected.blocked;
        }
        // More than a tenth of the 3000 addresses must be blocked, so the comparison covers hits
        // and not just misses.
        QVERIFY(blocked > 300);
    }
};

ONDREL_TEST_MAIN(TestFilterMatcher)
#include "tst_filtermatcher.moc"
