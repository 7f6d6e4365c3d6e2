#include "HistoryEraserPart.h"

#include "RecentlyUsed.h"
#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "downloads/DownloadList.h"
#include "history/HistoryStore.h"
#include "host/EngineProfile.h"
#include "i18n/Messages.h"
#include "i18n/TkrTrans.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace ondrel {

namespace {

const QString kSection = QStringLiteral("FrmMain");

// The Tools commands' names, in the order of HistoryEraser::kKinds.
const char *const kCommandNames[] = {"actTools_ClearHistory_All",
                                     "actTools_ClearHistory_URLinAddressBar",
                                     "actTools_ClearHistory_CacheWithOutCookies",
                                     "actTools_ClearHistory_History",
                                     "actTools_ClearHistory_OnlyCookies",
                                     "actTools_ClearHistory_AutoForm",
                                     "actTools_ClearHistory_AutoPass",
                                     "actTools_ClearHistory_Run",
                                     "actTools_ClearHistory_Find",
                                     "actTools_ClearHistory_RecentDoc"};

}  // namespace

TraceErasers DesktopTraceErasers(TkrSettings &settings, EngineProfile *engine, HistoryStore *history, DownloadList *downloads,
                                 QString recentlyUsedFile) {
    TraceErasers erasers;
    // The address bar's drop-down list follows the program's list.
    erasers.typedAddresses = [&settings] { settings.ClearTypedURLs(); };
    if (engine) {
        erasers.visitedLinks = [engine] { engine->ClearVisitedLinks(); };
        erasers.cache = [engine] { engine->ClearHttpCache(); };
        erasers.cookies = [engine] { engine->DeleteAllCookies(); };
    }
    erasers.historyStore = [history, downloads] {
        if (history) history->Clear();
        if (downloads) downloads->clearFinished();
    };
    // The engine keeps no form entries of its own; what it keeps for sites beside cookies and
    // the cache are the answers to their permission requests that a person asked to remember.
    erasers.passwords = [&settings] { settings.ClearSitePermissions(); };
    // The desktop keeps no run or find history that the program could reach: nothing to do.
    erasers.recentDocuments = [file = std::move(recentlyUsedFile)] {
        RecentlyUsed::ForgetProgram(file, QStringLiteral("Ondrel"));
    };
    return erasers;
}

HistoryEraserPart::HistoryEraserPart(TraceErasers erasers, QuestionsFor questions, QObject *parent)
    : QObject(parent), m_eraser(std::move(erasers)), m_questions(std::move(questions)) {}

void HistoryEraserPart::Created(WindowContext &context) {
    auto *menu = new QMenu(&context.window);
    menu->setObjectName(QStringLiteral("pmiTools_ClearHistory"));
    menu->menuAction()->setObjectName(QStringLiteral("actTools_ClearHistory"));
    ApplyBuiltInText(*menu, kSection);
    context.menus.AddSubMenu(menu->objectName(), menu);

    QStringList entries;
    QWidget *owner = &context.window;
    for (int i = 0; i < int(std::size(kCommandNames)); ++i) {
        auto *action = new QAction(&context.window);
        action->setObjectName(QLatin1String(kCommandNames[i]));
        ApplyBuiltInText(*action, kSection);
        const int kind = HistoryEraser::kKinds[i];
        connect(action, &QAction::triggered, this, [this, kind, owner] {
            const char *question = HistoryEraser::QuestionKey(kind);
            m_eraser.Erase(&m_questions(owner), question ? Msg(question) : QString(), kind);
        });
        context.commands.Register(action);
        // Kinds that nothing holds here keep their commands (for scripts and plug-ins) but
        // no menu entry that would do nothing.
        if (kind & (TraceKind::FormEntries | TraceKind::RunHistory | TraceKind::FindHistory)) continue;
        entries << action->objectName();
        if (i == 0) entries << MenuTable::kSeparator;
    }
    context.menus.Add(menu->objectName(), entries);
    context.menus.Add(QStringLiteral("pmiTools"), {MenuTable::kSeparator, menu->objectName()});
}

void HistoryEraserPart::Close(WindowContext &context) {
    // Without questions: the person chose these kinds for every close.
    m_eraser.Erase(nullptr, QString(), context.settings.Close_ClearHistory_Mode());
}

}  // namespace ondrel
