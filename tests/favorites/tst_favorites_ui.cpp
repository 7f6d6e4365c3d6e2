// The shell menus, the links bar and the trees over real folders in the test's own XDG folders:
// lazy building, "( Empty )" and "Open All Links", cut captions, the user's order, a new file
// showing after a folder change, one links-bar rebuild for a burst of files, drops rewriting
// the order, renaming in place, a drag resting on a folder, and the history by day and site.

#include "common/DropData.h"
#include "favorites/FavBar.h"
#include "favorites/FavoritesDialogs.h"
#include "favorites/FolderMonitor.h"
#include "favorites/MenuOrder.h"
#include "favorites/ShellFolder.h"
#include "favorites/ShellMenu.h"
#include "favorites/SiteIcons.h"
#include "nav/ConnectionState.h"
#include "favorites/ShellTree.h"
#include "history/HistoryStore.h"
#include "platform/RegistryHive.h"
#include "support/ChildWatcher.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QLineEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using ondrel::test::ChildWatcher;
using namespace ondrel;

namespace {

// Makes any missing parent folders, then writes a shortcut to the given address. A failing QVERIFY
// returns only from this helper: the failure is recorded, but the calling test goes on.
void shortcut(const QString &path, const QString &url = QStringLiteral("https://example.com/")) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(Shortcut::Write(path, url));
}

// Lists only the visible actions, with a separator written as "-", so the list matches what the
// open menu shows.
QStringList captions(const QMenu *menu) {
    QStringList texts;
    for (QAction *a : menu->actions()) {
        if (!a->isVisible()) continue;
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    return texts;
}

// What a person sees when the menu opens.
void popUp(QMenu *menu) { Q_EMIT menu->aboutToShow(); }

// Returns the sub-menu of the first action whose text equals the caption exactly (a "&" would have
// to be written as "&&"), or nullptr when there is none.
QMenu *subMenu(QMenu *menu, const QString &caption) {
    for (QAction *a : menu->actions())
        if (a->menu() && a->text() == caption) return a->menu();
    return nullptr;
}

// Writes one order record per name, with its list position as the record's position. The second
// field is true for names without a dot, so "Sub" counts as a folder and "a.url" does not. The
// name also fills both text fields.
void saveOrder(RegistryHive &hive, const QString &key, const QStringList &names) {
    QList<TSaveOrderItem> records;
    for (int i = 0; i < names.size(); ++i) records.append({i, !names[i].contains(QLatin1Char('.')), names[i], names[i]});
    QVERIFY(hive.writeBinary(key, QStringLiteral("Order"), MenuOrder::Build(records)));
}

// With a null parent it reads the top-level items, otherwise that item's children, and returns the
// column-0 texts in display order.
QStringList treeLevel(const QTreeWidget &tree, QTreeWidgetItem *parent) {
    QStringList texts;
    const int count = parent ? parent->childCount() : tree.topLevelItemCount();
    for (int i = 0; i < count; ++i) texts << (parent ? parent->child(i) : tree.topLevelItem(i))->text(0);
    return texts;
}

// Sends the event synchronously, with its global position mapped from the widget, so the caller
// sets both the changed button and the held buttons itself.
void sendMouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Does nothing unless ONDREL_SHOTS names a folder. The grab is then saved there as name plus
// ".png".
void saveShot(QWidget &widget, const char *name) {
    const QString folder = qEnvironmentVariable("ONDREL_SHOTS");
    if (!folder.isEmpty()) widget.grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

}  // namespace

class TestFavoritesUi : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<RegistryHive> m_hive;
    QString m_root;

private Q_SLOTS:
    void init();
    void menuLevels();
    void menuFollowsTheUsersOrder();
    void entriesNotAvailableOfflineAreGrey();
    void longMenuStopsAboveTheMonitorBottom();
    void aNewFileShowsAfterAFolderChange();
    void aMenuReadAheadBuildsFromWhatWasRead();
    void openAllReportsTheLevelsFiles();
    void linksBarButtonsAndOneRebuildPerBurst();
    void linksBarTakesDroppedPages();
    void linksBarButtonsDragTheirShortcuts();
    void treeFillsLazilyInTheUsersOrder();
    void dropsRewriteTheOrder();
    void renamingInPlace();
    void aDragRestingOnAFolderExpandsIt();
    void historyByDayAndSite();
    void shortcutNamesFromTitles_data();
    void shortcutNamesFromTitles();
    void addFavoriteDialog();
    void newToolsFolderStartsWithTheTextEditor();
    void organizeFavoritesDialog();
};

// Each test gets a new hive file and a new favorites root, both named after the current
// millisecond, so files and orders from earlier tests in the same temporary folder are not seen.
void TestFavoritesUi::init() {
    m_hive =
        std::make_unique<RegistryHive>(m_dir.filePath(QStringLiteral("hive-%1.sqlite").arg(QDateTime::currentMSecsSinceEpoch())));
    m_root = m_dir.filePath(QStringLiteral("Favorites%1").arg(QDateTime::currentMSecsSinceEpoch()));
    QDir().mkpath(m_root);
}

