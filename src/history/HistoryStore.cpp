/*
 * Keeps the browsing history in a SQLite file, or in a memory store when the path is empty or the
 * file cannot be used. Each public write becomes a Write that submit runs in a transaction of its
 * own through apply, and the matching signal is emitted on success. Reads go through entries. When
 * the file is busy, writes are queued in m_pending and the m_retry timer replays them in order.
 * When the file was already locked at open, a memory store takes the writes meanwhile and queues
 * them as well. A damaged file is moved aside under a lock file, and a new one is started.
 */
#include "HistoryStore.h"

#include "platform/FileLock.h"
#include "platform/Sqlite.h"
#include "platform/StoreFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QUrl>
#include <QVariant>

#include <sqlite3.h>

#include <cstdio>
#include <utility>

namespace ondrel {

namespace {

// An address has one urls row; each visit adds a visits row. visit_count and last_visit copy what
// visits holds, and apply keeps them in step. The host index serves EntriesOfSite. prepareSchema
// counts these five names to tell whether anything is missing.
const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS urls("
    "  id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, host TEXT NOT NULL, title TEXT NOT NULL DEFAULT '',"
    "  visit_count INTEGER NOT NULL DEFAULT 0, last_visit INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS visits(id INTEGER PRIMARY KEY, url_id INTEGER NOT NULL, time INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS visits_time ON visits(time);"
    "CREATE INDEX IF NOT EXISTS visits_url ON visits(url_id);"
    "CREATE INDEX IF NOT EXISTS urls_host ON urls(host);";

const char *const kColumns = "u.url, u.title, u.host, u.last_visit, u.visit_count";

// The tables CheckStoreFile must find before a file counts as usable.
const QStringList kTables = {QStringLiteral("urls"), QStringLiteral("visits")};

// At start another process's write takes milliseconds; a longer lock is waited out in memory.
// A write waits as long as other processes' writes take; once one was queued, the ones after
// it and the tries again wait for nothing.
constexpr int kOpenWaitMs = 100;
constexpr int kWriteWaitMs = 3000;
// The m_retry interval, both while a locked file is awaited and while queued writes wait for a
// busy one.
constexpr int kRetryMs = 1000;

}  // namespace

HistoryStore::HistoryStore(const QString &filePath, QObject *parent) : QObject(parent), m_filePath(filePath) {
    // Registered so HistoryEntry can travel in queued signal connections.
    qRegisterMetaType<HistoryEntry>();
    // With an empty path there is no file to retry, so the timer is never set up.
    if (filePath.isEmpty()) {
        openInMemory();
        return;
    }
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &HistoryStore::retryFile);
    // Creates the parent directory, so a first run can create the file.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    // Busy means another process holds the file, so it is awaited. No means it could not be read,
    // so recovery may move it aside.
    switch (openFile(filePath, kOpenWaitMs)) {
    case Opened::Yes:
        return;
    case Opened::Busy:
        waitForFile();
        return;
    case Opened::No:
        recoverDamagedFile();
        return;
    }
}

HistoryStore::~HistoryStore() {
    // A last try for what this run queued: a locked file without waiting, a busy one as a write waits.
    const QSignalBlocker quiet(this);
    if (m_locked) retryFile();
    // An unlocked file with queued writes gets one more replay. It uses the kWriteWaitMs busy
    // timeout that openFile set, so it may wait up to that long.
    if (!m_locked && !m_pending.isEmpty()) writePending();
    close();
}

QString HistoryStore::defaultPath() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // Follows the XDG rule: an unset or empty XDG_DATA_HOME means ~/.local/share.
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/ondrel/history.sqlite");
}

bool HistoryStore::IsRecordable(const QString &url) {
    const QUrl parsed(url);
    if (!parsed.isValid()) return false;
    const QString scheme = parsed.scheme().toLower();
    // Web addresses count only with a host. Any other scheme, such as about, data or javascript,
    // is rejected below unless it is file or ftp.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !parsed.host().isEmpty();
    return scheme == QLatin1String("file") || scheme == QLatin1String("ftp");
}

// A file address has no host, so its site is "".
QString HistoryStore::SiteOf(const QString &url) { return QUrl(url).host().toLower(); }

