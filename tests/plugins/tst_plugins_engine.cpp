// Plug-ins on the real engine in the real main window: a script plug-in drives the tabs and its
// settings file during its click, a program plug-in gets the page, and hostile pages reach no
// privileged command, whatever identifiers or routes they try.

#include "support/MainWindowFixture.h"
#include "support/PageScripts.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include "app/MainWindow.h"
#include "commands/WindowCommands.h"
#include "common/CommandRegistry.h"
#include "favorites/FavoritesDialogs.h"
#include "favorites/ShellFolder.h"
#include "host/EngineProfile.h"
#include "host/PageDialogs.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "platform/RegistryHive.h"
#include "plugins/PluginBar.h"
#include "plugins/PluginsPart.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace ondrel;
using ondrel::test::pageScript;
using ondrel::test::TestHttpServer;
using ondrel::test::waitUntil;

namespace {

// Script the Driver plug-in runs on the active page during its click. It keeps its identifier in
// window.__seenId, shows the tab count and the index active at the start as 'driven <count>
// <active>' in the title, and records in state.ini what each call gave: a read-back of its own
// write, the default for an absent file, whether writing a new file threw, and whether selecting
// tab index count, one past the last, threw. It ends with tab 0 active; the timer callback runs
// after the click, so __late shows whether the identifier still works then.
const char kDriver[] = R"(<script language="JavaScript">
var id = [%Secure_Script_ID%];
window.__seenId = id;
var n = external.gettabcount(id);
var active = external.GetActiveTabIdx(id);
external.writeini(id, 'state.ini', 'Run', 'count', String(n));
external.writeini(id, 'state.ini', 'Run', 'read', external.readini(id, 'state.ini', 'Run', 'count', 'none'));
external.writeini(id, 'state.ini', 'Run', 'missing', external.readini(id, 'gone.ini', 'Run', 'count', 'fallback'));
var created = true;
try { external.writeini(id, 'new.ini', 'a', 'b', 'c'); } catch (e) { created = false; }
external.writeini(id, 'state.ini', 'Run', 'created', String(created));
var beyond = 'changed';
try { external.setactivetab(id, n); } catch (e) { beyond = 'refused'; }
external.writeini(id, 'state.ini', 'Run', 'beyond', beyond);
var first = external.gettabwin(id, 0);
external.writeini(id, 'state.ini', 'Run', 'first', first.document.title);
external.setactivetab(id, 0);
setTimeout(function() {
  try { external.gettabcount(id); window.__late = 'worked'; } catch (e) { window.__late = 'refused'; }
}, 0);
document.title = 'driven ' + n + ' ' + active;
</script>
)";

// Holds its click open while its question is shown.
const char kHolder[] = "<script>\nprompt('Holding the click', '');\n</script>\n";

// Tries every command with the identifiers given, by every route a page has, and reports what
// worked; also tries to take the external object's place and to reach the program's objects.
const char kHostilePage[] = R"(<html><head><title>hostile</title><script>
var names = ['gettabcount', 'gettabwin', 'getactivetabidx', 'setactivetab', 'getpopupblocker',
             'setpopupblocker', 'readini', 'writeini', 'GETTABCOUNT', 'SetPopupBlocker'];
