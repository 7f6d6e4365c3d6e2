// The find bar, the tab strip, the Tabs menu, the child windows, the downloads window and the
// links bar's drags on a real X server with a window manager, driven with real keys and mouse.
// What the program does is read from the window titles (its pages write their state there) and
// from the screen.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/XDesktop.h"
#include "support/Waits.h"

#include <cstdlib>
#include <functional>
#include <optional>

using namespace ondrel;
using namespace ondrel::test;

namespace {

constexpr int kLoadTimeout = 60000;

// A page whose title tells which of its three far-apart matches is in view and which key it
// got last: "find top", "find middle key:q"...
const char kFindPage[] = R"(<html><head><title>find</title><style>
body { margin: 0; height: 9000px; font: 20px sans-serif }
p { position: absolute; left: 40px }
</style></head><body>
<p style="top: 100px">a needle at the top</p>
<p style="top: 3000px">a needle in the middle</p>
<p style="top: 6000px">a needle at the bottom</p>
<script>
let lastKey = '';
function show() {
  const where = scrollY < 1500 ? 'top' : scrollY < 4500 ? 'middle' : 'bottom';
  document.title = 'find ' + where + (lastKey ? ' key:' + lastKey : '');
}
addEventListener('scroll', show);
addEventListener('keydown', e => { if (e.key.length === 1) { lastKey = e.key; show(); } });
show();
</script></body></html>)";

QByteArray coloredPage(const QByteArray &title, const QByteArray &color) {
    return "<html><head><title>" + title + "</title></head><body style=\"margin:0;background:" + color + "\"><p>" + title +
           "</p></body></html>";
}

bool isWhite(QRgb c) { return qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235; }
bool isDark(QRgb c) { return qGray(c) < 90; }
bool isFrame(QRgb c) { return qGray(c) < 215; }

// The close button of the active tab: a white square of 12 pixels with a frame and a black
// cross in its middle. Its centre on the screen, or nothing.
std::optional<QPoint> findCloseButton(const QImage &screen) {
    const QImage image = screen.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y + 12 < image.height(); ++y) {
        for (int x = 0; x + 12 < image.width(); ++x) {
            const auto at = [&](int dx, int dy) { return image.pixel(x + dx, y + dy); };
            if (!isFrame(at(0, 6)) || !isFrame(at(11, 6)) || !isFrame(at(6, 0)) || !isFrame(at(6, 11))) continue;
            if (!isWhite(at(1, 1)) || !isWhite(at(10, 1)) || !isWhite(at(1, 10)) || !isWhite(at(10, 10))) continue;
            if (!isWhite(at(6, 1)) || !isWhite(at(1, 6)) || !isWhite(at(10, 6)) || !isWhite(at(6, 10))) continue;
            if (!isDark(at(5, 5)) || !isDark(at(6, 6)) || !isDark(at(4, 7)) || !isDark(at(7, 4))) continue;
            return QPoint(x + 6, y + 6);
        }
    }
    return std::nullopt;
}