HistoryStore::Opened HistoryStore::openFile(const QString &path, int waitMs) {
    // Starts from no handle, so a failed open leaves m_db null and m_persistent false.
    close();
    switch (CheckStoreFile(path, kTables, waitMs)) {
    case StoreCheck::Usable:
        break;
    case StoreCheck::Busy:
        return Opened::Busy;
    case StoreCheck::Damaged:
    case StoreCheck::Unreadable:
        return Opened::No;
    }
    m_db = OpenDurableStore(path, waitMs);
    if (!m_db || !prepareSchema()) {
        close();
        // A failed open is checked again without waiting. This tells a file another process just
        // locked from one that cannot be used.
        return CheckStoreFile(path, kTables, 0) == StoreCheck::Busy ? Opened::Busy : Opened::No;
    }
    // A later write that finds the file busy is queued and tried again instead of waiting long.
    sqlite3_busy_timeout(m_db, kWriteWaitMs);
    // Only a file opened this way counts as persistent.
    m_persistent = true;
    return Opened::Yes;
}

void HistoryStore::waitForFile() {
    std::fprintf(stderr,
                 "Ondrel: the history %s is locked by another program; this run's visits are written to it once it frees.\n",
                 qPrintable(m_filePath));
    // The memory store answers reads and takes writes while the file stays locked. submit queues
    // those writes for the file.
    openInMemory();
    m_locked = true;
    m_retry.start();
}

void HistoryStore::retryFile() {
    if (m_locked) {
        // Detached first, so the close() inside openFile leaves the memory store open. That store
        // is needed again if the file is still busy.
        sqlite3 *memory = std::exchange(m_db, nullptr);
        const Opened opened = openFile(m_filePath, 0);
        if (opened == Opened::Busy) {
            // Still busy: the memory store goes back, and the next tick tries again.
            m_db = memory;
            return;
        }
        // Dropping the memory store loses nothing for the file, since every write it took is also
        // in m_pending. What it showed is replaced by the file's history after the replay.
        CloseStore(memory);
        m_locked = false;
        if (opened == Opened::No) recoverDamagedFile();
    }
    // The replay runs with no busy wait, so a file that is busy again fails at once. writePending
    // then keeps the queue for the next tick instead of blocking for kWriteWaitMs.
    if (m_db) sqlite3_busy_timeout(m_db, 0);
    writePending();
    if (m_db) sqlite3_busy_timeout(m_db, kWriteWaitMs);
    // The timer stops once nothing is queued and the file is no longer awaited.
    if (!isWaitingForFile()) m_retry.stop();
    Q_EMIT reset();  // the file's history, with this run's, replaces what was shown
}

bool HistoryStore::writePending() {
    // An empty queue counts as written.
    if (m_pending.isEmpty()) return true;
    SqlTransaction transaction(m_db);
    if (!transaction.begun()) return false;
    bool ok = true;
    // All queued writes are replayed in order in one transaction. nullptr for entry and changed
    // means no per-write signals; the caller's reset() covers them.
    for (qsizetype i = 0; ok && i < m_pending.size(); ++i) ok = apply(m_pending.at(i), nullptr, nullptr);
    if (ok && transaction.commit()) {
        m_pending.clear();
        return true;
    }
    // A busy file keeps the queue for the next try. Any other failure drops it with a message, so
    // it is not retried forever.
    if (transaction.rollBack() != SqlFailure::Busy) {
        std::fprintf(stderr, "Ondrel: %lld visits could not be written to the history %s.\n", qint64(m_pending.size()),
                     qPrintable(m_filePath));
        m_pending.clear();
    }
    return false;
}

HistoryStore::Outcome HistoryStore::transaction(const Write &w, HistoryEntry *entry, bool *changed) {
    // Without any store there is nothing to write; the result is Failed, not Busy, so submit does
    // not queue it.
    if (!m_db) return Outcome::Failed;
    SqlTransaction transaction(m_db);
    if (transaction.begun() && apply(w, entry, changed) && transaction.commit()) return Outcome::Done;
    // Rolling back reports whether the failure came from another process holding the file. Only
    // that case is worth retrying.
    return transaction.rollBack() == SqlFailure::Busy ? Outcome::Busy : Outcome::Failed;
}

