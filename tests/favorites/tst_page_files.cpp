// Pages out to files and back, on real pages of a loopback server: URL lists opened, written
// from the pages and edited from the commands; all pages saved into a folder, quick save, save
// as in every format, a page's picture saved byte for byte; the favorites menu order exported.

#include "common/CommandRegistry.h"
#include "favorites/InfoWindow.h"
#include "favorites/MenuOrder.h"
#include "favorites/PageFilesPart.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "pages/PageArea.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/PageAreaHarness.h"
#include "support/PartContext.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/TestImages.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <optional>

using namespace ondrel;
using ondrel::test::TestHttpServer;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty file
// compare the same; a test that must tell them apart checks QFile::exists as well.
QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates first and reports success only if every byte was written; used to put files in place
// before the part reads, edits or replaces them.
bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The title is what saved file names are built from, and the marker is searched for in saved
// output; neither is escaped, so a marker may itself be markup, as the img tag on the picture page
// is.
QByteArray page(const QByteArray &title, const QByteArray &marker) {
    return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body><p>" + marker + "</p></body></html>";
}

}  // namespace

// Each test gets a fresh harness, context and part from init, and cleanup tears them down; the
// part's dialogs are lambdas that record what was asked and return the answer the test set
// beforehand.
class PageFilesTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    // Held in optionals so init can build new ones for every test and cleanup can destroy them in
    // a chosen order.
    std::optional<test::PageAreaHarness> m_area;
    std::optional<test::PartContext> m_context;
    std::optional<PageFilesPart> m_part;
    // Points into the harness held by m_area, so it is only valid between init and cleanup.
    PageArea *m_pages = nullptr;
    // What the dialogs answer, and what they were asked.
    QString m_fileAnswer;
    // An empty file answer is what the tests use as a cancelled dialog.
    QString m_folderAnswer;
    // Reset to a default-constructed choice in init, so a test that does not set it gets no
    // target.
    PageFilesPart::SaveChoice m_saveAnswer;
    // Each entry starts with the dialog kind, then the title, and for folder and save-as dialogs "
    // @ " and the start folder or suggested file name; tests compare it to prove which dialog ran
    // and how it was primed.
    QStringList m_asked;
    QStringList m_notices;

    // The path must start with a slash; the result is the absolute loopback address as text.
    QString url(const char *path) const { return m_server.url(QLatin1String(path)).toString(); }
    QString file(const QString &name) const { return m_area->filePath(name); }
    QAction *command(const char *name) { return m_context->commands().Find(QLatin1String(name)); }
    TkrWebBrowser *open(const char *path) { return m_area->open(url(path)); }

