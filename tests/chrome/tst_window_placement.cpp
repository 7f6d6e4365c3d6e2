// Window placement on real windows and monitors: saved from a shown window, restored onto a
// new one, including a second monitor and one that has gone.

#include "chrome/WindowPlacement.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <QtTest>

#include <memory>
#include <optional>

using namespace ondrel;

namespace {

// kProgramKey is handed to the settings; kPos is the subkey beneath it where the placement values
// live, read and written directly here to check or seed what the settings store.
const QString kProgramKey = QStringLiteral("\\software\\Ondrel");
const QString kPos = QStringLiteral("\\software\\Ondrel\\Pos");

// Halves are rounded from doubles rather than taken from QRect::center: for (100,120) 300x201 this
// gives (250,221), where QRect::center would give (249,220).
QPoint savedCentre(const QRect &r) { return r.topLeft() + QPoint(qRound(r.width() / 2.0), qRound(r.height() / 2.0)); }

}  // namespace

// Each test saves a real shown window's placement through one settings object and restores it onto
// a new window through another, so restored values can only come from the hive.
class TestWindowPlacement : public QObject {
    Q_OBJECT

private:
    // Rebuilt in init and dropped in cleanup, so each test starts on an empty hive; m_hive points
    // into it and is valid only between the two.
    std::optional<test::TempHive> m_temp;
    RegistryHive *m_hive = nullptr;

    std::unique_ptr<TkrSettings> start() { return std::make_unique<TkrSettings>(*m_hive, kProgramKey); }
    // An absent value and a wrong value both fail the comparisons against std::optional<qint32>.
    std::optional<qint32> posInt(const char *name) const { return m_hive->readInteger(kPos, QLatin1String(name)); }

    // The two-monitor half of twoMonitors(), run where two monitors exist.
    void placementOnTwoMonitors() {
        const QList<QScreen *> screens = QGuiApplication::screens();
        QCOMPARE(screens.size(), 2);
        QScreen *primary = QGuiApplication::primaryScreen();
        // With exactly two screens, the second is whichever one is not the primary.
        QScreen *second = screens.at(0) == primary ? screens.at(1) : screens.at(0);
        auto settings = start();
        // Seeded before the maximised save; the restored size of 551x401 below then shows that
        // saving a maximised window leaves the stored normal rectangle as it was.
        m_hive->writeInteger(kPos, QStringLiteral("Width"), 551);  // odd sizes show rounding errors
        m_hive->writeInteger(kPos, QStringLiteral("Height"), 401);

        // Maximised on the second monitor: opens maximised there again.
        {
            QWidget window;
            window.setGeometry(QRect(second->geometry().topLeft() + QPoint(100, 100), QSize(300, 200)));
            window.showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTRY_COMPARE(window.screen(), second);
            SaveWindowPlacement(*settings, window);
        }
        const WindowPlacement stored = settings->StoredWindowPlacement();
        QVERIFY(stored.maximized);
        QVERIFY(second->geometry().contains(stored.centre));
        {
            QWidget window;
            RestoreWindowPlacement(*settings, window);
            // Before show, the window has the stored normal size; the maximised state is applied
            // on top of it when shown.
            QCOMPARE(window.size(), QSize(551, 401));  // the stored normal rectangle, centred on the stored point
            QCOMPARE(savedCentre(window.geometry()), stored.centre);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(window.isMaximized());
            QCOMPARE(window.screen(), second);
        }

        // A normal window on the second monitor keeps its rectangle.
        const QRect normal(second->geometry().topLeft() + QPoint(150, 80), QSize(400, 300));
        {
            QWidget window;
            window.setGeometry(normal);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            SaveWindowPlacement(*settings, window);
        }
        {
            QWidget window;
            RestoreWindowPlacement(*settings, window);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(!window.isMaximized());
            QCOMPARE(window.geometry(), normal);
            QCOMPARE(window.screen(), second);
        }
    }

private slots:
    void init() {
        m_temp.emplace();
        m_hive = &m_temp->hive();
    }
    void cleanup() { m_temp.reset(); }

