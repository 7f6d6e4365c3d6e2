/*
 * Keeps the settings hive in an SQLite database with two tables. One holds the keys: each row has
 * its parent's id, its own name and its whole case-folded path. The other holds values, found by
 * key id and folded name. Opening checks the file read-only first and opens it for writing only
 * when it passes; a damaged file is moved aside under a lock, and when that fails, or another
 * program holds the file, the hive lives in memory for the run. begin and finish count nested
 * transactions, so a caller's Transaction folds many changes into one commit.
 */
#include "RegistryHive.h"

#include "FileLock.h"
#include "Sqlite.h"
#include "StoreFile.h"
#include "TextDecoding.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <sqlite3.h>

#include <cstdio>

namespace ondrel {

namespace {

// Case folding makes names that differ only in case name the same key or value.
QString foldName(const QString &name) { return name.toCaseFolded(); }

// fold is unique across all keys because it holds the full path, so any key is found with one
// lookup; vals keeps one row per key and folded name, and seq keeps the order of insertion.
const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, name TEXT NOT NULL, fold TEXT NOT NULL UNIQUE);"
    "CREATE INDEX IF NOT EXISTS keys_parent ON keys(parent);"
    "CREATE TABLE IF NOT EXISTS vals("
    "  seq INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL, name TEXT NOT NULL,"
    "  fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));";
// Counts user tables, to tell an empty database from a database of some other kind.
const char *const kTableCount = "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'";
// Three means both tables and the index exist.
const char *const kSchemaComplete = "SELECT count(*) FROM sqlite_master WHERE name IN ('keys', 'keys_parent', 'vals')";

}  // namespace

struct RegistryHive::Statements {
    // The range test picks every path below ?1: in text order, paths starting with ?1 plus a
    // backslash lie between ?1 + '\' and ?1 + ']', since ']' follows '\'; e.g. for a\b it matches
    // a\b\c but not a\bc.
    explicit Statements(sqlite3 *db)
        : keyId(db, "SELECT id FROM keys WHERE fold = ?"),
          insertKey(db, "INSERT INTO keys(parent, name, fold) VALUES(?, ?, ?)"),
          subKeys(db, "SELECT name FROM keys WHERE parent = ? ORDER BY fold"),
          treeIds(db, "SELECT id FROM keys WHERE fold = ?1 OR (fold > ?1 || '\\' AND fold < ?1 || ']')"),
          deleteTreeValues(db,
                           "DELETE FROM vals WHERE key IN (SELECT id FROM keys WHERE fold = ?1 OR "
                           "(fold > ?1 || '\\' AND fold < ?1 || ']'))"),
          deleteTreeKeys(db, "DELETE FROM keys WHERE fold = ?1 OR (fold > ?1 || '\\' AND fold < ?1 || ']')"),
          value(db, "SELECT name, type, data FROM vals WHERE key = ? AND fold = ?"),
          values(db, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY seq"),
          updateValue(db, "UPDATE vals SET type = ?, data = ? WHERE key = ? AND fold = ?"),
          insertValue(db, "INSERT INTO vals(key, name, fold, type, data) VALUES(?, ?, ?, ?, ?)"),
          deleteValue(db, "DELETE FROM vals WHERE key = ? AND fold = ?"),
          clearValues(db, "DELETE FROM vals WHERE key = ?") {}

    // checkFile uses this to refuse a sound database whose tables do not fit these statements.
    bool allPrepared() const {
        for (const SqlStatement *s : {&keyId, &insertKey, &subKeys, &treeIds, &deleteTreeValues, &deleteTreeKeys, &value, &values,
                                      &updateValue, &insertValue, &deleteValue, &clearValues})
            if (!s->ok()) return false;
        return true;
    }

    SqlStatement keyId, insertKey, subKeys, treeIds, deleteTreeValues, deleteTreeKeys;
    SqlStatement value, values, updateValue, insertValue, deleteValue, clearValues;
};

// Strings are stored as UTF-8 bytes, even though export writes them as UTF-16LE.
RegValue RegValue::fromString(const QString &name, const QString &text) { return {name, RegType::String, text.toUtf8()}; }

RegValue RegValue::fromInteger(const QString &name, qint32 number) {
    // Integers are stored as four bytes, low byte first.
    QByteArray bytes(4, '\0');
    qToLittleEndian(number, bytes.data());
    return {name, RegType::Integer, bytes};
}

RegValue RegValue::fromBinary(const QString &name, const QByteArray &bytes, int type) { return {name, type, bytes}; }

QString RegValue::text() const { return decodeUtf8Exactly(data); }

// Any other size reads as 0.
qint32 RegValue::integer() const { return data.size() == 4 ? qFromLittleEndian<qint32>(data.constData()) : 0; }

RegistryHive::RegistryHive(const QString &filePath, int busyTimeoutMs) : m_filePath(filePath), m_busyTimeoutMs(busyTimeoutMs) {
    // An empty path gives a store that lives only in memory.
    if (filePath.isEmpty()) {
        openInMemory();
        return;
    }
    // The parent folders are made first; a file that cannot be opened goes to recovery.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    if (openFile(filePath)) return;
    recoverDamagedFile(QStringLiteral("could not be read"));
}

RegistryHive::~RegistryHive() { close(); }

QString RegistryHive::defaultPath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/ondrel/registry.sqlite");
}

