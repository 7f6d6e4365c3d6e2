/*
 * Edits the site lists of zones 1, 2 and 4 through TkrSecurity. The combo box holds the zone
 * numbers as item data. Changing the zone reloads the list from SitesIn, and Add and Remove write
 * through SetZoneMapping before reloading.
 */
#include "ZoneSitesDialog.h"

#include "StatusBarPanels.h"
#include "i18n/Messages.h"
#include "platform/TkrSecurity.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ondrel {

ZoneSitesDialog::ZoneSitesDialog(TkrSecurity &security, int zone, const QString &proposedSite, QWidget *parent)
    : QDialog(parent),
      m_security(security),
      m_zones(new QComboBox),
      m_sites(new QListWidget),
      m_site(new QLineEdit(proposedSite)),
      m_add(new QPushButton(Msg("CKR_ZoneSitesAdd"))),
      m_remove(new QPushButton(Msg("CKR_ZoneSitesRemove"))) {
    setObjectName(QStringLiteral("FrmZoneSites"));
    setWindowTitle(Msg("CKR_ZoneSitesCaption"));
    // The dialog deletes itself when closed; StatusBarPanels holds it in a QPointer, which clears
    // on that deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    m_zones->setObjectName(QStringLiteral("cbZone"));
    for (int each : {1, 2, 4}) m_zones->addItem(StatusBarPanels::ZoneIcon(each), security.DisplayNameOf(each), each);
    m_sites->setObjectName(QStringLiteral("lvZoneSites"));
    m_sites->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_site->setObjectName(QStringLiteral("edtZoneSite"));
    m_add->setObjectName(QStringLiteral("btnZoneSiteAdd"));
    m_remove->setObjectName(QStringLiteral("btnZoneSiteRemove"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_zones);
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(new QLabel(Msg("CKR_ZoneSitesThisSite")));
    addRow->addWidget(m_site, 1);
    addRow->addWidget(m_add);
    layout->addLayout(addRow);
    layout->addWidget(new QLabel(Msg("CKR_ZoneSitesList")));
    auto *listRow = new QHBoxLayout;
    listRow->addWidget(m_sites, 1);
    auto *listButtons = new QVBoxLayout;
    listButtons->addWidget(m_remove);
    listButtons->addStretch();
    listRow->addLayout(listButtons);
    layout->addLayout(listRow);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_zones, &QComboBox::currentIndexChanged, this, &ZoneSitesDialog::showSites);
    connect(m_add, &QPushButton::clicked, this, &ZoneSitesDialog::addSite);
    connect(m_site, &QLineEdit::returnPressed, this, &ZoneSitesDialog::addSite);
    connect(m_remove, &QPushButton::clicked, this, &ZoneSitesDialog::removeSelectedSites);
    connect(m_sites, &QListWidget::itemSelectionChanged, this,
            [this] { m_remove->setEnabled(!m_sites->selectedItems().isEmpty()); });
    connect(m_site, &QLineEdit::textChanged, this, [this](const QString &text) { m_add->setEnabled(!text.trimmed().isEmpty()); });
    // This is set by hand because the proposed text was in place before the textChanged connection
    // above existed.
    m_add->setEnabled(!proposedSite.trimmed().isEmpty());
    // When the zone differs from the first item, the index change already reloads the list. The
    // explicit call covers zone 1 and any zone not in the box, which setZone ignores, leaving the
    // first item current.
    setZone(zone);
    showSites();
    resize(460, 380);
}

int ZoneSitesDialog::zone() const { return m_zones->currentData().toInt(); }

void ZoneSitesDialog::setZone(int zone) {
    const int index = m_zones->findData(zone);
    if (index >= 0) m_zones->setCurrentIndex(index);
}

bool ZoneSitesDialog::addSite() {
    // A rejected site is selected and focused so it can be retyped at once.
    if (!m_security.SetZoneMapping(zone(), m_site->text(), true)) {
        m_site->selectAll();
        m_site->setFocus();
        return false;
    }
    // Clearing the box also disables Add through the textChanged handler.
    m_site->clear();
    showSites();
    return true;
}

void ZoneSitesDialog::removeSelectedSites() {
    // Results are ignored. The list is rebuilt only after the loop, so the selected items stay
    // valid while it runs.
    for (const QListWidgetItem *item : m_sites->selectedItems()) m_security.SetZoneMapping(zone(), item->text(), false);
    showSites();
}

void ZoneSitesDialog::showSites() {
    m_sites->clear();
    m_sites->addItems(m_security.SitesIn(zone()));
    // Nothing is selected after a reload, so Remove starts disabled.
    m_remove->setEnabled(false);
}

}  // namespace ondrel
