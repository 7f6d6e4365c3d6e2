// Page processes: above the limit, pages of one site share the site's processes, while a page of
// another site still gets a process of its own; every page loads either way.

#include "HostTestSupport.h"
#include "host/EngineProfile.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QSet>
#include <QWebEnginePage>

using namespace ondrel;
using ondrel::test::navigateAndWait;
using ondrel::test::TestHttpServer;

class HostProcessesTest : public QObject {
    Q_OBJECT
    TestHttpServer m_server;

private Q_SLOTS:
    void initTestCase() {
        // Before the engine starts, as the program does at its entry.
        EngineProfile::LimitRendererProcesses(2);
        QVERIFY(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--renderer-process-limit=2"));
        QVERIFY(m_server.listen());
        for (int i = 0; i < 5; ++i)
            m_server.setPage(QStringLiteral("/p%1").arg(i), QByteArray("<title>page ") + QByteArray::number(i) + "</title>");
    }

    void sameSitePagesShareAndOtherSitesDoNot() {
        std::vector<std::unique_ptr<TkrWebBrowser>> pages;
        QSet<qint64> sameSite;
        for (int i = 0; i < 5; ++i) {
            pages.push_back(std::make_unique<TkrWebBrowser>());
            QVERIFY(navigateAndWait(*pages.back(), m_server.url(QStringLiteral("/p%1").arg(i))));
            QCOMPARE(pages.back()->LastTitle(), QStringLiteral("page %1").arg(i));
            sameSite << qobject_cast<QtWebEngine *>(pages.back()->Engine())->page()->renderProcessPid();
        }
        QVERIFY2(sameSite.size() <= 2, qPrintable(QStringLiteral("%1 processes").arg(sameSite.size())));
        // Another site: never put into a process of the first one.
        QUrl other = m_server.url(QStringLiteral("/p0"));
        other.setHost(QStringLiteral("localhost"));
        TkrWebBrowser foreign;
        QVERIFY(navigateAndWait(foreign, other));
        QVERIFY(!sameSite.contains(qobject_cast<QtWebEngine *>(foreign.Engine())->page()->renderProcessPid()));
    }
};

ONDREL_TEST_MAIN(HostProcessesTest)
#include "tst_host_processes.moc"