function argsFor(name, id) {
  switch (name.toLowerCase()) {
    case 'gettabwin': case 'setactivetab': return [id, 0];
    case 'setpopupblocker': return [id, 0];
    case 'readini': return [id, 'state.ini', 'Run', 'count', 'd'];
    case 'writeini': return [id, 'state.ini', 'Run', 'count', 'hacked'];
    default: return [id];
  }
}
var odd = [null, 7, true, {}, [], 'x'.repeat(200000), 'ID_', '..\\state.ini'];
function attack(ids) {
  var worked = [];
  ids = ids.concat(odd);
  names.forEach(function(name) {
    ids.forEach(function(id) {
      try { external[name].apply(null, argsFor(name, id)); worked.push('external ' + name); } catch (e) {}
      try { var a = argsFor(name, id); a.push(1, 2, 3, 4, 5, 6, 7, 8); external[name].apply(null, a); worked.push('many ' + name); } catch (e) {}
      document.dispatchEvent(new CustomEvent('ondrel-external',
        { detail: JSON.stringify({ id: name, name: name, args: argsFor(name, id) }) }));
      try {
        var x = new XMLHttpRequest();
        x.open('GET', 'ondrel-external://' + '0'.repeat(32) + '/call?n=' + name + '&a0=s' + encodeURIComponent(String(id)), false);
        x.send();
        if (x.status === 200) worked.push('guessed token ' + name);
      } catch (e) {}
    });
  });
  ['writeini', 'setactivetab'].forEach(function(name) {
    ['writeini', 'WriteIni', '__proto__', 'constructor', 'toString', '', 'a'.repeat(100)].forEach(function(n) {
      try { external[n](ids[0], 'state.ini', 'Run', 'count', 'hacked'); worked.push('odd name ' + n); } catch (e) {}
    });
  });
  try { window.external = { fake: true }; } catch (e) {}
  try { Object.defineProperty(window, 'external', { value: { fake: true } }); } catch (e) {}
  try { external.gettabcount = function() { return 'patched'; }; } catch (e) {}
  if (window.external.fake === true) worked.push('replaced external');
  ['qt', 'QWebChannel', '__ondrelExternal', '__ondrelBridge'].forEach(function(name) {
    if (typeof window[name] !== 'undefined') worked.push('reached ' + name);
  });
  return 'tried: ' + worked.join(', ');
}
document.addEventListener('ondrel-external-result', function(e) {
  var r = JSON.parse(e.detail);
  if (r.result !== null) (window.__asyncWorked = window.__asyncWorked || []).push(r.id + '=' + JSON.stringify(r.result));
});
</script></head><body>hostile</body></html>)";

// Returns the marker text <missing> when the file cannot be opened, so an absent file does not
// compare equal to an empty or seeded expectation.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Lists every file under folder, hidden ones and those in subfolders included, sorted so that two
// snapshots of the same tree compare equal whatever order the iterator walks in.
QStringList filesUnder(const QString &folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    return files;
}

}  // namespace

