// The desktop registration with the desktop's real tools (xdg-utils, update-mime-database,
// update-desktop-database) in the test's own HOME: the program's desktop entry, icon and
// group-file type, claiming the browser's role in the user's mimeapps.list and giving it back
// to the applications chosen before, and the program's "/RegDef", "/i" and "/x" switches.

#include "common/CommandRegistry.h"
#include "common/MenuTable.h"
#include "desktop/BrowserRegistration.h"
#include "desktop/DefaultBrowserPart.h"
#include "desktop/MimeAppsList.h"
#include "i18n/Messages.h"
#include "support/PageAreaHarness.h"
#include "support/PartContext.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using ondrel::DesktopBrowserRegistration;
using ondrel::MimeAppsList;

namespace {

// Gives an empty string for a file that cannot be opened, so a missing file compares like an empty
// one.
QString readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool writeAll(const QString &path, const QByteArray &content) {
    // Creates the parent folders first, so paths under a fresh HOME or system folder can be
    // written; WriteOnly replaces any earlier content.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Returns the value of the first line that begins with "key=", or an empty string; lines are split
// on '\n' only.
QString line(const QString &text, const QString &key) {
    for (const QString &l : text.split(QLatin1Char('\n')))
        if (l.startsWith(key + QLatin1Char('='))) return l.mid(key.size() + 1);
    return QString();
}

// Gives the first application that the user's mimeapps.list names as the type's default; value(0)
// gives an empty string when it names none.
QString userChoice(const QString &type) { return MimeAppsList::Load(MimeAppsList::UserPath()).Defaults(type).value(0); }

QString xdgMimeDefault(const QString &type) {
    QProcess process;
    // Asks the desktop's own tool, so the answer is what xdg-mime resolves from every data folder.
    // It waits at most ten seconds, and a failed run gives an empty string.
    process.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The choices every test starts from: a comment line, a default unrelated to browsing, two browser
// types naming "previous.desktop" (http with a second choice after it) and an Added Associations
// section, all of which a give-back must leave in place.
const QByteArray kUserChoices =
    "# chosen by the person\n"
    "[Default Applications]\n"
    "image/png=viewer.desktop;\n"
    "text/html=previous.desktop;\n"
    "x-scheme-handler/http=previous.desktop;other.desktop;\n"
    "\n"
    "[Added Associations]\n"
    "text/html=previous.desktop;\n";

}  // namespace

class BrowserRegistrationTest : public QObject {
    Q_OBJECT
    QString m_system;

private Q_SLOTS:
    // The desktop's generic rules (no desktop environment named, no $BROWSER), and a system data
    // folder of the test's own holding the browser chosen before.
    void initTestCase() {
        // With no desktop named, xdg-utils take their generic path, which works on mimeapps.list.
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("DESKTOP_SESSION");
        qunsetenv("BROWSER");
        m_system = QDir::homePath() + QStringLiteral("/system");
        // XDG_DATA_DIRS holds only this folder, so the only system applications the tools see are
        // the ones the tests write there.
        qputenv("XDG_DATA_DIRS", m_system.toUtf8());
        QVERIFY(writeAll(m_system + QStringLiteral("/applications/previous.desktop"),
                         "[Desktop Entry]\nType=Application\nName=Previous\nExec=/bin/true %U\n"
                         "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n"));
        // Every check that queries xdg-mime depends on the tool being found on PATH.
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty());
    }

    void init() {
        // Removing the user's choices, the record of earlier defaults and the user's applications
        // folder, then rewriting kUserChoices, gives every test the same starting state.
        for (const QString &path : {MimeAppsList::UserPath(), DesktopBrowserRegistration::PreviousDefaultsPath()})
            QFile::remove(path);
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications"))
            .removeRecursively();
        QVERIFY(writeAll(MimeAppsList::UserPath(), kUserChoices));
    }

    void groupFilesOpenWithTheProgram() {
        DesktopBrowserRegistration registration;
        registration.RegisterGroupFileAssociation();
        const QString entry = readAll(registration.DesktopEntryPath());
        // The entry starts this test binary itself, followed by the %U field code for the URLs it
        // is given.
        QCOMPARE(line(entry, QStringLiteral("Exec")), QCoreApplication::applicationFilePath() + QStringLiteral(" %U"));
        QCOMPARE(
            line(entry, QStringLiteral("MimeType")),
            QStringLiteral("text/html;application/xhtml+xml;x-scheme-handler/http;x-scheme-handler/https;"
                           "application/x-mswinurl;application/x-mimearchive;application/x-ondrel-group;x-scheme-handler/about;"
                           "x-scheme-handler/unknown;"));
        QCOMPARE(line(entry, QStringLiteral("Icon")), QStringLiteral("ondrel"));
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {registration.DesktopEntryPath()});
        QVERIFY(validate.waitForFinished(30000));
        // When the check fails, desktop-file-validate's output is shown as the message.
        QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());
        QVERIFY(readAll(DesktopBrowserRegistration::IconPath()).contains(QStringLiteral("<svg")));
        QCOMPARE(readAll(DesktopBrowserRegistration::MimePackagePath()).toUtf8(), DesktopBrowserRegistration::GroupMimePackage());
        // The desktop's own tools took it in: the MIME database knows the type by its glob, and
        // the applications' cache lists the entry for it.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // update-mime-database writes globs2 and update-desktop-database writes mimeinfo.cache, so
        // finding the type in them shows those tools ran on the written files.
        QVERIFY(readAll(data + QStringLiteral("/mime/globs2")).contains(QStringLiteral("application/x-ondrel-group:*.krgrp")));
        QVERIFY(readAll(data + QStringLiteral("/applications/mimeinfo.cache"))
                    .contains(QStringLiteral("application/x-ondrel-group=ondrel.desktop;")));
        QCOMPARE(xdgMimeDefault(QStringLiteral("application/x-ondrel-group")), QStringLiteral("ondrel.desktop"));
        // Nothing else of the person's choices changed, and the program is not the browser.
        QCOMPARE(userChoice(QStringLiteral("text/html")), QStringLiteral("previous.desktop"));
        QVERIFY(!registration.IsDefaultBrowser());