bool HistoryStore::submit(const Write &w, HistoryEntry *entry, bool *changed) {
    if (m_locked) {  // the memory store shows it now, the file gets it once it frees
        // A write the memory store refused is not queued for the file either.
        if (transaction(w, entry, changed) != Outcome::Done) return false;
        m_pending.append(w);
        return true;
    }
    // Writes go straight to the file only when nothing is queued. Otherwise a later write could
    // pass an earlier one, for example a visit landing before a queued Clear.
    if (m_pending.isEmpty()) {
        const Outcome outcome = transaction(w, entry, changed);
        // A hard failure returns false without queuing.
        if (outcome != Outcome::Busy) return outcome == Outcome::Done;
    }
    // After what waits already, in order.
    m_pending.append(w);
    if (!m_retry.isActive()) m_retry.start();
    // Queued, not done: callers turn this false into true through isWaitingForFile().
    return false;
}

bool HistoryStore::apply(const Write &w, HistoryEntry *entry, bool *changed) {
    switch (w.kind) {
    case Write::Visit: {
        // The first visit inserts a count of 1. Later ones add 1, keep the later of the two times,
        // and keep the known title when the new one is empty. For example, visits titled "A" and
        // then "" give a count of 2 with the title "A". RETURNING yields the resulting row for
        // entry.
        SqlQuery upsert(
            m_db,
            "INSERT INTO urls(url, host, title, visit_count, last_visit) VALUES(?, ?, ?, 1, ?) "
            "ON CONFLICT(url) DO UPDATE SET visit_count = visit_count + 1, last_visit = max(last_visit, excluded.last_visit), "
            "title = CASE WHEN excluded.title = '' THEN title ELSE excluded.title END "
            "RETURNING id, title, visit_count, last_visit");
        upsert.bind(w.url).bind(SiteOf(w.url)).bind(w.title).bind(w.from);
        if (!upsert.next()) return false;
        const qint64 id = upsert.integer(0);
        // The fields are url, title, host, last visit and visit count, filled from the row the
        // upsert left, not from the caller's values.
        if (entry) *entry = {w.url, upsert.text(1), SiteOf(w.url), upsert.integer(3), int(upsert.integer(2))};
        upsert.run();  // finish the statement before the next one
        SqlQuery visit(m_db, "INSERT INTO visits(url_id, time) VALUES(?, ?)");
        return visit.bind(id).bind(w.from).run();
    }
    case Write::Title: {
        // `title <> ?` makes an unchanged title match no row, like an unknown address does.
        // sqlite3_changes() is then 0, changed is false, and no signal follows.
        SqlQuery q(m_db, "UPDATE urls SET title = ? WHERE url = ? AND title <> ?");
        if (!q.bind(w.title).bind(w.url).bind(w.title).run()) return false;
        if (changed) *changed = sqlite3_changes(m_db) > 0;
        return true;
    }
    case Write::RemoveUrl: {
        // The visits go first, while the urls row their subquery finds still exists.
        SqlQuery visits(m_db, "DELETE FROM visits WHERE url_id = (SELECT id FROM urls WHERE url = ?)");
        SqlQuery urls(m_db, "DELETE FROM urls WHERE url = ?");
        const bool ok = visits.bind(w.url).run() && urls.bind(w.url).run();
        // sqlite3_changes() reports the last statement, the urls delete, so changed tells whether
        // the address was known.
        if (changed) *changed = ok && sqlite3_changes(m_db) > 0;
        return ok;
    }
    // The urls delete runs first, so every row left has at least one visit and max(time) below is
    // never null. Only rows whose count changed are rewritten.
    case Write::RemoveRange: {
        SqlQuery visits(m_db, "DELETE FROM visits WHERE time >= ? AND time < ?");
        // What is left of each address: its remaining visits, or nothing.
        return visits.bind(w.from).bind(w.to).run() &&
               SqlExec(m_db, "DELETE FROM urls WHERE id NOT IN (SELECT url_id FROM visits)") &&
               SqlExec(m_db,
                       "UPDATE urls SET visit_count = (SELECT count(*) FROM visits WHERE url_id = urls.id), "
                       "last_visit = (SELECT max(time) FROM visits WHERE url_id = urls.id) "
                       "WHERE visit_count <> (SELECT count(*) FROM visits WHERE url_id = urls.id)");
    }
    case Write::RemoveAll:
        return SqlExec(m_db, "DELETE FROM visits") && SqlExec(m_db, "DELETE FROM urls");
    }
    // A kind not handled above fails.
    return false;
}

