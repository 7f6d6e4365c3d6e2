#include "HistoryStore.h"

#include "platform/FileLock.h"
#include "platform/StoreFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QVariant>

#include <sqlite3.h>

#include <cstdio>

namespace ondrel {

namespace {

const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS urls("
    "  id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, host TEXT NOT NULL, title TEXT NOT NULL DEFAULT '',"
    "  visit_count INTEGER NOT NULL DEFAULT 0, last_visit INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS visits(id INTEGER PRIMARY KEY, url_id INTEGER NOT NULL, time INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS visits_time ON visits(time);"
    "CREATE INDEX IF NOT EXISTS visits_url ON visits(url_id);"
    "CREATE INDEX IF NOT EXISTS urls_host ON urls(host);";

const char *const kColumns = "u.url, u.title, u.host, u.last_visit, u.visit_count";

// One prepared statement, finalized when it goes out of scope.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_stmt != nullptr; }
    Statement &bind(const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_stmt, ++m_index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement &bind(qint64 number) {
        sqlite3_bind_int64(m_stmt, ++m_index, number);
        return *this;
    }
    Statement &bind(const QVariant &value) {
        return value.typeId() == QMetaType::QString ? bind(value.toString()) : bind(value.toLongLong());
    }
    bool next() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW; }
    bool run() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_DONE; }
    QString text(int column) const {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)),
                                 sqlite3_column_bytes(m_stmt, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_index = 0;
};

QString firstText(sqlite3 *db, const char *sql) {
    Statement q(db, sql);
    return q.next() ? q.text(0) : QString();
}

// A file that is missing, empty, or a sound database whose tables are all history tables.
bool isUsableFile(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists() || (info.isFile() && info.size() == 0)) return true;
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                              nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(db, 10000);
        ok = firstText(db, "PRAGMA quick_check") == QLatin1String("ok") &&
             firstText(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT IN ('urls', 'visits')") ==
                 QLatin1String("0");
    }
    sqlite3_close_v2(db);
    return ok;
}

}  // namespace

HistoryStore::HistoryStore(const QString &filePath, QObject *parent) : QObject(parent), m_filePath(filePath) {
    qRegisterMetaType<HistoryEntry>();
    if (filePath.isEmpty()) {
        openInMemory();
        return;
    }
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    if (!openFile(filePath)) recoverDamagedFile();
}

HistoryStore::~HistoryStore() { close(); }

QString HistoryStore::defaultPath() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/ondrel/history.sqlite");
}

bool HistoryStore::IsRecordable(const QString &url) {
    const QUrl parsed(url);
    if (!parsed.isValid()) return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !parsed.host().isEmpty();
    return scheme == QLatin1String("file") || scheme == QLatin1String("ftp");
}

QString HistoryStore::SiteOf(const QString &url) { return QUrl(url).host().toLower(); }

