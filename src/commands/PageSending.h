#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace ondrel {

class PageArea;

// Mail and news, and sending the active page: by mail with its saved file attached, its
// address by mail, a link to it on the desktop. Mail goes through the desktop's "xdg-email",
// the mail and news programs are the desktop's default handlers of "mailto:" and "news:".
class PageSending : public QObject {
    Q_OBJECT
public:
    using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;

    PageSending(PageArea &pages, QObject *parent);

    // A new mail with the page's saved file attached; nothing for a page that has no file.
    void SendPageByMail();
    // A new mail whose body is the page's address and whose subject is its title.
    void SendLinkByMail();
    // A link to the page in the desktop folder, named after its title, with its icon (the
    // program's when it has none); the path written, or empty when there is no page or it
    // could not be written.
    QString CreateDesktopShortcut();
    // The default mail program, else a new mail.
    void ReadMail();
    // A new mail without anything in it.
    void NewMessage();
    // The default news program, else the desktop's handler of "news:" (through "xdg-open").
    void ReadNews();

    // Opens a mail address ("mailto:..."), through "xdg-email".
    bool OpenMail(const QString &mailto);

    void setStarter(Starter starter) { m_start = std::move(starter); }

private:
    PageArea &m_pages;
    Starter m_start;
};

// The contents of a desktop link to the address (type Link), named and with the icon file.
QByteArray DesktopLinkContents(const QString &name, const QString &url, const QString &iconPath);

// Opens a new mail for the address ("mailto:...") in the desktop's mail program, through
// "xdg-email"; false when it could not be started.
bool StartMail(const QString &mailto);

// "mailto:?body=" + body + "&subject=" + subject, each encoded for an address.
QString MailtoAddress(const QString &to, const QString &body, const QString &subject);

}  // namespace ondrel
