/*
 * Wraps the SQLite C calls that the program's stores share. One-off SQL goes through an owning
 * SqlQuery, which prepares the statement and finalizes it at its end. A SqlStatement is prepared
 * once, and each use() hands out a non-owning SqlQuery that resets the statement and clears its
 * bindings when it goes. SqlTransaction pairs BEGIN IMMEDIATE with a ROLLBACK in its destructor
 * unless commit() succeeded. CloseStore asks the StoreSyncer to sync before the connection closes.
 */
#include "Sqlite.h"

#include "StoreSyncer.h"
#include "TextDecoding.h"

#include <sqlite3.h>

namespace ondrel {

bool SqlExec(sqlite3 *db, const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

QString SqlFirstText(sqlite3 *db, const char *sql) {
    SqlQuery query(db, sql);
    return query.next() ? query.text(0) : QString();
}

sqlite3 *OpenMemoryStore() {
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK)
        return db;
    // A failed open can still leave a handle that must be closed; closing a null handle does
    // nothing.
    sqlite3_close_v2(db);
    return nullptr;
}

void CloseStore(sqlite3 *&db) {
    if (!db) return;
    // Connections attached to the syncer commit without syncing, so a final sync is needed here.
    StoreSyncer::SyncBeforeClose(db);
    sqlite3_close_v2(db);
    db = nullptr;
}

SqlFailure FailureOf(sqlite3 *db) {
    if (!db) return SqlFailure::Other;
    switch (sqlite3_errcode(db)) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return SqlFailure::None;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return SqlFailure::Busy;
    case SQLITE_READONLY:
        return SqlFailure::ReadOnly;
    default:
        return SqlFailure::Other;
    }
}

// ---- SqlQuery ----

SqlQuery::SqlQuery(sqlite3 *db, const char *sql) {
    // When preparing fails, m_stmt stays null, so ok() is false and next() and run() return false.
    if (db) sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
}

SqlQuery::SqlQuery(sqlite3_stmt *kept, Kept) : m_stmt(kept), m_owned(false) {}

SqlQuery::~SqlQuery() {
    if (m_owned) {
        sqlite3_finalize(m_stmt);
    } else if (m_stmt) {
        // Resetting and clearing leaves the kept statement ready for its next use() with no old
        // values bound.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

SqlQuery &SqlQuery::bind(qint64 number) {
    // SQLite numbers parameters from 1, so the first bind() goes to parameter 1, the second to 2,
    // and so on.
    sqlite3_bind_int64(m_stmt, ++m_index, number);
    return *this;
}

SqlQuery &SqlQuery::bind(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, because utf8 is destroyed when this method
    // returns.
    sqlite3_bind_text(m_stmt, ++m_index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

SqlQuery &SqlQuery::bind(const QByteArray &blob) {
    sqlite3_bind_blob(m_stmt, ++m_index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    return *this;
}

bool SqlQuery::next() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW; }

bool SqlQuery::run() {
    if (!m_stmt) return false;
    const int rc = sqlite3_step(m_stmt);
    // A statement that yields rows counts as run once its first row arrives.
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

qint64 SqlQuery::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

QString SqlQuery::text(int column) const {
    // sqlite3_column_bytes is called after sqlite3_column_text so that it counts the UTF-8 bytes
    // of that text.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return decodeUtf8Exactly(QByteArrayView(bytes, sqlite3_column_bytes(m_stmt, column)));
}

QByteArray SqlQuery::blob(int column) const {
    // For a NULL column this gives a null pointer and length 0, which makes an empty array.
    const void *bytes = sqlite3_column_blob(m_stmt, column);
    return QByteArray(static_cast<const char *>(bytes), sqlite3_column_bytes(m_stmt, column));
}

// ---- SqlStatement ----

SqlStatement::SqlStatement(sqlite3 *db, const char *sql) {
    if (db) sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
}

SqlStatement::~SqlStatement() { sqlite3_finalize(m_stmt); }

// ---- SqlTransaction ----

SqlTransaction::SqlTransaction(sqlite3 *db) : m_db(db) { m_open = db && SqlExec(db, "BEGIN IMMEDIATE"); }

SqlTransaction::~SqlTransaction() {
    if (m_open) SqlExec(m_db, "ROLLBACK");
}

bool SqlTransaction::commit() {
    // When COMMIT fails, m_open stays true, so the destructor still rolls back.
    if (!m_open || !SqlExec(m_db, "COMMIT")) return false;
    m_open = false;
    return true;
}

SqlFailure SqlTransaction::rollBack() {
    // The error code is read before ROLLBACK, which would replace it.
    const SqlFailure why = FailureOf(m_db);
    if (m_open) SqlExec(m_db, "ROLLBACK");
    m_open = false;
    return why;
}

}  // namespace ondrel
