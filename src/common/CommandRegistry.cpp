/*
 * Keeps named actions in a hash, refusing empty or taken names, and reports every lookup that
 * misses. Run goes through Find, so both record the unknown name and emit unknownCommand.
 */
#include "CommandRegistry.h"

#include <QAction>
#include <QDebug>

namespace ondrel {

bool CommandRegistry::Register(QAction *action) {
    const QString name = action ? action->objectName() : QString();
    if (name.isEmpty() || m_actions.contains(name)) {
        qCritical("ondrel: command \"%s\" cannot be registered (no name or registered twice)", qUtf8Printable(name));
        return false;
    }
    m_actions.insert(name, action);
    // A command that goes with its owner leaves the registry with it.
    connect(action, &QObject::destroyed, this, [this, name] { m_actions.remove(name); });
    return true;
}

QAction *CommandRegistry::Find(const QString &name) const {
    QAction *action = m_actions.value(name);
    if (!action) {
        qCritical("ondrel: unknown command \"%s\"", qUtf8Printable(name));
        m_unknownAsked.insert(name);
        Q_EMIT unknownCommand(name);
    }
    return action;
}

QStringList CommandRegistry::UnknownNamesAsked() const {
    QStringList names(m_unknownAsked.begin(), m_unknownAsked.end());
    names.sort();
    return names;
}

QAction *CommandRegistry::ForShortcut(const QKeySequence &key) const {
    // When two actions share a key, the hash order decides which one is returned.
    for (QAction *action : m_actions)
        if (action->shortcuts().contains(key)) return action;
    return nullptr;
}

bool CommandRegistry::Run(const QString &name) const {
    QAction *action = Find(name);
    if (!action || !action->isEnabled()) return false;
    action->trigger();
    return true;
}

}  // namespace ondrel