QString RegistryHive::normalizedKey(const QString &key) {
    QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('\\'));
}

StoreCheck RegistryHive::checkFile(const QString &path) const {
    const QFileInfo info(path);
    // A missing or empty file will become a new hive.
    if (!info.exists() || (info.isFile() && info.size() == 0)) return StoreCheck::Usable;
    // Read-only, so that a damaged file is moved aside exactly as it was found: a writing
    // connection would convert, extend or checkpoint it, and drop its log on closing.
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) ==
              SQLITE_OK;
    bool busy = false;
    if (ok) {
        sqlite3_busy_timeout(db, m_busyTimeoutMs);
        // quick_check answers ok for a sound file; busy records whether it failed only because
        // another connection holds a lock.
        ok = SqlFirstText(db, "PRAGMA quick_check") == QLatin1String("ok");
        busy = !ok && IsBusy(db);
        // A sound database of some other kind is no hive either; one without tables becomes one.
        if (ok && SqlFirstText(db, kTableCount) != QLatin1String("0")) ok = Statements(db).allPrepared();
    }
    sqlite3_close_v2(db);
    return ok ? StoreCheck::Usable : busy ? StoreCheck::Busy : StoreCheck::Damaged;
}

bool RegistryHive::openFile(const QString &path) {
    close();
    const StoreCheck check = checkFile(path);
    // Busy is remembered so that recovery leaves a file held by another program alone.
    m_heldByOther = check == StoreCheck::Busy;
    if (check != StoreCheck::Usable) return false;
    m_db = OpenDurableStore(path, m_busyTimeoutMs);
    if (!m_db || !prepareSchema()) {
        close();
        return false;
    }
    m_persistent = true;
    // SQLite falls back to reading when the file refuses writing; it says so here.
    m_readOnly = sqlite3_db_readonly(m_db, "main") == 1;
    if (m_readOnly)
        std::fprintf(stderr, "Ondrel: the settings store %s cannot be written; changes made in this run will not be kept.\n",
                     qPrintable(path));
    return true;
}

void RegistryHive::openInMemory() {
    close();
    m_db = OpenMemoryStore();
    prepareSchema();
    m_persistent = false;
}

bool RegistryHive::prepareSchema() {
    // The tables are made in one step, so that no process ever finds half a schema; a complete
    // one needs no write lock, which another process may be holding.
    if (SqlFirstText(m_db, kSchemaComplete) != QLatin1String("3")) {
        if (!SqlExec(m_db, "BEGIN IMMEDIATE")) return false;
        // A failed schema or commit is rolled back, so the connection is not left inside a
        // transaction.
        if (!SqlExec(m_db, kSchema) || !SqlExec(m_db, "COMMIT")) {
            SqlExec(m_db, "ROLLBACK");
            return false;
        }
    }
    // Statements are prepared only once the tables exist.
    m_stmts = std::make_unique<Statements>(m_db);
    return m_stmts->allPrepared();
}

void RegistryHive::close() {
    // The statements are released before the connection they were prepared on.
    m_stmts.reset();
    CloseStore(m_db);
    m_persistent = false;
    m_readOnly = false;
}

