/*
 * Fills the status bar's panels from the active page and runs what those panels offer. The
 * constructor adds the zoom label, creates six zone commands and the button row, and connects
 * PageArea's signals about the active page and ConnectionState's changes to the show methods;
 * Refresh redraws all panels when the active page changes. m_security holds the zone of the active
 * page's address and the sites assigned to zones. The zone menu is built just before it opens;
 * double clicks and right clicks on panels open dialogs or menus, and each dialog closes an
 * earlier one of its kind first.
 */
#include "StatusBarPanels.h"

#include "CertificateView.h"
#include "TkrStatusBar.h"
#include "host/CertificateErrors.h"
#include "common/CommandRegistry.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "nav/ConnectionState.h"
#include "pages/PageArea.h"
#include "pages/TabsMenu.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

namespace ondrel {

namespace {

// Commands 0 to 2 add the current site to these zones in this order and commands 3 to 5 remove it,
// so command 4 removes from zone 2.
constexpr std::array<int, 3> kMenuZones{1, 2, 4};  // intranet, trusted sites, restricted sites

// The first of the names found in the icon theme wins; with none found the style's standard icon
// is used, so an icon is always returned.
QIcon themeIcon(std::initializer_list<const char *> names, QStyle::StandardPixmap fallback) {
    for (const char *name : names)
        if (QIcon::hasThemeIcon(QLatin1String(name))) return QIcon::fromTheme(QLatin1String(name));
    return QApplication::style()->standardIcon(fallback);
}

// A translated format with "%s" filled in; a format without "%s" gets " %s" appended first.
QString fillFormat(QString format, const QString &name) {
    if (!format.contains(QLatin1String("%s"))) format += QStringLiteral(" %s");
    // Only the first "%s" is replaced: a format "X" with no placeholder becomes "X %s" and then
    // "X" followed by the name.
    return format.replace(format.indexOf(QLatin1String("%s")), 2, name);
}

// The pictures of the arrangement buttons, drawn as window frames: one filling the picture,
// three overlapping, two above each other, two side by side.
QIcon arrangementIcon(const QString &command) {
    // Each frame is filled with the base colour, given a 3-pixel highlight band at its top and
    // outlined one pixel in from its right and bottom edge so the line stays inside it.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QColor frame = QApplication::palette().color(QPalette::WindowText);
    const QColor title = QApplication::palette().color(QPalette::Highlight);
    auto window = [&](const QRect &r) {
        painter.fillRect(r, QApplication::palette().color(QPalette::Base));
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 3), title);
        painter.setPen(frame);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    };
    // Cascade frames start at 1, 4 and 7 and are 9 wide, so the last reaches pixel 15; any command
    // not named here is drawn as two frames side by side.
    if (command == QLatin1String("sbMDI_Maximize")) window({1, 1, 14, 14});
    else if (command == QLatin1String("sbMDI_Cascade"))
        for (int i = 0; i < 3; ++i) window({1 + 3 * i, 1 + 3 * i, 9, 9});
    else if (command == QLatin1String("sbMDI_Horizontally")) {
        window({1, 1, 14, 7});
        window({1, 8, 14, 7});
    } else {
        window({1, 1, 7, 14});
        window({8, 1, 7, 14});
    }
    return QIcon(picture);
}

}  // namespace

