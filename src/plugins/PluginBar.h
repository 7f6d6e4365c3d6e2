#pragma once

#include "PluginDescription.h"

#include <QAction>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QMenu;
class QToolBar;

namespace ondrel {

// A plug-in's button on the bar: owns what the plug-in's description says.
class TPluginButton : public QAction {
    Q_OBJECT
public:
    TPluginButton(TPluginInfo info, QObject *parent);
    ~TPluginButton() override;
    TPluginInfo &Info() { return m_info; }
    const TPluginInfo &Info() const { return m_info; }
    QMenu *DropDown() const { return m_menu.get(); }
    void SetDropDown(std::unique_ptr<QMenu> menu);

private:
    TPluginInfo m_info;
    std::unique_ptr<QMenu> m_menu;
};

// The plug-in bar: one button per plug-in folder of the plug-in directories, run through the
// click dispatcher, each holding a run identifier that is new for every click.
class TkrPluginBar : public QObject {
    Q_OBJECT
public:
    explicit TkrPluginBar(QToolBar *bar);
    ~TkrPluginBar() override;

    // The directories in effect; setting the same ones again (letter case ignored) does not reload.
    QStringList Folders() const { return m_folders; }
    void SetFolders(const QStringList &directories);
    void SetFolder(const QString &directory) { SetFolders({directory}); }
    void Reload();

    QList<TPluginButton *> Buttons() const;
    // The button holding the run identifier; none for a text of 9 characters or fewer.
    TPluginButton *FindButtonByRunId(const QString &runId) const;
    // The button whose click is in progress, or none.
    TPluginButton *ClickingButton() const { return m_clicking; }

    // Runs a button's click: for a drop-down entry, its file runs instead of the plug-in's for
    // this click. The click lasts until the handler calls finished (at once without a handler).
    void Click(TPluginButton *button, const QString &entryFile = QString());

    // A button's name from its folder's name (the settings keep one per folder).
    std::function<QString(const QString &folderName)> OnGetButtonName;
    // A click: the handler runs the plug-in and calls finished once it has run.
    std::function<void(TkrPluginBar &, TPluginButton &, std::function<void()> finished)> OnPluginButtonClick;
    // Whether a component plug-in can run (its library loads and names its class).
    std::function<bool(const TPluginInfo &)> ComponentAvailable;

Q_SIGNALS:
    void reloaded();

private:
    void addButton(const QString &folder);
    void endClick();

    QPointer<QToolBar> m_bar;
    QStringList m_folders;
    QPointer<TPluginButton> m_clicking;
    QString m_savedExec;
    quint64 m_clickNumber = 0;
};

// An icon file as an icon: pictures as they are, other files by their kind.
QIcon PluginIcon(const QString &path);

}  // namespace ondrel
