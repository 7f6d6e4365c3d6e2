#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace ondrel {

class PageArea;
class TkrSettings;

// The groups' commands: adding the current page or all pages to a group file, saving all
// pages as a group, opening a group with every page's history.
class GroupCommands : public QObject {
    Q_OBJECT
public:
    // Asks for a group file: the dialog's title, whether it saves (and asks before replacing);
    // empty when the person cancelled.
    using FileChooser = std::function<QString(const QString &title, bool save)>;
    // Tells the person something went wrong.
    using Notice = std::function<void(const QString &text)>;

    GroupCommands(PageArea &pages, TkrSettings &settings, QWidget *dialogParent, QObject *parent = nullptr);
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    void setNotice(Notice notice) { m_notice = std::move(notice); }

    // False when nothing was written (cancelled, no page state, or the write failed).
    bool AddCurrentPageToGroup();
    bool AddAllPagesToGroup();
    bool SaveAllPagesAsGroup();
    bool AddToGroup(const QString &path, const QString &pageStates);
    // Opens a group's pages; a missing file opens nothing, a damaged one is reported and left
    // as it is. The number of pages opened.
    int OpenGroupFile(const QString &path);

    // The title of a command's dialog: its caption without "...", "(&x)" and "&".
    static QString CleanCaption(const QString &caption);

private:
    QString choose(const char *captionKey, bool save);

    PageArea &m_pages;
    TkrSettings &m_settings;
    QWidget *m_dialogParent;
    FileChooser m_chooser;
    Notice m_notice;
};

}  // namespace ondrel