void HistoryStore::openInMemory() {
    close();
    m_db = OpenMemoryStore();
    // The memory store gets the same tables as a file, so every query works on either.
    prepareSchema();
    m_persistent = false;
}

bool HistoryStore::prepareSchema() {
    // When all five objects already exist, nothing is written. An existing file then opens without
    // taking a write transaction.
    if (SqlFirstText(m_db,
                     "SELECT count(*) FROM sqlite_master WHERE name IN ('urls', 'visits', 'visits_time', "
                     "'visits_url', 'urls_host')") == QLatin1String("5"))
        return true;
    SqlTransaction transaction(m_db);
    // IF NOT EXISTS in kSchema creates only the objects that are missing.
    return transaction.begun() && SqlExec(m_db, kSchema) && transaction.commit();
}

void HistoryStore::close() {
    CloseStore(m_db);
    m_persistent = false;
}

void HistoryStore::recoverDamagedFile() {
    // Only one process moves the file aside; the others wait for the lock and find the new one.
    FileLock lock(m_filePath + QStringLiteral(".lock"));
    // Waits up to a minute for the process that may be moving the file aside.
    lock.lock(60000);
    // Tried again under the lock, since another process may already have replaced the file.
    switch (openFile(m_filePath, kOpenWaitMs)) {
    case Opened::Yes:
        return;
    case Opened::Busy:
        waitForFile();
        return;  // locked, not damaged: never moved aside
    case Opened::No:
        break;
    }
    const QString target = MoveDamagedFileAside(m_filePath);
    // An empty target means the file could not be moved.
    const bool moved = !target.isEmpty();
    if (moved) m_movedAside = target;
    if (moved && openFile(m_filePath, kOpenWaitMs) == Opened::Yes) {
        std::fprintf(stderr, "Ondrel: the history %s could not be read; it was moved to %s and a new one was started.\n",
                     qPrintable(m_filePath), qPrintable(target));
        return;
    }
    std::fprintf(stderr, "Ondrel: the history %s could not be read; visits are kept in memory for this run.\n",
                 qPrintable(m_filePath));
    // Without a readable or replaceable file, this run keeps its history in memory. m_locked stays
    // false, so nothing is retried.
    openInMemory();
}

bool HistoryStore::RecordVisit(const QString &url, const QString &title, qint64 time) {
    if (!m_db || !IsRecordable(url)) return false;
    // A time of 0 or less means now, in milliseconds since the epoch.
    if (time <= 0) time = QDateTime::currentMSecsSinceEpoch();
    // Prefilled as a first visit; a written upsert overwrites it with the stored row.
    HistoryEntry entry{url, title, SiteOf(url), time, 1};
    // A write queued for a busy file still succeeds from the caller's side but emits no
    // visitRecorded; the reset() after the replay shows it.
    if (!submit({Write::Visit, url, title, time, 0}, &entry)) return isWaitingForFile();
    Q_EMIT visitRecorded(entry);
    return true;
}

bool HistoryStore::SetTitle(const QString &url, const QString &title) {
    // An empty title is never stored, which also matches the upsert's rule of keeping a known
    // title.
    if (!m_db || title.isEmpty()) return false;
    bool changed = false;
    // No signal when the title was unchanged, the address unknown, or the write only queued, since
    // changed stays false in all three.
    if (!submit({Write::Title, url, title}, nullptr, &changed) || !changed) return false;
    Q_EMIT titleChanged(url, title);
    return true;
}

