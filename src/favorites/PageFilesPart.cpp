/*
 * Registers a main window's file commands and carries them out: URL lists (open, write, add or
 * remove the active address), saving pages (save as, all pages, quick save, quick save of a
 * picture) and the favorites tools. Created stores the window context's window, settings, page
 * area, command registry and hive, which every command and most public methods read, so it must
 * run before them. Every question to the user goes through m_dialogs; the constructor fills it
 * with Qt dialogs parented to m_window, and setDialogs can replace them. Saving all pages drains a
 * queue one page at a time, each engine report starting the next, and results are told through
 * signals.
 */
#include "PageFilesPart.h"

#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "favorites/GroupCommands.h"
#include "favorites/InfoWindow.h"
#include "favorites/MenuOrder.h"
#include "favorites/ShellFolder.h"
#include "host/EngineProfile.h"
#include "host/WebEngine.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "i18n/TkrTrans.h"
#include "pages/PageArea.h"
#include "platform/RegistryFile.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace ondrel {

namespace {

// An empty path counts as no folder without asking the file system, so a cancelled folder dialog
// is rejected here.
bool isFolder(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

// Blank pages (empty or "about:blank" in any letter case) are left out of URL list exports and of
// saving all pages.
bool isBlankAddress(const QString &address) {
    return address.isEmpty() || address.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
}

WebEngine::SaveFormat engineFormat(PageFilesPart::SaveKind kind) {
    switch (kind) {
    case PageFilesPart::SaveKind::Complete:
        return WebEngine::SaveFormat::Complete;
    case PageFilesPart::SaveKind::SingleFile:
        return WebEngine::SaveFormat::SingleFile;
    case PageFilesPart::SaveKind::HtmlOnly:
        return WebEngine::SaveFormat::HtmlOnly;
    case PageFilesPart::SaveKind::Text:
        return WebEngine::SaveFormat::Text;
    }
    // Reached only for a value outside the four enumerators, such as a cast integer.
    return WebEngine::SaveFormat::Complete;
}

// The save dialog's file types, in the order of SaveKind.
QStringList saveAsFilters() {
    // The position in this list is used as the SaveKind and as the index into kSaveAsSuffixes, so
    // the three must stay in the same order.
    return {Msg("CKR_SaveAsComplete"), Msg("CKR_SaveAsSingleFile"), Msg("CKR_SaveAsHtmlOnly"), Msg("CKR_SaveAsText")};
}

// One suffix per save-dialog filter; Complete and HtmlOnly both write ".htm".
const char *const kSaveAsSuffixes[] = {"htm", "mht", "htm", "txt"};

}  // namespace

PageFilesPart::PageFilesPart(EngineProfile *engine, QObject *parent) : QObject(parent), m_engine(engine) {
    // m_window is null until Created runs, so dialogs shown before then have no parent; being a
    // QPointer, it also turns null if the window is destroyed.
    m_dialogs.file = [this](const QString &title, const QString &filter, const QString &suffix, const QString &start, bool save) {
        QFileDialog dialog(m_window, title, start, filter);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(suffix);
        dialog.setOption(QFileDialog::ReadOnly, false);
        dialog.setSizeGripEnabled(true);
        // value(0) gives an empty string if nothing was selected, matching the empty result for a
        // cancel.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    m_dialogs.folder = [this](const QString &title, const QString &start) {
        return QFileDialog::getExistingDirectory(m_window, title, start);
    };
    m_dialogs.saveAs = [this](const QString &title, const QString &suggested) {
        const QStringList filters = saveAsFilters();
        QFileDialog dialog(m_window, title, suggested, filters.join(QStringLiteral(";;")));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("htm"));
        dialog.setSizeGripEnabled(true);
        // The suffix follows the chosen file type.
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString &filter) {
            // indexOf gives -1 for a filter text not in the list; qMax turns that into 0, so the
            // suffix falls back to "htm". Choosing the fourth filter gives index 3 and the suffix
            // "txt".
            dialog.setDefaultSuffix(QLatin1String(kSaveAsSuffixes[qMax(0, filters.indexOf(filter))]));
        });
        if (dialog.exec() != QDialog::Accepted) return SaveChoice{};
        // The same clamping: an unrecognised filter saves as SaveKind::Complete.
        const int kind = qMax(0, filters.indexOf(dialog.selectedNameFilter()));
        return SaveChoice{dialog.selectedFiles().value(0), SaveKind(kind)};
    };
    m_dialogs.notice = [this](const QString &text) { QMessageBox::information(m_window, QStringLiteral("Ondrel"), text); };
}

