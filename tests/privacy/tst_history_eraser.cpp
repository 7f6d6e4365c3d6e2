/*
 * Checks the history eraser, from its order of work to the real stores it clears. Recording
 * erasers show which trace kinds run, in what order and after how many questions, for a kinds
 * bitmask such as 0x18 for history and cookies, and that a throwing eraser does not stop the rest.
 * The eraser part is checked through its Tools menu commands, its close-time erase driven by the
 * Close_ClearHistory_Mode setting, and its options page, which reads and writes that same bitmask.
 * Last come RecentlyUsed's editing of an XBEL recently-used file and the desktop erasers on the
 * settings, the history store and the web engine's cookies and cache.
 */
#include "downloads/DownloadList.h"
#include "downloads/DownloadStore.h"
#include "history/HistoryStore.h"
#include "i18n/Messages.h"
#include "nav/AddressBox.h"
#include "options/OptionsDialog.h"
#include "privacy/HistoryEraser.h"
#include "privacy/HistoryEraserPart.h"
#include "privacy/RecentlyUsed.h"
#include "support/PageAreaHarness.h"
#include "support/PartContext.h"
#include "support/ScriptedQuestions.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

using namespace ondrel;

namespace {

// Erasers that write down what they were asked to erase.
struct Recorder {
    // Labels of the erasers called, in call order; each test compares it with an expected
    // sequence.
    QStringList erased;
    // Each eraser appends its label; the braced list fills TraceErasers' members by position, so
    // the labels follow that type's member order.
    TraceErasers erasers() {
        const auto note = [this](const char *what) { return [this, what] { erased << QLatin1String(what); }; };
        return {note("typed"), note("links"),     note("store"), note("cache"), note("cookies"),
                note("forms"), note("passwords"), note("run"),   note("find"),  note("recent")};
    }
};

// What erasing everything calls; typed appears twice, before and after links.
const QStringList kFullSequence{"typed", "links",     "typed", "store", "cache", "cookies",
                                "forms", "passwords", "run",   "find",  "recent"};

// Builds one XBEL bookmark for uri with an application entry for each program name, all with the
// same fixed times, in the form of a desktop recently-used file.
QByteArray xbelEntry(const char *uri, std::initializer_list<const char *> programs) {
    QByteArray apps;
    for (const char *program : programs)
        apps += QByteArray("<bookmark:application name=\"") + program + "\" exec=\"&apos;" + program +
                " %u&apos;\" modified=\"2024-01-01T00:00:00Z\" count=\"1\"/>";
    return QByteArray("<bookmark href=\"") + uri +
           "\" added=\"2024-01-01T00:00:00Z\" modified=\"2024-01-01T00:00:00Z\" visited=\"2024-01-01T00:00:00Z\">"
           "<info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"text/html\"/>"
           "<bookmark:applications>" +
           apps + "</bookmark:applications></metadata></info></bookmark>\n";
}

// Wraps the entries in an xbel root that declares the bookmark and mime namespaces the entries
// use.
QByteArray xbel(const QByteArray &entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\" "
           "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
           "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n" +
           entries + "</xbel>\n";
}

// True only when the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Empty when the file cannot be opened.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The message table is installed for the whole run so that Msg() gives the question texts compared
// below.
class HistoryEraserTest : public QObject {
    Q_OBJECT

    MessageTable m_messages;

private Q_SLOTS:
    void initTestCase() { InstallMessageTable(&m_messages); }
    void cleanupTestCase() { InstallMessageTable(nullptr); }

