#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QMenu;

namespace ondrel {

// The window's menus as one declarative table: for each menu by name its entries in order,
// each the name of a command, of a sub-menu given to the table, or a separator. The window
// lists its own entries, parts add theirs, and the window builds every menu from the table.
class MenuTable {
public:
    static inline const QString kSeparator = QStringLiteral("-");

    // Where added entries go: at the end, at the start, or before or after a named entry (at
    // the end when that entry is not in the menu).
    struct Position {
        enum Kind { End, Start, Before, After };
        Kind kind = End;
        QString anchor = {};
    };
    static Position AtEnd() { return {}; }
    static Position AtStart() { return {Position::Start}; }
    static Position Before(const QString &entry) { return {Position::Before, entry}; }
    static Position After(const QString &entry) { return {Position::After, entry}; }

    void Add(const QString &menu, const QStringList &entries, const Position &at = AtEnd());
    // The entries of a menu in order; empty for a menu the table does not know.
    QStringList Entries(const QString &menu) const { return m_entries.value(menu); }
    // Every menu with entries, in the order each was first named.
    QStringList Menus() const { return m_order; }

    // A sub-menu made by a part, shown where its name stands in the table.
    void AddSubMenu(const QString &name, QMenu *menu) { m_subMenus.insert(name, menu); }
    QMenu *SubMenu(const QString &name) const { return m_subMenus.value(name); }

private:
    QHash<QString, QStringList> m_entries;
    QStringList m_order;
    QHash<QString, QMenu *> m_subMenus;
};

}  // namespace ondrel
