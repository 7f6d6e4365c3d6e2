// The real program: --screenshot, --help and --version, bad arguments, and the termination signals.

#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include "app/MainWindow.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>

using ondrel::RegistryHive;
using ondrel::TkrSettings;
using ondrel::test::TestHttpServer;

namespace {

// The trailing backslash lets the other keys be built by plain concatenation, so kRecoveryKey
// becomes software\\Ondrel\\SafeRecovery and kBandsKey becomes software\\Ondrel\\Pos\\clbMain.
const QString kProgramKey = QStringLiteral("software\\Ondrel\\");
// Values appear here while a page is open and must be gone after an orderly close; the signal test
// waits on both states.
const QString kRecoveryKey = kProgramKey + QStringLiteral("SafeRecovery");
// The signal test plants a stale value under this key and expects it replaced by the bands the
// program writes when it closes.
const QString kBandsKey = kProgramKey + QStringLiteral("Pos\\clbMain");

}  // namespace

// Each slot runs the built program (ONDREL_BINARY) as a child process. It then judges the run only
// from outside: the exit status and code, the request log of a local test HTTP server, the
// screenshot file and the registry hive.
class ProgramTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Whichever way pages are drawn (the machine's choice, or the software path forced), the
    // window shows them.
    void screenshotShowsTheLoadedPage_data() {
        // An empty value removes ONDREL_RENDERING from the child's environment; any other value is
        // set as ONDREL_RENDERING.
        QTest::addColumn<QString>("rendering");
        // Extra arguments: those prefixed "before:" go ahead of --screenshot, the rest go between
        // the screenshot file and the address.
        QTest::addColumn<QStringList>("options");
        QTest::newRow("as the machine allows") << QString() << QStringList();
        QTest::newRow("software") << QStringLiteral("software") << QStringList();
        // Taken as an option, not as an address (that would open a second page, shown first).
        QTest::newRow("without the first-run question") << QString() << QStringList{QStringLiteral("--no-first-run")};
        QTest::newRow("the first-run option before it") << QString() << QStringList{QStringLiteral("before:--no-first-run")};
    }
    void screenshotShowsTheLoadedPage() {
        QFETCH(QString, rendering);
        QFETCH(QStringList, options);
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setPage(QStringLiteral("/red"),
                       "<html><head><title>Red</title></head><body style='margin:0;background:#ff0000'></body></html>");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("shot.png"));
        QProcess process;
        // Forwarded channels put the child's output into the test log; nothing is read back from
        // it.
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removed first so that a value inherited from the test's own environment cannot decide
        // the row.
        environment.remove(QStringLiteral("ONDREL_RENDERING"));
        if (!rendering.isEmpty()) environment.insert(QStringLiteral("ONDREL_RENDERING"), rendering);
        process.setProcessEnvironment(environment);
        // An option marked "before:" goes in front of the screenshot option.
        QStringList before;
        // mid(7) strips the seven characters of "before:", so "before:--no-first-run" becomes
        // "--no-first-run".
        for (const QString &option : std::as_const(options))
            if (option.startsWith(QLatin1String("before:"))) before << option.mid(7);
        // The prefixed entries are dropped afterwards, so they do not also appear after the file.
        options.removeIf([](const QString &option) { return option.startsWith(QLatin1String("before:")); });
        process.start(QStringLiteral(ONDREL_BINARY), before + QStringList{QStringLiteral("--screenshot"), file} + options +
                                                         QStringList{server.url(QStringLiteral("/red")).toString()});
        // The page comes from this process's server: keep the event loop running while waiting.
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 120000);
        // A crash would give CrashExit, and a nonzero code means the program reported a failure;
        // either one fails the row.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(server.wasRequested(QStringLiteral("/red")));
        // QImage stays null if the file was never written or cannot be decoded.
        QImage image(file);
        QVERIFY(!image.isNull());
        // The size floor rejects a tiny or placeholder image before the colour is checked.
        QVERIFY(image.width() > 300 && image.height() > 200);
        // The page area shows the page: some pixels are the page's red.
        int red = 0;
        // Sampling every fourth pixel both ways reads one pixel in sixteen, so more than 100
        // exact-red samples means roughly 1600 or more red pixels.
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                if (image.pixel(x, y) == qRgb(255, 0, 0)) ++red;
        QVERIFY2(red > 100, qPrintable(QStringLiteral("red pixels: %1").arg(red)));
    }

    // Cookies are kept on disk: a site's login cookie from one run is sent again in the next.
    void cookiesSurviveARestart() {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setResponse(QStringLiteral("/login"),
                           {200, "text/html", "<title>in</title>", 0, {{"Set-Cookie", "session=kept42; Max-Age=3600; Path=/"}}});
        server.setPage(QStringLiteral("/account"), "<title>account</title>");
        QTemporaryDir dir;
        // The login and the account page are fetched by two separate runs, so the cookie can only
        // reach the second run through storage.
        for (const QString &path : {QStringLiteral("/login"), QStringLiteral("/account")}) {
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedChannels);
            process.start(QStringLiteral(ONDREL_BINARY),
                          QStringList{QStringLiteral("--screenshot"), dir.filePath(QStringLiteral("shot.png")),
                                      server.url(path).toString()});
            QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 120000);
            // Each run must end on its own before the next starts; otherwise the second run could
            // overlap the first.
            QCOMPARE(process.exitCode(), 0);
        }
        QByteArray sent;
        // If /account was requested more than once, the cookie header of the last logged request
        // is the one checked.
        for (const auto &request : server.requests())
            if (request.path == QLatin1String("/account")) sent = request.headers.value("cookie");
        // An exact comparison, so any extra cookie or a missing one fails.
        QCOMPARE(sent, QByteArray("session=kept42"));
    }

    // A second instance (-new) while the first runs keeps off the first one's engine files: what
    // it is given lives only as long as it does, and the first instance's cookies stay intact.
    void aSecondInstanceKeepsOffTheEngineFiles() {
        TestHttpServer server;
        QVERIFY(server.listen());
        // The picture is asked for with the cookie once the first instance holds it.
        server.setResponse(QStringLiteral("/first"), {200,
                                                      "text/html",
                                                      "<title>first</title><img src='/first-seen'>",
                                                      0,
                                                      {{"Set-Cookie", "first=1; Max-Age=3600; Path=/"}}});
        server.setResponse(QStringLiteral("/second"),
                           {200, "text/html", "<title>second</title>", 0, {{"Set-Cookie", "second=2; Max-Age=3600; Path=/"}}});
        server.setPage(QStringLiteral("/check"), "<title>check</title>");
        QTemporaryDir dir;
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        // Without --screenshot this instance keeps running until it is signalled below.
        first.start(QStringLiteral(ONDREL_BINARY),
                    {QStringLiteral("--no-first-run"), server.url(QStringLiteral("/first")).toString()});
        // Waits until the first instance has asked for its page, so it is up before the second
        // instance starts.
        QTRY_VERIFY_WITH_TIMEOUT(server.wasRequested(QStringLiteral("/first")), 60000);
        // Returns the child's exit code, or -1 if it does not end within 120000 ms, which makes
        // the comparison with 0 fail.
        const auto runScreenshot = [&](const QString &path) {
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedChannels);
            process.start(QStringLiteral(ONDREL_BINARY),
                          {QStringLiteral("--screenshot"), dir.filePath(QStringLiteral("s.png")), server.url(path).toString()});
            if (!ondrel::test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 120000)) return -1;
            return process.exitCode();
        };
        QCOMPARE(runScreenshot(QStringLiteral("/second")), 0);  // a window of its own, while the first runs
        // True once any logged request for /first-seen carried first=1, which shows the first
        // instance stored the cookie from /first and sent it back.
        const auto firstHasItsCookie = [&] {
            const QList<ondrel::test::LoggedRequest> requests = server.requests();
            return std::any_of(requests.begin(), requests.end(), [](const auto &request) {
                return request.path == QLatin1String("/first-seen") && request.headers.value("cookie").contains("first=1");
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(firstHasItsCookie(), 60000);
        // SIGTERM gives the first instance an orderly end, so its cookies are written before the
        // check run reads them.
        QCOMPARE(::kill(pid_t(first.processId()), SIGTERM), 0);
        QTRY_COMPARE_WITH_TIMEOUT(first.state(), QProcess::NotRunning, 30000);
        // This run starts after both earlier instances are gone, so the cookies it sends can only
        // come from storage.
        QCOMPARE(runScreenshot(QStringLiteral("/check")), 0);
        QByteArray sent;
        for (const auto &request : server.requests())
            if (request.path == QLatin1String("/check")) sent = request.headers.value("cookie");
        // first=1 must survive, and no cookie from the second instance may have been kept; the
        // message prints the header that was sent.
        QVERIFY2(sent.contains("first=1") && !sent.contains("second="), sent.constData());
    }

    void maintenanceSwitchesChangeSettingsAndEnd() {
        const QString hivePath = RegistryHive::defaultPath();
        {
            RegistryHive hive(hivePath);
            // A value written beforehand proves that /x removes the whole program key, not only
            // what /I wrote.
            hive.writeString(QStringLiteral("software\\Ondrel\\Main"), QStringLiteral("StartPage"), QStringLiteral("x"));
        }
        QProcess install;
        // /I is expected to record the program's folder and end with code 0.
        install.start(QStringLiteral(ONDREL_BINARY), {QStringLiteral("/I")});
        QVERIFY(install.waitForFinished(60000));
        QCOMPARE(install.exitCode(), 0);
        {
            RegistryHive hive(hivePath);
            // The expected value is the binary's absolute folder with a trailing '/'.
            const QString folder = QFileInfo(QStringLiteral(ONDREL_BINARY)).absolutePath() + QLatin1Char('/');
            // value_or turns a missing value into an empty string, so it fails the comparison
            // instead of throwing.
            QCOMPARE(hive.readString(QStringLiteral("software\\Ondrel"), QStringLiteral("InstallDir")).value_or(QString()),
                     folder);
        }
        QProcess uninstall;
        uninstall.start(QStringLiteral(ONDREL_BINARY), {QStringLiteral("/x")});
        QVERIFY(uninstall.waitForFinished(60000));
        QCOMPARE(uninstall.exitCode(), 0);
        RegistryHive hive(hivePath);
        // The entire software\\Ondrel key is gone, including the StartPage value written before
        // the install.
        QVERIFY(!hive.keyExists(QStringLiteral("software\\Ondrel")));
    }

    void helpAndVersion_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        // The newline makes the version row check the whole first line; the help row checks only
        // its start.
        QTest::newRow("version") << "--version"
                                 << "Ondrel 3.0.5\n";
        QTest::newRow("help") << "--help"
                              << "Usage: ondrel";
    }
    void helpAndVersion() {
        QFETCH(QString, option);
        QFETCH(QString, expected);
        QProcess process;
        // No channel mode is set, so standard output stays with QProcess and can be read after the
        // child ends.
        process.start(QStringLiteral(ONDREL_BINARY), {option});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).startsWith(expected));
    }
    void fifoArgumentsDoNotHoldTheStart() {
        // Named pipes without a writer, named as a shortcut, a link and a group: reading one
        // would wait for ever. They are skipped and the page after them opens.
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setPage(QStringLiteral("/after"), "<title>After</title>");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("shot.png"));
        QStringList arguments{QStringLiteral("--screenshot"), file};
        // The three extensions name a shortcut, a link and a group, as the opening comment
        // describes.
        for (const char *extension : {".url", ".desktop", ".KRGrp"}) {
            const QString pipe = dir.filePath(QStringLiteral("pipe") + QLatin1String(extension));
            // mkfifo returns 0 on success; mode 0600 limits the pipe to the owner, and no writer
            // is ever attached.
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            arguments << pipe;
        }
        // The address comes after all three pipes, so its request proves that the pipes were
        // passed over.
        arguments << server.url(QStringLiteral("/after")).toString();
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(ONDREL_BINARY), arguments);
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 120000);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(server.wasRequested(QStringLiteral("/after")));
        QVERIFY(!QImage(file).isNull());
    }

    void terminationSignalsCloseInOrder_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void terminationSignalsCloseInOrder() {
        // A logout or a shutdown closes like the window's close without questions: the pages
        // are kept for the next start, the layout is stored and no crash recovery is left.
        QFETCH(int, signalNumber);
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setPage(QStringLiteral("/kept"), "<title>Kept</title>");
        RegistryHive hive(RegistryHive::defaultPath());
        {
            TkrSettings settings(hive);
            // Both settings are saved before the program starts, so the run reads them at its
            // first launch.
            settings.SetStartUpMode(4);
            settings.SetAskDefaultBrowserMode(2);
            settings.SaveCached();
        }
        // Clearing the recovery key makes the later "not empty" wait reflect only this run.
        hive.deleteKey(kRecoveryKey);
        // With WindowState removed, finding it after the close shows that the closing path wrote
        // the layout.
        hive.deleteValue(kProgramKey + QStringLiteral("Pos"), QStringLiteral("WindowState"));
        // A band name the program never writes: if it is gone afterwards, the stored bands were
        // rewritten, not merged.
        hive.writeString(kBandsKey, QStringLiteral("tlbStale"), QStringLiteral("1,0,0,100"));

        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        const QString page = server.url(QStringLiteral("/kept")).toString();
        // -new gives this run a window of its own even if another instance is alive.
        process.start(QStringLiteral(ONDREL_BINARY), {QStringLiteral("-new"), page});
        QTRY_VERIFY_WITH_TIMEOUT(!hive.values(kRecoveryKey).isEmpty(), 60000);  // the page is loaded and recorded

        // The time is only logged; the 30000 ms wait below is the real limit.
        QElapsedTimer closing;
        closing.start();
        QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 30000);
        qInfo("closed %lld ms after the signal", closing.elapsed());
        // SIGTERM, SIGINT and SIGHUP would each end the process abnormally if left unhandled, so
        // NormalExit with code 0 shows the signal was handled.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        QVERIFY(hive.values(kRecoveryKey).isEmpty());
        TkrSettings settings(hive);
        // No pages may be left over for crash recovery under the main window's class name.
        QVERIFY(!settings.CollectOrphanedPages(QString::fromLatin1(ondrel::TFrmMain::kClassName), true));
        QVERIFY(hive.readString(kProgramKey + QStringLiteral("Pos"), QStringLiteral("WindowState")));
        // The planted stale band must be gone, and the program's own tlbUrlBox band must be
        // written.
        QVERIFY(!hive.valueExists(kBandsKey, QStringLiteral("tlbStale")));
        QVERIFY(hive.valueExists(kBandsKey, QStringLiteral("tlbUrlBox")));
        // The last-visited list must contain this run's address, so the next start can open it
        // again.
        const auto lastVisited = settings.LastVisited();
        QVERIFY(lastVisited);
        QVERIFY(lastVisited->contains(page));
    }
};

ONDREL_TEST_MAIN(ProgramTest)
#include "tst_program.moc"
