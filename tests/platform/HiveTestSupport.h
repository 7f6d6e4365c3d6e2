/*
 * Gives QTest readable strings for the hive's values and for optional reads, so a failed QCOMPARE
 * shows names, types and hex data.
 */
#pragma once

// Readable failure messages for the hive's value types in QCOMPARE.

#include "platform/RegistryHive.h"

#include <QMetaType>
#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(ondrel::RegValue)

namespace QTest {

template <>
inline char *toString(const ondrel::RegValue &v) {
    // Data longer than 48 bytes is cut to its first 48 in hex plus the full size, so a 100-byte
    // value shows 96 hex digits then "...(100 bytes)".
    const QByteArray data =
        v.data.size() > 48 ? v.data.left(48).toHex() + "...(" + QByteArray::number(v.data.size()) + " bytes)" : v.data.toHex();
    // QTest frees the returned string with delete[], hence the qstrdup copy.
    return qstrdup(
        QStringLiteral("{\"%1\" type %2 data %3}").arg(v.name).arg(v.type).arg(QString::fromLatin1(data)).toUtf8().constData());
}

template <>
inline char *toString(const std::optional<ondrel::RegValue> &v) {
    return v ? toString(*v) : qstrdup("(absent)");
}

template <>
inline char *toString(const std::optional<QString> &v) {
    return v ? toString(*v) : qstrdup("(absent)");
}

template <>
inline char *toString(const std::optional<qint32> &v) {
    return v ? toString(*v) : qstrdup("(absent)");
}

template <>
inline char *toString(const std::optional<QByteArray> &v) {
    return v ? toString(*v) : qstrdup("(absent)");
}

}  // namespace QTest