void TestFavoritesUi::menuLevels() {
    shortcut(m_root + QStringLiteral("/Zeta.url"));
    shortcut(m_root + QStringLiteral("/alpha & omega.url"));
    shortcut(m_root + QStringLiteral("/An extremely long favorite name of 41 chr.url"));
    QDir().mkpath(m_root + QStringLiteral("/Empty"));
    QDir().mkpath(m_root + QStringLiteral("/Folders only/inner"));
    QMenu popup;
    QAction add(QStringLiteral("&Add to Favorites..."));
    TCustomShellMenu menu(&popup, std::make_shared<FolderSource>(m_root));
    menu.SetFixedActions({&add});
    QVERIFY(popup.actions().isEmpty());  // built at the first pop-up
    popUp(&popup);
    // Fixed actions and "Open All Links" come first, each followed by a separator. Folders then
    // come before files, and files are sorted without regard to case (alpha, An, Zeta), with
    // ".url" removed. "&" is doubled so it is not taken as a mnemonic. The 41-character name is
    // cut to 37 characters plus "...", 40 in all.
    QCOMPARE(captions(&popup), QStringList({"&Add to Favorites...", "-", "Open All Links", "-", "Empty", "Folders only",
                                            "alpha && omega", "An extremely long favorite name of 41...", "Zeta"}));
    // Confirms that the long name really is 41 characters, the length that triggers the cut above.
    QCOMPARE(QStringLiteral("An extremely long favorite name of 41 chr").size(), 41);
    // An empty folder: one disabled "( Empty )" and no "open all".
    QMenu *empty = subMenu(&popup, QStringLiteral("Empty"));
    QVERIFY(empty);
    popUp(empty);
    QCOMPARE(captions(empty), QStringList{QStringLiteral("( Empty )")});
    // The lone "( Empty )" entry is shown disabled.
    QVERIFY(!empty->actions().first()->isEnabled());
    // A folder of folders only: "open all" is there but disabled.
    QMenu *folders = subMenu(&popup, QStringLiteral("Folders only"));
    popUp(folders);
    QCOMPARE(captions(folders), QStringList({"Open All Links", "-", "inner"}));
    QVERIFY(!folders->actions().first()->isEnabled());
    // Choosing an entry reports it.
    QSignalSpy chosen(&menu, &TCustomShellMenu::OnFileSelected);
    // The last action is "Zeta". The signal carries its node, whose id is the shortcut's full
    // path.
    popup.actions().last()->trigger();
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().value<ShellNode>().id, m_root + QStringLiteral("/Zeta.url"));
    saveShot(popup, "favorites-menu");
}

