// The update check: the information file read and versions compared as numbers; the check on
// its thread against the test's loopback server, through the Help menu's command (forced) and
// the start's schedule; the result counted as done and the update dialog showing the served page.

#include "i18n/Messages.h"
#include "update/AutoUpdateDialog.h"
#include "update/UpdatePart.h"
#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "host/ZTWebBrowser.h"
#include "support/PageAreaHarness.h"
#include "support/PartContext.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTcpServer>
#include <QTimer>

#include <optional>

using namespace ondrel;

// Lets TUpdateInfo travel through signals between threads once initTestCase has registered it.
Q_DECLARE_METATYPE(ondrel::TUpdateInfo)

class UpdateCheckTest : public QObject {
    Q_OBJECT

    test::TestHttpServer m_server;
    MessageTable m_messages;
    // Rebuilt by init() and torn down by cleanup() in reverse order, so each test starts with a
    // fresh window, parts and update part; tests may also reset them early.
    std::optional<test::PageAreaHarness> m_area;
    std::optional<test::PartContext> m_parts;
    std::optional<UpdatePart> m_update;
    // What the dialog showed while it ran: the page it finished loading and its texts.
    struct Shown {
        QString page;
        QString caption, title, button;
    };
    QList<Shown> m_shown;
    // Set by a test that needs the dialog to stay open after its page was recorded.
    bool m_keepOpen = false;

    void serveInformation(const QByteArray &file) {
        // Every check fetches this path; the response keeps the default status 200.
        m_server.setResponse(QStringLiteral("/update/update.txt"), {.contentType = "text/plain", .body = file});
    }
    // Runs a check and waits for its thread to end.
    bool check(bool forced) {
        // The spy exists before the check starts, so a check that ends quickly is not missed;
        // either path then waits up to 30 seconds.
        QSignalSpy ended(&m_update->downloads(), &UpdateDownloads::checkEnded);
        // The forced check goes through the registered Help command, as a user's menu choice
        // would.
        if (forced) m_parts->commands().Find(QStringLiteral("actHelp_Update"))->trigger();
        else m_update->startUpdateDownload(m_area->settings().UpdateCheckAddress(7), false);
        return ended.wait(30000);
    }

private Q_SLOTS:
    void initTestCase() {
        qRegisterMetaType<TUpdateInfo>();
        // One server serves all tests; init() only clears its log, so responses set by one test
        // stay for the next unless replaced.
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/noupdate.html"), "<title>No update</title><h1>You have the newest Ondrel</h1>");
        m_server.setPage(QStringLiteral("/whatsnew.html"), "<title>What is new</title><h1>Ondrel 3.0.10 is here</h1>");
        InstallMessageTable(&m_messages);
    }
    void cleanupTestCase() { InstallMessageTable(nullptr); }

    void init() {
        m_shown.clear();
        m_keepOpen = false;
        m_server.clearLog();
        m_area.emplace();
        // url("/") ends in a slash; chopping it leaves the scheme, host and port as the vendor
        // server's base.
        m_area->settings().SetVendorUpdateServer(m_server.url(QStringLiteral("/")).toString().chopped(1));
        PageArea &pages = m_area->make();
        m_parts.emplace(m_area->settings(), pages, &m_area->window());
        m_update.emplace();
        // The part is created against the fresh context before the window shows.
        m_update->Created(m_parts->context());
        m_area->show();
        // What the dialog shows is recorded once its page has loaded, then it closes.
        connect(&*m_update, &UpdatePart::dialogShown, this, [this](TFrmAutoUpdate *dialog) {
            // Each new dialog gets its own hook; subframes and about:blank are skipped so only the
            // served top-level page counts.
            dialog->browser()->OnDocumentComplete = [this, dialog](TZTBaseWB *, bool topLevel, const QString &url) {
                if (!topLevel || url == QLatin1String("about:blank")) return;
                m_shown.append({url, dialog->windowTitle(), dialog->findChild<QLabel *>(QStringLiteral("lblWhatsNew"))->text(),
                                dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->text()});
                // ONDREL_UPDATE_SHOT=FILE keeps a picture of the dialog once its page is drawn.
                const QString shot = qEnvironmentVariable("ONDREL_UPDATE_SHOT");
                if (m_keepOpen) return;
                // Without ONDREL_UPDATE_SHOT the dialog closes at once; with it, it stays 2
                // seconds for the picture first.
                if (shot.isEmpty()) return dialog->reject();
                QTimer::singleShot(2000, dialog, [dialog, shot] {
                    dialog->grab().save(shot);
                    dialog->reject();
                });
            };
        });
    }
    void cleanup() {
        // Reverse of creation: the update part goes before the parts and the page area it was
        // created with.
        m_update.reset();
        m_parts.reset();
        m_area.reset();
    }