StatusBarPanels::StatusBarPanels(TkrStatusBar &bar, PageArea &pages, TkrSettings &settings, CommandRegistry &commands)
    : QObject(&bar),
      m_bar(bar),
      m_pages(pages),
      m_settings(settings),
      m_security(settings.hive(),
                 [](int zone) {
                     // Display names by zone number, 0 to 4.
                     static constexpr std::array<const char *, TkrSecurity::kZoneCount> names{
                         "CKR_ZoneMyComputer", "CKR_ZoneIntranet", "CKR_ZoneTrusted", "CKR_ZoneInternet", "CKR_ZoneRestricted"};
                     return Msg(names[size_t(zone)]);
                 }),
      m_zoom(new QLabel),
      m_zoneMenu(new QMenu(&bar)) {
    m_zoom->setObjectName(QStringLiteral("sbZoom"));
    m_bar.insertPermanentWidget(1, m_zoom);  // beside the progress
    m_zoneMenu->setObjectName(QStringLiteral("pmSecurity"));
    connect(m_zoneMenu, &QMenu::aboutToShow, this, &StatusBarPanels::BuildZoneMenu);
    createZoneCommands(commands);
    placeButtons(commands);

    ConnectionState &connection = ConnectionState::Instance();
    connect(&connection, &ConnectionState::changed, this, &StatusBarPanels::showConnection);
    // The panel is drawn now with the current state; later it follows ConnectionState::changed.
    showConnection(connection.WorkingOffline());
    connect(&m_bar, &TkrStatusBar::panelDoubleClicked, this, &StatusBarPanels::onDoubleClick);
    connect(&m_bar, &TkrStatusBar::panelRightClicked, this, &StatusBarPanels::onRightClick);
    connect(&m_pages, &PageArea::activeStatusText, this, &StatusBarPanels::showStatusText);
    connect(&m_pages, &PageArea::activeProgress, this, [this](int percent) {
        m_bar.drawnPanel(TkrStatusBar::Progress)->setText(QString::number(percent) + QLatin1Char('%'));
    });
    connect(&m_pages, &PageArea::activeSecureLock, this, &StatusBarPanels::showSecureLock);
    connect(&m_pages, &PageArea::activePrivacyImpacted, this, &StatusBarPanels::showPrivacy);
    connect(&m_pages, &PageArea::activeNavigating, this,
            [this](const QString &address) { UpdateSecurityZone(m_pages.ActivePageBrowser(), address); });
    connect(&m_pages, &PageArea::pageCountChanged, this, &StatusBarPanels::UpdateStatusPanels);
    connect(&m_pages, &PageArea::activePageChanged, this, &StatusBarPanels::Refresh);
    // Every panel shows the active page from the start.
    Refresh();
}

StatusBarPanels::~StatusBarPanels() = default;

// Zone 3 and any number not listed take the default icon.
QIcon StatusBarPanels::ZoneIcon(int zone) {
    switch (zone) {
    case 0:
        return themeIcon({"computer"}, QStyle::SP_ComputerIcon);
    case 1:
        return themeIcon({"network-workgroup", "network-wired"}, QStyle::SP_DriveNetIcon);
    case 2:
        return themeIcon({"security-high", "emblem-default", "emblem-favorite"}, QStyle::SP_DialogApplyButton);
    case 4:
        return themeIcon({"security-low", "emblem-unreadable", "process-stop"}, QStyle::SP_BrowserStop);
    default:
        return themeIcon({"applications-internet", "internet-web-browser"}, QStyle::SP_DriveNetIcon);
    }
}

void StatusBarPanels::createZoneCommands(CommandRegistry &commands) {
    for (size_t i = 0; i < kZoneCommands.size(); ++i) {
        auto *action = new QAction(this);
        action->setObjectName(QLatin1String(kZoneCommands[i]));
        // For command 4, zone is kMenuZones[1], which is 2, and add is false.
        const int zone = kMenuZones[i % 3];
        const bool add = i < 3;
        connect(action, &QAction::triggered, this, [this, zone, add] { runZoneCommand(zone, add); });
        commands.Register(action);
        m_zoneActions[i] = action;
    }
}

