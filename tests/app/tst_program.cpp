// --screenshot, --help and --version of the real program.

#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include "platform/RegistryHive.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using ondrel::RegistryHive;
using ondrel::test::TestHttpServer;

class ProgramTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void screenshotShowsTheLoadedPage() {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setPage(QStringLiteral("/red"),
                       "<html><head><title>Red</title></head><body style='margin:0;background:#ff0000'></body></html>");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("shot.png"));
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(ONDREL_BINARY), {QStringLiteral("--screenshot"), file, server.url(QStringLiteral("/red")).toString()});
        // The page comes from this process's server: keep the event loop running while waiting.
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 120000);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(server.wasRequested(QStringLiteral("/red")));
        QImage image(file);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() > 300 && image.height() > 200);
        // The page area shows the page: some pixels are the page's red.
        int red = 0;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                if (image.pixel(x, y) == qRgb(255, 0, 0)) ++red;
        QVERIFY2(red > 100, qPrintable(QStringLiteral("red pixels: %1").arg(red)));
    }

    void maintenanceSwitchesChangeSettingsAndEnd() {
        const QString hivePath = RegistryHive::defaultPath();
        {
            RegistryHive hive(hivePath);
            hive.writeString(QStringLiteral("software\\Ondrel\\Main"), QStringLiteral("StartPage"), QStringLiteral("x"));
        }
        QProcess install;
        install.start(QStringLiteral(ONDREL_BINARY), {QStringLiteral("/I")});
        QVERIFY(install.waitForFinished(60000));
        QCOMPARE(install.exitCode(), 0);
        {
            RegistryHive hive(hivePath);
            const QString folder = QFileInfo(QStringLiteral(ONDREL_BINARY)).absolutePath() + QLatin1Char('/');
            QCOMPARE(hive.readString(QStringLiteral("software\\Ondrel"), QStringLiteral("InstallDir")).value_or(QString()), folder);
        }
        QProcess uninstall;
        uninstall.start(QStringLiteral(ONDREL_BINARY), {QStringLiteral("/x")});
        QVERIFY(uninstall.waitForFinished(60000));
        QCOMPARE(uninstall.exitCode(), 0);
        RegistryHive hive(hivePath);
        QVERIFY(!hive.keyExists(QStringLiteral("software\\Ondrel")));
    }

    void helpAndVersion_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        QTest::newRow("version") << "--version" << "Ondrel 3.0.5\n";
        QTest::newRow("help") << "--help" << "Usage: ondrel";
    }
    void helpAndVersion() {
        QFETCH(QString, option);
        QFETCH(QString, expected);
        QProcess process;
        process.start(QStringLiteral(ONDREL_BINARY), {option});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).startsWith(expected));
    }
};

ONDREL_TEST_MAIN(ProgramTest)
#include "tst_program.moc"
