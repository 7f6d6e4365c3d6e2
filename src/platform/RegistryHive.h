#pragma once

#include "StoreFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct sqlite3;

namespace ondrel {

// Registry value types, numbered as in registry export files.
namespace RegType {
constexpr int String = 1;
constexpr int Binary = 3;
constexpr int Integer = 4;  // 32-bit, stored little-endian
}  // namespace RegType

struct RegValue {
    QString name;
    int type = RegType::String;
    QByteArray data;  // String: UTF-8 text; Integer: 4 bytes little-endian; others: raw bytes

    static RegValue fromString(const QString &name, const QString &text);
    static RegValue fromInteger(const QString &name, qint32 number);
    static RegValue fromBinary(const QString &name, const QByteArray &bytes, int type = RegType::Binary);
    QString text() const;
    qint32 integer() const;
    bool operator==(const RegValue &other) const = default;
};

// The per-user hierarchical store: keys with sub-keys, typed values kept in creation order.
// Backed by one SQLite file; several processes may use the same file at once, and every
// write survives a crash of the program when it returns (and of the system once the
// StoreSyncer has synced it, within a quarter of a second). Key paths use "\" between names; names of keys and values
// compare without regard to case. The root is the user's own root key.
class RegistryHive {
public:
    // Opens (or creates) the hive file. A damaged or unreadable file is moved aside, reported
    // once on stderr, and a new hive is started; if even that fails, the hive lives in memory.
    // A file that another process holds locked for longer than busyTimeoutMs is left as it is:
    // the hive lives in memory for this run, and says so once on stderr.
    explicit RegistryHive(const QString &filePath, int busyTimeoutMs = 60000);
    ~RegistryHive();
    RegistryHive(const RegistryHive &) = delete;
    RegistryHive &operator=(const RegistryHive &) = delete;

    // "$XDG_CONFIG_HOME/ondrel/registry.sqlite"
    static QString defaultPath();
    static QString normalizedKey(const QString &key);

    QString filePath() const { return m_filePath; }
    bool isPersistent() const { return m_persistent; }
    // The file exists but cannot be written (its mode, an immutable flag, a read-only mount):
    // settings are read from it, every change is refused. Reported once on stderr at opening.
    bool isReadOnly() const { return m_readOnly; }
    // Where a damaged file was moved, when that happened while opening.
    QString movedAsidePath() const { return m_movedAside; }
    // The file was held locked by another process at opening; the hive lives in memory.
    bool wasHeldByOther() const { return m_heldByOther; }

    bool keyExists(const QString &key) const;
    bool createKey(const QString &key);
    bool deleteKey(const QString &key);  // with all sub-keys; a missing key is no error
    QStringList subKeyNames(const QString &key) const;

    bool valueExists(const QString &key, const QString &name) const;
    std::optional<RegValue> value(const QString &key, const QString &name) const;
    QList<RegValue> values(const QString &key) const;  // creation order
    QStringList valueNames(const QString &key) const;  // creation order
    std::optional<QString> readString(const QString &key, const QString &name) const;
    std::optional<qint32> readInteger(const QString &key, const QString &name) const;
    std::optional<QByteArray> readBinary(const QString &key, const QString &name) const;

    // Writes create the key when missing. Re-writing a value keeps its place in the order.
    bool writeValue(const QString &key, const RegValue &value);
    bool writeString(const QString &key, const QString &name, const QString &text);
    bool writeInteger(const QString &key, const QString &name, qint32 number);
    bool writeBinary(const QString &key, const QString &name, const QByteArray &bytes);
    bool deleteValue(const QString &key, const QString &name);  // a missing value is no error
    bool clearValues(const QString &key);

    // Groups several writes into one atomic, durable step (nests).
    class Transaction {
    public:
        explicit Transaction(RegistryHive &hive);
        ~Transaction();  // rolls back unless committed
        bool commit();

    private:
        RegistryHive &m_hive;
        bool m_done = false;
    };

private:
    struct Statements;
    StoreCheck checkFile(const QString &path) const;
    bool openFile(const QString &path);
    void openInMemory();
    bool prepareSchema();
    void close();
    void recoverDamagedFile(const QString &reason);
    qint64 keyId(const QString &key) const;
    qint64 ensureKey(const QString &key);
    bool begin();
    bool finish(bool commit);

    QString m_filePath;
    int m_busyTimeoutMs = 60000;
    bool m_heldByOther = false;
    QString m_movedAside;
    bool m_persistent = false;
    bool m_readOnly = false;
    sqlite3 *m_db = nullptr;
    std::unique_ptr<Statements> m_stmts;
    int m_transactionDepth = 0;
    bool m_transactionFailed = false;
};

}  // namespace ondrel
