/*
 * Builds a dialog with an info text, an address field and three check boxes whose starting states
 * come from the settings. The states are written back only when the dialog is accepted. Callers
 * read the address and choices through the getters afterwards.
 */
#include "OpenLinkDialog.h"

#include "i18n/Messages.h"
#include "settings/TkrSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ondrel {

TOpenLinkDialog::TOpenLinkDialog(TkrSettings &settings, QWidget *parent) : QDialog(parent), m_settings(settings) {
    // Some object names serve as lookup keys: memInfo for the translated text, btnOk and btnCancel
    // for findChild below. Renaming one breaks that lookup.
    setObjectName(QStringLiteral("FrmOpenLink"));
    auto *layout = new QVBoxLayout(this);
    m_info = new QLabel;
    m_info->setObjectName(QStringLiteral("memInfo"));
    m_info->setWordWrap(true);
    layout->addWidget(m_info);
    m_address = new QLineEdit;
    m_address->setObjectName(QStringLiteral("edtAddress"));
    m_address->setMinimumWidth(360);
    layout->addWidget(m_address);
    m_newTab = new QCheckBox;
    m_newTab->setObjectName(QStringLiteral("cbOnNewTab"));
    m_foreground = new QCheckBox;
    m_foreground->setObjectName(QStringLiteral("cbNewTabForeground"));
    m_lock = new QCheckBox;
    m_lock->setObjectName(QStringLiteral("cbLockTheTab"));
    m_newTab->setChecked(settings.OnNewTab());
    m_foreground->setChecked(settings.NewTabForeground());
    m_lock->setChecked(settings.LockTheTab());
    // The initial state is set here because toggled fires only on later changes. The foreground
    // box stays usable only while the new-tab box is checked.
    m_foreground->setEnabled(m_newTab->isChecked());
    connect(m_newTab, &QCheckBox::toggled, m_foreground, &QWidget::setEnabled);
    layout->addWidget(m_newTab);
    layout->addWidget(m_foreground);
    layout->addWidget(m_lock);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Runs last, once every named widget exists.
    TranslateNewWindow(*this, settings.CurrentLanguage());
}

void TOpenLinkDialog::ApplyTranslationExtras(const TkrTrans &trans) {
    // The translated text has each %s replaced with the program's name.
    m_info->setText(
        trans.text(*this, QStringLiteral("memInfo"), m_info->text()).replace(QLatin1String("%s"), QStringLiteral("Ondrel")));
    findChild<QPushButton *>(QStringLiteral("btnOk"))->setText(Msg("CKR_BtnOk"));
    findChild<QPushButton *>(QStringLiteral("btnCancel"))->setText(Msg("CKR_BtnCancel"));
}

// Surrounding spaces are dropped; a blank field gives an empty string.
QString TOpenLinkDialog::address() const { return m_address->text().trimmed(); }
bool TOpenLinkDialog::inNewTab() const { return m_newTab->isChecked(); }
bool TOpenLinkDialog::foreground() const { return m_foreground->isChecked(); }
bool TOpenLinkDialog::lockTab() const { return m_lock->isChecked(); }
void TOpenLinkDialog::setAddress(const QString &address) { m_address->setText(address); }

// The choices are stored only on OK, before the dialog closes. Cancel leaves the settings
// unchanged.
void TOpenLinkDialog::accept() {
    m_settings.SetOnNewTab(inNewTab());
    m_settings.SetNewTabForeground(foreground());
    m_settings.SetLockTheTab(lockTab());
    QDialog::accept();
}

}  // namespace ondrel
