// The window's commands on the real engine: printing into a PDF file, the print preview and
// the page setup, the clipboard and its focus rules, working offline, editing the page's HTML,
// mail and news and the desktop link, each with stand-in programs on the test's PATH that record
// how they were started.

#include "commands/DesktopEntries.h"
#include "commands/HtmlEditing.h"
#include "commands/PageSending.h"
#include "commands/WindowCommands.h"
#include "favorites/FavIconThread.h"
#include "host/ZTWebBrowser.h"
#include "nav/ConnectionState.h"
#include "settings/TkrSettings.h"
#include "support/PageAreaHarness.h"
#include "support/PartContext.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/TestImages.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <optional>

using namespace ondrel;
using ondrel::test::TestHttpServer;

namespace {

// Returns an empty array when the file cannot be opened, so a record that was never written reads
// as having no starts.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program that appends each start's arguments to a record file: "start", then one line each.
QString writeStandIn(const QString &folder, const QString &name, const QString &record) {
    const QString path = folder + QLatin1Char('/') + name;
    QFile script(path);
    // An empty path tells the caller that nothing was written, and callers check isEmpty.
    if (!script.open(QIODevice::WriteOnly)) return QString();
    // The start goes into the record in one write, so that a reader never sees half of it.
    script.write(QStringLiteral("#!/bin/sh\nr='start\n'\nfor a in \"$@\"; do r=\"$r$a\n\"; done\nprintf '%s' \"$r\" >> '%1'\n")
                     .arg(record)
                     .toUtf8());
    // The file is closed before its permissions change, so the script is complete when it becomes
    // runnable.
    script.close();
    // Marked executable for its owner, which is what lets PATH lookups and direct starts run it.
    script.setPermissions(script.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return path;
}

// The recorded starts, each as its list of arguments.
QList<QStringList> recordedStarts(const QString &record) {
    // Each "start" line opens a new argument list, and each later line adds one argument to it.
    // Lines before the first "start" are dropped. Empty lines are skipped, so a start with no
    // arguments gives an empty list and an empty argument disappears.
    QList<QStringList> starts;
    for (const QString &line : QString::fromUtf8(readAll(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line == u"start") starts.append(QStringList());
        else if (!starts.isEmpty()) starts.last() << line;
    }
    return starts;
}

QString pdfText(const QString &pdf) {
    QProcess process;
    // pdftotext writes the text to standard output because the second argument is "-".
    process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // Gives an empty string when the tool does not finish within 30 s or cannot be started, so
    // text checks on it fail instead of hanging.
    if (!process.waitForFinished(30000)) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The first page's size in points, from pdfinfo ("Page size:      842 x 595 pts (A4)").
QSizeF pdfPageSize(const QString &pdf) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    if (!process.waitForFinished(30000)) return QSizeF();
    // Takes the first "Page size" line's width and height in points.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"))
                                              .match(QString::fromUtf8(process.readAllStandardOutput()));
    // Gives an empty size when pdfinfo printed no such line. "842 x 595" becomes QSizeF(842, 595).
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

// The pixels of an image dark enough to be print (text), not the page, its shadow or the
// background around it.
int darkPixels(const QImage &image) {
    // The threshold is on qGray's 0 to 255 scale. Black text at 0 counts, while white paper at 255
    // and mid-grey shadows above 60 do not.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 60;
    return dark;
}

// Saves a picture when ONDREL_SCREENSHOTS names a folder, to look at.
void keepPicture(const QImage &image, const QString &name) {
    const QString folder = qEnvironmentVariable("ONDREL_SCREENSHOTS");
    // Does nothing when the variable is unset or empty.
    if (!folder.isEmpty()) image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Runs a check on the modal dialog that the next command opens, while it is shown: the check
// runs again and again until it returns true, having closed the dialog itself; after the time
// it gets, the watch rejects the dialog. A command that opens none leaves dialogClass empty.
class ModalDialogWatch {
public:
    using Check = std::function<bool(QDialog &dialog)>;

    // Polls every 50 ms from construction. A command that opens a modal dialog runs its own event
    // loop until the dialog closes, and that loop is what lets the timer fire. The watch must
    // therefore exist before the command is triggered.
    explicit ModalDialogWatch(Check check, int timeoutMs = 60000) : m_check(std::move(check)), m_timeoutMs(timeoutMs) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start(50);
    }

    // Class name of the first modal dialog seen. It stays empty when no dialog appeared.
    QString dialogClass;
    const QMetaObject *dialogType = nullptr;
    // Guarded, so it turns null if the parent is destroyed before the test reads it.
    QPointer<QWidget> dialogParent;
    bool finished = false;  // the check returned true before the time was up

private:
    void poll() {
        // A modal widget that is not a QDialog is ignored.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || m_checking) return;
        // Only the first dialog is recorded. Its time starts when it is first seen, so the timeout
        // counts from the dialog's appearance, not from the watch's construction.
        if (dialogClass.isEmpty()) {
            dialogClass = QString::fromLatin1(dialog->metaObject()->className());
            dialogType = dialog->metaObject();
            dialogParent = dialog->parentWidget();
            m_shown.start();
        }
        m_checking = true;  // a check that runs the event loop is not entered twice
        if (m_check(*dialog)) {
            finished = true;
            m_poll.stop();
        } else if (m_shown.elapsed() > m_timeoutMs) {
            dialog->reject();
            m_poll.stop();
        }
        m_checking = false;
    }

    // Called with the dialog on every poll until it returns true.
    Check m_check;
    int m_timeoutMs;
    // Polls for the dialog. It stops when the check succeeds or the time runs out, and otherwise
    // runs until the watch is destroyed.
    QTimer m_poll;
    QElapsedTimer m_shown;
    bool m_checking = false;
};

}  // namespace

class WindowCommandsTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    QTemporaryDir m_tools;
    // The PATH from before the case, restored in cleanupTestCase.
    QByteArray m_path;
    std::optional<ondrel::test::PageAreaHarness> m_area;
    std::optional<ondrel::test::PartContext> m_parts;
    // Built after the part context, because Created() reads that context.
    std::optional<WindowCommandsPart> m_commands;
    PageArea *m_pages = nullptr;
    // A typed field above the pages, named "edtTyped". Whether it or the page has focus decides
    // where the edit commands act.
    QLineEdit *m_field = nullptr;
    QString m_record;

    QString url(const char *path) const { return m_server.url(QLatin1String(path)).toString(); }
    // The name must be registered, because Find's result is used unchecked.
    void trigger(const char *name) { m_parts->commands().Find(QLatin1String(name))->trigger(); }
    QAction *command(const char *name) { return m_parts->commands().Find(QLatin1String(name)); }

    // Opens the path as the active page. A load that does not finish within 60 s only logs a
    // warning, and the test's own checks then fail.
    TkrWebBrowser *open(const char *path) {
        TkrWebBrowser *browser = m_pages->OpenPage(url(path), true, LoadKind::Navigate, true);
        if (!m_area->waitIdle(60000)) qWarning("the page did not finish loading");
        return browser;
    }

    // Opens the page and waits for its title.
    TkrWebBrowser *openTitled(const char *path, const QString &title) {
        TkrWebBrowser *browser = open(path);
        // Warns with the title the page shows instead, leaving the failure to the caller's checks.
        if (!ondrel::test::waitUntil([&] { return browser->LastTitle() == title; }, 30000))
            qWarning("the page shows \"%s\"", qPrintable(browser->LastTitle()));
        return browser;
    }

    // Prints the active page into a PDF file, the print dialog answered as a person would.
    void printInto(const QString &pdf) {
        // The chooser plays the print dialog: it picks PDF output into the given file and accepts.
        // The path is captured by value, because the chooser outlives this call.
        m_commands->setPrinterChooser([pdf](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        // Blocks until the print has been handled.
        trigger("actFile_Print");
    }

    // What the print preview showed of the active page.
    struct PreviewSeen {
        const QMetaObject *dialogType = nullptr;
        QWidget *over = nullptr;  // the window it opened over
        int pages = 0;
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        QImage picture;  // the preview's pages as shown
    };
    // Triggers the preview and reads it through a watch. The trigger returns only after the watch
    // has closed the dialog, or rejected it after 60 s with no pages shown, in which case pages
    // stays 0.
    PreviewSeen preview() {
        PreviewSeen seen;
        int rounds = 0;
        ModalDialogWatch watch([&](QDialog &dialog) {
            auto *preview = dialog.findChild<QPrintPreviewWidget *>();
            // Read one round after the pages came, when the preview has laid them out.
            if (!preview || preview->pageCount() == 0 || ++rounds < 2) return false;
            seen.pages = preview->pageCount();
            seen.orientation = preview->orientation();
            seen.picture = preview->grab().toImage();
            keepPicture(dialog.grab().toImage(), QStringLiteral("print-preview-dialog"));
            dialog.reject();
            return true;
        });
        trigger("actFile_PrintPreview");
        seen.dialogType = watch.dialogType;
        // The top-level window the preview's parent belongs to, or null when no dialog appeared or
        // its parent is gone.
        seen.over = watch.dialogParent ? watch.dialogParent->window() : nullptr;
        return seen;
    }

    // A desktop entry in the test's application folder for a stand-in program.
    void writeApplication(const QString &id, const QString &exec) {
        // Applications are looked up under XDG_DATA_HOME/applications, which is created when it is
        // missing.
        const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QDir().mkpath(folder);
        QFile entry(folder + QLatin1Char('/') + id);
        QVERIFY(entry.open(QIODevice::WriteOnly));
        // A minimal entry: the file name is the id, the name repeats it, and Exec is the given
        // command.
        entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n").arg(id, exec).toUtf8());
    }
    // Writes a file straight into XDG_CONFIG_HOME. A failed open fails the test, but QVERIFY
    // returns only from this helper.
    void writeConfigFile(const QString &name, const QByteArray &text) {
        QFile file(qEnvironmentVariable("XDG_CONFIG_HOME") + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        QVERIFY(m_tools.isValid());
        m_server.setPage(QStringLiteral("/words"),
                         "<title>Printable page</title><body><p id=p>Quietly printed pelican words</p></body>");
        m_server.setPage(QStringLiteral("/b"), "<title>page b</title><body>second</body>");
        // Big black bold words with no margin give the preview plenty of dark pixels.
        m_server.setPage(QStringLiteral("/big"),
                         "<title>Big words</title><body style='margin:0'><div style='font:bold 90px sans-serif;color:#000'>"
                         "PELICAN<br>HERON<br>CORMORANT<br>PELICAN<br>HERON</div></body>");
        m_server.setPage(QStringLiteral("/empty"), "<title>Empty page</title><body></body>");
        // Names /red.png as its site icon. That image is solid red, which the desktop link test
        // looks for at the icon's centre.
        m_server.setPage(QStringLiteral("/iconpage"),
                         "<title>Red icon page</title><link rel='shortcut icon' href='/red.png'><body>icon</body>");
        m_server.setResponse(QStringLiteral("/red.png"), {200, "image/png", ondrel::test::solidImageBytes(32, QColor(Qt::red))});
        // A frameset with two frames gives three documents: the frameset and each frame.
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

    // Every test starts with no mail record and with neither VISUAL nor EDITOR set, so no editor
    // is found unless the test names one.
    void init() {
        QFile::remove(m_record);
        qunsetenv("VISUAL");
        qunsetenv("EDITOR");
        m_area.emplace();
        ondrel::test::PageAreaHarness::Options options;
        // Pages fetch their site icons, as the program's do.
        options.services = {ondrel::test::sharedEngine().pageHostFactory(),
                            [](const QString &icon, const QString &, QObject *target) { TkrFaviconThread::Start(icon, target); }};
        m_pages = &m_area->make(std::move(options));
        // Inserted at the top of the window's layout, so it is part of the window whose focus the
        // commands inspect.
        m_field = new QLineEdit;
        m_field->setObjectName(QStringLiteral("edtTyped"));
        m_area->layout().insertWidget(0, m_field);
        // The part context ties together the settings, the page area and the window that the
        // commands part is created in.
        m_parts.emplace(m_area->settings(), *m_pages, &m_area->window());
        // The only tool band the window has, which the tool bar toggle test depends on.
        m_parts->addBand(QStringLiteral("tlbSearch"));
        // Registered under "pmiEdit", so the edit commands attach to it and react to its show and
        // hide signals.
        auto *edit = new QMenu(&m_area->window());
        edit->setObjectName(QStringLiteral("pmiEdit"));
        m_parts->menus().AddSubMenu(edit->objectName(), edit);
        // The source command's caption names the edit button when there is no editor.
        auto *source = new QAction(QStringLiteral("View Sour&ce"), &m_area->window());
        source->setObjectName(QStringLiteral("actView_ViewSource"));
        m_parts->commands().Register(source);
        m_commands.emplace();
        // The commands register themselves into the context's registry here, so trigger() and
        // command() only work after this call.
        m_commands->Created(m_parts->context());
        // With no application folders, no desktop editor is found unless a test supplies one.
        m_commands->htmlEditing()->setApplicationFolders({});
        m_area->show();
        // The window must be active for the focus checks in the clipboard tests.
        m_area->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_area->window()));
    }

    void cleanup() {
        // The offline state lives in a single instance shared by every test, so it is put back
        // before the next one runs.
        ConnectionState::Instance().SetWorkingOffline(false);
        // The printer outlives the pages: back to what it was.
        if (TkrWebBrowser *page = m_pages->ActivePageBrowser(); page && page->PagePrinter()) {
            // Back to A4 upright with 10 pt margins.
            page->PagePrinter()->setPageLayout(
                QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Point));
            // Clears the output file a print into PDF left on the printer.
            page->PagePrinter()->setOutputFileName(QString());
        }
        // Torn down in reverse order of creation: the commands first, then the context they used,
        // then the pages and window.
        m_commands.reset();
        m_parts.reset();
        m_area.reset();
    }

    void printsTheServedPageIntoAPdfFile() {
        open("/words");
        const QString pdf = m_tools.filePath(QStringLiteral("page.pdf"));
        int asked = 0;
        // Counts the times the print dialog is asked, which must be once for each print.
        m_commands->setPrinterChooser([&](QPrinter &printer, QWidget *) {
            ++asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        trigger("actFile_Print");
        QCOMPARE(asked, 1);
        QVERIFY(QFileInfo(pdf).size() > 0);
        // A PDF file starts with "%PDF".
        QVERIFY(readAll(pdf).startsWith("%PDF"));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Quietly printed pelican words")), qPrintable(text));

        // A cancelled choice prints nothing.
        QFile::remove(pdf);
        // The choice sets a file name but returns false, as a cancelled dialog would. Because the
        // file was removed first, its absence shows that nothing was printed.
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
        // The chooser would count any call. With no page open, none of the three printer commands
        // reaches it.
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
        // A known clipboard text, so a copy that went nowhere would still show "before".
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // The page has a selection of its own, which copy must leave alone.
        browser->ExecWB(WebEngine::CmdSelectAll, 0);
        // With the field focused, copy takes the field's selection and ignores the page's.
        trigger("pmiEdit_Copy");
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("typed.example"));

        trigger("pmiEdit_SelectAll");
        QCOMPARE(m_field->selectedText(), m_field->text());
        // Cut empties the field and leaves its whole text on the clipboard.
        trigger("pmiEdit_Cut");
        QCOMPARE(m_field->text(), QString());
        // Paste brings that text back, which shows the cut really reached the clipboard.
        trigger("pmiEdit_Paste");
        QCOMPARE(m_field->text(), QStringLiteral("https://typed.example/address"));

        // With the page focused, the page's own selection is copied.
        browser->setFocus();
        // Focus moves through the event loop, so it is polled.
        QTRY_VERIFY(!m_field->hasFocus());
        trigger("pmiEdit_SelectAll");
        trigger("pmiEdit_Copy");
        // The page's copy reaches the clipboard asynchronously.
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::clipboard()->text().contains(QStringLiteral("pelican words")), 10000);
    }

    // Showing the edit menu sets each entry's enabled state from the focused field and the
    // clipboard. Hiding it enables every entry again.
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
        // A focused field with no text and an empty clipboard leave nothing to cut, copy, paste or
        // select.
        m_field->clear();
        QApplication::clipboard()->clear();
        Q_EMIT edit->aboutToShow();
        QVERIFY(!cut->isEnabled());
        QVERIFY(!copy->isEnabled());
        QVERIFY(!paste->isEnabled());
        QVERIFY(!selectAll->isEnabled());

        // Text, a selection and clipboard text together enable all four entries.
        m_field->setText(QStringLiteral("words"));
        m_field->setSelection(0, 2);
        QApplication::clipboard()->setText(QStringLiteral("clip"));
        Q_EMIT edit->aboutToShow();
        QVERIFY(cut->isEnabled());
        QVERIFY(copy->isEnabled());
        QVERIFY(paste->isEnabled());
        QVERIFY(selectAll->isEnabled());
    }

    // Offline mode stops a load from reaching the server and checks the entry. Going back online
    // lets the same load through.
    void workingOfflineStopsLoadsUntilOnlineAgain() {
        TkrWebBrowser *browser = open("/words");
        QAction *offline = command("actFile_Offline");
        QVERIFY(!offline->isChecked());
        trigger("actFile_Offline");
        QVERIFY(offline->isChecked());
        QVERIFY(ConnectionState::Instance().WorkingOffline());

        m_pages->LoadIntoPage(browser, url("/b"), LoadKind::Navigate);
        QVERIFY(m_area->waitIdle(30000));
        // The server never saw /b, and the page kept its old title.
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
        // The title comes with the frameset; its frames' documents come with the load's end.
        QTRY_VERIFY_WITH_TIMEOUT(!m_pages->ActivePageBrowser()->Busy(), 20000);
        // Hovering refreshes the tooltip, which names the editor program by its file name.
        command("actOther_EditHtml")->hover();
        QCOMPARE(command("actOther_EditHtml")->toolTip(), QStringLiteral("Edit with html editor"));
        trigger("actOther_EditHtml");
        // One start for each document: the frameset and its two frames.
        QTRY_COMPARE_WITH_TIMEOUT(recordedStarts(editorRecord).size(), 3, 20000);
        QStringList contents;
        for (const QStringList &start : recordedStarts(editorRecord)) {
            // Each start has exactly one argument, the saved file, whose contents are read back.
            QCOMPARE(start.size(), 1);
            contents << QString::fromUtf8(readAll(start.first()));
        }
        // The three editors start side by side, so their records come in any order.
        for (const char *text : {"<frameset", "left frame text", "right frame text"})
            QCOMPARE(contents.filter(QLatin1String(text)).size(), 1);
    }

    // A desktop entry whose Exec uses %F takes every file in one start.
    void editorTakingManyFilesStartsOnce() {
        const QString editorRecord = m_tools.filePath(QStringLiteral("many.txt"));
        QFile::remove(editorRecord);
        const QString editor = writeStandIn(m_tools.path(), QStringLiteral("many-editor"), editorRecord);
        QTemporaryDir applications;
        QFile entry(applications.filePath(QStringLiteral("many.desktop")));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        // The entry's Exec puts "--new" before the files, and its MimeType lists HTML so that it
        // counts as an HTML editor.
        entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Many Editor\nExec=%1 --new %F\n"
                                   "MimeType=text/plain;text/html;\nCategories=Development;TextEditor;\n")
                        .arg(editor)
                        .toUtf8());
        entry.close();
        // Only this temporary folder is searched for editors.
        m_commands->htmlEditing()->setApplicationFolders({applications.path()});
        open("/frames");
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->ActivePageBrowser()->LastTitle(), QStringLiteral("two frames"), 20000);
        // The title comes with the frameset; its frames' documents come with the load's end.
        QTRY_VERIFY_WITH_TIMEOUT(!m_pages->ActivePageBrowser()->Busy(), 20000);
        trigger("actOther_EditHtml");
        QTRY_COMPARE_WITH_TIMEOUT(recordedStarts(editorRecord).size(), 1, 20000);
        const QStringList start = recordedStarts(editorRecord).first();
        // "--new" followed by the three documents' files makes four arguments.
        QCOMPARE(start.size(), 4);
        QCOMPARE(start.first(), QStringLiteral("--new"));

