/*
 * Opens, checks and moves aside the SQLite files that stores keep on disk. OpenDurableStore opens
 * a file read-write in WAL mode and hands the connection to the StoreSyncer. CheckStoreFile opens
 * the file read-only to judge it without changing it. When the file is damaged,
 * MoveDamagedFileAside renames it and its side files so a fresh store can be started.
 */
#include "StoreFile.h"

#include "Sqlite.h"
#include "StoreSyncer.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace ondrel {

sqlite3 *OpenDurableStore(const QString &path, int busyTimeoutMs) {
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        // The busy timeout is set first, because switching to WAL needs the file's lock.
        sqlite3_busy_timeout(db, busyTimeoutMs);
        if (SqlExec(db, "PRAGMA journal_mode=WAL")) {
            StoreSyncer::instance().Attach(db);
            return db;
        }
    }
    // Also closes the handle that a failed open or a failed WAL switch leaves behind.
    sqlite3_close_v2(db);
    return nullptr;
}

bool IsBusy(sqlite3 *db) { return FailureOf(db) == SqlFailure::Busy; }

StoreCheck CheckStoreFile(const QString &path, const QStringList &tables, int busyTimeoutMs) {
    const QFileInfo info(path);
    // SQLite treats an empty file as a new database, so it counts as usable like a missing one.
    if (!info.exists() || (info.isFile() && info.size() == 0)) return StoreCheck::Usable;
    if (!info.isFile() || !info.isReadable()) return StoreCheck::Unreadable;
    sqlite3 *db = nullptr;
    StoreCheck result = StoreCheck::Damaged;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, busyTimeoutMs);
        QByteArray names;
        // For example, tables {"keys", "values"} gives 'keys', 'values'.
        for (const QString &table : tables) names += (names.isEmpty() ? "'" : ", '") + table.toUtf8() + "'";
        const QByteArray otherTables = "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT IN (" + names + ")";
        const bool sound = SqlFirstText(db, "PRAGMA quick_check") == QLatin1String("ok");
        // The table count runs only on a file that passed the quick check.
        const bool onlyOurs = sound && SqlFirstText(db, otherTables.constData()) == QLatin1String("0");
        // Busy outranks Damaged, so a file that another process holds locked is never moved aside.
        if (IsBusy(db)) result = StoreCheck::Busy;
        else if (onlyOurs) result = StoreCheck::Usable;
    } else if (sqlite3_errcode(db) == SQLITE_CANTOPEN) {
        result = StoreCheck::Unreadable;
    }
    sqlite3_close_v2(db);
    return result;
}

QString MoveDamagedFileAside(const QString &path) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".damaged-") + stamp;
    // When the stamped name is taken, numbers are tried from 2 upward, as in
    // "<path>.damaged-<stamp>-2".
    for (int n = 2; QFileInfo::exists(target); ++n) target = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(path, target)) return QString();
    // The side files follow the main file to the same target name; a failure to rename one of them
    // is ignored.
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo::exists(side)) QFile::rename(side, target + QLatin1String(suffix));
    }
    return target;
}

}  // namespace ondrel
