// The list-valued settings: typed addresses, content filter, allowed pop-up sites, translation
// services, proxies, crash recovery, colours, add-ons and plug-in button names.

#include "platform/LiveWindows.h"
#include "platform/PlatformFeatures.h"
#include "platform/RegistryHive.h"
#include "settings/DefaultLists.h"
#include "settings/TkrSettings.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QRegularExpression>
#include <QtTest>

#include <memory>
#include <optional>

using namespace ondrel;

namespace {

// The program's own settings key in the hive; sectionKey builds every section path from it, and
// start() hands the same key to TkrSettings, so the two must stay equal.
const QString kProgramKey = QStringLiteral("\\software\\Ondrel");
// The engine's pop-up allow list. The tests expect it to be written only when feature control is
// available, and to stay absent otherwise.
const QString kEngineAllowedSites = QStringLiteral("\\Software\\Microsoft\\Internet Explorer\\New Windows\\Allow");

// Joins a section name onto the program key, e.g. "PopupAllow" gives
// "\software\Ondrel\PopupAllow". A section may hold its own backslash, as "Proxy\Servers" and
// "Pos\PluginBtnName" do.
QString sectionKey(const QString &section) { return kProgramKey + QLatin1Char('\\') + section; }

// The query of a URL template, as written (templates hold placeholders that are no valid URL).
QHash<QString, QString> templateQuery(const QString &urlTemplate) {
    // Values are kept exactly as written, still percent-encoded. For example,
    // "x?u=[%UTF8URL%]&langpair=en%7Cde" gives u → "[%UTF8URL%]" and langpair → "en%7Cde". A key
    // that repeats overwrites the earlier one, because QHash::insert replaces.
    QHash<QString, QString> items;
    const qsizetype question = urlTemplate.indexOf(QLatin1Char('?'));
    // With no '?' the hash stays empty, so every lookup made by the caller returns an empty string
    // and its comparisons fail.
    if (question < 0) return items;
    for (const QString &item : urlTemplate.mid(question + 1).split(QLatin1Char('&'))) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // For an item without '=', eq is -1. left(-1) returns the whole item, so "flag" becomes
        // key "flag" with an empty value.
        items.insert(item.left(eq), eq < 0 ? QString() : item.mid(eq + 1));
    }
    return items;
}

// Wraps page fragments in the root element that CollectOrphanedPages is expected to return, so the
// recovery tests can compare whole documents.
QString asDocument(const QString &pages) {
    return QStringLiteral("<?xml version=\"1.0\"?><XMLURL>") + pages + QStringLiteral("</XMLURL>");
}

}  // namespace

// Each slot runs against a fresh temporary hive built by init and destroyed by cleanup, so no test
// sees values another test left behind.
class TestSettingsLists : public QObject {
    Q_OBJECT

private:
    // Optional so that a hive can be built and destroyed per test. m_hive points into it and may
    // only be used between init and cleanup.
    std::optional<test::TempHive> m_temp;
    RegistryHive *m_hive = nullptr;

    // Builds a settings object over the current hive. Tests call it a second time to get a new
    // object on the same stored values, which shows that a change was written to the hive rather
    // than only held in memory.
    std::unique_ptr<TkrSettings> start(const QLocale &locale = QLocale(QLocale::English, QLocale::UnitedStates),
                                       bool featureControl = false) {
        TkrSettings::Environment env;
        env.locale = locale;
        env.featureControlAvailable = featureControl;
        return std::make_unique<TkrSettings>(*m_hive, kProgramKey, env);
    }
    // Reads the value names of one section straight from the hive, bypassing TkrSettings, to check
    // what was actually stored.
    QStringList names(const QString &section) const { return m_hive->valueNames(sectionKey(section)); }

private slots:
    void init() {
        // emplace destroys any previous hive before building the new one; m_hive must be taken
        // afterwards, because the old address is gone.
        m_temp.emplace();
        m_hive = &m_temp->hive();
    }
    void cleanup() { m_temp.reset(); }

    // ---- typed addresses ----