// The darkest pixel of an entry's text: how dark the entry is drawn.
int darkestGrey(const QImage &image, const QRect &rect) {
    // Starts from white (255) and leaves out each row's leftmost 24 pixels, keeping the minimum
    // grey value of the rest.
    int darkest = 255;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left() + 24; x <= rect.right(); ++x) darkest = qMin(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

void TestFavoritesUi::entriesNotAvailableOfflineAreGrey() {
    const QString local = m_dir.filePath(QStringLiteral("page.html"));
    QFile(local).open(QIODevice::WriteOnly);
    shortcut(m_root + QStringLiteral("/Local page.url"), QUrl::fromLocalFile(local).toString());
    shortcut(m_root + QStringLiteral("/Never visited.url"), QStringLiteral("https://example.invalid/never"));
    ShellPopupMenu popup;
    TCustomShellMenu menu(&popup, std::make_shared<FolderSource>(m_root));
    // Entries are marked when working offline, and "open all" is hidden, so the menu holds exactly
    // the two shortcuts.
    menu.SetMarkUnavailableOffline(true);
    menu.SetShowOpenAll(false);
    // Online, every page can be reached: nothing is grey.
    popup.popup(QPoint(10, 10));
    QTRY_VERIFY(popup.isVisible());
    QCOMPARE(captions(&popup), QStringList({"Local page", "Never visited"}));
    const QList<QAction *> entries = popup.actions();
    QVERIFY(!ShellPopupMenu::UnavailableOffline(entries[0]));
    QVERIFY(!ShellPopupMenu::UnavailableOffline(entries[1]));
    popup.hide();
    // Working offline, the page that needs the network is grey.
    ConnectionState::Instance().SetWorkingOffline(true);
    // The guard turns working offline back off even when a QVERIFY below returns early, so later
    // tests start online.
    const auto online = qScopeGuard([] { ConnectionState::Instance().SetWorkingOffline(false); });
    popup.popup(QPoint(10, 10));
    QTRY_VERIFY(popup.isVisible());
    // The local file page stays normal offline; only the page that needs the network is marked.
    QVERIFY(!ShellPopupMenu::UnavailableOffline(entries[0]));
    QVERIFY(ShellPopupMenu::UnavailableOffline(entries[1]));
    const QImage shot = popup.grab().toImage();
    const int normal = darkestGrey(shot, popup.actionGeometry(entries[0]));
    const int grey = darkestGrey(shot, popup.actionGeometry(entries[1]));
    // The grey entry's darkest pixel must be more than 40 grey levels lighter than the normal
    // entry's. The message shows both values.
    QVERIFY2(grey > normal + 40, qPrintable(QStringLiteral("normal %1, grey %2").arg(normal).arg(grey)));
    // The selected entry keeps the highlight colours.
    popup.setActiveAction(entries[1]);
    const QImage selected = popup.grab().toImage();
    const QRect row = popup.actionGeometry(entries[1]);
    // A pixel 2 px left of the row's right edge, at mid-height, must be the palette's highlight
    // colour: greying does not replace the highlight.
    QCOMPARE(selected.pixelColor(row.right() - 2, row.center().y()), popup.palette().color(QPalette::Highlight));
    popup.close();
}

void TestFavoritesUi::longMenuStopsAboveTheMonitorBottom() {
    // 120 entries numbered 000 to 119. Zero padding keeps name order equal to number order, so the
    // last entry is "Entry 119".
    for (int i = 0; i < 120; ++i) shortcut(m_root + QStringLiteral("/Entry %1.url").arg(i, 3, 10, QLatin1Char('0')));
    QMainWindow window;
    auto *bar = window.menuBar();
    auto *favorites = new ShellPopupMenu(QStringLiteral("Favorites"), bar);
    bar->addMenu(favorites);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TCustomShellMenu menu(favorites, std::make_shared<FolderSource>(m_root));
    // The height limit is applied each time the menu pops up, through OnPopup.
    connect(&menu, &TCustomShellMenu::OnPopup, this, [&] { LimitMenuHeight(favorites, bar); });
    const QPoint below = bar->mapToGlobal(bar->actionGeometry(favorites->menuAction()).bottomLeft());
    favorites->popup(below);
    QTRY_VERIFY(favorites->isVisible());
    // The limit runs from the menu's top to 40 px above the screen's bottom. For example, a screen
    // bottom of 1079 and a menu top at y 30 give 1009.
    const int limit = window.screen()->geometry().bottom() - 40 - below.y();
    QCOMPARE(favorites->maximumHeight(), limit);
    QVERIFY2(favorites->geometry().bottom() <= window.screen()->geometry().bottom() - 40,
             qPrintable(QStringLiteral("menu bottom %1").arg(favorites->geometry().bottom())));
    // The last entry can still be reached: the menu scrolls to it.
    QAction *last = favorites->actions().last();
    QCOMPARE(last->text(), QStringLiteral("Entry 119"));
    saveShot(*favorites, "long-menu");
    // Before the last entry is made active it lies outside the visible rectangle; afterwards it
    // lies inside, so the menu scrolled to it.
    QVERIFY(!favorites->rect().contains(favorites->actionGeometry(last)));
    favorites->setActiveAction(last);
    QVERIFY(favorites->rect().contains(favorites->actionGeometry(last)));
    favorites->close();
}

void TestFavoritesUi::menuFollowsTheUsersOrder() {
    for (const char *name : {"a.url", "b.url", "c.url"}) shortcut(m_root + QLatin1Char('/') + QLatin1String(name));
    shortcut(m_root + QStringLiteral("/Sub/y.url"));
    shortcut(m_root + QStringLiteral("/Sub/x.url"));
    const QString key = MenuOrder::FavoritesMenuKey();
    saveOrder(*m_hive, key, {QStringLiteral("c.url"), QStringLiteral("Sub"), QStringLiteral("a.url")});
    // The sub-folder's record sits under the parent key plus the folder's name in lower case
    // ("sub"), ending in a backslash.
    saveOrder(*m_hive, key + QStringLiteral("sub\\"), {QStringLiteral("y.url"), QStringLiteral("x.url")});
    QMenu popup;
    TCustomShellMenu menu(&popup, std::make_shared<FolderSource>(m_root));
    menu.SetShowOpenAll(false);
    menu.SetOrder(m_hive.get(), key);
    popUp(&popup);
    // Ordered entries first; "b" is in no record and follows them.
    QCOMPARE(captions(&popup), QStringList({"c", "Sub", "a", "b"}));
    QMenu *sub = subMenu(&popup, QStringLiteral("Sub"));
    popUp(sub);
    QCOMPARE(captions(sub), QStringList({"y", "x"}));
    // Sorting by name ignores the order.
    menu.SetSortByName(true);
    popUp(&popup);
    // Sorting by name puts folders first, then files by name, ignoring the saved order.
    QCOMPARE(captions(&popup), QStringList({"Sub", "a", "b", "c"}));
}

void TestFavoritesUi::aNewFileShowsAfterAFolderChange() {
    shortcut(m_root + QStringLiteral("/first.url"));
    QMenu popup;
    TCustomShellMenu menu(&popup, std::make_shared<FolderSource>(m_root));
    menu.SetShowOpenAll(false);
    TkrFolderMonitor monitor;
    monitor.SetFilter(TkrFolderMonitor::fnFileName | TkrFolderMonitor::fnDirName);
    monitor.SetFolderName(m_root);
    // A folder change only marks the menu to be rebuilt at its next pop-up; the menu is not
    // rebuilt right away.
    connect(&monitor, &TkrFolderMonitor::OnChange, &menu, &TCustomShellMenu::SetBuildOnceOnPop);
    monitor.SetActive(true);
    popUp(&popup);
    QCOMPARE(captions(&popup), QStringList{QStringLiteral("first")});
    // A build clears the mark, so it is set again only by the monitor's report below.
    QVERIFY(!menu.BuildOnceOnPop());
    shortcut(m_root + QStringLiteral("/second.url"));
    // Allows up to 5 s for the monitor to see the new file and report it.
    QTRY_VERIFY_WITH_TIMEOUT(menu.BuildOnceOnPop(), 5000);
    popUp(&popup);
    QCOMPARE(captions(&popup), QStringList({"first", "second"}));
}

// A menu that reads ahead builds its level, while hidden, from what a worker thread read before
// the pop-up, with the shortcuts' site icons; each build and each change have the level read again, and an
// entry added since the reading shows even before the folder's monitor tells.
void TestFavoritesUi::aMenuReadAheadBuildsFromWhatWasRead() {
    shortcut(m_root + QStringLiteral("/first.url"), QStringLiteral("https://first.test/page"));
    SiteIcons icons{QString()};
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // Links the page address to a solid red icon, which the menu then shows for that shortcut.
    icons.Remember(QStringLiteral("https://first.test/page"), QStringLiteral("https://first.test/favicon.ico"), red);
    QMenu popup;
    TCustomShellMenu menu(&popup, std::make_shared<FolderSource>(m_root));
    menu.SetShowOpenAll(false);
    menu.SetSiteIcons(&icons);
    menu.SetReadAhead(true);
    // The level is read on a worker thread, so the test waits until the reading is ready.
    QTRY_VERIFY(menu.LevelReadAhead());
    // The level is built ahead too, while the menu is hidden.
    QCOMPARE(captions(&popup), QStringList{QStringLiteral("first")});
    // The shortcut's address changed in place after the reading: the icon comes from the reading.
    QFile file(m_root + QStringLiteral("/first.url"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[InternetShortcut]\r\nURL=https://other.test/page\r\n");
    file.close();
    popUp(&popup);
    QCOMPARE(captions(&popup), QStringList{QStringLiteral("first")});
    // The file now points elsewhere, yet the icon is still red: the level was built from the
    // earlier reading, with the icon for the old address.
    QCOMPARE(popup.actions().first()->icon().pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
    menu.SetBuildOnceOnPop();
    // Marking the menu for a rebuild starts a new reading. "second" is made after that reading and
    // still appears at the pop-up.
    QTRY_VERIFY(menu.LevelReadAhead());
    shortcut(m_root + QStringLiteral("/second.url"));
    popUp(&popup);
    QCOMPARE(captions(&popup), QStringList({"first", "second"}));
    // Without a reading ahead, the pop-up reads the level itself.
    menu.SetReadAhead(false);
    shortcut(m_root + QStringLiteral("/third.url"));
    menu.SetBuildOnceOnPop();
    // With reading ahead off, marking the menu starts no reading, so the pop-up itself reads the
    // folder and finds "third".
    QVERIFY(!menu.LevelReadAhead());
    popUp(&popup);
    QCOMPARE(captions(&popup), QStringList({"first", "second", "third"}));
}

void TestFavoritesUi::openAllReportsTheLevelsFiles() {
    shortcut(m_root + QStringLiteral("/one.url"));
    shortcut(m_root + QStringLiteral("/two.url"));
    shortcut(m_root + QStringLiteral("/Sub/three.url"));
    QMenu popup;
    TCustomShellMenu menu(&popup, std::make_shared<FolderSource>(m_root));
    popUp(&popup);
    QSignalSpy all(&menu, &TCustomShellMenu::OnAllFilesSelected);
    // With "open all" shown by default, the first action is "Open All Links".
    popup.actions().first()->trigger();
    QCOMPARE(all.count(), 1);
    const auto nodes = all.first().first().value<QList<ShellNode>>();
    QCOMPARE(nodes.size(), 2);  // the sub-folder's entry is not part of this level
    QCOMPARE(nodes[0].displayName, QStringLiteral("one"));
    // The second node's target is the address the shortcut helper writes by default.
    QCOMPARE(nodes[1].target(), QStringLiteral("https://example.com/"));
}

void TestFavoritesUi::linksBarButtonsAndOneRebuildPerBurst() {
    const QString links = m_root + QStringLiteral("/Links");
    shortcut(links + QStringLiteral("/Search.url"));
    shortcut(links + QStringLiteral("/A rather long link caption here.url"));
    shortcut(links + QStringLiteral("/Tools/Calc.url"));
    QToolBar band;
    TFavBar bar(&band, m_hive.get());
    bar.SetFolder(links);
    bar.Rebuild();
    QStringList texts;
    for (QAction *b : bar.Buttons()) texts << b->text();
    // Cut to 20 characters without an ellipsis; folders are drop-down buttons.
    QCOMPARE(texts, QStringList({"Tools", "A rather long link c", "Search"}));
    QVERIFY(bar.Buttons().first()->menu());
    QMenu *tools = bar.Buttons().first()->menu();
    popUp(tools);
    QCOMPARE(captions(tools), QStringList({"Open All Links", "-", "Calc"}));
    band.resize(500, 30);
    band.show();
    saveShot(band, "links-bar");
    // Working offline, links whose page is not in the engine's cache are drawn grey, local
    // ones are not; online none is.
    const QString local = m_dir.filePath(QStringLiteral("local.html"));
    QFile(local).open(QIODevice::WriteOnly);
    shortcut(links + QStringLiteral("/Local.url"), QUrl::fromLocalFile(local).toString());
    // Rebuilt so that the new "Local" shortcut gets a button.
    bar.Rebuild();
    // Returns the button's active text colour, or an invalid QColor when no button has that
    // caption.
    const auto buttonColour = [&](const QString &caption) {
        for (QAction *b : bar.Buttons())
            if (b->text() == caption) return band.widgetForAction(b)->palette().color(QPalette::Active, QPalette::ButtonText);
        return QColor();
    };
    const QColor grey = band.palette().color(QPalette::Disabled, QPalette::ButtonText);
    QCOMPARE(buttonColour(QStringLiteral("Search")), band.palette().color(QPalette::Active, QPalette::ButtonText));
    ConnectionState::Instance().SetWorkingOffline(true);
    const auto online = qScopeGuard([] { ConnectionState::Instance().SetWorkingOffline(false); });
    // There is no Rebuild after going offline: the button's colour changes as soon as the
    // connection state does.
    QCOMPARE(buttonColour(QStringLiteral("Search")), grey);
    QCOMPARE(buttonColour(QStringLiteral("Local")), band.palette().color(QPalette::Active, QPalette::ButtonText));
    QVERIFY(grey != band.palette().color(QPalette::Active, QPalette::ButtonText));
    // "Local" is removed again so the bar is back to three buttons before the burst.
    QFile::remove(links + QStringLiteral("/Local.url"));
    bar.Rebuild();

    TkrFolderMonitor monitor;
    monitor.SetFilter(TkrFolderMonitor::fnFileName | TkrFolderMonitor::fnDirName);
    // Reports are delayed by 50 ms, so a stream of changes can fold into one report.
    monitor.SetDelayTime(50);
    monitor.SetFolderName(links);
    connect(&monitor, &TkrFolderMonitor::OnChange, &bar, &TFavBar::Rebuild);
    monitor.SetActive(true);
    // A hundred shortcuts made elsewhere arrive in one burst.
    const QString staging = m_dir.filePath(QStringLiteral("staging"));
    for (int i = 0; i < 100; ++i) shortcut(staging + QStringLiteral("/link%1.url").arg(i, 3, 10, QLatin1Char('0')));
    const int before = bar.RebuildCount();
    for (int i = 0; i < 100; ++i) {
        const QString name = QStringLiteral("/link%1.url").arg(i, 3, 10, QLatin1Char('0'));
        QVERIFY(QFile::rename(staging + name, links + name));
    }
    // 103 buttons: the three from before plus the 100 moved in.
    QTRY_COMPARE_WITH_TIMEOUT(bar.Buttons().size(), 103, 5000);
    // Over 300 ms the count must stay exactly one rebuild above what it was before the burst: the
    // burst caused a single rebuild.
    QVERIFY(test::holdsFor([&] { return bar.RebuildCount() == before + 1; }, 300));
}

void TestFavoritesUi::linksBarTakesDroppedPages() {
    const QString links = m_root + QStringLiteral("/Links");
    QDir().mkpath(links);
    QToolBar band;
    TFavBar bar(&band, m_hive.get());
    bar.SetFolder(links);
    bar.Rebuild();
    QCOMPARE(bar.Buttons().size(), 0);
    // The dropped page's title, address and icon address. The ":" and "*" in the title become "_"
    // in the file name.
    const QString path = bar.DropPage({QStringLiteral("Cats: a *study*"), QStringLiteral("https://cats.example/"),
                                       QStringLiteral("https://cats.example/i.ico")});
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Cats_ a _study_.url"));
    QCOMPARE(Shortcut::Target(path), QStringLiteral("https://cats.example/"));
    QCOMPARE(bar.Buttons().size(), 1);
    // The same title again gets a number; nothing is overwritten.
    QCOMPARE(
        QFileInfo(bar.DropPage({QStringLiteral("Cats: a *study*"), QStringLiteral("https://other.example/"), {}})).fileName(),
        QStringLiteral("Cats_ a _study_(1).url"));
    QCOMPARE(Shortcut::Target(path), QStringLiteral("https://cats.example/"));
}

// Pressing a link's button and moving past the drag distance drags its shortcut file with the
// address and title it points at, as a copy or a link; a short press still opens the link.
void TestFavoritesUi::linksBarButtonsDragTheirShortcuts() {
    const QString links = m_root + QStringLiteral("/Links");
    const QString file = links + QStringLiteral("/Cat pictures.url");
    shortcut(file, QStringLiteral("https://cats.example/pictures"));
    QDir().mkpath(links + QStringLiteral("/Folder"));
    QToolBar band;
    TFavBar bar(&band, m_hive.get());
    bar.SetFolder(links);
    bar.Rebuild();
    band.resize(400, 30);
    band.show();
    QVERIFY(QTest::qWaitForWindowExposed(&band));
    QCOMPARE(bar.Buttons().size(), 2);
    // The folder's button comes first, so index 1 is the "Cat pictures" link.
    auto *button = qobject_cast<QToolButton *>(band.widgetForAction(bar.Buttons().at(1)));
    QVERIFY(button);
    QSignalSpy opened(&bar, &TFavBar::OnFileSelected);

    std::unique_ptr<QMimeData> dragged;
    Qt::DropActions actions;
    // The watcher is told about every new child of the band. The mime data is copied in a
    // zero-delay timer, once the child is complete, and the QPointer leaves it alone if the drag
    // is already gone.
    ChildWatcher watcher([&](QObject *child) {
        // Told while the child is being made: it is looked at once it is complete. (This
        // platform runs no drag loop: the drag is over by then; on a real X server the bar's
        // refusal of its own button and a rebuild waiting for the drag's end were checked.)
        QTimer::singleShot(0, &band, [&, made = QPointer<QObject>(child)] {
            auto *drag = qobject_cast<QDrag *>(made.data());
            if (!drag) return;
            dragged = std::make_unique<QMimeData>();
            for (const QString &format : drag->mimeData()->formats()) dragged->setData(format, drag->mimeData()->data(format));
            actions = drag->supportedActions();
        });
    });
    band.installEventFilter(&watcher);
    const QPoint start = button->rect().center();
    sendMouse(button, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
    // With the left button held, a move of startDragDistance plus 4 px to the right starts the
    // drag.
    sendMouse(button, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, start + QPoint(QApplication::startDragDistance() + 4, 0));
    QTRY_VERIFY_WITH_TIMEOUT(dragged, 5000);
    // The filter is removed so children made later are not inspected.
    band.removeEventFilter(&watcher);

    // File managers copy the shortcut file; browsers and Ondrel windows take the address with its title.
    QCOMPARE(dragged->urls(), QList<QUrl>{QUrl::fromLocalFile(file)});
    QCOMPARE(dragged->text(), QStringLiteral("https://cats.example/pictures"));
    QString url;
    QString title;
    QVERIFY(ReadDropURL(*dragged, url, title));
    QCOMPARE(url, QStringLiteral("https://cats.example/pictures"));
    QCOMPARE(title, QStringLiteral("Cat pictures"));
    const QByteArray moz = dragged->data(QStringLiteral("text/x-moz-url"));
    // text/x-moz-url is UTF-16, so its byte count is halved to get code units. It holds the
    // address, a newline and the title.
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(moz.constData()), moz.size() / 2),
             QStringLiteral("https://cats.example/pictures\nCat pictures"));
    QVERIFY(dragged->hasFormat(QStringLiteral("_NETSCAPE_URL")));
    QVERIFY(dragged->hasFormat(QStringLiteral("x-special/gnome-copied-files")));
    QCOMPARE(actions, Qt::CopyAction | Qt::LinkAction);  // never moved out of the Links folder
    QCOMPARE(QDir(links).entryList(QDir::Files), QStringList{QStringLiteral("Cat pictures.url")});

    // The drag took the press: nothing opened. A press without a move is a click that opens.
    QCOMPARE(opened.size(), 0);
    button = qobject_cast<QToolButton *>(band.widgetForAction(bar.Buttons().at(1)));
    // After the drag the button must not be left pressed; otherwise the click below would not
    // register as a fresh press.
    QVERIFY(!button->isDown());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().at(0).value<ShellNode>().id, file);
    // The same data from elsewhere (another window's bar) makes a link.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, dragged.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&band, &enter);
    QVERIFY(enter.isAccepted());
}

void TestFavoritesUi::treeFillsLazilyInTheUsersOrder() {
    shortcut(m_root + QStringLiteral("/b.url"));
    shortcut(m_root + QStringLiteral("/a.url"));
    shortcut(m_root + QStringLiteral("/Docs/inner.url"));
    QDir().mkpath(m_root + QStringLiteral("/Empty"));
    QDir().mkpath(m_root + QStringLiteral("/OnlyFolders/Deeper"));
    // The tree's key is the tree base key, then the root folder's own name, then a backslash.
    const QString base = MenuOrder::TreeBaseKey() + QFileInfo(m_root).fileName() + QLatin1Char('\\');
    saveOrder(*m_hive, base, {QStringLiteral("b.url"), QStringLiteral("Docs"), QStringLiteral("a.url")});
    auto source = std::make_shared<FolderSource>(m_root);
    source->SetLowerCaseKeys(false);
    TCustomSHTree tree(source);
    tree.SetOrder(m_hive.get(), base);
    tree.Reload();
    // Entries with a record come first, in saved order (b, Docs, a); the folders without a record
    // follow.
    QCOMPARE(treeLevel(tree, nullptr), QStringList({"b", "Docs", "a", "Empty", "OnlyFolders"}));
    QTreeWidgetItem *docs = tree.topLevelItem(1);
    QCOMPARE(docs->childCount(), 0);  // filled when it expands
    QCOMPARE(docs->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    QCOMPARE(tree.topLevelItem(3)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    // Only folders with content get an expand indicator: "Empty" has none, while "OnlyFolders" has
    // one for its sub-folder.
    QCOMPARE(tree.topLevelItem(4)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    docs->setExpanded(true);
    QCOMPARE(treeLevel(tree, docs), QStringList{QStringLiteral("inner")});
    // Choosing a file node reports it; a folder node only expands.
    QSignalSpy chosen(&tree, &TCustomSHTree::OnNodeSelected);
    tree.setCurrentItem(tree.topLevelItem(0));
    // Return on the file node "b" reports it once, with the shortcut's target.
    QTest::keyClick(&tree, Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().value<ShellNode>().target(), QStringLiteral("https://example.com/"));
    tree.SetSortByName(true);
    // Sorting by name puts folders first, then files, ignoring the saved order.
    QCOMPARE(treeLevel(tree, nullptr), QStringList({"Docs", "Empty", "OnlyFolders", "a", "b"}));
    tree.resize(260, 300);
    tree.show();
    saveShot(tree, "favorites-tree");
}

void TestFavoritesUi::dropsRewriteTheOrder() {
    for (const char *name : {"a.url", "b.url", "c.url"}) shortcut(m_root + QLatin1Char('/') + QLatin1String(name));
    shortcut(m_dir.filePath(QStringLiteral("outside/new.url")));
    const QString base = MenuOrder::TreeBaseKey() + QFileInfo(m_root).fileName() + QLatin1Char('\\');
    auto source = std::make_shared<FolderSource>(m_root);
    source->SetLowerCaseKeys(false);
    TCustomSHTree tree(source);
    tree.SetOrder(m_hive.get(), base);
    tree.Reload();
    QCOMPARE(treeLevel(tree, nullptr), QStringList({"a", "b", "c"}));
    // "c" dropped before "a" within the folder: no file moves, the level takes the new order.
    const QString c = m_root + QStringLiteral("/c.url");
    // The last argument is true here and for the move into "Folder" below, and false for the copy
    // from outside. Within the same folder only the order changes.
    QVERIFY(tree.DropPaths({c}, tree.topLevelItem(0), TCustomSHTree::DropZone::Before, true));
    QVERIFY(QFileInfo::exists(c));
    QCOMPARE(treeLevel(tree, nullptr), QStringList({"c", "a", "b"}));
    TMenuOrderLoad load;
    // The reordering was saved as a record with three entries.
    QVERIFY(load.LoadOrder(*m_hive, base));
    QCOMPARE(load.Items().size(), 3);
    // A file from outside dropped after "a" is copied in and placed there.
    QVERIFY(tree.DropPaths({m_dir.filePath(QStringLiteral("outside/new.url"))}, tree.topLevelItem(1),
                           TCustomSHTree::DropZone::After, false));
    // A copy: the file exists both in the root and still outside.
    QVERIFY(QFileInfo::exists(m_root + QStringLiteral("/new.url")));
    QVERIFY(QFileInfo::exists(m_dir.filePath(QStringLiteral("outside/new.url"))));
    QCOMPARE(treeLevel(tree, nullptr), QStringList({"c", "a", "new", "b"}));
    // An address dropped into a folder makes a shortcut there and leaves the order alone.
    QDir().mkpath(m_root + QStringLiteral("/Folder"));
    tree.Reload();
    // The saved order bytes, kept so that they can be compared after the address is dropped into
    // the sub-folder.
    const QByteArray orderBefore = m_hive->readBinary(base, QStringLiteral("Order")).value();
    QTreeWidgetItem *folder = tree.FindItem(m_root + QStringLiteral("/Folder"));
    QVERIFY(folder);
    QVERIFY(tree.DropUrl(QStringLiteral("https://dropped.example/"), QStringLiteral("Dropped page"), folder,
                         TCustomSHTree::DropZone::Into));
    QCOMPARE(Shortcut::Target(m_root + QStringLiteral("/Folder/Dropped page.url")), QStringLiteral("https://dropped.example/"));
    QCOMPARE(m_hive->readBinary(base, QStringLiteral("Order")).value(), orderBefore);
    // A move into a folder moves the file.
    QVERIFY(tree.DropPaths({c}, tree.FindItem(m_root + QStringLiteral("/Folder")), TCustomSHTree::DropZone::Into, true));
    QVERIFY(!QFileInfo::exists(c));
    QVERIFY(QFileInfo::exists(m_root + QStringLiteral("/Folder/c.url")));
}

void TestFavoritesUi::renamingInPlace() {
    for (const char *name : {"a.url", "b.url", "c.url"}) shortcut(m_root + QLatin1Char('/') + QLatin1String(name));
    const QString base = MenuOrder::TreeBaseKey() + QFileInfo(m_root).fileName() + QLatin1Char('\\');
    saveOrder(*m_hive, base, {QStringLiteral("c.url"), QStringLiteral("a.url"), QStringLiteral("b.url")});
    auto source = std::make_shared<FolderSource>(m_root);
    source->SetLowerCaseKeys(false);
    TCustomSHTree tree(source);
    tree.SetOrder(m_hive.get(), base);
    tree.Reload();
    QCOMPARE(treeLevel(tree, nullptr), QStringList({"c", "a", "b"}));
    QTreeWidgetItem *a = tree.topLevelItem(1);
    a->setText(0, QStringLiteral("Renamed"));  // what the editor does when the edit ends
    QVERIFY(QFileInfo::exists(m_root + QStringLiteral("/Renamed.url")));
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/a.url")));
    tree.Reload();
    QCOMPARE(treeLevel(tree, nullptr), QStringList({"c", "Renamed", "b"}));  // it kept its place
    // A name that is taken, or has a slash, is refused and the old label comes back.
    QTreeWidgetItem *b = tree.topLevelItem(2);
    // "c" is taken by c.url, so the rename is refused and the label goes back to "b".
    b->setText(0, QStringLiteral("c"));
    QCOMPARE(b->text(0), QStringLiteral("b"));
    b->setText(0, QStringLiteral("x/y"));
    QCOMPARE(b->text(0), QStringLiteral("b"));
    QVERIFY(QFileInfo::exists(m_root + QStringLiteral("/b.url")));
    // Deleting goes to the desktop's trash, from where it can be brought back.
    QVERIFY(tree.DeleteNode(tree.FindItem(m_root + QStringLiteral("/b.url"))));
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/b.url")));
    QCOMPARE(treeLevel(tree, nullptr), QStringList({"c", "Renamed"}));
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files");
    // Matches b.url or any name starting with b and ending in ".url" in the trash's files folder
    // under XDG_DATA_HOME. The folder is printed if none is found.
    QVERIFY2(!QDir(trash).entryList({QStringLiteral("b*.url")}, QDir::Files).isEmpty(), qPrintable(trash));
}

void TestFavoritesUi::aDragRestingOnAFolderExpandsIt() {
    shortcut(m_root + QStringLiteral("/Folder/inside.url"));
    shortcut(m_root + QStringLiteral("/z.url"));
    TCustomSHTree tree(std::make_shared<FolderSource>(m_root));
    tree.resize(300, 300);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.Reload();
    QTreeWidgetItem *folder = tree.topLevelItem(0);
    QVERIFY(!folder->isExpanded());
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("https://example.org/"))});
    const QPoint center = tree.visualItemRect(folder).center();
    QDragEnterEvent enter(center, Qt::LinkAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &enter);
    QDragMoveEvent move(center, Qt::LinkAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &move);
    // A drag held over the folder's centre is accepted and starts the expand timer for that folder
    // item.
    QVERIFY(move.isAccepted());
    QVERIFY(tree.ExpandTimer().isActive());
    QCOMPARE(tree.ExpandTimer().Item(), folder);
    // The folder expands within 3 s, and the expansion fills its one child.
    QTRY_VERIFY_WITH_TIMEOUT(folder->isExpanded(), 3000);
    QCOMPARE(folder->childCount(), 1);
    // Over a file node the zone is before or after, never "into".
    QTreeWidgetItem *file = tree.topLevelItem(1);
    const QRect rect = tree.visualItemRect(file);
    QCOMPARE(tree.ZoneAt(file, rect.top() + 1), TCustomSHTree::DropZone::Before);
    QCOMPARE(tree.ZoneAt(file, rect.bottom() - 1), TCustomSHTree::DropZone::After);
    const QRect folderRect = tree.visualItemRect(folder);
    // On a folder the top edge is still "before"; only the middle gives "into".
    QCOMPARE(tree.ZoneAt(folder, folderRect.top() + 1), TCustomSHTree::DropZone::Before);
    QCOMPARE(tree.ZoneAt(folder, folderRect.center().y()), TCustomSHTree::DropZone::Into);
}

void TestFavoritesUi::historyByDayAndSite() {
    HistoryStore store(QString{});
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Local midnight of today. The old visit lies 40 days before it, so it falls into "Older".
    const qint64 today = QDateTime(QDate::currentDate(), QTime(0, 0)).toMSecsSinceEpoch();
    QVERIFY(store.RecordVisit(QStringLiteral("https://news.example/a"), QStringLiteral("Morning news"), now));
    QVERIFY(store.RecordVisit(QStringLiteral("https://news.example/b"), QStringLiteral("Evening news"), now));
    QVERIFY(store.RecordVisit(QStringLiteral("https://recipes.example/soup"), QStringLiteral("Soup"), now));
    QVERIFY(
        store.RecordVisit(QStringLiteral("https://old.example/"), QStringLiteral("Old page"), today - 40LL * 24 * 3600 * 1000));
    TCustomSHTree tree(std::make_shared<HistorySource>(store, now));
    tree.SetReadOnly(true);
    tree.Reload();
    QCOMPARE(treeLevel(tree, nullptr), QStringList({"Today", "Older"}));
    QTreeWidgetItem *todayItem = tree.topLevelItem(0);
    todayItem->setExpanded(true);
    QCOMPARE(treeLevel(tree, todayItem), QStringList({"news.example", "recipes.example"}));
    todayItem->child(0)->setExpanded(true);
    // Pages within a site are sorted by title, so "Evening news" comes before "Morning news",
    // although it was recorded second.
    QCOMPARE(treeLevel(tree, todayItem->child(0)), QStringList({"Evening news", "Morning news"}));
    // Expanding keeps the folders' names.
    QCOMPARE(todayItem->text(0), QStringLiteral("Today"));
    QCOMPARE(todayItem->child(0)->text(0), QStringLiteral("news.example"));
    // child(1) is "Morning news", the visit to /a.
    QCOMPARE(TCustomSHTree::NodeOf(todayItem->child(0)->child(1)).target(), QStringLiteral("https://news.example/a"));
    // A read-only tree does not let its entries be edited.
    QVERIFY(!(todayItem->child(0)->child(0)->flags() & Qt::ItemIsEditable));
    // The menu shows the same folders.
    QMenu popup;
    TCustomShellMenu menu(&popup, std::make_shared<HistorySource>(store, now));
    popUp(&popup);
    // The menu over the history source shows "open all" and the same day groups.
    QCOMPARE(captions(&popup), QStringList({"Open All Links", "-", "Today", "Older"}));
    tree.resize(260, 300);
    tree.show();
    saveShot(tree, "history-tree");
}

void TestFavoritesUi::shortcutNamesFromTitles_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");  // the shortcut's file name; empty: name + ".url"
    // A title made only of invalid characters gives an empty name, and the file falls back to
    // "untitled.url".
    QTest::newRow("only invalid characters") << QStringLiteral("*?<>|") << QString() << QStringLiteral("untitled.url");
    QTest::newRow("colon between letters") << QStringLiteral("a:b") << QStringLiteral("a_b") << QString();
    // A leading invalid character is dropped rather than turned into "_".
    QTest::newRow("colon at the start") << QStringLiteral(":ab") << QStringLiteral("ab") << QString();
    // Two invalid characters in a row become a single "_".
    QTest::newRow("two in a row") << QStringLiteral("a/\\b") << QStringLiteral("a_b") << QString();
    QTest::newRow("no hidden files") << QStringLiteral(".profile") << QStringLiteral("profile") << QString();
    QTest::newRow("line breaks") << QStringLiteral("one\ntwo") << QStringLiteral("one_two") << QString();
    // Names end at the file system's 255 bytes; a shortcut leaves room for ".url" and for the
    // ".XXXXXX" of the temporary name it is written under.
    QTest::newRow("cut at 255 bytes") << QString(300, QLatin1Char('x')) << QString(255, QLatin1Char('x'))
                                      << QString(244, QLatin1Char('x')) + QStringLiteral(".url");
    // This character takes 3 bytes in UTF-8. 85 of them make 255 bytes. The file keeps 81: 243 + 4
    // + 7 = 254, while 82 would need 257, so the cut falls between whole characters.
    QTest::newRow("cut between letters") << QStringLiteral("\u65e5").repeated(200) << QStringLiteral("\u65e5").repeated(85)
                                         << QStringLiteral("\u65e5").repeated(81) + QStringLiteral(".url");
}

void TestFavoritesUi::shortcutNamesFromTitles() {
    QFETCH(QString, title);
    QFETCH(QString, name);
    QFETCH(QString, file);
    QCOMPARE(Shortcut::FileNameFromTitle(title), name);
    // Whatever the title, the shortcut lands inside the folder under a free name.
    const QString path = Shortcut::UniquePath(m_root, title);
    // The path lands directly in the root folder, whatever slashes or dots the title holds.
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_root).absoluteFilePath());
    QCOMPARE(QFileInfo(path).fileName(), file.isEmpty() ? name + QStringLiteral(".url") : file);
    QVERIFY(Shortcut::Write(path, QStringLiteral("https://example.org/")));
    // Each row removes its file, so the next row's unique name is not pushed to a numbered one.
    QVERIFY(QFile::remove(path));
}

