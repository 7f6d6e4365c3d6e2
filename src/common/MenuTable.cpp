/*
 * Inserts entries into a menu's list at the chosen spot and records the order in which menus are
 * first named.
 */
#include "MenuTable.h"

namespace ondrel {

void MenuTable::Add(const QString &menu, const QStringList &entries, const Position &at) {
    if (!m_entries.contains(menu)) m_order << menu;
    QStringList &list = m_entries[menu];
    qsizetype index = list.size();
    if (at.kind == Position::Start) {
        index = 0;
    } else if (at.kind == Position::Before || at.kind == Position::After) {
        const qsizetype anchor = list.indexOf(at.anchor);
        if (anchor >= 0) index = at.kind == Position::Before ? anchor : anchor + 1;
    }
    // With A, B, C and After("B"), X goes in at 2 and Y at 3, giving A, B, X, Y, C.
    for (const QString &entry : entries) list.insert(index++, entry);
}

}  // namespace ondrel