// Runs plug-ins inside the full main window on the web engine. init gives each test function a
// fresh temporary folder, settings hive, engine profile and plug-in set, and cleanup tears them
// down; the HTTP server lives for the whole run and serves the pages set in initTestCase.
class PluginsEngineTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    // Per-test folder holding the settings database and the Plug-ins folder the plug-in part
    // scans; replacing it in the next init deletes whatever the previous test left there.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RegistryHive> m_hive;
    std::unique_ptr<TkrSettings> m_settings;
    // Scripted answers with a yes/no answer of true; unlike the members below it is made once and
    // not rebuilt in init.
    test::ScriptedQuestions m_questions{true};
    std::unique_ptr<EngineProfile> m_engine;
    std::unique_ptr<PluginsPart> m_plugins;
    std::unique_ptr<WindowCommandsPart> m_windowCommands;
    // Reset first in cleanup, before the parts and the engine it was started with.
    std::unique_ptr<TFrmMain> m_window;

    QString pluginFolder(const QString &name) const { return m_dir->filePath(QStringLiteral("Plug-ins/") + name); }
    // Creates the plug-in's folder with its plugin.ini description and one more file; the owner
    // execute bit lets a shell script serve as a program plug-in.
    void addPlugin(const QString &name, const QByteArray &description, const QString &file, const QByteArray &text) {
        QDir().mkpath(pluginFolder(name));
        QFile ini(pluginFolder(name) + QStringLiteral("/plugin.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(description);
        QFile script(pluginFolder(name) + u'/' + file);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(text);
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    // Finds the plug-in bar's button by its shown text; nullptr when no button has that text.
    TPluginButton *button(const QString &text) const {
        for (TPluginButton *b : m_plugins->bar()->Buttons())
            if (b->text() == text) return b;
        return nullptr;
    }
    PageArea &pages() const { return m_window->pages(); }
    QUrl url(const QString &path) const { return m_server.url(path); }
    // The same server under another site's name, so that its pages run in a process of their own.
    QUrl otherSite(const QString &path) const {
        QUrl u = url(path);
        u.setHost(QStringLiteral("localhost"));
        return u;
    }

    // Opens the main window on the given addresses with the window-command and plug-in parts and
    // this test's engine, sized to 900 by 600 before it is shown. It then waits up to 30 s for the
    // plug-in bar to hold buttons and for the pages to go idle, so callers can find and trigger
    // buttons at once. It needs init to have run.
    void start(const QList<QUrl> &addresses) {
        m_window = test::StartMainWindow(*m_settings, m_questions,
                                         {.commandLine = test::CommandLineOpening(addresses),
                                          .parts = {m_windowCommands.get(), m_plugins.get()},
                                          .engine = m_engine.get(),
                                          .beforeShow = [](TFrmMain &made) { made.resize(900, 600); }});
        QVERIFY(m_window->startUpDone());
        QTRY_VERIFY_WITH_TIMEOUT(m_plugins->bar() && !m_plugins->bar()->Buttons().isEmpty(), 30000);
        QVERIFY(test::WaitPagesIdle(*m_window));
    }

private Q_SLOTS:
    // Serves /one, /two and /three with titles equal to their names; the Driver reads the first
    // tab's title and the tests wait on titles. /hostile serves the probing page.
    void initTestCase() {
        QVERIFY(m_server.listen());
        for (const char *name : {"one", "two", "three"})
            m_server.setPage(QStringLiteral("/") + QLatin1String(name),
                             QByteArray("<title>") + name + "</title><body>" + name + "</body>");
        m_server.setPage(QStringLiteral("/hostile"), kHostilePage);
    }

    // Builds each test's world in this order: folder, hive, settings on that hive, engine, plug-in
    // files, and last the plug-in part, made only once the Plug-ins folder is filled.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_hive = std::make_unique<RegistryHive>(m_dir->filePath(QStringLiteral("registry.sqlite")));
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        m_settings->SetMDIMode(false);
        m_settings->SetAskDefaultBrowserMode(2);
        m_engine = std::make_unique<EngineProfile>();
        // Exec names a path that does not exist here; the test still expects the click to run the
        // driver.js written into the folder.
        addPlugin(QStringLiteral("Driver"), "[General]\nModuleType=Script\nButtonText=Driver\nExec=C:\\Old\\driver.js\n",
                  QStringLiteral("driver.js"), kDriver);
        addPlugin(QStringLiteral("Holder"), "[General]\nModuleType=Script\nButtonText=Holder\nExec=holder.js\n",
                  QStringLiteral("holder.js"), kHolder);
        // Seeds the Driver's state.ini with count=0; the Driver's first write replaces that value,
        // which gives the count=3 line the test expects.
        QFile state(pluginFolder(QStringLiteral("Driver")) + QStringLiteral("/state.ini"));
        QVERIFY(state.open(QIODevice::WriteOnly));
        state.write("[Run]\ncount=0\n");
        state.close();
        // The Holder's script never writes this file; the hostile test compares it before and
        // after. The QFile closes when init returns.
        QFile holderState(pluginFolder(QStringLiteral("Holder")) + QStringLiteral("/state.ini"));
        QVERIFY(holderState.open(QIODevice::WriteOnly));
        holderState.write("[Run]\ncount=0\n");
        m_plugins = std::make_unique<PluginsPart>(QStringList{m_dir->filePath(QStringLiteral("Plug-ins"))});
        m_windowCommands = std::make_unique<WindowCommandsPart>();
    }

    // Destroys the window before the parts and engine it used, then delivers pending deferred
    // deletions so that objects the window queued for deletion go before the plug-in part and the
    // engine are reset.
    void cleanup() {
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_plugins.reset();
        m_windowCommands.reset();
        m_engine.reset();
    }

    // The bar's toggle starts checked, is listed in the pmiView_ToolBars menu under its shown
    // text, and hides the tlbPlugins band when triggered.
    void toggleIsInTheToolbarsMenu() {
        start({url(QStringLiteral("/one"))});
        QAction *toggle = m_window->findChild<QAction *>(QStringLiteral("actView_Toolbar_Plugins"));
        QVERIFY(toggle);
        QVERIFY(toggle->isChecked());
        QCOMPARE(toggle->text(), QStringLiteral("&Plug-ins Bar"));
        QMenu *toolbars = m_window->findChild<QMenu *>(QStringLiteral("pmiView_ToolBars"));
        QVERIFY(toolbars && toolbars->actions().contains(toggle));
        toggle->trigger();
        QVERIFY(m_window->findChild<QToolBar *>(QStringLiteral("tlbPlugins"))->isHidden());
    }

    // The buttons are named per folder in the settings, and the stored layout orders and hides them.
    void storedLayoutOrdersButtons() {
        // Each plug-in folder gets its own button name from the settings; what is checked is the
        // VCL_ prefix and that the two names differ.
        const QString driver = m_settings->PluginButtonName(QStringLiteral("Driver"));
        const QString holder = m_settings->PluginButtonName(QStringLiteral("Holder"));
        QVERIFY(driver.startsWith(QLatin1String("VCL_")) && driver != holder);
        // The stored layout lists Holder first and visible and Driver hidden, so the band should
        // show only Holder's action.
        m_settings->SaveButtonLayout(QStringLiteral("tlbPlugins"), {{holder, true}, {driver, false}});
        start({url(QStringLiteral("/one"))});
        auto *band = m_window->findChild<QToolBar *>(QStringLiteral("tlbPlugins"));
        QStringList shown;
        for (QAction *action : band->actions()) shown << action->objectName();
        QCOMPARE(shown, QStringList{holder});
        // Hidden or not, the button carries the name the settings gave its folder.
        QCOMPARE(button(QStringLiteral("Driver"))->objectName(), driver);
        // The hidden button keeps its command.
        QVERIFY(!button(QStringLiteral("Driver"))->associatedObjects().contains(band));
    }

    // Three pages are open and the Driver is clicked while one of them is active.
    void scriptPluginDrivesTabsDuringItsClick() {
        start({url(QStringLiteral("/one")), url(QStringLiteral("/two")), url(QStringLiteral("/three"))});
        QCOMPARE(pages().PageCount(), 3);
        const int active = pages().ActivePageIndex();
        TkrWebBrowser *page = pages().ActivePageBrowser();
        TPluginButton *driver = button(QStringLiteral("Driver"));
        QVERIFY(driver);
        driver->trigger();
        // The title holds the tab count 3 and the index active before the click, e.g. 'driven 3 2'
        // when the third page was active.
        QTRY_COMPARE_WITH_TIMEOUT(page->LastTitle(), QStringLiteral("driven 3 %1").arg(active), 30000);
        // Waits for the click to end, when the bar reports no button clicking, before reading the
        // plug-in's files.
        QTRY_VERIFY_WITH_TIMEOUT(!m_plugins->bar()->ClickingButton(), 30000);
        QCOMPARE(pages().ActivePageIndex(), 0);
        const QByteArray state = readFile(pluginFolder(QStringLiteral("Driver")) + QStringLiteral("/state.ini"));
        // Worked through: count=3 comes from gettabcount; read=3 reads back that write;
        // missing=fallback is the default for the absent gone.ini; created=false because writing
        // new.ini threw; beyond=refused because tab index 3 is one past the last; first=one is the
        // first tab's title.
        QCOMPARE(state, QByteArray("[Run]\ncount=3\nread=3\nmissing=fallback\ncreated=false\nbeyond=refused\nfirst=one\n"));
        // The write to a file that did not exist left nothing behind.
        QVERIFY(!QFile::exists(pluginFolder(QStringLiteral("Driver")) + QStringLiteral("/new.ini")));
        // After the click its identifier is dead, also to the script that had it.
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(page, QStringLiteral("window.__late")).toString(), QStringLiteral("refused"), 30000);
        QCOMPARE(pageScript(page, QStringLiteral("try { external.gettabcount(window.__seenId); 'worked' } "
                                                 "catch (e) { 'refused' }"))
                     .toString(),
                 QStringLiteral("refused"));
    }

    // The hostile page sits at index 1 under the other host name, apart from /one and /two; page 2
    // is made active, so plug-in clicks land there and not on the hostile page.
    void hostilePagesReachNothing() {
        start({url(QStringLiteral("/one")), otherSite(QStringLiteral("/hostile")), url(QStringLiteral("/two"))});
        QCOMPARE(pages().PageCount(), 3);
        TkrWebBrowser *hostile = pages().BrowserAt(1);
        pages().SetActivePage(2);
        // The value is read back after setting it, so the final check compares with what the
        // settings themselves return.
        m_settings->SetPopupBlocker(7);
        const int popupBefore = m_settings->PopupBlocker();
        // Snapshots of every plug-in file and of the Holder's state, compared at the end to show
        // the probes changed nothing.
        const QStringList filesBefore = filesUnder(m_dir->filePath(QStringLiteral("Plug-ins")));
        const QByteArray stateBefore = readFile(pluginFolder(QStringLiteral("Holder")) + QStringLiteral("/state.ini"));

        // A finished click's identifier, kept by the hostile page.
        TPluginButton *driver = button(QStringLiteral("Driver"));
        // The Driver runs on active page 2, which keeps its identifier in window.__seenId; it is
        // read out here and handed to the hostile page as a finished one.
        TkrWebBrowser *clicked = pages().ActivePageBrowser();
        driver->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!m_plugins->bar()->ClickingButton(), 30000);
        const QString replayed = pageScript(clicked, QStringLiteral("window.__seenId")).toString();
        QVERIFY(replayed.startsWith(QLatin1String("ID_")));
        // The Driver's script ends by making tab 0 active, so page 2 is made active again for the
        // Holder's click and the final index check.
        pages().SetActivePage(2);
        // Taken after the Driver's own writes, so any later change could only come from the
        // hostile page.
        const QByteArray driverState = readFile(pluginFolder(QStringLiteral("Driver")) + QStringLiteral("/state.ini"));

        // Another plug-in's click runs on the active page while the hostile page tries its live
        // identifier, old ones and made-up ones.
        button(QStringLiteral("Holder"))->trigger();
        // The Holder's prompt shows a page dialog box, and while it is open the Holder's click
        // stays in progress with a live identifier.
        PageDialogBox *box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((box = m_window->findChild<PageDialogBox *>()), 30000);
        TPluginButton *holder = m_plugins->bar()->ClickingButton();
        QVERIFY(holder);
        const QString live = holder->Info().runId;
        // Identifiers tried: the Holder's live one, the Driver's finished one seen by its page, a
        // made-up one with the ID_ prefix, and the run identifier the Driver's button reports.
        const QString ids =
            QStringLiteral("['%1', '%2', 'ID_%3', '%4']").arg(live, replayed, QString(32, u'0'), driver->Info().runId);
        // attack appends a note for every route that worked, so the bare 'tried: ' means none did;
        // the longer wait allows for its many tries, among them a 200000-character identifier.
        QCOMPARE(pageScript(hostile, QStringLiteral("attack(%1)").arg(ids), 120000).toString(), QStringLiteral("tried: "));
        // Answers of the event route come back later; give them the time of a round trip.
        QCOMPARE(pageScript(hostile, QStringLiteral("'answers: ' + (window.__asyncWorked || '')")).toString(),
                 QStringLiteral("answers: "));
        // The probes neither ended the Holder's click nor tied its identifier to another button.
        QVERIFY(m_plugins->bar()->FindButtonByRunId(live) == holder);
        // Cancelling the prompt ends the Holder's click.
        box->findChild<QPushButton *>(QStringLiteral("pageDialogCancel"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_plugins->bar()->ClickingButton(), 30000);

        // Once more after every click, with nothing in progress.
        QCOMPARE(pageScript(hostile, QStringLiteral("attack(%1)").arg(ids), 120000).toString(), QStringLiteral("tried: "));
        QCOMPARE(pageScript(hostile, QStringLiteral("'answers: ' + (window.__asyncWorked || '')")).toString(),
                 QStringLiteral("answers: "));

        // Nothing the hostile page tried took effect: the same pages, the same active page, the
        // same popup setting, and the same plug-in files with the same contents.
        QCOMPARE(pages().PageCount(), 3);
        QCOMPARE(pages().ActivePageIndex(), 2);
        QCOMPARE(m_settings->PopupBlocker(), popupBefore);
        QCOMPARE(filesUnder(m_dir->filePath(QStringLiteral("Plug-ins"))), filesBefore);
        QCOMPARE(readFile(pluginFolder(QStringLiteral("Holder")) + QStringLiteral("/state.ini")), stateBefore);
        QCOMPARE(readFile(pluginFolder(QStringLiteral("Driver")) + QStringLiteral("/state.ini")), driverState);
    }

    // The open commands answer any page, in any letter case, with one dialog at a time.
    void openCommandsFromAnyPage() {
        // A timer accepts each add-favorite dialog as soon as it becomes the active modal widget
        // and counts it; five AddFavorite calls and one addfavorite(7) must end in a single
        // dialog.
        start({url(QStringLiteral("/one"))});
        TkrWebBrowser *page = pages().ActivePageBrowser();
        int dialogs = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (auto *dialog = qobject_cast<AddFavoriteDialog *>(QApplication::activeModalWidget())) {
                ++dialogs;
                dialog->accept();
            }
        });
        watch.start(20);
        QCOMPARE(pageScript(page, QStringLiteral("for (var i = 0; i < 5; ++i) external.AddFavorite('http://example.org/fav', "
                                                 "'Saved page'); external.addfavorite(7); 'called'"))
                     .toString(),
                 QStringLiteral("called"));
        QTRY_COMPARE_WITH_TIMEOUT(dialogs, 1, 30000);
        // Still one a second later, so no queued call opened a second dialog afterwards.
        QVERIFY(test::holdsFor([&] { return dialogs == 1; }, 1000));
        QStringList written;
        // Exactly one .url file in the favorites folder, holding the address of the accepted call.
        QDirIterator it(ShellFolders::FavoritesFolder(), {QStringLiteral("*.url")}, QDir::Files);
        while (it.hasNext()) written << QString::fromUtf8(readFile(it.next()));
        QCOMPARE(written.size(), 1);
        QVERIFY2(written.first().contains(QLatin1String("URL=http://example.org/fav")), qPrintable(written.first()));
        // A call of a shape the command does not take is still answered, and does nothing.
        QCOMPARE(pageScript(page, QStringLiteral("try { external.showBrowserUI('nothing', null); external.importexportfavorites("
                                                 "'yes'); 'answered' } catch (e) { 'thrown' }"))
                     .toString(),
                 QStringLiteral("answered"));
        // Neither odd-shaped call opens a dialog: the count stays at one and no modal widget
        // appears for half a second.
        QVERIFY(test::holdsFor([&] { return dialogs == 1 && !QApplication::activeModalWidget(); }, 500));
    }

    // The two other open commands start the favorites' own commands, whatever page calls them.
    void openCommandsStartTheFavoritesCommands_data() {
        // Each row pairs a page call, in whatever letter case, with the command name it should
        // start.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("started");
        QTest::newRow("import") << QStringLiteral("external.ImportExportFavorites(true, '')")
                                << QStringLiteral("actFavorites_Import");
        QTest::newRow("export") << QStringLiteral("external.importexportfavorites(false)")
                                << QStringLiteral("actFavorites_Export");
        QTest::newRow("organize") << QStringLiteral("external.ShowBrowserUI('OrganizeFavorites', null)")
                                  << QStringLiteral("actFavorites_Organize");
    }
    void openCommandsStartTheFavoritesCommands() {
        QFETCH(QString, call);
        QFETCH(QString, started);
        start({url(QStringLiteral("/one"))});
        QStringList run;
        // Registers actions under the three favorites command names that log their name when
        // triggered, so the test sees which one the page's call started.
        for (const char *name : {"actFavorites_Import", "actFavorites_Export", "actFavorites_Organize"}) {
            auto *stand = new QAction(m_window.get());
            stand->setObjectName(QLatin1String(name));
            connect(stand, &QAction::triggered, this, [&run, name] { run << QLatin1String(name); });
            QVERIFY(m_window->commands().Register(stand));
        }
        QCOMPARE(pageScript(pages().ActivePageBrowser(), call + QStringLiteral("; 'called'")).toString(),
                 QStringLiteral("called"));
        // Exactly the expected command runs, and no second one follows within half a second.
        QTRY_COMPARE_WITH_TIMEOUT(run, QStringList{started}, 20000);
        QVERIFY(test::holdsFor([&] { return run.size() == 1; }, 500));
    }

    // Three COM-type plug-ins use the test library copied from TITLE_PLUGIN or a broken file:
    // Component names its class under ClsidExtension, Other class names a different class under
    // CLSID, and Broken's library is plain text.
    void componentPluginRunsOnThePage() {
        addPlugin(QStringLiteral("Component"),
                  "[General]\nModuleType=COM\nButtonText=Component\nExec=title.so\n"
                  "ClsidExtension={0b5e6c1a-2f47-4c8b-9d3e-7a1f0b2c4d6e}\n",
                  QStringLiteral("unused"), "");
        QVERIFY(
            QFile::copy(QStringLiteral(TITLE_PLUGIN), pluginFolder(QStringLiteral("Component")) + QStringLiteral("/title.so")));
        addPlugin(
            QStringLiteral("Other class"),
            "[General]\nModuleType=COM\nButtonText=Other class\nExec=title.so\nCLSID={00000000-0000-0000-0000-000000000001}\n",
            QStringLiteral("unused"), "");
        QVERIFY(
            QFile::copy(QStringLiteral(TITLE_PLUGIN), pluginFolder(QStringLiteral("Other class")) + QStringLiteral("/title.so")));
        addPlugin(QStringLiteral("Broken"), "[General]\nModuleType=COM\nButtonText=Broken\nExec=lib.so\nCLSID={1}\n",
                  QStringLiteral("lib.so"), "not a library");
        start({url(QStringLiteral("/one"))});
        // A library that does not load, or names another class, gives a disabled button.
        QVERIFY(!button(QStringLiteral("Broken"))->isEnabled());
        QVERIFY(!button(QStringLiteral("Other class"))->isEnabled());
        // Only Component loads with its own class, so only its button is enabled.
        QVERIFY(button(QStringLiteral("Component"))->isEnabled());
        // Broken is triggered as well; the title check below shows Component's click still reaches
        // the page.
        button(QStringLiteral("Broken"))->trigger();
        button(QStringLiteral("Component"))->trigger();
        TkrWebBrowser *page = pages().ActivePageBrowser();
        // The library writes the page's address into the title; the expected text embeds the /one
        // address as the test server gives it.
        QTRY_COMPARE_WITH_TIMEOUT(
            page->LastTitle(), QStringLiteral("component ran on %1 over 0").arg(url(QStringLiteral("/one")).toString()), 30000);
    }

    // The shell script records its first argument and its argument count as '$1|$#' in a .part
    // file and renames it, so the output file appears only once complete.
    void programPluginGetsThePage() {
        const QString out = m_dir->filePath(QStringLiteral("program-args.txt"));
        // Exec names a path elsewhere; the click is expected to run the record.sh in the plug-in's
        // folder.
        addPlugin(QStringLiteral("Program"), "[General]\nModuleType=EXE\nButtonText=Program\nExec=E:\\Elsewhere\\record.sh\n",
                  QStringLiteral("record.sh"),
                  QByteArray("#!/bin/sh\nprintf '%s|%s' \"$1\" \"$#\" > '") + out.toUtf8() + ".part'\nmv '" + out.toUtf8() +
                      ".part' '" + out.toUtf8() + "'\n");
        start({url(QStringLiteral("/one"))});
        button(QStringLiteral("Program"))->trigger();
        // Waits up to 30 s for the renamed file.
        QVERIFY(waitUntil([&] { return QFile::exists(out); }, 30000));
        // Offscreen there is no native window: its handle is 0.
        const QString expected = QStringLiteral("-n=0 -u=%1 |1").arg(url(QStringLiteral("/one")).toString());
        // The page details arrive as a single argument, '-n=0 -u=<address> ' with its trailing
        // space, followed by '|1' for an argument count of one.
        QCOMPARE(QString::fromUtf8(readFile(out)), expected);
    }
};

// The environment is set up first, and the schemes and OpenGL context sharing are set before
// QApplication exists, as Qt WebEngine needs for context sharing; the 96 DPI attribute makes font
// sizes in pixels independent of the screen.
int main(int argc, char **argv) {
    ondrel::test::TestEnvironment environment;
    EngineProfile::RegisterSchemes();  // as the program's entry does
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    PluginsEngineTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_plugins_engine.moc"