void TestFavoritesUi::newToolsFolderStartsWithTheTextEditor() {
    // A text editor of the desktop's, found first on the path.
    const QString bin = m_dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    QFile editor(bin + QStringLiteral("/mousepad"));
    QVERIFY(editor.open(QIODevice::WriteOnly));
    editor.write("#!/bin/sh\n");
    editor.close();
    // The fake editor is given owner read and execute permission, so a search of the path can find
    // it.
    QVERIFY(editor.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH"), data = qgetenv("XDG_DATA_HOME");
    qputenv("PATH", bin.toUtf8() + ':' + path);
    // The editor's folder goes first on PATH, and a new XDG_DATA_HOME makes the tools folder get
    // created afresh.
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("fresh-data")).toUtf8());
    const QString folder = ShellFolders::ExtToolsFolder();
    const QList<ShellEntry> tools = ListFolder(folder);
    QCOMPARE(tools.size(), 1);
    QCOMPARE(tools.first().displayName, QStringLiteral("mousepad"));
    QFile entry(tools.first().path);
    QVERIFY(entry.open(QIODevice::ReadOnly));
    // The starter's Exec line holds the editor's full path, as found on PATH.
    QVERIFY(entry.readAll().contains("\nExec=" + editor.fileName().toUtf8() + "\n"));
    // The user's own choice stays: a removed starter does not come back.
    QVERIFY(QFile::remove(tools.first().path));
    // Asking for the tools folder again returns the same folder and does not recreate the removed
    // starter.
    QCOMPARE(ShellFolders::ExtToolsFolder(), folder);
    QVERIFY(ListFolder(folder).isEmpty());
    qputenv("PATH", path);
    qputenv("XDG_DATA_HOME", data);
}

