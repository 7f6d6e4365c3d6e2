// The status bar's panels in the real main window on the real engine: the zone panel and its
// menu for pages of the test's own servers, the encryption panel's look, the connection panel's
// double click, the page-count panel and the hit test.

#include "app/MainWindow.h"
#include "chrome/CertificateView.h"
#include "chrome/PrivacyReport.h"
#include "chrome/StatusBarPanels.h"
#include "chrome/ZoneSitesDialog.h"
#include "filter/ContentControlPart.h"
#include "host/EngineProfile.h"
#include "host/CertificateErrors.h"
#include "chrome/TkrStatusBar.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "nav/ConnectionState.h"
#include "pages/PageArea.h"
#include "pages/TabsMenu.h"
#include "platform/RegistryHive.h"
#include "platform/ZoneMap.h"
#include "settings/TkrSettings.h"
#include "support/FakeRegistration.h"
#include "support/MainWindowFixture.h"
#include "support/PageScripts.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSslCertificate>
#include <QMenu>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace ondrel;
using ondrel::test::TestHttpServer;
using ondrel::test::TlsIdentity;

class StatusPanelsTest : public QObject {
    Q_OBJECT

    TestHttpServer m_plain;
    TestHttpServer m_secure;
    bool m_authorityTrusted = false;
    QTemporaryDir m_dir;
    std::unique_ptr<RegistryHive> m_hive;
    std::unique_ptr<TkrSettings> m_settings;
    test::ScriptedQuestions m_questions{true};
    std::unique_ptr<TFrmMain> m_window;
    int m_made = 0;

    TkrStatusBar &bar() const { return *m_window->findChild<TkrStatusBar *>(); }
    StatusPanel *zonePanel() const { return bar().drawnPanel(TkrStatusBar::Zone); }
    StatusBarPanels &panels() const { return *m_window->findChild<StatusBarPanels *>(); }
    QAction *command(const char *name) const { return m_window->commands().Find(QLatin1String(name)); }

    TkrWebBrowser *openAndWait(const QString &address, const QString &title) {
        m_window->pages().OpenPage(address, true, LoadKind::Navigate, false);
        TkrWebBrowser *page = m_window->pages().ActivePageBrowser();
        if (!test::waitUntil([&] { return page->LastTitle() == title && !page->Busy(); }, 60000)) return nullptr;
        return page;
    }

    // What the zone menu offers now: the captions of its entries, each with "-" when disabled.
    QStringList zoneMenuEntries() const {
        panels().BuildZoneMenu();
        QStringList entries;
        for (QAction *entry : panels().zoneMenu()->actions())
            entries << (entry->isEnabled() ? QString() : QStringLiteral("-")) + entry->text();
        return entries;
    }

    QColor colourAt(QWidget &widget, const QPoint &point) const { return widget.grab().toImage().pixelColor(point); }

private Q_SLOTS:
    void initTestCase() {
        m_authorityTrusted = TestHttpServer::TrustTestAuthority();
        QVERIFY(m_plain.listen());
        QVERIFY(m_secure.listenTls(TlsIdentity::Trusted));
        m_plain.setPage(QStringLiteral("/page"), "<title>Plain</title><p>plain");
        m_secure.setPage(QStringLiteral("/page"), "<title>Secure</title><p>secure");
    }

    void init() {
        m_hive = std::make_unique<RegistryHive>(m_dir.filePath(QStringLiteral("registry-%1.sqlite").arg(++m_made)));
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        m_settings->SetAskDefaultBrowserMode(2);
        m_window = test::StartMainWindow(*m_settings, m_questions);
        QVERIFY(m_window->startUpDone());
    }

    void cleanup() {
        if (m_window) m_window->FormClose();
        m_window.reset();
        m_settings.reset();
        m_hive.reset();
        ConnectionState::Instance().SetWorkingOffline(false);
    }

    // Add to the intranet and to the restricted sites for any page but a blank one; add to the
    // trusted sites only for an https page.
    void zoneMenuEnabling_data() {
        QTest::addColumn<bool>("secure");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("http") << false
                              << QStringList{QStringLiteral("Add to Local intranet"), QStringLiteral("-Add to Trusted sites"),
                                             QStringLiteral("Add to Restricted sites")};
        QTest::newRow("https") << true
                               << QStringList{QStringLiteral("Add to Local intranet"), QStringLiteral("Add to Trusted sites"),
                                              QStringLiteral("Add to Restricted sites")};
    }

