/*
 * Carries out the group commands: it asks for a group file through a replaceable chooser, gathers
 * page states from the PageArea, and hands them to GroupFile to append, save or open. AddToGroup
 * is the shared path for both adding commands. It refuses to touch an existing file that GroupFile
 * judges unreadable and reports that through the replaceable notice instead. Opening picks
 * plain-address or page-state handling according to the file's form.
 */
#include "GroupCommands.h"

#include "favorites/GroupFile.h"
#include "favorites/ShellFolder.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "pages/PageArea.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace ondrel {

GroupCommands::GroupCommands(PageArea &pages, TkrSettings &settings, QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_pages(pages), m_settings(settings), m_dialogParent(dialogParent) {
    // The default chooser is a file dialog in the groups folder with the group filter; KRGrp is
    // appended when the name has none. AnyFile lets a new name be picked for adding, and adding
    // does not ask before picking an existing file, since that file's pages are kept.
    m_chooser = [this](const QString &title, bool save) {
        const QString filter = Msg("CKR_GroupFilter");
        QFileDialog dialog(m_dialogParent, title, ShellFolders::GroupsFolder(), filter);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("KRGrp"));
        if (!save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // Cancelling gives an empty string, which every caller takes as "do nothing".
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    m_notice = [this](const QString &text) { QMessageBox::warning(m_dialogParent, QStringLiteral("Ondrel"), text); };
}

// Example: "Add All Pages to Group (&A)..." becomes "Add All Pages to Group"; "..." goes first,
// then "(&A)", then any remaining accelerator '&'.
QString GroupCommands::CleanCaption(const QString &caption) {
    QString text = caption;
    text.remove(QStringLiteral("..."));
    text.remove(QRegularExpression(QStringLiteral("\\(&[^)]*\\)")));
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

QString GroupCommands::choose(const char *captionKey, bool save) { return m_chooser(CleanCaption(Msg(captionKey)), save); }

bool GroupCommands::AddToGroup(const QString &path, const QString &pageStates) {
    if (path.isEmpty() || pageStates.isEmpty()) return false;
    // A file that does not exist yet is not checked for damage.
    if (QFileInfo::exists(path) && GroupFile::isUnreadable(path)) {
        // Adding to a damaged file would replace what it holds.
        m_notice(Msg("CKR_GroupUnreadable").replace(QStringLiteral("%s"), path));
        return false;
    }
    // The existing pages are read back as page-state text and the new states are appended, so the
    // whole file is rewritten; writeGroupFile refuses text that does not form a well-formed group.
    return GroupFile::writeGroupFile(path, GroupFile::groupItemsText(path) + pageStates);
}

bool GroupCommands::AddCurrentPageToGroup() {
    TkrWebBrowser *browser = m_pages.ActivePageBrowser();
    if (!browser) return false;
    const QString path = choose("CKR_ActGroupsAddCur", false);
    if (path.isEmpty()) return false;
    bool ok = false;
    // A failed or empty save leaves the group file untouched.
    const QString state = browser->SavePageState(&ok);
    if (!ok || state.isEmpty()) return false;
    // CR LF matches the separator that groupItemsText puts after each existing state.
    return AddToGroup(path, state + QStringLiteral("\r\n"));
}

bool GroupCommands::AddAllPagesToGroup() {
    if (m_pages.PageCount() == 0) return false;
    const QString path = choose("CKR_ActGroupsAddAll", false);
    if (path.isEmpty()) return false;
    return AddToGroup(path, m_pages.SessionText(nullptr));
}

bool GroupCommands::SaveAllPagesAsGroup() {
    if (m_pages.PageCount() == 0) return false;
    const QString path = choose("CKR_ActGroupsSaveAll", true);
    if (path.isEmpty()) return false;
    const QString session = m_pages.SessionText(nullptr);
    if (session.isEmpty()) return false;
    // Saving replaces the file with just this session; in save mode the dialog has already asked
    // before overwriting.
    return GroupFile::writeGroupFile(path, session);
}

int GroupCommands::OpenGroupFile(const QString &path) {
    // Anything that is not an existing regular file opens nothing and reports nothing.
    if (!QFileInfo(path).isFile()) return 0;
    if (GroupFile::isUnreadable(path)) {
        m_notice(Msg("CKR_GroupUnreadable").replace(QStringLiteral("%s"), path));
        return 0;
    }
    // A plain group carries only addresses, so its pages open as bare URLs; the XML form opens
    // each page with its saved state.
    if (GroupFile::isPlainGroupFile(path)) {
        QStringList addresses;
        for (const TRichURLList &item : GroupFile::readGroupFile(path)) addresses << item.url;
        return m_pages.OpenUrlList(addresses);
    }
    return m_pages.OpenPageList(GroupFile::readGroupFile(path));
}

}  // namespace ondrel