PageFilesPart::~PageFilesPart() {
    // Removes the Ctrl + click handler set in Created, so the profile keeps no callback of this
    // part.
    if (m_engine) m_engine->setImageCtrlClickHandler({});
}

QAction *PageFilesPart::addCommand(WindowContext &context, const char *name, std::function<void()> run) {
    // The action is parented to the window and lives as long as it; its object name is set before
    // ApplyBuiltInText is called with it, and the connection uses this part as context, so it ends
    // when the part is destroyed.
    auto *action = new QAction(&context.window);
    action->setObjectName(QLatin1String(name));
    ApplyBuiltInText(*action, QStringLiteral("FrmMain"));
    connect(action, &QAction::triggered, this, std::move(run));
    context.commands.Register(action);
    return action;
}

QMenu *PageFilesPart::addMenu(WindowContext &context, const QString &name) {
    auto *menu = new QMenu(&context.window);
    // Parented to the window like the actions, and registered under the given name so menu tables
    // can refer to it.
    context.menus.AddSubMenu(name, menu);
    return menu;
}

void PageFilesPart::Created(WindowContext &context) {
    m_window = &context.window;
    m_settings = &context.settings;
    m_pages = &context.pages;
    m_commands = &context.commands;
    m_hive = &context.settings.hive();
    if (m_engine)
        m_engine->setImageCtrlClickHandler([self = QPointer(this)](TZTBaseWB *page, const QString &imageUrl) {
            if (self) self->QuickSaveImage(page, imageUrl);
        });

    addCommand(context, "actFile_URLList_Import", [this] {
        const QString path =
            chooseFile("actFile_URLList_Import", Msg("CKR_UrlListFilter"), QStringLiteral("txt"), QString(), false);
        if (!path.isEmpty()) ImportUrlList(path);
    });
    addCommand(context, "actFile_URLList_Export", [this] {
        const QString path =
            chooseFile("actFile_URLList_Export", Msg("CKR_UrlListFilter"), QStringLiteral("txt"), QString(), true);
        if (!path.isEmpty()) ExportUrlList(path);
    });
    // m_needPage collects the commands that act on the active page; they start disabled and follow
    // activePageChanged.
    m_needPage << addCommand(context, "actFile_URLList_AddTo", [this] {
        // The lambda checks for an active page itself rather than relying only on the action being
        // disabled.
        if (!m_pages->ActivePageBrowser()) return;
        // The list need not exist yet: it is chosen like a file to write, without the overwrite question.
        const QString path =
            chooseFile("actFile_URLList_AddTo", Msg("CKR_UrlListFilter"), QStringLiteral("txt"), QString(), true);
        if (!path.isEmpty()) AddToUrlList(path);
    });
    m_needPage << addCommand(context, "actFile_URLList_DelFrom", [this] {
        if (!m_pages->ActivePageBrowser()) return;
        const QString path =
            chooseFile("actFile_URLList_DelFrom", Msg("CKR_UrlListFilter"), QStringLiteral("txt"), QString(), false);
        if (!path.isEmpty()) RemoveFromUrlList(path);
    });
    m_needPage << addCommand(context, "actFile_SaveAs", [this] { saveAs(); });
    // last() is the Save As action appended just above.
    m_needPage.last()->setShortcut(QKeySequence::Save);
    addCommand(context, "actFile_SaveAll", [this] {
        const QString last = m_settings->LastSaveAllPath();
        // The last save-all folder is offered as the start only while it still exists.
        const QString folder = m_dialogs.folder(Msg("CKR_PleaseSelSaveAllDir"), isFolder(last) ? last : QString());
        if (!isFolder(folder)) return;
        m_settings->SetLastSaveAllPath(folder);
        SaveAllPages(folder);
    });
    m_needPage << addCommand(context, "actFile_QuickSave", [this] { QuickSave(); });
    addCommand(context, "actFile_SetQuickSavePath", [this] {
        const QString current = m_settings->QuickSavePath();
        // The prompt shows the current quick-save path after the message text.
        const QString folder = m_dialogs.folder(Msg("CKR_PleaseSelQuickSavePath") + QLatin1Char(' ') + current, current);
        if (isFolder(folder)) m_settings->SetQuickSavePath(folder);
    });
    // These Tools entries only run other commands by name; they do nothing if those commands are
    // not registered.
    addCommand(context, "actTools_Favorites_Import", [this] { m_commands->Run(QStringLiteral("actFavorites_Import")); });
    addCommand(context, "actTools_Favorites_Export", [this] { m_commands->Run(QStringLiteral("actFavorites_Export")); });
    addCommand(context, "actTools_Favorites_ImpExp", [this] { favoritesImportExport(); });
    addCommand(context, "actTools_Favorites_ExpMenuOrder", [this] {
        const QString start = QCoreApplication::applicationDirPath();
        const QString path =
            chooseFile("actTools_Favorites_ExpMenuOrder", Msg("CKR_RegFileFilter"), QStringLiteral("reg"), start, true);
        if (!path.isEmpty()) ExportMenuOrder(path);
    });
    // Disabled until the page area reports a change of active page.
    for (QAction *action : std::as_const(m_needPage)) action->setEnabled(false);
    connect(m_pages, &PageArea::activePageChanged, this, [this] {
        const bool hasPage = m_pages->ActivePageBrowser() != nullptr;
        for (QAction *action : std::as_const(m_needPage)) action->setEnabled(hasPage);
    });

    const QString listMenu = QStringLiteral("actFile_URLList");
    const QString tabListMenu = QStringLiteral("pmTab_URLList");
    const QString favoritesMenu = QStringLiteral("actTools_Favorites");
    // The object name goes on both the menu and its menu action before the texts are applied.
    for (const QString &name : {listMenu, tabListMenu, favoritesMenu}) {
        QMenu *menu = addMenu(context, name);
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        ApplyBuiltInText(*menu, QStringLiteral("FrmMain"));
    }
    context.menus.Add(listMenu,
                      {QStringLiteral("actFile_URLList_Import"), QStringLiteral("actFile_URLList_Export"), MenuTable::kSeparator,
                       QStringLiteral("actFile_URLList_AddTo"), QStringLiteral("actFile_URLList_DelFrom")});
    // The tab menu's list submenu holds only adding and removing the active address.
    context.menus.Add(tabListMenu, {QStringLiteral("actFile_URLList_AddTo"), QStringLiteral("actFile_URLList_DelFrom")});
    context.menus.Add(favoritesMenu, {QStringLiteral("actTools_Favorites_Import"), QStringLiteral("actTools_Favorites_Export"),
                                      QStringLiteral("actTools_Favorites_ImpExp"), MenuTable::kSeparator,
                                      QStringLiteral("actTools_Favorites_ExpMenuOrder")});
    // The File menu entries are inserted before "actFile_Properties", the Tools entries at the
    // very start of that menu.
    context.menus.Add(QStringLiteral("pmiFile"),
                      {QStringLiteral("actFile_SaveAs"), QStringLiteral("actFile_SaveAll"), QStringLiteral("actFile_QuickSave"),
                       QStringLiteral("actFile_SetQuickSavePath"), MenuTable::kSeparator, listMenu, MenuTable::kSeparator},
                      MenuTable::Before(QStringLiteral("actFile_Properties")));
    context.menus.Add(QStringLiteral("pmTab"), {MenuTable::kSeparator, tabListMenu});
    context.menus.Add(QStringLiteral("pmiTools"), {favoritesMenu, MenuTable::kSeparator}, MenuTable::AtStart());
}