void StatusBarPanels::placeButtons(CommandRegistry &commands) {
    // In child-window mode the four arrangement buttons come first, then first and last tab.
    QStringList names;
    if (m_pages.childWindowMode())
        names << QStringLiteral("sbMDI_Maximize") << QStringLiteral("sbMDI_Cascade") << QStringLiteral("sbMDI_Horizontally")
              << QStringLiteral("sbMDI_Vertically");
    names << QStringLiteral("sbFirstTab") << QStringLiteral("sbLastTab");
    QWidget *holder = m_bar.panel(TkrStatusBar::Buttons);
    auto *row = static_cast<QHBoxLayout *>(holder->layout());
    for (const QString &name : std::as_const(names)) {
        // Only registered commands get a button; child-window mode adds the four arrangement
        // commands ahead of the two tab commands.
        if (!commands.Contains(name)) continue;
        QAction *command = commands.Find(name);
        // An icon already set on the command is kept; only commands without one get a drawn or
        // theme icon.
        if (command->icon().isNull())
            command->setIcon(name.startsWith(QLatin1String("sbMDI_")) ? arrangementIcon(name)
                             : name == QLatin1String("sbFirstTab")    ? themeIcon({"go-first"}, QStyle::SP_MediaSkipBackward)
                                                                      : themeIcon({"go-last"}, QStyle::SP_MediaSkipForward));
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("btn") + name);
        button->setDefaultAction(command);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // A 12-pixel icon in an 18-pixel button keeps the row low enough for the status bar.
        button->setIconSize(QSize(12, 12));
        button->setFixedSize(18, 18);
        row->addWidget(button);
    }
}

void StatusBarPanels::Refresh() {
    UpdateStatusPanels();
    const TkrWebBrowser *browser = m_pages.ActivePageBrowser();
    showSecureLock(browser ? browser->SecureLockIcon() : WebEngine::LockUnsecure);
    showPrivacy(browser && browser->PrivacyImpacted());
    UpdateSecurityZone(browser);
}

void StatusBarPanels::UpdateStatusPanels() {
    const TkrWebBrowser *browser = m_pages.ActivePageBrowser();
    // Progress is set only when a page is active; zoom shows 100 when none is.
    if (browser) m_bar.drawnPanel(TkrStatusBar::Progress)->setText(QString::number(browser->Progress()) + QLatin1Char('%'));
    m_zoom->setText(Msg("CKR_ZoomText") + QLatin1Char(' ') + QString::number(browser ? browser->Zoom() : 100) + QLatin1Char('%'));
    m_bar.drawnPanel(TkrStatusBar::PageCount)
        ->setText(Msg("CKR_PagCountText") + QLatin1Char(' ') + QString::number(m_pages.PageCount()));
    m_bar.update();
}

void StatusBarPanels::UpdateSecurityZone(const TkrWebBrowser *browser, const QString &address) {
    // Calls for a page that is not active are ignored; an empty address means the page's current
    // address.
    if (!browser || browser != m_pages.ActivePageBrowser()) return;
    m_security.AssignURL(address.isEmpty() ? browser->CurrentURL() : address);
    showZone();
}

void StatusBarPanels::showZone() {
    StatusPanel *panel = m_bar.drawnPanel(TkrStatusBar::Zone);
    panel->setLook(ZoneIcon(m_security.ZoneIndex()), m_security.ZoneDisplayName());
    panel->setProperty("zone", m_security.ZoneIndex());
}

void StatusBarPanels::BuildZoneMenu() {
    // Texts and icons are rebuilt at each opening, from the current zone names.
    const QString addFormat = Msg("CKR_AddTo");
    const QString removeFormat = Msg("CKR_RemoveFrom");
    const TkrWebBrowser *browser = m_pages.ActivePageBrowser();
    const QString address = browser ? browser->CurrentURL().toLower() : QString();
    m_zoneMenu->clear();
    for (size_t i = 0; i < m_zoneActions.size(); ++i) {
        const int zone = kMenuZones[i % 3];
        m_zoneActions[i]->setText(fillFormat(i < 3 ? addFormat : removeFormat, m_security.DisplayNameOf(zone)));
        m_zoneActions[i]->setIcon(ZoneIcon(zone));
    }
    // The address is lowercased, so adding to trusted sites is enabled for any address starting
    // with https in any case; intranet and restricted need only a page whose address is not
    // about:blank.
    const bool notBlank = browser && address != QLatin1String("about:blank");
    m_zoneActions[0]->setEnabled(notBlank);
    m_zoneActions[1]->setEnabled(browser && address.left(8) == QLatin1String("https://"));
    m_zoneActions[2]->setEnabled(notBlank);
    // The menu depends on the current zone: a page in zone 1, 2 or 4 is offered removal from that
    // zone, an internet page the three additions, and zone 0 gets an empty menu.
    switch (m_security.ZoneIndex()) {
    case 1:
        m_zoneMenu->addAction(m_zoneActions[3]);
        break;
    case 2:
        m_zoneMenu->addAction(m_zoneActions[4]);
        break;
    case 3:
        m_zoneMenu->addActions({m_zoneActions[0], m_zoneActions[1], m_zoneActions[2]});
        break;
    case 4:
        m_zoneMenu->addAction(m_zoneActions[5]);
        break;
    default:
        break;
    }
}