    // kinds is a bitmask; asking decides whether a question object is passed at all, answer is its
    // yes/no answer, and questions is how often it must be asked. The rows bear out the bits: 0x1
    // all, 0x2 typed addresses, 0x4 cache, 0x8 history, 0x10 cookies, 0x200 recent documents.
    void eraseOrderAndQuestions_data() {
        QTest::addColumn<int>("kinds");
        QTest::addColumn<bool>("asking");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("erased");
        QTest::addColumn<int>("questions");
        // All together with typed asks one question and runs the full sequence once, although
        // typed is also set on its own.
        QTest::newRow("all with typed: the sequence once, one question") << 0x3 << true << true << kFullSequence << 1;
        QTest::newRow("all refused: nothing") << 0x1 << true << false << QStringList() << 1;
        // Without a question object nothing is asked; 0x18 runs links, typed and store for
        // history, then cookies, and leaves the cache.
        QTest::newRow("history and cookies at close: no question, cache kept")
            << 0x18 << false << true << QStringList{"links", "typed", "store", "cookies"} << 0;
        // 0x214 sets three kinds, each asked about separately, and they run in the order cache,
        // cookies, recent documents.
        QTest::newRow("each kind asked in order") << 0x214 << true << true << QStringList{"cache", "cookies", "recent"} << 3;
        QTest::newRow("each kind refused") << 0x214 << true << false << QStringList() << 3;
        QTest::newRow("typed alone") << 0x2 << false << true << QStringList{"typed"} << 0;
        QTest::newRow("nothing") << 0 << true << true << QStringList() << 0;
        // 0x400 matches no kind and runs nothing.
        QTest::newRow("unknown bits are ignored") << 0x400 << false << true << QStringList() << 0;
    }
    void eraseOrderAndQuestions() {
        QFETCH(int, kinds);
        QFETCH(bool, asking);
        QFETCH(bool, answer);
        QFETCH(QStringList, erased);
        QFETCH(int, questions);
        Recorder recorder;
        HistoryEraser eraser(recorder.erasers());
        test::ScriptedQuestions asker(answer);
        // The asker is passed only when asking is set.
        eraser.Erase(asking ? &asker : nullptr, QStringLiteral("Erase?"), kinds);
        QCOMPARE(recorder.erased, erased);
        QCOMPARE(asker.asked.size(), questions);
        // Without a question text nothing is asked either.
        Recorder silent;
        HistoryEraser(silent.erasers()).Erase(&asker, QString(), kinds);
        // The count has not moved, so the second run asked nothing.
        QCOMPARE(asker.asked.size(), questions);
    }

    // The cache eraser throws a standard exception and the cookies eraser an int; both are dropped
    // and every other eraser of the full sequence still runs.
    void aFailingKindLetsTheNextRun() {
        Recorder recorder;
        TraceErasers erasers = recorder.erasers();
        erasers.cache = [] { throw std::runtime_error("cache in use"); };
        erasers.cookies = [] { throw 42; };
        HistoryEraser(erasers).Erase(nullptr, QString(), 0x1);
        QCOMPARE(recorder.erased,
                 (QStringList{"typed", "links", "typed", "store", "forms", "passwords", "run", "find", "recent"}));
    }

