/*
 * Builds the login dialog as a label over a two-row form and OK/Cancel buttons. Ask runs it
 * modally and hands back the typed user and password on OK. The label's message depends on whether
 * a proxy or a site asks, with the host and realm filled in. user, password and text read the
 * widgets at the time they are called.
 */
#include "LoginDialog.h"

#include "i18n/Messages.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ondrel {

LoginDialog::LoginDialog(const QString &host, const QString &realm, bool proxy, QWidget *parent)
    : QDialog(parent), m_text(new QLabel(this)), m_user(new QLineEdit(this)), m_password(new QLineEdit(this)) {
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowTitle(Msg("CKR_LoginTitle"));
    // Object names let the label and fields be looked up by name with findChild.
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);  // the realm is the server's text
    // arg fills the message's lowest marker with the host and the next one with the realm.
    m_text->setText(Msg(proxy ? "CKR_LoginProxyText" : "CKR_LoginSiteText").arg(host, realm));
    m_user->setObjectName(QStringLiteral("user"));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(Msg("CKR_LoginUser"), m_user);
    form->addRow(Msg("CKR_LoginPassword"), m_password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Msg("CKR_BtnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Msg("CKR_BtnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString LoginDialog::user() const { return m_user->text(); }

QString LoginDialog::password() const { return m_password->text(); }

QString LoginDialog::text() const { return m_text->text(); }

bool LoginDialog::Ask(QWidget *parent, const QString &host, const QString &realm, bool proxy, QString &user, QString &password) {
    LoginDialog dialog(host, realm, proxy, parent);
    // On Cancel or close, user and password stay as the caller passed them.
    if (dialog.exec() != QDialog::Accepted) return false;
    user = dialog.user();
    password = dialog.password();
    return true;
}

}  // namespace ondrel
