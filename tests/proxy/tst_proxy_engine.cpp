// The engine's traffic goes through the proxy chosen from the list, with a login when the proxy
// asks for one; after choosing a direct connection and the restart, it no longer does. The proxy
// is the test's own, which answers requests for a host that does not resolve.

#include "i18n/Messages.h"
#include "proxy/ProxyChoice.h"
#include "proxy/ProxyPart.h"
#include "support/ChildProcess.h"
#include "support/PageAreaHarness.h"
#include "support/LoopbackProxy.h"
#include "support/PartContext.h"
#include "support/ScriptedQuestions.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QTest>

using namespace ondrel;

namespace {

const QString kPage = QStringLiteral("http://pages.test/page");

}  // namespace

class ProxyEngineTest : public QObject {
    Q_OBJECT

    MessageTable m_messages;

private Q_SLOTS:
    void initTestCase() { InstallMessageTable(&m_messages); }
    void cleanupTestCase() { InstallMessageTable(nullptr); }

    void pagesGoThroughTheProxyUntilDirectIsChosen() {
        test::LoopbackProxy proxy;
        QVERIFY(proxy.listen());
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
        QVERIFY(proxy.saw(kPage));
        QTRY_COMPARE(page->LastTitle(), QStringLiteral("/page"));

        // A proxy that asks for a login: the engine asks through the program's login question.
        proxy.requireLogin("staff", "secret");
        QList<LoginRequest> asked;
        test::sharedEngine().setLoginAsker([&](const LoginRequest &request, QString &user, QString &password) {
            asked.append(request);
            user = QStringLiteral("staff");
            password = QStringLiteral("secret");
            return true;
        });
        TkrWebBrowser *guarded = area.open(QStringLiteral("http://pages.test/guarded"));
        QVERIFY(guarded);
        QTRY_COMPARE(guarded->LastTitle(), QStringLiteral("/guarded"));
        test::sharedEngine().setLoginAsker({});
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().proxy);
        QCOMPARE(asked.first().realm, QStringLiteral("Staff proxy"));
        QVERIFY(proxy.loginsAsked >= 1);
        QCOMPARE(proxy.seen.last().login, QByteArray("Basic ") + QByteArray("staff:secret").toBase64());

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
        QCOMPARE(restartedWith, (QStringList{kPage, QStringLiteral("http://pages.test/guarded")}));
        QCOMPARE(hive.reopenSettings().ProxyType(), int(ProxyType::Direct));

        // The program started again with that page: the proxy sees nothing of it now.
        proxy.seen.clear();
        test::ChildProcess child(QStringLiteral(PROXY_CHILD), {hive.filePath(QStringLiteral("registry.sqlite")), kPage});
        // As the restart starts it: with the engine's switches of before this run's proxy.
        child.setEnvironment(EngineProfile::RestartEnvironment());
        QVERIFY(child.start());
        const std::optional<QString> loaded = child.waitForLine(QStringLiteral("loaded "));
        QVERIFY2(loaded, qPrintable(child.errors()));
        // Settled, not shown by the proxy, with a direct connection.
        QCOMPARE(*loaded, QStringLiteral("1 0 %1").arg(int(ProxyType::Direct)));
        QVERIFY(child.finish());
        QVERIFY2(proxy.seen.isEmpty(), proxy.seen.value(0).target.constData());
    }
};

ONDREL_TEST_MAIN(ProxyEngineTest)
#include "tst_proxy_engine.moc"