    // The part adds a Tools submenu, asks per command through the function it was given with the
    // window as owner, and at close erases the stored kinds without asking.
    void toolsCommandsAskTheirQuestion() {
        test::PageAreaHarness area;
        PageArea &pages = area.start();
        test::PartContext host(area.settings(), pages, &area.window());
        Recorder recorder;
        test::ScriptedQuestions questions(true);
        QWidget *owner = nullptr;
        // The function records the widget the part asks over and hands back the scripted
        // questions.
        HistoryEraserPart part(recorder.erasers(), [&](QWidget *asked) -> Questions & {
            owner = asked;
            return questions;
        });
        part.Created(host.context());
        QCOMPARE(host.menus().Entries(QStringLiteral("pmiTools")),
                 (QStringList{MenuTable::kSeparator, QStringLiteral("pmiTools_ClearHistory")}));
        // Kinds that nothing holds here have commands but no menu entries.
        QCOMPARE(host.menus().Entries(QStringLiteral("pmiTools_ClearHistory")),
                 (QStringList{"actTools_ClearHistory_All", MenuTable::kSeparator, "actTools_ClearHistory_URLinAddressBar",
                              "actTools_ClearHistory_CacheWithOutCookies", "actTools_ClearHistory_History",
                              "actTools_ClearHistory_OnlyCookies", "actTools_ClearHistory_AutoPass",
                              "actTools_ClearHistory_RecentDoc"}));
        // Clears both logs before each command, so every check sees only that command's questions
        // and erasures.
        const auto run = [&](const char *command) {
            recorder.erased.clear();
            questions.asked.clear();
            host.commands().Find(QLatin1String(command))->trigger();
        };
        run("actTools_ClearHistory_OnlyCookies");
        QCOMPARE(questions.asked, QStringList{Msg("CKR_ClearCookies")});
        QCOMPARE(recorder.erased, QStringList{"cookies"});
        QCOMPARE(owner, &area.window());
        // Erasing typed addresses from the menu asks nothing.
        run("actTools_ClearHistory_URLinAddressBar");
        QVERIFY(questions.asked.isEmpty());
        QCOMPARE(recorder.erased, QStringList{"typed"});
        run("actTools_ClearHistory_All");
        QCOMPARE(questions.asked, QStringList{Msg("CKR_ClearAllHistory")});
        QCOMPARE(recorder.erased, kFullSequence);
        // From here every question is refused, so the kinds asked about are not erased.
        questions.yesNoAnswer = false;
        run("actTools_ClearHistory_History");
        QCOMPARE(questions.asked, QStringList{Msg("CKR_ClearUrlHistory")});
        QVERIFY(recorder.erased.isEmpty());
        run("actTools_ClearHistory_CacheWithOutCookies");
        QCOMPARE(questions.asked, QStringList{Msg("CKR_ClearCacheFile")});
        QVERIFY(recorder.erased.isEmpty());

        // At close: the chosen kinds, without a question.
        area.settings().SetClose_ClearHistory_Mode(0x18);
        questions.asked.clear();
        // Close reads the mode from the settings: 0x18 erases history, then cookies, and asks
        // nothing, as in the data row.
        part.Close(host.context());
        QCOMPARE(recorder.erased, (QStringList{"links", "typed", "store", "cookies"}));
        QVERIFY(questions.asked.isEmpty());
    }

    // stored is the close-time bitmask, ticked lists the boxes shown ticked, and enabled those
    // that can be changed; with All ticked only All stays enabled. For 0xA2 only typed addresses
    // has a box; its other bits must survive Confirm.
    void optionsPage_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QStringList>("enabled");
        const QStringList every{"All",      "URLinAddressBar", "CacheWithOutCookies", "History", "OnlyCookies",
                                "AutoPass", "RecentDoc"};
        QTest::newRow("nothing") << 0 << QStringList() << every;
        QTest::newRow("all and recent documents") << 0x201 << QStringList{"All", "RecentDoc"} << QStringList{"All"};
        QTest::newRow("history and cookies") << 0x18 << QStringList{"History", "OnlyCookies"} << every;
        // The kinds without a row keep their bits.
        QTest::newRow("form entries and run history kept") << 0xA2 << QStringList{"URLinAddressBar"} << every;
    }
    void optionsPage() {
        QFETCH(int, stored);
        QFETCH(QStringList, ticked);
        QFETCH(QStringList, enabled);
        test::TempHive hive;
        TkrSettings &settings = hive.settings();
        settings.SetClose_ClearHistory_Mode(stored);
        Recorder recorder;
        test::ScriptedQuestions questions(true);
        QWidget *owner = nullptr;
        HistoryEraserPart part(recorder.erasers(), [&](QWidget *asked) -> Questions & {
            owner = asked;
            return questions;
        });
        OptionsServices services;
        services.extraPages.append([&](TFrmOptions &dialog) { return part.MakeOptionsPage(dialog, settings); });
        TFrmOptions dialog(settings, services);
        // The History page can be selected and comes right after the Download page.
        QVERIFY(dialog.SelectPage(QStringLiteral("tvNode_History")));
        QCOMPARE(dialog.ShownPageIdentifiers().indexOf(QStringLiteral("tvNode_History")),
                 dialog.ShownPageIdentifiers().indexOf(QStringLiteral("tvNode_Download")) + 1);
        // Seven boxes named cbClearHistory_<kind>; the kind is the rest of the name, e.g.
        // cbClearHistory_RecentDoc gives RecentDoc.
        const QList<QCheckBox *> boxes = dialog.findChildren<QCheckBox *>(QRegularExpression(QStringLiteral("^cbClearHistory_")));
        QCOMPARE(boxes.size(), 7);
        for (QCheckBox *box : boxes) {
            const QString kind = box->objectName().mid(int(qstrlen("cbClearHistory_")));
            QVERIFY2(!box->text().isEmpty(), qPrintable(kind));
            QCOMPARE(box->isChecked(), ticked.contains(kind));
            QCOMPARE(box->isEnabled(), enabled.contains(kind));
        }
        // Confirming without changes writes back exactly the stored bitmask, bits without boxes
        // included.
        dialog.Confirm();
        QCOMPARE(settings.Close_ClearHistory_Mode(), stored);
    }