private Q_SLOTS:
    // The server is started once for all tests; the two pages titled "Same" make file names
    // collide, one page has no title, and one has a title that is itself an address.
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/a"), page("Alpha", "alpha-body"));
        m_server.setPage(QStringLiteral("/b"), page("Same", "first-same-body"));
        m_server.setPage(QStringLiteral("/c"), page("Same", "second-same-body"));
        m_server.setPage(QStringLiteral("/untitled"), "<!DOCTYPE html><html><body><p>no-title-body</p></body></html>");
        // quickSave expects this title to become "example.test_dir_page.htm": the scheme is
        // dropped and the slashes turn into underscores.
        m_server.setPage(QStringLiteral("/address-title"), page("http://example.test/dir/page", "address-title-body"));
        // The picture is a solid 24-pixel square whose exact bytes are compared later with what is
        // saved.
        m_server.setResponse(QStringLiteral("/pic.png"),
                             {200, "image/png", test::solidImageBytes(24, QColor(200, 30, 40)), 0, {}});
        m_server.setPage(QStringLiteral("/with-picture"), page("Picture", "<img id=pic src=\"/pic.png\">"));
    }

    // The harness is built and started first, the context is built on its settings, pages and
    // window, then the part; the recorded questions and answers are cleared before the dialogs are
    // installed.
    void init() {
        m_area.emplace();
        m_pages = &m_area->start();
        m_context.emplace(m_area->settings(), *m_pages, &m_area->window());
        m_part.emplace(&test::sharedEngine());
        m_asked.clear();
        m_notices.clear();
        m_fileAnswer.clear();
        m_folderAnswer.clear();
        m_saveAnswer = {};
        // The file lambda ignores its three middle arguments and records only whether it was a
        // save or an open dialog, plus its title.
        m_part->setDialogs({
            .file =
                [this](const QString &title, const QString &, const QString &, const QString &, bool save) {
                    m_asked << (save ? QStringLiteral("save: ") : QStringLiteral("open: ")) + title;
                    return m_fileAnswer;
                },
            .folder =
                [this](const QString &title, const QString &start) {
                    m_asked << QStringLiteral("folder: ") + title + QStringLiteral(" @ ") + start;
                    return m_folderAnswer;
                },
            .saveAs =
                [this](const QString &title, const QString &suggested) {
                    // Only the file name of the suggestion is recorded, so expectations do not
                    // depend on the harness folder.
                    m_asked << QStringLiteral("save as: ") + title + QStringLiteral(" @ ") + QFileInfo(suggested).fileName();
                    return m_saveAnswer;
                },
            .notice = [this](const QString &text) { m_notices << text; },
        });
        // The part is attached to the context only after its dialogs are replaced, so no real
        // dialog can appear.
        m_part->Created(m_context->context());
    }

    // Reverse of init: the part goes first, then the context, then the harness that owns the pages
    // m_pages points to.
    void cleanup() {
        m_part.reset();
        m_context.reset();
        m_area.reset();
    }

    // ---- URL lists ----

    void urlListRoundTrip() {
        const QString list = file(QStringLiteral("list.txt"));
        // The list mixes an empty line, about:blank, a starred address and a whitespace-only line;
        // only three pages are expected, so blank lines and blank pages are skipped and the star
        // marks a locked page.
        const QByteArray lines =
            url("/a").toUtf8() + "\r\n\r\nabout:blank\r\n*" + url("/b").toUtf8() + "\r\n  \r\n" + url("/c").toUtf8() + "\r\n";
        QVERIFY(writeBytes(list, lines));
        m_fileAnswer = list;
        command("actFile_URLList_Import")->trigger();
        QCOMPARE(m_asked, QStringList{QStringLiteral("open: Import URL List")});
        // Counted before waitIdle: the pages exist as soon as the import returns, while their
        // loading finishes later.
        QCOMPARE(m_pages->PageCount(), 3);
        QVERIFY(m_area->waitIdle());
        QCOMPARE(m_pages->PageAddress(0), url("/a"));
        QVERIFY(!m_pages->IsPageLocked(m_pages->BrowserAt(0)));
        QVERIFY(m_pages->IsPageLocked(m_pages->BrowserAt(1)));
        QVERIFY(!m_pages->IsPageLocked(m_pages->BrowserAt(2)));

        // A blank page is left out; the locked page keeps its mark.
        m_pages->OpenPage(QStringLiteral("about:blank"), false, LoadKind::Navigate, false);
        QVERIFY(m_area->waitIdle());
        const QString exported = file(QStringLiteral("exported.txt"));
        m_fileAnswer = exported;
        command("actFile_URLList_Export")->trigger();
        QCOMPARE(m_asked.last(), QStringLiteral("save: Export URL List"));
        // Exactly three CRLF-terminated lines, with the star kept in front of the locked page's
        // address.
        QCOMPARE(bytesOf(exported), url("/a").toUtf8() + "\r\n*" + url("/b").toUtf8() + "\r\n" + url("/c").toUtf8() + "\r\n");

        // The written list opens the same pages again.
        m_pages->DestroyAllPages();
        // ImportUrlList returns the number of pages it opened.
        QCOMPARE(m_part->ImportUrlList(exported), 3);
        QVERIFY(m_pages->IsPageLocked(m_pages->BrowserAt(1)));
        QCOMPARE(m_pages->PageAddress(2), url("/c"));
    }

    // A file that holds "old" beforehand ends up empty, so exporting nothing still truncates the
    // file and reports success.
    void exportOfBlankPagesWritesAnEmptyList() {
        m_pages->OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
        QVERIFY(m_area->waitIdle());
        const QString exported = file(QStringLiteral("blank.txt"));
        QVERIFY(writeBytes(exported, "old\r\n"));
        QVERIFY(m_part->ExportUrlList(exported));
        QVERIFY(QFile::exists(exported));
        QCOMPARE(bytesOf(exported), QByteArray());
    }

    // Each of the three calls returns 0: a list of only blank entries, a path that does not exist,
    // and a folder passed as the path.
    void importOfNothingOpensNothing() {
        QVERIFY(writeBytes(file(QStringLiteral("blanks.txt")), "\r\nabout:blank\r\n*about:blank\r\n"));
        QCOMPARE(m_part->ImportUrlList(file(QStringLiteral("blanks.txt"))), 0);
        QCOMPARE(m_part->ImportUrlList(file(QStringLiteral("missing.txt"))), 0);
        QCOMPARE(m_part->ImportUrlList(m_area->folder()), 0);
        QCOMPARE(m_pages->PageCount(), 0);
    }

    void addToAndRemoveFromAList() {
        // Without a page the commands are off and ask nothing.
        QVERIFY(!command("actFile_URLList_AddTo")->isEnabled());
        QVERIFY(open("/a"));
        QVERIFY(command("actFile_URLList_AddTo")->isEnabled());
        const QString list = file(QStringLiteral("edited.txt"));
        m_fileAnswer = list;
        command("actFile_URLList_AddTo")->trigger();
        QCOMPARE(m_asked, QStringList{QStringLiteral("save: Add to URL List")});
        // A file that did not exist gets the current page's address and a CRLF.
        QCOMPARE(bytesOf(list), url("/a").toUtf8() + "\r\n");
        // Added again: the file stays as it is.
        QVERIFY(writeBytes(list, "first\n" + url("/a").toUtf8()));
        command("actFile_URLList_AddTo")->trigger();
        QCOMPARE(bytesOf(list), "first\n" + url("/a").toUtf8());
        // Removed whatever the case of the line.
        QVERIFY(writeBytes(list, "first\r\n" + url("/a").toUtf8().toUpper() + "\r\nlast\r\n"));
        command("actFile_URLList_DelFrom")->trigger();
        QCOMPARE(m_asked.last(), QStringLiteral("open: Remove From URL List"));
        QCOMPARE(bytesOf(list), QByteArray("first\r\nlast\r\n"));
        // Cancelled: nothing written.
        m_fileAnswer.clear();
        command("actFile_URLList_AddTo")->trigger();
        QCOMPARE(bytesOf(list), QByteArray("first\r\nlast\r\n"));
    }

    // ---- saving pages ----

    void saveAllPagesIntoAFolder() {
        // Four loaded pages and one blank page; the count checked below is 4, so the blank page is
        // not saved.
        QVERIFY(open("/a"));
        QVERIFY(open("/b"));
        QVERIFY(open("/c"));
        QVERIFY(open("/untitled"));
        m_pages->OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
        QVERIFY(m_area->waitIdle());
        const QString folder = file(QStringLiteral("all"));
        QVERIFY(QDir().mkpath(folder));
        m_folderAnswer = folder;
        // operator-> gives the address of the part held in the optional, which QSignalSpy needs.
        QSignalSpy saved(m_part.operator->(), &PageFilesPart::pagesSaved);
        command("actFile_SaveAll")->trigger();
        // Saving runs asynchronously, and pagesSaved's first argument is the number of pages
        // written.
        QVERIFY(saved.wait(60000));
        QCOMPARE(saved.first().at(0).toInt(), 4);
        QCOMPARE(m_area->settings().LastSaveAllPath(), folder);
        // Each page complete under its title, equal titles numbered; a page without a title is
        // titled by its address.
        QDir dir(folder);
        const QString untitled = QStringLiteral("127.0.0.1_%1_untitled.htm").arg(m_server.port());
        // Sorted by name: the address-based name sorts first because digits come before letters,
        // and "Same(1).htm" sorts before "Same.htm" because '(' comes before '.'; /b keeps the
        // plain name and /c gets the number.
        QCOMPARE(dir.entryList(QDir::Files, QDir::Name), (QStringList{untitled, "Alpha.htm", "Same(1).htm", "Same.htm"}));
        const QByteArray alpha = bytesOf(dir.filePath("Alpha.htm"));
        QVERIFY(alpha.contains("alpha-body"));
        // The saved document is complete, not cut short before the closing tag.
        QVERIFY(alpha.trimmed().endsWith("</html>"));
        QVERIFY(bytesOf(dir.filePath("Same.htm")).contains("first-same-body"));
        QVERIFY(bytesOf(dir.filePath("Same(1).htm")).contains("second-same-body"));
        QVERIFY(bytesOf(dir.filePath(untitled)).contains("no-title-body"));
        // The next choice starts in the folder chosen last.
        m_folderAnswer.clear();
        command("actFile_SaveAll")->trigger();
        QVERIFY(m_asked.last().endsWith(QStringLiteral(" @ ") + folder));
    }

    void saveAllWithoutPagesStillAsksAndStores() {
        const QString folder = file(QStringLiteral("none"));
        QVERIFY(QDir().mkpath(folder));
        m_folderAnswer = folder;
        QSignalSpy saved(m_part.operator->(), &PageFilesPart::pagesSaved);
        command("actFile_SaveAll")->trigger();
        // In a fresh harness there is no stored folder yet, so the dialog starts at an empty path.
        QCOMPARE(m_asked, QStringList{QStringLiteral("folder: ") + Msg("CKR_PleaseSelSaveAllDir") + QStringLiteral(" @ ")});
        QCOMPARE(m_area->settings().LastSaveAllPath(), folder);
        // The signal has already fired when trigger returns, with a count of 0, so no wait is
        // needed.
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().at(0).toInt(), 0);
        QVERIFY(QDir(folder).isEmpty());
        // A folder that does not exist is neither stored nor written.
        m_folderAnswer = file(QStringLiteral("gone"));
        command("actFile_SaveAll")->trigger();
        QCOMPARE(m_area->settings().LastSaveAllPath(), folder);
    }

    // Each row gives a page path, the file name quick save must choose for it, and a text the file
    // must contain.
    void quickSave_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("marker");
        QTest::newRow("title") << "/a"
                               << "Alpha.htm" << QByteArray("alpha-body");
        // The engine titles a page without a title by its address.
        QTest::newRow("no title") << "/untitled" << QStringLiteral("127.0.0.1_%1_untitled.htm").arg(m_server.port())
                                  << QByteArray("no-title-body");
        QTest::newRow("address as title") << "/address-title"
                                          << "example.test_dir_page.htm" << QByteArray("address-title-body");
    }
    void quickSave() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QByteArray, marker);
        const QString folder = file(QStringLiteral("quick"));
        QVERIFY(QDir().mkpath(folder));
        // Quick save asks nothing; it writes into the folder stored in the settings.
        m_area->settings().SetQuickSavePath(folder);
        QVERIFY(m_area->open(url(path.toUtf8().constData())));
        QSignalSpy saved(m_part.operator->(), &PageFilesPart::quickSaved);
        command("actFile_QuickSave")->trigger();
        QVERIFY(saved.wait(60000));
        // quickSaved carries the full path of the written file.
        const QString written = saved.first().at(0).toString();
        QCOMPARE(QFileInfo(written).fileName(), name);
        QVERIFY(bytesOf(written).contains(marker));
        // The notice names the file, at the page.
        QWidget *notice = ShownInfoWindow();
        QVERIFY(notice);
        QVERIFY(notice->property("text").toString().endsWith(written));
        // Saved again: a new name, the first file kept.
        saved.clear();
        command("actFile_QuickSave")->trigger();
        QVERIFY(saved.wait(60000));
        // The second save puts "(1)" in front of the extension; QString(name) is a copy because
        // replace changes its string in place.
        QCOMPARE(QFileInfo(saved.first().at(0).toString()).fileName(), QString(name).replace(".htm", "(1).htm"));
        QVERIFY(bytesOf(written).contains(marker));
    }

    void quickSaveWithoutAFolder() {
        QVERIFY(open("/a"));
        // The documents folder is deleted and the stored folder never existed, so both places are
        // missing.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QDir(documents).removeRecursively();
        m_area->settings().SetQuickSavePath(file(QStringLiteral("never-made")));
        QSignalSpy saved(m_part.operator->(), &PageFilesPart::quickSaved);
        command("actFile_QuickSave")->trigger();
        // The documents folder is tried and stored; it does not exist either.
        QCOMPARE(m_area->settings().QuickSavePath(), documents);
        QCOMPARE(m_notices, QStringList{Msg("CKR_QuickSavePathError")});
        // With nowhere to write, quickSaved fires at once with an empty path, so no wait is
        // needed.
        QCOMPARE(saved.size(), 1);
        QVERIFY(saved.first().at(0).toString().isEmpty());
        // Once it exists, the page goes there.
        QVERIFY(QDir().mkpath(documents));
        saved.clear();
        command("actFile_QuickSave")->trigger();
        QVERIFY(saved.wait(60000));
        QCOMPARE(saved.first().at(0).toString(), QDir(documents).filePath("Alpha.htm"));
    }

    // The kind is stored as an int and cast back in saveAs; "lacks" is empty when nothing has to
    // be absent.
    void saveAs_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contains");
        QTest::addColumn<QByteArray>("lacks");
        // An empty "lacks" value skips that check in saveAs.
        QTest::newRow("complete") << int(PageFilesPart::SaveKind::Complete) << "complete.htm" << QByteArray("alpha-body")
                                  << QByteArray();
        // The single-file format is recognised by its MIME header.
        QTest::newRow("single file") << int(PageFilesPart::SaveKind::SingleFile) << "archive.mht" << QByteArray("MIME-Version")
                                     << QByteArray();
        QTest::newRow("html only") << int(PageFilesPart::SaveKind::HtmlOnly) << "only.htm" << QByteArray("<p>alpha-body</p>")
                                   << QByteArray();
        // Text output keeps the words but must not contain the paragraph tag.
        QTest::newRow("text") << int(PageFilesPart::SaveKind::Text) << "text.txt" << QByteArray("alpha-body")
                              << QByteArray("<p>");
    }
    void saveAs() {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QByteArray, contains);
        QFETCH(QByteArray, lacks);
        QVERIFY(open("/a"));
        const QString target = file(name);
        // A file already in place plays the part of one the dialog agreed to replace; it must be
        // overwritten.
        QVERIFY(writeBytes(target, "an older file the dialog allowed to replace"));
        m_saveAnswer = {target, PageFilesPart::SaveKind(kind)};
        command("actFile_SaveAs")->trigger();
        // The suggested name comes from the page title "Alpha".
        QCOMPARE(m_asked, QStringList{QStringLiteral("save as: Save As @ Alpha.htm")});
        // Polled because the save finishes asynchronously and no signal is waited for here.
        QTRY_VERIFY_WITH_TIMEOUT(bytesOf(target).contains(contains), 60000);
        if (!lacks.isEmpty()) QVERIFY(!bytesOf(target).contains(lacks));
        // No ".part" file may remain beside the target once it is written.
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
    }

    void quickSaveImageIsByteIdentical() {
        TkrWebBrowser *browser = open("/with-picture");
        QVERIFY(browser);
        const QString folder = PageFilesPart::QuickSaveImageFolder();
        QCOMPARE(QFileInfo(folder).fileName(), QStringLiteral("Ondrel"));
        // The folder is removed first, and the save below still lands in it.
        QDir(folder).removeRecursively();
        QSignalSpy saved(m_part.operator->(), &PageFilesPart::imageSaved);
        m_part->QuickSaveImage(browser, url("/pic.png"));
        QVERIFY(saved.wait(60000));
        const QString first = saved.first().at(0).toString();
        QCOMPARE(first, QDir(folder).filePath("pic.png"));
        // Equal to the server's bytes: the image is saved as served, not re-encoded.
        QCOMPARE(bytesOf(first), test::solidImageBytes(24, QColor(200, 30, 40)));
        saved.clear();
        m_part->QuickSaveImage(browser, url("/pic.png"));
        QVERIFY(saved.wait(60000));
        // The second save is numbered like page files, and the first file keeps its bytes.
        QCOMPARE(saved.first().at(0).toString(), QDir(folder).filePath("pic(1).png"));
        QCOMPARE(bytesOf(first), test::solidImageBytes(24, QColor(200, 30, 40)));
    }

    void ctrlClickOnAPictureSavesIt() {
        TkrWebBrowser *browser = open("/with-picture");
        QVERIFY(browser);
        const QString folder = PageFilesPart::QuickSaveImageFolder();
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        QSignalSpy saved(m_part.operator->(), &PageFilesPart::imageSaved);
        QWidget *view = browser->Engine()->widget();
        // Input may go through the engine widget's focus proxy, so the clicks are sent there when
        // it has one.
        QWidget *surface = view->focusProxy() ? view->focusProxy() : view;
        // Beside the picture nothing is saved; on it, the picture.
        QTest::mouseClick(surface, Qt::LeftButton, Qt::ControlModifier, QPoint(300, 300));
        // holdsFor checks that the spy stays empty for 500 ms after a Ctrl+click away from the
        // picture.
        QVERIFY(test::holdsFor([&] { return saved.isEmpty(); }, 500));
        // The picture lies at (8, 16) to (32, 40): the body's and the paragraph's margins.
        QTest::mouseClick(surface, Qt::LeftButton, Qt::ControlModifier, QPoint(20, 28));
        QVERIFY(saved.wait(60000));
        QCOMPARE(saved.first().at(0).toString(), QDir(folder).filePath("pic.png"));
        QCOMPARE(bytesOf(QDir(folder).filePath("pic.png")), test::solidImageBytes(24, QColor(200, 30, 40)));
        // The notice names the file.
        QVERIFY(ShownInfoWindow());
        QVERIFY(ShownInfoWindow()->property("text").toString().endsWith(QDir(folder).filePath("pic.png")));
    }

    // The address is percent-decoded; a bracketed run of digits just before the extension is
    // dropped, a bracket holding anything else is kept, a name that is nothing but a counter keeps
    // it, and an address with no file name gives "image".
    void imageFileName_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "http://h/a/logo.gif"
                               << "logo.gif";
        QTest::newRow("counter") << "http://h/logo%5B1%5D.gif"
                                 << "logo.gif";
        QTest::newRow("not digits") << "http://h/logo%5Bx%5D.gif"
                                    << "logo[x].gif";
        QTest::newRow("only a counter") << "http://h/%5B2%5D.png"
                                        << "[2].png";
        QTest::newRow("no name") << "http://h/"
                                 << "image";
    }
    void imageFileName() {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QCOMPARE(PageFilesPart::ImageFileName(address), name);
    }

    // ---- favorites tools ----

    void exportMenuOrder() {
        // A value is written under the favorites menu key of the harness's hive, so the exported
        // file has content to check.
        RegistryHive &hive = m_area->hive();
        const QString key = MenuOrder::FavoritesMenuKey();
        QVERIFY(hive.createKey(key));
        QVERIFY(hive.writeString(key, QStringLiteral("Marker"), QStringLiteral("menu-order")));
        const QString target = file(QStringLiteral("order.reg"));
        m_fileAnswer = target;
        command("actTools_Favorites_ExpMenuOrder")->trigger();
        QCOMPARE(m_asked, QStringList{QStringLiteral("save: Export Menu Order")});
        const QByteArray bytes = bytesOf(target);
        // FF FE is the UTF-16 little-endian byte order mark.
        QVERIFY(bytes.startsWith("\xFF\xFE"));  // UTF-16, as the registry editor writes
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        QVERIFY2(text.contains(QStringLiteral("\\MenuOrder\\Favorites]")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("menu-order")));
    }

    void favoritesCommandsRunTheImporters() {
        // The tools' entries run the bookmark import and export commands by name.
        QAction import(nullptr), exportAction(nullptr);
        import.setObjectName(QStringLiteral("actFavorites_Import"));
        exportAction.setObjectName(QStringLiteral("actFavorites_Export"));
        // These actions are registered under the bookmark command names, so each tool entry must
        // trigger exactly one of them.
        QVERIFY(m_context->commands().Register(&import));
        QVERIFY(m_context->commands().Register(&exportAction));
        QSignalSpy imported(&import, &QAction::triggered);
        QSignalSpy exported(&exportAction, &QAction::triggered);
        command("actTools_Favorites_Import")->trigger();
        command("actTools_Favorites_Export")->trigger();
        QCOMPARE(imported.size(), 1);
        QCOMPARE(exported.size(), 1);
    }

    void menus() {
        const MenuTable &menus = m_context->menus();
        // mid(size - 1) keeps only the last entry, so the URL list submenu must come last in the
        // tab menu.
        QCOMPARE(menus.Entries("pmTab").mid(menus.Entries("pmTab").size() - 1), QStringList{"pmTab_URLList"});
        // The tab's URL list submenu holds only add and remove, not import or export.
        QCOMPARE(menus.Entries("pmTab_URLList"), (QStringList{"actFile_URLList_AddTo", "actFile_URLList_DelFrom"}));
        QCOMPARE(menus.SubMenu("pmTab_URLList")->title(), QStringLiteral("URL List"));
        QVERIFY(menus.Entries("pmiFile").contains("actFile_URLList"));
        QVERIFY(menus.Entries("pmiTools").contains("actTools_Favorites"));
        QCOMPARE(menus.SubMenu("actTools_Favorites")->title(), QStringLiteral("F&avorites"));
    }
};

ONDREL_TEST_MAIN(PageFilesTest)
#include "tst_page_files.moc"
