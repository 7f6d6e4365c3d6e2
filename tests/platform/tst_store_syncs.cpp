// Where the stores wait for the disk: a file system layer under SQLite notes every sync and the
// thread it ran on. Commits on the calling thread must sync nothing, the syncer's thread must put
// them into the store file itself soon after, and closing a store must leave all of it there.

#include "history/HistoryStore.h"
#include "platform/RegistryHive.h"
#include "platform/Sqlite.h"
#include "platform/StoreSyncer.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <memory>

using namespace ondrel;

namespace {

// A layer over SQLite's default file system that counts syncs, by the thread that asked.
class SyncWatch {
public:
    static void install() {
        static bool installed = false;
        if (installed) return;
        installed = true;
        s_base = sqlite3_vfs_find(nullptr);
        s_vfs = *s_base;
        s_vfs.zName = "syncwatch";
        s_vfs.szOsFile = int(sizeof(File)) + s_base->szOsFile;
        s_vfs.xOpen = open;
        sqlite3_vfs_register(&s_vfs, 1);
    }
    static void reset() { s_onMain = s_elsewhere = 0; }
    static int onMainThread() { return s_onMain; }
    static int elsewhere() { return s_elsewhere; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file *real;
    };
    static sqlite3_file *real(sqlite3_file *f) { return reinterpret_cast<File *>(f)->real; }

    static int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags) {
        auto *watched = reinterpret_cast<File *>(file);
        watched->real = reinterpret_cast<sqlite3_file *>(watched + 1);
        const int rc = s_base->xOpen(s_base, name, watched->real, flags, outFlags);
        if (rc != SQLITE_OK || !watched->real->pMethods) {
            watched->base.pMethods = nullptr;
            return rc;
        }
        s_methods = *watched->real->pMethods;
        s_methods.xClose = [](sqlite3_file *f) { return real(f)->pMethods->xClose(real(f)); };
        s_methods.xRead = [](sqlite3_file *f, void *b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xRead(real(f), b, n, o);
        };
        s_methods.xWrite = [](sqlite3_file *f, const void *b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xWrite(real(f), b, n, o);
        };
        s_methods.xTruncate = [](sqlite3_file *f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); };
        s_methods.xSync = [](sqlite3_file *f, int flags) {
            ++(QThread::currentThread() == qApp->thread() ? s_onMain : s_elsewhere);
            return real(f)->pMethods->xSync(real(f), flags);
        };
        s_methods.xFileSize = [](sqlite3_file *f, sqlite3_int64 *n) { return real(f)->pMethods->xFileSize(real(f), n); };
        s_methods.xLock = [](sqlite3_file *f, int l) { return real(f)->pMethods->xLock(real(f), l); };
        s_methods.xUnlock = [](sqlite3_file *f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
        s_methods.xCheckReservedLock = [](sqlite3_file *f, int *r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); };
        s_methods.xFileControl = [](sqlite3_file *f, int op, void *a) { return real(f)->pMethods->xFileControl(real(f), op, a); };
        s_methods.xSectorSize = [](sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); };
        s_methods.xDeviceCharacteristics = [](sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
        s_methods.xShmMap = [](sqlite3_file *f, int i, int s, int e, void volatile **p) {
            return real(f)->pMethods->xShmMap(real(f), i, s, e, p);
        };
        s_methods.xShmLock = [](sqlite3_file *f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); };
        s_methods.xShmBarrier = [](sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); };
        s_methods.xShmUnmap = [](sqlite3_file *f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); };
        s_methods.xFetch = [](sqlite3_file *f, sqlite3_int64 o, int n, void **p) {
            return real(f)->pMethods->xFetch(real(f), o, n, p);
        };
        s_methods.xUnfetch = [](sqlite3_file *f, sqlite3_int64 o, void *p) { return real(f)->pMethods->xUnfetch(real(f), o, p); };
        watched->base.pMethods = &s_methods;
        return rc;
    }

    static inline sqlite3_vfs *s_base = nullptr;
    static inline sqlite3_vfs s_vfs{};
    static inline sqlite3_io_methods s_methods{};
    static inline std::atomic<int> s_onMain{0};
    static inline std::atomic<int> s_elsewhere{0};
};

