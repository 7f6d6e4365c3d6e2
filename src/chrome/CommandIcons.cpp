/*
 * Maps command names to freedesktop icon names and gives the registered commands their theme
 * icons. iconTable builds the map once, reusing one name list where several commands share a
 * picture. UseFallbackIconTheme widens the folders the icon loader searches and names the fallback
 * theme, which becomes the theme when none is set. ApplyCommandIcons then asks QIcon::hasThemeIcon
 * for each listed name, so it finds more pictures once the theme setup has run. CommandIconNames
 * reads the same table.
 */
#include "CommandIcons.h"

#include "common/CommandRegistry.h"

#include <QAction>
#include <QHash>
#include <QIcon>
#include <QStandardPaths>
#include <QStringList>

namespace ondrel {

namespace {

// Command name to the icon names tried for it, the standard name first and a near picture
// for themes that lack it.
const QHash<QString, QStringList> &iconTable() {
    // A function-local static, built by the lambda on the first call only; C++ makes this first
    // initialisation happen once even if threads race to it.
    static const QHash<QString, QStringList> table = [] {
        const QStringList close{QStringLiteral("window-close"), QStringLiteral("tab-close"), QStringLiteral("edit-delete")};
        const QStringList refresh{QStringLiteral("view-refresh")};
        const QStringList stop{QStringLiteral("process-stop")};
        const QStringList undo{QStringLiteral("edit-undo")};
        return QHash<QString, QStringList>{
            {QStringLiteral("actView_GoTo_Back"), {QStringLiteral("go-previous")}},
            {QStringLiteral("actView_GoTo_Forward"), {QStringLiteral("go-next")}},
            {QStringLiteral("actView_GoTo_Home"), {QStringLiteral("go-home")}},
            {QStringLiteral("actView_StopCurrent"), stop},
            {QStringLiteral("actView_StopAll"), stop},
            {QStringLiteral("actView_RefreshCurrent"), refresh},
            {QStringLiteral("actView_RefreshAll"), refresh},
            {QStringLiteral("actView_RefreshUnavailablePages"), refresh},
            {QStringLiteral("actView_FullScreen"), {QStringLiteral("view-fullscreen")}},
            {QStringLiteral("actView_Zoom_In"), {QStringLiteral("zoom-in"), QStringLiteral("list-add")}},
            {QStringLiteral("actView_Zoom_Out"), {QStringLiteral("zoom-out"), QStringLiteral("list-remove")}},
            {QStringLiteral("actView_Zoom_Normal"), {QStringLiteral("zoom-original")}},
            {QStringLiteral("actView_NavigateBar_Search"), {QStringLiteral("system-search"), QStringLiteral("edit-find")}},
            {QStringLiteral("actView_NavigateBar_Favorites"), {QStringLiteral("user-bookmarks"), QStringLiteral("bookmark-new")}},
            {QStringLiteral("actView_NavigateBar_History"),
             {QStringLiteral("document-open-recent"), QStringLiteral("appointment-new")}},
            {QStringLiteral("actView_PreviousTab"), {QStringLiteral("go-previous")}},
            {QStringLiteral("actView_NextTab"), {QStringLiteral("go-next")}},
            {QStringLiteral("actFile_New_BlankPage"), {QStringLiteral("tab-new"), QStringLiteral("document-new")}},
            {QStringLiteral("actFile_New_BlankTab"), {QStringLiteral("tab-new"), QStringLiteral("document-new")}},
            {QStringLiteral("actFile_New_CurPage"), {QStringLiteral("edit-copy")}},
            {QStringLiteral("actFile_New_HomePage"), {QStringLiteral("go-home")}},
            {QStringLiteral("actFile_New_FromClipboard"), {QStringLiteral("edit-paste")}},
            {QStringLiteral("actFile_New_KRV"), {QStringLiteral("window-new")}},
            {QStringLiteral("actFile_OpenLink"), {QStringLiteral("document-open")}},
            {QStringLiteral("actFile_CloseCurPage"), close},
            {QStringLiteral("actFile_CloseAll_All"), close},
            {QStringLiteral("tlbPageControl_CloseAll"), close},
            {QStringLiteral("actFile_Exit"), {QStringLiteral("application-exit"), QStringLiteral("system-log-out")}},
            {QStringLiteral("actEdit_UnDoClose"), undo},
            {QStringLiteral("actFile_Print"), {QStringLiteral("document-print")}},
            {QStringLiteral("actFile_PrintPreview"), {QStringLiteral("document-print-preview")}},
            {QStringLiteral("actFile_Properties"), {QStringLiteral("document-properties")}},
            {QStringLiteral("actFile_Send_EmailLink"), {QStringLiteral("mail-message-new")}},
            {QStringLiteral("actFile_Send_PageByMail"), {QStringLiteral("mail-message-new")}},
            {QStringLiteral("pmiEdit_Cut"), {QStringLiteral("edit-cut")}},
            {QStringLiteral("pmiEdit_Copy"), {QStringLiteral("edit-copy")}},
            {QStringLiteral("pmiEdit_Paste"), {QStringLiteral("edit-paste")}},
            {QStringLiteral("pmiEdit_SelectAll"), {QStringLiteral("edit-select-all")}},
            {QStringLiteral("actOther_EditHtml"), {QStringLiteral("accessories-text-editor"), QStringLiteral("text-editor")}},
            {QStringLiteral("actTools_MailNews"), {QStringLiteral("internet-mail"), QStringLiteral("mail-message-new")}},
            {QStringLiteral("actTools_MailNews_NewMail"), {QStringLiteral("mail-message-new")}},
            {QStringLiteral("actHelp_HelpTopics"), {QStringLiteral("help-browser"), QStringLiteral("help-contents")}},
            {QStringLiteral("actHelp_About"), {QStringLiteral("help-about")}},
            {QStringLiteral("tlbPageControl_Reopen"), undo},
            {QStringLiteral("actEdit_UnDoCloseList_Clear"), {QStringLiteral("edit-clear")}},
            {QStringLiteral("pmiEdit_Find"), {QStringLiteral("edit-find")}},
            {QStringLiteral("actOther_LockCurrentTab"),
             {QStringLiteral("system-lock-screen"), QStringLiteral("changes-prevent")}},
            {QStringLiteral("actFavorites_Add"), {QStringLiteral("bookmark-new")}},
        };
    }();
    // A reference to the static, valid for the rest of the program, so callers can keep iterators
    // into it.
    return table;
}

}  // namespace

// Theme setup: search folders first, then the fallback name, then the theme itself when there is
// none.
void UseFallbackIconTheme() {
    // Without a desktop the loader knows no theme folders: the data folders' "icons" are added.
    QStringList paths = QIcon::themeSearchPaths();
    // locateAll returns every "icons" folder under the generic data locations. Each one not yet
    // known is appended after the existing paths, so those keep priority.
    for (const QString &folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
        if (!paths.contains(folder)) paths << folder;
    // The paths are set again only when a folder was added.
    if (paths != QIcon::themeSearchPaths()) QIcon::setThemeSearchPaths(paths);
    // The fallback theme is consulted for any name the current theme lacks.
    QIcon::setFallbackThemeName(QLatin1String(kFallbackIconTheme));
    // Without a desktop there is no theme at all: the fallback becomes the theme.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QLatin1String(kFallbackIconTheme));
}

// QHash::value returns an empty list for a command not in the table.
QStringList CommandIconNames(const QString &command) { return iconTable().value(command); }

// Registered commands in the table get the first listed name the themes can provide. For
// actView_Zoom_In, "zoom-in" is tried, then "list-add". A command with no name found keeps its
// null icon.
void ApplyCommandIcons(const CommandRegistry &registry) {
    // iconTable() returns the same static each time, so begin and end belong to one hash.
    for (auto it = iconTable().cbegin(); it != iconTable().cend(); ++it) {
        // Table names the registry lacks are skipped, so Find is only asked for a registered
        // command.
        if (!registry.Contains(it.key())) continue;
        QAction *action = registry.Find(it.key());
        // An icon set elsewhere is never overwritten.
        if (!action->icon().isNull()) continue;
        for (const QString &name : it.value()) {
            if (!QIcon::hasThemeIcon(name)) continue;
            action->setIcon(QIcon::fromTheme(name));
            break;
        }
    }
}

}  // namespace ondrel
