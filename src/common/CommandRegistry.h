#pragma once

#include <QHash>
#include <QObject>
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

Q_SIGNALS:
    void unknownCommand(const QString &name) const;

private:
    QHash<QString, QAction *> m_actions;
};

}  // namespace ondrel
