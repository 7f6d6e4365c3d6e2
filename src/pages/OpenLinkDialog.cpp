#include "OpenLinkDialog.h"

#include "settings/TkrSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ondrel {

TOpenLinkDialog::TOpenLinkDialog(TkrSettings &settings, QWidget *parent) : QDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("FrmOpenLink"));
    setWindowTitle(tr("Open"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Type the address of a page to open:")));
    m_address = new QLineEdit;
    m_address->setObjectName(QStringLiteral("edtAddress"));
    m_address->setMinimumWidth(360);
    layout->addWidget(m_address);
    m_newTab = new QCheckBox(tr("Open in a &new tab"));
    m_newTab->setObjectName(QStringLiteral("cbOnNewTab"));
    m_foreground = new QCheckBox(tr("New tab in the &foreground"));
    m_foreground->setObjectName(QStringLiteral("cbNewTabForeground"));
    m_lock = new QCheckBox(tr("&Lock the tab"));
    m_lock->setObjectName(QStringLiteral("cbLockTheTab"));
    m_newTab->setChecked(settings.OnNewTab());
    m_foreground->setChecked(settings.NewTabForeground());
    m_lock->setChecked(settings.LockTheTab());
    m_foreground->setEnabled(m_newTab->isChecked());
    connect(m_newTab, &QCheckBox::toggled, m_foreground, &QWidget::setEnabled);
    layout->addWidget(m_newTab);
    layout->addWidget(m_foreground);
    layout->addWidget(m_lock);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString TOpenLinkDialog::address() const { return m_address->text().trimmed(); }
bool TOpenLinkDialog::inNewTab() const { return m_newTab->isChecked(); }
bool TOpenLinkDialog::foreground() const { return m_foreground->isChecked(); }
bool TOpenLinkDialog::lockTab() const { return m_lock->isChecked(); }
void TOpenLinkDialog::setAddress(const QString &address) { m_address->setText(address); }

void TOpenLinkDialog::accept() {
    m_settings.SetOnNewTab(inNewTab());
    m_settings.SetNewTabForeground(foreground());
    m_settings.SetLockTheTab(lockTab());
    QDialog::accept();
}

}  // namespace ondrel
