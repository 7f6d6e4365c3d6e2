#include "StartUpPages.h"

#include "CommandLine.h"
#include "CommandLineItems.h"
#include "common/BrowserEnums.h"
#include "dialogs/Questions.h"
#include "favorites/GroupFile.h"
#include "i18n/Messages.h"
#include "pages/PageArea.h"
#include "settings/TkrSettings.h"

#include <QFileInfo>

namespace ondrel {

void StartUpPages::Open() {
    if (!restoreCrashedSession()) {
        QStringList arguments;
        if (CommandLine::SplitCommandLine(CommandLine::CommandLineWithoutNew(rawCommandLine), arguments) > 0)
            OpenCommandLineItems(arguments, pages);
        else openByStartUpMode();
    }
    if (pages.PageCount() == 0)
        pages.OpenPage({QString(), QStringLiteral("about:blank"), QString()}, true, LoadKind::Navigate, false);
}

bool StartUpPages::restoreCrashedSession() {
    // The crashed sessions stay stored while the question is open (a second crash then loses
    // nothing); they go when refused, or together with the writing of the restored pages' entry.
    const auto crashed = settings.FindOrphanedPages(windowClass);
    if (!crashed) return false;
    bool restored = false;
    QString ownEntry;
    if (!crashed->document.isEmpty() && questions.AskYesNo(QStringLiteral("Ondrel"), Msg("CKR_RestoreLastSession"), false)) {
        restoreSession(crashed->document);
        restored = pages.PageCount() > 0;
        // Until the pages report their own state, the entry holds the pages as restored.
        if (restored) ownEntry = pages.SessionText();
        if (restored && ownEntry.isEmpty()) ownEntry = crashed->pages;
    }
    settings.ReplaceOrphanedPages(crashed->entries, windowHandle, ownEntry);
    return restored;
}

void StartUpPages::openByStartUpMode() {
    switch (StartUpMode(settings.StartUpMode())) {
    case StartUpMode::BlankPage:
        if (pages.PageCount() == 0)
            pages.OpenPage({QString(), QStringLiteral("about:blank"), QString()}, true, LoadKind::Navigate, false);
        break;
    case StartUpMode::StartPage:
        pages.OpenPage({QString(), settings.StartPage(), QString()}, true, LoadKind::Navigate, true);
        break;
    case StartUpMode::StartUpGroup:
        if (QFileInfo::exists(settings.StartUpGroup())) pages.OpenPageList(GroupFile::readGroupFile(settings.StartUpGroup()));
        break;
    case StartUpMode::LastVisited:
        if (const auto last = settings.LastVisited()) restoreSession(*last);
        break;
    }
}

void StartUpPages::restoreSession(const QString &document) { pages.OpenPageList(GroupFile::readGroupDocument(document)); }

}  // namespace ondrel
