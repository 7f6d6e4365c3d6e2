// The address bar and the search bar on a real X server with a window manager: the program is
// driven with real keys (xdotool), and what it does is read from the loopback server's log and
// the window's title.
#include <QApplication>
#include <QDir>
#include <QTest>

#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/XDesktop.h"
#include "support/Waits.h"

using namespace ondrel;
using namespace ondrel::test;

class TestDesktopAddress : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    XDesktop m_desktop;

    QString url(const QString &path) const { return m_server.url(path).toString(); }

    static QByteArray page(const char *title) {
        return QByteArray("<html><head><title>") + title + "</title></head><body><p>" + title + "</p></body></html>";
    }

    // The program on the display with these addresses (none: its start page), its window active.
    bool launch(const QStringList &addresses = {}) {
        m_server.clearLog();
        if (!m_desktop.launch(QStringLiteral(ONDREL_BINARY), QStringList{QStringLiteral("--no-first-run")} + addresses)) {
            qWarning("not started: \"%s\"; the active window shows \"%s\"", qPrintable(m_desktop.error()),
                     qPrintable(m_desktop.windowName(m_desktop.activeWindow())));
            keepScreenshot(QStringLiteral("not-started"));
            return false;
        }
        return true;
    }
    bool titleShows(const QString &text) { return m_desktop.windowName().contains(text); }
    // Starts on pages of the server and puts the focus into the active one with a click.
    bool launchOnPage(const QString &path, const QString &title, const QStringList &more = {}) {
        if (!launch(QStringList{url(path)} + more)) return false;
        if (!ondrel::test::waitUntil([&] { return titleShows(title); }, 60000)) {
            qWarning("the window shows \"%s\"", qPrintable(m_desktop.windowName()));
            keepScreenshot(QStringLiteral("not-loaded"));
            return false;
        }
        const QRect frame = m_desktop.windowGeometry();
        return m_desktop.click(frame.center() + QPoint(0, frame.height() / 4));
    }
    bool requested(const QString &path, int times = 1) {
        return ondrel::test::waitUntil([&] { return m_server.requestCount(path) >= times; }, 30000);
    }
    QStringList searches() const {
        QStringList targets;
        for (const LoggedRequest &request : m_server.requests())
            if (request.path == QLatin1String("/search")) targets << request.target;
        return targets;
    }
    // Saves the screen when ONDREL_SCREENSHOTS names a folder, to look at.
    void keepScreenshot(const QString &name) {
        const QString folder = qEnvironmentVariable("ONDREL_SCREENSHOTS");
        if (!folder.isEmpty()) m_desktop.screenshot().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/first"), page("First page"));
        m_server.setPage(QStringLiteral("/second"), page("Second page"));
        m_server.setPage(QStringLiteral("/alpha-one"), page("Alpha One"));
        m_server.setPage(QStringLiteral("/alpha-two"), page("Alpha Two"));
        m_server.setPage(QStringLiteral("/search"), page("Search results"));
        m_server.setPage(QStringLiteral("/domain/example.com"), page("Completed domain"));
        {
            // Searches and the Ctrl+Enter completion go to this server; no question interrupts.
            RegistryHive hive(RegistryHive::defaultPath());
            TkrSettings settings(hive);
            const QString server = url(QStringLiteral("/")).chopped(1);
            settings.SetSearchEngine(server + QStringLiteral("/search?q=[%UTF8URL%]"));
            settings.SetDomain_Ctrl(server + QStringLiteral("/domain/%s.com"));
            settings.SetAskDefaultBrowserMode(2);
            // An entered address stays in its page, so the search bar's new page tells them apart.
            settings.SetOpenNewTab(settings.OpenNewTab() & ~16);
        }
        QVERIFY2(m_desktop.start(), qPrintable(m_desktop.error()));
    }

    void cleanup() { m_desktop.stopProgram(); }

    void enterOpensTheTypedAddress_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("Enter") << "Return";
        QTest::newRow("keypad Enter") << "KP_Enter";
    }
    void enterOpensTheTypedAddress() {
        QFETCH(QString, key);
        QVERIFY(launchOnPage(QStringLiteral("/first"), QStringLiteral("First page")));
        QVERIFY(m_desktop.key(QStringLiteral("F6")));
        QVERIFY(m_desktop.type(url(QStringLiteral("/second"))));
        QVERIFY(m_desktop.key(key));
        QVERIFY(requested(QStringLiteral("/second")));
        QTRY_VERIFY_WITH_TIMEOUT(titleShows(QStringLiteral("Second page")), 30000);
    }

    void ctrlEnterCompletesTheWord() {
        QVERIFY(launchOnPage(QStringLiteral("/first"), QStringLiteral("First page")));
        QVERIFY(m_desktop.key(QStringLiteral("F6")));
        QVERIFY(m_desktop.type(QStringLiteral("example")));
        QVERIFY(m_desktop.key(QStringLiteral("ctrl+Return")));
        QVERIFY(requested(QStringLiteral("/domain/example.com")));
        QTRY_VERIFY_WITH_TIMEOUT(titleShows(QStringLiteral("Completed domain")), 30000);
        QVERIFY(searches().isEmpty());
    }

    void downThenEnterOpensTheChosenSuggestion() {
        // Both pages visited; the address bar's text selected, so the typed word replaces it.
        QVERIFY(launchOnPage(QStringLiteral("/alpha-one"), QStringLiteral("Alpha One"), {url(QStringLiteral("/alpha-two"))}));
        QVERIFY(requested(QStringLiteral("/alpha-two")));
        QVERIFY(m_desktop.key(QStringLiteral("F6")));
        QVERIFY(m_desktop.type(QStringLiteral("alpha")));
        (void)ondrel::test::waitUntil([this] { return m_desktop.programWindows().size() >= 2; }, 10000);
        keepScreenshot(QStringLiteral("address-suggestions"));
        QCOMPARE(m_desktop.programWindows().size(), 2);  // the suggestions beside the window
        // Wide enough to read, inside the window and the screen, below the bars.
        QString list = m_desktop.programWindows().first();
        if (list == m_desktop.window()) list = m_desktop.programWindows().last();
        const QRect shown = m_desktop.windowGeometry(list);
        const QRect window = m_desktop.windowGeometry();
        QVERIFY2(shown.width() >= 600 && window.contains(shown) && shown.top() > window.top() + 40,
                 qPrintable(QStringLiteral("suggestions at %1,%2 %3x%4")
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(shown.width())
                                .arg(shown.height())));
        QVERIFY(m_desktop.key(QStringLiteral("Down")));
        QVERIFY(m_desktop.key(QStringLiteral("Return")));
        // One of the two suggested pages is loaded again; nothing is searched.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_server.requestCount(QStringLiteral("/alpha-one")) + m_server.requestCount(QStringLiteral("/alpha-two")), 3, 30000);
        QVERIFY(searches().isEmpty());
    }

    void clickOnASuggestionOpensIt() {
        QVERIFY(launchOnPage(QStringLiteral("/alpha-one"), QStringLiteral("Alpha One")));
        QVERIFY(m_desktop.key(QStringLiteral("F6")));
        QVERIFY(m_desktop.type(QStringLiteral("alpha")));
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop.programWindows().size(), 2, 10000);
        QString list = m_desktop.programWindows().first();
        if (list == m_desktop.window()) list = m_desktop.programWindows().last();
        const QRect shown = m_desktop.windowGeometry(list);
        QVERIFY(m_desktop.click(shown.topLeft() + QPoint(shown.width() / 2, 8)));
        // The first row is one of the two pages (both are in the history when the tests run together).
        QTRY_COMPARE_WITH_TIMEOUT(
            m_server.requestCount(QStringLiteral("/alpha-one")) + m_server.requestCount(QStringLiteral("/alpha-two")), 2, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop.programWindows().size(), 1, 10000);
        QVERIFY(searches().isEmpty());
    }

    void escapeRestoresTheTypedText() {
        QVERIFY(launchOnPage(QStringLiteral("/alpha-one"), QStringLiteral("Alpha One")));
        QVERIFY(m_desktop.key(QStringLiteral("F6")));
        QVERIFY(m_desktop.type(QStringLiteral("alpha")));
        QTRY_VERIFY_WITH_TIMEOUT(m_desktop.programWindows().size() >= 2, 10000);
        QVERIFY(m_desktop.key(QStringLiteral("Down")));  // the suggestion's address in the box
        QVERIFY(m_desktop.key(QStringLiteral("Escape")));
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop.programWindows().size(), 1, 10000);  // the suggestions closed
        // Enter now searches for the typed word: the box holds it again.
        QVERIFY(m_desktop.key(QStringLiteral("Return")));
        QTRY_COMPARE_WITH_TIMEOUT(searches(), QStringList{QStringLiteral("/search?q=alpha")}, 30000);
        QCOMPARE(m_server.requestCount(QStringLiteral("/alpha-one")), 1);
    }

    void focusKeysSelectTheAddress_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("F6") << "F6";
        QTest::newRow("Alt+D") << "alt+d";
    }
    void focusKeysSelectTheAddress() {
        QFETCH(QString, key);
        QVERIFY(launchOnPage(QStringLiteral("/first"), QStringLiteral("First page")));
        QVERIFY(m_desktop.key(key));
        // The address is selected: what is typed replaces it.
        QVERIFY(m_desktop.type(url(QStringLiteral("/second"))));
        QVERIFY(m_desktop.key(QStringLiteral("Return")));
        QVERIFY(requested(QStringLiteral("/second")));
        QTRY_VERIFY_WITH_TIMEOUT(titleShows(QStringLiteral("Second page")), 30000);
    }

    void searchBarKeysFocusTheSearchBar_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("Ctrl+K") << "ctrl+k";
        QTest::newRow("Ctrl+E") << "ctrl+e";
    }
    void searchBarKeysFocusTheSearchBar() {
        QFETCH(QString, key);
        QVERIFY(launchOnPage(QStringLiteral("/first"), QStringLiteral("First page")));
        QVERIFY(m_desktop.key(key));
        // With a dot the address bar would open it as an address; the search bar searches it.
        QVERIFY(m_desktop.type(QStringLiteral("kitten.pictures")));
        QVERIFY(m_desktop.key(QStringLiteral("Return")));
        QTRY_COMPARE_WITH_TIMEOUT(searches(), QStringList{QStringLiteral("/search?q=kitten.pictures")}, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(titleShows(QStringLiteral("Search results")), 30000);
    }

    // Working offline (a double click on the status bar's connection panel, left of the privacy,
    // encryption and zone panels and the six arrangement and tab buttons at the window's bottom
    // right), Down opens the typed addresses; one that cannot be shown is grey.
    void typedAddressNotAvailableOfflineIsGrey() {
        {
            RegistryHive hive(RegistryHive::defaultPath());
            TkrSettings settings(hive);
            settings.ClearTypedURLs();
            settings.AddTypedURL(url(QStringLiteral("/never-visited")));
            settings.AddTypedURL(QStringLiteral("file:///tmp/"));
            settings.AddTypedURL(QStringLiteral("file:///"));  // the highlighted first row
        }
        QVERIFY(launchOnPage(QStringLiteral("/first"), QStringLiteral("First page")));
        // The maximised window's frame may reach below the screen: its visible part counts.
        const QRect frame = m_desktop.windowGeometry() & QRect(QPoint(0, 0), m_desktop.screenSize());
        QVERIFY(m_desktop.click(QPoint(frame.right() - 352, frame.bottom() - 11), 1, 2));
        QVERIFY(m_desktop.key(QStringLiteral("F6")));
        QVERIFY(m_desktop.key(QStringLiteral("Down")));
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop.programWindows().size(), 2, 10000);
        QString list = m_desktop.programWindows().first();
        if (list == m_desktop.window()) list = m_desktop.programWindows().last();
        const QRect shown = m_desktop.windowGeometry(list);
        const QImage screen = m_desktop.screenshot();
        keepScreenshot(QStringLiteral("typed-addresses"));
        // The rows' lines of text from top to bottom, each with its darkest grey.
        QList<int> lineDarkness;
        bool inLine = false;
        for (int y = shown.top() + 2; y < shown.bottom() - 1; ++y) {
            int darkest = 255;
            for (int x = shown.left() + 24; x < shown.right() - 20; ++x) darkest = qMin(darkest, qGray(screen.pixel(x, y)));
            const bool text = darkest < 200;
            if (text && !inLine) lineDarkness << darkest;
            else if (text) lineDarkness.last() = qMin(lineDarkness.last(), darkest);
            inLine = text;
        }
        QVERIFY2(lineDarkness.size() == 3, qPrintable(QString::number(lineDarkness.size())));
        // Below the highlighted row: the local folder in the text colour, the web address never
        // visited grey.
        QVERIFY2(lineDarkness.at(2) > lineDarkness.at(1) + 40,
                 qPrintable(QStringLiteral("%1 %2").arg(lineDarkness.at(1)).arg(lineDarkness.at(2))));
        QVERIFY(m_desktop.key(QStringLiteral("Escape")));
    }

    void openDialogIsCentredOnTheWindow() {
        QVERIFY(launchOnPage(QStringLiteral("/first"), QStringLiteral("First page")));
        const QString main = m_desktop.window();
        QVERIFY(m_desktop.key(QStringLiteral("ctrl+l")));
        QString dialog;
        QTRY_VERIFY_WITH_TIMEOUT(!(dialog = m_desktop.activeWindow()).isEmpty() && dialog != main, 10000);
        const QRect window = m_desktop.windowGeometry(main);
        const QRect opened = m_desktop.windowGeometry(dialog);
        // Centred, give or take the frames the window manager adds.
        const QPoint offset = opened.center() - window.center();
        QVERIFY2(qAbs(offset.x()) < window.width() / 20 && qAbs(offset.y()) < window.height() / 15,
                 qPrintable(QStringLiteral("dialog at %1,%2 %3x%4, window at %5,%6 %7x%8")
                                .arg(opened.x())
                                .arg(opened.y())
                                .arg(opened.width())
                                .arg(opened.height())
                                .arg(window.x())
                                .arg(window.y())
                                .arg(window.width())
                                .arg(window.height())));
        QVERIFY(m_desktop.key(QStringLiteral("Escape")));
    }
};

ONDREL_TEST_MAIN(TestDesktopAddress)
#include "tst_desktop_address.moc"