// How many screen pixels have about the colour.
int pixelsOf(const QImage &screen, const QRect &area, QColor color, int tolerance = 6) {
    const QImage image = screen.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = QColor::fromRgb(image.pixel(x, y));
            if (qAbs(c.red() - color.red()) <= tolerance && qAbs(c.green() - color.green()) <= tolerance &&
                qAbs(c.blue() - color.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// The bounding box of the pixels of about the colour; empty when there are none.
QRect boxOf(const QImage &screen, QColor color, int tolerance = 6) {
    const QImage image = screen.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgb(image.pixel(x, y));
            if (qAbs(c.red() - color.red()) <= tolerance && qAbs(c.green() - color.green()) <= tolerance &&
                qAbs(c.blue() - color.blue()) <= tolerance)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// The centres of the things drawn on a row of the screen between two columns, from the right:
// runs of columns holding ink in the band of 5 pixels above and below the row, split by gaps.
QList<QPoint> inkFromTheRight(const QImage &screen, int y, int left, int right, std::optional<QRgb> ground = {}) {
    const QImage image = screen.convertToFormat(QImage::Format_RGB32);
    const QRgb background = ground.value_or(image.pixel(right, y - 9));
    const auto inked = [&](int x) {
        for (int dy = -5; dy <= 5; ++dy) {
            const QRgb c = image.pixel(x, y + dy);
            if (qAbs(qGray(c) - qGray(background)) > 40) return true;
        }
        return false;
    };
    QList<QPoint> centres;
    int runEnd = -1;
    for (int x = right; x >= left; --x) {
        const bool ink = inked(x);
        if (ink && runEnd < 0) runEnd = x;
        if (!ink && runEnd >= 0) {
            if (runEnd - x > 3) centres << QPoint((x + 1 + runEnd) / 2, y);
            runEnd = -1;
        }
    }
    return centres;
}

}  // namespace

class TestDesktopTabs : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<XDesktop> m_desktop;

    QString url(const char *path) const { return m_server.url(QLatin1String(path)).toString(); }

    // A profile of its own for each test, with the settings the test asks for.
    void freshProfile(const std::function<void(TkrSettings &)> &settings = {}) {
        m_home = std::make_unique<QTemporaryDir>();
        const QString home = m_home->path();
        for (const auto &[variable, folder] :
             {std::pair{"HOME", ""}, std::pair{"XDG_CONFIG_HOME", "/.config"}, std::pair{"XDG_DATA_HOME", "/.local/share"},
              std::pair{"XDG_CACHE_HOME", "/.cache"}}) {
            QDir().mkpath(home + QLatin1String(folder));
            qputenv(variable, QFile::encodeName(home + QLatin1String(folder)));
        }
        if (settings) {
            RegistryHive hive(RegistryHive::defaultPath());
            TkrSettings values(hive);
            settings(values);
        }
    }

    bool launch(const QStringList &paths) {
        m_desktop = std::make_unique<XDesktop>();
        if (!m_desktop->start()) {
            qWarning() << m_desktop->error();
            return false;
        }
        QStringList arguments{QStringLiteral("--no-first-run")};
        for (const QString &path : paths) arguments << m_server.url(path).toString();
        // ONDREL_PROGRAM_UNDER_TEST runs the tests against another build (an older one must fail them).
        const QString program = qEnvironmentVariable("ONDREL_PROGRAM_UNDER_TEST", QStringLiteral(ONDREL_BINARY));
        if (!m_desktop->launch(program, arguments)) {
            qWarning() << m_desktop->error();
            return false;
        }
        return true;
    }

    XDesktop &desktop() { return *m_desktop; }
    // With ONDREL_DESKTOP_SHOTS set to a folder, the screen as the test saw it, for a person.
    void keepScreen(const char *name) {
        const QString folder = qEnvironmentVariable("ONDREL_DESKTOP_SHOTS");
        if (!folder.isEmpty()) desktop().screenshot().save(QDir(folder).filePath(QLatin1String(name) + QStringLiteral(".png")));
    }
    QString title() { return desktop().windowName(); }
    bool waitForTitle(const QString &part, int timeout = 20000) {
        return ondrel::test::waitUntil([&] { return title().contains(part); }, timeout);
    }
    // The pages' titles met while stepping through every page with Ctrl+Tab.
    QSet<QString> pageTitles(int steps) {
        QSet<QString> seen;
        for (int i = 0; i < steps; ++i) {
            const QString before = title();
            seen << before;
            desktop().key(QStringLiteral("ctrl+Tab"));
            (void)ondrel::test::waitUntil([&] { return title() != before; }, 3000);
        }
        return seen;
    }
    // A window of the program other than the main window, by part of its name.
    QString otherWindowNamed(const QString &part) {
        for (const QString &window : desktop().programWindows())
            if (window != desktop().window() && desktop().windowName(window).contains(part)) return window;
        return {};
    }
    // The newest window of the program that is not the main window (a menu).
    QString popupWindow(const QStringList &before) {
        for (const QString &window : desktop().programWindows())
            if (!before.contains(window) && window != desktop().window()) return window;
        return {};
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/find"), kFindPage);
        for (const char *name : {"A", "B", "C", "D"})
            m_server.setPage(QStringLiteral("/tab") + QLatin1String(name), coloredPage(QByteArray("Page ") + name, "#ffffff"));
        m_server.setPage(QStringLiteral("/magenta"), coloredPage("Magenta page", "#ff00ff"));
        m_server.setPage(QStringLiteral("/cyan"), coloredPage("Cyan page", "#00ffff"));
    }

    void cleanup() {
        if (m_desktop && QTest::currentTestFailed()) {
            const QString file =
                QDir::temp().filePath(QStringLiteral("ondrel-%1.png").arg(QLatin1String(QTest::currentTestFunction())));
            desktop().screenshot().save(file);
            qWarning() << "screen saved in" << file;
        }
        m_desktop.reset();
        m_home.reset();
    }

    // Ctrl+F opens the find bar with the focus in it; typing finds, Enter and Shift+Enter (and
    // F3, Shift+F3 in the bar) step through the matches, a text not in the page turns the box
    // red, and Escape closes the bar and gives the page its keys back.
    void findBarWithRealKeys_data() {
        QTest::addColumn<bool>("childWindows");
        QTest::newRow("tabs") << false;
        QTest::newRow("child windows") << true;
    }
    void findBarWithRealKeys() {
        QFETCH(bool, childWindows);
        freshProfile([childWindows](TkrSettings &settings) { settings.SetMDIMode(childWindows); });
        QVERIFY(launch({QStringLiteral("/find"), QStringLiteral("/tabB")}));
        QVERIFY(waitForTitle(QStringLiteral("find top"), kLoadTimeout));
        // The page has the keys first.
        desktop().click(desktop().windowGeometry().center());
        desktop().key(QStringLiteral("x"));
        QVERIFY(waitForTitle(QStringLiteral("key:x")));

        QVERIFY(desktop().key(QStringLiteral("ctrl+f")));
        QVERIFY(desktop().type(QStringLiteral("needle")));
        QVERIFY(desktop().waitUntilStill());
        keepScreen("find-typed");
        QVERIFY2(title().contains(QStringLiteral("find top key:x")), qPrintable(title()));  // the page got no key
        desktop().key(QStringLiteral("Return"));
        QVERIFY2(waitForTitle(QStringLiteral("find middle")), qPrintable(title()));
        keepScreen("find-second");
        desktop().key(QStringLiteral("Return"));
        QVERIFY2(waitForTitle(QStringLiteral("find bottom")), qPrintable(title()));
        desktop().key(QStringLiteral("shift+Return"));
        QVERIFY2(waitForTitle(QStringLiteral("find middle")), qPrintable(title()));
        desktop().key(QStringLiteral("shift+Return"));
        QVERIFY2(waitForTitle(QStringLiteral("find top")), qPrintable(title()));
        desktop().key(QStringLiteral("shift+Return"));
        QVERIFY2(waitForTitle(QStringLiteral("find bottom")), qPrintable(title()));  // wrapped
        // F3 in the bar steps on through the matches, not to the next page.
        desktop().key(QStringLiteral("F3"));
        QVERIFY2(waitForTitle(QStringLiteral("find top")), qPrintable(title()));
        desktop().key(QStringLiteral("shift+F3"));
        QVERIFY2(waitForTitle(QStringLiteral("find bottom")), qPrintable(title()));

        // Nothing found: the box turns reddish.
        QCOMPARE(pixelsOf(desktop().screenshot(), QRect(QPoint(0, 0), desktop().screenSize()), QColor(0xff, 0xdd, 0xdd), 2), 0);
        desktop().type(QStringLiteral("zz"));
        QVERIFY(ondrel::test::waitUntil(
            [&] {
                return pixelsOf(desktop().screenshot(), QRect(QPoint(0, 0), desktop().screenSize()), QColor(0xff, 0xdd, 0xdd),
                                2) > 500;
            },
            10000));
        keepScreen("find-none");

        // Escape closes the bar; the next key goes to the page.
        desktop().key(QStringLiteral("Escape"));
        desktop().key(QStringLiteral("q"));
        QVERIFY2(waitForTitle(QStringLiteral("key:q")), qPrintable(title()));
        QCOMPARE(pixelsOf(desktop().screenshot(), QRect(QPoint(0, 0), desktop().screenSize()), QColor(0xff, 0xdd, 0xdd), 2), 0);
    }

    // A fast double click on the close button of the active tab closes that page only.
    void doubleClickOnTheCloseButtonClosesOnePage() {
        freshProfile([](TkrSettings &settings) { settings.SetMDIMode(false); });
        QVERIFY(launch({QStringLiteral("/tabA"), QStringLiteral("/tabB"), QStringLiteral("/tabC"), QStringLiteral("/tabD")}));
        QVERIFY(waitForTitle(QStringLiteral("Page A"), kLoadTimeout));
        QVERIFY(desktop().waitUntilStill());  // every tab has its title
        const std::optional<QPoint> button = findCloseButton(desktop().screenshot());
        QVERIFY(button);
        QVERIFY(desktop().click(*button, 1, 2, 40));
        QVERIFY(waitForTitle(QStringLiteral("Page B")));
        QVERIFY(desktop().waitUntilStill());
        desktop().moveMouse(desktop().windowGeometry().center());
        const QSet<QString> left = pageTitles(6);
        QCOMPARE(left.size(), 3);
        for (const QString &gone : left) QVERIFY(!gone.contains(QStringLiteral("Page A")));
    }

    // The Tabs menu of a window at the screen's right edge opens inside the screen.
    void tabsMenuAtTheRightEdgeStaysOnTheScreen() {
        freshProfile([](TkrSettings &settings) { settings.SetMDIMode(false); });
        QVERIFY(launch({QStringLiteral("/tabA"), QStringLiteral("/find")}));
        QVERIFY(waitForTitle(QStringLiteral("Page A"), kLoadTimeout));
        const QRect frame = desktop().windowGeometry();
        QVERIFY(desktop().xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), desktop().window(),
                                   QString::number(desktop().screenSize().width() - frame.width()), QString::number(frame.y())}));
        QVERIFY(ondrel::test::waitUntil([&] { return desktop().windowGeometry().right() >= desktop().screenSize().width() - 2; },
                                        5000));
        QVERIFY(desktop().waitUntilStill());
        // The Tabs button is the second of the buttons at the right end of the row of tabs.
        const QImage screen = desktop().screenshot();
        const std::optional<QPoint> closeButton = findCloseButton(screen);
        QVERIFY(closeButton);
        const QRect window = desktop().windowGeometry();
        const QList<QPoint> buttons = inkFromTheRight(screen, closeButton->y(), window.center().x(), window.right() - 2);
        QVERIFY2(buttons.size() >= 2, qPrintable(QString::number(buttons.size())));
        const QStringList before = desktop().programWindows();
        QVERIFY(desktop().click(buttons.at(1)));
        QString menu;
        QVERIFY(ondrel::test::waitUntil([&] { return !(menu = popupWindow(before)).isEmpty(); }, 5000));
        QVERIFY(desktop().waitUntilStill());
        keepScreen("tabs-menu");
        const QRect shown = desktop().windowGeometry(menu);
        QVERIFY2(QRect(QPoint(0, 0), desktop().screenSize()).contains(shown),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
        // It hangs below its button and ends where the button ends.
        QVERIFY(qAbs(shown.top() - (closeButton->y() + 12)) < 20);
        QVERIFY(shown.right() >= buttons.at(1).x());
        // Its entries choose pages: the last one is the find page.
        desktop().key(QStringLiteral("Up"));
        desktop().key(QStringLiteral("Return"));
        QVERIFY(waitForTitle(QStringLiteral("find")));
    }

    // In child-window mode a page minimised by its window's button comes back when its tab is
    // chosen; the window leaves no frame behind.
    void minimisedChildWindowComesBackByItsTab() {
        freshProfile([](TkrSettings &settings) { settings.SetMDIMode(true); });
        QVERIFY(launch({QStringLiteral("/magenta"), QStringLiteral("/cyan")}));
        QVERIFY(waitForTitle(QStringLiteral("Magenta page"), kLoadTimeout));
        QVERIFY(desktop().waitUntilStill());
        const std::optional<QPoint> closeButton = findCloseButton(desktop().screenshot());
        QVERIFY(closeButton);
        const QPoint magentaTab = *closeButton - QPoint(60, 0);
        // A double click on the strip takes the active window out of its maximised state: its
        // caption shows above the page.
        desktop().click(magentaTab, 1, 2, 40);
        QRect page;
        QVERIFY(ondrel::test::waitUntil(
            [&] {
                page = boxOf(desktop().screenshot(), QColor(0xff, 0x00, 0xff));
                return page.isValid() && page.top() > closeButton->y() + 20;
            },
            10000));
        // The restored window settles before its caption buttons are looked for.
        QVERIFY(desktop().waitUntilStill());
        page = boxOf(desktop().screenshot(), QColor(0xff, 0x00, 0xff));
        const QImage normal = desktop().screenshot();
        keepScreen("mdi-normal");
        const int captionY = page.top() - 14;
        const QList<QPoint> captionButtons =
            inkFromTheRight(normal, captionY, page.right() - 90, page.right() + 3, normal.pixel(page.right() - 90, captionY));
        QVERIFY2(captionButtons.size() >= 3, qPrintable(QString::number(captionButtons.size())));
        // Minimise, maximise, close from the left: the window's own minimise button.
        desktop().click(captionButtons.at(2));
        QVERIFY(ondrel::test::waitUntil([&] { return pixelsOf(desktop().screenshot(), page, QColor(0xff, 0x00, 0xff)) == 0; },
                                        10000));
        QVERIFY(desktop().waitUntilStill());
        keepScreen("mdi-minimised");
        // Where the window was, the page behind it shows: no frame, no caption left there. That
        // page loads after the active one, so on a busy machine it may still be on its way.
        const QRect frameArea = page.adjusted(-6, -24, 6, 6);
        int cyan = 0;
        const bool behindShows = ondrel::test::waitUntil(
            [&] {
                cyan = pixelsOf(desktop().screenshot(), frameArea, QColor(0x00, 0xff, 0xff));
                return cyan > frameArea.width() * frameArea.height() * 97 / 100;
            },
            kLoadTimeout);
        QVERIFY2(behindShows, qPrintable(QStringLiteral("%1 of %2").arg(cyan).arg(frameArea.width() * frameArea.height())));
        // The page in view is the active one now.
        QVERIFY(waitForTitle(QStringLiteral("Cyan page")));
        // Choosing its tab brings the page back in its place.
        desktop().click(magentaTab);
        QVERIFY(waitForTitle(QStringLiteral("Magenta page")));
        QVERIFY(ondrel::test::waitUntil([&] { return boxOf(desktop().screenshot(), QColor(0xff, 0x00, 0xff)) == page; }, 10000));
        keepScreen("mdi-back");
        // Nothing of the minimised window's bar is left below it.
        const QImage back = desktop().screenshot();
        const QRect below(page.left(), page.bottom() + 12, page.width(),
                          boxOf(back, QColor(0x00, 0xff, 0xff)).bottom() - page.bottom() - 12);
        QVERIFY(below.height() > 50);
        QCOMPARE(pixelsOf(back, below, QColor(0x00, 0xff, 0xff)), below.width() * below.height());
    }

    // A link's button on the links bar dragged with the real mouse: dropped on its own bar it
    // makes no second link, dropped on the tab strip it opens its page; a short press is still a
    // click on the link.
    void linksBarButtonDraggedOntoTheTabStrip() {
        freshProfile();
        const QString links = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/ondrel/Favorites/Links");
        QVERIFY(QDir().mkpath(links));
        QFile link(links + QStringLiteral("/Magenta link.url"));
        QVERIFY(link.open(QIODevice::WriteOnly));
        link.write("[InternetShortcut]\r\nURL=" + m_server.url(QStringLiteral("/magenta")).toEncoded() + "\r\n");
        link.close();
        QVERIFY(launch({QStringLiteral("/tabA")}));
        QVERIFY(waitForTitle(QStringLiteral("Page A"), kLoadTimeout));
        QVERIFY(desktop().waitUntilStill());
        // A fresh window's links bar follows the menu bar in its row, three rows above the tabs;
        // the button's caption is the last ink of that row. The bar fills a moment after the
        // window shows: its button's icon is the only colour in that row.
        const std::optional<QPoint> closeButton = findCloseButton(desktop().screenshot());
        QVERIFY(closeButton);
        const auto linkIconShown = [&](const QImage &shot) {
            for (int y = closeButton->y() - 118; y <= closeButton->y() - 98; ++y)
                for (int x = 300; x <= 800; ++x)
                    if (QColor(shot.pixel(x, y)).hsvSaturation() > 80) return true;
            return false;
        };
        QVERIFY(ondrel::test::waitUntil([&] { return linkIconShown(desktop().screenshot()); }, 20000));
        QVERIFY(desktop().waitUntilStill());
        const QImage screen = desktop().screenshot();
        QList<QPoint> ink;
        for (int dy = 112; dy >= 104 && ink.isEmpty(); dy -= 4) ink = inkFromTheRight(screen, closeButton->y() - dy, 300, 800);
        QVERIFY(!ink.isEmpty());
        const QPoint button = ink.first();
        keepScreen("links-bar");

        const auto drag = [this](QPoint from, QPoint to) {
            if (!desktop().moveMouse(from) || !desktop().xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
                return false;
            for (int step = 1; step <= 8; ++step) {
                if (!desktop().moveMouse(from + (to - from) * step / 8)) return false;
                if (!desktop().waitUntilStill()) return false;  // the drop target has answered
            }
            return desktop().xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        };
        QVERIFY(drag(button, button + QPoint(150, 0)));
        QVERIFY(desktop().waitUntilStill());
        QCOMPARE(QDir(links).entryList(QDir::Files), QStringList{QStringLiteral("Magenta link.url")});
        QVERIFY(title().contains(QStringLiteral("Page A")));

        QVERIFY(drag(button, *closeButton + QPoint(400, 0)));
        QVERIFY(waitForTitle(QStringLiteral("Magenta page"), kLoadTimeout));
        QVERIFY(
            ondrel::test::waitUntil([&] { return pixelsOf(desktop().screenshot(), screen.rect(), Qt::magenta) > 10000; }, 10000));
        keepScreen("links-dropped-on-tabs");
        // With the dropped page closed, a click on the button opens the link again (in a new page
        // behind, by the favorites' rule): the last page is the linked one again.
        desktop().key(QStringLiteral("ctrl+w"));
        QVERIFY(waitForTitle(QStringLiteral("Page A")));
        desktop().key(QStringLiteral("ctrl+9"));
        QVERIFY(ondrel::test::holdsFor([&] { return title().contains(QStringLiteral("Page A")); }, 500));
        QVERIFY(desktop().click(button));
        QVERIFY(ondrel::test::waitUntil(
            [&] {
                desktop().key(QStringLiteral("ctrl+9"));
                return title().contains(QStringLiteral("Magenta page"));
            },
            20000));
    }

    // Ctrl+J opens the Downloads window, also again after it was closed.
    void ctrlJReopensTheDownloadsWindow() {
        freshProfile();
        QVERIFY(launch({QStringLiteral("/tabA")}));
        QVERIFY(waitForTitle(QStringLiteral("Page A"), kLoadTimeout));
        QVERIFY(otherWindowNamed(QStringLiteral("Downloads")).isEmpty());
        desktop().key(QStringLiteral("ctrl+j"));
        QString downloads;
        QVERIFY(ondrel::test::waitUntil([&] { return !(downloads = otherWindowNamed(QStringLiteral("Downloads"))).isEmpty(); },
                                        10000));
        QVERIFY(ondrel::test::waitUntil([&] { return desktop().activeWindow() == downloads; }, 5000));
        desktop().key(QStringLiteral("alt+F4"));
        QVERIFY(ondrel::test::waitUntil([&] { return otherWindowNamed(QStringLiteral("Downloads")).isEmpty(); }, 10000));
        QVERIFY(desktop().activate());
        desktop().key(QStringLiteral("ctrl+j"));
        QVERIFY(ondrel::test::waitUntil([&] { return !otherWindowNamed(QStringLiteral("Downloads")).isEmpty(); }, 10000));
    }
};

ONDREL_TEST_MAIN(TestDesktopTabs)
#include "tst_desktop_tabs.moc"
