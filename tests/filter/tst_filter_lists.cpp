// Imported filter lists: from a file and from an address, refreshed on their schedule, kept
// across runs, never replaced by something that is not a list.

#include "filter/AdblockList.h"
#include "filter/FilterLists.h"
#include "settings/TkrSettings.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using namespace ondrel;
using ondrel::test::TestHttpServer;

// Drives a FilterListManager against a local HTTP server and files in a fresh temporary hive,
// checking that lists taken from a file or an address block what they name, are reported and
// survive into a new manager built on the same settings and folder. init() replaces the hive
// before each test, so no settings, kept copies or cache carry over between tests. Most tests add
// a source, wait until the manager is no longer busy, then query its compiled lists. Refreshing
// goes through refreshDue and updateNow, and the kept conversion through loadCached, both intact
// and deliberately damaged.
class FilterListsTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    // Optional so that init can emplace a new hive before each test, destroying the previous one
    // with its files.
    std::optional<test::TempHive> m_hive;
    // Points into the current hive and is reset in init, so it is only valid once init has run for
    // the test.
    TkrSettings *m_settings = nullptr;

    // Every manager gets this folder, so a second manager in the same test sees the kept copies
    // and cache the first one left.
    QString folder() const { return m_hive->filePath(QStringLiteral("lists")); }

    // Returns an empty path when the file cannot be opened; writing an existing name truncates and
    // replaces its contents, which the tests use to edit a list.
    QString writeFile(const QString &name, const QByteArray &text) {
        const QString path = m_hive->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return QString();
        file.write(text);
        return path;
    }

    // Polls busy() for up to 30 seconds; false means work was still running at the deadline, and
    // callers turn that into a failure.
    static bool waitIdle(FilterListManager &lists) {
        return ondrel::test::waitUntil([&lists] { return !lists.busy(); }, 30000);
    }

    // False while nothing is compiled, so a check before any conversion reads as not blocked
    // instead of dereferencing a null result.
    static bool blocks(const FilterListManager &lists, const QString &url) {
        return lists.compiled() && lists.compiled()->matchUrl(url).verdict == CompiledFilterLists::Verdict::Blocked;
    }

