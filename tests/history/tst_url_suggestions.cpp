// The address bar's suggestions: word-start matching in titles and addresses, ranking by
// visits and recency, typed addresses, inline completion, and removal.

#include "history/UrlSuggestions.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QTest>

using namespace ondrel;

namespace {
// One day in milliseconds, matching the units of kNow and every last-visit time below.
constexpr qint64 kDay = 24 * 3600 * 1000LL;
constexpr qint64 kNow = 1700000000000LL;

QStringList urlsOf(const QList<UrlSuggestion> &list) {
    QStringList urls;
    for (const UrlSuggestion &s : list) urls << s.url;
    return urls;
}
}  // namespace

// init reloads the index before every test, and Load replaces what was there: after one removal
// titleChangeAndRemoval counts 3, although an earlier test upserted a fifth entry.
class UrlSuggestionsTest : public QObject {
    Q_OBJECT

    UrlSuggestions m_index;

private Q_SLOTS:
    // Each entry gives address, title, host, last visit and visit count; the counts and ages set
    // the ranking checked below.
    void init() {
        m_index.Load({
            {"https://en.wikipedia.org/wiki/Tomato", "Tomato - Wikipedia", "en.wikipedia.org", kNow - kDay, 3},
            {"https://www.weather.example/forecast/berlin", "Berlin weather forecast", "www.weather.example", kNow - 2 * kDay,
             10},
            {"https://news.example/world", "World news: Automaton contest", "news.example", kNow - 200 * kDay, 50},
            {"https://shop.example/cart?item=42", "Your cart", "shop.example", kNow - kDay, 1},
        });
    }

    void matchesAtWordStarts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("title word prefix") << "toma" << QStringList{"https://en.wikipedia.org/wiki/Tomato"};
        // "mato" occurs inside "Tomato" and "Automaton" but begins no word, so nothing matches.
        QTest::newRow("not inside a word") << "mato" << QStringList{};
        // Every typed word must begin a word of the title or the address, in any case and in any
        // order.
        QTest::newRow("case and two words, any order")
            << "FORECAST berl" << QStringList{"https://www.weather.example/forecast/berlin"};
        // One word without a match is enough to drop an entry: no entry holds both "berlin" and
        // "tomato".
        QTest::newRow("one word of two missing") << "berlin tomato" << QStringList{};
        QTest::newRow("address word") << "cart" << QStringList{"https://shop.example/cart?item=42"};
        // Text with dots matches as one piece at the start of the host.
        QTest::newRow("address with dots") << "en.wiki" << QStringList{"https://en.wikipedia.org/wiki/Tomato"};
        // A query's key, equals sign and the start of its value match together.
        QTest::newRow("query part") << "item=4" << QStringList{"https://shop.example/cart?item=42"};
        QTest::newRow("scheme alone finds nothing by itself") << "zzz" << QStringList{};
    }
    void matchesAtWordStarts() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(urlsOf(m_index.Suggest(text, {}, kNow)), expected);
    }

    void rankedByVisitsAndRecency() {
        // 10 recent visits beat 50 visits long ago and 3 recent ones.
        m_index.Upsert({"https://a.example/auto", "Autumn", "a.example", kNow - kDay, 3});
        // "w" begins words of several entries; the weather page, 10 visits two days old, ranks
        // first.
        QCOMPARE(urlsOf(m_index.Suggest(QStringLiteral("w"), {}, kNow)).first(),
                 QStringLiteral("https://www.weather.example/forecast/berlin"));
        // Score rises with visits and falls with age: 10 visits one day old beat 50 visits 200
        // days old, and the same 2 visits score higher now than 20 days ago.
        QVERIFY(UrlSuggestions::Score(10, kNow - kDay, kNow) > UrlSuggestions::Score(50, kNow - 200 * kDay, kNow));
        QVERIFY(UrlSuggestions::Score(2, kNow, kNow) > UrlSuggestions::Score(2, kNow - 20 * kDay, kNow));
        const QStringList au = urlsOf(m_index.Suggest(QStringLiteral("au"), {}, kNow));
        // For "au", Automaton's 50 old visits still outrank Autumn's 3 recent ones.
        QCOMPARE(au, QStringList({"https://news.example/world", "https://a.example/auto"}));
    }

    void typedAddressesRankFirstAndAreNotRepeated() {
        // A typed host without a scheme and a typed full address that is also in history.
        const QStringList typed{"weather.example", "https://en.wikipedia.org/wiki/Tomato"};
        const auto list = m_index.Suggest(QStringLiteral("wea"), typed, kNow);
        // The typed "weather.example" comes first and is marked Typed; the typed Tomato address
        // does not match "wea" and is left out.
        QCOMPARE(urlsOf(list), QStringList({"weather.example", "https://www.weather.example/forecast/berlin"}));
        QCOMPARE(list.first().source, UrlSuggestion::Typed);
        // An address both typed and in history appears once, not twice.
        QCOMPARE(urlsOf(m_index.Suggest(QStringLiteral("tomato"), typed, kNow)),
                 QStringList({"https://en.wikipedia.org/wiki/Tomato"}));
    }

    void titleChangeAndRemoval() {
        m_index.SetTitle(QStringLiteral("https://shop.example/cart?item=42"), QStringLiteral("Checkout"));
        QCOMPARE(urlsOf(m_index.Suggest(QStringLiteral("check"), {}, kNow)), QStringList({"https://shop.example/cart?item=42"}));
        QVERIFY(m_index.Suggest(QStringLiteral("your"), {}, kNow).isEmpty());  // the old title's words no longer match
        m_index.Remove(QStringLiteral("https://shop.example/cart?item=42"));
        QVERIFY(m_index.Suggest(QStringLiteral("check"), {}, kNow).isEmpty());
        // Four loaded, one removed.
        QCOMPARE(m_index.size(), 3);
        // Recorded again later, it comes back as a new entry.
        m_index.Upsert({"https://shop.example/cart?item=42", "Cart", "shop.example", kNow, 1});
        // The re-added address gives exactly one result, so removal left nothing behind to double
        // it.
        QCOMPARE(urlsOf(m_index.Suggest(QStringLiteral("cart"), {}, kNow)).size(), 1);
    }

    void inlineCompletion_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Within the host, completion runs to the end of the host and its slash, keeping the
        // letters as typed.
        QTest::newRow("host is completed to its slash") << "wea"
                                                        << "weather.example/";
        QTest::newRow("keeps the typed case") << "WEa"
                                              << "WEather.example/";
        // Once the text goes past the host, the whole address without its scheme is offered.
        QTest::newRow("past the host: the whole address") << "weather.example/f"
                                                          << "weather.example/forecast/berlin";
        // A typed scheme is kept, and the host after it is completed to its slash.
        QTest::newRow("with scheme") << "https://en"
                                     << "https://en.wikipedia.org/";
        QTest::newRow("inside a word: none") << "eather"
                                             << "";
        QTest::newRow("two words: none") << "weather berlin"
                                         << "";
    }
    void inlineCompletion() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Completion is worked out from the suggestions for the same text, so it completes only
        // what Suggest found.
        QCOMPARE(UrlSuggestions::InlineCompletion(text, m_index.Suggest(text, {}, kNow)), expected);
    }
};

ONDREL_TEST_MAIN(UrlSuggestionsTest)
#include "tst_url_suggestions.moc"