    void zoneMenuEnabling() {
        QFETCH(bool, secure);
        QFETCH(QStringList, entries);
        if (secure) QVERIFY2(m_authorityTrusted, "certutil is needed to trust the test authority");
        const QString title = secure ? QStringLiteral("Secure") : QStringLiteral("Plain");
        QVERIFY(openAndWait((secure ? m_secure : m_plain).url(QStringLiteral("/page")).toString(), title));
        QTRY_COMPARE(zonePanel()->text(), QStringLiteral("Internet"));
        QCOMPARE(zoneMenuEntries(), entries);
    }

    // After "add to restricted sites" the panel shows the zone once the refresh ran, and the
    // menu offers only the way back; removing returns the page to the Internet zone.
    void addToRestrictedThenRemove() {
        const QString address = m_plain.url(QStringLiteral("/page")).toString();
        QVERIFY(openAndWait(address, QStringLiteral("Plain")));
        QCOMPARE(zonePanel()->property("zone").toInt(), 3);
        command("actSecurity_AddToUNTRUSTED")->trigger();
        QTRY_COMPARE(zonePanel()->text(), QStringLiteral("Restricted sites"));
        QCOMPARE(zonePanel()->property("zone").toInt(), 4);
        QCOMPARE(zonePanel()->icon().cacheKey(), StatusBarPanels::ZoneIcon(4).cacheKey());
        QCOMPARE(ZoneMap(*m_hive).ZoneOf(address), ZoneMap::Restricted);
        QCOMPARE(zoneMenuEntries(), QStringList{QStringLiteral("Remove From Restricted sites")});
        QCOMPARE(panels().zoneMenu()->actions().constFirst()->objectName(), QStringLiteral("actSecurity_RemoveFromUNTRUSTED"));

        command("actSecurity_RemoveFromUNTRUSTED")->trigger();
        QTRY_COMPARE(zonePanel()->text(), QStringLiteral("Internet"));
        QCOMPARE(ZoneMap(*m_hive).ZoneOf(address), ZoneMap::Internet);
        QCOMPARE(zoneMenuEntries().size(), 3);
    }

