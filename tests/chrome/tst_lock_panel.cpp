// The status bar's lock panel in the real main window on the real engine: "128 Bit" only for
// a page that came over a secure connection of the test's own TLS server; an https address
// whose connection failed shows the engine's error page and no lock.

#include "app/MainWindow.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "pages/PageArea.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/MainWindowFixture.h"
#include "support/FakeRegistration.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "support/TestHttpServer.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace ondrel;
using ondrel::test::holdsFor;
using ondrel::test::TestHttpServer;
using ondrel::test::TlsIdentity;

namespace {

// An https address on a loopback port where nothing listens.
QString refusedAddress() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("https://127.0.0.1:%1/nothing").arg(port);
}

}  // namespace

class LockPanelTest : public QObject {
    Q_OBJECT

    TestHttpServer m_plain;
    TestHttpServer m_secure;
    bool m_authorityTrusted = false;

    QString httpsOnPlainServer() const {
        QUrl url = m_plain.url(QStringLiteral("/page"));
        url.setScheme(QStringLiteral("https"));
        return url.toString();
    }

private Q_SLOTS:
    void initTestCase() {
        m_authorityTrusted = TestHttpServer::TrustTestAuthority();
        QVERIFY(m_plain.listen());
        QVERIFY(m_secure.listenTls(TlsIdentity::Trusted));
        m_plain.setPage(QStringLiteral("/page"), "<title>Plain</title><p>plain");
        m_secure.setPage(QStringLiteral("/page"), "<title>Secure</title><p>secure");
    }

    void lockShowsOnlyForPagesThatCameEncrypted() {
        QVERIFY2(m_authorityTrusted, "certutil is needed to trust the test authority");
        QTemporaryDir dir;
        RegistryHive hive(dir.filePath(QStringLiteral("registry.sqlite")));
        TkrSettings settings(hive);
        settings.SetAskDefaultBrowserMode(2);
        test::ScriptedQuestions questions{true};
        test::FakeRegistration registration{true};
        const auto started = ondrel::test::StartMainWindow(settings, questions);
        TFrmMain &window = *started;
        QVERIFY(window.startUpDone());
        auto *lock = window.findChild<QLabel *>(QStringLiteral("sbSecurity"));
        QVERIFY(lock);
        PageArea &pages = window.pages();

        const QString secure = m_secure.url(QStringLiteral("/page")).toString();
        pages.OpenPage(secure, true, LoadKind::Navigate, false);
        TkrWebBrowser *page = pages.ActivePageBrowser();
        QTRY_COMPARE_WITH_TIMEOUT(page->LastTitle(), QStringLiteral("Secure"), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!lock->text().isEmpty(), 20000);
        QCOMPARE(lock->text(), QStringLiteral("128 Bit"));
        QCOMPARE(lock->text(), Msg("CKR_LockSecure"));

        // From the secure page to https addresses where no secure connection was made: the
        // engine's error page, and the lock goes.
        for (const QString &failing : {refusedAddress(), httpsOnPlainServer()}) {
            page->Navigate(failing);
            QTRY_VERIFY_WITH_TIMEOUT(page->CurrentURL() == failing && !page->Busy(), 60000);
            QTRY_VERIFY_WITH_TIMEOUT(lock->text().isEmpty(), 20000);
            // The engine's late reports of the error page change nothing.
            QVERIFY2(holdsFor([&] { return lock->text().isEmpty(); }), qPrintable(failing));
            QCOMPARE(page->SecureLockIcon(), int(WebEngine::LockUnsecure));

            page->Navigate(secure);
            QTRY_VERIFY_WITH_TIMEOUT(page->CurrentURL() == secure && !page->Busy(), 60000);
            QTRY_VERIFY_WITH_TIMEOUT(!lock->text().isEmpty() && lock->text() == Msg("CKR_LockSecure"), 20000);
        }

        // A page opened directly at a failing https address never shows a lock.
        pages.OpenPage(refusedAddress(), true, LoadKind::Navigate, false);
        TkrWebBrowser *failedPage = pages.ActivePageBrowser();
        QTRY_VERIFY_WITH_TIMEOUT(!failedPage->Busy() && failedPage->CurrentURL().startsWith(QLatin1String("https:")), 60000);
        QVERIFY(holdsFor([&] { return lock->text().isEmpty(); }));
        window.FormClose();
    }
};

ONDREL_TEST_MAIN(LockPanelTest)
#include "tst_lock_panel.moc"
