#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace ondrel {

// Writes numbers, arrays of plain records and texts in this machine's byte order, for caches
// that only this program on this machine reads back.
class BinaryWriter {
public:
    template <typename T>
    void put(T value) {
        static_assert(std::is_trivially_copyable_v<T>);
        m_bytes.append(reinterpret_cast<const char *>(&value), qsizetype(sizeof value));
    }
    template <typename T>
    void putArray(const std::vector<T> &values) {
        static_assert(std::is_trivially_copyable_v<T>);
        put<std::uint64_t>(values.size());
        m_bytes.append(reinterpret_cast<const char *>(values.data()), qsizetype(values.size() * sizeof(T)));
    }
    void putText(const QString &text) {
        put<std::uint64_t>(std::uint64_t(text.size()));
        m_bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
    void putTexts(const QStringList &texts) {
        put<std::uint64_t>(std::uint64_t(texts.size()));
        for (const QString &text : texts) putText(text);
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads what BinaryWriter wrote. Every read is checked against the bytes left: a short or
// damaged input makes the reader fail (and give zeros and empty values) instead of reading past
// its end, and no count can ask for more memory than the input could hold.
class BinaryReader {
public:
    explicit BinaryReader(QByteArrayView bytes) : m_bytes(bytes) {}
    bool failed() const { return m_failed; }
    bool atEnd() const { return m_at == m_bytes.size(); }
    void fail() { m_failed = true; }

    template <typename T>
    T get() {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (!take(sizeof value)) return value;
        std::memcpy(&value, m_bytes.data() + m_at - qsizetype(sizeof value), sizeof value);
        return value;
    }
    template <typename T>
    std::vector<T> getArray() {
        static_assert(std::is_trivially_copyable_v<T>);
        const std::uint64_t count = get<std::uint64_t>();
        if (m_failed || count > std::uint64_t(left()) / sizeof(T)) return fail(), std::vector<T>();
        std::vector<T> values(static_cast<std::size_t>(count));
        if (count > 0) std::memcpy(values.data(), m_bytes.data() + m_at, std::size_t(count) * sizeof(T));
        m_at += qsizetype(count * sizeof(T));
        return values;
    }
    QString getText() {
        const std::uint64_t size = get<std::uint64_t>();
        if (m_failed || size > std::uint64_t(left()) / 2) return fail(), QString();
        QString text(qsizetype(size), Qt::Uninitialized);
        std::memcpy(text.data(), m_bytes.data() + m_at, std::size_t(size) * 2);
        m_at += qsizetype(size * 2);
        return text;
    }
    QStringList getTexts() {
        const std::uint64_t count = get<std::uint64_t>();
        // Each text takes at least its length word.
        if (m_failed || count > std::uint64_t(left()) / sizeof(std::uint64_t)) return fail(), QStringList();
        QStringList texts;
        texts.reserve(qsizetype(count));
        for (std::uint64_t i = 0; i < count && !m_failed; ++i) texts.append(getText());
        return texts;
    }

private:
    qsizetype left() const { return m_bytes.size() - m_at; }
    bool take(std::size_t size) {
        if (m_failed || size > std::size_t(left())) return fail(), false;
        m_at += qsizetype(size);
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_failed = false;
};

}  // namespace ondrel
