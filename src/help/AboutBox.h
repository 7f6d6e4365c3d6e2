#pragma once

#include <QDialog>

class QTreeWidget;

namespace ondrel {

class CommandRegistry;

// The about box: the program and its version, the engine's version, the licences of what the
// program ships, and the keys of the window's commands.
class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    TFrmAbout(const QString &engineVersion, const CommandRegistry &commands, const QString &languagePath, QWidget *parent);

    // The keys list: each command that has keys, with its caption and its keys.
    QTreeWidget *keysList() const { return m_keys; }

private:
    void fillKeys(const CommandRegistry &commands);

    QTreeWidget *m_keys;
};

}  // namespace ondrel