    // A site moved to another zone from outside the window (another program window, the
    // settings) shows on the panel once the person refreshes the page.
    void refreshReadsTheZoneAnew_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("F5") << QStringLiteral("actView_RefreshCurrent");
        QTest::newRow("Ctrl+R") << QStringLiteral("actView_RefreshCurrent2");
    }
    void refreshReadsTheZoneAnew() {
        QFETCH(QString, command);
        const QString address = m_plain.url(QStringLiteral("/page")).toString();
        QVERIFY(openAndWait(address, QStringLiteral("Plain")));
        QCOMPARE(zonePanel()->property("zone").toInt(), 3);
        QVERIFY(ZoneMap(*m_hive).SetZoneMapping(ZoneMap::Trusted, QStringLiteral("http://127.0.0.1"), true));
        QVERIFY(test::holdsFor([&] { return zonePanel()->property("zone").toInt() == 3; }, 300));
        m_window->commands().Run(command);
        QTRY_COMPARE(zonePanel()->property("zone").toInt(), 2);
        QCOMPARE(zonePanel()->text(), QStringLiteral("Trusted sites"));
    }

    // A double click on the zone panel opens the zones' sites at the restricted sites, with the
    // page's site proposed; what is added or removed shows on the panel once it closes.
    void zoneSitesDialog() {
        QVERIFY(openAndWait(m_plain.url(QStringLiteral("/page")).toString(), QStringLiteral("Plain")));
        QTest::mouseDClick(zonePanel(), Qt::LeftButton, {}, zonePanel()->rect().center());
        QTRY_VERIFY(panels().zoneSites());
        ZoneSitesDialog *dialog = panels().zoneSites();
        QCOMPARE(dialog->zone(), 4);
        auto *site = dialog->findChild<QLineEdit *>(QStringLiteral("edtZoneSite"));
        auto *sites = dialog->findChild<QListWidget *>(QStringLiteral("lvZoneSites"));
        QCOMPARE(site->text(), QStringLiteral("http://127.0.0.1"));
        QCOMPARE(sites->count(), 0);
        QVERIFY(dialog->addSite());
        QCOMPARE(sites->count(), 1);
        QCOMPARE(sites->item(0)->text(), QStringLiteral("http://127.0.0.1"));
        site->setText(QStringLiteral("*"));  // names no site
        QVERIFY(!dialog->addSite());
        QCOMPARE(sites->count(), 1);
        dialog->reject();
        QTRY_COMPARE(zonePanel()->text(), QStringLiteral("Restricted sites"));

        panels().ShowZoneSites();
        dialog = panels().zoneSites();
        QVERIFY(dialog);
        sites = dialog->findChild<QListWidget *>(QStringLiteral("lvZoneSites"));
        QCOMPARE(sites->count(), 1);
        sites->item(0)->setSelected(true);
        dialog->removeSelectedSites();
        QCOMPARE(sites->count(), 0);
        dialog->setZone(2);
        QCOMPARE(sites->count(), 0);
        dialog->reject();
        QTRY_COMPARE(zonePanel()->text(), QStringLiteral("Internet"));
    }

    // A translated format without "%s" is used with " %s" appended: the zone follows one blank.
    void formatWithoutPlaceholder() {
        MessageTable translated;
        InstallMessageTable(&translated);
        const auto uninstall = qScopeGuard([] { InstallMessageTable(nullptr); });
        translated.setText("CKR_AddTo", QStringLiteral("Hinzufügen zu"));
        translated.setText("CKR_RemoveFrom", QStringLiteral("Entfernen aus %s!"));
        QVERIFY(openAndWait(m_plain.url(QStringLiteral("/page")).toString(), QStringLiteral("Plain")));
        QCOMPARE(zoneMenuEntries().constFirst(), QStringLiteral("Hinzufügen zu Local intranet"));
        QCOMPARE(command("actSecurity_RemoveFromTRUSTED")->text(), QStringLiteral("Entfernen aus Trusted sites!"));
    }

    // A right click on the zone panel opens the zone menu, one on the page count the page list.
    void rightClicksOpenTheirMenus() {
        QVERIFY(openAndWait(m_plain.url(QStringLiteral("/page")).toString(), QStringLiteral("Plain")));
        TkrStatusBar &statusBar = bar();
        const QPoint zone = statusBar.PanelRect(TkrStatusBar::Zone).center();
        QCOMPARE(statusBar.PanelAt(zone), int(TkrStatusBar::Zone));
        QCOMPARE(statusBar.PanelAt(statusBar.PanelRect(TkrStatusBar::PageCount).center()), int(TkrStatusBar::PageCount));
        QCOMPARE(statusBar.PanelAt(QPoint(5, 5)), int(TkrStatusBar::StatusText));
        QTest::mouseClick(zonePanel(), Qt::RightButton, {}, zonePanel()->rect().center());
        QTRY_VERIFY(panels().zoneMenu()->isVisible());
        QCOMPARE(panels().zoneMenu()->actions().size(), 3);
        panels().zoneMenu()->hide();
        QWidget *count = statusBar.panel(TkrStatusBar::PageCount);
        QTest::mouseClick(count, Qt::RightButton, {}, count->rect().center());
        QMenu *pages = m_window->pages().tabsMenu();
        QTRY_VERIFY(pages->isVisible());
        // At the pointer (lifted above it where the screen ends), not below the tab row's button.
        const QPoint pointer = count->mapToGlobal(count->rect().center());
        QVERIFY2(qAbs(pages->geometry().left() - pointer.x()) <= 2, qPrintable(QString::number(pages->geometry().left())));
        QVERIFY(pages->geometry().top() > m_window->pages().mapToGlobal(QPoint(0, 0)).y() + 40);
        pages->hide();
        QTRY_VERIFY(static_cast<TkrTabsMenu *>(pages)->anchor());  // its button again
        QCOMPARE(statusBar.drawnPanel(TkrStatusBar::PageCount)->text(),
                 Msg("CKR_PagCountText") + QLatin1Char(' ') + QString::number(m_window->pages().PageCount()));
    }

    // Double-clicking the connection panel twice returns to the state before the first.
    void connectionPanelDoubleClickedTwice() {
        StatusPanel *connection = bar().drawnPanel(TkrStatusBar::Connection);
        QVERIFY(connection->isVisible());
        const bool before = ConnectionState::Instance().WorkingOffline();
        const qint64 onlinePicture = connection->icon().cacheKey();
        QTest::mouseDClick(connection, Qt::LeftButton);
        QCOMPARE(ConnectionState::Instance().WorkingOffline(), !before);
        QCOMPARE(connection->property("workingOffline").toBool(), !before);
        QVERIFY(connection->icon().cacheKey() != onlinePicture);
        QTest::mouseDClick(connection, Qt::LeftButton);
        QCOMPARE(ConnectionState::Instance().WorkingOffline(), before);
        QCOMPARE(connection->property("workingOffline").toBool(), before);
    }

    // A 128-bit page shows "128 Bit" on lime; a page in the clear leaves the panel blank.
    void encryptionPanel() {
        QVERIFY2(m_authorityTrusted, "certutil is needed to trust the test authority");
        StatusPanel *lock = bar().drawnPanel(TkrStatusBar::Encryption);
        QVERIFY(openAndWait(m_secure.url(QStringLiteral("/page")).toString(), QStringLiteral("Secure")));
        QTRY_COMPARE_WITH_TIMEOUT(lock->text(), QStringLiteral("128 Bit"), 20000);
        QCOMPARE(lock->fill(), QColor(0, 255, 0));
        const QPoint corner(lock->width() - 2, 2);
        QCOMPARE(colourAt(*lock, corner), QColor(0, 255, 0));

        QVERIFY(openAndWait(m_plain.url(QStringLiteral("/page")).toString(), QStringLiteral("Plain")));
        QTRY_COMPARE(lock->text(), QString());
        QVERIFY(!lock->fill().isValid());
        QVERIFY(colourAt(*lock, corner) != QColor(0, 255, 0));
        // Back to the secure page's tab: its level shows again.
        m_window->pages().SetActivePage(m_window->pages().PageCount() - 2);
        QTRY_COMPARE(lock->text(), QStringLiteral("128 Bit"));
    }

    // A page whose requests the content filter blocked shows the privacy icon; a double click
    // opens its report with the other sites it asked and what was blocked.
    void privacyPanelAndReport() {
        m_window->FormClose();
        m_window.reset();
        EngineProfile engine;
        m_settings->SetContentFilter(true);
        m_settings->SaveFilterPatterns({QStringLiteral("*/ad/*")});
        ContentControlPart control(*m_settings, m_questions, engine, m_dir.filePath(QStringLiteral("lists")));
        m_window = test::StartMainWindow(*m_settings, m_questions, {.parts = {&control}, .engine = &engine});
        const auto closeFirst = qScopeGuard([this] {
            m_window->FormClose();
            m_window.reset();
        });
        StatusPanel *privacy = bar().drawnPanel(TkrStatusBar::Privacy);
        QVERIFY(openAndWait(m_plain.url(QStringLiteral("/page")).toString(), QStringLiteral("Plain")));
        QVERIFY(privacy->icon().isNull());
        m_plain.setPage(QStringLiteral("/tracked"),
                        QStringLiteral("<title>Tracked</title><img src='http://localhost:%1/ad/x.gif'>"
                                       "<img src='http://localhost:%1/img/ok.gif'>")
                            .arg(m_plain.port())
                            .toUtf8());
        QVERIFY(openAndWait(m_plain.url(QStringLiteral("/tracked")).toString(), QStringLiteral("Tracked")));
        QTRY_VERIFY(privacy->property("privacyImpacted").toBool());
        QVERIFY(!privacy->icon().isNull());
        QVERIFY(!m_plain.wasRequested(QStringLiteral("/ad/x.gif")));

        QTest::mouseDClick(privacy, Qt::LeftButton, {}, privacy->rect().center());
        QTRY_VERIFY(panels().privacyReport());
        PrivacyReport *report = panels().privacyReport();
        auto *sites = report->findChild<QTreeWidget *>(QStringLiteral("tvPrivacySites"));
        QTRY_COMPARE(sites->topLevelItemCount(), 1);
        const QTreeWidgetItem *site = sites->topLevelItem(0);
        QCOMPARE((QStringList{site->text(0), site->text(1), site->text(2)}),
                 (QStringList{QStringLiteral("localhost"), QStringLiteral("1"), QStringLiteral("1")}));
        QVERIFY(report->findChild<QLabel *>(QStringLiteral("lblPrivacySummary"))->text().startsWith(QStringLiteral("1 ")));
        report->close();

        // Another page: the panel follows it.
        m_window->pages().SetActivePage(m_window->pages().PageCount() - 2);
        QTRY_VERIFY(privacy->icon().isNull());
        QVERIFY(!privacy->property("privacyImpacted").toBool());
    }

    // A double click on the encryption panel of a page of the test's TLS server shows the test
    // certificate, fetched by the program's own handshake, with its issuer above it.
    void certificateView() {
        QVERIFY2(m_authorityTrusted, "certutil is needed to trust the test authority");
        QVERIFY(openAndWait(m_secure.url(QStringLiteral("/page")).toString(), QStringLiteral("Secure")));
        StatusPanel *lock = bar().drawnPanel(TkrStatusBar::Encryption);
        QTRY_COMPARE_WITH_TIMEOUT(lock->text(), QStringLiteral("128 Bit"), 20000);
        QTest::mouseDClick(lock, Qt::LeftButton, {}, lock->rect().center());
        QTRY_VERIFY(panels().certificateView());
        CertificateView *view = panels().certificateView();
        QTRY_VERIFY_WITH_TIMEOUT(view->fetched(), 20000);
        QFile pem(QStringLiteral(ONDREL_TEST_TLS_DIR "/trusted.pem"));
        QVERIFY(pem.open(QIODevice::ReadOnly));
        const QSslCertificate expected(&pem, QSsl::Pem);
        QVERIFY(!expected.isNull());
        auto label = [view](const char *name) { return view->findChild<QLabel *>(QLatin1String(name))->text(); };
        QCOMPARE(label("lblCertificateSubject"), QStringLiteral("CN=127.0.0.1"));
        QCOMPARE(label("lblCertificateIssuer"), QStringLiteral("CN=Ondrel Test Authority"));
        QCOMPARE(label("lblCertificateFingerprint"), CertificateView::Fingerprint(expected));
        QCOMPARE(label("lblCertificateFingerprint").size(), 32 * 3 - 1);
        QVERIFY(label("lblCertificateNote").contains(QStringLiteral("127.0.0.1:%1").arg(m_secure.port())));
        QVERIFY(!view->findChild<QLabel *>(QStringLiteral("lblCertificatePageError")));
        view->close();

        // A page in the clear has no certificate to show.
        QVERIFY(openAndWait(m_plain.url(QStringLiteral("/page")).toString(), QStringLiteral("Plain")));
        QTest::mouseDClick(lock, Qt::LeftButton, {}, lock->rect().center());
        QVERIFY(test::holdsFor([&] { return !panels().certificateView(); }));
    }

    // A page continued past its certificate's error shows that error in the view too.
    void certificateViewOfAPageContinuedPastAnError() {
        TestHttpServer untrusted;
        QVERIFY(untrusted.listenTls(TlsIdentity::SelfSigned));
        untrusted.setPage(QStringLiteral("/s"), "<title>Self</title>");
        const QString address = untrusted.url(QStringLiteral("/s")).toString();
        m_window->pages().OpenPage(address, true, LoadKind::Navigate, false);
        TkrWebBrowser *page = m_window->pages().ActivePageBrowser();
        StatusPanel *lock = bar().drawnPanel(TkrStatusBar::Encryption);
        QTRY_COMPARE_WITH_TIMEOUT(lock->text(), Msg("CKR_LockCertificateError"), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(page->Engine()->CertificateErrorShown() != 0, 20000);
        const int refused = page->Engine()->CertificateErrorShown();
        // Continued past the warning (an exception for the host for the rest of the run: this
        // test comes last).
        QTRY_VERIFY_WITH_TIMEOUT(test::pageScript(page, QStringLiteral("!!document.getElementById('proceed')")).toBool(), 60000);
        test::pageScript(page, QStringLiteral("document.getElementById('proceed').click(); true"));
        QTRY_COMPARE_WITH_TIMEOUT(page->LastTitle(), QStringLiteral("Self"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(lock->text(), Msg("CKR_LockCertificateError"), 20000);
        // The lock showed the error before the page went on too: the continued page's own state
        // comes a moment after its title.
        QTRY_COMPARE_WITH_TIMEOUT(page->Engine()->CertificateErrorShown(), refused, 20000);
        panels().ShowCertificate();
        QVERIFY(panels().certificateView());
        CertificateView *view = panels().certificateView();
        auto *error = view->findChild<QLabel *>(QStringLiteral("lblCertificatePageError"));
        QVERIFY(error);
        QVERIFY(error->text().endsWith(Msg(CertificateErrorMessageKey(page->Engine()->CertificateErrorShown()))));
        QTRY_VERIFY_WITH_TIMEOUT(view->fetched(), 20000);
        QVERIFY(view->findChild<QLabel *>(QStringLiteral("lblCertificateSubject"))
                    ->text()
                    .startsWith(QStringLiteral("CN=127.0.0.1,")));
        view->close();
    }
};

int main(int argc, char **argv) {
    ondrel::test::TestEnvironment environment;
    EngineProfile::RegisterSchemes();  // as the program's entry does: the content filter needs its scheme
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    StatusPanelsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_status_panels.moc"
