// The history store on real SQLite files: visits, titles, enumeration, deletion, a damaged
// file, and several processes writing the same file.

#include "history/HistoryStore.h"
#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <memory>
#include <vector>

using namespace ondrel;

namespace {
// One day in milliseconds, the unit of every time the tests pass to the store.
constexpr qint64 kDay = 24 * 3600 * 1000LL;
constexpr qint64 kT0 = 1700000000000LL;

// Reduces entries to their addresses so that the order the store returns can be compared as a
// list.
QStringList urlsOf(const QList<HistoryEntry> &entries) {
    QStringList urls;
    for (const HistoryEntry &e : entries) urls << e.url;
    return urls;
}
}  // namespace

class HistoryStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString path() const { return m_dir->filePath(QStringLiteral("history.sqlite")); }

private Q_SLOTS:
    // Each test gets its own temporary directory, and cleanup removes it with the history file
    // inside, so no test sees another's file.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { m_dir.reset(); }

    // Only http, https and file addresses are recorded; about pages, the program's own pages,
    // engine error pages, data, script and empty addresses are refused.
    void recordable_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("recordable");
        QTest::newRow("http") << "http://example.com/a?b=1" << true;
        QTest::newRow("https") << "https://example.com/" << true;
        QTest::newRow("file") << "file:///tmp/x.html" << true;
        QTest::newRow("about:blank") << "about:blank" << false;
        QTest::newRow("about other") << "about:version" << false;
        QTest::newRow("internal page") << "ondrel:blocked" << false;
        QTest::newRow("engine error page") << "chrome-error://chromewebdata/" << false;
        QTest::newRow("data") << "data:text/html,<p>x" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("empty") << "" << false;
    }
    void recordable() {
        QFETCH(QString, url);
        QFETCH(bool, recordable);
        QCOMPARE(HistoryStore::IsRecordable(url), recordable);
        // Built on an empty path, the store still records and counts, so this check needs no file.
        HistoryStore store(QString{});
        // RecordVisit must return the same answer as IsRecordable, and a refused address must
        // leave the count at zero.
        QCOMPARE(store.RecordVisit(url, QStringLiteral("t"), kT0), recordable);
        QCOMPARE(store.Count(), recordable ? 1 : 0);
    }

    // The inner block destroys the first store before the second one opens the file, so the final
    // comparison reads what reached the disk.
    void visitsCountAndKeepTitleAcrossReopening() {
        {
            HistoryStore store(path());
            QVERIFY(store.isPersistent());
            QSignalSpy recorded(&store, &HistoryStore::visitRecorded);
            QVERIFY(store.RecordVisit(QStringLiteral("https://news.example/today"), QStringLiteral("Morning news"), kT0));
            // A second visit at kT0 + 1000 with an empty title raises the count to 2 and moves the
            // last visit to kT0 + 1000.
            QVERIFY(store.RecordVisit(QStringLiteral("https://news.example/today"), QString(), kT0 + 1000));
            QCOMPARE(recorded.count(), 2);
            const auto last = recorded.last().first().value<HistoryEntry>();
            QCOMPARE(last.visitCount, 2);
            QCOMPARE(last.title, QStringLiteral("Morning news"));  // an empty title keeps the known one
            QSignalSpy titled(&store, &HistoryStore::titleChanged);
            QVERIFY(store.SetTitle(QStringLiteral("https://news.example/today"), QStringLiteral("Evening news")));
            // SetTitle on an address with no entry returns false and emits nothing, so
            // titleChanged is counted once.
            QVERIFY(!store.SetTitle(QStringLiteral("https://unknown.example/"), QStringLiteral("x")));
            QCOMPARE(titled.count(), 1);
        }
        HistoryStore again(path());
        const auto entry = again.Entry(QStringLiteral("https://news.example/today"));
        QVERIFY(entry);
        // The expected fields are address, title, host, last visit and visit count: the later
        // title, the host taken from the address, the second visit's time and two visits.
        QCOMPARE(*entry, (HistoryEntry{QStringLiteral("https://news.example/today"), QStringLiteral("Evening news"),
                                       QStringLiteral("news.example"), kT0 + 1000, 2}));
    }

    void enumerateByTimeAndSite() {
        HistoryStore store(path());
        store.RecordVisit(QStringLiteral("https://a.example/1"), QStringLiteral("A1"), kT0);
        store.RecordVisit(QStringLiteral("https://B.example/1"), QStringLiteral("B1"), kT0 + kDay);
        store.RecordVisit(QStringLiteral("https://a.example/2"), QStringLiteral("A2"), kT0 + 2 * kDay);
        store.RecordVisit(QStringLiteral("https://a.example/1"), QStringLiteral("A1"), kT0 + 3 * kDay);
        // Without a range, entries come newest last visit first: a/1 last at kT0 + 3 days, a/2 at
        // + 2 days, B/1 at + 1 day.
        QCOMPARE(urlsOf(store.EntriesByTime()),
                 QStringList({"https://a.example/1", "https://a.example/2", "https://B.example/1"}));
        // In a range an address counts by its visits inside it.
        QCOMPARE(urlsOf(store.EntriesByTime(kT0, kT0 + 2 * kDay)), QStringList({"https://B.example/1", "https://a.example/1"}));
        // Hosts are listed in lower case: "B.example" in the address gives "b.example".
        QCOMPARE(store.Sites(), QStringList({"a.example", "b.example"}));
        // The end of a range is left out: a/2, visited exactly at kT0 + 2 days, falls outside, so
        // only b's visit at kT0 + 1 day counts.
        QCOMPARE(store.Sites(kT0 + kDay, kT0 + 2 * kDay), QStringList({"b.example"}));
        // The site is matched without regard to case, so "A.example" finds both of a's pages.
        QCOMPARE(urlsOf(store.EntriesOfSite(QStringLiteral("A.example"))),
                 QStringList({"https://a.example/1", "https://a.example/2"}));
        // Up to kT0 + 3 days, a/1's visit at that time is left out, so a/1 counts by its visit at
        // kT0 and falls behind a/2 at kT0 + 2 days.
        QCOMPARE(urlsOf(store.EntriesOfSite(QStringLiteral("a.example"), 0, kT0 + 3 * kDay)),
                 QStringList({"https://a.example/2", "https://a.example/1"}));
    }

    void deleteOneRangeAndAll() {
        HistoryStore store(path());
        store.RecordVisit(QStringLiteral("https://a.example/"), QStringLiteral("A"), kT0);
        store.RecordVisit(QStringLiteral("https://a.example/"), QStringLiteral("A"), kT0 + 2 * kDay);
        store.RecordVisit(QStringLiteral("https://b.example/"), QStringLiteral("B"), kT0 + kDay);
        store.RecordVisit(QStringLiteral("https://c.example/"), QStringLiteral("C"), kT0 + 3 * kDay);

        QSignalSpy removed(&store, &HistoryStore::urlRemoved);
        // Removing one address emits urlRemoved once, and its host leaves the site list with it.
        QVERIFY(store.DeleteUrl(QStringLiteral("https://c.example/")));
        QCOMPARE(removed.count(), 1);
        QVERIFY(!store.Entry(QStringLiteral("https://c.example/")));
        QVERIFY(store.Sites().indexOf(QStringLiteral("c.example")) < 0);

        // The range takes b's only visit and one of a's two.
        QVERIFY(store.DeleteRange(kT0 + kDay, kT0 + 3 * kDay));
        QVERIFY(!store.Entry(QStringLiteral("https://b.example/")));
        const auto a = store.Entry(QStringLiteral("https://a.example/"));
        QVERIFY(a);
        QCOMPARE(a->visitCount, 1);
        // The remaining visit count and last visit are worked out from the visits left: only a's
        // visit at kT0 remains, so 1 and kT0.
        QCOMPARE(a->lastVisit, kT0);

        QSignalSpy reset(&store, &HistoryStore::reset);
        // Clear emits reset once, and afterwards neither Count nor EntriesByTime sees any entry.
        QVERIFY(store.Clear());
        QCOMPARE(reset.count(), 1);
        QCOMPARE(store.Count(), 0);
        QVERIFY(store.EntriesByTime().isEmpty());
    }

    void damagedFileIsMovedAside_data() {
        QTest::addColumn<QByteArray>("content");
        // Two unreadable files: 4096 bytes that are not a database at all, and SQLite's header
        // string followed only by 100 zero bytes.
        QTest::newRow("garbage") << QByteArray(4096, 'x');
        QByteArray header("SQLite format 3", 16);
        QTest::newRow("truncated database") << header + QByteArray(100, '\0');
    }
    void damagedFileIsMovedAside() {
        QFETCH(QByteArray, content);
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // The store moves the unreadable file aside, starts a new one at the same path and stays
        // persistent, so the next visit is recorded on disk.
        HistoryStore store(path());
        QVERIFY(store.isPersistent());
        QVERIFY(!store.movedAsidePath().isEmpty());
        QFile aside(store.movedAsidePath());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), content);  // kept exactly as found
        QVERIFY(store.RecordVisit(QStringLiteral("https://a.example/"), QStringLiteral("A"), kT0));
        QCOMPARE(store.Count(), 1);
    }

    // A readable SQLite file with other tables is moved aside too, not written into: its notes row
    // is read back from the moved path.
    void anotherKindOfDatabaseIsNotWrittenInto() {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path()).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('kept')", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        HistoryStore store(path());
        QVERIFY(!store.movedAsidePath().isEmpty());
        QCOMPARE(sqlite3_open(QFile::encodeName(store.movedAsidePath()).constData(), &db), SQLITE_OK);
        sqlite3_stmt *q = nullptr;
        sqlite3_prepare_v2(db, "SELECT text FROM notes", -1, &q, nullptr);
        QCOMPARE(sqlite3_step(q), SQLITE_ROW);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(q, 0))), QByteArray("kept"));
        sqlite3_finalize(q);
        sqlite3_close(db);
    }

    // A file another process holds locked, for readers too: the store opens at once in memory,
    // takes this run's visits, and once the lock goes reads the file and writes them into it.
    // The file is never taken for damaged.
    void lockedFileIsWrittenOnceItFrees() {
        // The child creates the file in rollback journal mode and holds an exclusive transaction,
        // which keeps readers out too; "holding 1" says the lock is in place.
        test::ChildProcess locker(QStringLiteral(HISTORY_CHILD), {QStringLiteral("--lock"), path()});
        QVERIFY(locker.start());
        QVERIFY(locker.says(QStringLiteral("holding 1"), 30000));

        HistoryStore store(path());
        // While the file is locked the store reports that it is waiting, yet visits and title
        // changes are accepted and visible at once.
        QVERIFY(store.isWaitingForFile());
        QSignalSpy recorded(&store, &HistoryStore::visitRecorded);
        QVERIFY(store.RecordVisit(QStringLiteral("https://during.example/"), QStringLiteral("During"), kT0 + kDay));
        QCOMPARE(recorded.size(), 1);
        QVERIFY(store.SetTitle(QStringLiteral("https://during.example/"), QStringLiteral("Renamed")));
        QCOMPARE(urlsOf(store.EntriesByTime()), QStringList{QStringLiteral("https://during.example/")});

        QSignalSpy reset(&store, &HistoryStore::reset);
        // Released, the child leaves without committing its title update, so the file holds only
        // its one earlier visit.
        locker.release();
        QVERIFY(locker.finish(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!store.isWaitingForFile(), 10000);
        // Taking in the file once it frees emits reset at least once, so views rebuild from the
        // merged entries.
        QVERIFY(!reset.isEmpty());
        const QStringList expected{QStringLiteral("https://during.example/"), QStringLiteral("https://earlier.example/")};
        // The visit made while waiting is at kT0 + 1 day, newer than the file's visit at the same
        // value as kT0, so it comes first.
        QCOMPARE(urlsOf(store.EntriesByTime()), expected);
        HistoryStore again(path());
        QCOMPARE(urlsOf(again.EntriesByTime()), expected);
        QCOMPARE(again.Entry(QStringLiteral("https://during.example/"))->title, QStringLiteral("Renamed"));
        // No moved-aside copy exists: the locked file was waited for, not treated as damaged.
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.damaged-*")}), QStringList());
    }

    void severalProcessesWriteAtOnce() {
        // Two children each write 40 own addresses and 40 visits of the shared address while this
        // process writes 40 visits of the same shared address.
        const int count = 40;
        HistoryStore store(path());
        // False right after opening; each call reports only changes since the one before, as the
        // last two calls show.
        QVERIFY(!store.ChangedElsewhere());
        std::vector<std::unique_ptr<test::ChildProcess>> children;
        for (const char *prefix : {"one", "two"}) {
            children.push_back(std::make_unique<test::ChildProcess>(
                QStringLiteral(HISTORY_CHILD), QStringList{path(), QLatin1String(prefix), QString::number(count)}));
            QVERIFY(children.back()->start());
        }
        for (int i = 0; i < count; ++i)
            QVERIFY(store.RecordVisit(QStringLiteral("https://shared.example/"), QStringLiteral("shared")));
        for (const auto &child : children) {
            QVERIFY(child->finish());
            QCOMPARE(child->output().trimmed(), QStringLiteral("done 0"));
        }
        // 3 × 40 = 120 visits of the shared address from three writers, none lost.
        QCOMPARE(store.Entry(QStringLiteral("https://shared.example/"))->visitCount, 3 * count);
        // One shared entry plus 2 × 40 own pages gives 81 entries.
        QCOMPARE(store.Count(), 1 + 2 * count);
        QCOMPARE(store.EntriesOfSite(QStringLiteral("one.example")).size(), count);
        QVERIFY(store.ChangedElsewhere());
        // The first call saw the children's writes; the second finds nothing new since then.
        QVERIFY(!store.ChangedElsewhere());
    }
};

ONDREL_TEST_MAIN(HistoryStoreTest)
#include "tst_history_store.moc"
