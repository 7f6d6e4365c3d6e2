#pragma once

#include "commands/DesktopEntries.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace ondrel {

class PageArea;
class TkrWebBrowser;

// Editing the active page's HTML in an editor of the person's: the default editor (the
// program of $VISUAL or $EDITOR, else the first editor the desktop lists for HTML), the
// editor menu, and the source view when there is no editor.
class HtmlEditing : public QObject {
    Q_OBJECT
public:
    // Starts a program with its arguments, detached; false when it could not start.
    using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;

    // The editor menu belongs to the window; this object to whoever made it.
    HtmlEditing(PageArea &pages, QWidget *window);
    ~HtmlEditing() override;

    // The edit button's command: the default editor with the page's files, or the source of
    // the page and of every frame when there is no editor.
    void EditWithDefault();
    // Starts the editor with the saved files of the active page and of its frames: once per
    // file, or once with all of them for an editor that takes many.
    void EditWith(const DesktopProgram &editor);
    // The source of the page and of every frame, each in a page of its own.
    void ViewSourceOfAll();

    // The editors available now; the first is the default one.
    QList<DesktopProgram> Editors() const { return HtmlEditors(m_folders); }
    // "Edit with" and the default editor's name, or the view-source caption without "&".
    QString EditHint(const QString &viewSourceCaption) const;

    // The drop-down menu of the edit button, rebuilt each time it opens.
    QMenu *editorMenu() const { return m_menu; }
    void BuildEditorMenu();

    void setStarter(Starter starter) { m_start = std::move(starter); }
    // The folders searched for desktop entries (tests give their own).
    void setApplicationFolders(QStringList folders) { m_folders = std::move(folders); }

private:
    PageArea &m_pages;
    QPointer<QMenu> m_menu;
    Starter m_start;
    QStringList m_folders = ApplicationFolders();
};

}  // namespace ondrel
