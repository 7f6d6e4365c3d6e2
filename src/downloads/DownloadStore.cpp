#include "DownloadStore.h"

#include "i18n/Messages.h"
#include "platform/FileLock.h"
#include "platform/Sqlite.h"
#include "platform/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>

namespace ondrel {

namespace {

// At start another process's write takes milliseconds; later the window's thread waits less
// and tries again instead.
constexpr int kOpenWaitMs = 1000;
constexpr int kWriteWaitMs = 250;

const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS downloads(id INTEGER PRIMARY KEY, url TEXT NOT NULL, path TEXT NOT NULL,"
    " size INTEGER NOT NULL, finished INTEGER NOT NULL)";

// A missing or empty file is usable, and so is a sound database whose only table is the downloads'.
StoreCheck checkFile(const QString &path, int waitMs) { return CheckStoreFile(path, {QStringLiteral("downloads")}, waitMs); }

}  // namespace

DownloadStore::DownloadStore(const QString &path) : m_path(path), m_waitMs(kOpenWaitMs) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    open();
    m_waitMs = kWriteWaitMs;
}

DownloadStore::~DownloadStore() { closeDb(); }

QString DownloadStore::defaultPath() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/ondrel/downloads.sqlite");
}

void DownloadStore::open() {
    switch (checkFile(m_path, m_waitMs)) {
    case StoreCheck::Busy:
        report(State::Locked, "CKR_DownloadStoreLocked");
        return;
    case StoreCheck::Unreadable:
        report(State::Unusable, "CKR_DownloadStoreUnusable");
        return;
    case StoreCheck::Usable:
        openFile();
        return;
    case StoreCheck::Damaged:
        break;
    }
    // Only one process moves the file aside; the others wait for the lock and find the new one.
    FileLock lock(m_path + QStringLiteral(".lock"));
    lock.lock(10000);
    if (checkFile(m_path, m_waitMs) != StoreCheck::Damaged) {
        openFile();
        return;
    }
    const QString target = MoveDamagedFileAside(m_path);
    if (target.isEmpty()) {
        report(State::Unusable, "CKR_DownloadStoreUnusable");
        return;
    }
    m_movedAside = target;
    openFile();
}

bool DownloadStore::openFile() {
    closeDb();
    m_db = OpenDurableStore(m_path, m_waitMs);
    if (!m_db) {
        // A file that refuses writing may still be read; a locked one is tried again later.
        if (checkFile(m_path, m_waitMs) == StoreCheck::Busy) {
            report(State::Locked, "CKR_DownloadStoreLocked");
            return false;
        }
        if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            closeDb();
            report(State::Unusable, "CKR_DownloadStoreUnusable");
            return false;
        }
    }
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        report(State::ReadOnly, "CKR_DownloadStoreReadOnly");
        return true;
    }
    if (!SqlExec(m_db, kSchema)) {
        const bool busy = IsBusy(m_db);
        closeDb();
        if (busy) report(State::Locked, "CKR_DownloadStoreLocked");
        else report(State::Unusable, "CKR_DownloadStoreUnusable");
        return false;
    }
    sqlite3_busy_timeout(m_db, kWriteWaitMs);  // a later write that finds it busy is tried again
    report(State::Kept, keptProblem(), m_movedAside);
    return true;
}

void DownloadStore::closeDb() { CloseStore(m_db); }

void DownloadStore::report(State state, const char *problemKey, const QString &detail) {
    const bool changed = state != m_state || qstrcmp(problemKey, m_problemKey) != 0 || detail != m_problemDetail;
    m_state = state;
    m_problemKey = problemKey;
    m_problemDetail = detail;
    if (changed && problemKey) std::fprintf(stderr, "Ondrel: %s (%s)\n", qPrintable(problem()), qPrintable(m_path));
}

const char *DownloadStore::keptProblem() const { return m_movedAside.isEmpty() ? nullptr : "CKR_DownloadStoreMoved"; }

QString DownloadStore::problem() const {
    return m_problemKey ? Msg(m_problemKey).replace(QStringLiteral("%s"), m_problemDetail) : QString();
}

QList<FinishedDownload> DownloadStore::load() const {
    QList<FinishedDownload> out;
    if (!isOpen()) return out;
    SqlQuery q(m_db, "SELECT url, path, size, finished FROM downloads ORDER BY id");
    while (q.next()) out.append({q.text(0), q.text(1), q.integer(2), q.integer(3)});
    return out;
}

bool DownloadStore::insert(const FinishedDownload &download) {
    SqlQuery q(m_db, "INSERT INTO downloads(url, path, size, finished) VALUES(?, ?, ?, ?)");
    return q.bind(download.url).bind(download.path).bind(download.size).bind(download.finishedAt).run();
}

bool DownloadStore::writePending() {
    // One step: a clearing and the downloads finished after it, or nothing.
    if (m_state != State::Kept) return false;
    if (m_pending.isEmpty() && !m_clearPending) return true;
    SqlTransaction transaction(m_db);
    bool ok = transaction.begun();
    if (ok && m_clearPending) ok = SqlExec(m_db, "DELETE FROM downloads");
    for (qsizetype i = 0; ok && i < m_pending.size(); ++i) ok = insert(m_pending.at(i));
    if (ok && transaction.commit()) {
        m_pending.clear();
        m_clearPending = false;
        report(State::Kept, keptProblem(), m_movedAside);
        return true;
    }
    const SqlFailure failure = transaction.rollBack();
    if (failure == SqlFailure::ReadOnly) {  // the file stopped taking writes: this run's downloads are not kept
        m_pending.clear();
        m_clearPending = false;
        report(State::ReadOnly, "CKR_DownloadStoreReadOnly");
    } else if (failure == SqlFailure::Busy) {
        report(State::Kept, "CKR_DownloadStoreLocked");
    }
    return false;  // busy or a passing failure: what waits is tried again
}

bool DownloadStore::add(const FinishedDownload &download) {
    if (m_state != State::Kept && m_state != State::Locked) return false;
    m_pending.append(download);
    return writePending();
}

bool DownloadStore::clear() {
    if (m_state != State::Kept && m_state != State::Locked) return false;
    m_pending.clear();
    m_clearPending = true;
    return writePending();
}

bool DownloadStore::needsRetry() const {
    return m_state == State::Locked || (m_state == State::Kept && (!m_pending.isEmpty() || m_clearPending));
}

QList<FinishedDownload> DownloadStore::retry() {
    QList<FinishedDownload> found;
    if (m_state == State::Locked) {
        open();
        if (!isOpen()) return found;
        found = load();  // before what waits is written, which the list shows already
        if (m_clearPending) found.clear();
    }
    writePending();
    return found;
}

}  // namespace ondrel
