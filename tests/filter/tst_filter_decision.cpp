// The content filter's fast decision against a plain walk over the joined list: the user's list
// and the whole converted EasyList and EasyPrivacy, over the benchmark's mix of page and
// sub-resource addresses and over addresses made from the lists' own rules. Speed must never
// change a decision.

#include "FilterWorkload.h"

#include "filter/AdblockList.h"
#include "filter/CompiledFilter.h"
#include "filter/ContentFilter.h"
#include "nav/Wildcard.h"
#include "settings/TkrSettings.h"
#include "support/PublishedFilterLists.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

using namespace ondrel;

namespace {

using test::readPublishedList;

// The rule, walked: an exception of either list or a checked exception that applies lets the
// address through; otherwise the first entry of the joined list (sorted without regard to case,
// each entry a pattern, exceptions included) that matches blocks it, and failing that a checked
// block rule that applies.
class PlainRule {
public:
    PlainRule(const QStringList &own, const QList<AdblockList> &lists) {
        QStringList joined = own;
        for (const AdblockList &list : lists) {
            joined += list.patterns;
            m_checked.insert(m_checked.end(), list.checked.begin(), list.checked.end());
        }
        m_joined = ContentFilterMatcher::sortedUnique(joined);
    }

    struct Decision {
        ContentFilter::Verdict verdict = ContentFilter::Verdict::Pass;
        QString pattern;
    };

    Decision decide(const QString &url, const QString &pageHost, ResourceKind kind) const {
        if (kind == ResourceKind::Document) return {};
        const QString text = ContentFilterMatcher::filterText(url);
        if (text.isNull()) return {};
        const RuleContext context(text, kind, pageHost);
        for (const QString &entry : m_joined) {
            if (!ContentFilterMatcher::isException(entry)) break;
            if (WildcardMatch(QStringView(entry).mid(1), text)) return {ContentFilter::Verdict::Excepted, {}};
        }
        for (const CheckedRule &rule : m_checked)
            if (rule.exception && ruleApplies(rule, context)) return {ContentFilter::Verdict::Excepted, {}};
        for (const QString &entry : m_joined)
            if (WildcardMatch(entry, text)) return {ContentFilter::Verdict::Blocked, entry};
        for (const CheckedRule &rule : m_checked)
            if (!rule.exception && ruleApplies(rule, context)) return {ContentFilter::Verdict::Blocked, {}};
        return {};
    }

private:
    QStringList m_joined;
    std::vector<CheckedRule> m_checked;
};

struct Request {
    QString url;
    QString pageHost;
    ResourceKind kind;
};

// An address a pattern or rule body is written for ("*" and "^" filled in), now and then
// changed by one character so that it only nearly matches.
QString addressFor(QString body, QRandomGenerator &random) {
    body.replace(QLatin1Char('*'), random.bounded(2) ? QStringLiteral("ab") : QString());
    body.replace(QLatin1Char('^'), QStringLiteral("/"));
    body.replace(QLatin1Char('?'), QStringLiteral("x"));
    if (random.bounded(3) == 0 && !body.isEmpty()) body.insert(random.bounded(int(body.size())), QLatin1Char('q'));
    return (random.bounded(4) == 0 ? QStringLiteral("HTTP://") : QStringLiteral("https://")) + body;
}

}  // namespace

class FilterDecisionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const QString easyList = readPublishedList(QStringLiteral("easylist.txt"));
        const QString easyPrivacy = readPublishedList(QStringLiteral("easyprivacy.txt"));
        QVERIFY2(!easyList.isEmpty() && !easyPrivacy.isEmpty(), "scripts/install-deps.sh installs the test lists");
        m_lists = {AdblockList::parse(easyList), AdblockList::parse(easyPrivacy)};
        QVERIFY(m_hive.hive().isPersistent());
        m_settings = &m_hive.settings();
        // The defaults, plus entries of the user's that the imported lists also know in another
        // case, an exception of the user's and a block of the user's.
        QStringList own = m_settings->FilterPatterns();
        own << QStringLiteral("*/my-own-ad/*") << QStringLiteral("$*/ads/keep/*") << QStringLiteral("*/ads/*");
        m_settings->SaveFilterPatterns(own);
        m_filter = std::make_unique<ContentFilter>(*m_settings);
        m_filter->setLists(CompiledFilterLists::compile(m_lists));
        m_rule = std::make_unique<PlainRule>(m_settings->FilterPatterns(), m_lists);
    }

    // The benchmark's addresses, asked by pages of a few sites as every kind of resource.
    void benchmarkMixDecidesAsThePlainRule() {
        QStringList adPatterns;
        for (const AdblockList &list : m_lists)
            for (const QString &pattern : list.patterns)
                if (!pattern.startsWith(QLatin1Char('$'))) adPatterns << pattern;
        const QStringList urls = bench::generateRequestUrls(adPatterns, 8192, 11);
        const ResourceKind kinds[] = {ResourceKind::Script,         ResourceKind::Image,       ResourceKind::Stylesheet,
                                      ResourceKind::XmlHttpRequest, ResourceKind::Subdocument, ResourceKind::Image,
                                      ResourceKind::Document,       ResourceKind::Other};
        const QString pages[] = {QStringLiteral("www.dailynews.com"), QStringLiteral("shop.example.co.uk"),
                                 QStringLiteral("video.site.net"), QString()};
        std::vector<Request> requests;
        // Every fifth address of the mix: the walk over the whole joined list is slow.
        for (qsizetype i = 0; i < urls.size(); i += 5) requests.push_back({urls.at(i), pages[i % 4], kinds[i % 8]});
        compareAll(requests, 150);
    }

    // Addresses made from the lists' own patterns and checked rules (exceptions among them more
    // often than the lists have them), and near misses of them.
    void listRulesDecideAsThePlainRule() {
        QStringList patterns;
        QStringList exceptions;
        std::vector<const CheckedRule *> checked;
        std::vector<const CheckedRule *> checkedExceptions;
        for (const AdblockList &list : m_lists) {
            for (const QString &pattern : list.patterns)
                (pattern.startsWith(QLatin1Char('$')) ? exceptions : patterns) << pattern;
            for (const CheckedRule &rule : list.checked) (rule.exception ? checkedExceptions : checked).push_back(&rule);
        }
        QVERIFY(!exceptions.isEmpty() && !checkedExceptions.empty());

        QRandomGenerator random(23);
        std::vector<Request> requests;
        const ResourceKind kinds[] = {ResourceKind::Script, ResourceKind::Image, ResourceKind::Subdocument,
                                      ResourceKind::XmlHttpRequest, ResourceKind::Other};
        const auto pick = [&](const auto &from) -> const auto & { return from.at(random.bounded(int(from.size()))); };
        for (int i = 0; i < 1200; ++i) {
            QString body;
            QString pageHost = QStringLiteral("www.news.test");
            if (i % 4 < 2) {
                body = pick(i % 4 == 0 ? patterns : exceptions);
                if (body.startsWith(QLatin1Char('$'))) body.remove(0, 1);
            } else {
                const CheckedRule *rule = pick(i % 4 == 2 ? checked : checkedExceptions);
                body = rule->body;
                if (!rule->domains.isEmpty() && random.bounded(2)) pageHost = rule->domains.first();
            }
            requests.push_back({addressFor(body, random), pageHost, kinds[i % 5]});
        }
        compareAll(requests, 200);
    }

private:
    // Each request decided both ways; the decisions must be the same, and the set must hold
    // enough of each verdict to mean something.
    void compareAll(const std::vector<Request> &requests, int minimumEach) {
        int blocked = 0;
        int excepted = 0;
        int passed = 0;
        for (const Request &r : requests) {
            const ContentFilter::Decision fast = m_filter->decide(r.url, r.pageHost, r.kind);
            const PlainRule::Decision plain = m_rule->decide(r.url, r.pageHost, r.kind);
            if (fast.verdict != plain.verdict || fast.patternText() != plain.pattern)
                QFAIL(qPrintable(QStringLiteral("%1 (page %2, kind %3): fast %4 \"%5\", plain %6 \"%7\"")
                                     .arg(r.url, r.pageHost)
                                     .arg(int(r.kind))
                                     .arg(int(fast.verdict))
                                     .arg(fast.patternText())
                                     .arg(int(plain.verdict))
                                     .arg(plain.pattern)));
            blocked += plain.verdict == ContentFilter::Verdict::Blocked;
            excepted += plain.verdict == ContentFilter::Verdict::Excepted;
            passed += plain.verdict == ContentFilter::Verdict::Pass;
        }
        qInfo("%d blocked, %d excepted, %d passed", blocked, excepted, passed);
        QVERIFY(blocked >= minimumEach);
        QVERIFY(passed >= minimumEach);
        QVERIFY(excepted >= minimumEach / 10);
    }

    test::TempHive m_hive;
    QList<AdblockList> m_lists;
    TkrSettings *m_settings = nullptr;
    std::unique_ptr<ContentFilter> m_filter;
    std::unique_ptr<PlainRule> m_rule;
};

ONDREL_TEST_MAIN(FilterDecisionTest)

#include "tst_filter_decision.moc"
