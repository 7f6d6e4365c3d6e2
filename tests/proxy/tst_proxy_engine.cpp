// The engine's traffic goes through the proxy chosen from the list; after choosing a direct
// connection and the restart, it no longer does. The proxy is the test's own loopback server,
// which answers requests for a host that does not resolve.

#include "i18n/Messages.h"
#include "proxy/ProxyChoice.h"
#include "proxy/ProxyPart.h"
#include "support/ChildProcess.h"
#include "support/PageAreaHarness.h"
#include "support/PartContext.h"
#include "support/ScriptedQuestions.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QTest>

using namespace ondrel;

namespace {
const QString kPage = QStringLiteral("http://pages.test/page");
}

class ProxyEngineTest : public QObject {
    Q_OBJECT

    MessageTable m_messages;

private Q_SLOTS:
    void initTestCase() { InstallMessageTable(&m_messages); }
    void cleanupTestCase() { InstallMessageTable(nullptr); }

    void pagesGoThroughTheProxyUntilDirectIsChosen() {
        test::TestHttpServer proxy;
        QVERIFY(proxy.listen());
        proxy.setPage(kPage, "<html><head><title>Through the proxy</title></head><body>proxied</body></html>");
        test::TempHive hive;
        TkrSettings &settings = hive.settings();
        settings.SetProxyType(int(ProxyType::FromList));
        settings.SetProxyAddress(QStringLiteral("127.0.0.1:%1").arg(proxy.port()));
        settings.SaveProxyList({{settings.ProxyAddress(), QStringLiteral("Loopback proxy")}});
        // As at the program's start: before the engine exists.
        const ProxyInForce inForce = StartProxy(hive.reopenSettings());
        QCOMPARE(inForce.type, ProxyType::FromList);

        test::PageAreaHarness area;
        PageArea &pages = area.start();
        TkrWebBrowser *page = area.open(kPage);
        QVERIFY(page);
        QVERIFY2(proxy.wasRequested(kPage), qPrintable(proxy.requests().value(0).target + QLatin1Char(' ') + page->LastTitle()));
        QTRY_COMPARE(page->LastTitle(), QStringLiteral("Through the proxy"));

        // The menu shows the proxy in force; choosing a direct connection asks to restart.
        test::ScriptedQuestions questions(true);
        ProxyPart part(inForce, questions);
        QStringList restartedWith;
        part.setRestarter([&](const QStringList &addresses) { restartedWith = addresses; });
        test::PartContext host(hive.settings(), pages, &area.window());
        part.Created(host.context());
        part.UpdateMenu();
        QAction *listed = part.menu()->actions().last();
        QCOMPARE(listed->text(), QStringLiteral("Loopback proxy"));
        QVERIFY(listed->isChecked());
        part.ChooseDirect();
        QCOMPARE(questions.asked, QStringList{Msg("CKR_ProxyRestart")});
        QCOMPARE(restartedWith, QStringList{kPage});
        QCOMPARE(hive.reopenSettings().ProxyType(), int(ProxyType::Direct));

        // The program started again with that page: the proxy sees nothing of it now.
        proxy.clearLog();
        test::ChildProcess child(QStringLiteral(PROXY_CHILD), {hive.filePath(QStringLiteral("registry.sqlite")), kPage});
        // As the restart starts it: with the engine's switches of before this run's proxy.
        child.setEnvironment(EngineProfile::RestartEnvironment());
        QVERIFY(child.start());
        const std::optional<QString> loaded = child.waitForLine(QStringLiteral("loaded "));
        QVERIFY2(loaded, qPrintable(child.errors()));
        // Settled, not shown by the proxy, with a direct connection.
        QCOMPARE(*loaded, QStringLiteral("1 0 %1").arg(int(ProxyType::Direct)));
        QVERIFY(child.finish());
        QVERIFY2(proxy.requests().isEmpty(), qPrintable(proxy.requests().value(0).target));
    }
};

ONDREL_TEST_MAIN(ProxyEngineTest)
#include "tst_proxy_engine.moc"