void TestFavoritesUi::addFavoriteDialog() {
    QDir().mkpath(m_root + QStringLiteral("/News/World"));
    AddFavoriteDialog dialog(m_root, QStringLiteral("Today: the news"));
    QCOMPARE(dialog.Name(), QStringLiteral("Today: the news"));
    auto *folders = dialog.findChild<QComboBox *>();
    QVERIFY(folders);
    // Three folders to choose from: the root, "News" and "News/World", in that order.
    QCOMPARE(folders->count(), 3);
    QCOMPARE(dialog.Folder(), m_root);
    folders->setCurrentIndex(2);
    QCOMPARE(dialog.Folder(), m_root + QStringLiteral("/News/World"));
    const QString path = AddFavoriteDialog::AddFavorite(dialog.Folder(), dialog.Name(), QStringLiteral("https://news.example/"),
                                                        QStringLiteral("https://news.example/favicon.ico"));
    // The ":" in the name becomes "_" in the file name.
    QCOMPARE(path, m_root + QStringLiteral("/News/World/Today_ the news.url"));
    QCOMPARE(Shortcut::Target(path), QStringLiteral("https://news.example/"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("IconFile=https://news.example/favicon.ico\r\nIconIndex=1"));
    dialog.show();
    saveShot(dialog, "add-favorite");
}

void TestFavoritesUi::organizeFavoritesDialog() {
    shortcut(m_root + QStringLiteral("/News/LWN.url"));
    shortcut(m_root + QStringLiteral("/Debian.url"));
    OrganizeFavoritesDialog dialog(m_root, m_hive.get(), MenuOrder::TreeBaseKey() + QStringLiteral("Favorites\\"), false);
    QCOMPARE(treeLevel(*dialog.Tree(), nullptr), QStringList({"News", "Debian"}));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A new entry made meanwhile shows after the monitor's report.
    shortcut(m_root + QStringLiteral("/Added.url"));
    // The monitor reports the new file, and the tree puts it after the folder and before "Debian",
    // in name order.
    QTRY_COMPARE_WITH_TIMEOUT(treeLevel(*dialog.Tree(), nullptr), QStringList({"News", "Added", "Debian"}), 5000);
    saveShot(dialog, "organize-favorites");
}

ONDREL_TEST_MAIN(TestFavoritesUi)
#include "tst_favorites_ui.moc"