QList<HistoryEntry> HistoryStore::entries(const char *sql, const QList<QVariant> &binds) const {
    QList<HistoryEntry> list;
    if (!m_db) return list;
    SqlQuery q(m_db, sql);
    for (const QVariant &value : binds) {
        // Strings bind as text and every other value as an integer. The rows must list url, title,
        // host, time and count in that order.
        if (value.typeId() == QMetaType::QString) q.bind(value.toString());
        else q.bind(value.toLongLong());
    }
    while (q.next()) list.append({q.text(0), q.text(1), q.text(2), q.integer(3), int(q.integer(4))});
    return list;
}

std::optional<HistoryEntry> HistoryStore::Entry(const QString &url) const {
    const auto list = entries("SELECT u.url, u.title, u.host, u.last_visit, u.visit_count FROM urls u WHERE u.url = ?", {url});
    if (list.isEmpty()) return std::nullopt;
    return list.first();
}

QList<HistoryEntry> HistoryStore::EntriesByTime(qint64 from, qint64 to) const {
    // The full range reads urls alone, because its last_visit is already the newest visit.
    if (from <= 0 && to == kForever)
        return entries(
            "SELECT u.url, u.title, u.host, u.last_visit, u.visit_count FROM urls u ORDER BY u.last_visit DESC, u.id DESC", {});
    // For a bounded range, the time shown is the newest visit inside it. Visits at 100 and 500
    // with the range [0, 300) give 100, while visit_count stays the total of 2. Equal times put
    // the later row first.
    return entries(
        "SELECT u.url, u.title, u.host, max(v.time) AS t, u.visit_count FROM visits v JOIN urls u ON u.id = v.url_id "
        "WHERE v.time >= ? AND v.time < ? GROUP BY u.id ORDER BY t DESC, u.id DESC",
        {from, to});
}

QStringList HistoryStore::Sites(qint64 from, qint64 to) const {
    QStringList sites;
    if (!m_db) return sites;
    SqlQuery q(m_db,
               "SELECT DISTINCT u.host FROM visits v JOIN urls u ON u.id = v.url_id "
               "WHERE v.time >= ? AND v.time < ? ORDER BY u.host");
    q.bind(from).bind(to);
    while (q.next()) sites.append(q.text(0));
    return sites;
}

QList<HistoryEntry> HistoryStore::EntriesOfSite(const QString &site, qint64 from, qint64 to) const {
    return entries(
        "SELECT u.url, u.title, u.host, max(v.time) AS t, u.visit_count FROM visits v JOIN urls u ON u.id = v.url_id "
        "WHERE u.host = ? AND v.time >= ? AND v.time < ? GROUP BY u.id ORDER BY t DESC, u.id DESC",
        {site.toLower(), from, to});
}

// Counts addresses, not visits.
int HistoryStore::Count() const { return m_db ? SqlFirstText(m_db, "SELECT count(*) FROM urls").toInt() : 0; }

bool HistoryStore::DeleteUrl(const QString &url) {
    if (!m_db) return false;
    bool removed = false;
    if (!submit({Write::RemoveUrl, url, QString()}, nullptr, &removed)) return isWaitingForFile();
    // urlRemoved is emitted only when an address was actually there.
    if (removed) Q_EMIT urlRemoved(url);
    return true;
}

bool HistoryStore::DeleteRange(qint64 from, qint64 to) {
    if (!m_db) return false;
    if (!submit({Write::RemoveRange, QString(), QString(), from, to})) return isWaitingForFile();
    // A range can touch many addresses, so readers reload instead of getting one signal per
    // address.
    Q_EMIT reset();
    return true;
}

bool HistoryStore::Clear() {
    if (!m_db) return false;
    if (!submit({Write::RemoveAll, QString(), QString()})) return isWaitingForFile();
    Q_EMIT reset();
    return true;
}

bool HistoryStore::ChangedElsewhere() {
    if (!m_db) return false;
    // data_version changes when another connection commits to the file. The first call only
    // records a baseline, since m_dataVersion starts at -1, and returns false.
    const qint64 version = SqlFirstText(m_db, "PRAGMA data_version").toLongLong();
    const bool changed = m_dataVersion >= 0 && version != m_dataVersion;
    m_dataVersion = version;
    return changed;
}

}  // namespace ondrel