    void aNormalWindowComesBackWhereItWas() {
        auto settings = start();
        const QRect rect(100, 120, 300, 201);
        {
            QWidget window;
            window.setGeometry(rect);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(window.geometry(), rect);
            SaveWindowPlacement(*settings, window);
        }
        QCOMPARE(m_hive->readString(kPos, QStringLiteral("WindowState")), std::optional<QString>(QStringLiteral("wsNormal")));
        QCOMPARE(posInt("Left"), std::optional<qint32>(100));
        QCOMPARE(posInt("Top"), std::optional<qint32>(120));
        QCOMPARE(posInt("Width"), std::optional<qint32>(300));
        QCOMPARE(posInt("Height"), std::optional<qint32>(201));
        // 100 + 300 / 2 = 250.
        QCOMPARE(posInt("CenterPoint.X"), std::optional<qint32>(250));
        QCOMPARE(posInt("CenterPoint.Y"), std::optional<qint32>(221));  // 100.5 rounded

        QWidget window;
        RestoreWindowPlacement(*start(), window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.isMaximized());
        QCOMPARE(window.geometry(), rect);
    }

    void aMaximisedWindowStoresOnlyItsCentre() {
        auto settings = start();
        QScreen *primary = QGuiApplication::primaryScreen();
        {
            QWidget window;
            window.showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(window.isMaximized());
            SaveWindowPlacement(*settings, window);
            QCOMPARE(posInt("CenterPoint.X"), std::optional<qint32>(savedCentre(window.geometry()).x()));
        }
        // A maximised save on an empty hive writes only the centre and the state, with no Left,
        // Top, Width or Height.
        QCOMPARE(m_hive->valueNames(kPos), (QStringList{"CenterPoint.X", "CenterPoint.Y", "WindowState"}));
        QCOMPARE(m_hive->readString(kPos, QStringLiteral("WindowState")), std::optional<QString>(QStringLiteral("wsMaximized")));

        QWidget window;
        RestoreWindowPlacement(*start(), window);
        // The maximised flag is already set before the window is shown.
        QVERIFY(window.windowState().testFlag(Qt::WindowMaximized));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isMaximized());
        QCOMPARE(window.screen(), primary);
    }

    void aCentreOnARemovedMonitorOpensMaximisedOnThePrimary() {
        QScreen *primary = QGuiApplication::primaryScreen();
        // A centre point 600 by 400 pixels beyond the primary's bottom-right corner.
        const QPoint gone = primary->geometry().bottomRight() + QPoint(600, 400);
        m_hive->writeInteger(kPos, QStringLiteral("CenterPoint.X"), gone.x());
        m_hive->writeInteger(kPos, QStringLiteral("CenterPoint.Y"), gone.y());
        m_hive->writeString(kPos, QStringLiteral("WindowState"), QStringLiteral("wsNormal"));
        // A 400x300 normal rectangle centred on that point: left is x − 200 and top is y − 150.
        m_hive->writeInteger(kPos, QStringLiteral("Left"), gone.x() - 200);
        m_hive->writeInteger(kPos, QStringLiteral("Top"), gone.y() - 150);
        m_hive->writeInteger(kPos, QStringLiteral("Width"), 400);
        m_hive->writeInteger(kPos, QStringLiteral("Height"), 300);

        QWidget window;
        RestoreWindowPlacement(*start(), window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isMaximized());
        QCOMPARE(window.screen(), primary);
        // The whole maximised rectangle must lie inside the primary monitor.
        QVERIFY(primary->geometry().contains(window.geometry()));
    }

    // Runs itself again with two offscreen monitors when this process has only one.
    void twoMonitors() {
        // placementOnTwoMonitors requires exactly two screens, so where at least two already exist
        // the check runs in this process.
        if (QGuiApplication::screens().size() >= 2) {
            placementOnTwoMonitors();
            return;
        }
        const QString config = m_temp->filePath(QStringLiteral("two-monitors.json"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Two offscreen screens side by side: "Left" is 800x600 at the origin and "Right" is
        // 1024x768 starting at x 800.
        file.write(R"({"screens": [{"name": "Left", "x": 0, "y": 0, "width": 800, "height": 600},
                                   {"name": "Right", "x": 800, "y": 0, "width": 1024, "height": 768}]})");
        file.close();
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The child is this same test binary on the offscreen platform with that configuration and
        // only this function named; with two screens there it takes the branch above.
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("-platform"), QStringLiteral("offscreen:configfile=") + config, QStringLiteral("twoMonitors")});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        // Besides a zero exit code, the PASS line shows that this function itself ran and passed
        // in the child.
        QVERIFY2(output.contains("PASS   : TestWindowPlacement::twoMonitors()"), output.constData());
    }
};

ONDREL_TEST_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