    void typedUrlsNewestFirstWithoutRepeats() {
        // New addresses go to the front. An empty address is ignored, and a repeat moves to the
        // front instead of appearing twice.
        auto settings = start();
        QVERIFY(settings->TypedURLs().isEmpty());
        settings->AddTypedURL(QStringLiteral("a.example"));
        settings->AddTypedURL(QStringLiteral("b.example"));
        settings->AddTypedURL(QString());
        QCOMPARE(settings->TypedURLs(), (QStringList{"b.example", "a.example"}));
        settings->AddTypedURL(QStringLiteral("a.example"));
        QCOMPARE(settings->TypedURLs(), (QStringList{"a.example", "b.example"}));
        settings->AddTypedURL(QStringLiteral("B.Example"));  // names are the same without regard to case
        // Trace: the list is a, b. "B.Example" equals "b.example" without regard to case, so the
        // old entry goes and the new spelling is put first: B.Example, a.example.
        QCOMPARE(settings->TypedURLs(), (QStringList{"B.Example", "a.example"}));
        QCOMPARE(start()->TypedURLs(), (QStringList{"B.Example", "a.example"}));
        settings->ClearTypedURLs();
        QVERIFY(settings->TypedURLs().isEmpty());
        // Clearing removes the whole TypedURLs key, not only its values.
        QVERIFY(!m_hive->keyExists(sectionKey(QStringLiteral("TypedURLs"))));
    }

    void typedUrlsKeepThirty() {
        auto settings = start();
        // After 31 adds the list is capped at 30, so site1, added first, is the one that drops out
        // and site31 leads.
        for (int i = 1; i <= 31; ++i) settings->AddTypedURL(QStringLiteral("site%1.example").arg(i));
        const QStringList urls = settings->TypedURLs();
        QCOMPARE(urls.size(), 30);
        QCOMPARE(urls.first(), QStringLiteral("site31.example"));
        QCOMPARE(urls.last(), QStringLiteral("site2.example"));
        QVERIFY(!urls.contains(QStringLiteral("site1.example")));
        settings->AddTypedURL(QStringLiteral("site10.example"));  // a listed one moves up, nothing drops out
        QCOMPARE(settings->TypedURLs().size(), 30);
        QCOMPARE(settings->TypedURLs().first(), QStringLiteral("site10.example"));
        // site2 stays last because moving site10 up takes it out of its old place, so the count
        // stays 30 and nothing is pushed off the end.
        QCOMPARE(settings->TypedURLs().last(), QStringLiteral("site2.example"));
    }

    // ---- content filter ----