    // Starts with cookies (0x10) stored. Ticking All ticks and locks the typed box and ticks
    // cookies; unticking it clears both and frees typed, so the stored cookies bit goes too, and
    // ticking typed alone leaves 0x2 after Confirm.
    void optionsPageRules() {
        test::TempHive hive;
        TkrSettings &settings = hive.settings();
        settings.SetClose_ClearHistory_Mode(0x10);
        Recorder recorder;
        test::ScriptedQuestions questions(true);
        QWidget *owner = nullptr;
        HistoryEraserPart part(recorder.erasers(), [&](QWidget *asked) -> Questions & {
            owner = asked;
            return questions;
        });
        OptionsServices services;
        services.extraPages.append([&](TFrmOptions &dialog) { return part.MakeOptionsPage(dialog, settings); });
        TFrmOptions dialog(settings, services);
        auto *all = dialog.findChild<QCheckBox *>(QStringLiteral("cbClearHistory_All"));
        auto *cookies = dialog.findChild<QCheckBox *>(QStringLiteral("cbClearHistory_OnlyCookies"));
        auto *typed = dialog.findChild<QCheckBox *>(QStringLiteral("cbClearHistory_URLinAddressBar"));
        all->click();
        QVERIFY(typed->isChecked() && !typed->isEnabled() && cookies->isChecked());
        all->click();
        QVERIFY(!typed->isChecked() && typed->isEnabled() && !cookies->isChecked());
        typed->click();

        // A button erases its kind at once, asking over the dialog.
        dialog.findChild<QPushButton *>(QStringLiteral("btnClearHistory_CacheWithOutCookies"))->click();
        // The cache button erases only the cache, asking its question with the options dialog as
        // owner.
        QCOMPARE(recorder.erased, QStringList{"cache"});
        QCOMPARE(questions.asked, QStringList{Msg("CKR_ClearCacheFile")});
        QCOMPARE(owner, &dialog);
        dialog.Confirm();
        QCOMPARE(settings.Close_ClearHistory_Mode(), 0x2);
    }

    // ForgetProgram returns false here only for the damaged file.
    void recentlyUsedKeepsOtherProgramsEntries() {
        test::TempHive hive;
        const QString path = hive.filePath(QStringLiteral("recently-used.xbel"));
        // Three entries: one only the program used, one it shares with gedit under the lower-case
        // name, and one only gedit used.
        QVERIFY(writeFile(path, xbel(xbelEntry("file:///tmp/ours.html", {"Ondrel"}) +
                                     xbelEntry("file:///tmp/shared.html", {"gedit", "ondrel"}) +
                                     xbelEntry("file:///tmp/theirs.txt", {"gedit"}))));
        QVERIFY(RecentlyUsed::ForgetProgram(path, QStringLiteral("Ondrel")));
        const QByteArray after = readFile(path);
        QVERIFY(!after.contains("ours.html"));
        QVERIFY(after.contains("shared.html"));
        QVERIFY(after.contains("theirs.txt"));
        // The program's application entries are gone in either letter case, while both gedit
        // entries stay.
        QVERIFY(!after.contains("name=\"ondrel\"") && !after.contains("name=\"Ondrel\""));
        QCOMPARE(after.count("name=\"gedit\""), 2);

        // Nothing of the program's: the file stays as it was, byte for byte.
        const QByteArray untouched = xbel(xbelEntry("file:///tmp/theirs.txt", {"gedit"}));
        QVERIFY(writeFile(path, untouched));
        QVERIFY(RecentlyUsed::ForgetProgram(path, QStringLiteral("Ondrel")));
        QCOMPARE(readFile(path), untouched);
        // A damaged file is left alone; a missing one is nothing to forget.
        const QByteArray damaged = "<xbel><bookmark href=\"file:///tmp/x\"";
        QVERIFY(writeFile(path, damaged));
        // The damaged file makes ForgetProgram return false and is left byte for byte.
        QVERIFY(!RecentlyUsed::ForgetProgram(path, QStringLiteral("Ondrel")));
        QCOMPARE(readFile(path), damaged);
        // A file that does not exist counts as success.
        QVERIFY(RecentlyUsed::ForgetProgram(hive.filePath(QStringLiteral("none.xbel")), QStringLiteral("Ondrel")));
    }

