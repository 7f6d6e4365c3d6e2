#pragma once

#include "common/UrlListFile.h"
#include "common/WindowPart.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace ondrel {

class EngineProfile;
class PageArea;
class TZTBaseWB;
class TkrWebBrowser;

// Pages out to files and back: URL lists (opened, written from the open pages, edited one
// address at a time), saving pages (save as, all pages into a folder, quick save, quick save
// of a page's picture) and the favorites tools (import, export, the menu order's export).
class PageFilesPart : public QObject, public WindowPart {
    Q_OBJECT
public:
    // How a saved page is written; the save dialog's file types in this order.
    enum class SaveKind { Complete, SingleFile, HtmlOnly, Text };
    struct SaveChoice {
        QString path;
        SaveKind kind = SaveKind::Complete;
    };
    // The dialogs the commands ask through; tests answer them without windows.
    struct Dialogs {
        // A file to open (or, with save, to write); empty when cancelled.
        std::function<QString(const QString &title, const QString &filter, const QString &suffix, const QString &startFolder,
                              bool save)>
            file;
        // An existing folder; empty when cancelled.
        std::function<QString(const QString &title, const QString &startFolder)> folder;
        // Where and how to save the page named by the suggested path; an empty path when cancelled.
        std::function<SaveChoice(const QString &title, const QString &suggestedPath)> saveAs;
        std::function<void(const QString &text)> notice;
    };

    // With an engine profile, Ctrl + click on a page's picture saves it (QuickSaveImage).
    explicit PageFilesPart(EngineProfile *engine = nullptr, QObject *parent = nullptr);
    ~PageFilesPart() override;

    void Created(WindowContext &context) override;
    void setDialogs(Dialogs dialogs) { m_dialogs = std::move(dialogs); }

    // ---- URL lists ----
    // Opens the addresses of the list file; the number of pages opened.
    int ImportUrlList(const QString &path);
    // Writes the open pages' addresses in tab order (locked pages marked "*", blank ones left
    // out); false when the file could not be written, which then stays as it was.
    bool ExportUrlList(const QString &path);
    UrlListFile::Edit AddToUrlList(const QString &path);
    UrlListFile::Edit RemoveFromUrlList(const QString &path);

    // ---- saving pages ----
    // Saves every page with a document into the folder, one after the other, as HTML named
    // from its title; pagesSaved tells how many were written.
    void SaveAllPages(const QString &folder);
    // Saves the active page into the quick-save folder; quickSaved tells the file (empty when
    // nothing was saved).
    void QuickSave();
    // Saves a picture of the page into the pictures' quick-save folder; imageSaved tells the file.
    void QuickSaveImage(TZTBaseWB *browser, const QString &imageUrl);
    // The folder of quick-saved pictures, made when missing; empty when it cannot be made.
    static QString QuickSaveImageFolder();
    // The name a picture's address is saved under, without folder: the address's file name with
    // a numeric "[n]" suffix of its base removed ("image" for an address without one).
    static QString ImageFileName(const QString &imageUrl);
    // The favorites menu order as a registry file; false when it could not be written.
    bool ExportMenuOrder(const QString &path);

Q_SIGNALS:
    void pagesSaved(int count);
    void quickSaved(const QString &path);
    void imageSaved(const QString &path);

private:
    QAction *addCommand(WindowContext &context, const char *name, std::function<void()> run);
    QMenu *addMenu(WindowContext &context, const QString &name);
    QString activeAddress() const;
    QString chooseFile(const char *command, const QString &filter, const QString &suffix, const QString &start, bool save);
    void saveNext();
    void saveAs();
    void favoritesImportExport();

    EngineProfile *m_engine = nullptr;
    QPointer<QWidget> m_window;
    TkrSettings *m_settings = nullptr;
    PageArea *m_pages = nullptr;
    CommandRegistry *m_commands = nullptr;
    class RegistryHive *m_hive = nullptr;
    Dialogs m_dialogs;
    QList<QPointer<TkrWebBrowser>> m_saveQueue;
    QString m_saveFolder;
    int m_saved = 0;
    QList<QAction *> m_needPage;
};

}  // namespace ondrel