private Q_SLOTS:
    // One server for the whole case; each test sets its responses by path.
    void initTestCase() { QVERIFY(m_server.listen()); }

    void init() {
        m_hive.emplace();
        m_settings = &m_hive->settings();
    }

    void fileListIsTakenReportedAndKept() {
        const QString path = writeFile(QStringLiteral("mine.txt"),
                                       "[Adblock Plus 2.0]\n! Title: Mine\n! Expires: 2 days\n||ads.test^\n"
                                       "||x.test^$popup\n/track/*$script,third-party\n##.ad\n");
        {
            // The inner scope destroys this manager before the next is built, so the second one
            // knows the list only from the settings and the lists folder.
            FilterListManager lists(*m_settings, folder());
            lists.start();
            QVERIFY(lists.add(path));
            QVERIFY(waitIdle(lists));
            QVERIFY(blocks(lists, QStringLiteral("https://cdn.ads.test/a.js")));
            QCOMPARE(lists.entries().size(), 1);
            const FilterListEntry entry = lists.entries().first();
            QCOMPARE(entry.title, QStringLiteral("Mine"));
            // The header's two days come out as 2 × 24 = 48 hours.
            QCOMPARE(entry.expiresHours, 48);
            QVERIFY(entry.updated.isValid());
            // Of the four rule lines the $popup one is skipped and named by its reason; the
            // element-hiding line counts as taken.
            QCOMPARE(entry.report, QStringLiteral("Mine: 3 rules taken (2 address patterns, 1 checked rules, 1 hiding rules), "
                                                  "1 skipped\nSkipped: pop-up rule (1)"));
        }
        QFile::remove(path);  // the kept copy serves the next run
        FilterListManager again(*m_settings, folder());
        // The spy is connected before start() so a compiledChanged emitted during start is still
        // counted.
        QSignalSpy compiled(&again, &FilterListManager::compiledChanged);
        again.start();
        QVERIFY(compiled.wait(20000));
        QVERIFY(blocks(again, QStringLiteral("https://ads.test/")));
        QCOMPARE(again.entries().first().title, QStringLiteral("Mine"));
    }

    void changedFileIsReadAgain() {
        const QString path = writeFile(QStringLiteral("list.txt"), "[Adblock Plus 2.0]\n||one.test^\n");
        FilterListManager lists(*m_settings, folder());
        QVERIFY(lists.add(path));
        QVERIFY(waitIdle(lists));
        QVERIFY(blocks(lists, QStringLiteral("http://one.test/")));
        writeFile(QStringLiteral("list.txt"), "[Adblock Plus 2.0]\n||two.test^\n");
        // A later modification time than the one read, as an edit a while later leaves.
        QFile changed(path);
        QVERIFY(changed.open(QIODevice::ReadWrite));
        QVERIFY(changed.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        changed.close();
        // The file is read again because its modification time now lies after the one recorded at
        // the first read.
        lists.refreshDue();
        QVERIFY(waitIdle(lists));
        QVERIFY(blocks(lists, QStringLiteral("http://two.test/")));
        // The old rule no longer blocks, so a changed list replaces its previous rules rather than
        // adding to them.
        QVERIFY(!blocks(lists, QStringLiteral("http://one.test/")));
    }

    void addressListIsFetchedAndAPageKeepsTheOldOne() {
        m_server.setResponse(QStringLiteral("/list.txt"), {200, "text/plain", "[Adblock Plus 2.0]\n||fetched.test^\n"});
        FilterListManager lists(*m_settings, folder());
        const QString address = m_server.url(QStringLiteral("/list.txt")).toString();
        QVERIFY(lists.add(address));
        QVERIFY(waitIdle(lists));
        QVERIFY(blocks(lists, QStringLiteral("https://fetched.test/x")));
        // The server now answers with a web page: the list in force stays, the error is shown.
        m_server.setResponse(QStringLiteral("/list.txt"), {200, "text/html", "<html><body>Moved</body></html>"});
        lists.updateNow(address);
        QVERIFY(waitIdle(lists));
        QVERIFY(blocks(lists, QStringLiteral("https://fetched.test/x")));
        // The failure is recorded on the entry while the previously compiled rules stay in force.
        QVERIFY(!lists.entries().first().error.isEmpty());
        // A 404 is likewise a failed fetch that leaves the old rules blocking.
        m_server.setResponse(QStringLiteral("/list.txt"), {404, "text/plain", "gone"});
        lists.updateNow(address);
        QVERIFY(waitIdle(lists));
        QVERIFY(blocks(lists, QStringLiteral("https://fetched.test/x")));
    }

    void onlyFilesAndSecureAddressesAreTaken_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://lists.example/easylist.txt" << true;
        QTest::newRow("plain http") << "http://lists.example/easylist.txt" << false;
        // Plain http is refused for a named host but taken for the loopback address.
        QTest::newRow("loopback http") << "http://127.0.0.1:8080/list.txt" << true;
        QTest::newRow("ftp") << "ftp://lists.example/list.txt" << false;
        QTest::newRow("no host") << "https:///list.txt" << false;
    }
    void onlyFilesAndSecureAddressesAreTaken() {
        QFETCH(QString, source);
        QFETCH(bool, accepted);
        QCOMPARE(FilterListManager::acceptableAddress(source), accepted);
    }

    void unreadableOrWrongFilesAreRefused() {
        FilterListManager lists(*m_settings, folder());
        QString error;
        // Each of the four sources here, a missing file, an HTML page, a folder and a plain-http
        // address, must be refused with the error filled in, and none may leave an entry behind.
        QVERIFY(!lists.add(m_hive->filePath(QStringLiteral("missing.txt")), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!lists.add(writeFile(QStringLiteral("page.html"), "<!DOCTYPE html><html></html>"), &error));
        QVERIFY(!lists.add(m_hive->path(), &error));  // a folder
        QVERIFY(!lists.add(QStringLiteral("http://lists.example/list.txt"), &error));
        QCOMPARE(lists.entries().size(), 0);
    }

    // Numbers of a damaged or hand-edited store stay within what the schedule can count.
    void storedNumbersOutOfRangeAreCut() {
        const QString address = m_server.url(QStringLiteral("/stored.txt")).toString();
        // The record is JSON stored under the FilterLists group, keyed by the list's address; a
        // manager reads it at construction.
        m_settings->WriteStr(QStringLiteral("FilterLists"), address,
                             QStringLiteral(R"({"title":"Stored","updated":1e300,"expires":1000000})"));
        FilterListManager lists(*m_settings, folder());
        QCOMPARE(lists.entries().size(), 1);
        const FilterListEntry entry = lists.entries().first();
        // An updated value of 1e300 seconds must come out as no valid time rather than an
        // overflowed date.
        QVERIFY(!entry.updated.isValid());
        QCOMPARE(entry.expiresHours, AdblockList::kLongestExpiresHours);
    }

    void scheduleFetchesDueListsOnly() {
        m_server.setResponse(QStringLiteral("/due.txt"),
                             {200, "text/plain", "[Adblock Plus 2.0]\n! Expires: 1 hours\n||due.test^\n"});
        FilterListManager lists(*m_settings, folder());
        const QString address = m_server.url(QStringLiteral("/due.txt")).toString();
        QVERIFY(lists.add(address));
        QVERIFY(waitIdle(lists));
        QCOMPARE(m_server.requestCount(QStringLiteral("/due.txt")), 1);
        lists.refreshDue();  // not due yet
        QVERIFY(waitIdle(lists));
        QCOMPARE(m_server.requestCount(QStringLiteral("/due.txt")), 1);
        // An hour later (as stored), it is fetched again.
        QJsonObject data =
            QJsonDocument::fromJson(m_settings->ReadStr(QStringLiteral("FilterLists"), address, QString()).toUtf8()).object();
        // 3700 seconds back is just over the 3600 seconds of the list's one-hour expiry, so the
        // record now reads as due.
        data.insert(QStringLiteral("updated"), double(QDateTime::currentSecsSinceEpoch() - 3700));
        m_settings->WriteStr(QStringLiteral("FilterLists"), address, QString::fromUtf8(QJsonDocument(data).toJson()));
        // A new manager reads the edited record from the settings.
        FilterListManager later(*m_settings, folder());
        later.refreshDue();
        QVERIFY(waitIdle(later));
        QCOMPARE(m_server.requestCount(QStringLiteral("/due.txt")), 2);
    }

    // A run after the one that converted the lists has them at once from the cache, before any
    // conversion: nothing to wait for, no signal to miss.
    void keptConversionIsInForceAtOnce() {
        const QString path = writeFile(QStringLiteral("kept.txt"), "[Adblock Plus 2.0]\n! Title: Kept\n||kept.test^\n");
        {
            FilterListManager lists(*m_settings, folder());
            QVERIFY(lists.add(path));
            QVERIFY(waitIdle(lists));
        }
        QVERIFY(QFileInfo::exists(folder() + QStringLiteral("/compiled.cache")));
        FilterListManager again(*m_settings, folder());
        QSignalSpy compiled(&again, &FilterListManager::compiledChanged);
        // loadCached puts the cached lists in force and emits compiledChanged at once, counted
        // here as exactly one emission.
        QVERIFY(again.loadCached());
        QCOMPARE(compiled.size(), 1);
        QVERIFY(blocks(again, QStringLiteral("https://www.kept.test/a.js")));
        // No conversion follows: the cache was made from these very texts.
        again.start();
        QVERIFY(!again.busy());
        // For 300 ms no second emission may arrive, which would mean start converted the lists
        // anyway.
        QVERIFY(ondrel::test::holdsFor([&] { return compiled.size() == 1; }, 300));
    }

    // A cache of other texts, damaged or cut short is not used; the conversion that follows puts
    // the lists in force and keeps a good cache again.
    void aStaleOrDamagedCacheIsConvertedAgain_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("the list's text changed") << QStringLiteral("text");
        QTest::newRow("a byte of the lists changed") << QStringLiteral("byte");
        QTest::newRow("cut short") << QStringLiteral("cut");
        QTest::newRow("empty") << QStringLiteral("empty");
        QTest::newRow("another format") << QStringLiteral("format");
    }
    void aStaleOrDamagedCacheIsConvertedAgain() {
        QFETCH(QString, damage);
        const QString path = writeFile(QStringLiteral("list.txt"), "[Adblock Plus 2.0]\n||old.test^\n");
        {
            FilterListManager lists(*m_settings, folder());
            QVERIFY(lists.add(path));
            QVERIFY(waitIdle(lists));
        }
        const QString cachePath = folder() + QStringLiteral("/compiled.cache");
        QFile cache(cachePath);
        QVERIFY(cache.open(QIODevice::ReadOnly));
        QByteArray bytes = cache.readAll();
        cache.close();
        // For a changed text the list is converted anew from the edited file and the old cache
        // bytes are then written back, so the cache no longer belongs to the texts in force.
        if (damage == u"text") {
            FilterListManager lists(*m_settings, folder());
            writeFile(QStringLiteral("list.txt"), "[Adblock Plus 2.0]\n||new.test^\n");
            lists.updateNow(path);
            QVERIFY(waitIdle(lists));
            QFile kept(cachePath);
            QVERIFY(kept.open(QIODevice::WriteOnly));
            kept.write(bytes);  // the cache of the old text, beside the new text
        } else {
            // XOR with 0x20 flips one bit a hundred bytes from the end.
            if (damage == u"byte") bytes[bytes.size() - 100] = char(bytes.at(bytes.size() - 100) ^ 0x20);
            // Chopping a third of the length leaves the cache cut short.
            if (damage == u"cut") bytes.chop(bytes.size() / 3);
            if (damage == u"empty") bytes.clear();
            // Alters one byte near the start of the file for the row named another format.
            if (damage == u"format") bytes[8] = char(bytes.at(8) + 1);
            QVERIFY(cache.open(QIODevice::WriteOnly));
            cache.write(bytes);
        }
        cache.close();

        FilterListManager again(*m_settings, folder());
        // Every kind of damage must make loadCached refuse, leaving nothing compiled until start
        // converts the lists again.
        QVERIFY(!again.loadCached());
        QVERIFY(!again.compiled());
        again.start();
        QVERIFY(waitIdle(again));
        // Only the text case expects the new rule; the other damages keep the unchanged list, so
        // the old rule must block.
        const QString expected = damage == u"text" ? QStringLiteral("https://new.test/") : QStringLiteral("https://old.test/");
        QVERIFY(blocks(again, expected));
        // A third manager that loads the cache shows the conversion after the refusal wrote a good
        // cache again.
        FilterListManager third(*m_settings, folder());
        QVERIFY(third.loadCached());
        QVERIFY(blocks(third, expected));
    }
};

// Builds the test runner's entry point for this case.
ONDREL_TEST_MAIN(FilterListsTest)

#include "tst_filter_lists.moc"