void RegistryHive::recoverDamagedFile(const QString &reason) {
    // Only one process moves the file aside: the others wait for the lock, then find a good hive.
    FileLock lock(m_filePath + QStringLiteral(".lock"));
    // Waits up to 60 seconds, then tries the file again whether or not the lock was taken, since
    // another process may have replaced it meanwhile.
    lock.lock(60000);
    if (openFile(m_filePath)) return;
    // A file held locked is no damaged file: it stays as it is, and this run keeps its settings in memory.
    if (m_heldByOther) {
        std::fprintf(
            stderr,
            "Ondrel: the settings store %s is held locked by another program; settings are kept in memory for this run.\n",
            qPrintable(m_filePath));
        openInMemory();
        return;
    }

    // An empty target means the move failed, and the hive falls back to memory.
    const QString target = MoveDamagedFileAside(m_filePath);
    const bool moved = !target.isEmpty();
    if (moved) m_movedAside = target;
    if (moved && openFile(m_filePath)) {
        std::fprintf(stderr, "Ondrel: the settings store %s %s; it was moved to %s and a new one was started.\n",
                     qPrintable(m_filePath), qPrintable(reason), qPrintable(target));
        return;
    }
    std::fprintf(stderr, "Ondrel: the settings store %s %s; settings are kept in memory for this run.\n", qPrintable(m_filePath),
                 qPrintable(reason));
    openInMemory();
}

qint64 RegistryHive::keyId(const QString &key) const {
    const QString norm = normalizedKey(key);
    // The root, an empty path, has id 0; a missing key gives -1.
    if (norm.isEmpty()) return 0;
    auto q = m_stmts->keyId.use();
    q.bind(foldName(norm));
    return q.next() ? q.integer(0) : -1;
}

qint64 RegistryHive::ensureKey(const QString &key) {
    const QString norm = normalizedKey(key);
    if (norm.isEmpty()) return 0;
    // Missing ancestors are made first by recursing on the path without its last segment; e.g.
    // a\b\c creates a, then a\b, then a\b\c.
    if (const qint64 id = keyId(norm); id >= 0) return id;
    const qsizetype cut = norm.lastIndexOf(QLatin1Char('\\'));
    const qint64 parent = cut < 0 ? 0 : ensureKey(norm.left(cut));
    if (parent < 0) return -1;
    auto q = m_stmts->insertKey.use();
    // The row keeps only the last segment as its name, in the caller's spelling, next to the
    // folded full path.
    q.bind(parent).bind(norm.mid(cut + 1)).bind(foldName(norm));
    return q.run() ? sqlite3_last_insert_rowid(m_db) : -1;
}

bool RegistryHive::begin() {
    // Only the outermost begin opens an SQLite transaction, and BEGIN IMMEDIATE takes the write
    // lock at once; inner calls only count.
    if (m_transactionDepth++ > 0) return true;
    m_transactionFailed = false;
    if (SqlExec(m_db, "BEGIN IMMEDIATE")) return true;
    // A failed begin leaves the depth at zero, so finish finds nothing open.
    m_transactionDepth = 0;
    return false;
}

bool RegistryHive::finish(bool commit) {
    if (m_transactionDepth == 0) return false;
    // One failed inner level marks the whole transaction, so the outermost finish rolls back even
    // when it is asked to commit.
    if (!commit) m_transactionFailed = true;
    // Inner levels only report what they were asked to do.
    if (--m_transactionDepth > 0) return commit;
    if (!m_transactionFailed && SqlExec(m_db, "COMMIT")) return true;
    SqlExec(m_db, "ROLLBACK");
    return false;
}

// A Transaction whose begin failed is already done: commit reports false and the destructor does
// nothing.
RegistryHive::Transaction::Transaction(RegistryHive &hive) : m_hive(hive) { m_done = !m_hive.begin(); }

// Destroyed without a commit, it fails its level.
RegistryHive::Transaction::~Transaction() {
    if (!m_done) m_hive.finish(false);
}

bool RegistryHive::Transaction::commit() {
    if (m_done) return false;
    m_done = true;
    return m_hive.finish(true);
}

bool RegistryHive::keyExists(const QString &key) const { return keyId(key) >= 0; }

bool RegistryHive::createKey(const QString &key) {
    // An existing key needs no write step.
    if (keyExists(key)) return true;
    Transaction t(*this);
    return ensureKey(key) >= 0 && t.commit();
}

bool RegistryHive::deleteKey(const QString &key) {
    const QString fold = foldName(normalizedKey(key));
    if (fold.isEmpty()) return false;
    Transaction t(*this);
    // The branch's values go before its keys, since the value query finds them through the key
    // rows.
    auto values = m_stmts->deleteTreeValues.use();
    values.bind(fold);
    if (!values.run()) return false;
    auto keys = m_stmts->deleteTreeKeys.use();
    keys.bind(fold);
    return keys.run() && t.commit();
}

