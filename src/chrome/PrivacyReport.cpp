/*
 * Builds a self-deleting dialog about one page's requests. ThirdParties compares each site's
 * registrable domain with the page's own. The constructor counts blocked requests over all sites,
 * subtracts those at third parties to get what was blocked of the page's own site, shows a summary
 * line, then one row per third-party site and, if anything of its own was blocked, one row for the
 * page's own host.
 */
#include "PrivacyReport.h"

#include "filter/AdblockList.h"
#include "i18n/Messages.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace ondrel {

QList<SiteRequests> PrivacyReport::ThirdParties(const QString &address, const QList<SiteRequests> &sites) {
    const QString own = registrableDomain(QUrl(address).host().toLower());
    QList<SiteRequests> third;
    for (const SiteRequests &site : sites)
        if (own.isEmpty() || registrableDomain(site.host) != own) third << site;
    return third;
}

PrivacyReport::PrivacyReport(const QString &address, const QList<SiteRequests> &sites, QWidget *parent)
    : QDialog(parent), m_sites(new QTreeWidget) {
    setObjectName(QStringLiteral("FrmPrivacyReport"));
    setWindowTitle(Msg("CKR_PrivacyCaption"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *page = new QLabel(Msg("CKR_PrivacyPage") + QLatin1Char(' ') + address);
    page->setObjectName(QStringLiteral("lblPrivacyPage"));
    page->setWordWrap(true);
    page->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(page);

    const QList<SiteRequests> third = ThirdParties(address, sites);
    int blocked = 0, ownBlocked = 0;
    for (const SiteRequests &site : sites) blocked += site.blocked;
    // Own-site blocks are the total minus the third parties' blocks: 7 blocked in all with 5 at
    // third parties leaves 2 for the page's own site.
    for (const SiteRequests &site : third) ownBlocked -= site.blocked;
    ownBlocked += blocked;
    auto *summary = new QLabel(blocked == 0 ? Msg("CKR_PrivacyNothingBlocked")
                                            : Msg("CKR_PrivacyBlocked").replace(QStringLiteral("%s"), QString::number(blocked)));
    summary->setObjectName(QStringLiteral("lblPrivacySummary"));
    summary->setWordWrap(true);
    layout->addWidget(summary);

    layout->addWidget(new QLabel(third.isEmpty() ? Msg("CKR_PrivacyNoThirdParties") : Msg("CKR_PrivacyThirdParties")));
    m_sites->setObjectName(QStringLiteral("tvPrivacySites"));
    m_sites->setRootIsDecorated(false);
    m_sites->setHeaderLabels({Msg("CKR_PrivacySite"), Msg("CKR_PrivacyAllowed"), Msg("CKR_PrivacyBlockedColumn")});
    for (const SiteRequests &site : third) {
        auto *item = new QTreeWidgetItem(m_sites, {site.host, QString::number(site.allowed), QString::number(site.blocked)});
        item->setTextAlignment(1, Qt::AlignRight);
        item->setTextAlignment(2, Qt::AlignRight);
    }
    // The own-site row shows only its blocked count; its allowed column stays empty.
    if (ownBlocked > 0) {
        auto *item = new QTreeWidgetItem(m_sites, {QUrl(address).host() + QLatin1Char(' ') + Msg("CKR_PrivacyOwnSite"), QString(),
                                                   QString::number(ownBlocked)});
        item->setTextAlignment(2, Qt::AlignRight);
    }
    // The site column takes the spare width while the two count columns keep theirs.
    m_sites->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_sites->header()->setStretchLastSection(false);
    layout->addWidget(m_sites);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(520, 360);
}

}  // namespace ondrel
