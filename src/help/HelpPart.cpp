/*
 * Adds the Help commands to the main window and fills the "pmiHelp" menu with them, in groups
 * split by separators. Help Topics opens a local page found by HelpFolder and HelpPagePath. The
 * vendor commands open pages under the vendor's home page, and the mail commands start a mail
 * through mailto links. The about box is shown modally, at most one at a time, and is tracked by a
 * QPointer that clears itself when the dialog is destroyed. Created must run before ShowAbout does
 * anything, because the dialog needs the window context.
 */
#include "HelpPart.h"

#include "AboutBox.h"
#include "commands/PageSending.h"
#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "i18n/Messages.h"
#include "i18n/TkrTrans.h"
#include "pages/PageArea.h"
#include "settings/TkrSettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPalette>
#include <QScreen>
#include <QSysInfo>
#include <QUrl>

namespace ondrel {

namespace {

// The settings section whose built-in texts name the Help actions.
const QString kTextSection = QStringLiteral("FrmMain");
const QString kProgram = QStringLiteral("Ondrel");
const QString kVersion = QStringLiteral(ONDREL_VERSION);

// A page of the vendor's site: its home page's folder and the name.
QString vendorPage(const QString &home, const QString &name) { return QUrl(home).resolved(QUrl(name)).toString(); }

// Builds a mailto link with a percent-encoded recipient, an optional body and a subject, in that
// order. The recipient keeps "@" unencoded, and a space anywhere becomes %20. With an empty
// recipient and no body the result is "mailto:?subject=...".
QString mailto(const QString &to, const QString &subject, const QString &body = QString()) {
    const auto encoded = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    QString address = QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(to, "@")) + QStringLiteral("?");
    // The body is added only when given, so the link never carries an empty "body=" part.
    if (!body.isEmpty()) address += QStringLiteral("body=") + encoded(body) + QStringLiteral("&");
    return address + QStringLiteral("subject=") + encoded(subject);
}

}  // namespace

HelpPart::HelpPart(Facts facts) : m_facts(std::move(facts)) {}

HelpPart::~HelpPart() = default;

TFrmAbout *HelpPart::aboutBox() const { return m_about.data(); }

// The folder beside the program wins, which lets an unpacked copy run with its own help. Otherwise
// the path goes up one level into share: a program in /usr/bin gives /usr/share/ondrel/Help.
QString HelpPart::HelpFolder() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString beside = programFolder + QStringLiteral("/Help");
    if (QFileInfo(beside).isDir()) return beside;
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/ondrel/Help"));
}

QString HelpPart::HelpPagePath(const QString &folder) {
    // The name comes from a language file: a plain file name in the help folder, nothing else.
    const QString translated = Msg("CKR_HelpPage");
    // Names are tried in order: the translated page first, then index.html. The first existing
    // file wins, and an empty string is returned if neither exists.
    QStringList names;
    // Only a bare file name is accepted: any slash, or a leading dot (which also rules out "..")
    // drops the translated name, so a language file cannot point outside the folder.
    if (!translated.isEmpty() && !translated.contains(QLatin1Char('/')) && !translated.startsWith(QLatin1Char('.')))
        names << translated;
    names << QStringLiteral("index.html");
    for (const QString &name : names) {
        const QFileInfo page(folder + QLatin1Char('/') + name);
        if (page.isFile()) return page.absoluteFilePath();
    }
    return QString();
}

