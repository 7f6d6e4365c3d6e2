// Favorites, history and groups in the real main window: the menus in the menu bar, the links
// bar filled by the links timer and rebuilt when the Links folder changes, the side panel's
// trees, a favorite chosen from the menu opening its page, and a group from the Groups menu
// opening its pages.

#include "app/MainWindow.h"
#include "favorites/OrganizeGroupsDialog.h"
#include "favorites/FavBar.h"
#include "favorites/FavoritesWindowPart.h"
#include "favorites/GroupFile.h"
#include "favorites/ShellFolder.h"
#include "favorites/ShellMenu.h"
#include "favorites/ShellTree.h"
#include "favorites/SidePanel.h"
#include "history/HistoryStore.h"
#include "i18n/Messages.h"
#include "nav/ConnectionState.h"
#include "nav/UrlFunctions.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "pages/PageControl.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/MainWindowFixture.h"
#include "support/FakeRegistration.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QTimer>
#include <QCheckBox>
#include <QLabel>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QInputDialog>

#include <optional>

using namespace ondrel;

namespace {

// Compares each action's full text, '&' mnemonics included, and returns the first exact match in
// menu order, or nullptr when none matches.
QAction *actionNamed(QMenu *menu, const QString &text) {
    for (QAction *a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// An unreadable or missing file yields an empty array, so a file that vanished compares equal to
// an empty one; the tests use this to check that bytes survive a rename or a move to the trash
// unchanged.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Screenshots are taken only when ONDREL_SHOTS names a folder; with it unset this does nothing, so
// the tests run the same either way.
void shot(QWidget &widget, const char *name) {
    const QString folder = qEnvironmentVariable("ONDREL_SHOTS");
    if (!folder.isEmpty()) widget.grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Answers the next pop-up menu (other than the one given) and the next text question that
// open, from inside the event loop that shows them: the menu's captions are recorded and the
// entry captioned choice is chosen (none: the menu is closed), the question gets answer (none:
// Cancel).
class EntryMenuAnswerer : public QObject {
public:
    // The filter is installed on the whole application, so every object's Show event passes
    // through eventFilter; the destructor removes it, which limits the answering to the answerer's
    // scope in useEntryMenu.
    EntryMenuAnswerer(QMenu *ignored, QString choice, std::optional<QString> answer)
        : m_ignored(ignored), m_choice(std::move(choice)), m_answer(std::move(answer)) {
        qApp->installEventFilter(this);
    }
    ~EntryMenuAnswerer() override { qApp->removeEventFilter(this); }

    // Filled by answerMenu in menu order, with each separator recorded as "-".
    QStringList captions;
    QString question;  // the question's title and prompt
    // Set by the first qualifying menu; any menu shown after it is left alone, and useEntryMenu
    // returns this flag as proof that a menu appeared.
    bool menuShown = false;

protected:
    // Always returns false, so each Show event still reaches its target; the answers are queued
    // instead of run here, so they execute only after the menu or dialog has finished showing,
    // inside the event loop that displays it.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Show) return false;
        // The ignored menu is the Favorites menu that is already open, so only the menu raised by
        // the right click gets answered, and only once.
        if (auto *menu = qobject_cast<QMenu *>(watched); menu && menu != m_ignored && !menuShown) {
            menuShown = true;
            QMetaObject::invokeMethod(
                this, [this, menu] { answerMenu(menu); }, Qt::QueuedConnection);
        } else if (auto *dialog = qobject_cast<QInputDialog *>(watched)) {
            QMetaObject::invokeMethod(
                this,
                [this, dialog] {
                    // Records the dialog title, prompt and proposed text joined by '|';
                    // renamingAnEntry checks that the proposed text is the entry's shown name.
                    question =
                        dialog->windowTitle() + QLatin1Char('|') + dialog->labelText() + QLatin1Char('|') + dialog->textValue();
                    // With no answer given, the question is rejected, just as Cancel would do.
                    if (!m_answer) {
                        dialog->reject();
                        return;
                    }
                    dialog->setTextValue(*m_answer);
                    dialog->accept();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    // Every caption is collected before choosing; if several entries carry the wanted text, the
    // last one wins. Return triggers the active entry, and Escape closes the menu without running
    // any command when nothing matched.
    void answerMenu(QMenu *menu) {
        QAction *chosen = nullptr;
        for (QAction *entry : menu->actions()) {
            captions << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
            if (!entry->isSeparator() && entry->text() == m_choice) chosen = entry;
        }
        if (chosen) menu->setActiveAction(chosen);
        QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
    }

    // Used only for the pointer comparison in eventFilter; the answerer does not own it.
    QMenu *m_ignored;
    QString m_choice;
    std::optional<QString> m_answer;
};

}  // namespace

// Members are destroyed in reverse declaration order, so the window goes before the part, history,
// settings and hive, and the temporary directory holding the registry file goes last.
class FavoritesWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<RegistryHive> m_hive;
    std::unique_ptr<TkrSettings> m_settings;
    test::ScriptedQuestions m_questions;
    test::FakeRegistration m_registration;
    test::TestHttpServer m_server;
    std::unique_ptr<HistoryStore> m_history;
    std::unique_ptr<FavoritesWindowPart> m_part;
    std::unique_ptr<TFrmMain> m_window;

    // Whether the Favorites menu, as it opens now, shows an entry so captioned.
    bool shownInFavoritesMenu(const QString &caption) {
        // Invoking aboutToShow through the meta-object lets whatever is connected to it fill the
        // menu without the menu appearing on screen; polling this inside QTRY re-reads the folder
        // on each attempt.
        QMenu *menu = m_part->favoritesMenu()->PopupMenu();
        QMetaObject::invokeMethod(menu, "aboutToShow");
        return actionNamed(menu, caption) != nullptr;
    }

    // Opens the Favorites menu, right-clicks the entry and chooses the command of the entry's
    // menu (none: closes it), answering the rename question; the entry's menu's captions and
    // the question go to the pointers. False when the entry or its menu was not there.
    bool useEntryMenu(const QString &entry, const QString &command, const std::optional<QString> &answer,
                      QStringList *captions = nullptr, QString *question = nullptr) {
        // The menu must actually be visible before the entry's geometry is read and clicked, so
        // the wait comes first; a timeout returns false and the caller's QVERIFY fails.
        QMenu *menu = m_part->favoritesMenu()->PopupMenu();
        menu->popup(m_window->geometry().center());
        if (!test::waitUntil([menu] { return menu->isVisible(); })) return false;
        QAction *item = actionNamed(menu, entry);
        if (!item) {
            menu->hide();
            return false;
        }
        // Created only once the Favorites menu is open, and told to ignore that menu, so the next
        // menu to appear is the entry's own menu.
        EntryMenuAnswerer answerer(menu, command, answer);
        const QPoint at = menu->actionGeometry(item).center();
        QTest::mousePress(menu, Qt::RightButton, {}, at);
        QTest::mouseRelease(menu, Qt::RightButton, {}, at);
        // Closing the Favorites menu here means the next test or data row starts with no menu
        // open.
        menu->hide();
        if (captions) *captions = answerer.captions;
        if (question) *question = answerer.question;
        return answerer.menuShown;
    }

private Q_SLOTS:
    // Each page is titled "page <path>", so /docs becomes "page /docs"; the tab-drop test checks
    // that title and the file name made from it. /kept is served with a one-hour max-age so the
    // engine can hold it for the offline test.
    void initTestCase() {
        QVERIFY(m_server.listen());
        for (const char *name : {"/news", "/docs", "/g1", "/g2"})
            m_server.setPage(QLatin1String(name), QByteArray("<title>page ") + name + "</title><p>" + name);
        m_server.setResponse(QStringLiteral("/kept"),
                             {200, "text/html", "<title>kept</title><p>kept", 0, {{"Cache-Control", "max-age=3600"}}});
        const QString favorites = ShellFolders::FavoritesFolder();
        // The favorites folder has to lie inside the test's XDG_DATA_HOME, so every shortcut
        // written here stays in the test environment; the trash path checked later rests on this
        // as well.
        QVERIFY(favorites.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
        // The setup places News at the top level and Docs inside a Work folder, which later yields
        // the Favorites tree's expected children "Links,Work,News".
        QVERIFY(Shortcut::Write(favorites + QStringLiteral("/News.url"), m_server.url(QStringLiteral("/news")).toString()));
        QDir().mkpath(favorites + QStringLiteral("/Work"));
        QVERIFY(Shortcut::Write(favorites + QStringLiteral("/Work/Docs.url"), m_server.url(QStringLiteral("/docs")).toString()));
        QVERIFY(Shortcut::Write(ShellFolders::LinksFolder() + QStringLiteral("/Docs.url"),
                                m_server.url(QStringLiteral("/docs")).toString()));
        // A group with two URL items, so that choosing it from the Groups menu must add exactly
        // two pages.
        QVERIFY(GroupFile::writeGroupFile(
            ShellFolders::GroupsFolder() + QStringLiteral("/Two pages.KRGrp"),
            QStringLiteral("<urlItem><url URL=\"%1\" title=\"g1\"/></urlItem><urlItem><url URL=\"%2\" title=\"g2\"/></urlItem>")
                .arg(m_server.url(QStringLiteral("/g1")).toString(), m_server.url(QStringLiteral("/g2")).toString())));

        // The registry database lives in the temporary directory, so settings changed by these
        // tests never persist past the run.
        m_hive = std::make_unique<RegistryHive>(m_dir.filePath(QStringLiteral("registry.sqlite")));
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        m_settings->SetNavigateBarVisible(true);
        m_history = std::make_unique<HistoryStore>(QString());
        // This page is never loaded, so the offline test expects its history entry to turn grey.
        m_history->RecordVisit(QStringLiteral("https://visited.example/"), QStringLiteral("A visited page"));
        m_part = std::make_unique<FavoritesWindowPart>(*m_history);
        // The window is sized before it is shown, which gives the Links band its width for the
        // drop point and puts the menu popup point at the window's centre.
        m_window = ondrel::test::StartMainWindow(
            *m_settings, m_questions, {.parts = {m_part.get()}, .beforeShow = [](TFrmMain &made) { made.resize(1000, 700); }});
        QVERIFY(m_window->startUpDone());
        // Runs the links timer's handler directly instead of waiting for the timer, so the Links
        // bar has content before the first test.
        m_window->tmrInitLinksTimer();
    }

    // The window is reset before the part it was given; posted deferred deletions are then
    // flushed, because no event loop runs after the last test to process them.
    void cleanupTestCase() {
        m_window.reset();
        m_part.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void menusAndCommandsAreThere() {
        auto *bar = m_window->findChild<QMenuBar *>(QStringLiteral("mnuMain"));
        QVERIFY(bar);
        QStringList titles;
        for (QAction *a : bar->actions()) titles << a->text();
        // The titles are joined with spaces, so this also checks that the four menus sit next to
        // each other in this order.
        QVERIFY2(titles.join(QLatin1Char(' ')).contains(QStringLiteral("F&avorites &Groups Hi&story &Tools")),
                 qPrintable(titles.join(QLatin1Char(' '))));
        for (const char *name :
             {"actFavorites_Add", "actFavorites_Organize", "actGroups_SaveAllAsGroup", "actGroups_OrganizeGroups",
              "actOther_OrganizeLinks", "actView_ToolBar_Links", "actFavorites_Import", "actFavorites_Export"})
            QVERIFY2(m_window->commands().Contains(QLatin1String(name)), name);
        QVERIFY(m_window->findChild<QMenu *>(QStringLiteral("pmExtTools")));
    }

    // Ticking the box in Organize Groups makes the shown group open at start; unticking it goes
    // back to a blank page.
    void organizeGroupsChoosesTheStartUpGroup() {
        // The group is written before the dialog opens so that LoadGroup can find it on disk.
        const QString group = ShellFolders::GroupsFolder() + QStringLiteral("/Morning.KRGrp");
        QVERIFY(GroupFile::writeGroupFile(group, QStringLiteral("<urlItem><url URL=\"http://a/\" title=\"A\"/></urlItem>")));
        // Starting from 2 makes both passes observable: the tick must produce 3 plus the group
        // path, and the untick must produce 1.
        m_settings->SetStartUpMode(2);
        for (const bool tick : {true, false}) {
            // Run opens the dialog modally and returns only after it closes, so the answer is
            // queued first and runs inside the dialog's event loop, where the dialog is the active
            // modal widget.
            QTimer::singleShot(0, this, [group] {
                auto *dialog = qobject_cast<TFrmOrganizeGroups *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                dialog->LoadGroup(group);
                dialog->findChild<QCheckBox *>(QStringLiteral("chkStartUpGroup"))->click();
                // The settings are read after a reject, so the test requires the checkbox click
                // itself to store the choice rather than an accept.
                dialog->reject();
            });
            m_window->commands().Run(QStringLiteral("actGroups_OrganizeGroups"));
            if (tick) {
                QCOMPARE(m_settings->StartUpMode(), 3);
                QCOMPARE(m_settings->StartUpGroup(), group);
            } else {
                QCOMPARE(m_settings->StartUpMode(), 1);
            }
        }
    }

    void linksBarFollowsTheLinksFolder() {
        TFavBar *links = m_part->linksBar();
        QVERIFY(links);
        // Docs from initTestCase is the single link at first; the wait allows up to five seconds
        // for the bar to fill.
        QTRY_COMPARE_WITH_TIMEOUT(links->Buttons().size(), 1, 5000);
        QVERIFY(Shortcut::Write(ShellFolders::LinksFolder() + QStringLiteral("/Added.url"),
                                QStringLiteral("https://added.example/")));
        // Nothing rebuilds the bar by hand here, so reaching two buttons shows that the folder
        // change was noticed on its own.
        QTRY_COMPARE_WITH_TIMEOUT(links->Buttons().size(), 2, 5000);
        shot(*m_window, "main-window");
    }

    void aTabDroppedOnTheLinksBarBecomesALink() {
        TFavBar *links = m_part->linksBar();
        const int before = links->Buttons().size();
        QToolBar *band = m_window->band(QStringLiteral("tlbLinks"));
        PageArea &pages = m_window->pages();
        // The page is opened as a new active page, and the test waits for the title because the
        // link's name is made from it.
        pages.OpenPage(m_server.url(QStringLiteral("/docs")).toString(), true, LoadKind::Navigate, false);
        QTRY_VERIFY_WITH_TIMEOUT(!pages.IsLoading() && pages.ActivePageBrowser()->LastTitle() == QStringLiteral("page /docs"),
                                 20000);
        QMimeData data;
        // The drag carries only the active page's index in the tab MIME type; the band must
        // resolve that index to the page's URL and title.
        data.setData(TkrPageControl::tabMimeType(), QByteArray::number(pages.ActivePageIndex()));
        // The drop point is 5 px from the band's right edge at mid height.
        const QPoint at(band->width() - 5, band->height() / 2);
        QDragEnterEvent enter(at, Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(band, &enter);
        // The enter event must be accepted before the drop is sent, matching the order of a real
        // drag.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(band, &drop);
        // The title "page /docs" gives the file name "page _docs.url", with the slash in the title
        // replaced so the name stays within the Links folder.
        const QString made = ShellFolders::LinksFolder() + QStringLiteral("/page _docs.url");
        QVERIFY(QFileInfo::exists(made));
        QCOMPARE(Shortcut::Target(made), m_server.url(QStringLiteral("/docs")).toString());
        QTRY_COMPARE_WITH_TIMEOUT(links->Buttons().size(), before + 1, 5000);
        // Plain text is no page: refused.
        QMimeData text;
        text.setText(QStringLiteral("just words"));
        QDragEnterEvent refused(at, Qt::LinkAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(band, &refused);
        QVERIFY(!refused.isAccepted());
    }

    void aFavoriteChosenFromTheMenuOpens() {
        QMenu *menu = m_part->favoritesMenu()->PopupMenu();
        // Emitting aboutToShow builds the menu's entries without opening it on screen.
        Q_EMIT menu->aboutToShow();
        QAction *news = actionNamed(menu, QStringLiteral("News"));
        QVERIFY(news);
        QVERIFY(actionNamed(menu, QStringLiteral("&Add to Favorites...")));
        // adjustSize lays the menu out so the screenshot has its real size.
        menu->adjustSize();
        shot(*menu, "favorites-menu-window");
        const int before = m_window->pages().PageCount();
        news->trigger();
        const QString url = m_server.url(QStringLiteral("/news")).toString();
        // The test waits on the server's request log instead of a page count, because whether the
        // favorite opens a new page depends on the OpenNewTab setting.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/news")), 20000);
        bool found = false;
        for (int i = 0; i < m_window->pages().PageCount(); ++i)
            found = found || m_window->pages().BrowserAt(i)->CurrentURL() == url;
        QVERIFY(found);
        // The count may stay the same or grow, since the page may open in the current tab or a new
        // one.
        QVERIFY(m_window->pages().PageCount() >= before);
    }

    void aGroupChosenFromTheMenuOpensItsPages() {
        QMenu *menu = m_part->groupsMenu()->PopupMenu();
        Q_EMIT menu->aboutToShow();
        QAction *group = actionNamed(menu, QStringLiteral("Two pages"));
        QVERIFY(group);
        const int before = m_window->pages().PageCount();
        group->trigger();
        // One new page per URL item in the group; waiting for /g2 confirms the second item was
        // loaded too.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->pages().PageCount(), before + 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/g2")), 20000);
    }

    // Entries look unavailable only while the program works offline, and then only those whose
    // page the engine does not hold; online, nothing is grey.
    void entriesGreyOnlyWhenKnownUnavailable() {
        const QString kept = m_server.url(QStringLiteral("/kept")).toString();
        const QString favorites = ShellFolders::FavoritesFolder();
        QVERIFY(Shortcut::Write(favorites + QStringLiteral("/Kept.url"), kept));
        QVERIFY(Shortcut::Write(ShellFolders::LinksFolder() + QStringLiteral("/Kept.url"), kept));
        // The Links bar is rebuilt directly so Kept appears at once rather than when the folder
        // monitor reacts.
        m_part->linksBar()->Rebuild();
        m_window->pages().OpenPage(kept, true, LoadKind::Navigate, false);
        // The check polls until the engine reports the page held for offline use, which the
        // one-hour max-age on /kept allows.
        QTRY_VERIFY_WITH_TIMEOUT(IsAvailableOffline(kept), 30000);
        m_history->RecordVisit(kept, QStringLiteral("kept"));

        QMenu *menu = m_part->favoritesMenu()->PopupMenu();
        QMenu *historyMenu = m_part->historyMenu()->PopupMenu();
        QStringList shown;  // every entry looked at, grey or not
        const auto greyEntries = [&] {
            QStringList grey;
            shown.clear();
            m_part->favoritesMenu()->SetBuildOnceOnPop();
            QMetaObject::invokeMethod(menu, "aboutToShow");
            for (QAction *a : menu->actions()) {
                shown << QStringLiteral("menu:") + a->text();
                if (ShellPopupMenu::UnavailableOffline(a)) grey << QStringLiteral("menu:") + a->text();
            }
            // Links buttons are judged by their palette: a button counts as grey when its active
            // ButtonText colour equals its disabled one.
            for (QAction *button : m_part->linksBar()->Buttons()) {
                auto *tool = qobject_cast<QToolButton *>(
                    m_window->findChild<QToolBar *>(QStringLiteral("tlbLinks"))->widgetForAction(button));
                shown << QStringLiteral("link:") + button->text();
                if (tool && tool->palette().color(QPalette::Active, QPalette::ButtonText) ==
                                tool->palette().color(QPalette::Disabled, QPalette::ButtonText))
                    grey << QStringLiteral("link:") + button->text();
            }
            // The History menu is walked over three levels, period then site then entry, with each
            // submenu built through aboutToShow before its actions are read; actions without a
            // submenu are skipped at the first two levels.
            QMetaObject::invokeMethod(historyMenu, "aboutToShow");
            for (QAction *period : historyMenu->actions()) {
                if (!period->menu()) continue;
                QMetaObject::invokeMethod(period->menu(), "aboutToShow");
                for (QAction *site : period->menu()->actions()) {
                    if (!site->menu()) continue;
                    QMetaObject::invokeMethod(site->menu(), "aboutToShow");
                    for (QAction *entry : site->menu()->actions()) {
                        shown << QStringLiteral("history:") + entry->text();
                        if (ShellPopupMenu::UnavailableOffline(entry)) grey << QStringLiteral("history:") + entry->text();
                    }
                }
            }
            return grey;
        };
        // While online, nothing may be grey, whether its page is held or not.
        QCOMPARE(greyEntries(), QStringList());
        // A double click on the status bar's connection panel switches to working offline.
        auto *connection = m_window->findChild<QLabel *>(QStringLiteral("sbConnection"));
        QVERIFY(connection && connection->isVisible());
        // The same double click toggles the mode, so the second one at the end of the test returns
        // to working online.
        QTest::mouseDClick(connection, Qt::LeftButton);
        QVERIFY(ConnectionState::Instance().WorkingOffline());
        QCOMPARE(connection->property("workingOffline").toBool(), true);
        const QStringList offline = greyEntries();
        for (const char *unavailable : {"history:A visited page", "link:Docs", "menu:News"})
            QVERIFY2(offline.contains(QLatin1String(unavailable)), unavailable);
        // Checking shown as well ensures that Kept's absence from the grey list is not simply
        // because the entry never appeared.
        for (const char *held : {"history:kept", "link:Kept", "menu:Kept"})
            QVERIFY2(shown.contains(QLatin1String(held)) && !offline.contains(QLatin1String(held)), held);
        shot(*m_window, "main-window-offline");
        QTest::mouseDClick(connection, Qt::LeftButton);
        QVERIFY(!ConnectionState::Instance().WorkingOffline());
        QCOMPARE(greyEntries(), QStringList());
        // Removing Kept from both folders keeps it out of the Favorites tree that sidePanelTrees
        // checks next.
        QFile::remove(favorites + QStringLiteral("/Kept.url"));
        QFile::remove(ShellFolders::LinksFolder() + QStringLiteral("/Kept.url"));
        m_part->linksBar()->Rebuild();
        // A tree that watches the folder drops the entry too.
        TCustomSHTree *tree = m_part->favoritesTree();
        QTRY_VERIFY_WITH_TIMEOUT(tree->findItems(QStringLiteral("Kept"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty(), 10000);
    }

    void sidePanelTrees() {
        auto *panel = m_window->findChild<SidePanel *>(QStringLiteral("pnlMain_Left"));
        QVERIFY(panel);
        // Showing the sheet is what makes the tree load, so the test waits for IsLoaded instead of
        // reading the tree at once.
        panel->ShowSheet(SidePanel::Favorites);
        TCustomSHTree *favorites = m_part->favoritesTree();
        QTRY_VERIFY_WITH_TIMEOUT(favorites->IsLoaded(), 5000);
        // The favorites folder itself is the one top node, open.
        QCOMPARE(favorites->topLevelItemCount(), 1);
        QTreeWidgetItem *root = favorites->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("Favorites"));
        QVERIFY(root->isExpanded());
        QStringList top;
        for (int i = 0; i < root->childCount(); ++i) top << root->child(i)->text(0);
        // Folders come before the shortcut here; the list is exact because Kept was removed
        // earlier and entries added later in the run do not exist yet.
        QCOMPARE(top.join(QLatin1Char(',')), QStringLiteral("Links,Work,News"));
        shot(*m_window, "main-window-favorites");
        panel->ShowSheet(SidePanel::History);
        TCustomSHTree *history = m_part->historyTree();
        QTRY_VERIFY_WITH_TIMEOUT(history->IsLoaded(), 5000);
        // Every visit in this run is recorded today, so the first period is "Today".
        QCOMPARE(history->topLevelItem(0)->text(0), QStringLiteral("Today"));
        // The first site is opened on purpose, so the update below can show that open folders stay
        // open.
        history->topLevelItem(0)->setExpanded(true);
        history->topLevelItem(0)->child(0)->setExpanded(true);
        shot(*m_window, "main-window-history");

        // A visit recorded while the tree is shown appears in it, the open folders staying open.
        const auto siteNames = [history] {
            QStringList names;
            for (int i = 0; i < history->topLevelItem(0)->childCount(); ++i) names << history->topLevelItem(0)->child(i)->text(0);
            return names;
        };
        QVERIFY(!siteNames().contains(QStringLiteral("later.example")));
        // Two visits to the same site, recorded while the History sheet is shown; the test waits
        // up to ten seconds for the site to appear.
        m_history->RecordVisit(QStringLiteral("https://later.example/page"), QStringLiteral("A later page"));
        m_history->RecordVisit(QStringLiteral("https://later.example/other"), QStringLiteral("Another later page"));
        QTRY_VERIFY_WITH_TIMEOUT(siteNames().contains(QStringLiteral("later.example")), 10000);
        QVERIFY(history->topLevelItem(0)->isExpanded());
    }

    // A favorite's own menu, opened by a right click on its entry in the open Favorites menu:
    // a page offers Open, Open in New Tab, Rename and Delete, a folder Rename and Delete.
    void anEntrysMenuOffersItsCommands() {
        const QString favorites = ShellFolders::FavoritesFolder();
        QVERIFY(Shortcut::Write(favorites + QStringLiteral("/Menu test.url"), m_server.url(QStringLiteral("/news")).toString()));
        QStringList captions;
        // An empty command matches no caption here, so the menu is closed with Escape after its
        // captions have been recorded.
        QVERIFY(useEntryMenu(QStringLiteral("Menu test"), QString(), std::nullopt, &captions));
        QCOMPARE(captions, (QStringList{Msg("CKR_TreeOpen"), Msg("CKR_TreeOpenNewPage"), QStringLiteral("-"),
                                        Msg("CKR_TreeRename"), Msg("CKR_TreeDelete")}));
        QVERIFY(useEntryMenu(QStringLiteral("Work"), QString(), std::nullopt, &captions));
        // A folder's menu offers no Open commands.
        QCOMPARE(captions, (QStringList{Msg("CKR_TreeRename"), Msg("CKR_TreeDelete")}));
        QVERIFY(QFile::remove(favorites + QStringLiteral("/Menu test.url")));
    }

    // Open follows the setting for favorites (bit 0 of "OpenNewTab": in a new page or in the
    // current one); Open in New Tab always opens a new page.
    void openingFromAnEntrysMenu_data() {
        // 50 and 51 differ only in bit 0, so 50 opens favorites in the current page and 51 in a
        // new one, with all other bits left the same.
        QTest::addColumn<int>("openNewTab");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("newPage");
        QTest::newRow("open, favorites in the current page") << 50 << "CKR_TreeOpen" << false;
        QTest::newRow("open, favorites in new pages") << 51 << "CKR_TreeOpen" << true;
        QTest::newRow("open in a new tab, favorites in the current page") << 50 << "CKR_TreeOpenNewPage" << true;
        QTest::newRow("open in a new tab, favorites in new pages") << 51 << "CKR_TreeOpenNewPage" << true;
    }
    // Each row starts from a loaded /docs page whose browser is kept, so the test can tell whether
    // that page was reused or left alone.
    void openingFromAnEntrysMenu() {
        QFETCH(int, openNewTab);
        QFETCH(QString, command);
        QFETCH(bool, newPage);
        const QString path = ShellFolders::FavoritesFolder() + QStringLiteral("/Opened.url");
        const QString target = m_server.url(QStringLiteral("/g1")).toString();
        QVERIFY(Shortcut::Write(path, target));
        PageArea &pages = m_window->pages();
        const QString current = m_server.url(QStringLiteral("/docs")).toString();
        pages.OpenPage(current, true, LoadKind::Navigate, false);
        QTRY_VERIFY_WITH_TIMEOUT(!pages.IsLoading() && pages.ActivePageBrowser()->CurrentURL() == current, 30000);
        TkrWebBrowser *active = pages.ActivePageBrowser();
        const int before = pages.PageCount();
        m_settings->SetOpenNewTab(openNewTab);
        // Clearing the log makes wasRequested reflect only this row's navigation.
        m_server.clearLog();
        // The row holds a message key, which Msg turns into the caption shown in the entry's menu.
        QVERIFY(useEntryMenu(QStringLiteral("Opened"), Msg(command.toUtf8().constData()), std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/g1")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!pages.IsLoading(), 30000);
        QCOMPARE(pages.PageCount(), before + (newPage ? 1 : 0));
        // When a new page opens, the previous page must still show /docs; otherwise it must
        // navigate to the target.
        if (newPage) QCOMPARE(active->CurrentURL(), current);
        else QTRY_COMPARE_WITH_TIMEOUT(active->CurrentURL(), target, 20000);
        bool shown = false;
        for (int i = 0; i < pages.PageCount(); ++i) shown = shown || pages.BrowserAt(i)->CurrentURL() == target;
        QVERIFY(shown);
        // Restores 51, the value that the later rows and tests assume.
        m_settings->SetOpenNewTab(51);
        QVERIFY(QFile::remove(path));
    }

    // Rename asks for the new name with the entry's name proposed; the file or folder takes it
    // (a shortcut keeps its extension) and the menu shows it once the folder monitor saw it.
    // Cancel, an empty or unchanged name, a name with a slash and a name another entry holds
    // change nothing.
    void renamingAnEntry_data() {
        QTest::addColumn<QString>("entry");  // the file or folder in the favorites folder
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("shown");
        // A QVariant is used so that an invalid value can stand for Cancel, which a QString cannot
        // express.
        QTest::addColumn<QVariant>("answer");    // none: Cancel
        QTest::addColumn<QString>("renamedTo");  // empty: nothing renamed
        // For example, "Loud.URL" renamed to "Quiet" becomes "Quiet.URL", keeping the extension's
        // case, and "  Tidy  " becomes "Tidy.url" after trimming.
        QTest::newRow("shortcut") << "Old name.url" << false << "Old name" << QVariant("New name") << "New name.url";
        QTest::newRow("extension in capitals") << "Loud.URL" << false << "Loud" << QVariant("Quiet") << "Quiet.URL";
        QTest::newRow("desktop link") << "Desk.desktop" << false << "Desk" << QVariant("Table") << "Table.desktop";
        QTest::newRow("folder") << "Old folder" << true << "Old folder" << QVariant("New folder") << "New folder";
        QTest::newRow("name trimmed") << "Spaced.url" << false << "Spaced" << QVariant("  Tidy  ") << "Tidy.url";
        QTest::newRow("cancelled") << "Kept name.url" << false << "Kept name" << QVariant() << "";
        QTest::newRow("empty name") << "Kept name.url" << false << "Kept name" << QVariant("   ") << "";
        QTest::newRow("same name") << "Kept name.url" << false << "Kept name" << QVariant("Kept name") << "";
        QTest::newRow("slash") << "Kept name.url" << false << "Kept name" << QVariant("a/b") << "";
        // News.url already exists, so "News" would clash with it and must leave both files
        // untouched.
        QTest::newRow("taken by another entry") << "Kept name.url" << false << "Kept name" << QVariant("News") << "";
    }
    void renamingAnEntry() {
        QFETCH(QString, entry);
        QFETCH(bool, folder);
        QFETCH(QString, shown);
        QFETCH(QVariant, answer);
        QFETCH(QString, renamedTo);
        const QString favorites = ShellFolders::FavoritesFolder();
        const QString path = favorites + QLatin1Char('/') + entry;
        const QString target = m_server.url(QStringLiteral("/g2")).toString();
        if (folder) {
            QVERIFY(QDir().mkpath(path));
            QVERIFY(Shortcut::Write(path + QStringLiteral("/Inside.url"), target));
        } else if (entry.endsWith(QLatin1String(".desktop"))) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Desktop Entry]\nType=Link\nName=Desk\nURL=" + target.toUtf8() + "\n");
        } else {
            QVERIFY(Shortcut::Write(path, target));
        }
        const QByteArray newsBefore = readAll(favorites + QStringLiteral("/News.url"));
        const QStringList before = QDir(favorites).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // The test waits until the menu lists the entry, so the folder monitor has seen it before
        // the right click.
        QTRY_VERIFY_WITH_TIMEOUT(shownInFavoritesMenu(shown), 10000);

        QString question;
        const std::optional<QString> given = answer.isValid() ? std::optional<QString>(answer.toString()) : std::nullopt;
        QVERIFY(useEntryMenu(shown, Msg("CKR_TreeRename"), given, nullptr, &question));
        // The proposed text is the shown name, without any extension.
        QCOMPARE(question, Msg("CKR_Rename") + QLatin1Char('|') + Msg("CKR_NewName") + QLatin1Char('|') + shown);
        // The expected listing is the earlier listing with the entry swapped for its new name, or
        // the earlier listing unchanged when no rename should happen.
        QStringList after = before;
        if (!renamedTo.isEmpty()) {
            after.removeOne(entry);
            after << renamedTo;
            after.sort();
        }
        QCOMPARE(QDir(favorites).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), after);
        // News.url must be byte-for-byte the same, so a clashing name cannot overwrite the other
        // entry.
        QCOMPARE(readAll(favorites + QStringLiteral("/News.url")), newsBefore);
        const QString now = favorites + QLatin1Char('/') + (renamedTo.isEmpty() ? entry : renamedTo);
        // A renamed folder keeps its contents, and a renamed shortcut keeps its target.
        if (folder) QVERIFY(QFileInfo::exists(now + QStringLiteral("/Inside.url")));
        else QCOMPARE(Shortcut::Target(now), target);
        if (!renamedTo.isEmpty()) {
            // completeBaseName drops only the last suffix, so "New name.url" shows as "New name";
            // a folder is shown under its full name.
            const QString newShown = QFileInfo(renamedTo).completeBaseName();
            QTRY_VERIFY_WITH_TIMEOUT(shownInFavoritesMenu(folder ? renamedTo : newShown), 10000);
            QVERIFY(!shownInFavoritesMenu(shown));
        }
        // Each row removes what it made, so the next row's listing starts from the same state.
        QVERIFY(folder ? QDir(now).removeRecursively() : QFile::remove(now));
    }

    // Delete moves the entry to the desktop's trash, where it can be taken back from.
    void deletingAnEntryMovesItToTheTrash() {
        const QString path = ShellFolders::FavoritesFolder() + QStringLiteral("/Thrown.url");
        QVERIFY(Shortcut::Write(path, m_server.url(QStringLiteral("/g1")).toString()));
        const QByteArray bytes = readAll(path);
        QTRY_VERIFY_WITH_TIMEOUT(shownInFavoritesMenu(QStringLiteral("Thrown")), 10000);
        QVERIFY(useEntryMenu(QStringLiteral("Thrown"), Msg("CKR_TreeDelete"), std::nullopt));
        QVERIFY(!QFileInfo::exists(path));
        // The path follows the freedesktop trash layout under the test's XDG_DATA_HOME; equal
        // bytes show that the file was moved intact.
        const QString trashed = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/Thrown.url");
        QCOMPARE(readAll(trashed), bytes);
        // The menu drops the entry only once the folder monitor notices the removal, hence the
        // polling.
        QTRY_VERIFY_WITH_TIMEOUT(!shownInFavoritesMenu(QStringLiteral("Thrown")), 10000);
    }
};

ONDREL_TEST_MAIN(FavoritesWindowTest)
#include "tst_favorites_window.moc"
