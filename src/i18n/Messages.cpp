#include "Messages.h"

#include <QHash>

#include <atomic>

namespace ondrel {

namespace {

const QHash<QByteArray, QString> &builtInTexts() {
    static const QHash<QByteArray, QString> texts = {
        {"CKR_CancelDownloadMsg",
         QStringLiteral("You currently have a file download in progress. Close The Browser will cancel the download. "
                        "Do you want to cancel the file download?")},
        {"CKR_ApplicationCloseMsg", QStringLiteral("Are you sure you want to close all tabs and exit?")},
        {"CKR_RestoreLastSession",
         QStringLiteral("Your last browsing session closed unexpectedly.Would you like to restore your last session.")},
        {"CKR_NotCurrentlyDefaultBrowser",
         QStringLiteral("%s is not currently your default browser. Would you like to make it your default browser?")},
        {"CKR_AlwaysCheckDefaultBrowser", QStringLiteral("&Always perform this check when starting %s?")},
        {"CKR_DontAsk", QStringLiteral("Don't ask me again")},
        {"CKR_LoadingDoc", QStringLiteral("Loading...")},
        {"CKR_Goto", QStringLiteral("Goto:")},
        {"CKR_PagCountText", QStringLiteral("Tab Counts:")},
        {"CKR_ZoomText", QStringLiteral("Zoom:")},
        {"CKR_EmptyMenuCaption", QStringLiteral("( Empty )")},
        // Favorites, history and groups: menus, links bar, trees, dialogs and bookmark import.
        {"CKR_OpenAllLinks", QStringLiteral("Open All Links")},
        {"CKR_HistoryToday", QStringLiteral("Today")},
        {"CKR_HistoryYesterday", QStringLiteral("Yesterday")},
        {"CKR_HistoryLastWeek", QStringLiteral("Last Week")},
        {"CKR_HistoryWeeksAgo", QStringLiteral("%s Weeks Ago")},
        {"CKR_HistoryOlder", QStringLiteral("Older")},
        {"CKR_HistoryLocalFiles", QStringLiteral("Files on this computer")},
        {"CKR_Rename", QStringLiteral("Rename")},
        {"CKR_NewName", QStringLiteral("New name:")},
        {"CKR_GroupHasChanged", QStringLiteral("This group has been changed. Do you want to save the changes?")},
        {"CKR_ActExtToolsAdd", QStringLiteral("&Add External Tool...")},
        {"CKR_ActExtToolsOrganize", QStringLiteral("&Organize External Tools...")},
        {"CKR_ActExtToolsRun", QStringLiteral("Run &External Tool")},
        {"CKR_ActFavoritesAdd", QStringLiteral("&Add to Favorites...")},
        {"CKR_ActFavoritesExport", QStringLiteral("&Export Bookmarks...")},
        {"CKR_ActFavoritesImport", QStringLiteral("&Import Bookmarks...")},
        {"CKR_ActFavoritesOrganize", QStringLiteral("&Organize Favorites...")},
        {"CKR_ActGroupsAddAll", QStringLiteral("Add A&ll Pages to Group...")},
        {"CKR_ActGroupsAddCur", QStringLiteral("Add &Current Page to Group...")},
        {"CKR_ActGroupsOrganize", QStringLiteral("&Organize Groups...")},
        {"CKR_ActGroupsSaveAll", QStringLiteral("&Save All Pages as Group...")},
        {"CKR_ActOrganizeLinks", QStringLiteral("Organize &Links...")},
        {"CKR_ActToolBarLinks", QStringLiteral("&Links Bar")},
        {"CKR_AddFavoriteFolder", QStringLiteral("Create in:")},
        {"CKR_AddFavoriteName", QStringLiteral("Name:")},
        {"CKR_AddFavoriteTitle", QStringLiteral("Add to Favorites")},
        {"CKR_BtnClose", QStringLiteral("Close")},
        {"CKR_ExportFailed", QStringLiteral("The bookmarks could not be written to \"%s\".")},
        {"CKR_ExportTitle", QStringLiteral("Export Bookmarks")},
        {"CKR_ExtToolCommand", QStringLiteral("Command:")},
        {"CKR_GroupColumnTitle", QStringLiteral("Title")},
        {"CKR_GroupColumnUrl", QStringLiteral("URL")},
        {"CKR_GroupDown", QStringLiteral("Move &Down")},
        {"CKR_GroupFilter", QStringLiteral("Group Files (*.KRGrp);;All Files (*)")},
        {"CKR_GroupUnreadable", QStringLiteral("The group file \"%s\" could not be read. It was left as it is.")},
        {"CKR_GroupUp", QStringLiteral("Move &Up")},
        {"CKR_GroupUpdate", QStringLiteral("&Update...")},
        {"CKR_HtmlFilter", QStringLiteral("Bookmark Files (*.html *.htm);;All Files (*)")},
        {"CKR_ImportDone", QStringLiteral("%1 bookmarks were imported into the favorites folder \"%2\".")},
        {"CKR_ImportFailed", QStringLiteral("The folder for the imported bookmarks could not be made.")},
        {"CKR_ImportFirefoxMenu", QStringLiteral("Bookmarks Menu")},
        {"CKR_ImportFirefoxMobile", QStringLiteral("Mobile Bookmarks")},
        {"CKR_ImportFirefoxOther", QStringLiteral("Other Bookmarks")},
        {"CKR_ImportFirefoxToolbar", QStringLiteral("Bookmarks Toolbar")},
        {"CKR_ImportFolderName", QStringLiteral("Imported from %s")},
        {"CKR_ImportFrom", QStringLiteral("Import bookmarks from:")},
        {"CKR_ImportFromHtml", QStringLiteral("A bookmark file (HTML)...")},
        {"CKR_ImportNothing", QStringLiteral("No bookmarks could be read from \"%s\".")},
        {"CKR_ImportTitle", QStringLiteral("Import Bookmarks")},
        {"CKR_MenuExtTools", QStringLiteral("E&xternal Tools")},
        {"CKR_MenuFavorites", QStringLiteral("F&avorites")},
        {"CKR_MenuGroups", QStringLiteral("&Groups")},
        {"CKR_MenuHistory", QStringLiteral("Hi&story")},
        {"CKR_NewFolderName", QStringLiteral("New Folder")},
        {"CKR_OrganizeFavoritesHint", QStringLiteral("Drag entries to arrange them; drop one on a folder to move it there.")},
        {"CKR_OrganizeFavoritesTitle", QStringLiteral("Organize Favorites")},
        {"CKR_OrganizeGroupsTitle", QStringLiteral("Organize Groups")},
        {"CKR_OrganizeMove", QStringLiteral("&Move to Folder...")},
        {"CKR_OrganizeMoveTo", QStringLiteral("Move to:")},
        {"CKR_TreeCollapse", QStringLiteral("Co&llapse")},
        {"CKR_TreeDelete", QStringLiteral("&Delete")},
        {"CKR_TreeExpand", QStringLiteral("&Expand")},
        {"CKR_TreeNewFolder", QStringLiteral("&New Folder")},
        {"CKR_TreeOpen", QStringLiteral("&Open")},
        {"CKR_TreeOpenAll", QStringLiteral("Open &All")},
        {"CKR_TreeOpenNewPage", QStringLiteral("Open in New &Tab")},
        {"CKR_TreeRefresh", QStringLiteral("Re&fresh")},
        {"CKR_TreeRename", QStringLiteral("Rena&me")},
        {"CKR_CloseLockPage", QStringLiteral("This tab is locked, Are you sure you want to close this tab?")},
        {"CKR_CloseAllPageButLocked", QStringLiteral("Are you sure you want to close all tabs except locked?")},
        {"CKR_CloseAllButCurrent", QStringLiteral("Are you sure you want to close all tabs except current tab?")},
        {"CKR_CloseAllSelectedPage", QStringLiteral("Are you sure you want to close selected tabs?")},
        {"CKR_CloseAllPageMsg", QStringLiteral("Are you sure you want to close all tabs?")},
        {"CKR_ClearUndoList", QStringLiteral("Are you sure you want to clear undo list?")},
        {"CKR_BtnYes", QStringLiteral("Yes")},
        {"CKR_BtnNo", QStringLiteral("No")},
        {"CKR_BtnOk", QStringLiteral("OK")},
        {"CKR_BtnCancel", QStringLiteral("Cancel")},
        {"CKR_PageDialogStop", QStringLiteral("Stop this page from showing more dialogs")},
        {"CKR_PageDialogLeave", QStringLiteral("Leave this page? Changes you made may not be saved.")},
        {"CKR_PageNumber", QStringLiteral("NO.%s")},
        {"CKR_AutoRefresh_Title", QStringLiteral("Auto refresh interval")},
        {"CKR_AutoRefresh_Seconds", QStringLiteral("Seconds:")},
        {"CKR_ResendFormData",
         QStringLiteral("This page is the answer to a form. Reloading it sends the form's information again, which "
                        "repeats what the form did (a search, an order, a message). Send it again?")},
        {"CKR_PageGoneTitle", QStringLiteral("This page stopped working")},
        {"CKR_PageGoneText",
         QStringLiteral("The process that showed this page ended unexpectedly (it crashed or was stopped). "
                        "The other pages are not affected.")},
        {"CKR_PageGoneReload", QStringLiteral("Reload")},
        {"CKR_DownloadsTitle", QStringLiteral("Downloads")},
        {"CKR_DownloadsStatus", QStringLiteral("Downloads: %1")},
        {"CKR_DownloadSaveAs", QStringLiteral("Save As")},
        {"CKR_DownloadName", QStringLiteral("File")},
        {"CKR_DownloadSize", QStringLiteral("Size")},
        {"CKR_DownloadSpeed", QStringLiteral("Speed")},
        {"CKR_DownloadTimeLeft", QStringLiteral("Time left")},
        {"CKR_DownloadState", QStringLiteral("State")},
        {"CKR_DownloadRunning", QStringLiteral("Downloading")},
        {"CKR_DownloadPaused", QStringLiteral("Paused")},
        {"CKR_DownloadDone", QStringLiteral("Done")},
        {"CKR_DownloadCancelled", QStringLiteral("Cancelled")},
        {"CKR_DownloadFailed", QStringLiteral("Failed")},
        {"CKR_DownloadPause", QStringLiteral("&Pause")},
        {"CKR_DownloadResume", QStringLiteral("&Resume")},
        {"CKR_DownloadCancel", QStringLiteral("&Cancel")},
        {"CKR_DownloadOpen", QStringLiteral("&Open")},
        {"CKR_DownloadShowInFolder", QStringLiteral("Show in &Folder")},
        {"CKR_DownloadClear", QStringLiteral("C&lear List")},
        {"CKR_LoginTitle", QStringLiteral("Authentication Required")},
        {"CKR_LoginSiteText", QStringLiteral("The site %1 asks for a user name and password. The site says: \"%2\"")},
        {"CKR_LoginProxyText", QStringLiteral("The proxy %1 asks for a user name and password. The proxy says: \"%2\"")},
        {"CKR_LoginUser", QStringLiteral("&User name:")},
        {"CKR_LoginPassword", QStringLiteral("&Password:")},
        {"CKR_PermissionAsk", QStringLiteral("%1 wants to %2.")},
        {"CKR_PermissionLocation", QStringLiteral("know your location")},
        {"CKR_PermissionNotifications", QStringLiteral("show notifications")},
        {"CKR_PermissionCamera", QStringLiteral("use your camera")},
        {"CKR_PermissionMicrophone", QStringLiteral("use your microphone")},
        {"CKR_PermissionCameraMicrophone", QStringLiteral("use your camera and microphone")},
        {"CKR_PermissionScreen", QStringLiteral("share your screen")},
        {"CKR_PermissionAllow", QStringLiteral("&Allow")},
        {"CKR_PermissionDeny", QStringLiteral("&Deny")},
        {"CKR_PermissionRemember", QStringLiteral("&Remember for this site")},
        {"CKR_SettingsReadOnly",
         QStringLiteral("The settings file cannot be written: changes made now will not be kept.")},
        {"CKR_RSS_Date", QStringLiteral("Date")},
        {"CKR_RSS_Creator", QStringLiteral("Creator")},
        {"CKR_RSS_Comments", QStringLiteral("[Comments]")},
        {"CKR_RSS", QStringLiteral("RSS")},
        {"CKR_RSS_OpenAll", QStringLiteral("Open &All Links")},
    };
    return texts;
}

std::atomic<MessageTable *> g_installed{nullptr};

}  // namespace

MessageTable::MessageTable(QObject *parent) : QObject(parent), m_texts(builtInTexts()) {}

MessageTable::~MessageTable() {
    MessageTable *self = this;
    g_installed.compare_exchange_strong(self, nullptr);
}

QString MessageTable::text(const char *key) const {
    if (!key) return QString();
    return m_texts.value(QByteArray(key), QString::fromLatin1(key));
}

void MessageTable::setText(const char *key, const QString &text) {
    if (!key || !*key) return;
    auto it = m_texts.find(QByteArray(key));
    if (it != m_texts.end() && *it == text) return;
    m_texts.insert(QByteArray(key), text);
    announce();
}

void MessageTable::reset() {
    if (m_texts == builtInTexts()) return;
    m_texts = builtInTexts();
    announce();
}

QList<QByteArray> MessageTable::builtInKeys() { return builtInTexts().keys(); }

void MessageTable::announce() {
    ++m_revision;
    Q_EMIT changed();
}

void InstallMessageTable(MessageTable *table) { g_installed.store(table); }

MessageTable *InstalledMessageTable() { return g_installed.load(); }

QString Msg(const char *key) {
    if (const MessageTable *table = g_installed.load()) return table->text(key);
    if (!key) return QString();
    return builtInTexts().value(QByteArray(key), QString::fromLatin1(key));
}

}  // namespace ondrel