// The dialog title is the command's caption after CleanCaption; a command that is not registered
// gives CleanCaption an empty caption.
QString PageFilesPart::chooseFile(const char *command, const QString &filter, const QString &suffix, const QString &start,
                                  bool save) {
    const QAction *action = m_commands->Find(QLatin1String(command));
    const QString title = GroupCommands::CleanCaption(action ? action->text() : QString());
    return m_dialogs.file(title, filter, suffix, start, save);
}

QString PageFilesPart::activeAddress() const {
    const int index = m_pages->ActivePageIndex();
    // ActivePageIndex is negative when no page is active; then the address is empty and callers
    // change nothing.
    return index >= 0 ? m_pages->PageAddress(index) : QString();
}

// Returns 0 when the file cannot be read, has no lines or yields no addresses; otherwise the count
// OpenUrlList reports.
int PageFilesPart::ImportUrlList(const QString &path) {
    const std::optional<UrlListFile::Lines> list = UrlListFile::Read(path);
    if (!list || list->lines.isEmpty()) return 0;
    const QStringList addresses = UrlListFile::AddressesToOpen(list->lines);
    return addresses.isEmpty() ? 0 : m_pages->OpenUrlList(addresses);
}

bool PageFilesPart::ExportUrlList(const QString &path) {
    QStringList lines;
    for (int i = 0; i < m_pages->PageCount(); ++i) {
        const QString address = m_pages->PageAddress(i);
        if (isBlankAddress(address)) continue;
        // Example: tabs "a", "about:blank" and a locked "b" give the lines "a" and "*b".
        lines << (m_pages->IsPageLocked(m_pages->BrowserAt(i)) ? QLatin1Char('*') + address : address);
    }
    return UrlListFile::Write(path, lines);
}