QStringList RegistryHive::subKeyNames(const QString &key) const {
    QStringList names;
    const qint64 id = keyId(key);
    // The root, with id 0, lists the top-level keys; names come sorted by their folded form.
    if (id < 0) return names;
    auto q = m_stmts->subKeys.use();
    q.bind(id);
    while (q.next()) names << q.text(0);
    return names;
}

bool RegistryHive::valueExists(const QString &key, const QString &name) const { return value(key, name).has_value(); }

std::optional<RegValue> RegistryHive::value(const QString &key, const QString &name) const {
    const qint64 id = keyId(key);
    if (id < 0) return std::nullopt;
    auto q = m_stmts->value.use();
    q.bind(id).bind(foldName(name));
    if (!q.next()) return std::nullopt;
    return RegValue{q.text(0), int(q.integer(1)), q.blob(2)};
}

QList<RegValue> RegistryHive::values(const QString &key) const {
    QList<RegValue> result;
    const qint64 id = keyId(key);
    if (id < 0) return result;
    auto q = m_stmts->values.use();
    q.bind(id);
    while (q.next()) result.append(RegValue{q.text(0), int(q.integer(1)), q.blob(2)});
    return result;
}

QStringList RegistryHive::valueNames(const QString &key) const {
    QStringList names;
    for (const RegValue &v : values(key)) names << v.name;
    return names;
}

std::optional<QString> RegistryHive::readString(const QString &key, const QString &name) const {
    const auto v = value(key, name);
    if (!v || v->type != RegType::String) return std::nullopt;
    return v->text();
}

std::optional<qint32> RegistryHive::readInteger(const QString &key, const QString &name) const {
    const auto v = value(key, name);
    // An integer of any other size is not read as a number.
    if (!v || v->type != RegType::Integer || v->data.size() != 4) return std::nullopt;
    return v->integer();
}

std::optional<QByteArray> RegistryHive::readBinary(const QString &key, const QString &name) const {
    const auto v = value(key, name);
    if (!v || v->type != RegType::Binary) return std::nullopt;
    return v->data;
}

bool RegistryHive::writeValue(const QString &key, const RegValue &v) {
    Transaction t(*this);
    // The key is made inside the transaction, so a new key and its value are kept or dropped
    // together.
    const qint64 id = ensureKey(key);
    if (id < 0) return false;
    const QString fold = foldName(v.name);
    // An update comes first; when it touched no row the value is new and is inserted. An update
    // keeps the first spelling of the name and the value's place in seq.
    auto update = m_stmts->updateValue.use();
    update.bind(qint64(v.type)).bind(v.data).bind(id).bind(fold);
    if (!update.run()) return false;
    if (sqlite3_changes(m_db) == 0) {
        auto insert = m_stmts->insertValue.use();
        insert.bind(id).bind(v.name).bind(fold).bind(qint64(v.type)).bind(v.data);
        if (!insert.run()) return false;
    }
    return t.commit();
}

bool RegistryHive::writeString(const QString &key, const QString &name, const QString &text) {
    return writeValue(key, RegValue::fromString(name, text));
}

bool RegistryHive::writeInteger(const QString &key, const QString &name, qint32 number) {
    return writeValue(key, RegValue::fromInteger(name, number));
}

bool RegistryHive::writeBinary(const QString &key, const QString &name, const QByteArray &bytes) {
    return writeValue(key, RegValue::fromBinary(name, bytes));
}

// Both look the key up inside the write step, so that another process cannot delete and
// re-create the key between the look-up and the change.
bool RegistryHive::deleteValue(const QString &key, const QString &name) {
    // A missing key has nothing to delete, which counts as success.
    if (!keyExists(key)) return true;
    Transaction t(*this);
    const qint64 id = keyId(key);
    // The key vanished before the lock was taken, so there is nothing to delete.
    if (id < 0) return t.commit();
    auto q = m_stmts->deleteValue.use();
    q.bind(id).bind(foldName(name));
    return q.run() && t.commit();
}

bool RegistryHive::clearValues(const QString &key) {
    if (!keyExists(key)) return true;
    Transaction t(*this);
    const qint64 id = keyId(key);
    if (id < 0) return t.commit();
    auto q = m_stmts->clearValues.use();
    q.bind(id);
    return q.run() && t.commit();
}

}  // namespace ondrel