        // The editor menu offers it with its name.
        QMenu *menu = m_commands->htmlEditing()->editorMenu();
        m_commands->htmlEditing()->BuildEditorMenu();
        // The single entry found is offered, named after the entry's Name.
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Edit with Many Editor"));
    }

    void withoutAnEditorTheSourceIsShown() {
        open("/frames");
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->ActivePageBrowser()->LastTitle(), QStringLiteral("two frames"), 20000);
        // The title comes with the frameset; its frames' documents come with the load's end.
        QTRY_VERIFY_WITH_TIMEOUT(!m_pages->ActivePageBrowser()->Busy(), 20000);
        command("actOther_EditHtml")->hover();
        // With no editor the tooltip is the source command's caption with its '&' removed.
        QCOMPARE(command("actOther_EditHtml")->toolTip(), QStringLiteral("View Source"));
        trigger("actOther_EditHtml");
        // The page's source and each frame's, each in a page of its own.
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 4, 20000);
        // A source view is titled by its address without the scheme.
        const auto sources = [this] {
            QStringList titles;
            // Page 0 is the frameset itself. The source views from index 1 on are sorted, because
            // they may open in any order.
            for (int i = 1; i < m_pages->PageCount(); ++i) titles << m_pages->BrowserAt(i)->LastTitle();
            titles.sort();
            return titles;
        };
        const auto view = [this](const char *path) { return "view-source:" + url(path).remove(QStringLiteral("http://")); };
        const QStringList expected{view("/fa"), view("/fb"), view("/frames")};
        // On failure the message lists the titles actually seen.
        QVERIFY2(ondrel::test::waitUntil([&] { return sources() == expected; }, 20000), qPrintable(sources().join(u", ")));
    }

    void sendLinkByMail() {
        open("/words");
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->ActivePageBrowser()->LastTitle(), QStringLiteral("Printable page"), 20000);
        trigger("actFile_Send_EmailLink");
        QTRY_COMPARE_WITH_TIMEOUT(recordedStarts(m_record).size(), 1, 10000);
        // One argument: a mailto address whose body is the page address, percent-encoded, and
        // whose subject is the title with its space encoded as %20.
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
        // Four arguments: "--subject" with the title, then "--attach" with a saved copy of the
        // page, which must hold the page's text.
        QCOMPARE(arguments.size(), 4);
        QCOMPARE(arguments.at(0), QStringLiteral("--subject"));
        QCOMPARE(arguments.at(1), QStringLiteral("Printable page"));
        QCOMPARE(arguments.at(2), QStringLiteral("--attach"));
        QVERIFY(readAll(arguments.at(3)).contains("Quietly printed pelican words"));
    }

    void sendPageByMailWithoutASavedPageDoesNothing() {
        // Triggered once with no page and once on about:blank.
        trigger("actFile_Send_PageByMail");  // no page
        m_pages->OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
        QVERIFY(m_area->waitIdle(30000));
        trigger("actFile_Send_PageByMail");  // a page that is no file and no web document
        // For 1.5 s neither trigger may start the mail program, which would have written the
        // record.
        QVERIFY(ondrel::test::holdsFor([this] { return !QFileInfo::exists(m_record); }, 1500));
    }

    void shortcutToDesktop() {
        open("/words");
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->ActivePageBrowser()->LastTitle(), QStringLiteral("Printable page"), 20000);
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        // The desktop folder is emptied so that the first link gets the plain title as its file
        // name.
        QDir(desktop).removeRecursively();
        const QString first = m_commands->pageSending()->CreateDesktopShortcut();
        const QString second = m_commands->pageSending()->CreateDesktopShortcut();
        QCOMPARE(QFileInfo(first).absolutePath(), QDir(desktop).absolutePath());
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("Printable page.desktop"));
        // A second link for the same page must not overwrite the first. It gets another name that
        // still begins with the title.
        QVERIFY(second != first);
        QVERIFY(QFileInfo(second).fileName().startsWith(QStringLiteral("Printable page")));
        // The entry's exact text, including the program's own icon name, since /words names no
        // site icon.
        QCOMPARE(QString::fromUtf8(readAll(first)),
                 QStringLiteral("[Desktop Entry]\nVersion=1.0\nType=Link\nName=Printable page\nURL=%1\nIcon=ondrel\n")
                     .arg(url("/words")));
    }

    // A link on the desktop shows the site's icon, else the program's, from a file the desktop
    // can read; the folder is the one the person's desktop names; the entry is valid.
    void desktopLinkCarriesAnIcon_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QColor>("colour");
        // The red row's page has a red site icon. The blue row's page has none, so the blue window
        // icon set below is the one expected.
        QTest::newRow("the site's icon") << QByteArray("/iconpage") << QStringLiteral("Red icon page") << QColor(Qt::red);
        QTest::newRow("none: the program's") << QByteArray("/words") << QStringLiteral("Printable page") << QColor(Qt::blue);
    }
    void desktopLinkCarriesAnIcon() {
        QFETCH(QByteArray, path);
        QFETCH(QString, title);
        QFETCH(QColor, colour);
        // The person's desktop folder is set to $HOME/Bureau, and the expected folder is built the
        // same way.
        writeConfigFile(QStringLiteral("user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
        const QString desktop = QDir::homePath() + QStringLiteral("/Bureau");
        QDir(desktop).removeRecursively();
        // A solid blue program icon, told apart from the red site icon by the centre pixel.
        QImage programIcon(64, 64, QImage::Format_ARGB32);
        programIcon.fill(Qt::blue);
        QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(programIcon)));
        // Runs when the scope ends, including when a QVERIFY fails and returns early.
        const auto restore = qScopeGuard([] {
            QGuiApplication::setWindowIcon(QIcon());
            QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
        });

        TkrWebBrowser *page = openTitled(path.constData(), title);
        // Only the row with a site icon waits for that icon to load before the link is made.
        if (colour == QColor(Qt::red)) QTRY_VERIFY_WITH_TIMEOUT(!page->FavIcon().isNull(), 30000);
        trigger("actFile_Send_DeskShortCut");
        const QString link = desktop + QLatin1Char('/') + title + QStringLiteral(".desktop");
        QVERIFY2(QFileInfo::exists(link), qPrintable(QDir(desktop).entryList().join(u", ")));

        QProcess validate;
        // desktop-file-validate must exit with 0 and print nothing.
        validate.start(QStringLiteral("desktop-file-validate"), {link});
        QVERIFY(validate.waitForFinished(30000));
        const QString complaints = QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
        QVERIFY2(validate.exitCode() == 0 && complaints.isEmpty(), qPrintable(complaints));

        // The link is read back as an ini file, from its "Desktop Entry" group.
        QSettings entry(link, QSettings::IniFormat);
        entry.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Link"));
        QCOMPARE(entry.value(QStringLiteral("Name")).toString(), title);
        QCOMPARE(entry.value(QStringLiteral("URL")).toString(), url(path.constData()));
        const QString icon = entry.value(QStringLiteral("Icon")).toString();
        // The icon must be an absolute path to an image file the desktop can load.
        QVERIFY2(QDir::isAbsolutePath(icon), qPrintable(icon));
        const QImage shown(icon);
        QVERIFY2(!shown.isNull(), qPrintable(icon));
        QCOMPARE(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), colour);
    }

    // The mail menu's commands start the desktop's programs: its default mail or news program
    // (the current desktop's own choice first), else a new mail or the handler of "news:".
    void mailAndNewsStartTheDesktopsPrograms_data() {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("list");  // the list naming the defaults, if any
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        const QStringList none;
        // mimeapps.list names mailer.desktop, whose Exec is "--mail %u". With no address given,
        // only "--mail" reaches the program.
        QTest::newRow("read mail: the default mail program") << QByteArray("actTools_MailNews_ReadMail") << "mimeapps.list"
                                                             << "mail-client" << QStringList{"--mail"};
        QTest::newRow("read mail: the desktop's own default")
            << QByteArray("actTools_MailNews_ReadMail") << "testdesk-mimeapps.list"
            << "mail-client" << QStringList{"--mail"};
        QTest::newRow("read mail: no mail program")
            << QByteArray("actTools_MailNews_ReadMail") << QString() << "xdg-email" << QStringList{"mailto:"};
        QTest::newRow("read news: the default news program") << QByteArray("actTools_MailNews_ReadNews") << "mimeapps.list"
                                                             << "news-client" << QStringList{"-news"};
        QTest::newRow("read news: no news program")
            << QByteArray("actTools_MailNews_ReadNews") << QString() << "xdg-open" << QStringList{"news:"};
        QTest::newRow("new message") << QByteArray("actTools_MailNews_NewMail") << "mimeapps.list"
                                     << "xdg-email" << QStringList{"mailto:"};
        QTest::newRow("send link from the mail menu")
            << QByteArray("actTools_MailNews_EmailLink") << "mimeapps.list"
            << "xdg-email"
            << QStringList{QStringLiteral("mailto:?body=") + QString::fromLatin1(QUrl::toPercentEncoding(url("/words"))) +
                           QStringLiteral("&subject=Printable%20page")};
    }
    void mailAndNewsStartTheDesktopsPrograms() {
        QFETCH(QByteArray, command);
        QFETCH(QString, list);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        // Only the test's folders name programs; the current desktop is "TestDesk".
        QTemporaryDir nowhere;
        const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS"), configDirs = qgetenv("XDG_CONFIG_DIRS"),
                         desktopName = qgetenv("XDG_CURRENT_DESKTOP");
        qputenv("XDG_DATA_DIRS", QFile::encodeName(nowhere.path()));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(nowhere.path()));
        // The first entry lowercased, "testdesk", is the prefix of the desktop's own list,
        // testdesk-mimeapps.list.
        qputenv("XDG_CURRENT_DESKTOP", "TestDesk:GNOME");
        const QStringList programs{QStringLiteral("mail-client"), QStringLiteral("news-client"), QStringLiteral("other-client"),
                                   QStringLiteral("xdg-email"), QStringLiteral("xdg-open")};
        const auto record = [this](const QString &name) { return m_tools.filePath(name + QStringLiteral(".record")); };
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_DIRS", dataDirs);
            qputenv("XDG_CONFIG_DIRS", configDirs);
            qputenv("XDG_CURRENT_DESKTOP", desktopName);
            for (const QString &name : {QStringLiteral("mimeapps.list"), QStringLiteral("testdesk-mimeapps.list")})
                QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + QLatin1Char('/') + name);
            QDir(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications")).removeRecursively();
            writeStandIn(m_tools.path(), QStringLiteral("xdg-email"), m_record);
        });
        for (const QString &name : programs) {
            QFile::remove(record(name));
            QVERIFY(!writeStandIn(m_tools.path(), name, record(name)).isEmpty());
        }
        writeApplication(QStringLiteral("mailer.desktop"),
                         QStringLiteral("\"%1\" --mail %u").arg(m_tools.filePath("mail-client")));
        writeApplication(QStringLiteral("reader.desktop"),
                         QStringLiteral("\"%1\" -news %U").arg(m_tools.filePath("news-client")));
        writeApplication(QStringLiteral("other.desktop"), QStringLiteral("\"%1\" %u").arg(m_tools.filePath("other-client")));
        // Rows without a list leave every default unset.
        if (!list.isEmpty()) {
            writeConfigFile(list,
                            "[Default Applications]\nx-scheme-handler/mailto=mailer.desktop;\n"
                            "x-scheme-handler/news=reader.desktop;\n");
            // The general list names another program, which the desktop's own list overrides.
            if (list != u"mimeapps.list")
                writeConfigFile(QStringLiteral("mimeapps.list"),
                                "[Default Applications]\nx-scheme-handler/mailto=other.desktop\n");
        }

        // The page must have its title, because the mailed link carries it as the subject.
        openTitled("/words", QStringLiteral("Printable page"));
        trigger(command.constData());
        QTRY_COMPARE_WITH_TIMEOUT(recordedStarts(record(program)).size(), 1, 10000);
        QCOMPARE(recordedStarts(record(program)).first(), arguments);
        // For a full second no other program may start, and the expected one may start only once.
        QVERIFY(ondrel::test::holdsFor(
            [&] {
                for (const QString &name : programs)
                    if (name != program && QFileInfo::exists(record(name))) return false;
                return recordedStarts(record(program)).size() == 1;
            },
            1000));
    }

    // The preview opens over the window with the page drawn on its pages, and leaves the
    // window usable when it closes.
    void printPreviewShowsThePage() {
        // An empty page gives the baseline dark pixel count and a single preview page.
        openTitled("/empty", QStringLiteral("Empty page"));
        const PreviewSeen empty = preview();
        QVERIFY(empty.dialogType && empty.dialogType->inherits(&QPrintPreviewDialog::staticMetaObject));
        QCOMPARE(empty.over, &m_area->window());
        QCOMPARE(empty.pages, 1);

        TkrWebBrowser *page = openTitled("/big", QStringLiteral("Big words"));
        const PreviewSeen words = preview();
        QVERIFY(words.pages >= 1);
        keepPicture(words.picture, QStringLiteral("print-preview-pages"));
        const int blank = darkPixels(empty.picture), printed = darkPixels(words.picture);
        qInfo("dark pixels in the preview: %d of an empty page, %d of a page of words", blank, printed);
        // The words must add more than 1000 dark pixels over the empty page's count.
        QVERIFY2(printed > blank + 1000, qPrintable(QStringLiteral("%1 against %2").arg(printed).arg(blank)));

        // Closed, it leaves no dialog behind; the window's pages and commands go on working.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(m_area->window().isEnabled());
        m_pages->LoadIntoPage(page, url("/b"), LoadKind::Navigate);
        QTRY_COMPARE_WITH_TIMEOUT(page->LastTitle(), QStringLiteral("page b"), 30000);
        // A further preview, of /b, works and shows one page.
        QCOMPARE(preview().pages, 1);
    }

    // A preview after a print into a file draws the page and writes no file.
    void previewAfterPrintingIntoAFileDrawsThePage() {
        openTitled("/big", QStringLiteral("Big words"));
        const QString pdf = m_tools.filePath(QStringLiteral("before-preview.pdf"));
        // Prints into a file and then removes it, so a file appearing again can only come from the
        // preview.
        printInto(pdf);
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(QFile::remove(pdf));
        const PreviewSeen seen = preview();
        QVERIFY(seen.pages >= 1);
        QVERIFY2(darkPixels(seen.picture) > 1000, qPrintable(QString::number(darkPixels(seen.picture))));
        QVERIFY(!QFileInfo::exists(pdf));
    }

    // What the page setup chose holds for the next print and preview of every page; a
    // cancelled page setup changes nothing.
    void pageSetupChoicesHoldForTheNextPrints() {
        openTitled("/words", QStringLiteral("Printable page"));
        // Returns a check that clicks the named orientation button and then accepts or rejects the
        // dialog. Until that button exists, it returns false and is tried again.
        const auto chooseOrientation = [](const char *button, bool accept) {
            return [button, accept](QDialog &dialog) {
                auto *choice = dialog.findChild<QRadioButton *>(QLatin1String(button));
                if (!choice) return false;
                choice->click();
                if (accept) dialog.accept();
                else dialog.reject();
                return true;
            };
        };
        {
            // Each watch is scoped to one command, so it is destroyed and its timer stopped before
            // the next dialog opens.
            ModalDialogWatch watch(chooseOrientation("landscape", true));
            trigger("actFile_PageSetup");
            QVERIFY(watch.dialogType && watch.dialogType->inherits(&QPageSetupDialog::staticMetaObject));
            QVERIFY(watch.finished);
            QCOMPARE(watch.dialogParent->window(), &m_area->window());
        }
        QVERIFY(!QApplication::activeModalWidget());

        // Another page prints and previews across.
        openTitled("/b", QStringLiteral("page b"));
        const QString pdf = m_tools.filePath(QStringLiteral("landscape.pdf"));
        printInto(pdf);
        const QSizeF landscape = pdfPageSize(pdf);
        // Landscape output is wider than it is high.
        QVERIFY2(landscape.width() > landscape.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(landscape.width()).arg(landscape.height())));
        // The preview of the other page is landscape too.
        QCOMPARE(preview().orientation, QPageLayout::Landscape);

        {
            ModalDialogWatch watch(chooseOrientation("portrait", false));
            trigger("actFile_PageSetup");
            // The portrait choice was made but cancelled, so the next print below must still be
            // landscape.
            QVERIFY(watch.finished);
        }
        QFile::remove(pdf);
        printInto(pdf);
        const QSizeF still = pdfPageSize(pdf);
        QVERIFY(still.width() > still.height());
    }

    // The page setup holds after a restart: the settings keep it. Values the printer cannot
    // take leave its own.
    void pageSetupIsKeptInTheSettings_data() {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("margins");
        QTest::addColumn<QSize>("printed");  // the PDF's page in points
        // Letter landscape is 792 x 612 points. A damaged paper name, an orientation out of range
        // and bad margins leave the printer's A4 upright, 595 x 842. Margins that do not fit on A5
        // leave A5 upright, 420 x 595, with the printer's own margins.
        QTest::newRow("letter across") << "Letter" << 1 << "20.00,15.00,20.00,15.00" << QSize(792, 612);
        QTest::newRow("damaged values") << "Nonsense" << 7 << "1,2,x" << QSize(595, 842);
        QTest::newRow("margins wider than the paper") << "A5" << 0 << "200,200,200,200" << QSize(420, 595);
        QTest::newRow("margins leaving no room") << "A5" << 0 << "140,10,140,10" << QSize(420, 595);
    }
    void pageSetupIsKeptInTheSettings() {
        QFETCH(QString, paper);
        QFETCH(int, orientation);
        QFETCH(QString, margins);
        QFETCH(QSize, printed);
        // The printer's own: A4 upright.
        TkrWebBrowser::ProgramPrinter()->setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Point));
        TkrSettings &settings = m_area->settings();
        // The settings are written before the page is opened and printed, as if kept from an
        // earlier run.
        settings.SetPageSetup_Paper(paper);
        settings.SetPageSetup_Orientation(orientation);
        settings.SetPageSetup_Margins(margins);
        openTitled("/words", QStringLiteral("Printable page"));
        const QString pdf = m_tools.filePath(QStringLiteral("kept.pdf"));
        QFile::remove(pdf);
        printInto(pdf);
        const QSizeF page = pdfPageSize(pdf);
        // One point of slack allows for rounding in pdfinfo's output.
        QVERIFY2(qAbs(page.width() - printed.width()) <= 1 && qAbs(page.height() - printed.height()) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height())));
        QVERIFY2(pdfText(pdf).contains(QStringLiteral("Quietly printed pelican words")), qPrintable(pdfText(pdf)));

        // What the page setup chooses is kept.
        ModalDialogWatch watch([](QDialog &dialog) {
            auto *landscape = dialog.findChild<QRadioButton *>(QStringLiteral("landscape"));
            if (!landscape) return false;
            landscape->click();
            dialog.accept();
            return true;
        });
        trigger("actFile_PageSetup");
        QVERIFY(watch.finished);
        // Accepting the page setup stores landscape. Orientation 1 is QPageLayout::Landscape.
        QCOMPARE(settings.PageSetup_Orientation(), int(QPageLayout::Landscape));
        // The paper kept is Letter for the Letter row, A5 for the A5 rows, and the printer's A4
        // for the damaged row.
        QCOMPARE(settings.PageSetup_Paper(), printed == QSize(792, 612) ? QStringLiteral("Letter")
                                             : paper == u"A5"           ? paper
                                                                        : QStringLiteral("A4"));
        // The margins are stored as four comma-separated values.
        QCOMPARE(settings.PageSetup_Margins().split(QLatin1Char(',')).size(), 4);
    }

    // The printer's commands asked for while a print runs do nothing: the print completes with
    // the printer it began with.
    void printerCommandsWaitWhileAPrintRuns() {
        openTitled("/big", QStringLiteral("Big words"));
        const QString first = m_tools.filePath(QStringLiteral("first.pdf"));
        const QString second = m_tools.filePath(QStringLiteral("second.pdf"));
        QFile::remove(first);
        QFile::remove(second);
        int asked = 0;
        QString dialogs;
        QTimer later;  // runs while the print waits for the engine
        later.setSingleShot(true);
        // Fires inside the print, while it waits for the engine. It asks for a second print, a
        // page setup and a preview. The watch would append the class of any dialog these opened.
        connect(&later, &QTimer::timeout, this, [&] {
            trigger("actFile_Print");
            ModalDialogWatch watch([&](QDialog &dialog) {
                dialogs += QString::fromLatin1(dialog.metaObject()->className());
                dialog.reject();
                return true;
            });
            trigger("actFile_PageSetup");
            trigger("actFile_PrintPreview");
        });
        // The first call names the first file and starts the timer with no delay, so the timer
        // fires during that same print. A second call would name the second file.
        m_commands->setPrinterChooser([&](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(++asked == 1 ? first : second);
            later.start(0);
            return true;
        });
        trigger("actFile_Print");
        // The nested print asked no printer.
        QCOMPARE(asked, 1);
        QCOMPARE(dialogs, QString());
        // The timer has already fired, so the nested commands did run.
        QVERIFY(!later.isActive());
        QVERIFY(pdfText(first).contains(QStringLiteral("CORMORANT")));
        // No output came from the nested print.
        QVERIFY(!QFileInfo::exists(second));
        // Done, they work again.
        trigger("actFile_Print");
        QCOMPARE(asked, 2);
        // Once the first print is done, printing works again and fills the second file.
        QVERIFY(QFileInfo(second).size() > 0);
    }

    // Margins that together are wider than the paper are not taken from the page setup: the
    // next print has the page with its words.
    void pageSetupMarginsLeavingNoRoomAreRefused() {
        openTitled("/words", QStringLiteral("Printable page"));
        ModalDialogWatch watch([](QDialog &dialog) {
            auto *left = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("leftMargin"));
            auto *right = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("rightMargin"));
            if (!left || !right) return false;
            // Left and right are each set to 0.8 of their spin box's maximum.
            left->setValue(left->maximum() * 0.8);
            right->setValue(right->maximum() * 0.8);
            dialog.accept();
            return true;
        });
        trigger("actFile_PageSetup");
        QVERIFY(watch.finished);
        const QString pdf = m_tools.filePath(QStringLiteral("room.pdf"));
        QFile::remove(pdf);
        printInto(pdf);
        QVERIFY2(pdfText(pdf).contains(QStringLiteral("Quietly printed pelican words")), qPrintable(pdfText(pdf)));
        // The preview also ignores the refused margins and shows one page.
        QCOMPARE(preview().pages, 1);
    }

    // Print asks the print dialog over the window; its file choice gets the page as a PDF with
    // its text.
    void printsThroughThePrintDialogIntoAFile() {
        openTitled("/words", QStringLiteral("Printable page"));
        const QString pdf = m_tools.filePath(QStringLiteral("through-the-dialog.pdf"));
        QFile::remove(pdf);
        ModalDialogWatch watch([&](QDialog &dialog) {
            // The print dialog's printer list and file field. The list entry containing "PDF" is
            // picked, and the path is typed into the field.
            auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
            auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("filename"));
            if (!printers || !file) return false;
            printers->setCurrentIndex(printers->findText(QStringLiteral("PDF"), Qt::MatchContains));
            file->setText(pdf);
            dialog.accept();
            return true;
        });
        trigger("actFile_Print");
        QVERIFY(watch.dialogType && watch.dialogType->inherits(&QPrintDialog::staticMetaObject));
        QVERIFY(watch.finished);
        // The print dialog must open over the window.
        QCOMPARE(watch.dialogParent->window(), &m_area->window());
        QVERIFY(readAll(pdf).startsWith("%PDF"));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Quietly printed pelican words")), qPrintable(text));
    }

    void toolBarToggleShowsAndHidesItsBand() {
        QToolBar *band = m_area->window().findChild<QToolBar *>(QStringLiteral("tlbSearch"));
        QAction *toggle = command("actView_ToolBar_Search");
        // The band is shown at start, so its toggle starts checked.
        QVERIFY(toggle->isChecked());
        trigger("actView_ToolBar_Search");
        QVERIFY(band->isHidden());
        QVERIFY(!toggle->isChecked());
        band->show();  // shown another way: the check follows
        // The check follows the band's visibility through the event loop, so it is polled.
        QTRY_VERIFY(toggle->isChecked());
        // Bands the window does not have give no toggles.
        QVERIFY(!m_parts->commands().Contains(QStringLiteral("actView_ToolBar_Address")));
    }

    // Tab Home takes the active page back to the first page of its own history.
    void tabHomeGoesToThePagesFirstEntry() {
        open("/words");
        TkrWebBrowser *page = m_pages->ActivePageBrowser();
        QTRY_COMPARE_WITH_TIMEOUT(page->LastTitle(), QStringLiteral("Printable page"), 20000);
        // Navigates twice, each time waiting for a new address and the end of the load. The query
        // makes "/words?again" a different entry from "/words".
        for (const char *path : {"/b", "/words?again"}) {
            const QString before = page->CurrentURL();
            page->Navigate(url(path));
            QTRY_VERIFY_WITH_TIMEOUT(page->CurrentURL() != before && !page->Busy(), 20000);
        }
        trigger("actOther_TabHome");
        // Tab Home goes to the first entry of the page's history, /words, not to the start page.
        QTRY_COMPARE_WITH_TIMEOUT(page->CurrentURL(), url("/words"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(page->LastTitle(), QStringLiteral("Printable page"), 20000);
    }

    void numberKeysChooseTabs() {
        // Each page opens active, so the last of the three, index 2, is active before the commands
        // run.
        for (const char *path : {"/words", "/b", "/words"}) m_pages->OpenPage(url(path), true, LoadKind::Navigate, false);
        QCOMPARE(m_pages->PageCount(), 3);
        QCOMPARE(command("actTab_Select2")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_2));
        trigger("actTab_Select2");
        QCOMPARE(m_pages->ActivePageIndex(), 1);
        trigger("actTab_Select1");
        QCOMPARE(m_pages->ActivePageIndex(), 0);
        // Select5 asks for index 4 while only 0 to 2 exist.
        trigger("actTab_Select5");  // no fifth tab: the active one stays
        QCOMPARE(m_pages->ActivePageIndex(), 0);
        trigger("actTab_SelectLast");
        QCOMPARE(m_pages->ActivePageIndex(), 2);
    }

    void desktopLinkContentsEscapeLineBreaks() {
        // A line break in the name becomes the two characters \n and a backslash becomes \\, so
        // the whole name stays on its Name= line. The address and icon are written as given.
        QCOMPARE(
            DesktopLinkContents(QStringLiteral("two\nlines\\"), QStringLiteral("https://a.example/"), QStringLiteral("/i.png")),
            QByteArray("[Desktop Entry]\nVersion=1.0\nType=Link\nName=two\\nlines\\\\\nURL=https://a.example/\nIcon=/i.png\n"));
    }

    void editorStarts_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<QStringList>>("starts");
        const QStringList two{QStringLiteral("/t/a.html"), QStringLiteral("/t/b.html")};
        // A "%1" placeholder takes one file per start, so two files give two starts.
        QTest::newRow("quoted %1") << QStringLiteral("\"/bin/sh\" \"%1\"") << two
                                   << QList<QStringList>{{"/bin/sh", "/t/a.html"}, {"/bin/sh", "/t/b.html"}};
        // With no placeholder, each file is added after the command's arguments, one start per
        // file. "sh" is found on PATH.
        QTest::newRow("no placeholder") << QStringLiteral("sh -x") << two
                                        << QList<QStringList>{{"/bin/sh", "-x", "/t/a.html"}, {"/bin/sh", "-x", "/t/b.html"}};
        // %F puts every file into one start, in place, keeping the arguments on both sides.
        QTest::newRow("all files") << QStringLiteral("/bin/sh --tab %F --end") << two
                                   << QList<QStringList>{{"/bin/sh", "--tab", "/t/a.html", "/t/b.html", "--end"}};
        // No files make no starts. A program that does not exist and an empty command make none
        // either.
        QTest::newRow("no file") << QStringLiteral("/bin/sh %f") << QStringList() << QList<QStringList>();
        QTest::newRow("missing program") << QStringLiteral("/no/such/editor %f") << two << QList<QStringList>();
        QTest::newRow("empty") << QString() << two << QList<QStringList>();
    }

    void editorStarts() {
        QFETCH(QString, command);
        QFETCH(QStringList, files);
        QFETCH(QList<QStringList>, starts);
        // A command that yields no program counts as no starts.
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