void StatusBarPanels::runZoneCommand(int zone, bool add) {
    // Without an active page no mapping changes, but the refresh is still queued.
    if (const TkrWebBrowser *browser = m_pages.ActivePageBrowser()) m_security.SetZoneMapping(zone, browser->CurrentURL(), add);
    // The zone is read anew once the window's events have run, as after any change of page.
    QMetaObject::invokeMethod(this, &StatusBarPanels::Refresh, Qt::QueuedConnection);
}

void StatusBarPanels::ShowCertificate() {
    TkrWebBrowser *browser = m_pages.ActivePageBrowser();
    // Only a page with a lock shown and an https address with a host has a certificate to show; a
    // nonzero error adds its translated message.
    if (!browser || browser->SecureLockIcon() == WebEngine::LockUnsecure) return;
    const QUrl address(browser->LocationURL());
    if (address.scheme() != QLatin1String("https") || address.host().isEmpty()) return;
    const int error = browser->Engine()->CertificateErrorShown();
    // An open certificate view is closed before a new one opens.
    if (m_certificateView) m_certificateView->close();
    m_certificateView = new CertificateView(address, error ? Msg(CertificateErrorMessageKey(error)) : QString(), m_bar.window());
    m_certificateView->show();
}

void StatusBarPanels::ShowPrivacyReport() {
    TkrWebBrowser *browser = m_pages.ActivePageBrowser();
    if (!browser) return;
    if (m_privacyReport) m_privacyReport->close();
    m_privacyReport = new PrivacyReport(browser->CurrentURL(), browser->Engine()->RequestsBySite(), m_bar.window());
    m_privacyReport->show();
}

void StatusBarPanels::ShowZoneSites() {
    const TkrWebBrowser *browser = m_pages.ActivePageBrowser();
    QString site;
    if (browser) {
        const QUrl address(browser->CurrentURL());
        // The site is scheme and host only; an address without a host leaves it empty.
        if (!address.host().isEmpty()) site = address.scheme() + QStringLiteral("://") + address.host();
    }
    const int zone = m_security.ZoneIndex();
    if (m_zoneSites) m_zoneSites->close();
    // The dialog opens on the current zone when it is intranet or trusted, otherwise on restricted
    // sites; when it closes the panels are refreshed so a changed zone shows.
    m_zoneSites = new ZoneSitesDialog(m_security, zone == 1 || zone == 2 ? zone : 4, site, m_bar.window());
    connect(m_zoneSites, &QDialog::finished, this, &StatusBarPanels::Refresh);
    m_zoneSites->show();
}

void StatusBarPanels::onDoubleClick(int panel) {
    if (panel == TkrStatusBar::Zone) ShowZoneSites();
    if (panel == TkrStatusBar::Encryption) ShowCertificate();
    if (panel == TkrStatusBar::Privacy) {
        ShowPrivacyReport();
        // The panels are refreshed once the events in hand have run.
        QMetaObject::invokeMethod(this, &StatusBarPanels::Refresh, Qt::QueuedConnection);
    }
    if (panel == TkrStatusBar::Connection) {
        ConnectionState &connection = ConnectionState::Instance();
        // The connection icon follows through ConnectionState::changed, connected in the
        // constructor.
        connection.SetWorkingOffline(!connection.WorkingOffline());
        m_bar.update();
    }
}

