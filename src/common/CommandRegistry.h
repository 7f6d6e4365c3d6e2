#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QAction;
class QKeySequence;

namespace ondrel {

// Every command a person can run, by name: each subsystem registers its own actions once,
// and menus, tool bars, keys, gestures, plug-ins and scripts look them up here. An unknown
// name is a fault of the caller and is reported, never ignored in silence.
class CommandRegistry : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Registers the action under its object name; an empty or taken name is refused.
    bool Register(QAction *action);
    // The command of that name; an unknown name is reported and gives null.
    QAction *Find(const QString &name) const;
    bool Contains(const QString &name) const { return m_actions.contains(name); }
    // The command that has this key among its shortcuts; null when none has.
    QAction *ForShortcut(const QKeySequence &key) const;
    // Runs the command when it is enabled; false for an unknown or disabled command.
    bool Run(const QString &name) const;
    QStringList Names() const { return m_actions.keys(); }
    // Every name asked for (Find, Run) while no command had it, sorted: the callers' faults
    // so far, whether the name came later or never.
    QStringList UnknownNamesAsked() const;

Q_SIGNALS:
    void unknownCommand(const QString &name) const;

private:
    QHash<QString, QAction *> m_actions;
    mutable QSet<QString> m_unknownAsked;
};

}  // namespace ondrel
