/*
 * Holds the user-visible message texts by key, and the process-wide pointer through which Msg
 * finds them. A MessageTable starts as a copy of the built-in English hash. It changes through
 * setText or reset, and each real change goes through announce, which raises the revision and
 * emits changed so that windows can retranslate. InstallMessageTable stores one table in an atomic
 * pointer that Msg reads; with none installed, Msg reads the built-in hash directly. A table that
 * is destroyed clears that pointer only if it is still the installed one.
 */
#include "Messages.h"

#include <QHash>

#include <atomic>

namespace ondrel {

namespace {

// Built once, on first use, as a function-local static, and never changed after that. Every table
// starts from it, and reset compares against it. The keys are QByteArray so that a lookup from a
// const char* needs only a byte copy. The texts keep their placeholders as written: some use
// printf-style %s and others Qt-style %1 to %6, so each caller must fill them in the matching way.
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
        {"CKR_CloseFilterConfirm",
         QStringLiteral("This URL is in your popup window filter list, Are you sure you want to close this page?")},
        {"CKR_AllowPopup", QStringLiteral("Allow pop-ups from this Web site?")},
        {"CKR_AddtoContentFilter", QStringLiteral("Add to Content Filter")},
        {"CKR_ContentFilterAdd",
         QStringLiteral("Copy and paste the URL below into the input area, DO NOT add the whole URL to the Content "
                        "Filter. Refresh the Webpage to validate the effect of Content Filter.")},
        {"CKR_ContentFilterDescription",
         QStringLiteral("You can specify which URLs (or a part of a URL, e.g. adding \"*/ad/*\" to the list will block "
                        "all the URLs which contain \"/ad/\") will be blocked. Do not add \"http://\" leading.")},
        {"CKR_MenuContentFilter", QStringLiteral("Content &Filter")},
        {"CKR_MenuOrganizeContentFilter", QStringLiteral("Organize Content &Filter...")},
        {"CKR_MenuAllowPopups", QStringLiteral("&Allow Pop-ups...")},
        {"CKR_MenuPopupSettings", QStringLiteral("Pop-up &Blocker Settings...")},
        {"CKR_PopupSettingsTitle", QStringLiteral("Pop-up Blocker")},
        {"CKR_PopupSmartFilter", QStringLiteral("Block pop-ups I did not ask for (smart filter)")},
        {"CKR_PopupTrustedSites", QStringLiteral("Sites in the Trusted sites zone may open pop-ups")},
        {"CKR_PopupAllowedSites", QStringLiteral("Sites in the list below may open pop-ups")},
        {"CKR_PopupEngineManager", QStringLiteral("Let the engine's pop-up blocker decide")},
        {"CKR_PopupConfirm", QStringLiteral("Ask before blocking a pop-up")},
        {"CKR_ContentFilterTitle", QStringLiteral("Content Filter")},
        {"CKR_ContentFilterEnable", QStringLiteral("Block the content listed below")},
        {"CKR_ContentFilterPatterns", QStringLiteral("Patterns")},
        {"CKR_FilterListsTitle", QStringLiteral("Filter lists (Adblock Plus format)")},
        {"CKR_FilterListAddFile", QStringLiteral("Add &File...")},
        {"CKR_FilterListAddAddress", QStringLiteral("Add &Address...")},
        {"CKR_FilterListAddressPrompt", QStringLiteral("The https address of an Adblock Plus filter list:")},
        {"CKR_FilterListUpdate", QStringLiteral("&Update Now")},
        {"CKR_FilterListRemove", QStringLiteral("&Remove")},
        {"CKR_FilterListHttpsOnly", QStringLiteral("Filter lists are taken only from files and https addresses.")},
        {"CKR_FilterListReport",
         QStringLiteral("%1: %2 rules taken (%3 address patterns, %4 checked rules, %5 hiding rules), %6 skipped")},
        {"CKR_FilterListSkipped", QStringLiteral("Skipped: %1")},
        {"CKR_FilterListFailed", QStringLiteral("%1: could not be read (%2); the list in use is kept")},
        {"CKR_FilterListNotAList", QStringLiteral("not an Adblock Plus filter list")},
        {"CKR_FilterListUpdated", QStringLiteral("updated %1")},
        {"CKR_FilterListNever", QStringLiteral("not loaded yet")},
        {"CKR_BtnAdd", QStringLiteral("&Add")},
        {"CKR_BtnRemove", QStringLiteral("&Remove")},
        {"CKR_BtnClose", QStringLiteral("Close")},
    };
    return texts;
}

// A non-owning pointer; whoever installs a table keeps ownership of it. Because it is atomic,
// storing it, clearing it in the destructor and reading it in Msg are each single indivisible
// steps.
std::atomic<MessageTable *> g_installed{nullptr};

}  // namespace

// m_texts starts as a copy of the built-in hash. QHash shares that data implicitly until the first
// setText detaches it.
MessageTable::MessageTable(QObject *parent) : QObject(parent), m_texts(builtInTexts()) {}

MessageTable::~MessageTable() {
    MessageTable *self = this;
    // compare_exchange_strong writes nullptr only when the global pointer still points at this
    // table. If another table was installed in the meantime, that table stays installed. On
    // failure the call writes the current value into self, which is not used afterwards.
    g_installed.compare_exchange_strong(self, nullptr);
}

// A null key gives an empty string. An unknown key gives the key itself as Latin-1 text:
// text("CKR_Nope") returns "CKR_Nope", so a text that is missing shows up as its key rather than
// as a blank.
QString MessageTable::text(const char *key) const {
    if (!key) return QString();
    return m_texts.value(QByteArray(key), QString::fromLatin1(key));
}

void MessageTable::setText(const char *key, const QString &text) {
    // Null and empty keys are ignored.
    if (!key || !*key) return;
    auto it = m_texts.find(QByteArray(key));
    // Storing the same text again returns without a signal, so loading the same language a second
    // time causes no retranslation.
    if (it != m_texts.end() && *it == text) return;
    // insert either overwrites an existing key or adds a new one. A key that is not in the
    // built-in table is accepted too, and it is announced.
    m_texts.insert(QByteArray(key), text);
    announce();
}

void MessageTable::reset() {
    // Comparing the whole hash first means that a table already holding the built-in texts emits
    // nothing. Otherwise the hash is replaced wholesale, which also drops any keys that setText
    // added beyond the built-in ones.
    if (m_texts == builtInTexts()) return;
    m_texts = builtInTexts();
    announce();
}

QList<QByteArray> MessageTable::builtInKeys() { return builtInTexts().keys(); }

// Every change passes through here. The revision goes up by one before changed is emitted, so a
// slot that reads revision() already sees the new count. Example: a table at revision 3 that gets
// one new text and is then reset ends at revision 5, after two signals.
void MessageTable::announce() {
    ++m_revision;
    Q_EMIT changed();
}

// Stores the pointer without taking ownership. Passing nullptr makes Msg fall back to the built-in
// hash.
void InstallMessageTable(MessageTable *table) { g_installed.store(table); }

MessageTable *InstalledMessageTable() { return g_installed.load(); }

// Uses the installed table when there is one, so a language loaded into that table takes effect
// here.
QString Msg(const char *key) {
    if (const MessageTable *table = g_installed.load()) return table->text(key);
    // With no table installed, this repeats MessageTable::text's rules against the built-in hash:
    // a null key gives an empty string, and an unknown key gives the key itself.
    if (!key) return QString();
    return builtInTexts().value(QByteArray(key), QString::fromLatin1(key));
}

}  // namespace ondrel
