#pragma once

#include "chrome/CertificateView.h"
#include "chrome/PrivacyReport.h"
#include "chrome/ZoneSitesDialog.h"
#include "platform/TkrSecurity.h"

#include <QObject>
#include <QPointer>

#include <array>

class QAction;
class QIcon;
class QLabel;
class QMenu;
class QPoint;

namespace ondrel {

class CommandRegistry;
class PageArea;
class TkrSettings;
class TkrStatusBar;
class TkrWebBrowser;

// What the status bar shows of the active page and what its panels do: the status text, the
// progress, the zoom, the page count, the connection, the privacy state, the encryption and
// the security zone of the page's address, with the zone menu ("pmSecurity") and its commands
// that move the page's site between the zones.
class StatusBarPanels : public QObject {
    Q_OBJECT
public:
    // The zone menu's six commands in the order of the Part's table: add to the intranet,
    // the trusted and the restricted sites, and remove from each.
    static constexpr std::array<const char *, 6> kZoneCommands{
        "actSecurity_AddToINTRANET",      "actSecurity_AddToTRUSTED",      "actSecurity_AddToUNTRUSTED",
        "actSecurity_RemoveFromINTRANET", "actSecurity_RemoveFromTRUSTED", "actSecurity_RemoveFromUNTRUSTED"};

    StatusBarPanels(TkrStatusBar &bar, PageArea &pages, TkrSettings &settings, CommandRegistry &commands);
    ~StatusBarPanels() override;

    // Shows the active page's progress, zoom, page count, lock, privacy and zone anew.
    void Refresh();
    // Progress and page count (and the zoom figure) of the active page.
    void UpdateStatusPanels();
    // When the browser is the active page's, shows the zone of the address (or, when none is
    // given, of the page's current address).
    void UpdateSecurityZone(const TkrWebBrowser *browser, const QString &address = QString());

    TkrSecurity &security() { return m_security; }
    // The zone menu, filled as it opens.
    QMenu *zoneMenu() const { return m_zoneMenu; }
    // Fills the zone menu for the active page (done as it opens).
    void BuildZoneMenu();

    static QIcon ZoneIcon(int zone);
    // The certificate view opened last by a double click on the encryption panel, while open.
    CertificateView *certificateView() const { return m_certificateView; }
    // Opens the certificate view of the active page's site; nothing for a page in the clear.
    void ShowCertificate();
    // Opens the privacy report of the active page; the report opened last, while open.
    void ShowPrivacyReport();
    PrivacyReport *privacyReport() const { return m_privacyReport; }
    // Opens the sites of the zones, at the active page's zone (or the restricted sites); the
    // zone is read anew when it closes.
    void ShowZoneSites();
    ZoneSitesDialog *zoneSites() const { return m_zoneSites; }

private:
    void createZoneCommands(CommandRegistry &commands);
    void placeButtons(CommandRegistry &commands);
    void runZoneCommand(int zone, bool add);
    void onDoubleClick(int panel);
    void onRightClick(int panel, const QPoint &globalPosition);
    // The encryption panel: blank for a page sent in the clear, else the encryption level,
    // marked when parts of the page are not secure or its certificate was not valid.
    void showSecureLock(int state);
    void showConnection(bool workingOffline);
    void showPrivacy(bool impacted);
    void showStatusText(const QString &text);
    void showZone();

    TkrStatusBar &m_bar;
    PageArea &m_pages;
    TkrSettings &m_settings;
    TkrSecurity m_security;
    QLabel *m_zoom;
    QMenu *m_zoneMenu;
    std::array<QAction *, 6> m_zoneActions{};
    QPointer<CertificateView> m_certificateView;
    QPointer<PrivacyReport> m_privacyReport;
    QPointer<ZoneSitesDialog> m_zoneSites;
};

}  // namespace ondrel