    void filterDefaults_data() {
        // Each row pairs a locale with its expected default pattern count. The rows expect 44
        // general patterns, plus 29 extra only for Chinese in China: Chinese in Taiwan and English
        // in China both get 44.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("count");
        QTest::newRow("English (United States)") << QLocale(QLocale::English, QLocale::UnitedStates) << 44;
        QTest::newRow("Chinese (PRC)") << QLocale(QLocale::Chinese, QLocale::China) << 44 + 29;
        QTest::newRow("Chinese (PRC), simplified script")
            << QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China) << 44 + 29;
        QTest::newRow("Chinese (Taiwan)") << QLocale(QLocale::Chinese, QLocale::Taiwan) << 44;
        QTest::newRow("English (China)") << QLocale(QLocale::English, QLocale::China) << 44;
    }
    void filterDefaults() {
        QFETCH(QLocale, locale);
        QFETCH(int, count);
        auto settings = start(locale);
        const QStringList patterns = settings->FilterPatterns();
        QCOMPARE(patterns.size(), count);
        // The defaults are also written to ContentFilter with one value name per pattern, so the
        // two counts must agree.
        QCOMPARE(names(QStringLiteral("ContentFilter")).size(), count);
        // The rows expect exactly 8 defaults to start with '$', the exception marker used in
        // anExceptionWins.
        QCOMPARE(patterns.filter(QRegularExpression(QStringLiteral("^\\$"))).size(), 8);
        // Every default must already be lower case, since matching compares against lower-case
        // patterns.
        for (const QString &p : patterns) QCOMPARE(p, p.toLower());
        for (const char *p :
             {"*/ad/*", "*/ads/*", "*/adv/*", "*/advs/*", "*/ad*.js", "*/ad_img/*", "*/adimages*", "*/advertise/*",
              "*/advertising/*", "*/advertisement/*", "*/adbanner/*", "*/bannerads/*", "*/adjs/*.js"})
            QVERIFY2(patterns.contains(QLatin1String(p)), p);
        QCOMPARE(patterns.filter(QStringLiteral("doubleclick.net")).size(), 1);
        // The exceptions come first.
        for (int i = 0; i < patterns.size(); ++i) QCOMPARE(patterns.at(i).startsWith(QLatin1Char('$')), i < 8);
    }

    void theChineseDefaultsAreExtra() {
        // Checks DefaultLists directly. The two lists share no pattern and neither holds a
        // duplicate, so together they give exactly 44 + 29 = 73 distinct patterns for the Chinese
        // rows above.
        const QStringList general = DefaultLists::filterPatterns();
        const QStringList extra = DefaultLists::chineseFilterPatterns();
        QCOMPARE(general.size(), 44);
        QCOMPARE(extra.size(), 29);
        for (const QString &p : extra) QVERIFY2(!general.contains(p), qPrintable(p));
        // Building a set drops duplicates, so a set size equal to the list size proves the list
        // has none.
        QCOMPARE(QSet<QString>(general.cbegin(), general.cend()).size(), 44);
        QCOMPARE(QSet<QString>(extra.cbegin(), extra.cend()).size(), 29);
    }

    void anEmptySavedFilterListComesBackAsTheDefaults() {
        auto settings = start();
        settings->SaveFilterPatterns({QStringLiteral("*/One/*"), QStringLiteral("*/one/*"), QStringLiteral("*/two/*")});
        QCOMPARE(settings->FilterPatterns(), (QStringList{"*/one/*", "*/two/*"}));
        QVERIFY(!settings->FindMatchingFilterPattern(QStringLiteral("http://example.com/ad/x.gif")));
        // An empty save does not leave an empty filter. The 44 defaults come back, and a new
        // object reads them as well.
        settings->SaveFilterPatterns({});
        QCOMPARE(settings->FilterPatterns().size(), 44);
        QCOMPARE(start()->FilterPatterns().size(), 44);
    }

    void addedPatternsAreLowerCaseAndJoinTheDefaults() {
        auto settings = start();
        // The added pattern is stored lower case next to the defaults, giving 44 + 1 = 45.
        settings->AddFilterPattern(QStringLiteral("*/Tracker/*"));
        QCOMPARE(settings->FilterPatterns().size(), 45);
        QVERIFY(names(QStringLiteral("ContentFilter")).contains(QStringLiteral("*/tracker/*")));
        QString matched;
        // Matching ignores the URL's case: "TRACKER" matches, and the pattern is reported in its
        // stored lower-case form.
        QVERIFY(settings->FindMatchingFilterPattern(QStringLiteral("https://example.com/TRACKER/pixel.gif"), &matched));
        QCOMPARE(matched, QStringLiteral("*/tracker/*"));
        // The same pattern in another case counts as a duplicate, so the count stays 45 even after
        // reading back.
        settings->AddFilterPattern(QStringLiteral("*/TRACKER/*"));
        QCOMPARE(start()->FilterPatterns().size(), 45);
    }

    void defaultFilter_data() {
        // Columns: the address, whether it should be blocked, and which pattern should be reported
        // (empty when none matches).
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("segment ad") << "http://example.com/ad/banner.gif" << true << "*/ad/*";
        QTest::newRow("upper-case address") << "HTTP://EXAMPLE.COM/AD/BANNER.GIF" << true << "*/ad/*";
        QTest::newRow("ads folder") << "https://cdn.example.com/ads/x.png" << true << "*/ads/*";
        QTest::newRow("ad script") << "https://example.com/js/adloader.js" << true << "*/ad*.js";
        QTest::newRow("advertising network") << "https://ad.doubleclick.net/ddm/x" << true << "*doubleclick.net/*";
        QTest::newRow("other scheme") << "ftp://files.example.com/ad/x" << true << "*/ad/*";
        QTest::newRow("ad only as part of a word") << "http://example.com/road/map.gif" << false << "";
        QTest::newRow("ad as the last segment") << "http://example.com/ad" << false << "";
        QTest::newRow("about:blank") << "about:blank" << false << "";
        // The row expects no match for an address without a scheme, even though it contains
        // "/ad/".
        QTest::newRow("no scheme") << "example.com/ad/banner.gif" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void defaultFilter() {
        QFETCH(QString, url);
        QFETCH(bool, blocked);
        QFETCH(QString, pattern);
        auto settings = start();
        // Pre-filled with "stale" so the test sees a miss reset the out-parameter to empty instead
        // of leaving it unchanged.
        QString matched = QStringLiteral("stale");
        QCOMPARE(settings->FindMatchingFilterPattern(url, &matched), blocked);
        QCOMPARE(matched, pattern);
    }

    void anExceptionWins_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("exception matches") << "http://www.example.org/ad/logo.png" << false;
        QTest::newRow("exception in upper case") << "HTTP://WWW.EXAMPLE.ORG/AD/LOGO.PNG" << false;
        // The exception covers only example.org hosts, so the same path on example.net is still
        // blocked.
        QTest::newRow("only the block matches") << "http://www.example.net/ad/logo.png" << true;
        // With no block match there is nothing for an exception to override, and the result is not
        // blocked.
        QTest::newRow("neither matches") << "http://www.example.net/logo.png" << false;
    }
    void anExceptionWins() {
        QFETCH(QString, url);
        QFETCH(bool, blocked);
        auto settings = start();
        // A '$' prefix marks an exception. It is given in mixed case to check that it is
        // lower-cased on save and still matches.
        settings->SaveFilterPatterns({QStringLiteral("*/ad/*"), QStringLiteral("$*.Example.org/*")});
        QCOMPARE(settings->FindMatchingFilterPattern(url), blocked);
    }

    // ---- allowed pop-up sites ----

    void allowedSitesLiveInTheProgramsList() {
        // The test relies on the platform constant being false; start() also passes false for the
        // environment.
        QVERIFY(!PlatformFeatures::kFeatureControlAvailable);
        auto settings = start();
        // Empty and about:blank entries are dropped, and the rest keep their order and their case
        // as written.
        settings->SaveAllowedSites({QStringLiteral("example.com"), QStringLiteral("*.trusted.org"), QString(),
                                    QStringLiteral("about:blank"), QStringLiteral("EXAMPLE.NET")});
        QCOMPARE(settings->AllowedSites(), (QStringList{"example.com", "*.trusted.org", "EXAMPLE.NET"}));
        // Without feature control nothing may reach the engine's key.
        QVERIFY(!m_hive->keyExists(kEngineAllowedSites));
        settings->AddAllowedSite(QStringLiteral("Sub.Example.info"));
        QVERIFY(names(QStringLiteral("PopupAllow")).contains(QStringLiteral("Sub.Example.info")));
        // AddAllowedSite appends at the end, and a new object reads the addition back.
        QCOMPARE(start()->AllowedSites().last(), QStringLiteral("Sub.Example.info"));
        settings->SaveAllowedSites({});
        QVERIFY(settings->AllowedSites().isEmpty());
        // An empty save removes the PopupAllow key itself.
        QVERIFY(!m_hive->keyExists(sectionKey(QStringLiteral("PopupAllow"))));
    }

    void withFeatureControlTheEnginesListIsUsed() {
        // Seeds the program's own list directly, to show that it is neither read nor written once
        // feature control is on.
        m_hive->writeString(sectionKey(QStringLiteral("PopupAllow")), QStringLiteral("program.example"), QString());
        auto settings = start(QLocale(QLocale::English, QLocale::UnitedStates), true);
        QVERIFY(settings->AllowedSites().isEmpty());
        settings->SaveAllowedSites({QStringLiteral("engine.example")});
        settings->AddAllowedSite(QStringLiteral("more.example"));
        // Both the saved site and the added site land in the engine's list, in order.
        QCOMPARE(m_hive->valueNames(kEngineAllowedSites), (QStringList{"engine.example", "more.example"}));
        // The engine's entries are stored as binary values, not strings.
        QCOMPARE(m_hive->value(kEngineAllowedSites, QStringLiteral("engine.example"))->type, RegType::Binary);
        QCOMPARE(names(QStringLiteral("PopupAllow")), QStringList{QStringLiteral("program.example")});
        QVERIFY(settings->IsPopupAllowed(QStringLiteral("http://engine.example/")));
        // program.example sits only in the program's list, which is not consulted here.
        QVERIFY(!settings->IsPopupAllowed(QStringLiteral("http://program.example/")));
    }

    void isPopupAllowed_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        // The row expects a subdomain of a listed host to be allowed.
        QTest::newRow("listed host") << "http://www.example.com/popup.html" << true;
        QTest::newRow("upper-case address") << "HTTP://WWW.EXAMPLE.COM/" << true;
        QTest::newRow("wildcard entry") << "https://a.trusted.org/x" << true;
        // "*.trusted.org" needs a label before ".trusted.org", so the bare domain is not allowed.
        QTest::newRow("wildcard needs its dot") << "https://trusted.org/x" << false;
        // Entries are compared as stored. The upper-case "EXAMPLE.NET" does not match, although
        // the address's own case does not matter (row above).
        QTest::newRow("entry used as stored") << "http://www.example.net/" << false;
        QTest::newRow("not listed") << "http://other.example/" << false;
        QTest::newRow("about:blank") << "about:blank" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isPopupAllowed() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        auto settings = start();
        settings->SaveAllowedSites(
            {QStringLiteral("example.com"), QStringLiteral("*.trusted.org"), QStringLiteral("EXAMPLE.NET")});
        QCOMPARE(settings->IsPopupAllowed(url), allowed);
    }

    void aboutBlankIsNeverAllowed() {
        auto settings = start();
        // Even a catch-all "*" entry must not allow about:blank in any case, or an empty address.
        settings->AddAllowedSite(QStringLiteral("*"));
        QVERIFY(settings->IsPopupAllowed(QStringLiteral("http://any.example/")));
        QVERIFY(!settings->IsPopupAllowed(QStringLiteral("about:blank")));
        QVERIFY(!settings->IsPopupAllowed(QStringLiteral("About:Blank")));
        QVERIFY(!settings->IsPopupAllowed(QString()));
    }

    // ---- translation services ----

    void translationDefaults() {
        auto settings = start();
        const QList<NamedText> entries = settings->TranslationEntries();
        // 41 defaults are expected: 29 entries of one service form, a "-" separator, then 11 of a
        // second form.
        QCOMPARE(entries.size(), 41);
        const QStringList first{"Arabic to English",
                                "Korean to English",
                                "German to French",
                                "German to English",
                                "Russian to English",
                                "French to German",
                                "French to English",
                                "Dutch to English",
                                "Portuguese to English",
                                "Japanese to English",
                                "Spanish to English",
                                "Greek to English",
                                "Italian to English",
                                "English to Arabic",
                                "English to Korean",
                                "English to German",
                                "English to Russian",
                                "English to French",
                                "English to Dutch",
                                "English to Portuguese",
                                "English to Japanese",
                                "English to Spanish",
                                "English to Greek",
                                "English to Italian",
                                "English to Chinese-simp",
                                "English to Chinese-trad",
                                "Chinese-simp to Chinese-trad",
                                "Chinese-trad to Chinese-simp",
                                "Chinese-simp to English"};
        // Pair codes use '|', which the stored template holds percent-encoded as "%7C"; the
        // comparison below swaps it in before matching.
        const QStringList firstCodes{"ar|en",    "ko|en",    "de|fr",       "de|en",       "ru|en", "fr|de", "fr|en", "nl|en",
                                     "pt|en",    "ja|en",    "es|en",       "el|en",       "it|en", "en|ar", "en|ko", "en|de",
                                     "en|ru",    "en|fr",    "en|nl",       "en|pt",       "en|ja", "en|es", "en|el", "en|it",
                                     "en|zh-CN", "en|zh-TW", "zh-CN|zh-TW", "zh-TW|zh-CN", "zh|en"};
        const QStringList second{"Dutch to French",   "Greek to French",   "Italian to French",      "Portuguese to French",
                                 "Spanish to French", "French to Greek",   "French to Italian",      "French to Portuguese",
                                 "French to Dutch",   "French to Spanish", "Chinese-trad to English"};
        // The second form writes its codes with '_' and stores them unencoded, so they are
        // compared as they are.
        const QStringList secondCodes{"nl_fr", "el_fr", "it_fr", "pt_fr", "es_fr", "fr_el",
                                      "fr_it", "fr_pt", "fr_nl", "fr_es", "zt_en"};
        for (int i = 0; i < 29; ++i) {
            const NamedText &e = entries.at(i);
            QCOMPARE(e.name, first.at(i));
            const QHash<QString, QString> query = templateQuery(e.text);
            QVERIFY2(e.text.startsWith(QLatin1String("https://")), qPrintable(e.text));
            // Each of the first 29 must carry the page placeholder in "u" and declare UTF8 input
            // in "ie".
            QCOMPARE(query.value(QStringLiteral("u")), QStringLiteral("[%UTF8URL%]"));
            QCOMPARE(query.value(QStringLiteral("langpair")),
                     QString(firstCodes.at(i)).replace(QLatin1Char('|'), QLatin1String("%7C")));
            QCOMPARE(query.value(QStringLiteral("ie")), QStringLiteral("UTF8"));
        }
        // Entry 29 is the separator, with both name and text set to "-".
        QCOMPARE(entries.at(29), (NamedText{QStringLiteral("-"), QStringLiteral("-")}));
        for (int i = 0; i < 11; ++i) {
            const NamedText &e = entries.at(30 + i);
            QCOMPARE(e.name, second.at(i));
            const QHash<QString, QString> query = templateQuery(e.text);
            QVERIFY2(e.text.startsWith(QLatin1String("https://")), qPrintable(e.text));
            QCOMPARE(query.value(QStringLiteral("trurl")), QStringLiteral("[%EncodeURL%]"));
            QCOMPARE(query.value(QStringLiteral("lp")), secondCodes.at(i));
        }
    }

    void translationMenuIsRebuiltOnlyWhenStale() {
        auto settings = start();
        // TranslationMenuEntries returns the menu only when it is stale and nullopt otherwise; a
        // new object starts stale.
        const auto built = settings->TranslationMenuEntries();
        QVERIFY(built);
        QCOMPARE(built->size(), 41);
        // With nothing changed since the last call, no menu is returned.
        QVERIFY(!settings->TranslationMenuEntries());
        const QList<NamedText> mine{{QStringLiteral("Mine"), QStringLiteral("https://tr.example/?u=[%UTF8URL%]")},
                                    {QStringLiteral("Empty"), QString()},
                                    {QStringLiteral("-"), QStringLiteral("-")}};
        settings->SaveTranslationEntries(mine);
        QCOMPARE(settings->TranslationEntries(), mine);
        // Saving marks the menu stale. The rebuilt menu leaves out "Empty", which has no URL, but
        // keeps the "-" separator.
        QCOMPARE(settings->TranslationMenuEntries(), std::optional<QList<NamedText>>(QList<NamedText>{mine.at(0), mine.at(2)}));
        QVERIFY(!settings->TranslationMenuEntries());
        // Staleness is tracked per object, so a fresh object builds its own menu once.
        QVERIFY(start()->TranslationMenuEntries());  // a new object builds its menu once
    }

    void anEmptyTranslationListBringsTheDefaultsBack() {
        auto settings = start();
        settings->SaveTranslationEntries({{QStringLiteral("Mine"), QStringLiteral("https://tr.example/")}});
        // Saving an empty list removes the Trans key, and reading falls back to DefaultLists with
        // the menu rebuilt at 41 entries.
        settings->SaveTranslationEntries({});
        QVERIFY(!m_hive->keyExists(sectionKey(QStringLiteral("Trans"))));
        QCOMPARE(settings->TranslationEntries(), DefaultLists::translationEntries());
        QCOMPARE(settings->TranslationMenuEntries()->size(), 41);
    }

    // ---- proxies ----

    void proxyListKeepsItsOrder() {
        auto settings = start();
        QVERIFY(settings->ProxyList().isEmpty());
        // Each item pairs an address with a description; the third has an empty description to
        // check that it round-trips.
        const QList<TProxyItem> proxies{{QStringLiteral("proxy.example:8080"), QStringLiteral("Office")},
                                        {QStringLiteral("10.0.0.1:3128"), QStringLiteral("Home")},
                                        {QStringLiteral("a.example:1"), QString()}};
        settings->SaveProxyList(proxies);
        // A new object reads the proxies back in the order they were saved.
        QCOMPARE(start()->ProxyList(), proxies);
        // Saving a shorter list replaces the stored one rather than merging into it.
        settings->SaveProxyList({proxies.at(1)});
        QCOMPARE(settings->ProxyList(), QList<TProxyItem>{proxies.at(1)});
        // An integer value written straight into Servers is still read as a proxy address with an
        // empty description, placed last.
        m_hive->writeInteger(sectionKey(QStringLiteral("Proxy\\Servers")), QStringLiteral("b.example:2"), 5);
        QCOMPARE(settings->ProxyList().last(), (TProxyItem{QStringLiteral("b.example:2"), QString()}));
        // An empty save removes the Servers subkey but keeps its Proxy parent.
        settings->SaveProxyList({});
        QVERIFY(settings->ProxyList().isEmpty());
        QVERIFY(!m_hive->keyExists(sectionKey(QStringLiteral("Proxy\\Servers"))));
        QVERIFY(m_hive->keyExists(sectionKey(QStringLiteral("Proxy"))));
    }

    // ---- crash recovery ----

    void aLiveWindowOfTheSameClassIsLeftAlone() {
        auto settings = start();
        // Registers a live handle under a class name, as if a main window were open.
        LiveWindow window(LiveWindows::newHandle(), QStringLiteral("TFrmMain"));
        QVERIFY(window.isRegistered());
        settings->StoreWindowPages(window.handle(), QStringLiteral("<urlItem>live</urlItem>"));
        // Class names are compared without regard to case. The live window of that class is not
        // orphaned, so nothing is returned and its entry stays.
        QVERIFY(!settings->CollectOrphanedPages(QStringLiteral("TFrmMain"), false));
        QVERIFY(!settings->CollectOrphanedPages(QStringLiteral("tfrmmain"), false));
        // Entries are named by the handle written in decimal.
        QCOMPARE(names(QStringLiteral("SafeRecovery")), QStringList{QString::number(window.handle())});
    }

    void aDeadWindowsPagesAreOfferedOnce() {
        auto settings = start();
        // The window goes out of scope inside the block, so its handle is no longer live when
        // pages are collected.
        quint32 dead = 0;
        {
            LiveWindow window(LiveWindows::newHandle(), QStringLiteral("TFrmMain"));
            dead = window.handle();
            settings->StoreWindowPages(dead, QStringLiteral("<urlItem>one</urlItem>"));
        }
        // A handle that was never registered also counts as orphaned.
        const quint32 neverLived = LiveWindows::newHandle();
        settings->StoreWindowPages(neverLived, QStringLiteral("<urlItem>two</urlItem>"));
        // The pages of both orphaned handles are joined, here in the order stored, inside one
        // document.
        QCOMPARE(settings->CollectOrphanedPages(QStringLiteral("TFrmMain"), false),
                 std::optional<QString>(asDocument(QStringLiteral("<urlItem>one</urlItem><urlItem>two</urlItem>"))));
        // Without the keep flag, collected entries are deleted, so a second call finds nothing.
        QVERIFY(names(QStringLiteral("SafeRecovery")).isEmpty());
        QVERIFY(!settings->CollectOrphanedPages(QStringLiteral("TFrmMain"), false));
    }

    void theKeepFlagLeavesTheEntries() {
        auto settings = start();
        settings->StoreWindowPages(LiveWindows::newHandle(), QStringLiteral("<urlItem>kept</urlItem>"));
        const auto document = std::optional<QString>(asDocument(QStringLiteral("<urlItem>kept</urlItem>")));
        // With keep set, the same document comes back on every call and the entry stays.
        QCOMPARE(settings->CollectOrphanedPages(QStringLiteral("TFrmMain"), true), document);
        QCOMPARE(settings->CollectOrphanedPages(QStringLiteral("TFrmMain"), true), document);
        QCOMPARE(names(QStringLiteral("SafeRecovery")).size(), 1);
    }

    void aLiveWindowOfAnotherClassIsCollected() {
        auto settings = start();
        // The handle is live but registered to another class, so the test expects its pages to be
        // collected and its entry removed.
        LiveWindow other(LiveWindows::newHandle(), QStringLiteral("TFrmOther"));
        QVERIFY(other.isRegistered());
        settings->StoreWindowPages(other.handle(), QStringLiteral("<urlItem>reused</urlItem>"));
        QCOMPARE(settings->CollectOrphanedPages(QStringLiteral("TFrmMain"), false),
                 std::optional<QString>(asDocument(QStringLiteral("<urlItem>reused</urlItem>"))));
        QVERIFY(names(QStringLiteral("SafeRecovery")).isEmpty());
    }

    void recoveryEntriesThatAreNoWindowsAreSkipped() {
        auto settings = start();
        // Names that are no window handles, text and a negative number, are skipped and left in
        // place.
        m_hive->writeString(sectionKey(QStringLiteral("SafeRecovery")), QStringLiteral("notes"), QStringLiteral("<urlItem/>"));
        m_hive->writeString(sectionKey(QStringLiteral("SafeRecovery")), QStringLiteral("-7"), QStringLiteral("<urlItem/>"));
        // Storing empty pages adds no entry: the names checked below hold only the two seeded
        // ones.
        settings->StoreWindowPages(LiveWindows::newHandle(), QString());
        QVERIFY(!settings->CollectOrphanedPages(QStringLiteral("TFrmMain"), false));
        QCOMPARE(names(QStringLiteral("SafeRecovery")), (QStringList{"notes", "-7"}));
    }

    void removeWindowPages() {
        auto settings = start();
        const quint32 a = LiveWindows::newHandle();
        const quint32 b = LiveWindows::newHandle();
        // Removing for a handle with nothing stored must not create the SafeRecovery key.
        settings->RemoveWindowPages(a);  // nothing stored yet
        QVERIFY(!m_hive->keyExists(sectionKey(QStringLiteral("SafeRecovery"))));
        settings->StoreWindowPages(a, QStringLiteral("<urlItem>a</urlItem>"));
        settings->StoreWindowPages(b, QStringLiteral("<urlItem>b</urlItem>"));
        // Storing again for a handle overwrites its entry, so after b is removed only a2 remains.
        settings->StoreWindowPages(a, QStringLiteral("<urlItem>a2</urlItem>"));
        settings->RemoveWindowPages(b);
        QCOMPARE(settings->CollectOrphanedPages(QStringLiteral("TFrmMain"), false),
                 std::optional<QString>(asDocument(QStringLiteral("<urlItem>a2</urlItem>"))));
    }

    // ---- colours, add-ons, plug-in buttons ----

    void customColours() {
        auto settings = start();
        // Pre-filled so the test can see that reading with nothing stored leaves the list
        // untouched.
        QStringList lines{QStringLiteral("untouched")};
        settings->ReadCustomColors(lines);
        QCOMPARE(lines, QStringList{QStringLiteral("untouched")});
        // Each line is split at its first '=', so ColorB stores "1=2" and ColorC stores an empty
        // value.
        settings->WriteCustomColors({QStringLiteral("ColorA=FFFFFF"), QStringLiteral("ColorB=1=2"), QStringLiteral("ColorC=")});
        settings->ReadCustomColors(lines);
        QCOMPARE(lines, (QStringList{"ColorA=FFFFFF", "ColorB=1=2", "ColorC="}));
        QCOMPARE(m_hive->readString(sectionKey(QStringLiteral("CustomColors")), QStringLiteral("ColorB")),
                 std::optional<QString>(QStringLiteral("1=2")));
        // Writing replaces the whole set, so ColorA to ColorC are gone afterwards.
        settings->WriteCustomColors({QStringLiteral("ColorD=000000")});
        settings->ReadCustomColors(lines);
        QCOMPARE(lines, QStringList{QStringLiteral("ColorD=000000")});
        // An integer value is read back as its name followed by "=" and an empty value.
        m_hive->writeInteger(sectionKey(QStringLiteral("CustomColors")), QStringLiteral("ColorE"), 3);
        settings->ReadCustomColors(lines);
        QCOMPARE(lines, (QStringList{"ColorD=000000", "ColorE="}));
    }

    void enabledAddOns() {
        auto settings = start();
        QVERIFY(settings->EnabledAddOns().isEmpty());
        const QString a = QStringLiteral("{0A8B0D7E-64C4-4B3B-9D2E-000000000001}");
        const QString b = QStringLiteral("{0A8B0D7E-64C4-4B3B-9D2E-000000000002}");
        // The id becomes the value name and the display name its data. EnabledAddOns returns ids
        // in saved order.
        settings->SaveEnabledAddOns({{b, QStringLiteral("Second")}, {a, QStringLiteral("First")}});
        QCOMPARE(start()->EnabledAddOns(), (QStringList{b, a}));
        QCOMPARE(m_hive->readString(sectionKey(QStringLiteral("Browser Helper Objects")), a),
                 std::optional<QString>(QStringLiteral("First")));
        // Saving again replaces the list; an empty save leaves nothing enabled.
        settings->SaveEnabledAddOns({{a, QStringLiteral("First")}});
        QCOMPARE(settings->EnabledAddOns(), QStringList{a});
        settings->SaveEnabledAddOns({});
        QVERIFY(settings->EnabledAddOns().isEmpty());
    }

    void pluginButtonNamesAreMadeOnceAndKept() {
        auto settings = start();
        // A new name is "VCL_" followed by 32 upper-case hex digits.
        const QString notes = settings->PluginButtonName(QStringLiteral("Notes"));
        QVERIFY2(QRegularExpression(QStringLiteral("^VCL_[0-9A-F]{32}$")).match(notes).hasMatch(), qPrintable(notes));
        QCOMPARE(settings->PluginButtonName(QStringLiteral("Notes")), notes);
        // Lookup ignores the case of the plug-in name, and a new object returns the same stored
        // button name.
        QCOMPARE(start()->PluginButtonName(QStringLiteral("notes")), notes);
        const QString other = settings->PluginButtonName(QStringLiteral("Other"));
        QVERIFY(other != notes);
        // Names are kept under Pos\PluginBtnName, with the spelling first used as the value name.
        QCOMPARE(m_hive->valueNames(sectionKey(QStringLiteral("Pos\\PluginBtnName"))), (QStringList{"Notes", "Other"}));
        // A name already in the hive is returned as stored, even when it does not follow the
        // generated form.
        m_hive->writeString(sectionKey(QStringLiteral("Pos\\PluginBtnName")), QStringLiteral("Given"),
                            QStringLiteral("btnGiven"));
        QCOMPARE(settings->PluginButtonName(QStringLiteral("Given")), QStringLiteral("btnGiven"));
    }
};

ONDREL_TEST_MAIN(TestSettingsLists)
#include "tst_settings_lists.moc"
