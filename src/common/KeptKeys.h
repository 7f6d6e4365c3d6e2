#pragma once

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QVariant>

namespace ondrel {

// Keys that a control keeps for itself while it has the focus, although the main window
// otherwise takes them away from pages and controls (the find bar keeps F3 for its next match).
inline constexpr char kKeptKeysProperty[] = "ondrelKeptKeys";

inline void KeepKeys(QObject &control, const QList<QKeyCombination> &keys) {
    QVariantList combined;
    for (const QKeyCombination key : keys) combined << key.toCombined();
    control.setProperty(kKeptKeysProperty, combined);
}

inline bool KeepsKey(const QObject &control, QKeyCombination key) {
    return control.property(kKeptKeysProperty).toList().contains(QVariant(key.toCombined()));
}

}  // namespace ondrel
