// Add-ons: the metadata reader, the listing of the add-on folders, the options page that enables
// them, and enabled add-ons changing served pages on the real engine while disabled ones do not.

#include "support/MainWindowFixture.h"
#include "support/PageScripts.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include "app/MainWindow.h"
#include "host/EngineProfile.h"
#include "host/ZTWebBrowser.h"
#include "options/OptionsDialog.h"
#include "pages/PageArea.h"
#include "platform/RegistryHive.h"
#include "plugins/AddOns.h"
#include "plugins/AddOnsPart.h"
#include "settings/TkrSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace ondrel;
using ondrel::test::pageScript;
using ondrel::test::TestHttpServer;

namespace {

// Two fixed class identifiers in upper-case braced form. The options-page test finds its rows by
// these exact strings, and it stores kIdB in lower case to check that a stored identifier still
// ticks the matching row whatever its letter case.
const char kIdA[] = "{11111111-2222-3333-4444-555555555555}";
const char kIdB[] = "{66666666-7777-8888-9999-AAAAAAAAAAAA}";

// Builds an add-on file with a metadata block (name, id, one match pattern, run-at document-end)
// followed by one line of code. That line sets the given attribute to 'ran' on the root element,
// so a served page shows through that attribute whether this add-on ran. The default pattern
// covers every scheme, host and path.
QByteArray addOn(const char *name, const char *id, const char *attribute, const char *match = "*://*/*") {
    return QByteArray("// ==Add-on==\n// @name ") + name + "\n// @id " + id + "\n// @match " + match +
           "\n// @run-at document-end\n// ==/Add-on==\ndocument.documentElement.setAttribute('" + attribute + "', 'ran');\n";
}

// Missing parent folders are created first, because opening a QFile for writing does not create
// folders. On failure QVERIFY returns only from this helper, but the failure is still recorded
// against the running test.
void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

// Tests the add-on metadata reader, the listing that merges add-on folders, and the options page
// whose ticks decide which add-ons the engine runs on served pages.
class AddOnsTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    // The per-user add-on folder. initTestCase fills it once, and both the listing test and the
    // options page read from it.
    QString userFolder() const {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ondrel/Add-ons");
    }

private Q_SLOTS:
    // The server must be listening before any url() is taken from it. Of the four files written,
    // two add-ons match every site, one matches only example.org (which the local server never
    // serves), and one has no metadata block, so the listing is expected to skip it.
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/page"), "<title>page</title><body>page</body>");
        writeFile(userFolder() + QStringLiteral("/a.js"), addOn("Alpha", kIdA, "data-a"));
        writeFile(userFolder() + QStringLiteral("/b.js"), addOn("Beta", kIdB, "data-b"));
        writeFile(userFolder() + QStringLiteral("/elsewhere.js"),
                  addOn("Elsewhere", "{00000000-0000-0000-0000-0000000000EE}", "data-e", "*://example.org/*"));
        writeFile(userFolder() + QStringLiteral("/not-an-add-on.js"), "document.title = 'plain';");
    }

    // The runAt column is the enum as an int. Going by the rows, document-start gives 0,
    // document-idle gives 2, and a missing or unknown run-at gives 1. Rows marked invalid leave
    // the other columns unused, because metadata() returns early.
    void metadata_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("matches");
        QTest::addColumn<int>("runAt");
        // The extra spaces around the key and around "Full one " are expected to be trimmed.
        QTest::newRow("full") << "// ==Add-on==\n//  @name  Full one \n// @match https://*.example.org/*\n"
                                 "// @run-at document-start\n// ==/Add-on==\ncode();"
                              << true << "Full one" << QStringList{QStringLiteral("https://*.example.org/*")} << 0;
        QTest::newRow("defaults") << "// ==Add-on==\n// @name Plain\n// ==/Add-on==" << true << "Plain"
                                  << QStringList{QStringLiteral("*://*/*")} << 1;
        QTest::newRow("bad patterns left out")
            << "// ==Add-on==\n// @name P\n// @match javascript:*\n// @match *://ex*ample.org/\n// @match <all_urls>\n"
               "// @match http://*\n// @run-at sometime\n// ==/Add-on=="
            << true << "P" << QStringList{QStringLiteral("<all_urls>")} << 1;
        QTest::newRow("idle") << "// ==Add-on==\n// @name I\n// @run-at document-idle\n// ==/Add-on==" << true << "I"
                              << QStringList{QStringLiteral("*://*/*")} << 2;
        // A block without a name, a block that never closes, and text with no block all give no
        // add-on.
        QTest::newRow("no name") << "// ==Add-on==\n// @match *://*/*\n// ==/Add-on==" << false << "" << QStringList() << 0;
        QTest::newRow("unclosed") << "// ==Add-on==\n// @name U\n" << false << "" << QStringList() << 0;
        QTest::newRow("no block") << "// @name X\ncode();" << false << "" << QStringList() << 0;
        // The first @match line holds a bare carriage return followed by "// @run-at
        // document-start". The expected result is only the a.example pattern with runAt 1, so that
        // whole line is dropped instead of being split into a pattern and a run-at.
        QTest::newRow("a carriage return inside a pattern")
            << "// ==Add-on==\n// @name R\n// @match *://*/*\r// @run-at document-start\n// @match https://a.example/*\n"
               "// ==/Add-on=="
            << true << "R" << QStringList{QStringLiteral("https://a.example/*")} << 1;
        // \x01 and \x7f are expected to be removed without a trace. The name "A\x01\x7f B"
        // therefore becomes "A B", keeping the single real space.
        QTest::newRow("control characters") << "// ==Add-on==\n// @name A\x01\x7f B\n// ==/Add-on==" << true << "A B"
                                            << QStringList{QStringLiteral("*://*/*")} << 1;
    }
    void metadata() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, name);
        QFETCH(QStringList, matches);
        QFETCH(int, runAt);
        // The file path is passed through unchanged, and the full text is expected back as the
        // source.
        const std::optional<TkrAddonInfo> info = ParseAddOn(text, QStringLiteral("/x/file.js"));
        QCOMPARE(info.has_value(), valid);
        if (!info) return;
        QCOMPARE(info->name, name);
        QCOMPARE(info->matches, matches);
        QCOMPARE(int(info->runAt), runAt);
        QCOMPARE(info->file, QStringLiteral("/x/file.js"));
        QCOMPARE(info->source, text);
    }

    // The lambda wraps one id line in a minimal block named N, so only the id line and the file
    // name vary between calls.
    void classIdentifiers() {
        const auto parse = [](const QString &idLine, const QString &file) {
            return ParseAddOn(QStringLiteral("// ==Add-on==\n// @name N\n") + idLine + QStringLiteral("\n// ==/Add-on=="), file)
                ->classId;
        };
        // A valid braced id is kept but upper-cased.
        QCOMPARE(parse(QStringLiteral("// @id {6f1c2a4e-8b3d-4e5f-9a7c-1d2e3f4a5b6c}"), QStringLiteral("a.js")),
                 QStringLiteral("{6F1C2A4E-8B3D-4E5F-9A7C-1D2E3F4A5B6C}"));
        // Without one (or with one that is none) it is the same for the same file name, wherever it lies.
        const QString derived = parse(QString(), QStringLiteral("/one/Links.js"));
        // The derived identifier has the braced-GUID shape: 36 characters plus two braces make 38.
        QVERIFY(derived.startsWith(u'{') && derived.size() == 38);
        // An id that is no GUID counts as none. A different folder and the lower-case "links.js"
        // yield the same value as "/one/Links.js", so the derivation ignores both the folder and
        // the letter case of the name.
        QCOMPARE(parse(QStringLiteral("// @id not-a-guid"), QStringLiteral("/two/links.js")), derived);
        // A different file name must give a different identifier.
        QVERIFY(parse(QString(), QStringLiteral("/one/other.js")) != derived);
    }

    // The folders are given in this order: shipped, then the user folder, then a folder that does
    // not exist. The missing folder is expected to add nothing and cause no failure.
    void listingMergesFolders() {
        QTemporaryDir shipped;
        writeFile(shipped.filePath(QStringLiteral("a.js")), addOn("Shipped alpha", kIdA, "x"));
        writeFile(shipped.filePath(QStringLiteral("z.js")), addOn("Zulu", "{00000000-0000-0000-0000-00000000000F}", "x"));
        // Shipped a.js carries kIdA, the same class as the user's a.js. So "Shipped alpha" must
        // not appear in the list, while the shipped z.js, whose class is unique, stays.
        const QList<TkrAddonInfo> listed = ListAddOns({shipped.path(), userFolder(), shipped.filePath(QStringLiteral("none"))});
        QStringList names;
        for (const TkrAddonInfo &info : listed) names << info.name;
        // The user's add-on of the same class replaces the shipped one; files without a block are no add-ons.
        QCOMPARE(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Elsewhere"),
                                     QStringLiteral("Zulu")}));
    }

    // Runs the whole path: stored settings decide the ticks, the dialog saves the new ticks, and
    // the engine runs only the enabled add-ons on a page served by the local server.
    void optionsPageEnablesAndPagesRunThem() {
        QTemporaryDir dir;
        RegistryHive hive(dir.filePath(QStringLiteral("registry.sqlite")));
        TkrSettings settings(hive);
        settings.SetAskDefaultBrowserMode(2);
        // Enables Beta under its lower-case id before the dialog opens. The Checked tick expected
        // for kIdB shows the page compares ids without regard to case.
        settings.SaveEnabledAddOns({{QString::fromLatin1(kIdB).toLower(), QStringLiteral("Beta")}});
        {
            // The dialog lives in its own scope, so it is gone before the saved list is read.
            // Clicking OK is what writes the ticks back to the settings.
            TFrmOptions dialog(settings);
            QVERIFY(dialog.SelectPage(QStringLiteral("tvNode_ManageAddons")));
            auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("lvMgrAddons_BHO"));
            QVERIFY(list);
            // In this list, column 0 holds the tick, column 1 the file path and column 2 the class
            // identifier.
            QMap<QString, Qt::CheckState> ticks;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                ticks.insert(list->topLevelItem(i)->text(2), list->topLevelItem(i)->checkState(0));
            QCOMPARE(ticks.value(QLatin1String(kIdB)), Qt::Checked);
            QCOMPARE(ticks.value(QLatin1String(kIdA)), Qt::Unchecked);
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                QTreeWidgetItem *row = list->topLevelItem(i);
                // Ticks Alpha and the example.org-only add-on, and unticks Beta. This checks that
                // an enabled add-on whose patterns miss the page still does not run.
                if (row->text(2) == QLatin1String(kIdA) ||
                    row->text(2) == QLatin1String("{00000000-0000-0000-0000-0000000000EE}"))
                    row->setCheckState(0, Qt::Checked);
                if (row->text(2) == QLatin1String(kIdB)) {
                    QCOMPARE(row->text(1), userFolder() + QStringLiteral("/b.js"));
                    row->setCheckState(0, Qt::Unchecked);
                }
            }
            dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        }
        // Sorted because the test does not rely on the order in which the dialog saves. The ids
        // come back in the upper-case form shown in the list.
        QStringList enabled = settings.EnabledAddOns();
        enabled.sort();
        QCOMPARE(enabled, (QStringList{QStringLiteral("{00000000-0000-0000-0000-0000000000EE}"), QLatin1String(kIdA)}));

        // The engine profile and the add-ons part are built before the window, and the window is
        // handed both. The part therefore feeds the enabled add-ons to the same engine that loads
        // the page.
        EngineProfile engine;
        AddOnsPart addOns(engine);
        test::ScriptedQuestions questions{true};
        auto window = test::StartMainWindow(settings, questions,
                                            {.commandLine = test::CommandLineOpening({m_server.url(QStringLiteral("/page"))}),
                                             .parts = {&addOns},
                                             .engine = &engine});
        QVERIFY(window->startUpDone());
        QVERIFY(test::WaitPagesIdle(*window));
        TkrWebBrowser *page = window->pages().ActivePageBrowser();
        // The script reads the three marker attributes and joins them with commas. An attribute
        // that was never set is null, which join writes as empty, so "ran,," means only data-a was
        // set.
        const QString marks = QStringLiteral(
            "['data-a', 'data-b', 'data-e'].map(function(n) {"
            " return document.documentElement.getAttribute(n); }).join(',')");
        // The enabled add-on ran, the disabled one did not, nor the one for another site.
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(page, marks).toString(), QStringLiteral("ran,,"), 30000);

        // Unticking every row leaves no add-on for new pages.
        {
            // This time the list is used without selecting its page first. Confirm() applies the
            // ticks just as the OK button did.
            TFrmOptions dialog(settings);
            auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("lvMgrAddons_BHO"));
            for (int i = 0; i < list->topLevelItemCount(); ++i) list->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
            dialog.Confirm();
        }
        QVERIFY(settings.EnabledAddOns().isEmpty());
        // With the enabled list now empty, the page opened here must get no add-on. The first
        // page, loaded earlier, is left as it was.
        window->pages().OpenPage(m_server.url(QStringLiteral("/page")).toString(), true, LoadKind::Navigate, false);
        QVERIFY(test::WaitPagesIdle(*window));
        QTRY_COMPARE(window->pages().PageCount(), 2);
        TkrWebBrowser *second = window->pages().BrowserAt(1);
        // Waiting for the title "page" makes sure the second page has loaded before its markers
        // are read. Otherwise ",," could simply mean "not loaded yet".
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(second, QStringLiteral("document.title")).toString(), QStringLiteral("page"), 30000);
        QCOMPARE(pageScript(second, marks).toString(), QStringLiteral(",,"));
        window.reset();
    }
};

// The test environment is set up before anything else. Qt reads AA_ShareOpenGLContexts only when
// it is set before the application object exists, which is why it comes before QApplication, while
// AA_Use96Dpi is set afterwards on the running application.
int main(int argc, char **argv) {
    ondrel::test::TestEnvironment environment;
    EngineProfile::RegisterSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    AddOnsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_addons.moc"