UrlListFile::Edit PageFilesPart::AddToUrlList(const QString &path) {
    const QString address = activeAddress();
    // No active address: the list file is not opened at all.
    if (address.isEmpty()) return UrlListFile::Edit::Unchanged;
    return UrlListFile::AddAddress(path, address);
}

UrlListFile::Edit PageFilesPart::RemoveFromUrlList(const QString &path) {
    const QString address = activeAddress();
    if (address.isEmpty()) return UrlListFile::Edit::Unchanged;
    // Same rule as AddToUrlList: without an active address the file is left untouched.
    return UrlListFile::RemoveAddress(path, address);
}

void PageFilesPart::SaveAllPages(const QString &folder) {
    // A save already running takes the new pages after its own.
    const bool running = !m_saveQueue.isEmpty();
    if (!running) m_saved = 0;
    m_saveFolder = folder;
    for (int i = 0; i < m_pages->PageCount(); ++i)
        if (TkrWebBrowser *browser = m_pages->BrowserAt(i); browser && !isBlankAddress(m_pages->PageAddress(i)))
            m_saveQueue << browser;
    if (!running) saveNext();
}

// Names are picked by UniquePath, which checks what already exists, so each page's file must be
// written before the next name is chosen or two pages with the same title could get the same path.
// A page closed since queueing, or without a document, is dropped; otherwise one save is started
// and the function returns, and the engine's report removes the head and calls again.
void PageFilesPart::saveNext() {
    // One page at a time: each name is taken before the next is chosen.
    while (!m_saveQueue.isEmpty()) {
        const QPointer<TkrWebBrowser> browser = m_saveQueue.first();
        if (!browser || !browser->HasDocument()) {
            m_saveQueue.removeFirst();
            continue;
        }
        const QString path = Shortcut::UniquePath(m_saveFolder, browser->LastTitle(), QStringLiteral(".htm"));
        browser->Engine()->SaveDocument(path, WebEngine::SaveFormat::HtmlOnly, [self = QPointer(this)](bool saved) {
            if (!self) return;
            if (saved) ++self->m_saved;
            // The page just saved is still at the head, since new pages are only ever appended.
            if (!self->m_saveQueue.isEmpty()) self->m_saveQueue.removeFirst();
            // The next save starts from the event loop, not from inside the engine's report.
            QMetaObject::invokeMethod(self, &PageFilesPart::saveNext, Qt::QueuedConnection);
        });
        return;
    }
    // Also emitted with 0 when no page qualified, because SaveAllPages reset the count and called
    // here directly.
    Q_EMIT pagesSaved(m_saved);
}

void PageFilesPart::QuickSave() {
    TkrWebBrowser *browser = m_pages->ActivePageBrowser();
    // Without a page or a document nothing is emitted at all.
    if (!browser || !browser->HasDocument()) return;
    QString folder = m_settings->QuickSavePath();
    if (!isFolder(folder)) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The Documents folder becomes the stored quick-save path; if even that is no folder, the
        // user is told and an empty path is emitted.
        m_settings->SetQuickSavePath(folder);
    }
    if (!isFolder(folder)) {
        m_dialogs.notice(Msg("CKR_QuickSavePathError"));
        Q_EMIT quickSaved(QString());
        return;
    }
    QString name = browser->LastTitle();
    if (name.isEmpty()) name = QStringLiteral("about:blank");
    if (name.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) name.remove(0, 7);
    const QString path = Shortcut::UniquePath(folder, name, QStringLiteral(".htm"));
    // The page may close before the engine reports, so the info window is shown only if it still
    // exists.
    const QPointer<QWidget> page = browser;
    browser->Engine()->SaveDocument(path, WebEngine::SaveFormat::HtmlOnly, [self = QPointer(this), page, path](bool saved) {
        if (!self) return;
        if (saved && page) ShowInfoWindow(page, Msg("CKR_QuickSaveMsg") + QStringLiteral("\r\n") + path, 5000, true);
        Q_EMIT self->quickSaved(saved ? path : QString());
    });
}

// Pictures/Ondrel, or QuickSaveImage beside the program when there is no pictures location; mkpath
// also succeeds when the folder exists.
QString PageFilesPart::QuickSaveImageFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString folder = pictures.isEmpty()
                               ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("QuickSaveImage"))
                               : QDir(pictures).filePath(QStringLiteral("Ondrel"));
    return QDir().mkpath(folder) ? folder : QString();
}

