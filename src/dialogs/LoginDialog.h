#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace ondrel {

// Asks for a user name and password for a site or a proxy, naming it and the server's realm.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(const QString &host, const QString &realm, bool proxy, QWidget *parent = nullptr);

    QString user() const;
    QString password() const;
    QString text() const;

    // True with the answers when the person pressed OK.
    static bool Ask(QWidget *parent, const QString &host, const QString &realm, bool proxy, QString &user, QString &password);

private:
    QLabel *m_text;
    QLineEdit *m_user;
    QLineEdit *m_password;
};

}  // namespace ondrel
