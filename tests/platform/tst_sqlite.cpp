// The SQLite helpers the stores share, on real files: kept statements start every use afresh,
// an uncommitted step leaves nothing behind, and a failed step says why it failed.

#include "platform/Sqlite.h"
#include "platform/StoreFile.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <sqlite3.h>

using namespace ondrel;

namespace {

// A store path under the home directory with a .sqlite suffix.
QString storePath(const QString &name) { return QDir::homePath() + QLatin1Char('/') + name + QStringLiteral(".sqlite"); }

// If the query fails, the empty text converts to 0, so a failure reads the same as an empty table.
qint64 rowCount(sqlite3 *db) { return SqlFirstText(db, "SELECT count(*) FROM t").toLongLong(); }

}  // namespace

class SqliteTest : public QObject {
    Q_OBJECT

private slots:
    // The statement is prepared once and reused; each use() must reset both its position and its
    // bindings.
    void keptStatementStartsEveryUseAfresh() {
        sqlite3 *db = OpenMemoryStore();
        QVERIFY(db);
        QVERIFY(SqlExec(db, "CREATE TABLE t(k INTEGER, v TEXT); INSERT INTO t VALUES(1, 'one'), (2, 'two')"));
        const SqlStatement find(db, "SELECT v FROM t WHERE k = ?");
        QVERIFY(find.ok());
        {
            auto q = find.use();
            q.bind(qint64(1));
            QVERIFY(q.next());
            QCOMPARE(q.text(0), QStringLiteral("one"));
        }  // left on its row: the next use must not continue from there
        {
            auto q = find.use();
            q.bind(qint64(2));
            QVERIFY(q.next());
            QCOMPARE(q.text(0), QStringLiteral("two"));
            QVERIFY(!q.next());
        }
        {
            // The binding was cleared, so the parameter is NULL, and k = NULL matches no row.
            auto q = find.use();  // no binding: the last one was cleared, so nothing matches
            QVERIFY(!q.next());
        }
        CloseStore(db);
        // CloseStore takes the pointer by reference and nulls it.
        QCOMPARE(db, nullptr);
    }

    void textAndBytesComeBackAsWritten() {
        sqlite3 *db = OpenMemoryStore();
        QVERIFY(SqlExec(db, "CREATE TABLE t(s TEXT, b BLOB)"));
        // Leading U+FEFF in text and a zero byte in the blob must both survive; the length
        // argument keeps the embedded zero in the QByteArray.
        const QString text = QStringLiteral("\uFEFFstarts with a mark, then \u00e9\u4e2d");
        const QByteArray bytes("\0\x01\xff", 3);
        QVERIFY(SqlQuery(db, "INSERT INTO t VALUES(?, ?)").bind(text).bind(bytes).run());
        SqlQuery q(db, "SELECT s, b FROM t");
        QVERIFY(q.next());
        QCOMPARE(q.text(0), text);
        QCOMPARE(q.blob(1), bytes);
        CloseStore(db);
    }

    void badStatementFailsQuietly() {
        sqlite3 *db = OpenMemoryStore();
        SqlQuery q(db, "SELECT FROM nowhere");
        QVERIFY(!q.ok());
        // A statement that failed to prepare still accepts chained binds, and next and run simply
        // return false.
        QVERIFY(!q.bind(qint64(1)).bind(QStringLiteral("x")).next());
        QVERIFY(!q.run());
        QVERIFY(!SqlExec(db, "NOT SQL"));
        // A failing query yields an empty string rather than an error value.
        QCOMPARE(SqlFirstText(db, "SELECT nothing FROM nowhere"), QString());
        CloseStore(db);
    }

    void uncommittedStepLeavesNothing() {
        sqlite3 *db = OpenDurableStore(storePath(QStringLiteral("steps")), 0);
        QVERIFY(db);
        QVERIFY(SqlExec(db, "CREATE TABLE t(k INTEGER)"));
        {
            SqlTransaction step(db);
            QVERIFY(step.begun());
            QVERIFY(SqlExec(db, "INSERT INTO t VALUES(1)"));
        }  // not committed
        QCOMPARE(rowCount(db), 0);
        {
            SqlTransaction step(db);
            QVERIFY(SqlExec(db, "INSERT INTO t VALUES(2)"));
            QVERIFY(step.commit());
            // A second commit on the same transaction returns false.
            QVERIFY(!step.commit());  // once only
        }
        QCOMPARE(rowCount(db), 1);
        CloseStore(db);
    }

    void failedStepTellsBusyFromOtherFailures() {
        const QString path = storePath(QStringLiteral("shared"));
        sqlite3 *holder = OpenDurableStore(path, 0);
        sqlite3 *other = OpenDurableStore(path, 0);
        QVERIFY(holder && other);
        QVERIFY(SqlExec(holder, "CREATE TABLE t(k INTEGER UNIQUE)"));

        SqlTransaction held(holder);
        QVERIFY(held.begun());
        {
            SqlTransaction blocked(other);  // the write lock is taken: it cannot begin
            // The holder's begun transaction already holds the write lock, so the other connection
            // cannot begin.
            QVERIFY(!blocked.begun());
            // rollBack reports why the step failed: here the file was busy.
            QCOMPARE(blocked.rollBack(), SqlFailure::Busy);
        }
        QVERIFY(held.commit());

        SqlTransaction step(other);
        QVERIFY(step.begun());
        QVERIFY(SqlExec(other, "INSERT INTO t VALUES(1)"));
        // The UNIQUE constraint rejects the duplicate; rollBack reports this as Other, and it
        // undoes the first insert too.
        QVERIFY(!SqlExec(other, "INSERT INTO t VALUES(1)"));  // a broken rule is no busy file
        QCOMPARE(step.rollBack(), SqlFailure::Other);
        QCOMPARE(rowCount(other), 0);  // rolled back, the first row with it
        CloseStore(holder);
        CloseStore(other);
    }

    void failedStepTellsAFileThatRefusesWriting() {
        const QString path = storePath(QStringLiteral("readonly"));
        sqlite3 *writer = OpenDurableStore(path, 0);
        QVERIFY(SqlExec(writer, "CREATE TABLE t(k INTEGER)"));
        CloseStore(writer);
        sqlite3 *reader = nullptr;
        // The raw read-only open bypasses the store helpers, so every write must fail.
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        SqlTransaction step(reader);
        // The chain stops at whichever step fails first; rollBack still reports ReadOnly as the
        // reason.
        const bool written = step.begun() && SqlExec(reader, "INSERT INTO t VALUES(1)") && step.commit();
        QVERIFY(!written);
        QCOMPARE(step.rollBack(), SqlFailure::ReadOnly);
        CloseStore(reader);
    }
};

ONDREL_TEST_MAIN(SqliteTest)
#include "tst_sqlite.moc"
