#include "DownloadStore.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace ondrel {

DownloadStore::DownloadStore(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_exec(m_db,
                     "PRAGMA busy_timeout=3000;"
                     "CREATE TABLE IF NOT EXISTS downloads(id INTEGER PRIMARY KEY, url TEXT NOT NULL, path TEXT NOT NULL,"
                     " size INTEGER NOT NULL, finished INTEGER NOT NULL);",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

DownloadStore::~DownloadStore() { sqlite3_close(m_db); }

QString DownloadStore::defaultPath() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/ondrel/downloads.sqlite");
}

namespace {
QString columnText(sqlite3_stmt *stmt, int column) {
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)), sqlite3_column_bytes(stmt, column));
}
}  // namespace

QList<FinishedDownload> DownloadStore::load() const {
    QList<FinishedDownload> out;
    sqlite3_stmt *stmt = nullptr;
    if (!m_db || sqlite3_prepare_v2(m_db, "SELECT url, path, size, finished FROM downloads ORDER BY id", -1, &stmt, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out.append({columnText(stmt, 0), columnText(stmt, 1), sqlite3_column_int64(stmt, 2), sqlite3_column_int64(stmt, 3)});
    sqlite3_finalize(stmt);
    return out;
}

bool DownloadStore::add(const FinishedDownload &download) {
    sqlite3_stmt *stmt = nullptr;
    if (!m_db || sqlite3_prepare_v2(m_db, "INSERT INTO downloads(url, path, size, finished) VALUES(?, ?, ?, ?)", -1, &stmt,
                                    nullptr) != SQLITE_OK)
        return false;
    const QByteArray url = download.url.toUtf8();
    const QByteArray path = download.path.toUtf8();
    sqlite3_bind_text(stmt, 1, url.constData(), int(url.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, path.constData(), int(path.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(stmt, 3, download.size);
    sqlite3_bind_int64(stmt, 4, download.finishedAt);
    const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    return ok;
}

bool DownloadStore::clear() {
    return m_db && sqlite3_exec(m_db, "DELETE FROM downloads", nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace ondrel
