// The desktop registration writes the program's desktop entry and the group-file type into the
// user's folders, runs the desktop's database tools only when something changed, and keeps
// whatever a path or a description holds from changing the entry's other lines.

#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "tools/BrowserRegistration.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using ondrel::DesktopBrowserRegistration;

namespace {

QString readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString line(const QString &text, const QString &key) {
    for (const QString &l : text.split(QLatin1Char('\n')))
        if (l.startsWith(key + QLatin1Char('='))) return l.mid(key.size() + 1);
    return QString();
}

}  // namespace

class BrowserRegistrationTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_tools;
    QString m_log;

private Q_SLOTS:
    // Stand-ins for the desktop's tools, found first on the path, log how they were called.
    void initTestCase() {
        m_log = m_tools.filePath(QStringLiteral("calls.log"));
        for (const char *name : {"update-mime-database", "xdg-mime", "update-desktop-database"}) {
            const QString path = m_tools.filePath(QLatin1String(name));
            QFile script(path);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '" + m_log.toUtf8() + "'\n");
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        qputenv("PATH", m_tools.path().toUtf8() + ':' + qgetenv("PATH"));
    }

    void groupFilesOpenWithTheProgram() {
        DesktopBrowserRegistration registration;
        registration.RegisterGroupFileAssociation();
        const QString entry = readAll(registration.DesktopEntryPath());
        QCOMPARE(line(entry, QStringLiteral("Exec")),
                 QLatin1Char('"') + QCoreApplication::applicationFilePath() + QStringLiteral("\" %U"));
        QVERIFY(line(entry, QStringLiteral("MimeType"))
                    .split(QLatin1Char(';'))
                    .contains(QStringLiteral("application/x-ondrel-group")));
        QVERIFY(line(entry, QStringLiteral("MimeType")).contains(QStringLiteral("x-scheme-handler/https")));
        const QString package = readAll(DesktopBrowserRegistration::MimePackagePath());
        QVERIFY(package.contains(QStringLiteral("type=\"application/x-ondrel-group\"")));
        QVERIFY(package.contains(QStringLiteral("<glob pattern=\"*.krgrp\"/>")));
        const QString data = QDir::homePath() + QStringLiteral("/.local/share");
        QTRY_COMPARE(readAll(m_log).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 3);
        const QString calls = readAll(m_log);
        QVERIFY2(calls.contains(QStringLiteral("update-mime-database ") + data + QStringLiteral("/mime")), qPrintable(calls));
        QVERIFY2(calls.contains(QStringLiteral("xdg-mime default ondrel.desktop application/x-ondrel-group")), qPrintable(calls));
        QVERIFY2(calls.contains(QStringLiteral("update-desktop-database ") + data + QStringLiteral("/applications")),
                 qPrintable(calls));
        // The next start finds everything in place: nothing is written and no tool runs. The
        // files are dated back, so that a rewrite shows however soon it came.
        const QDateTime written = QDateTime::currentDateTime().addSecs(-3600);
        for (const QString &path : {registration.DesktopEntryPath(), DesktopBrowserRegistration::MimePackagePath()}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
        }
        registration.RegisterGroupFileAssociation();
        QVERIFY(ondrel::test::holdsFor([&] { return readAll(m_log) == calls; }, 300));
        QCOMPARE(QFileInfo(registration.DesktopEntryPath()).lastModified().toSecsSinceEpoch(), written.toSecsSinceEpoch());
        QCOMPARE(QFileInfo(DesktopBrowserRegistration::MimePackagePath()).lastModified().toSecsSinceEpoch(),
                 written.toSecsSinceEpoch());
    }

    void pathAndDescriptionStayInTheirLines_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("blank") << QStringLiteral("/opt/my apps/ondrel") << QStringLiteral("\"/opt/my apps/ondrel\" %U");
        QTest::newRow("quote and dollar") << QStringLiteral("/opt/a\"b$c/ondrel")
                                          << QStringLiteral("\"/opt/a\\\\\"b\\\\$c/ondrel\" %U");
        QTest::newRow("percent") << QStringLiteral("/opt/100%/ondrel") << QStringLiteral("\"/opt/100%%/ondrel\" %U");
        QTest::newRow("line break") << QStringLiteral("/opt/x\nExec=evil") << QStringLiteral("\"/opt/x Exec=evil\" %U");
    }
    void pathAndDescriptionStayInTheirLines() {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        DesktopBrowserRegistration registration(QStringLiteral("ondrel-test.desktop"));
        const qsizetype toolsRun = readAll(m_log).count(QLatin1Char('\n'));
        registration.RegisterCapabilities(QStringLiteral("Ondrel"), program, QStringLiteral("two\nType=Link"));
        // A changed entry has the desktop's database brought up to date, by a tool that runs on
        // its own: it is done once it has logged its call.
        QTRY_COMPARE(readAll(m_log).count(QLatin1Char('\n')), toolsRun + 1);
        const QString entry = readAll(registration.DesktopEntryPath());
        QCOMPARE(line(entry, QStringLiteral("Exec")), exec);
        QCOMPARE(line(entry, QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(entry.count(QStringLiteral("\nExec=")), 1);
        QCOMPARE(line(entry, QStringLiteral("Comment")), QStringLiteral("two Type=Link"));
    }
};

ONDREL_TEST_MAIN(BrowserRegistrationTest)
#include "tst_browser_registration.moc"
