// The window's commands on the real engine: printing into a PDF file, the clipboard and its
// focus rules, working offline, editing the page's HTML, mail and the desktop link, each with
// stand-in programs on the test's PATH that record how they were started.

#include "commands/DesktopEntries.h"
#include "commands/HtmlEditing.h"
#include "commands/PageSending.h"
#include "commands/WindowCommands.h"
#include "host/ZTWebBrowser.h"
#include "nav/ConnectionState.h"
#include "support/PageAreaHarness.h"
#include "support/PartContext.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <optional>

using namespace ondrel;
using ondrel::test::TestHttpServer;

namespace {

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program that appends each start's arguments to a record file: "start", then one line each.
QString writeStandIn(const QString &folder, const QString &name, const QString &record) {
    const QString path = folder + QLatin1Char('/') + name;
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) return QString();
    script.write(QStringLiteral("#!/bin/sh\n{ printf 'start\\n'; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '%1'\n")
                     .arg(record)
                     .toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return path;
}

// The recorded starts, each as its list of arguments.
QList<QStringList> recordedStarts(const QString &record) {
    QList<QStringList> starts;
    for (const QString &line : QString::fromUtf8(readAll(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line == u"start") starts.append(QStringList());
        else if (!starts.isEmpty()) starts.last() << line;
    }
    return starts;
}

QString pdfText(const QString &pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000)) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

class WindowCommandsTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    QTemporaryDir m_tools;
    QByteArray m_path;
    std::optional<ondrel::test::PageAreaHarness> m_area;
    std::optional<ondrel::test::PartContext> m_parts;
    std::optional<WindowCommandsPart> m_commands;
    PageArea *m_pages = nullptr;
    QLineEdit *m_field = nullptr;
    QString m_record;

    QString url(const char *path) const { return m_server.url(QLatin1String(path)).toString(); }
    void trigger(const char *name) { m_parts->commands().Find(QLatin1String(name))->trigger(); }
    QAction *command(const char *name) { return m_parts->commands().Find(QLatin1String(name)); }

