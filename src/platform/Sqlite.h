#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace ondrel {

// The SQLite calls that every store of the program shares (the settings hive, the history,
// the downloads, the site icons). Text goes in and out as UTF-8, read with every character kept.

// Runs one or more statements that return nothing; false on the first error.
bool SqlExec(sqlite3 *db, const char *sql);

// The first column of the first row of a query, as text; empty when there is none.
QString SqlFirstText(sqlite3 *db, const char *sql);

// A private, empty database in memory, for a store whose file cannot be used.
sqlite3 *OpenMemoryStore();

// Closes a connection, with what it committed to a file on disk first, and leaves the pointer
// null; a null pointer is left alone.
void CloseStore(sqlite3 *&db);

// Why the last call on a connection failed, as far as a store tells its callers.
enum class SqlFailure {
    None,
    Busy,      // another connection holds the lock (SQLITE_BUSY, SQLITE_LOCKED)
    ReadOnly,  // the file refuses writing
    Other,
};
SqlFailure FailureOf(sqlite3 *db);

// One run of a statement: binds its parameters in order, steps through its rows and reads
// their columns. Made from SQL it prepares the statement and finalizes it at its end; made
// from a kept SqlStatement it resets that one for its next use instead.
class SqlQuery {
public:
    SqlQuery(sqlite3 *db, const char *sql);
    ~SqlQuery();
    SqlQuery(const SqlQuery &) = delete;
    SqlQuery &operator=(const SqlQuery &) = delete;

    bool ok() const { return m_stmt != nullptr; }

    SqlQuery &bind(qint64 number);
    SqlQuery &bind(const QString &text);
    SqlQuery &bind(const QByteArray &blob);

    // Steps to the next row; false at the end and on an error.
    bool next();
    // Runs the statement (to its end, or to its first row); false on an error.
    bool run();

    qint64 integer(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;

private:
    friend class SqlStatement;
    struct Kept {};
    SqlQuery(sqlite3_stmt *kept, Kept);

    sqlite3_stmt *m_stmt = nullptr;
    bool m_owned = true;
    int m_index = 0;
};

// A statement prepared once and used many times (SqlQuery through use()).
class SqlStatement {
public:
    SqlStatement(sqlite3 *db, const char *sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    bool ok() const { return m_stmt != nullptr; }
    // A run with fresh bindings, reset when the query goes.
    SqlQuery use() const { return SqlQuery(m_stmt, SqlQuery::Kept{}); }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// One atomic, durable write step: "BEGIN IMMEDIATE" when made (which takes the write lock at
// once, so that a busy file shows here and not halfway), rolled back when it goes uncommitted.
class SqlTransaction {
public:
    explicit SqlTransaction(sqlite3 *db);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    // Whether the step began; when not, nothing needs rolling back.
    bool begun() const { return m_open; }
    bool commit();
    // Gives the step up and tells why it failed (what a failed begin, statement or commit left).
    SqlFailure rollBack();

private:
    sqlite3 *m_db;
    bool m_open = false;
};

}  // namespace ondrel
