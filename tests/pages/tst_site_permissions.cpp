// Sites' permission requests on the real engine: the question bar above the page, the answer
// reaching the page, and answers remembered in the settings store until they are cleared.

#include "host/QtWebEngine.h"
#include "host/ZTWebBrowser.h"
#include "pages/SitePermissions.h"
#include "settings/TkrSettings.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include <memory>

using namespace ondrel;
using ondrel::test::TestHttpServer;

// Test functions run in declaration order and share one server, hive and permission memory, so an
// answer stored by one test stays in the hive for the ones after it unless it is cleared.
class SitePermissionsTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    test::TempHive m_hive;
    // Created in initTestCase over the hive's settings; each host gets only a raw pointer to it,
    // so it must outlive every host opened by the tests.
    std::unique_ptr<SitePermissions> m_memory;

    // A page that asks to show notifications and puts the answer into its title.
    std::unique_ptr<TkrWebBrowser> openAskingPage() {
        auto host = std::make_unique<TkrWebBrowser>();
        host->SetPermissionMemory(m_memory.get());
        host->resize(800, 600);
        host->show();
        host->Navigate(m_server.url(QStringLiteral("/ask")).toString());
        return host;
    }

    // Reads the title straight from the engine page; the cast expects the host's engine to be a
    // QtWebEngine.
    static QString title(TkrWebBrowser &host) { return qobject_cast<QtWebEngine *>(host.Engine())->page()->title(); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        // The page asks for notification permission as soon as it loads and writes the answer
        // string into its title, which the tests poll to see what reached the page.
        m_server.setPage(QStringLiteral("/ask"),
                         "<title>asking</title><script>Notification.requestPermission().then(function(r) {"
                         " document.title = r; });</script>");
        m_memory = std::make_unique<SitePermissions>(m_hive.settings());
    }

    void questionBarAnswersAndRemembers() {
        // The origin is the server address without a path; it is the key of the stored answer and
        // the start of the bar's question text.
        const QString origin = m_server.url().adjusted(QUrl::RemovePath).toString();
        {
            // Each host lives only inside its own block, so the page is destroyed before the store
            // is checked and before the next page opens.
            auto host = openAskingPage();
            QTRY_VERIFY_WITH_TIMEOUT(host->PermissionBar()->isVisible(), 60000);
            const QString text = host->PermissionBar()->findChild<QLabel *>(QStringLiteral("permissionText"))->text();
            QCOMPARE(text, origin + QStringLiteral(" wants to show notifications."));
            // Remember must be checked before Allow is clicked for the answer to be stored.
            host->PermissionBar()->findChild<QCheckBox *>(QStringLiteral("permissionRemember"))->setChecked(true);
            host->PermissionBar()->findChild<QPushButton *>(QStringLiteral("permissionAllow"))->click();
            QTRY_COMPARE_WITH_TIMEOUT(title(*host), QStringLiteral("granted"), 30000);
            QVERIFY(!host->PermissionBar()->isVisible());
        }
        QCOMPARE(m_hive.settings().SitePermission(origin, QStringLiteral("notifications")), std::optional<bool>(true));

        // A new page of the same site gets the remembered answer without a question.
        TkrSettings reread(m_hive.hive());
        // A second settings object over the same hive reads the answer back, which shows it was
        // written to the hive and not only held in memory.
        QCOMPARE(reread.SitePermission(origin, QStringLiteral("notifications")), std::optional<bool>(true));
        {
            auto host = openAskingPage();
            // No question bar this time: the stored answer alone turns the title to granted.
            QTRY_COMPARE_WITH_TIMEOUT(title(*host), QStringLiteral("granted"), 60000);
            QVERIFY(!host->PermissionBar()->isVisible());
        }

        // Cleared, the site is asked again; a denial not remembered stays unremembered.
        m_hive.settings().ClearSitePermissions();
        QCOMPARE(m_hive.settings().SitePermission(origin, QStringLiteral("notifications")), std::nullopt);
        {
            auto host = openAskingPage();
            QTRY_VERIFY_WITH_TIMEOUT(host->PermissionBar()->isVisible(), 60000);
            // The remember box is left unchecked, so this denial reaches the page but is not
            // stored.
            host->PermissionBar()->findChild<QPushButton *>(QStringLiteral("permissionDeny"))->click();
            QTRY_COMPARE_WITH_TIMEOUT(title(*host), QStringLiteral("denied"), 30000);
        }
        QCOMPARE(m_hive.settings().SitePermission(origin, QStringLiteral("notifications")), std::nullopt);
    }

    void damagedStoredAnswerIsNoAnswer() {
        // A raw string written straight into the Permissions key, bypassing SetSitePermission;
        // reading it must give no answer rather than true.
        m_hive.hive().writeString(QString::fromLatin1(TkrSettings::kProgramKey) + QStringLiteral("\\Permissions"),
                                  QStringLiteral("http://x notifications"), QStringLiteral("yes"));
        // A properly stored false still reads back as false, so only the damaged value is ignored.
        m_hive.settings().SetSitePermission(QStringLiteral("http://y"), QStringLiteral("camera"), false);
        QCOMPARE(m_hive.settings().SitePermission(QStringLiteral("http://y"), QStringLiteral("camera")),
                 std::optional<bool>(false));
        QCOMPARE(m_hive.settings().SitePermission(QStringLiteral("http://x"), QStringLiteral("notifications")), std::nullopt);
    }
};

ONDREL_TEST_MAIN(SitePermissionsTest)
#include "tst_site_permissions.moc"
