// The window's menu table: where entries that parts add go.

#include "common/MenuTable.h"

#include <QTest>

using namespace ondrel;

class MenuTableTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entriesGoWhereTheyAreAsked_data() {
        // The position kind is carried as an int and cast back with MenuTable::Position::Kind, so
        // the data column needs no meta-type registration for the enum.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QStringList>("expected");
        const QStringList base{"a", "-", "b"};
        // Each row adds "x" and "y" to a menu that already holds "a", a separator and "b"; the
        // expected lists write the separator as "-".
        QTest::newRow("at the end") << int(MenuTable::Position::End) << QString() << QStringList{"a", "-", "b", "x", "y"};
        QTest::newRow("at the start") << int(MenuTable::Position::Start) << QString() << QStringList{"x", "y", "a", "-", "b"};
        QTest::newRow("before an entry") << int(MenuTable::Position::Before) << "b" << QStringList{"a", "-", "x", "y", "b"};
        // After "a" puts the new entries directly behind it, ahead of the separator.
        QTest::newRow("after an entry") << int(MenuTable::Position::After) << "a" << QStringList{"a", "x", "y", "-", "b"};
        QTest::newRow("after the last") << int(MenuTable::Position::After) << "b" << QStringList{"a", "-", "b", "x", "y"};
        // An anchor that is not in the menu sends the entries to the end, for Before as for After.
        QTest::newRow("before a missing entry")
            << int(MenuTable::Position::Before) << "gone" << QStringList{"a", "-", "b", "x", "y"};
        QTest::newRow("after a missing entry")
            << int(MenuTable::Position::After) << "gone" << QStringList{"a", "-", "b", "x", "y"};
    }
    void entriesGoWhereTheyAreAsked() {
        QFETCH(int, kind);
        QFETCH(QString, anchor);
        QFETCH(QStringList, expected);
        MenuTable table;
        table.Add(QStringLiteral("pmiView"), {"a", MenuTable::kSeparator, "b"});
        // The third argument pairs the kind with its anchor; the anchor is empty for the start and
        // end rows.
        table.Add(QStringLiteral("pmiView"), {"x", "y"}, {MenuTable::Position::Kind(kind), anchor});
        QCOMPARE(table.Entries(QStringLiteral("pmiView")), expected);
    }

    // Parts add one after another: each finds the entries the earlier ones put in.
    void laterPartsSeeEarlierEntries() {
        MenuTable table;
        table.Add(QStringLiteral("pmiTools"), {"lock", "-", "script"});
        table.Add(QStringLiteral("pmiTools"), {"tools", "-"}, MenuTable::AtStart());
        table.Add(QStringLiteral("pmiTools"), {"-", "downloads"});
        table.Add(QStringLiteral("pmiTools"), {"fullscreen"}, MenuTable::After(QStringLiteral("downloads")));
        table.Add(QStringLiteral("pmiTools"), {"first"}, MenuTable::Before(QStringLiteral("tools")));
        // After the first three Adds the menu reads tools, -, lock, -, script, -, downloads.
        // "fullscreen" then lands after downloads, and "first" goes in front of tools, which the
        // second Add placed.
        QCOMPARE(table.Entries(QStringLiteral("pmiTools")),
                 (QStringList{"first", "tools", "-", "lock", "-", "script", "-", "downloads", "fullscreen"}));
    }

    void menusKeepTheOrderTheyWereFirstNamedIn() {
        MenuTable table;
        table.Add(QStringLiteral("mnuMain"), {"pmiFile", "pmiTools"});
        table.Add(QStringLiteral("pmiFile"), {"exit"});
        table.Add(QStringLiteral("mnuMain"), {"pmFavorites"}, MenuTable::Before(QStringLiteral("pmiTools")));
        table.Add(QStringLiteral("pmTab"), {"close"});
        // Menus lists each menu once, in the order of its first Add: the second Add to "mnuMain"
        // does not move it, and "pmFavorites", which is only ever an entry, is not a menu.
        QCOMPARE(table.Menus(), (QStringList{"mnuMain", "pmiFile", "pmTab"}));
        QCOMPARE(table.Entries(QStringLiteral("mnuMain")), (QStringList{"pmiFile", "pmFavorites", "pmiTools"}));
        // A menu that was never added to gives an empty list.
        QVERIFY(table.Entries(QStringLiteral("pmiHelp")).isEmpty());
        // SubMenu gives null in this table, although "pmiFile" has entries.
        QVERIFY(!table.SubMenu(QStringLiteral("pmiFile")));
    }
};

QTEST_APPLESS_MAIN(MenuTableTest)
#include "tst_menu_table.moc"