QString HelpPart::ProblemReportBody() const {
    QStringList lines{QStringLiteral("Write details of the problem here, thank you very much."),
                      QStringLiteral("(If your question is difficult to describe in words please attach the screenshot.)"),
                      QString(55, QLatin1Char('-'))};
    // Five empty lines between the two rules of 55 dashes leave room for the user to write.
    for (int i = 0; i < 5; ++i) lines << QString();
    lines << QString(55, QLatin1Char('-')) << QString();
    lines << QStringLiteral("Version: ") + kVersion;
    lines << QStringLiteral("Engine Version: ") + m_facts.engineVersion;
    lines << QStringLiteral("System Version: ") + QSysInfo::prettyProductName() + QStringLiteral(" Kernel:") +
                 QSysInfo::kernelVersion();
    const QList<QScreen *> screens = QGuiApplication::screens();
    // One line per screen, numbered from 1, with its geometry in the desktop's coordinates, its
    // colour depth and its device pixel ratio.
    for (int i = 0; i < screens.size(); ++i) {
        const QScreen *screen = screens.at(i);
        const QRect area = screen->geometry();
        lines << QStringLiteral("Monitor %1: %2x%3 at %4,%5, %6 bits, scale %7")
                     .arg(i + 1)
                     .arg(area.width())
                     .arg(area.height())
                     .arg(area.x())
                     .arg(area.y())
                     .arg(screen->depth())
                     .arg(screen->devicePixelRatio());
    }
    const QPalette palette = QGuiApplication::palette();
    lines << QStringLiteral("Colors: window %1, text %2, highlight %3")
                 .arg(palette.color(QPalette::Window).name(), palette.color(QPalette::WindowText).name(),
                      palette.color(QPalette::Highlight).name());
    // userAgent may be unset, and then the line ends with an empty value.
    lines << QStringLiteral("UserAgent: ") + (m_facts.userAgent ? m_facts.userAgent() : QString());
    // Lines are joined by CR LF and the body ends with one more CR LF.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void HelpPart::Created(WindowContext &context) {
    m_context = &context;
    TkrSettings *settings = &context.settings;
    // Creates each action owned by the window, names it, gives it its built-in text, sets a
    // shortcut only when one is given, connects it and registers it. Every Help action goes
    // through this helper.
    const auto add = [&](const char *name, const QKeySequence &key, std::function<void()> run) {
        auto *action = new QAction(&context.window);
        action->setObjectName(QLatin1String(name));
        ApplyBuiltInText(*action, kTextSection);
        if (!key.isEmpty()) action->setShortcut(key);
        connect(action, &QAction::triggered, this, std::move(run));
        context.commands.Register(action);
        return action;
    };
    const auto openPage = [pages = &context.pages](const QString &address) {
        pages->OpenPage(address, true, LoadKind::Navigate, false);
    };
    add("actHelp_HelpTopics", QKeySequence(Qt::Key_F1), [openPage] {
        const QString page = HelpPagePath();
        if (!page.isEmpty()) openPage(QUrl::fromLocalFile(page).toString());
    });
    // Adding F1's action to the window is what lets its shortcut fire anywhere in the window; the
    // other Help actions have no key.
    context.window.addAction(context.commands.Find(QStringLiteral("actHelp_HelpTopics")));
    add("actHelp_HomePage", QKeySequence(), [openPage, settings] { openPage(settings->VendorHomePage()); });
    add("actHelp_Contact", QKeySequence(),
        [openPage, settings] { openPage(vendorPage(settings->VendorHomePage(), QStringLiteral("contact.htm"))); });
    add("actHelp_Donate", QKeySequence(),
        [openPage, settings] { openPage(vendorPage(settings->VendorHomePage(), QStringLiteral("donate.htm"))); });
    // The subject names the program and its version.
    add("actHelp_Feedback", QKeySequence(), [settings] {
        StartMail(mailto(settings->VendorFeedbackMail(), QStringLiteral("Feedback - ") + kProgram + QLatin1Char(' ') + kVersion));
    });
    // Both the subject and the body carry the home page. The recipient is empty, so the user
    // chooses whom to send it to.
    add("actHelp_TellaFriend", QKeySequence(), [settings] {
        const QString home = settings->VendorHomePage();
        StartMail(
            mailto(QString(), QStringLiteral("Download ") + kProgram + QStringLiteral(" from ") + home, home + QLatin1Char(',')));
    });
    // The body is built when the command runs, so it reflects the screens and palette at that
    // moment.
    add("actHelp_Bugreport", QKeySequence(), [this, settings] {
        StartMail(mailto(settings->VendorProblemMail(), QStringLiteral("Bug report: ") + kProgram + QLatin1Char(' ') + kVersion,
                         ProblemReportBody()));
    });
    add("actHelp_About", QKeySequence(), [this] { ShowAbout(); });

    context.menus.Add(QStringLiteral("pmiHelp"),
                      {QStringLiteral("actHelp_HelpTopics"), MenuTable::kSeparator, QStringLiteral("actHelp_HomePage"),
                       QStringLiteral("actHelp_Contact"), QStringLiteral("actHelp_Donate"), MenuTable::kSeparator,
                       QStringLiteral("actHelp_Feedback"), QStringLiteral("actHelp_Bugreport"),
                       QStringLiteral("actHelp_TellaFriend"), MenuTable::kSeparator, QStringLiteral("actHelp_About")});
}

// Does nothing before Created, or while a box is shown. The dialog lives on the stack for the
// length of exec, and the QPointer becomes null when it is destroyed, so the box can be opened
// again afterwards.
void HelpPart::ShowAbout() {
    if (m_about || !m_context) return;  // one at a time
    // The about box is translated with the current language setting.
    TFrmAbout about(m_facts.engineVersion, m_context->commands, m_context->settings.CurrentLanguage(), &m_context->window);
    m_about = &about;
    about.exec();
}

}  // namespace ondrel
