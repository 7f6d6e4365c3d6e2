// Printing on a real X server with a window manager, driven with real keys: the print key and
// its dialog writing a PDF file, the print preview and the page setup from the File menu. Each
// dialog opens as a window of its own over the main window, and once it closes the main window
// has the keys again.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"
#include "support/XDesktop.h"

using namespace ondrel;
using namespace ondrel::test;

namespace {

QString pdfText(const QString &pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000)) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The pixels of a part of the screen dark enough to be print.
int darkPixels(const QImage &screen, const QRect &area) {
    const QImage image = screen.convertToFormat(QImage::Format_RGB32);
    const QRect r = area.intersected(image.rect());
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) dark += qGray(image.pixel(x, y)) < 60;
    return dark;
}

// The bounding box of the white pixels of a part of the screen: a preview's page.
QRect whiteBox(const QImage &screen, const QRect &area) {
    const QImage image = screen.convertToFormat(QImage::Format_RGB32);
    const QRect r = area.intersected(image.rect());
    QRect box;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) > 250) box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

class TestDesktopPrinting : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    XDesktop m_desktop;

    QString url(const char *path) const { return m_server.url(QLatin1String(path)).toString(); }

    // Saves the screen when ONDREL_SCREENSHOTS names a folder, to look at.
    void keepScreenshot(const QString &name) {
        const QString folder = qEnvironmentVariable("ONDREL_SCREENSHOTS");
        if (!folder.isEmpty()) m_desktop.screenshot().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    // The program on the display with the page, its window active and the page focused.
    bool launchOnPage(const char *path, const QString &title) {
        if (!m_desktop.launch(QStringLiteral(ONDREL_BINARY), {QStringLiteral("--no-first-run"), url(path)})) {
            qWarning("not started: %s", qPrintable(m_desktop.error()));
            return false;
        }
        if (!waitUntil([&] { return m_desktop.windowName().contains(title); }, 60000)) {
            qWarning("the window shows \"%s\"", qPrintable(m_desktop.windowName()));
            return false;
        }
        const QRect frame = m_desktop.windowGeometry();
        return m_desktop.click(frame.center() + QPoint(0, frame.height() / 4));
    }

    // The program's window of that name other than the main window, once it is shown.
    QString dialogNamed(const QString &name) {
        QString found;
        (void)waitUntil(
            [&] {
                for (const QString &window : m_desktop.programWindows())
                    if (window != m_desktop.window() && m_desktop.windowName(window) == name) found = window;
                return !found.isEmpty();
            },
            30000);
        return found;
    }

    bool onlyTheMainWindowShown() {
        return waitUntil([&] { return m_desktop.programWindows() == QStringList{m_desktop.window()}; }, 10000);
    }

    // Keys reach the main window again: an address typed into the address bar is opened.
    bool keysReachTheWindow() {
        return m_desktop.key(QStringLiteral("F6")) && m_desktop.type(url("/second")) && m_desktop.key(QStringLiteral("Return")) &&
               waitUntil([&] { return m_desktop.windowName().contains(QStringLiteral("Second page")); }, 30000);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/words"),
                         "<title>Printable page</title><body><h1 style='font:bold 80px sans-serif'>PELICAN HERON</h1>"
                         "<p>Quietly printed pelican words</p></body>");
        m_server.setPage(QStringLiteral("/second"), "<title>Second page</title><body>second</body>");
        {
            RegistryHive hive(RegistryHive::defaultPath());
            TkrSettings settings(hive);
            settings.SetAskDefaultBrowserMode(2);
        }
        // No print server: the print dialog offers its PDF file, whatever printers this machine has.
        qputenv("CUPS_SERVER", QFile::encodeName(QDir::homePath() + QStringLiteral("/no-print-server")));
        QVERIFY2(m_desktop.start(), qPrintable(m_desktop.error()));
    }

    void cleanup() { m_desktop.stopProgram(); }

    void printKeyPrintsThePageIntoAFile() {
        QVERIFY(launchOnPage("/words", QStringLiteral("Printable page")));
        QVERIFY(m_desktop.key(QStringLiteral("ctrl+p")));
        const QString dialog = dialogNamed(QStringLiteral("Print"));
        QVERIFY2(!dialog.isEmpty(), qPrintable(m_desktop.windowName(m_desktop.activeWindow())));
        keepScreenshot(QStringLiteral("print-dialog"));
        QVERIFY(m_desktop.windowGeometry().contains(m_desktop.windowGeometry(dialog).center()));
        QCOMPARE(m_desktop.activeWindow(), dialog);
        // Enter prints into the file the dialog offers: the page's title in the home folder.
        QVERIFY(m_desktop.key(QStringLiteral("Return")));
        const QString pdf = QDir::homePath() + QStringLiteral("/Printable page.pdf");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pdf).size() > 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(pdfText(pdf).contains(QStringLiteral("Quietly printed pelican words")), 10000);
        QVERIFY(onlyTheMainWindowShown());
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop.activeWindow(), m_desktop.window(), 10000);
        QVERIFY(keysReachTheWindow());
    }

    void printPreviewFromTheFileMenu() {
        QVERIFY(launchOnPage("/words", QStringLiteral("Printable page")));
        QVERIFY(m_desktop.key(QStringLiteral("alt+f")));
        QVERIFY(m_desktop.key(QStringLiteral("v")));  // Print Pre&view...
        const QString preview = dialogNamed(QStringLiteral("Print Preview"));
        QVERIFY2(!preview.isEmpty(), qPrintable(m_desktop.windowName(m_desktop.activeWindow())));
        QVERIFY(m_desktop.waitUntilStill());
        keepScreenshot(QStringLiteral("print-preview"));
        // Large enough to read a page, and the page is drawn with its words.
        const QRect shown = m_desktop.windowGeometry(preview);
        const QRect window = m_desktop.windowGeometry();
        QVERIFY2(shown.width() * shown.height() >= window.width() * window.height() / 2,
                 qPrintable(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())));
        // The preview's page (white, below its tool bar) holds the page's words. The window's
        // place is only known to a few pixels: its edges are left out.
        const QImage screen = m_desktop.screenshot();
        const QRect page = whiteBox(screen, shown.adjusted(0, 60, 0, -60)).adjusted(3, 3, -3, -3);
        const int words = darkPixels(screen, page);
        qInfo("the preview at %d,%d %dx%d; its page at %d,%d %dx%d with %d dark pixels", shown.x(), shown.y(), shown.width(),
              shown.height(), page.x(), page.y(), page.width(), page.height(), words);
        QVERIFY2(page.width() > 200 && page.height() > 200 && words > 2000,
                 qPrintable(QStringLiteral("%1x%2, %3").arg(page.width()).arg(page.height()).arg(words)));

        QVERIFY(m_desktop.key(QStringLiteral("Escape")));
        QVERIFY(onlyTheMainWindowShown());
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop.activeWindow(), m_desktop.window(), 10000);
        QVERIFY(keysReachTheWindow());
    }

    void pageSetupFromTheFileMenu() {
        QVERIFY(launchOnPage("/words", QStringLiteral("Printable page")));
        QVERIFY(m_desktop.key(QStringLiteral("alt+f")));
        // "Close &Unavailable Pages" comes first with the same letter; the second press reaches
        // "Page Set&up...".
        QVERIFY(m_desktop.key(QStringLiteral("u")));
        QVERIFY(m_desktop.key(QStringLiteral("u")));
        QVERIFY(m_desktop.key(QStringLiteral("Return")));
        const QString setup = dialogNamed(QStringLiteral("Page Setup"));
        QVERIFY2(!setup.isEmpty(), qPrintable(m_desktop.windowName(m_desktop.activeWindow())));
        keepScreenshot(QStringLiteral("page-setup"));
        QVERIFY(m_desktop.windowGeometry().contains(m_desktop.windowGeometry(setup).center()));
        QVERIFY(m_desktop.key(QStringLiteral("Escape")));
        QVERIFY(onlyTheMainWindowShown());
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop.activeWindow(), m_desktop.window(), 10000);
        QVERIFY(keysReachTheWindow());
    }
};

ONDREL_TEST_MAIN(TestDesktopPrinting)
#include "tst_desktop_printing.moc"