QString PageFilesPart::ImageFileName(const QString &imageUrl) {
    QString name = QUrl(imageUrl).fileName();
    if (name.isEmpty()) name = QStringLiteral("image");
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    // A cache's "[1]" after the name is not part of it.
    static const QRegularExpression counter(QStringLiteral("^([^\\[]*)\\[(\\d+)\\]$"));
    if (const QRegularExpressionMatch match = counter.match(base); match.hasMatch() && !match.captured(1).isEmpty())
        base = match.captured(1);
    return base + extension;
}

void PageFilesPart::QuickSaveImage(TZTBaseWB *browser, const QString &imageUrl) {
    const QString folder = QuickSaveImageFolder();
    const QUrl url(imageUrl);
    // A missing page, a folder that cannot be made or an invalid address emits an empty path at
    // once.
    if (!browser || folder.isEmpty() || !url.isValid()) {
        Q_EMIT imageSaved(QString());
        return;
    }
    const QString name = ImageFileName(imageUrl);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The name is split again so UniquePath puts its counter before the extension, as in
    // "photo(1).jpg".
    const QString path = Shortcut::UniquePath(folder, dot > 0 ? name.left(dot) : name, dot > 0 ? name.mid(dot) : QString());
    const QPointer<QWidget> page = browser;
    auto done = [self = QPointer(this), page, path](bool saved) {
        if (!self) return;
        if (saved && page) ShowInfoWindow(page, Msg("CKR_QickSaveImgMsg") + QStringLiteral("\r\n") + path, 5000, true);
        Q_EMIT self->imageSaved(saved ? path : QString());
    };
    if (url.isLocalFile()) {
        // A local picture is copied; the copy never replaces a file.
        done(QFile::copy(url.toLocalFile(), path));
        return;
    }
    browser->Engine()->SaveResource(url, path, std::move(done));
}

bool PageFilesPart::ExportMenuOrder(const QString &path) {
    QString key = MenuOrder::FavoritesMenuKey();
    // A trailing backslash of the menu key is dropped before the key is exported.
    if (key.endsWith(QLatin1Char('\\'))) key.chop(1);
    return RegistryFile::exportKeyToFile(*m_hive, key, path);
}

void PageFilesPart::saveAs() {
    TkrWebBrowser *browser = m_pages->ActivePageBrowser();
    if (!browser || !browser->HasDocument()) return;
    const QAction *action = m_commands->Find(QStringLiteral("actFile_SaveAs"));
    const QString title = GroupCommands::CleanCaption(action ? action->text() : QString());
    const QString start = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The suggestion is the Downloads folder with a name from the page title ("untitled" for an
    // empty title) plus ".htm".
    const QString suggested = QDir(start).filePath(
        Shortcut::FileNameFromTitle(browser->LastTitle().isEmpty() ? QStringLiteral("untitled") : browser->LastTitle()) +
        QStringLiteral(".htm"));
    const SaveChoice choice = m_dialogs.saveAs(title, suggested);
    if (choice.path.isEmpty()) return;
    // The dialog asked before replacing a file; the engine writes only new files.
    if (QFileInfo::exists(choice.path) && !QFile::remove(choice.path)) return;
    // No callback is given, so the result of this save is not reported.
    browser->Engine()->SaveDocument(choice.path, engineFormat(choice.kind), {});
}

void PageFilesPart::favoritesImportExport() {
    // A question box with Cancel and two accept buttons named after the import and export
    // commands; Cancel or closing the box runs neither.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Ondrel"),
                    GroupCommands::CleanCaption(m_commands->Find(QStringLiteral("actTools_Favorites_ImpExp"))->text()),
                    QMessageBox::Cancel, m_window);
    QPushButton *import =
        box.addButton(GroupCommands::CleanCaption(m_commands->Find(QStringLiteral("actTools_Favorites_Import"))->text()),
                      QMessageBox::AcceptRole);
    QPushButton *exportButton =
        box.addButton(GroupCommands::CleanCaption(m_commands->Find(QStringLiteral("actTools_Favorites_Export"))->text()),
                      QMessageBox::AcceptRole);
    box.exec();
    if (box.clickedButton() == import) m_commands->Run(QStringLiteral("actFavorites_Import"));
    else if (box.clickedButton() == exportButton) m_commands->Run(QStringLiteral("actFavorites_Export"));
}

}  // namespace ondrel