        // The next start finds everything in place: nothing is written. The files are dated
        // back, so that a rewrite shows however soon it came.
        const QStringList files = {registration.DesktopEntryPath(), DesktopBrowserRegistration::MimePackagePath(),
                                   DesktopBrowserRegistration::IconPath(), MimeAppsList::UserPath()};
        // The times are set one hour back because the comparison is in whole seconds: a rewrite
        // within the same second would otherwise look unchanged.
        const QDateTime written = QDateTime::currentDateTime().addSecs(-3600);
        for (const QString &path : files) {
            QFile file(path);
            // setFileTime works on an open file, so each file is opened for reading and writing
            // without its bytes being changed.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
        }
        registration.RegisterGroupFileAssociation();
        // Each modification time, in seconds, must still equal the one set above.
        for (const QString &path : files) QCOMPARE(QFileInfo(path).lastModified().toSecsSinceEpoch(), written.toSecsSinceEpoch());
    }

    // Another application the person chose for group files keeps them.
    void aChosenGroupFileApplicationStays() {
        // The user file names another application for the group type, and it replaces
        // kUserChoices.
        QVERIFY(writeAll(MimeAppsList::UserPath(), "[Default Applications]\napplication/x-ondrel-group=previous.desktop;\n"));
        DesktopBrowserRegistration().RegisterGroupFileAssociation();
        // Registering leaves that choice in place.
        QCOMPARE(userChoice(QStringLiteral("application/x-ondrel-group")), QStringLiteral("previous.desktop"));
    }

    void claimAndGiveBack() {
        DesktopBrowserRegistration registration;
        QVERIFY(!registration.IsDefaultBrowser());
        registration.MakeDefaultBrowser();  // registers first
        QVERIFY(registration.IsRegistered());
        QVERIFY(registration.IsDefaultBrowser());
        // Every claimed type resolves to the program's entry through xdg-mime.
        for (const QString &type : DesktopBrowserRegistration::ClaimedMimeTypes())
            QCOMPARE(xdgMimeDefault(type), QStringLiteral("ondrel.desktop"));
        // xdg-settings found the program: it claimed what a browser opens besides.
        QCOMPARE(userChoice(QStringLiteral("x-scheme-handler/about")), QStringLiteral("ondrel.desktop"));
        const MimeAppsList recorded = MimeAppsList::Load(DesktopBrowserRegistration::PreviousDefaultsPath());
        // Only the first earlier choice is recorded: "other.desktop", which follows it in the http
        // line, is dropped, and https, which had no user choice, records nothing.
        QCOMPARE(recorded.Defaults(QStringLiteral("text/html")), QStringList{QStringLiteral("previous.desktop")});
        QCOMPARE(recorded.Defaults(QStringLiteral("x-scheme-handler/http")), QStringList{QStringLiteral("previous.desktop")});
        QVERIFY(recorded.Defaults(QStringLiteral("x-scheme-handler/https")).isEmpty());

        // Claiming again records nothing of its own: the role still goes back to the one before;
        // and the desktop's tools found nothing to change in the entry.
        const QString entry = readAll(registration.DesktopEntryPath());
        registration.MakeDefaultBrowser();
        QCOMPARE(readAll(registration.DesktopEntryPath()), entry);
        QCOMPARE(MimeAppsList::Load(DesktopBrowserRegistration::PreviousDefaultsPath()).Defaults(QStringLiteral("text/html")),
                 QStringList{QStringLiteral("previous.desktop")});

        registration.GiveUpDefaultBrowser();
        QVERIFY(!registration.IsDefaultBrowser());
        // The earlier browser is restored in the user file and, for http, also in what xdg-mime
        // resolves.
        QCOMPARE(userChoice(QStringLiteral("text/html")), QStringLiteral("previous.desktop"));
        QCOMPARE(userChoice(QStringLiteral("x-scheme-handler/http")), QStringLiteral("previous.desktop"));
        QCOMPARE(xdgMimeDefault(QStringLiteral("x-scheme-handler/http")), QStringLiteral("previous.desktop"));
        // Types without an earlier choice fall back to the desktop's own default.
        const QString choices = readAll(MimeAppsList::UserPath());
        // The entry's name is gone from every line, including types such as about that had no
        // earlier choice.
        QVERIFY2(!choices.contains(QStringLiteral("ondrel.desktop")), qPrintable(choices));
        QVERIFY(choices.startsWith(QStringLiteral("# chosen by the person\n")));
        QVERIFY(choices.contains(QStringLiteral("image/png=viewer.desktop;\n")));
        QVERIFY(choices.contains(QStringLiteral("[Added Associations]\ntext/html=previous.desktop;\n")));
        // The record is deleted once the role has been given back.
        QVERIFY(!QFile::exists(DesktopBrowserRegistration::PreviousDefaultsPath()));
        QVERIFY(registration.IsRegistered());  // giving the role back keeps the entry
    }

    // An application chosen before and removed since is not named again.
    void aRemovedPreviousBrowserIsNotNamedAgain() {
        // "gone.desktop" exists in no applications folder.
        QVERIFY(writeAll(MimeAppsList::UserPath(), "[Default Applications]\ntext/html=gone.desktop;\n"));
        DesktopBrowserRegistration registration;
        registration.MakeDefaultBrowser();
        QCOMPARE(userChoice(QStringLiteral("text/html")), QStringLiteral("ondrel.desktop"));
        registration.GiveUpDefaultBrowser();
        // With no installed application to hand the role to, the type is left with no default at
        // all.
        QVERIFY(MimeAppsList::Load(MimeAppsList::UserPath()).Defaults(QStringLiteral("text/html")).isEmpty());
    }

    // A copy of the program at another path is not the default browser, though the choices
    // name the entry: the entry starts the other copy.
    void aCopyElsewhereIsNotTheDefault() {
        DesktopBrowserRegistration registration;
        registration.MakeDefaultBrowser();
        QVERIFY(registration.IsDefaultBrowser());
        // This registration has the same entry name and another program path.
        DesktopBrowserRegistration elsewhere(QStringLiteral("ondrel.desktop"), QStringLiteral("/opt/ondrel/ondrel"));
        // The entry on disk starts the test binary and not this path, so this registration sees
        // neither the entry nor the role as its own.
        QVERIFY(!elsewhere.IsRegistered());
        QVERIFY(!elsewhere.IsDefaultBrowser());
        // Its uninstall gives the role back but leaves the entry of the copy that has it.
        elsewhere.Unregister();
        QVERIFY(QFile::exists(registration.DesktopEntryPath()));
        QCOMPARE(userChoice(QStringLiteral("text/html")), QStringLiteral("previous.desktop"));
    }

    // An installed program's entry (a package's, found in the system's data folders) serves: no
    // copy of it goes into the user's folders, and the role is claimed for it.
    void anInstalledEntryServes() {
        const QString bin = QDir::homePath() + QStringLiteral("/bin");
        const QString program = bin + QStringLiteral("/ondrel");
        // An executable script named ondrel in HOME/bin, put first on PATH, is what the installed
        // entry's bare "Exec=ondrel" resolves to.
        QVERIFY(writeAll(program, "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8() + ':' + path);
        const QString installed = m_system + QStringLiteral("/applications/ondrel.desktop");
        QVERIFY(writeAll(installed,
                         "[Desktop Entry]\nType=Application\nName=Ondrel\nName[de]=Ondrel\nExec=ondrel %U\n"
                         "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n"));
        // The registration is made for that script's path, so it recognises the installed entry as
        // its own.
        DesktopBrowserRegistration registration(QStringLiteral("ondrel.desktop"), program);
        QVERIFY(registration.IsRegistered());
        registration.RegisterGroupFileAssociation();
        // No entry is written into the user's folders, neither when the group type is registered
        // nor when the role is claimed.
        QVERIFY(!QFile::exists(registration.DesktopEntryPath()));
        registration.MakeDefaultBrowser();
        QVERIFY(!QFile::exists(registration.DesktopEntryPath()));
        QVERIFY(registration.IsDefaultBrowser());
        // The installed entry starts another program than a copy elsewhere.
        QVERIFY(
            !DesktopBrowserRegistration(QStringLiteral("ondrel.desktop"), QStringLiteral("/opt/ondrel/ondrel")).IsRegistered());
        registration.Unregister();
        QVERIFY(QFile::exists(installed));
        QCOMPARE(userChoice(QStringLiteral("text/html")), QStringLiteral("previous.desktop"));
        // Removing the installed entry and restoring PATH keeps the tests that follow from finding
        // an installed program.
        QFile::remove(installed);
        qputenv("PATH", path);
    }

    void pathAndDescriptionStayInTheirLines_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        // A path with a blank is put in double quotes.
        QTest::newRow("blank") << QStringLiteral("/opt/my apps/ondrel") << QStringLiteral("\"/opt/my apps/ondrel\" %U");
        QTest::newRow("quote and dollar") << QStringLiteral("/opt/a\"b$c/ondrel")
                                          << QStringLiteral("\"/opt/a\\\\\"b\\\\$c/ondrel\" %U");
        // A percent sign is doubled so that it is not taken for a field code such as %U; quotes
        // are added only when a blank appears.
        QTest::newRow("percent") << QStringLiteral("/opt/100%/ondrel") << QStringLiteral("/opt/100%%/ondrel %U");
        QTest::newRow("percent and blank") << QStringLiteral("/opt/100 %/ondrel") << QStringLiteral("\"/opt/100 %%/ondrel\" %U");
        // The line break becomes a blank, which in turn calls for the quotes, so "Exec=evil" never
        // starts a line of its own.
        QTest::newRow("line break") << QStringLiteral("/opt/x\nExec=evil") << QStringLiteral("\"/opt/x Exec=evil\" %U");
    }
    void pathAndDescriptionStayInTheirLines() {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        DesktopBrowserRegistration registration(QStringLiteral("ondrel-test.desktop"), program);
        // The line break in the description also becomes a blank: Comment holds "two Type=Link"
        // and Type stays Application.
        QVERIFY(registration.RegisterCapabilities(QStringLiteral("Ondrel"), program, QStringLiteral("two\nType=Link")));
        QVERIFY(registration.IsRegistered());
        const QString entry = readAll(registration.DesktopEntryPath());
        QCOMPARE(line(entry, QStringLiteral("Exec")), exec);
        QCOMPARE(line(entry, QStringLiteral("Type")), QStringLiteral("Application"));
        // Exactly one line in the entry starts with "Exec=".
        QCOMPARE(entry.count(QStringLiteral("\nExec=")), 1);
        QCOMPARE(line(entry, QStringLiteral("Comment")), QStringLiteral("two Type=Link"));
    }

    void mimeAppsListEdits_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("only choice goes") << QByteArray(
                                                 "[Default Applications]\ntext/html=ondrel.desktop;\nimage/png=v.desktop;\n")
                                          << QString() << QByteArray("[Default Applications]\nimage/png=v.desktop;\n");
        QTest::newRow("other choices stay") << QByteArray(
                                                   "[Default Applications]\ntext/html=a.desktop;ondrel.desktop;b.desktop\n")
                                            << QString()
                                            << QByteArray("[Default Applications]\ntext/html=a.desktop;b.desktop;\n");
        // Blanks around '=' are accepted; the replacement takes the first place and is not listed
        // twice.
        QTest::newRow("replaced first") << QByteArray("[Default Applications]\ntext/html = ondrel.desktop;a.desktop;\n")
                                        << QStringLiteral("a.desktop")
                                        << QByteArray("[Default Applications]\ntext/html=a.desktop;\n");
        // Only the Default Applications section is edited.
        QTest::newRow("other sections untouched") << QByteArray("[Added Associations]\ntext/html=ondrel.desktop;\n") << QString()
                                                  << QByteArray("[Added Associations]\ntext/html=ondrel.desktop;\n");
        // When there is no such section and a replacement must be written, one is appended after a
        // blank line, and the missing final line end is added first.
        QTest::newRow("section added") << QByteArray("[Added Associations]\ntext/html=x.desktop;") << QStringLiteral("a.desktop")
                                       << QByteArray(
                                              "[Added Associations]\ntext/html=x.desktop;\n\n[Default Applications]\n"
                                              "text/html=a.desktop;\n");
        // A new line goes at the end of the existing section, before the next section starts.
        QTest::newRow("line added in its section")
            << QByteArray("[Default Applications]\nimage/png=v.desktop;\n[Other]\nk=v\n") << QStringLiteral("a.desktop")
            << QByteArray("[Default Applications]\nimage/png=v.desktop;\ntext/html=a.desktop;\n[Other]\nk=v\n");
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("a.desktop")
                                    << QByteArray("[Default Applications]\ntext/html=a.desktop;\n");
        // When the section appears twice, the replacement goes only into the first; the second
        // loses the old entry and keeps "b.desktop".
        QTest::newRow("the type in two sections") << QByteArray(
                                                         "[Default Applications]\ntext/html=ondrel.desktop;\n"
                                                         "[Default Applications]\ntext/html=ondrel.desktop;b.desktop;\n")
                                                  << QStringLiteral("a.desktop")
                                                  << QByteArray(
                                                         "[Default Applications]\ntext/html=a.desktop;\n"
                                                         "[Default Applications]\ntext/html=b.desktop;\n");
        // The lines that stay keep their CR LF line ends.
        QTest::newRow("CR LF lines") << QByteArray("[Default Applications]\r\ntext/html=ondrel.desktop;\r\nx=y\r\n") << QString()
                                     << QByteArray("[Default Applications]\r\nx=y\r\n");
    }
    void mimeAppsListEdits() {
        QFETCH(QByteArray, before);
        QFETCH(QString, replacement);
        QFETCH(QByteArray, after);
        MimeAppsList list(before);
        QCOMPARE(list.ReplaceDefault(QStringLiteral("text/html"), QStringLiteral("ondrel.desktop"), replacement),
                 before != after);
        QCOMPARE(list.text(), after);
    }

    // The Tools menu's "Default Browser": ticks what the desktop says when it opens, claims the
    // role (and asks no more at start) and gives it back.
    void toolsMenu() {
        ondrel::MessageTable messages;
        // The message table gives the menu its translated title with its '&' marker; it is
        // uninstalled at the end of the test.
        ondrel::InstallMessageTable(&messages);
        ondrel::test::PageAreaHarness area;
        ondrel::PageArea &pages = area.make();
        ondrel::test::PartContext parts(area.settings(), pages, &area.window());
        DesktopBrowserRegistration registration;
        ondrel::test::ScriptedQuestions questions{true};
        ondrel::DefaultBrowserPart part(registration, questions);
        // Created adds the part's commands and menu entries to the context's registry and menu
        // table.
        part.Created(parts.context());
        QCOMPARE(parts.menus().Entries(QStringLiteral("actTools_DefBrowser")),
                 (QStringList{QStringLiteral("actTools_RegistBrowser_KR"), QStringLiteral("actTools_RegistBrowser_IE")}));
        QVERIFY(parts.menus().Entries(QStringLiteral("pmiTools")).contains(QStringLiteral("actTools_DefBrowser")));
        QMenu *menu = parts.menus().SubMenu(QStringLiteral("actTools_DefBrowser"));
        QCOMPARE(menu->title(), QStringLiteral("Defa&ult Browser"));
        QAction *claim = parts.commands().Find(QStringLiteral("actTools_RegistBrowser_KR"));
        QAction *giveBack = parts.commands().Find(QStringLiteral("actTools_RegistBrowser_IE"));
        QCOMPARE(claim->text(), QStringLiteral("Ondrel"));
        // The checks are set as the menu is about to show, from what the desktop reports, so the
        // signal is emitted by hand before each look.
        Q_EMIT menu->aboutToShow();
        QVERIFY(!claim->isChecked());
        QVERIFY(giveBack->isChecked());

        // The ask mode is set to a nonzero value; claiming the role resets it to 0.
        area.settings().SetAskDefaultBrowserMode(2);
        claim->trigger();
        QCOMPARE(area.settings().AskDefaultBrowserMode(), 0);
        QVERIFY(registration.IsDefaultBrowser());
        Q_EMIT menu->aboutToShow();
        QVERIFY(claim->isChecked());
        QVERIFY(!giveBack->isChecked());

        giveBack->trigger();
        QVERIFY(!registration.IsDefaultBrowser());
        // Giving the role back restores the earlier browser from kUserChoices.
        QCOMPARE(userChoice(QStringLiteral("text/html")), QStringLiteral("previous.desktop"));
        Q_EMIT menu->aboutToShow();
        QVERIFY(!claim->isChecked());
        QVERIFY(giveBack->isChecked());
        ondrel::InstallMessageTable(nullptr);
    }

    // The files the package ships say what the registration writes.
    void shippedFilesAgree() {
        // ONDREL_DATA_DIR names the folder of the files the package ships.
        QCOMPARE(readAll(QStringLiteral(ONDREL_DATA_DIR "/ondrel-group.xml")).toUtf8(),
                 DesktopBrowserRegistration::GroupMimePackage());
        const QString entry = readAll(QStringLiteral(ONDREL_DATA_DIR "/ondrel.desktop"));
        // The shipped entry's MimeType line is the registration's list, joined with ';' and ending
        // in one.
        QCOMPARE(line(entry, QStringLiteral("MimeType")),
                 DesktopBrowserRegistration::EntryMimeTypes().join(QLatin1Char(';')) + QLatin1Char(';'));
        // The shipped icon equals the one in the program's resources.
        QCOMPARE(readAll(QStringLiteral(ONDREL_DATA_DIR "/ondrel.svg")).toUtf8(),
                 readAll(QStringLiteral(":/ondrel/ondrel.svg")).toUtf8());
    }

    // The program's own switches, run as the program itself in this HOME.
    void programSwitches() {
        const QString program = QStringLiteral(ONDREL_BINARY);
        // A run counts only when it ends within sixty seconds, normally and with exit code 0.
        const auto run = [&](const QString &switchName) {
            QProcess process;
            process.start(program, {switchName});
            return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        };
        DesktopBrowserRegistration registration(QStringLiteral("ondrel.desktop"), program);
        // "/i" registers the entry without claiming the role.
        QVERIFY(run(QStringLiteral("/i")));
        QVERIFY(registration.IsRegistered());
        QVERIFY(!registration.IsDefaultBrowser());
        // "/RegDef" claims the role, down to the https handler as xdg-mime resolves it.
        QVERIFY(run(QStringLiteral("/RegDef")));
        QVERIFY(registration.IsDefaultBrowser());
        QCOMPARE(xdgMimeDefault(QStringLiteral("x-scheme-handler/https")), QStringLiteral("ondrel.desktop"));
        // "/x" gives the role back and removes the entry, the group type's MIME package and the
        // icon, leaving the earlier browser in place.
        QVERIFY(run(QStringLiteral("/x")));
        QVERIFY(!registration.IsDefaultBrowser());
        QVERIFY(!QFile::exists(registration.DesktopEntryPath()));
        QVERIFY(!QFile::exists(DesktopBrowserRegistration::MimePackagePath()));
        QVERIFY(!QFile::exists(DesktopBrowserRegistration::IconPath()));
        QCOMPARE(userChoice(QStringLiteral("x-scheme-handler/http")), QStringLiteral("previous.desktop"));
        QVERIFY(!readAll(MimeAppsList::UserPath()).contains(QStringLiteral("ondrel.desktop")));
    }
};

ONDREL_TEST_MAIN(BrowserRegistrationTest)
#include "tst_browser_registration.moc"