    // The program's own stores: the typed addresses with the address bar's list, the history
    // store, the finished downloads, the remembered site permissions.
    void programStoresAreErased() {
        // An address box on the same settings shows the typed list, so its count shows the list
        // was emptied for it too.
        test::PageAreaHarness area;
        PageArea &pages = area.start();
        TkrSettings &settings = area.settings();
        settings.AddTypedURL(QStringLiteral("http://typed.test/"));
        TkrURLBox box(settings, pages);
        QCOMPARE(box.count(), 1);
        HistoryStore history(area.filePath(QStringLiteral("history.sqlite")));
        history.RecordVisit(QStringLiteral("http://visited.test/"), QStringLiteral("Visited"));
        QCOMPARE(history.Count(), 1);
        settings.SetSitePermission(QStringLiteral("http://site.test"), QStringLiteral("geolocation"), true);
        DownloadStore store(area.filePath(QStringLiteral("downloads.sqlite")));
        DownloadList downloads(&store);
        // Desktop erasers over these stores with no engine, so only the program's own stores are
        // touched.
        const HistoryEraser eraser(DesktopTraceErasers(settings, nullptr, &history, &downloads, QString()));

        // Erasing typed addresses empties the settings list and the box but leaves the history
        // store.
        eraser.Erase(nullptr, QString(), TraceKind::TypedAddresses);
        QVERIFY(settings.TypedURLs().isEmpty());
        QCOMPARE(box.count(), 0);
        QCOMPARE(history.Count(), 1);
        // The Passwords kind also forgets the remembered site permission.
        eraser.Erase(nullptr, QString(), TraceKind::Passwords);
        QVERIFY(!settings.SitePermission(QStringLiteral("http://site.test"), QStringLiteral("geolocation")));
        // The History kind empties the history store.
        eraser.Erase(nullptr, QString(), TraceKind::History);
        QCOMPARE(history.Count(), 0);
    }

