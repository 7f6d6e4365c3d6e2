#pragma once

#include <QString>

class QMenuBar;

namespace ondrel {

class CommandRegistry;
class MenuTable;

// The main window's own menus: their entries go into the table, and each menu (and the menu
// bar that holds them) is made empty at once, so that the parts can reach them while they add
// their entries; textSection names the window whose built-in texts the menus take.
QMenuBar *CreateWindowMenus(MenuTable &table, const QString &textSection);

// Fills the menu bar and every menu of the table from the table, once the parts have added to it.
void BuildMenus(QMenuBar &bar, const MenuTable &table, const CommandRegistry &registry);

}  // namespace ondrel