    void versionsCompareAsNumbers_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        // As text "10" sorts before "5"; as numbers 10 is after 5.
        QTest::newRow("10 after 5") << "3.0.10"
                                    << "3.0.5" << 1;
        QTest::newRow("minor") << "3.1"
                               << "3.0.5" << 1;
        QTest::newRow("same") << "3.0.5"
                              << "3.0.5" << 0;
        QTest::newRow("missing part is 0") << "3.0.5.0"
                                           << "3.0.5" << 0;
        QTest::newRow("older") << "3.0.4"
                               << "3.0.5" << -1;
        QTest::newRow("two digits") << "10.0"
                                    << "9.9" << 1;
        QTest::newRow("leading zeros") << "3.0.007"
                                       << "3.0.7" << 0;
        // A part with more digits than any integer type holds still compares as larger.
        QTest::newRow("longer than any integer") << "3.0.123456789012345678901234567890"
                                                 << "3.0.5" << 1;
        QTest::newRow("suffix after the number") << "3.0.5b"
                                                 << "3.0.5" << 1;
        QTest::newRow("not a version") << "soon"
                                       << "3.0.5" << -1;
    }
    void versionsCompareAsNumbers() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(CompareVersions(a, b), order);
        // Both orders are checked, so the function must give opposite signs for swapped arguments.
        QCOMPARE(CompareVersions(b, a), -order);
    }

    void readsTheInformationFile_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("whatsNew");
        QTest::newRow("same version, no-update page")
            << QByteArray("[update]\nVersion=3.0.5\nNoUpdateURL=https://u.test/no\n") << true << false << QString();
        // Section and key names in other case, CRLF line ends and blanks around "=" are still
        // read.
        QTest::newRow("newer, what's new") << QByteArray("[Update]\r\nversion = 3.0.10\r\nWhatsNewURL=https://u.test/new\r\n")
                                           << true << true << QStringLiteral("https://u.test/new");
        QTest::newRow("no version is this one")
            << QByteArray("[update]\nDownloadURL=https://u.test/ondrel.deb\n") << true << false << QString();
        // A newer version alone does not make the file valid when it holds only a search bar
        // address.
        QTest::newRow("only the search bar address")
            << QByteArray("[update]\nVersion=3.1\nSearchBarURL=https://u.test/bar\n") << false << true << QString();
        // javascript and file addresses leave the file invalid, and whatsNewUrl stays empty.
        QTest::newRow("addresses that are not web addresses")
            << QByteArray("[update]\nVersion=4\nWhatsNewURL=javascript:alert(1)\nNoUpdateURL=file:///etc/passwd\n") << false
            << true << QString();
        QTest::newRow("another section") << QByteArray("[other]\nNoUpdateURL=https://u.test/no\n") << false << false << QString();
        // Ten bytes given with their length, since the data holds zero bytes that would cut a
        // plain string short.
        QTest::newRow("not a profile file") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << false << false << QString();
    }
    void readsTheInformationFile() {
        QFETCH(QByteArray, file);
        QFETCH(bool, valid);
        QFETCH(bool, newer);
        QFETCH(QString, whatsNew);
        const TUpdateInfo info = ReadUpdateInfo(file);
        QCOMPARE(info.valid, valid);
        QCOMPARE(info.newer, newer);
        QCOMPARE(info.whatsNewUrl, whatsNew);
    }

    void onlySafeAddressesAreFetched_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("https") << "https://update.ondrel.net/update/update.txt" << true;
        QTest::newRow("http elsewhere") << "http://update.ondrel.net/update/update.txt" << false;
        // Plain http passes only for loopback hosts, which is why the test's own http server can
        // be used.
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/update/update.txt" << true;
        QTest::newRow("http localhost") << "http://localhost/update.txt" << true;
        QTest::newRow("IPv6 loopback") << "http://[::1]/update.txt" << true;
        // A name that starts like a loopback address but belongs to another domain is refused.
        QTest::newRow("loopback-looking name") << "http://127.0.0.1.example.net/update.txt" << false;
        QTest::newRow("file") << "file:///tmp/update.txt" << false;
        QTest::newRow("ftp") << "ftp://update.ondrel.net/update.txt" << false;
    }
    void onlySafeAddressesAreFetched() {
        QFETCH(QString, address);
        QFETCH(bool, fetched);
        QCOMPARE(UpdateDownloads::IsAllowedAddress(QUrl(address)), fetched);
    }

    void helpMenuHasTheCommand() {
        const QStringList help = m_parts->menus().Entries(QStringLiteral("pmiHelp"));
        QVERIFY(help.contains(QStringLiteral("actHelp_Update")));
        QCOMPARE(m_parts->commands().Find(QStringLiteral("actHelp_Update"))->text(), QStringLiteral("Check for &Update..."));
    }

    // The same version with a no-update page: a forced check shows that page, a scheduled one
    // shows nothing; both count as done and send the usage counts along.
    void sameVersion() {
        // The no-update page lives on the test server, so the dialog loads it for real.
        serveInformation("[update]\nVersion=3.0.5\nNoUpdateURL=" + m_server.url(QStringLiteral("/noupdate.html")).toEncoded() +
                         "\n");
        TkrSettings &settings = m_area->settings();
        // Starting at 4, each check that counts as done adds one: 5 after the forced check, 6
        // after the scheduled one.
        settings.SetUpdateTimes(4);
        QVERIFY(check(true));
        QTRY_COMPARE_WITH_TIMEOUT(m_shown.size(), 1, 30000);
        QCOMPARE(m_shown.first().page, m_server.url(QStringLiteral("/noupdate.html")).toString());
        QCOMPARE(m_shown.first().caption, QStringLiteral("Auto Update"));
        QCOMPARE(m_shown.first().title, QStringLiteral("What's New"));
        QCOMPARE(m_shown.first().button, QStringLiteral("Cancel"));
        QCOMPARE(settings.UpdateTimes(), 5);
        QVERIFY(m_server.wasRequested(QStringLiteral("/update/update.txt")));

        // The first dialog must be gone before the scheduled check, so any dialog seen later would
        // be a new one.
        QTRY_VERIFY(!m_update->dialog());  // closed and gone
        QVERIFY(check(false));
        QTRY_COMPARE(settings.UpdateTimes(), 6);
        // For 500 ms no second page may be recorded and no dialog may exist.
        QVERIFY(test::holdsFor([&] { return m_shown.size() == 1 && !m_update->dialog(); }, 500));
        QVERIFY(!m_update->lastResult().newer);
    }

    // A newer version with a what's-new page: both kinds of check show it.
    void newerVersion_data() {
        QTest::addColumn<bool>("forced");
        QTest::newRow("forced") << true;
        QTest::newRow("scheduled") << false;
    }
    void newerVersion() {
        QFETCH(bool, forced);
        serveInformation("[update]\nVersion=3.0.10\nWhatsNewURL=" + m_server.url(QStringLiteral("/whatsnew.html")).toEncoded() +
                         "\nNoUpdateURL=" + m_server.url(QStringLiteral("/noupdate.html")).toEncoded() + "\n");
        QVERIFY(check(forced));
        QTRY_COMPARE_WITH_TIMEOUT(m_shown.size(), 1, 30000);
        QCOMPARE(m_shown.first().page, m_server.url(QStringLiteral("/whatsnew.html")).toString());
        QVERIFY(m_update->lastResult().newer);
        // With a newer version the no-update page is never fetched.
        QVERIFY(!m_server.wasRequested(QStringLiteral("/noupdate.html")));
    }

    // Failures end the check in silence: no dialog and not counted as done.
    void failuresStaySilent_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("status");
        QTest::newRow("only the search bar address")
            << QByteArray("[update]\nVersion=3.0.5\nSearchBarURL=https://u.test/\n") << 200;
        QTest::newRow("server error") << QByteArray("[update]\nNoUpdateURL=https://u.test/\n") << 500;
        QTest::newRow("larger than an information file")
            << QByteArray("[update]\nNoUpdateURL=https://u.test/\n") + QByteArray(200 * 1024, ';') << 200;
    }
    void failuresStaySilent() {
        QFETCH(QByteArray, file);
        QFETCH(int, status);
        // The row's status goes with the body, so the 500 row answers with an error.
        m_server.setResponse(QStringLiteral("/update/update.txt"), {.status = status, .contentType = "text/plain", .body = file});
        m_area->settings().SetUpdateTimes(2);
        QVERIFY(check(true));
        QVERIFY(m_server.wasRequested(QStringLiteral("/update/update.txt")));
        // UpdateTimes set to 2 must stay 2: a failed check is not counted as done.
        QVERIFY(test::holdsFor([&] { return m_shown.isEmpty() && m_area->settings().UpdateTimes() == 2; }, 500));
    }

    void unreachableServerStaysSilent() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        // The port was free a moment ago and now refuses connections.
        closed.close();  // nobody listens on the port any more
        m_area->settings().SetVendorUpdateServer(QStringLiteral("http://127.0.0.1:%1").arg(port));
        m_area->settings().SetUpdateTimes(2);
        QVERIFY(check(true));
        QVERIFY(test::holdsFor([&] { return m_shown.isEmpty() && m_area->settings().UpdateTimes() == 2; }, 500));
    }

    // The window closes while the dialog shows: the dialog goes with it, and a later result finds
    // no window to show one in.
    void theDialogGoesWithTheWindow() {
        serveInformation("[update]\nVersion=3.1\nWhatsNewURL=" + m_server.url(QStringLiteral("/whatsnew.html")).toEncoded() +
                         "\n");
        // The dialog stays open, so the window can close under it.
        m_keepOpen = true;
        QVERIFY(check(true));
        QTRY_COMPARE_WITH_TIMEOUT(m_shown.size(), 1, 30000);
        QVERIFY(m_update->dialog());
        m_update->Close(m_parts->context());
        m_parts.reset();
        m_area.reset();
        QTRY_VERIFY(!m_update->dialog());
        // Hands the last result back in as a fresh one with the window gone; no dialog may appear.
        m_update->UpdateFound(m_update->lastResult(), true);
        QVERIFY(!m_update->dialog());
    }

    // A check still running when the window goes is stopped, and its thread waited for.
    void aRunningCheckEndsWithThePart() {
        // The answer is held back 5 seconds, so the check is still waiting when the part goes.
        m_server.setResponse(QStringLiteral("/update/update.txt"),
                             {.contentType = "text/plain", .body = "[update]\nNoUpdateURL=https://u.test/\n", .delayMs = 5000});
        m_parts->commands().Find(QStringLiteral("actHelp_Update"))->trigger();
        QCOMPARE(m_update->downloads().running(), 1);
        // The part is destroyed only once the request has reached the server.
        QTRY_VERIFY(m_server.wasRequested(QStringLiteral("/update/update.txt")));
        // Resetting the part must stop the check and wait for its thread; nothing may have been
        // shown.
        m_update.reset();
        QVERIFY(m_shown.isEmpty());
    }
};

ONDREL_TEST_MAIN(UpdateCheckTest)
#include "tst_update_check.moc"
