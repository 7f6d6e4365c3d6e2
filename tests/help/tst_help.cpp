// The Help menu in a window of its own: the help page and its translation, the vendor's pages,
// the mails (through a stand-in "xdg-email" on the test's PATH) and the about box.

#include "common/CommandRegistry.h"
#include "help/AboutBox.h"
#include "help/HelpPart.h"
#include "i18n/Messages.h"
#include "support/PageAreaHarness.h"
#include "support/PartContext.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <optional>

using namespace ondrel;

namespace {

QStringList recordedArguments(const QString &record) {
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Succeeds only when the file opens for writing and every byte is written. An existing file is
// truncated first.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

// The server, tool folder, PATH and message table last for the whole test case. The page area,
// part context and HelpPart are rebuilt for each test function by init and torn down by cleanup.
class HelpTest : public QObject {
    Q_OBJECT

    ondrel::test::TestHttpServer m_server;
    QTemporaryDir m_tools;
    QString m_record;
    // Holds PATH as it was before the test case, so cleanupTestCase can put it back.
    QByteArray m_path;
    MessageTable m_messages;
    // These are optionals so init can construct them, and cleanup destroy them, in a fixed order
    // for every test.
    std::optional<ondrel::test::PageAreaHarness> m_area;
    std::optional<ondrel::test::PartContext> m_parts;
    std::optional<HelpPart> m_help;

    // Fires the registered action with the given object name directly, without going through any
    // menu.
    void trigger(const char *name) { m_parts->commands().Find(QLatin1String(name))->trigger(); }

private Q_SLOTS:
    void initTestCase() {
        // The server must be listening before init asks it for URLs.
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/site/contact.htm"), "<title>contact</title>");
        m_server.setPage(QStringLiteral("/site/donate.htm"), "<title>donate</title>");
        QVERIFY(m_tools.isValid());
        m_record = m_tools.filePath(QStringLiteral("mail.txt"));
        const QString standIn = m_tools.filePath(QStringLiteral("xdg-email"));
        // The script appends each argument it receives as its own line to the record, so one
        // mailto URL passed to it becomes exactly one line.
        QVERIFY(writeFile(
            standIn,
            QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '%1'\n").arg(m_record).toUtf8()));
        QFile(standIn).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_tools.path()) + ':' + m_path);
        // The test's own message table lets tests set translated texts such as CKR_HelpPage.
        InstallMessageTable(&m_messages);
    }

    void cleanupTestCase() {
        InstallMessageTable(nullptr);
        qputenv("PATH", m_path);
    }

    void init() {
        // Removing the record means each test sees only the mail arguments its own commands
        // produced.
        QFile::remove(m_record);
        m_area.emplace();
        // Points the vendor home page at the local server, which the Contact, Donate and Tell a
        // Friend commands build on.
        m_area->settings().SetVendorHomePage(m_server.url(QStringLiteral("/site/")).toString());
        PageArea &pages = m_area->make();
        m_parts.emplace(m_area->settings(), pages, &m_area->window());
        // Print is given Ctrl+P so the about box's key list has a known entry to check. Parenting
        // it to the window ties its lifetime to the area.
        auto *print = new QAction(QStringLiteral("&Print..."), &m_area->window());
        print->setObjectName(QStringLiteral("actFile_Print"));
        print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
        m_parts->commands().Register(print);
        // The fixed engine version and user agent are what the bug report and about box tests look
        // for.
        m_help.emplace(HelpPart::Facts{.engineVersion = QStringLiteral("Test Engine 9.8"),
                                       .userAgent = [] { return QStringLiteral("TestAgent/1.0"); }});
        m_help->Created(m_parts->context());
        m_area->show();
    }

    // Teardown runs in reverse order of construction: the part goes first, then the context, then
    // the area whose settings and pages they were built on.
    void cleanup() {
        m_help.reset();
        m_parts.reset();
        m_area.reset();
        // Resetting the table keeps a translation set by one test, such as the German help page,
        // from reaching the next.
        m_messages.reset();
    }

    void helpPageForTheLanguage() {
        QTemporaryDir folder;
        QVERIFY(writeFile(folder.filePath(QStringLiteral("index.html")), "<title>help</title>"));
        QVERIFY(writeFile(folder.filePath(QStringLiteral("index.de.html")), "<title>Hilfe</title>"));
        // With no CKR_HelpPage text set, the English index.html is chosen.
        QCOMPARE(HelpPart::HelpPagePath(folder.path()), folder.filePath(QStringLiteral("index.html")));
        m_messages.setText("CKR_HelpPage", QStringLiteral("index.de.html"));
        QCOMPARE(HelpPart::HelpPagePath(folder.path()), folder.filePath(QStringLiteral("index.de.html")));
        // A language's page that is missing, or a name that leaves the folder, gives the English one.
        m_messages.setText("CKR_HelpPage", QStringLiteral("index.fr.html"));
        QCOMPARE(HelpPart::HelpPagePath(folder.path()), folder.filePath(QStringLiteral("index.html")));
        m_messages.setText("CKR_HelpPage", QStringLiteral("../index.html"));
        QCOMPARE(HelpPart::HelpPagePath(folder.path()), folder.filePath(QStringLiteral("index.html")));
        // A folder with no help page at all gives an empty path, not a path to a missing file.
        QVERIFY(HelpPart::HelpPagePath(folder.filePath(QStringLiteral("none"))).isEmpty());
    }

    void shippedHelpPageListsTheBrowserKeys() {
        // HELP_SOURCE_FOLDER comes from the build, so the check reads the help page that ships
        // with the program.
        QFile page(QStringLiteral(HELP_SOURCE_FOLDER "/index.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        // Each key must appear inside a kbd element, and QVERIFY2 names any key that is missing.
        for (const char *key : {"Ctrl+P", "Ctrl+U", "Ctrl+D", "Ctrl+H", "Ctrl+J", "Ctrl+Shift+T", "Ctrl+9", "Ctrl+Page Down",
                                "F11", "Ctrl+0", "Alt+D", "Ctrl+K"})
            QVERIFY2(text.contains(QStringLiteral("<kbd>%1</kbd>").arg(QLatin1String(key))), key);
    }

    void vendorPagesOpenInANewActivePage() {
        trigger("actHelp_Contact");
        // The first vendor page opens in the empty area, so the count becomes 1. The generous
        // timeouts allow for loading over HTTP.
        QTRY_COMPARE_WITH_TIMEOUT(m_area->pages().PageCount(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_area->pages().ActivePageBrowser()->CurrentURL(),
                                  m_server.url(QStringLiteral("/site/contact.htm")).toString(), 20000);
        trigger("actHelp_Donate");
        QTRY_COMPARE_WITH_TIMEOUT(m_area->pages().PageCount(), 2, 10000);
        // The Donate page, opened second, sits at index 1 and must be the active page.
        QCOMPARE(m_area->pages().ActivePageIndex(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_area->pages().ActivePageBrowser()->LastTitle(), QStringLiteral("donate"), 20000);
    }

    void mails_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("mailto");
        QTest::newRow("feedback") << "actHelp_Feedback"
                                  << "mailto:feedback@ondrel.net?subject=Feedback%20-%20Ondrel%203.0.5";
        // The home URL is percent-encoded once and used twice, in both body and subject. The %2C
        // is the encoded comma that follows it in the body.
        QTest::newRow("friends") << "actHelp_TellaFriend"
                                 << QStringLiteral("mailto:?body=%1%2C&subject=Download%20Ondrel%20from%20%1")
                                        .arg(QString::fromLatin1(
                                            QUrl::toPercentEncoding(m_server.url(QStringLiteral("/site/")).toString())));
    }

    void mails() {
        QFETCH(QString, command);
        QFETCH(QString, mailto);
        m_parts->commands().Find(command)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_record), 10000);
        QTRY_COMPARE(recordedArguments(m_record), QStringList{mailto});
    }

    void problemReportCarriesTheVersions() {
        trigger("actHelp_Bugreport");
        QTRY_COMPARE_WITH_TIMEOUT(recordedArguments(m_record).size(), 1, 10000);
        const QUrl mail(recordedArguments(m_record).first());
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mail.path(), QStringLiteral("problems@ondrel.net"));
        // The query is decoded so that the line breaks can be compared as literal \r\n.
        const QString query = QUrl::fromPercentEncoding(mail.query(QUrl::FullyEncoded).toLatin1());
        QVERIFY(query.startsWith(QStringLiteral("body=Write details of the problem here, thank you very much.\r\n")));
        // A line of 55 dashes followed by blank lines sits between the user's text and the system
        // facts.
        QVERIFY(
            query.contains(QStringLiteral("\r\n") + QString(55, QLatin1Char('-')) + QStringLiteral("\r\n\r\n\r\n\r\n\r\n\r\n")));
        QVERIFY(query.contains(QStringLiteral("\r\nVersion: 3.0.5\r\n")));
        QVERIFY(query.contains(QStringLiteral("\r\nEngine Version: Test Engine 9.8\r\n")));
        // Monitor details vary from machine to machine, so only the label is checked.
        QVERIFY(query.contains(QStringLiteral("\r\nMonitor 1: ")));
        QVERIFY(query.contains(QStringLiteral("\r\nUserAgent: TestAgent/1.0\r\n")));
        QVERIFY(query.endsWith(QStringLiteral("&subject=Bug report: Ondrel 3.0.5")));
    }

    void aboutBoxShowsOnceWithVersionsAndKeys() {
        int shown = 0;
        QStringList labels;
        QStringList keys;
        // Runs inside the about box's own loop: a second About is ignored, then it closes.
        QTimer::singleShot(0, this, [&] {
            ondrel::test::waitUntil([&] { return m_help->aboutBox() && m_help->aboutBox()->isVisible(); }, 10000);
            TFrmAbout *about = m_help->aboutBox();
            if (!about) return;
            ++shown;
            trigger("actHelp_About");
            // A second About that opened another box would leave two TFrmAbout children, which
            // would push shown to 2.
            shown += int(m_area->window().findChildren<TFrmAbout *>().size()) - 1;
            for (const QLabel *label : about->findChildren<QLabel *>()) labels << label->text();
            QTreeWidget *list = about->keysList();
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                keys << list->topLevelItem(i)->text(0) + QLatin1Char('=') + list->topLevelItem(i)->text(1);
            // Accepting closes the box, which lets the trigger below return and the checks run.
            about->accept();
        });
        trigger("actHelp_About");
        QCOMPARE(shown, 1);
        QVERIFY(labels.join(u' ').contains(QStringLiteral("Ondrel 3.0.5")));
        QVERIFY(labels.contains(QStringLiteral("Test Engine 9.8")));
        QVERIFY2(keys.contains(QStringLiteral("Print=Ctrl+P")), qPrintable(keys.join(u", ")));
        QVERIFY2(keys.contains(QStringLiteral("Help Topics=F1")), qPrintable(keys.join(u", ")));
        // Once the box is closed, the part no longer reports an about box.
        QVERIFY(!m_help->aboutBox());
    }
};

ONDREL_TEST_MAIN(HelpTest)
#include "tst_help.moc"