bool HistoryStore::exec(const char *sql) const { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool HistoryStore::openFile(const QString &path) {
    close();
    if (!isUsableFile(path)) return false;
    // Another process writes for milliseconds at a time; waiting longer would stall the window.
    m_db = OpenDurableStore(path, 3000);
    if (!m_db || !prepareSchema()) {
        close();
        return false;
    }
    m_persistent = true;
    return true;
}

void HistoryStore::openInMemory() {
    close();
    sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    prepareSchema();
    m_persistent = false;
}

bool HistoryStore::prepareSchema() {
    if (firstText(m_db, "SELECT count(*) FROM sqlite_master WHERE name IN ('urls', 'visits', 'visits_time', "
                        "'visits_url', 'urls_host')") == QLatin1String("5"))
        return true;
    if (!exec("BEGIN IMMEDIATE")) return false;
    if (!exec(kSchema) || !exec("COMMIT")) {
        exec("ROLLBACK");
        return false;
    }
    return true;
}

void HistoryStore::close() {
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_persistent = false;
}

void HistoryStore::recoverDamagedFile() {
    // Only one process moves the file aside; the others wait for the lock and find the new one.
    FileLock lock(m_filePath + QStringLiteral(".lock"));
    lock.lock(60000);
    if (openFile(m_filePath)) return;
    const QString target = MoveDamagedFileAside(m_filePath);
    const bool moved = !target.isEmpty();
    if (moved) m_movedAside = target;
    if (moved && openFile(m_filePath)) {
        std::fprintf(stderr, "Ondrel: the history %s could not be read; it was moved to %s and a new one was started.\n",
                     qPrintable(m_filePath), qPrintable(target));
        return;
    }
    std::fprintf(stderr, "Ondrel: the history %s could not be read; visits are kept in memory for this run.\n",
                 qPrintable(m_filePath));
    openInMemory();
}

bool HistoryStore::RecordVisit(const QString &url, const QString &title, qint64 time) {
    if (!m_db || !IsRecordable(url)) return false;
    if (time <= 0) time = QDateTime::currentMSecsSinceEpoch();
    if (!exec("BEGIN IMMEDIATE")) return false;
    Statement upsert(m_db,
                     "INSERT INTO urls(url, host, title, visit_count, last_visit) VALUES(?, ?, ?, 1, ?) "
                     "ON CONFLICT(url) DO UPDATE SET visit_count = visit_count + 1, last_visit = max(last_visit, excluded.last_visit), "
                     "title = CASE WHEN excluded.title = '' THEN title ELSE excluded.title END "
                     "RETURNING id, title, visit_count, last_visit");
    upsert.bind(url).bind(SiteOf(url)).bind(title).bind(time);
    HistoryEntry entry{url, title, SiteOf(url), time, 1};
    bool ok = upsert.next();
    if (ok) {
        const qint64 id = upsert.integer(0);
        entry.title = upsert.text(1);
        entry.visitCount = int(upsert.integer(2));
        entry.lastVisit = upsert.integer(3);
        upsert.run();  // finish the statement before the next one
        Statement visit(m_db, "INSERT INTO visits(url_id, time) VALUES(?, ?)");
        ok = visit.bind(id).bind(time).run();
    }
    if (!ok || !exec("COMMIT")) {
        exec("ROLLBACK");
        return false;
    }
    Q_EMIT visitRecorded(entry);
    return true;
}

bool HistoryStore::SetTitle(const QString &url, const QString &title) {
    if (!m_db || title.isEmpty()) return false;
    Statement q(m_db, "UPDATE urls SET title = ? WHERE url = ? AND title <> ?");
    if (!q.bind(title).bind(url).bind(title).run() || sqlite3_changes(m_db) == 0) return false;
    Q_EMIT titleChanged(url, title);
    return true;
}

QList<HistoryEntry> HistoryStore::entries(const char *sql, const QList<QVariant> &binds) const {
    QList<HistoryEntry> list;
    if (!m_db) return list;
    Statement q(m_db, sql);
    for (const QVariant &value : binds) q.bind(value);
    while (q.next()) list.append({q.text(0), q.text(1), q.text(2), q.integer(3), int(q.integer(4))});
    return list;
}

std::optional<HistoryEntry> HistoryStore::Entry(const QString &url) const {
    const auto list =
        entries("SELECT u.url, u.title, u.host, u.last_visit, u.visit_count FROM urls u WHERE u.url = ?", {url});
    if (list.isEmpty()) return std::nullopt;
    return list.first();
}

QList<HistoryEntry> HistoryStore::EntriesByTime(qint64 from, qint64 to) const {
    if (from <= 0 && to == kForever)
        return entries("SELECT u.url, u.title, u.host, u.last_visit, u.visit_count FROM urls u ORDER BY u.last_visit DESC, u.id DESC",
                       {});
    return entries("SELECT u.url, u.title, u.host, max(v.time) AS t, u.visit_count FROM visits v JOIN urls u ON u.id = v.url_id "
                   "WHERE v.time >= ? AND v.time < ? GROUP BY u.id ORDER BY t DESC, u.id DESC",
                   {from, to});
}

QStringList HistoryStore::Sites(qint64 from, qint64 to) const {
    QStringList sites;
    if (!m_db) return sites;
    Statement q(m_db, "SELECT DISTINCT u.host FROM visits v JOIN urls u ON u.id = v.url_id "
                      "WHERE v.time >= ? AND v.time < ? ORDER BY u.host");
    q.bind(from).bind(to);
    while (q.next()) sites.append(q.text(0));
    return sites;
}

QList<HistoryEntry> HistoryStore::EntriesOfSite(const QString &site, qint64 from, qint64 to) const {
    return entries("SELECT u.url, u.title, u.host, max(v.time) AS t, u.visit_count FROM visits v JOIN urls u ON u.id = v.url_id "
                   "WHERE u.host = ? AND v.time >= ? AND v.time < ? GROUP BY u.id ORDER BY t DESC, u.id DESC",
                   {site.toLower(), from, to});
}

int HistoryStore::Count() const { return m_db ? firstText(m_db, "SELECT count(*) FROM urls").toInt() : 0; }

bool HistoryStore::DeleteUrl(const QString &url) {
    if (!m_db || !exec("BEGIN IMMEDIATE")) return false;
    Statement visits(m_db, "DELETE FROM visits WHERE url_id = (SELECT id FROM urls WHERE url = ?)");
    Statement urls(m_db, "DELETE FROM urls WHERE url = ?");
    const bool ok = visits.bind(url).run() && urls.bind(url).run();
    const bool removed = ok && sqlite3_changes(m_db) > 0;
    if (!ok || !exec("COMMIT")) {
        exec("ROLLBACK");
        return false;
    }
    if (removed) Q_EMIT urlRemoved(url);
    return true;
}

bool HistoryStore::DeleteRange(qint64 from, qint64 to) {
    if (!m_db || !exec("BEGIN IMMEDIATE")) return false;
    Statement visits(m_db, "DELETE FROM visits WHERE time >= ? AND time < ?");
    bool ok = visits.bind(from).bind(to).run();
    // What is left of each address: its remaining visits, or nothing.
    ok = ok && exec("DELETE FROM urls WHERE id NOT IN (SELECT url_id FROM visits)") &&
         exec("UPDATE urls SET visit_count = (SELECT count(*) FROM visits WHERE url_id = urls.id), "
              "last_visit = (SELECT max(time) FROM visits WHERE url_id = urls.id) "
              "WHERE visit_count <> (SELECT count(*) FROM visits WHERE url_id = urls.id)");
    if (!ok || !exec("COMMIT")) {
        exec("ROLLBACK");
        return false;
    }
    Q_EMIT reset();
    return true;
}

bool HistoryStore::Clear() {
    if (!m_db || !exec("BEGIN IMMEDIATE")) return false;
    if (!exec("DELETE FROM visits") || !exec("DELETE FROM urls") || !exec("COMMIT")) {
        exec("ROLLBACK");
        return false;
    }
    Q_EMIT reset();
    return true;
}

bool HistoryStore::ChangedElsewhere() {
    if (!m_db) return false;
    const qint64 version = firstText(m_db, "PRAGMA data_version").toLongLong();
    const bool changed = m_dataVersion >= 0 && version != m_dataVersion;
    m_dataVersion = version;
    return changed;
}

}  // namespace ondrel