    TkrWebBrowser *open(const char *path) {
        TkrWebBrowser *browser = m_pages->OpenPage(url(path), true, LoadKind::Navigate, true);
        if (!m_area->waitIdle(60000)) qWarning("the page did not finish loading");
        return browser;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        QVERIFY(m_tools.isValid());
        m_server.setPage(QStringLiteral("/words"),
                         "<title>Printable page</title><body><p id=p>Quietly printed pelican words</p></body>");
        m_server.setPage(QStringLiteral("/b"), "<title>page b</title><body>second</body>");
        m_server.setPage(QStringLiteral("/frames"),
                         "<title>two frames</title><frameset cols='50%,50%'><frame src='/fa'><frame src='/fb'></frameset>");
        m_server.setPage(QStringLiteral("/fa"), "<title>fa</title><body>left frame text</body>");
        m_server.setPage(QStringLiteral("/fb"), "<title>fb</title><body>right frame text</body>");
        m_record = m_tools.filePath(QStringLiteral("record.txt"));
        QVERIFY(!writeStandIn(m_tools.path(), QStringLiteral("xdg-email"), m_record).isEmpty());
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_tools.path()) + ':' + m_path);
    }

    void cleanupTestCase() { qputenv("PATH", m_path); }

    void init() {
        QFile::remove(m_record);
        qunsetenv("VISUAL");
        qunsetenv("EDITOR");
        m_area.emplace();
        m_pages = &m_area->make();
        m_field = new QLineEdit;
        m_field->setObjectName(QStringLiteral("edtTyped"));
        m_area->layout().insertWidget(0, m_field);
        m_parts.emplace(m_area->settings(), *m_pages, &m_area->window());
        m_parts->addBand(QStringLiteral("tlbSearch"));
        auto *edit = new QMenu(&m_area->window());
        edit->setObjectName(QStringLiteral("pmiEdit"));
        m_parts->menus().AddSubMenu(edit->objectName(), edit);
        // The source command's caption names the edit button when there is no editor.
        auto *source = new QAction(QStringLiteral("View Sour&ce"), &m_area->window());
        source->setObjectName(QStringLiteral("actView_ViewSource"));
        m_parts->commands().Register(source);
        m_commands.emplace();
        m_commands->Created(m_parts->context());
        m_commands->htmlEditing()->setApplicationFolders({});
        m_area->show();
        m_area->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_area->window()));
    }

    void cleanup() {
        ConnectionState::Instance().SetWorkingOffline(false);
        m_commands.reset();
        m_parts.reset();
        m_area.reset();
    }

    void printsTheServedPageIntoAPdfFile() {
        open("/words");
        const QString pdf = m_tools.filePath(QStringLiteral("page.pdf"));
        int asked = 0;
        m_commands->setPrinterChooser([&](QPrinter &printer, QWidget *) {
            ++asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        trigger("actFile_Print");
        QCOMPARE(asked, 1);
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(readAll(pdf).startsWith("%PDF"));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Quietly printed pelican words")), qPrintable(text));

        // A cancelled choice prints nothing.
        QFile::remove(pdf);
        m_commands->setPrinterChooser([&](QPrinter &printer, QWidget *) {
            ++asked;
            printer.setOutputFileName(pdf);
            return false;
        });
        trigger("actFile_Print");
        QCOMPARE(asked, 2);
        QVERIFY(!QFileInfo::exists(pdf));
    }

    void printingWithoutAPageAsksNothing() {
        int asked = 0;
        m_commands->setPrinterChooser([&](QPrinter &, QWidget *) { return ++asked > 0; });
        trigger("actFile_Print");
        trigger("actFile_PrintPreview");
        trigger("actFile_PageSetup");
        QCOMPARE(asked, 0);
    }

    void copyGoesToTheFocusedFieldElseToThePage() {
        TkrWebBrowser *browser = open("/words");
        m_field->setText(QStringLiteral("https://typed.example/address"));
        m_field->setFocus();
        QTRY_VERIFY(m_field->hasFocus());
        m_field->setSelection(8, 13);  // "typed.example"
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // The page has a selection of its own, which copy must leave alone.
        browser->ExecWB(WebEngine::CmdSelectAll, 0);
        trigger("pmiEdit_Copy");
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("typed.example"));

        trigger("pmiEdit_SelectAll");
        QCOMPARE(m_field->selectedText(), m_field->text());
        trigger("pmiEdit_Cut");
        QCOMPARE(m_field->text(), QString());
        trigger("pmiEdit_Paste");
        QCOMPARE(m_field->text(), QStringLiteral("https://typed.example/address"));

        // With the page focused, the page's own selection is copied.
        browser->setFocus();
        QTRY_VERIFY(!m_field->hasFocus());
        trigger("pmiEdit_SelectAll");
        trigger("pmiEdit_Copy");
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::clipboard()->text().contains(QStringLiteral("pelican words")), 10000);
    }

    void editMenuEnablesWhatCanBeDone() {
        QMenu *edit = m_parts->menus().SubMenu(QStringLiteral("pmiEdit"));
        QAction *cut = command("pmiEdit_Cut");
        QAction *copy = command("pmiEdit_Copy");
        QAction *paste = command("pmiEdit_Paste");
        QAction *selectAll = command("pmiEdit_SelectAll");
        // No page: nothing to do.
        Q_EMIT edit->aboutToShow();
        for (QAction *item : {cut, copy, paste, selectAll}) QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
        Q_EMIT edit->aboutToHide();
        for (QAction *item : {cut, copy, paste, selectAll}) QVERIFY(item->isEnabled());

        open("/words");
        m_field->setFocus();
        QTRY_VERIFY(m_field->hasFocus());
        m_field->clear();
        QApplication::clipboard()->clear();
        Q_EMIT edit->aboutToShow();
        QVERIFY(!cut->isEnabled());
        QVERIFY(!copy->isEnabled());
        QVERIFY(!paste->isEnabled());
        QVERIFY(!selectAll->isEnabled());

        m_field->setText(QStringLiteral("words"));
        m_field->setSelection(0, 2);
        QApplication::clipboard()->setText(QStringLiteral("clip"));
        Q_EMIT edit->aboutToShow();
        QVERIFY(cut->isEnabled());
        QVERIFY(copy->isEnabled());
        QVERIFY(paste->isEnabled());
        QVERIFY(selectAll->isEnabled());
    }

    void workingOfflineStopsLoadsUntilOnlineAgain() {
        TkrWebBrowser *browser = open("/words");
        QAction *offline = command("actFile_Offline");
        QVERIFY(!offline->isChecked());
        trigger("actFile_Offline");
        QVERIFY(offline->isChecked());
        QVERIFY(ConnectionState::Instance().WorkingOffline());

        m_pages->LoadIntoPage(browser, url("/b"), LoadKind::Navigate);
        QVERIFY(m_area->waitIdle(30000));
        QVERIFY(!m_server.wasRequested(QStringLiteral("/b")));
        QVERIFY(browser->LastTitle() != QStringLiteral("page b"));

        trigger("actFile_Offline");
        QVERIFY(!offline->isChecked());
        QVERIFY(!ConnectionState::Instance().WorkingOffline());
        m_pages->LoadIntoPage(browser, url("/b"), LoadKind::Navigate);
        QTRY_COMPARE_WITH_TIMEOUT(browser->LastTitle(), QStringLiteral("page b"), 30000);
        QVERIFY(m_server.wasRequested(QStringLiteral("/b")));

        // The status bar switches the same state: the entry's check follows.
        ConnectionState::Instance().SetWorkingOffline(true);
        QVERIFY(offline->isChecked());
    }

    void editorCommandStartsOncePerDocument() {
        const QString editorRecord = m_tools.filePath(QStringLiteral("editor.txt"));
        QFile::remove(editorRecord);
        const QString editor = writeStandIn(m_tools.path(), QStringLiteral("html editor"), editorRecord);
        qputenv("VISUAL", (QLatin1Char('"') + editor + QStringLiteral("\" \"%1\"")).toUtf8());
        open("/frames");
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->ActivePageBrowser()->LastTitle(), QStringLiteral("two frames"), 20000);
        command("actOther_EditHtml")->hover();
        QCOMPARE(command("actOther_EditHtml")->toolTip(), QStringLiteral("Edit with html editor"));
        trigger("actOther_EditHtml");
        QTRY_COMPARE_WITH_TIMEOUT(recordedStarts(editorRecord).size(), 3, 20000);
        QStringList contents;
        for (const QStringList &start : recordedStarts(editorRecord)) {
            QCOMPARE(start.size(), 1);
            contents << QString::fromUtf8(readAll(start.first()));
        }
        QVERIFY(contents.at(0).contains(QStringLiteral("<frameset")));
        QVERIFY(contents.at(1).contains(QStringLiteral("left frame text")));
        QVERIFY(contents.at(2).contains(QStringLiteral("right frame text")));
    }

    void editorTakingManyFilesStartsOnce() {
        const QString editorRecord = m_tools.filePath(QStringLiteral("many.txt"));
        QFile::remove(editorRecord);
        const QString editor = writeStandIn(m_tools.path(), QStringLiteral("many-editor"), editorRecord);
        QTemporaryDir applications;
        QFile entry(applications.filePath(QStringLiteral("many.desktop")));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Many Editor\nExec=%1 --new %F\n"
                                   "MimeType=text/plain;text/html;\nCategories=Development;TextEditor;\n")
                        .arg(editor)
                        .toUtf8());
        entry.close();
        m_commands->htmlEditing()->setApplicationFolders({applications.path()});
        open("/frames");
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->ActivePageBrowser()->LastTitle(), QStringLiteral("two frames"), 20000);
        trigger("actOther_EditHtml");
        QTRY_COMPARE_WITH_TIMEOUT(recordedStarts(editorRecord).size(), 1, 20000);
        const QStringList start = recordedStarts(editorRecord).first();
        QCOMPARE(start.size(), 4);
        QCOMPARE(start.first(), QStringLiteral("--new"));

        // The editor menu offers it with its name.
        QMenu *menu = m_commands->htmlEditing()->editorMenu();
        m_commands->htmlEditing()->BuildEditorMenu();
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Edit with Many Editor"));
    }

    void withoutAnEditorTheSourceIsShown() {
        open("/frames");
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->ActivePageBrowser()->LastTitle(), QStringLiteral("two frames"), 20000);
        command("actOther_EditHtml")->hover();
        QCOMPARE(command("actOther_EditHtml")->toolTip(), QStringLiteral("View Source"));
        trigger("actOther_EditHtml");
        // The page's source and each frame's, each in a page of its own.
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 4, 20000);
        // A source view is titled by its address without the scheme.
        const auto sources = [this] {
            QStringList titles;
            for (int i = 1; i < m_pages->PageCount(); ++i) titles << m_pages->BrowserAt(i)->LastTitle();
            titles.sort();
            return titles;
        };
        const auto view = [this](const char *path) { return "view-source:" + url(path).remove(QStringLiteral("http://")); };
        const QStringList expected{view("/fa"), view("/fb"), view("/frames")};
        QVERIFY2(ondrel::test::waitUntil([&] { return sources() == expected; }, 20000), qPrintable(sources().join(u", ")));
    }

    void sendLinkByMail() {
        open("/words");
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->ActivePageBrowser()->LastTitle(), QStringLiteral("Printable page"), 20000);
        trigger("actFile_Send_EmailLink");
        QTRY_COMPARE_WITH_TIMEOUT(recordedStarts(m_record).size(), 1, 10000);
        QCOMPARE(recordedStarts(m_record).first(),
                 QStringList{QStringLiteral("mailto:?body=") + QString::fromLatin1(QUrl::toPercentEncoding(url("/words"))) +
                             QStringLiteral("&subject=Printable%20page")});
    }

    void sendPageByMailAttachesItsSavedFile() {
        open("/words");
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->ActivePageBrowser()->LastTitle(), QStringLiteral("Printable page"), 20000);
        trigger("actFile_Send_PageByMail");
        QTRY_COMPARE_WITH_TIMEOUT(recordedStarts(m_record).size(), 1, 10000);
        const QStringList arguments = recordedStarts(m_record).first();
        QCOMPARE(arguments.size(), 4);
        QCOMPARE(arguments.at(0), QStringLiteral("--subject"));
        QCOMPARE(arguments.at(1), QStringLiteral("Printable page"));
        QCOMPARE(arguments.at(2), QStringLiteral("--attach"));
        QVERIFY(readAll(arguments.at(3)).contains("Quietly printed pelican words"));
    }

    void sendPageByMailWithoutASavedPageDoesNothing() {
        trigger("actFile_Send_PageByMail");  // no page
        m_pages->OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
        QVERIFY(m_area->waitIdle(30000));
        trigger("actFile_Send_PageByMail");  // a page that is no file and no web document
        QVERIFY(ondrel::test::holdsFor([this] { return !QFileInfo::exists(m_record); }, 1500));
    }

    void shortcutToDesktop() {
        open("/words");
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->ActivePageBrowser()->LastTitle(), QStringLiteral("Printable page"), 20000);
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        QDir(desktop).removeRecursively();
        const QString first = m_commands->pageSending()->CreateDesktopShortcut();
        const QString second = m_commands->pageSending()->CreateDesktopShortcut();
        QCOMPARE(QFileInfo(first).absolutePath(), QDir(desktop).absolutePath());
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("Printable page.desktop"));
        QVERIFY(second != first);
        QVERIFY(QFileInfo(second).fileName().startsWith(QStringLiteral("Printable page")));
        QCOMPARE(QString::fromUtf8(readAll(first)),
                 QStringLiteral("[Desktop Entry]\nVersion=1.0\nType=Link\nName=Printable page\nURL=%1\n").arg(url("/words")));
    }

    void toolBarToggleShowsAndHidesItsBand() {
        QToolBar *band = m_area->window().findChild<QToolBar *>(QStringLiteral("tlbSearch"));
        QAction *toggle = command("actView_ToolBar_Search");
        QVERIFY(toggle->isChecked());
        trigger("actView_ToolBar_Search");
        QVERIFY(band->isHidden());
        QVERIFY(!toggle->isChecked());
        band->show();  // shown another way: the check follows
        QTRY_VERIFY(toggle->isChecked());
        // Bands the window does not have give no toggles.
        QVERIFY(!m_parts->commands().Contains(QStringLiteral("actView_ToolBar_Address")));
    }

    // Tab Home takes the active page back to the first page of its own history.
    void tabHomeGoesToThePagesFirstEntry() {
        open("/words");
        TkrWebBrowser *page = m_pages->ActivePageBrowser();
        QTRY_COMPARE_WITH_TIMEOUT(page->LastTitle(), QStringLiteral("Printable page"), 20000);
        for (const char *path : {"/b", "/words?again"}) {
            const QString before = page->CurrentURL();
            page->Navigate(url(path));
            QTRY_VERIFY_WITH_TIMEOUT(page->CurrentURL() != before && !page->Busy(), 20000);
        }
        trigger("actOther_TabHome");
        QTRY_COMPARE_WITH_TIMEOUT(page->CurrentURL(), url("/words"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(page->LastTitle(), QStringLiteral("Printable page"), 20000);
    }

    void numberKeysChooseTabs() {
        for (const char *path : {"/words", "/b", "/words"}) m_pages->OpenPage(url(path), true, LoadKind::Navigate, false);
        QCOMPARE(m_pages->PageCount(), 3);
        QCOMPARE(command("actTab_Select2")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_2));
        trigger("actTab_Select2");
        QCOMPARE(m_pages->ActivePageIndex(), 1);
        trigger("actTab_Select1");
        QCOMPARE(m_pages->ActivePageIndex(), 0);
        trigger("actTab_Select5");  // no fifth tab: the active one stays
        QCOMPARE(m_pages->ActivePageIndex(), 0);
        trigger("actTab_SelectLast");
        QCOMPARE(m_pages->ActivePageIndex(), 2);
    }

    void desktopLinkContentsEscapeLineBreaks() {
        QCOMPARE(
            DesktopLinkContents(QStringLiteral("two\nlines\\"), QStringLiteral("https://a.example/"), QStringLiteral("/i.png")),
            QByteArray("[Desktop Entry]\nVersion=1.0\nType=Link\nName=two\\nlines\\\\\nURL=https://a.example/\nIcon=/i.png\n"));
    }

    void editorStarts_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<QStringList>>("starts");
        const QStringList two{QStringLiteral("/t/a.html"), QStringLiteral("/t/b.html")};
        QTest::newRow("quoted %1") << QStringLiteral("\"/bin/sh\" \"%1\"") << two
                                   << QList<QStringList>{{"/bin/sh", "/t/a.html"}, {"/bin/sh", "/t/b.html"}};
        QTest::newRow("no placeholder") << QStringLiteral("sh -x") << two
                                        << QList<QStringList>{{"/bin/sh", "-x", "/t/a.html"}, {"/bin/sh", "-x", "/t/b.html"}};
        QTest::newRow("all files") << QStringLiteral("/bin/sh --tab %F --end") << two
                                   << QList<QStringList>{{"/bin/sh", "--tab", "/t/a.html", "/t/b.html", "--end"}};
        QTest::newRow("no file") << QStringLiteral("/bin/sh %f") << QStringList() << QList<QStringList>();
        QTest::newRow("missing program") << QStringLiteral("/no/such/editor %f") << two << QList<QStringList>();
        QTest::newRow("empty") << QString() << two << QList<QStringList>();
    }

    void editorStarts() {
        QFETCH(QString, command);
        QFETCH(QStringList, files);
        QFETCH(QList<QStringList>, starts);
        const std::optional<DesktopProgram> program = ProgramFromCommand(command);
        QList<QStringList> made = program ? program->Starts(files) : QList<QStringList>();
        // The shell is wherever PATH finds it; the test names it "/bin/sh".
        for (QStringList &start : made)
            if (!start.isEmpty() && QFileInfo(start.first()).fileName() == u"sh") start.first() = QStringLiteral("/bin/sh");
        QCOMPARE(made, starts);
    }
};

ONDREL_TEST_MAIN(WindowCommandsTest)
#include "tst_window_commands.moc"