void StatusBarPanels::onRightClick(int panel, const QPoint &globalPosition) {
    if (panel == TkrStatusBar::PageCount) {
        // At the pointer, not below the menu's button: without its anchor while open from here.
        if (auto *menu = qobject_cast<TkrTabsMenu *>(m_pages.tabsMenu())) {
            // The anchor button is guarded, and the single-shot connection restores it when this
            // popup hides.
            QPointer<QWidget> button = menu->anchor();
            menu->setAnchor(nullptr);
            connect(
                menu, &QMenu::aboutToHide, menu, [menu, button] { menu->setAnchor(button); }, Qt::SingleShotConnection);
        }
        m_pages.tabsMenu()->popup(globalPosition);
    } else if (panel == TkrStatusBar::Zone) m_zoneMenu->popup(globalPosition);
}

void StatusBarPanels::showStatusText(const QString &text) {
    // An address that cannot be reached now is drawn grey and bold.
    m_bar.setStatusTextUnavailable(ConnectionState::Instance().KnownUnavailable(text) && QUrl(text).isValid());
    m_bar.showMessage(text);
}

void StatusBarPanels::showConnection(bool workingOffline) {
    StatusPanel *panel = m_bar.drawnPanel(TkrStatusBar::Connection);
    const QIcon icon = workingOffline ? themeIcon({"network-offline"}, QStyle::SP_MessageBoxWarning)
                                      : themeIcon({"network-wired", "network-idle"}, QStyle::SP_DriveNetIcon);
    panel->setLook(icon, QString());
    panel->setPixmap(icon.pixmap(16, 16));  // read by those who ask the panel what it shows
    panel->setProperty("workingOffline", workingOffline);
}

void StatusBarPanels::showPrivacy(bool impacted) {
    StatusPanel *panel = m_bar.drawnPanel(TkrStatusBar::Privacy);
    panel->setLook(impacted ? themeIcon({"security-medium", "dialog-warning"}, QStyle::SP_MessageBoxWarning) : QIcon(),
                   QString());
    panel->setProperty("privacyImpacted", impacted);
}

void StatusBarPanels::showSecureLock(int state) {
    struct Look {
        const char *text;
        const char *hint;
        QColor fill;
        QColor color;
    };
    // An unsecure or unknown state leaves text null, so the panel is emptied; it is also emptied
    // when no page is active, while the state property is set in every case.
    Look look{nullptr, nullptr, {}, {}};
    switch (state) {
    case WebEngine::LockSecure:
        look = {"CKR_LockSecure", "CKR_LockSecureHint", QColor(0x00, 0xff, 0x00), Qt::black};
        break;
    case WebEngine::LockMixed:
        look = {"CKR_LockMixed", "CKR_LockMixedHint", QColor(0xff, 0xd5, 0x4f), Qt::black};
        break;
    case WebEngine::LockCertificateError:
        look = {"CKR_LockCertificateError", "CKR_LockCertificateErrorHint", QColor(0xc5, 0x22, 0x1f), Qt::white};
        break;
    default:
        break;
    }
    StatusPanel *panel = m_bar.drawnPanel(TkrStatusBar::Encryption);
    panel->setProperty("secureLock", state);
    if (!look.text || !m_pages.ActivePageBrowser()) {
        panel->setLook(QIcon(), QString());
        panel->setToolTip(QString());
        return;
    }
    // Only a secure lock gets the closed-lock icon; mixed content and certificate errors share the
    // warning icon and differ by colour and text.
    const QIcon lock = state == WebEngine::LockSecure
                           ? themeIcon({"channel-secure-symbolic", "system-lock-screen"}, QStyle::SP_DialogYesButton)
                           : themeIcon({"channel-insecure-symbolic", "dialog-warning"}, QStyle::SP_MessageBoxWarning);
    panel->setLook(lock, Msg(look.text), look.fill, look.color);
    panel->setToolTip(Msg(look.hint));
}

}  // namespace ondrel
