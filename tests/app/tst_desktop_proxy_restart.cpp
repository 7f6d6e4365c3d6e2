// Choosing another proxy restarts the real program with its pages: on a real X server, with real
// keys (xdotool), the Proxy submenu's list entry is chosen and the restart question answered.
// The first process ends, a new one starts with the same pages, and those pages now go through
// the newly chosen proxy. Both proxies are the test's own and answer for hosts that do not resolve.
#include <QApplication>
#include <QDir>
#include <QTest>

#include <csignal>

#include "platform/RegistryHive.h"
#include "proxy/ProxyChoice.h"
#include "settings/TkrSettings.h"
#include "support/LoopbackProxy.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "support/XDesktop.h"

using namespace ondrel;
using namespace ondrel::test;

namespace {

const QStringList kPages{QStringLiteral("http://pages.test/one"), QStringLiteral("http://pages.test/two")};

// The process whose command line holds these arguments in a row, or 0.
qint64 processWithArguments(const QStringList &arguments) {
    const QByteArray wanted = arguments.join(QLatin1Char('\0')).toLocal8Bit();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid) continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(wanted)) return pid;
    }
    return 0;
}

bool processAlive(qint64 pid) { return QFile::exists(QStringLiteral("/proc/%1/cmdline").arg(pid)); }

bool sawAll(const LoopbackProxy &proxy) {
    return std::all_of(kPages.cbegin(), kPages.cend(), [&](const QString &page) { return proxy.saw(page); });
}

}  // namespace

class TestDesktopProxyRestart : public QObject {
    Q_OBJECT

    XDesktop m_desktop;
    qint64 m_restarted = 0;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_desktop.start(), qPrintable(m_desktop.error())); }

    void cleanup() {
        m_desktop.stopProgram();
        if (m_restarted && processAlive(m_restarted)) {
            ::kill(pid_t(m_restarted), SIGTERM);
            QVERIFY(waitUntil([&] { return !processAlive(m_restarted); }, 30000));
        }
    }

    void choosingAListProxyRestartsWithThePagesThroughIt() {
        LoopbackProxy first;
        LoopbackProxy second;
        QVERIFY(first.listen() && second.listen());
        const QString firstAddress = QStringLiteral("127.0.0.1:%1").arg(first.port());
        const QString secondAddress = QStringLiteral("127.0.0.1:%1").arg(second.port());
        {
            RegistryHive hive(RegistryHive::defaultPath());
            TkrSettings settings(hive);
            // As after the first run's language choice, which the restart does not ask again.
            settings.SetFirstRun(false);
            settings.SetAskDefaultBrowserMode(2);
            settings.SetConfirmCloseAll(false);
            settings.SetConfirmCloseApp(false);
            settings.SetProxyType(int(ProxyType::FromList));
            settings.SetProxyAddress(firstAddress);
            settings.SaveProxyList(
                {{firstAddress, QStringLiteral("First proxy")}, {secondAddress, QStringLiteral("Second proxy")}});
        }
        QVERIFY2(m_desktop.launch(QStringLiteral(ONDREL_BINARY), QStringList{QStringLiteral("--no-first-run")} + kPages),
                 qPrintable(m_desktop.error()));
        QVERIFY(waitUntil([&] { return sawAll(first); }, 60000));
        QVERIFY(m_desktop.activate() && m_desktop.waitUntilStill());
        const qint64 firstPid = m_desktop.program().processId();

        // Tools > Proxy; Up from the first entry wraps to the list's last one, the second proxy.
        for (const QString &key :
             {QStringLiteral("alt+t"), QStringLiteral("r"), QStringLiteral("Up"), QStringLiteral("Return")}) {
            QVERIFY(m_desktop.key(key));
            QVERIFY(m_desktop.waitUntilStill());
        }
        QVERIFY(waitUntil([&] { return m_desktop.windowName(m_desktop.activeWindow()) == QLatin1String("Ondrel"); }, 20000));
        // Yes is the default answer.
        QVERIFY(m_desktop.key(QStringLiteral("Return")));

        QVERIFY(waitUntil([&] { return m_desktop.program().state() == QProcess::NotRunning; }, 60000));
        QCOMPARE(m_desktop.program().exitCode(), 0);
        QVERIFY(waitUntil(
            [&] {
                return (m_restarted = processWithArguments({QStringLiteral("--restart-after"), QString::number(firstPid)}));
            },
            30000));
        QVERIFY(waitUntil([&] { return sawAll(second); }, 60000));
        QVERIFY(processAlive(m_restarted));
        QString windows;
        QVERIFY(waitUntil(
            [&] {
                return m_desktop.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                          QString::number(m_restarted)},
                                         &windows) &&
                       !windows.trimmed().isEmpty();
            },
            30000));

        ::kill(pid_t(m_restarted), SIGTERM);
        QVERIFY(waitUntil([&] { return !processAlive(m_restarted); }, 30000));
        RegistryHive hive(RegistryHive::defaultPath());
        TkrSettings settings(hive);
        QCOMPARE(settings.ProxyType(), int(ProxyType::FromList));
        QCOMPARE(settings.ProxyAddress(), secondAddress);
    }
};

ONDREL_TEST_MAIN(TestDesktopProxyRestart)
#include "tst_desktop_proxy_restart.moc"