    // The engine's cookies and cache go apart: a served page sets a cookie and loads a script
    // that the cache keeps for an hour.
    void cookiesAndCacheAreErasedApart() {
        // /set and /check are never stored by the cache, so only /cached.js can be kept, for an
        // hour, and a second request for it shows the cache was cleared; /set gives a cookie that
        // lasts an hour.
        test::TestHttpServer server;
        QVERIFY(server.listen());
        const auto page = [](const char *title) {
            return QByteArray("<html><head><title>") + title + "</title><script src=\"/cached.js\"></script></head></html>";
        };
        const QList<QPair<QByteArray, QByteArray>> noStore{{"Cache-Control", "no-store"}};
        server.setResponse(
            QStringLiteral("/set"),
            {200, "text/html", page("set"), 0, {{"Set-Cookie", "kept=1; Max-Age=3600"}, {"Cache-Control", "no-store"}}});
        server.setResponse(QStringLiteral("/check"), {200, "text/html", page("check"), 0, noStore});
        server.setResponse(QStringLiteral("/probe"), {200, "text/html", "<title>probe</title>", 0, noStore});
        server.setResponse(QStringLiteral("/cached.js"),
                           {200, "text/javascript", "var cached = 1;", 0, {{"Cache-Control", "max-age=3600"}}});
        test::PageAreaHarness area;
        PageArea &pages = area.start();
        const HistoryEraser eraser(DesktopTraceErasers(area.settings(), &test::sharedEngine(), nullptr, nullptr, QString()));
        // Opens the address in a new page; true once the page shows the title.
        const auto loads = [&](const QString &target, const QString &title, int timeoutMs = 60000) {
            // Query strings make each load its own address, e.g. /check?1 and /check?2.
            TkrWebBrowser *opened = pages.OpenPage(server.url(target).toString(), true, LoadKind::Navigate, false);
            return opened && test::waitUntil([&] { return opened->LastTitle() == title; }, timeoutMs);
        };
        // The cookie header of the last /check request the server logged: empty when it had none,
        // '(no check)' when there was no such request.
        const auto cookieOfLastCheck = [&server] {
            QByteArray cookie = "(no check)";
            for (const test::LoggedRequest &request : server.requests())
                if (request.path == QLatin1String("/check")) cookie = request.headers.value("cookie");
            return cookie;
        };

        QVERIFY(loads(QStringLiteral("/set"), QStringLiteral("set")));
        QVERIFY(loads(QStringLiteral("/check?1"), QStringLiteral("check")));
        // After /set the cookie goes out with /check, and the script was fetched once for both
        // pages.
        QCOMPARE(cookieOfLastCheck(), QByteArray("kept=1"));
        QCOMPARE(server.requestCount(QStringLiteral("/cached.js")), 1);

        // Erasing cookies drops the cookie but keeps the cached script.
        eraser.Erase(nullptr, QString(), TraceKind::Cookies);
        QVERIFY(loads(QStringLiteral("/check?2"), QStringLiteral("check")));
        QCOMPARE(cookieOfLastCheck(), QByteArray());
        QCOMPARE(server.requestCount(QStringLiteral("/cached.js")), 1);  // still from the cache

        // The cookie is set again before the cache is cleared, so the check below can show the
        // cache erase leaves cookies alone.
        QVERIFY(loads(QStringLiteral("/set?again"), QStringLiteral("set")));
        eraser.Erase(nullptr, QString(), TraceKind::Cache);
        // The engine renews its network service after clearing, and a load started meanwhile can
        // stall; the page starts it again: the first page after clearing loads.
        QVERIFY(loads(QStringLiteral("/probe"), QStringLiteral("probe")));
        // The engine clears in the background and says nothing when done: a page loaded after
        // that fetches the script again.
        const QDeadlineTimer clearing(30000);
        // Loads /check?3, /check?4 and so on until the script has been fetched a second time or 30
        // s have passed.
        for (int check = 3; server.requestCount(QStringLiteral("/cached.js")) == 1 && !clearing.hasExpired(); ++check)
            QVERIFY(loads(QStringLiteral("/check?%1").arg(check), QStringLiteral("check")));
        // The cookie is kept and the script fetched again: the cache erase took only the cache.
        QCOMPARE(cookieOfLastCheck(), QByteArray("kept=1"));
        QCOMPARE(server.requestCount(QStringLiteral("/cached.js")), 2);  // fetched again

        // The window closes with 0x18: history and cookies go without a question, the cache stays.
        HistoryStore history(area.filePath(QStringLiteral("history.sqlite")));
        QVERIFY(history.RecordVisit(server.url(QStringLiteral("/check?3")).toString(), QStringLiteral("check")));
        // Any question would be refused, so an empty asked list shows none was put.
        test::ScriptedQuestions questions(false);
        HistoryEraserPart part(DesktopTraceErasers(area.settings(), &test::sharedEngine(), &history, nullptr, QString()),
                               [&](QWidget *) -> Questions & { return questions; });
        test::PartContext host(area.settings(), pages, &area.window());
        part.Created(host.context());
        // Mode 0x18 erases history and cookies at close.
        area.settings().SetClose_ClearHistory_Mode(0x18);
        part.Close(host.context());
        QVERIFY(questions.asked.isEmpty());
        // The recorded visit is gone; below, the cookie is no longer sent while the script still
        // comes from the cache.
        QCOMPARE(history.Count(), 0);
        QVERIFY(loads(QStringLiteral("/check?4"), QStringLiteral("check")));
        QCOMPARE(cookieOfLastCheck(), QByteArray());
        QCOMPARE(server.requestCount(QStringLiteral("/cached.js")), 2);  // still from the cache
    }
};

ONDREL_TEST_MAIN(HistoryEraserTest)
#include "tst_history_eraser.moc"
