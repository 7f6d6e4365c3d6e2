#include "Messages.h"

#include "BuiltInTexts.h"

#include <QHash>

#include <atomic>

namespace ondrel {

namespace {

struct BuiltInTable {
    QList<QByteArray> keys;  // in the order of the table
    QHash<QByteArray, QString> texts;
};

// The section "Consts" of the built-in language, in its order; the first line of a key wins.
const BuiltInTable &builtInTable() {
    static const BuiltInTable table = [] {
        BuiltInTable built;
        for (const LanguageFile::Line &line : BuiltInLanguage().lines(QStringLiteral("Consts"))) {
            const QByteArray key = line.name.toLatin1();
            if (key.isEmpty() || built.texts.contains(key)) continue;
            built.keys.append(key);
            built.texts.insert(key, line.value);
        }
        return built;
    }();
    return table;
}

const QHash<QByteArray, QString> &builtInTexts() { return builtInTable().texts; }

std::atomic<MessageTable *> g_installed{nullptr};

}  // namespace

MessageTable::MessageTable(QObject *parent) : QObject(parent), m_texts(builtInTexts()) {}

MessageTable::~MessageTable() {
    MessageTable *self = this;
    g_installed.compare_exchange_strong(self, nullptr);
}

QString MessageTable::text(const char *key) const {
    if (!key) return QString();
    return m_texts.value(QByteArray(key), QString::fromLatin1(key));
}

void MessageTable::setText(const char *key, const QString &text) {
    if (!key || !*key) return;
    auto it = m_texts.find(QByteArray(key));
    if (it != m_texts.end() && *it == text) return;
    m_texts.insert(QByteArray(key), text);
    announce();
}

void MessageTable::reset() {
    if (m_texts == builtInTexts()) return;
    m_texts = builtInTexts();
    announce();
}

QList<QByteArray> MessageTable::builtInKeys() { return builtInTable().keys; }

void MessageTable::setTexts(const QList<QPair<QByteArray, QString>> &texts) {
    bool changedAny = false;
    for (const auto &[key, text] : texts) {
        if (key.isEmpty()) continue;
        auto it = m_texts.find(key);
        if (it != m_texts.end() && *it == text) continue;
        m_texts.insert(key, text);
        changedAny = true;
    }
    if (changedAny) announce();
}

void MessageTable::announce() {
    ++m_revision;
    Q_EMIT changed();
}

void InstallMessageTable(MessageTable *table) { g_installed.store(table); }

MessageTable *InstalledMessageTable() { return g_installed.load(); }

QString Msg(const char *key) {
    if (const MessageTable *table = g_installed.load()) return table->text(key);
    if (!key) return QString();
    return builtInTexts().value(QByteArray(key), QString::fromLatin1(key));
}

}  // namespace ondrel