// What the store file alone holds, without its log: only what a checkpoint put there.
QString inFileAlone(const QString &path, const char *sql) {
    const QString copy = path + QStringLiteral(".alone");
    QFile::remove(copy);
    if (!QFile::copy(path, copy)) return QStringLiteral("(no file)");
    sqlite3 *db = nullptr;
    QString answer;
    if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        answer = SqlFirstText(db, sql);
    sqlite3_close_v2(db);
    QFile::remove(copy);
    return answer;
}

// A store that writes one change per call, with the query that counts the changes.
struct StoreUnderTest {
    std::function<void(int)> write;
    const char *count;
};

}  // namespace

class StoreSyncsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QObject> m_holder;  // keeps the store under test alive
    std::unique_ptr<HistoryStore> m_history;
    std::unique_ptr<RegistryHive> m_hive;
    QTemporaryDir m_dir;

    // Opens the store named by the row at path; its writes and the count of what they wrote.
    StoreUnderTest open(const QString &kind, const QString &path) {
        if (kind == QLatin1String("history")) {
            m_history = std::make_unique<HistoryStore>(path);
            return {[this](int i) {
                        QVERIFY(m_history->RecordVisit(QStringLiteral("http://site%1.test/").arg(i), QStringLiteral("t")));
                    },
                    "SELECT count(*) FROM visits"};
        }
        m_hive = std::make_unique<RegistryHive>(path);
        return {[this](int i) {
                    QVERIFY(m_hive->writeString(QStringLiteral("Software\\Ondrel\\Recovery"), QStringLiteral("Page%1").arg(i),
                                                QStringLiteral("http://site.test/")));
                },
                "SELECT count(*) FROM vals WHERE name LIKE 'Page%'"};
    }
    void closeStores() {
        m_history.reset();
        m_hive.reset();
    }

private slots:
    void initTestCase() {
        SyncWatch::install();
        QVERIFY(m_dir.isValid());
    }
    void cleanup() { closeStores(); }

    void stores_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("history") << QStringLiteral("history");
        QTest::newRow("settings and recovery entries") << QStringLiteral("settings");
    }

    // Many commits on this thread sync nothing here; the syncer puts them all in the file.
    void commitsWaitForNoDiskHere_data() { stores_data(); }
    void commitsWaitForNoDiskHere() {
        QFETCH(QString, kind);
        const QString path = m_dir.filePath(kind + QStringLiteral(".sqlite"));
        const StoreUnderTest store = open(kind, path);
        StoreSyncer::instance().Flush();  // what making the store wrote
        SyncWatch::reset();
        for (int i = 0; i < 50; ++i) store.write(i);
        QCOMPARE(SyncWatch::onMainThread(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(inFileAlone(path, store.count) == QLatin1String("50"), 10000);
        QVERIFY(SyncWatch::elsewhere() > 0);
        // One run for the whole batch, not one per commit: the log and the store, a few times.
        QVERIFY2(SyncWatch::elsewhere() < 20, qPrintable(QString::number(SyncWatch::elsewhere())));
        QCOMPARE(SyncWatch::onMainThread(), 0);
    }

    // A store closed right after its last commit leaves everything in its file.
    void closingPutsEverythingInTheFile_data() { stores_data(); }
    void closingPutsEverythingInTheFile() {
        QFETCH(QString, kind);
        const QString path = m_dir.filePath(kind + QStringLiteral("-closed.sqlite"));
        const StoreUnderTest store = open(kind, path);
        for (int i = 0; i < 20; ++i) store.write(i);
        closeStores();
        QCOMPARE(inFileAlone(path, store.count), QStringLiteral("20"));
    }

    // A sync asked for a file that went meanwhile does not make the file again.
    void aFileGoneMeanwhileIsNotMadeAgain() {
        const QString path = m_dir.filePath(QStringLiteral("gone.sqlite"));
        StoreSyncer::instance().Request(path);
        StoreSyncer::instance().Flush();
        QVERIFY(!QFile::exists(path));
    }
};

ONDREL_TEST_MAIN(StoreSyncsTest)
#include "tst_store_syncs.moc"
