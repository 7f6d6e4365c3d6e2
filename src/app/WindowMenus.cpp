/*
 * Builds the main window's menus in two stages around a shared MenuTable. CreateWindowMenus
 * records each menu's entry names in the table and makes every menu empty, registering it as a
 * sub-menu so that the parts can find and extend it. BuildMenus later walks every menu in the
 * table and fills it: separator markers become separator actions, sub-menu names become their menu
 * actions, and command names become the registry's actions. A name that matches neither a sub-menu
 * nor a command is skipped. CreateWindowMenus must run before the parts add their entries, and
 * BuildMenus after.
 */
#include "WindowMenus.h"

#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "i18n/TkrTrans.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <initializer_list>

namespace ondrel {

namespace {

const QString kMenuBar = QStringLiteral("mnuMain");

// One menu's table name and its entry names, in the order they are shown.
struct MenuEntries {
    const char *menu;
    std::initializer_list<const char *> entries;  // null: a separator
};

// The window's own menus and entries; the parts add theirs to the same table.
const MenuEntries kMenuEntries[] = {
    {"pmiFile",
     {"actFile_New_BlankPage",
      "actFile_New_BlankTab",
      "actFile_New_CurPage",
      "actFile_New_HomePage",
      "actFile_New_FromClipboard",
      "actFile_New_KRV",
      "actFile_New_CurPageInKRV",
      nullptr,
      "actFile_OpenLink",
      nullptr,
      "actFile_CloseCurPage",
      "actFile_CloseAll_All",
      "actFile_CloseAll_ExceptLocked",
      "actFile_CloseAll_KeepCurrent",
      "actFile_CloseAll_UnavailablePages",
      "actFile_CloseAll_FromList",
      nullptr,
      "actFile_Properties",
      nullptr,
      "actFile_Exit"}},
    {"pmiEdit", {"actEdit_UnDoClose", "actEdit_UnDoCloseAll", "actEdit_UnDoCloseList_Clear", nullptr, "pmiEdit_Find"}},
    {"pmiView",
     {"actView_GoTo_Back", "actView_GoTo_Forward", "actView_GoTo_Home", "actView_StopCurrent", "actView_StopAll",
      "actView_RefreshCurrent", "actView_RefreshAll", "actView_RefreshUnavailablePages", "actView_ViewSource", nullptr,
      "actView_StatusBar", "actView_NavigateBar", "actView_NavigateBar_Favorites", "actView_NavigateBar_Search",
      "actView_NavigateBar_History", nullptr, "actView_LockToolBars", nullptr, "pmiView_Zoom"}},
    {"pmiView_Zoom",
     {"actView_Zoom_In", "actView_Zoom_Out", nullptr, "actView_Zoom_150", "actView_Zoom_120", "actView_Zoom_Normal",
      "actView_Zoom_80", "actView_Zoom_50", nullptr, "actView_Zoom_Toggle", "actView_Zoom_ApplyToAll"}},
    {"pmiTools",
     {"actOther_LockCurrentTab", nullptr, "actOptions_NoScriptMsg", "actOptions_DisableStatusBarTextEffect",
      "actOptions_LoadPagesWhenShown"}},
    {"pmTab",
     {"actFile_CloseCurPage", "actFile_CloseAll_KeepCurrent", nullptr, "actView_RefreshCurrent", "actFile_New_CurPage",
      "actOther_LockCurrentTab", nullptr, "actEdit_UnDoClose"}},
};

// The menu is owned by the bar but not added to it here; BuildMenus adds it when it meets the name
// among the bar's entries.
QMenu *makeMenu(QMenuBar &bar, MenuTable &table, const QString &name, const QString &textSection) {
    auto *menu = new QMenu(&bar);
    menu->setObjectName(name);
    // The menu bar's entries carry the menu's name (and caption) too.
    if (table.Entries(kMenuBar).contains(name)) menu->menuAction()->setObjectName(name);
    ApplyBuiltInText(*menu, textSection);
    table.AddSubMenu(name, menu);
    return menu;
}

}  // namespace

QMenuBar *CreateWindowMenus(MenuTable &table, const QString &textSection) {
    auto *bar = new QMenuBar;
    bar->setObjectName(kMenuBar);
    // The bar's list goes in first, so that makeMenu can see which menus stand on the bar.
    table.Add(kMenuBar, {QStringLiteral("pmiFile"), QStringLiteral("pmiEdit"), QStringLiteral("pmiView"),
                         QStringLiteral("pmiTools"), QStringLiteral("pmiHelp")});
    for (const auto &[name, entries] : kMenuEntries) {
        QStringList list;
        // A null entry becomes the table's separator marker.
        for (const char *entry : entries) list << (entry ? QLatin1String(entry) : MenuTable::kSeparator);
        table.Add(QLatin1String(name), list);
        makeMenu(*bar, table, QLatin1String(name), textSection);
    }
    // pmiHelp gets no entry list here, only its empty menu, which the parts fill.
    makeMenu(*bar, table, QStringLiteral("pmiHelp"), textSection);
    return bar;
}

void BuildMenus(QMenuBar &bar, const MenuTable &table, const CommandRegistry &registry) {
    for (const QString &name : table.Menus()) {
        // The bar is known by its table name. Any other menu must have been registered with
        // AddSubMenu, or it is skipped.
        QWidget *menu = name == kMenuBar ? static_cast<QWidget *>(&bar) : table.SubMenu(name);
        if (!menu) continue;
        for (const QString &entry : table.Entries(name)) {
            if (entry == MenuTable::kSeparator) {
                auto *separator = new QAction(menu);
                separator->setSeparator(true);
                menu->addAction(separator);
            } else if (QMenu *subMenu = table.SubMenu(entry)) {
                menu->addAction(subMenu->menuAction());
            } else if (QAction *command = registry.Find(entry)) {
                menu->addAction(command);
            }
        }
    }
}

}  // namespace ondrel
