/*
 * Sends the active page out of the program and starts the desktop's mail and news programs. Every
 * program start of a PageSending goes through its starter, which is QProcess::startDetached unless
 * setStarter replaced it; the free StartMail calls QProcess directly instead. Mailing the page
 * first has SaveDocuments write the page's documents and then attaches the first one. A desktop
 * link is written as a Link-type desktop entry, with an icon file written below the program's data
 * folder.
 */
#include "PageSending.h"

#include "commands/DesktopEntries.h"
#include "commands/SavedDocuments.h"
#include "favorites/ShellFolder.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "platform/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace ondrel {

namespace {

const QString kMailProgram = QStringLiteral("xdg-email");
const QString kOpenProgram = QStringLiteral("xdg-open");

bool startDetached(const QString &program, const QStringList &arguments) { return QProcess::startDetached(program, arguments); }

// A value of a desktop entry: one line, with the escapes the format knows.
QString entryValue(const QString &text) {
    QString value = text;
    // Backslashes are doubled first, so the backslashes that the later escapes add are not doubled
    // again. A line break becomes the two characters backslash and n, and a single backslash
    // becomes two.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    value.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return value;
}

// An icon written as a PNG file under the name; empty when it could not be.
QString writtenIcon(const QIcon &icon, const QString &name) {
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ondrel/shortcut-icons");
    // Desktops show links large: up to that size, a smaller icon as large as it is.
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // The folder is made before the save, and a failure of either gives an empty path, which
    // callers take as no icon file.
    if (!QDir().mkpath(folder) || !icon.pixmap(QSize(128, 128)).save(path, "PNG")) return QString();
    return path;
}

// The icon a desktop link to the page shows: the page's own as a file the desktop can read,
// else the program's (its file, else its installed name).
QString linkIcon(const TkrWebBrowser &browser) {
    const QIcon icon = browser.FavIcon();
    if (!icon.isNull()) {
        // The file name is the hex SHA-1 of the icon's address, or of the page's address when the
        // icon has none. The same icon therefore always gets the same 40-character name, and a new
        // link rewrites that file instead of adding another.
        const QByteArray key = browser.FavIconURL().isEmpty() ? browser.CurrentURL().toUtf8() : browser.FavIconURL().toUtf8();
        const QString path =
            writtenIcon(icon, QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex()));
        if (!path.isEmpty()) return path;
    }
    const QIcon program = QGuiApplication::windowIcon();
    const QString path = program.isNull() ? QString() : writtenIcon(program, QStringLiteral("ondrel"));
    // When there is no program icon file either, the bare name is written as the Icon value, for
    // the desktop to look up among its installed icons.
    return path.isEmpty() ? QStringLiteral("ondrel") : path;
}

}  // namespace

QByteArray DesktopLinkContents(const QString &name, const QString &url, const QString &iconPath) {
    QString text =
        QStringLiteral("[Desktop Entry]\nVersion=1.0\nType=Link\nName=%1\nURL=%2\n").arg(entryValue(name), entryValue(url));
    // An empty icon path writes no Icon line at all.
    if (!iconPath.isEmpty()) text += QStringLiteral("Icon=%1\n").arg(entryValue(iconPath));
    return text.toUtf8();
}

QString MailtoAddress(const QString &to, const QString &body, const QString &subject) {
    // The body and the subject are encoded whole, "&" and "=" included, so neither can break the
    // query; only the receiver keeps "@" as it is. With no receiver, no body and no subject, the
    // result is "mailto:?body=&subject=".
    const auto encoded = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(to, "@")) + QStringLiteral("?body=") +
           encoded(body) + QStringLiteral("&subject=") + encoded(subject);
}

bool StartMail(const QString &mailto) { return QProcess::startDetached(kMailProgram, {mailto}); }

PageSending::PageSending(PageArea &pages, QObject *parent) : QObject(parent), m_pages(pages), m_start(startDetached) {}

bool PageSending::OpenMail(const QString &mailto) { return m_start(kMailProgram, {mailto}); }

void PageSending::SendPageByMail() {
    TkrWebBrowser *browser = m_pages.ActivePageBrowser();
    if (!browser) return;
    const QString subject = browser->LastTitle();
    // The title is read now, when the command runs, because the saved documents arrive later in
    // the callback.
    SaveDocuments(browser, [this, subject](const QList<SavedDocument> &documents) {
        if (documents.isEmpty()) return;  // a page that has no file: nothing to send
        QStringList arguments;
        if (!subject.isEmpty()) arguments << QStringLiteral("--subject") << subject;
        // Only the first document, the top one, is attached; the copies of its frames are not
        // sent.
        arguments << QStringLiteral("--attach") << documents.first().file;
        m_start(kMailProgram, arguments);
    });
}

void PageSending::SendLinkByMail() {
    const TkrWebBrowser *browser = m_pages.ActivePageBrowser();
    if (!browser) return;
    OpenMail(MailtoAddress(QString(), browser->CurrentURL(), browser->LastTitle()));
}

QString PageSending::CreateDesktopShortcut() {
    const TkrWebBrowser *browser = m_pages.ActivePageBrowser();
    if (!browser) return QString();
    const QString url = browser->CurrentURL();
    if (url.isEmpty()) return QString();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) return QString();
    const QString title = browser->LastTitle().isEmpty() ? url : browser->LastTitle();
    // UniquePath gives a path in the desktop folder that is not yet taken, named after the title,
    // or after the address when the page has no title.
    const QString path = Shortcut::UniquePath(folder, title, QStringLiteral(".desktop"));
    // The entry's address is ASCII, as the format wants: a host in its ACE form, a path encoded.
    const QString address = QString::fromLatin1(QUrl(url).toEncoded());
    // When encoding gives nothing, the raw address is written instead.
    if (!WriteWholeFile(path, DesktopLinkContents(title, address.isEmpty() ? url : address, linkIcon(*browser))))
        return QString();
    return path;
}

void PageSending::ReadMail() {
    if (const auto client = DefaultHandler(QStringLiteral("x-scheme-handler/mailto"))) {
        const QStringList start = client->StartAlone();
        // StartAlone's list holds the program followed by its arguments. When that program cannot
        // be started, a new empty mail is opened instead.
        if (m_start(start.first(), start.mid(1))) return;
    }
    NewMessage();
}

void PageSending::NewMessage() { OpenMail(QStringLiteral("mailto:")); }

void PageSending::ReadNews() {
    if (const auto client = DefaultHandler(QStringLiteral("x-scheme-handler/news"))) {
        const QStringList start = client->StartAlone();
        if (m_start(start.first(), start.mid(1))) return;
    }
    m_start(kOpenProgram, {QStringLiteral("news:")});
}

}  // namespace ondrel
