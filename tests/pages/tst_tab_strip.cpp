// The tab strip and the child windows: drawing, the close button, the mouse rules, marks, and
// the placement and arrangement of child windows. Most of it runs on fake engines, whose pages
// complete as a test says; what the engine itself does with shown, hidden and scripted pages
// runs on real pages of a loopback server.

#include "host/EngineProfile.h"
#include "host/HostTestSupport.h"
#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "pages/PageRules.h"
#include "pages/TabsMenu.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/ChildWatcher.h"
#include "support/FakeEngine.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "support/TestHttpServer.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStyle>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using ondrel::test::ChildWatcher;
using namespace ondrel;
using ondrel::test::FakeEngine;
using ondrel::test::holdsFor;
using ondrel::test::pageScript;
using ondrel::test::ScriptedQuestions;
using ondrel::test::TestHttpServer;

namespace {

// Pages on the real engine, or on fake engines that never start it.
enum class Engine { Fake, Real };

PageArea::Services pageServices(Engine engine) {
    if (engine == Engine::Fake) return {[](QWidget *parent) { return new TkrWebBrowser(parent, new FakeEngine); }, nullptr};
    static EngineProfile profile;
    return {profile.pageHostFactory(), nullptr};
}

FakeEngine *fakeEngineOf(TkrWebBrowser *browser) { return static_cast<FakeEngine *>(browser->Engine()); }

// The title the loopback server's page of that name has.
QString titleOfPage(const QString &name) { return name == QLatin1String("amp") ? QStringLiteral("Tom & Jerry") : name; }

void sendMouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, const QPoint &at,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// Drags data over the widget and drops it at a point, as the drag manager delivers it.
void dropAt(QWidget *widget, QMimeData &data, const QPoint &at, Qt::DropAction action = Qt::MoveAction) {
    QDragEnterEvent enter(at, action, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDragMoveEvent move(at, action, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QDropEvent drop(QPointF(at), action, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
}

void click(QWidget *widget, Qt::MouseButton button, const QPoint &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sendMouse(widget, QEvent::MouseButtonPress, button, button, at, modifiers);
    sendMouse(widget, QEvent::MouseButtonRelease, button, Qt::NoButton, at, modifiers);
}

}  // namespace

class TabStripTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RegistryHive> m_hive;
    std::unique_ptr<TkrSettings> m_settings;
    ScriptedQuestions m_questions{true};
    std::unique_ptr<PageArea> m_pages;
    Engine m_engine = Engine::Fake;

    void makePages(bool childWindows, Engine engine = Engine::Fake) {
        m_pages.reset();
        m_engine = engine;
        m_pages = std::make_unique<PageArea>(*m_settings, m_questions, childWindows, pageServices(engine));
        m_pages->resize(800, 600);
        m_pages->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pages.get()));
    }

    // Opens the server's pages of these names, each activated, and waits until they are loaded;
    // on fake engines each page completes its navigation at once, with the server page's title.
    bool openPages(const QStringList &names) {
        for (const QString &name : names) {
            const QUrl url = m_server.url(QLatin1Char('/') + name);
            TkrWebBrowser *page = m_pages->OpenPage(url.toString(), true, LoadKind::Navigate, false);
            if (m_engine == Engine::Fake && page) fakeEngineOf(page)->completeNavigation(url, titleOfPage(name));
        }
        return ondrel::test::waitUntil([this] { return !m_pages->IsLoading(); }, 60000);
    }

    QString titles() const {
        QStringList list;
        for (int i = 0; i < m_pages->PageCount(); ++i) list << m_pages->TabText(i);
        return list.join(QLatin1Char(' '));
    }

    // The page's own idea of whether it is shown.
    QString visibilityOf(int index) const {
        return ondrel::test::programScript(m_pages->BrowserAt(index), QStringLiteral("document.visibilityState"), 10000)
            .toString();
    }

    TkrPageControl *strip() const { return m_pages->tabBar(); }
    TkrMDIForm *newest() const { return m_pages->childFormAt(m_pages->IndexOf(m_pages->LatestCreated())); }
    QPoint tabCentre(int index) const { return strip()->tabRect(index).center(); }
    QImage rendered() const { return strip()->grab().toImage(); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        for (const char *name : {"a", "b", "c", "d"})
            m_server.setPage(QLatin1Char('/') + QLatin1String(name), QByteArray("<title>") + name + "</title><p>" + name);
        m_server.setPage(QStringLiteral("/amp"), "<title>Tom &amp; Jerry</title>");
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_hive = std::make_unique<RegistryHive>(m_dir->filePath(QStringLiteral("registry.sqlite")));
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        m_questions = ScriptedQuestions(true);
        makePages(false);
    }

    void cleanup() {
        m_pages.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_settings.reset();
        m_hive.reset();
        m_dir.reset();
    }

    // ---- the close button ----

    void closeButtonClosesTheActivePageOnlyWhenReleasedOnIt() {
        QVERIFY(openPages({"a", "b"}));
        m_pages->SetActivePage(1);
        const QRect button = strip()->closeButtonRect();
        QVERIFY(strip()->tabRect(1).contains(button));
        // Pressed, then released outside: nothing closes and the button is normal again.
        sendMouse(strip(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, button.center());
        QCOMPARE(strip()->closeButtonState(), TkrPageControl::Pressed);
        QCOMPARE(m_pages->ActivePageIndex(), 1);  // the press never reached the tabs
        sendMouse(strip(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, button.center() + QPoint(40, 0));
        QCOMPARE(strip()->closeButtonState(), TkrPageControl::Normal);
        QVERIFY(holdsFor([&] { return m_pages->PageCount() == 2; }, 50));
        // Hovering makes it hot; a press and release on it closes the active page.
        sendMouse(strip(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, button.center());
        QCOMPARE(strip()->closeButtonState(), TkrPageControl::Hot);
        click(strip(), Qt::LeftButton, button.center());
        QTRY_COMPARE(m_pages->PageCount(), 1);
        QCOMPARE(titles(), QStringLiteral("a"));
    }

    // The second click of a fast double click on the close button lands where the closed tab
    // was: the others keep their places until the pointer leaves the strip, and it closes nothing.
    void doubleClickOnTheCloseButtonClosesOnePage() {
        QVERIFY(openPages({"a", "b", "c", "d"}));
        m_pages->SetActivePage(1);
        const QPoint button = strip()->closeButtonRect().center();
        const QRect closedPlace = strip()->tabRect(1);
        const QRect lastPlace = strip()->tabRect(3);
        sendMouse(strip(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, button);
        click(strip(), Qt::LeftButton, button);
        QTRY_COMPARE(m_pages->PageCount(), 3);
        QVERIFY(strip()->holdsPlaces());
        QCOMPARE(strip()->tabRect(2), lastPlace);
        QVERIFY(!strip()->closeButtonRect().contains(button));
        QCOMPARE(strip()->tabAt(closedPlace.center()), -1);
        sendMouse(strip(), QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, button);
        sendMouse(strip(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, button);
        QVERIFY(holdsFor([&] { return titles() == QStringLiteral("a c d"); }, 300));
        // Once the pointer leaves, the tabs close up.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(strip(), &leave);
        QVERIFY(!strip()->holdsPlaces());
        QCOMPARE(strip()->tabRect(1).left(), strip()->tabRect(0).right() + 1);
    }

    // Even with the places held (a close by other means), a double click right after a close
    // click never counts as the strip's double click.
    void doubleClickAfterACloseIsNoStripDoubleClick() {
        m_settings->SetTabsDblClose(true);
        QVERIFY(openPages({"a", "b", "c"}));
        m_pages->SetActivePage(2);
        const QPoint button = strip()->closeButtonRect().center();
        click(strip(), Qt::LeftButton, button);
        QTRY_COMPARE(m_pages->PageCount(), 2);
        sendMouse(strip(), QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, button);
        sendMouse(strip(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, button);
        QVERIFY(holdsFor([&] { return titles() == QStringLiteral("a b"); }, 300));
    }

    // ---- the mouse rules ----

    void rightClickActivatesAndOpensTheTabMenu() {
        QVERIFY(openPages({"a", "b", "c"}));
        m_pages->SetActivePage(0);
        QMenu menu;
        menu.addAction(QStringLiteral("Close"));
        m_pages->setTabMenu(&menu);
        click(strip(), Qt::RightButton, tabCentre(2));
        QCOMPARE(m_pages->ActivePageIndex(), 2);
        QTRY_VERIFY(menu.isVisible());
        menu.hide();
        QCOMPARE(m_pages->PageCount(), 3);
    }

    void ctrlRightClickClosesWithoutMenu() {
        QVERIFY(openPages({"a", "b", "c"}));
        m_pages->SetActivePage(0);
        QMenu menu;
        menu.addAction(QStringLiteral("Close"));
        m_pages->setTabMenu(&menu);
        click(strip(), Qt::RightButton, tabCentre(1), Qt::ControlModifier);
        QTRY_COMPARE(m_pages->PageCount(), 2);
        QCOMPARE(titles(), QStringLiteral("a c"));
        QVERIFY(!menu.isVisible());
        // With the setting off, Ctrl+right click only activates and opens the menu.
        m_settings->SetTabsCtrlRightClose(false);
        click(strip(), Qt::RightButton, tabCentre(1), Qt::ControlModifier);
        QTRY_VERIFY(menu.isVisible());
        menu.hide();
        QCOMPARE(m_pages->PageCount(), 2);
        QCOMPARE(m_pages->ActivePageIndex(), 1);
    }

    void middleClickClosesByTheSetting_data() {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<int>("pagesAfter");
        QTest::addColumn<int>("questions");
        QTest::newRow("on") << true << false << true << 1 << 0;
        QTest::newRow("off") << false << false << true << 2 << 0;
        QTest::newRow("locked page asks, no") << true << true << false << 2 << 1;
        QTest::newRow("locked page asks, yes") << true << true << true << 1 << 1;
    }
    void middleClickClosesByTheSetting() {
        QFETCH(bool, setting);
        QFETCH(bool, locked);
        QFETCH(bool, answerYes);
        QFETCH(int, pagesAfter);
        QFETCH(int, questions);
        m_settings->SetTabsMBTNClose(setting);
        m_settings->SetConfirmCloseLocked(true);
        m_questions.yesNoAnswer = answerYes;
        QVERIFY(openPages({"a", "b"}));
        if (locked) m_pages->SetPageLocked(m_pages->BrowserAt(0), true);
        click(strip(), Qt::MiddleButton, tabCentre(0));
        QTRY_COMPARE(m_pages->PageCount(), pagesAfter);
        QTRY_COMPARE(int(m_questions.asked.size()), questions);
        // Nothing more closes, and nothing asks again.
        QVERIFY(holdsFor([&] { return m_pages->PageCount() == pagesAfter && int(m_questions.asked.size()) == questions; }, 100));
    }

    void doubleClickClosesTheActivePageWhenSetTo() {
        QVERIFY(openPages({"a", "b"}));
        m_pages->SetActivePage(0);
        QTest::mouseDClick(strip(), Qt::LeftButton, {}, tabCentre(0));
        QVERIFY(holdsFor([&] { return m_pages->PageCount() == 2; }, 50));
        m_settings->SetTabsDblClose(true);
        QTest::mouseDClick(strip(), Qt::LeftButton, {}, tabCentre(0));
        QTRY_COMPARE(m_pages->PageCount(), 1);
        QCOMPARE(titles(), QStringLiteral("b"));
    }

    void droppingTheActiveTabOnTheThirdMovesItAndThePageList() {
        QVERIFY(openPages({"a", "b", "c", "d"}));
        m_pages->SetActivePage(0);
        TkrWebBrowser *moved = m_pages->BrowserAt(0);
        QMimeData data;
        data.setData(TkrPageControl::tabMimeType(), "0");
        dropAt(strip(), data, tabCentre(2));
        QCOMPARE(titles(), QStringLiteral("b c a d"));
        QCOMPARE(m_pages->IndexOf(moved), 2);
        QCOMPARE(m_pages->ActivePageIndex(), 2);
        QCOMPARE(strip()->tabText(2), QStringLiteral("a"));
        // A drop on the active tab or beside the tabs does nothing.
        dropAt(strip(), data, tabCentre(2));
        dropAt(strip(), data, QPoint(strip()->width() - 2, 5));
        QCOMPARE(titles(), QStringLiteral("b c a d"));
    }

    // A tab of another program's window (another Ondrel) moves nothing here: its page's address opens.
    void aTabOfAnotherWindowIsItsAddress() {
        QVERIFY(openPages({"a", "b"}));
        m_pages->SetActivePage(0);
        QSignalSpy dropped(m_pages.get(), &PageArea::itemsDropped);
        QMimeData data;
        data.setData(TkrPageControl::tabMimeType(), "0");
        data.setData(QStringLiteral("application/x-ondrel-tab-owner"),
                     QByteArray::number(QCoreApplication::applicationPid() + 1));
        data.setUrls({QUrl(QStringLiteral("http://elsewhere.example/page"))});
        QVERIFY(!TkrPageControl::IsOwnTab(data));
        dropAt(strip(), data, tabCentre(1));
        QCOMPARE(titles(), QStringLiteral("a b"));
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(dropped.first().at(0).toStringList(), QStringList{"http://elsewhere.example/page"});
        // This process's own tab moves.
        data.setData(QStringLiteral("application/x-ondrel-tab-owner"), QByteArray::number(QCoreApplication::applicationPid()));
        QVERIFY(TkrPageControl::IsOwnTab(data));
        dropAt(strip(), data, tabCentre(1));
        QCOMPARE(titles(), QStringLiteral("b a"));
        QCOMPARE(dropped.size(), 1);
    }

    void droppedFilesGoOutInOrder() {
        QVERIFY(openPages({"a"}));
        QSignalSpy dropped(m_pages.get(), &PageArea::itemsDropped);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/one.html")), QUrl::fromLocalFile(QStringLiteral("/tmp/two.url"))});
        dropAt(strip(), data, tabCentre(0), Qt::CopyAction);
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(dropped.at(0).at(0).toStringList(),
                 (QStringList{QStringLiteral("/tmp/one.html"), QStringLiteral("/tmp/two.url")}));
    }

    void altLetterNeverSelectsATab() {
        QVERIFY(openPages({"a", "b"}));
        m_pages->SetActivePage(0);
        strip()->setTabText(1, QStringLiteral("&Xylophone"));
        m_pages->activateWindow();
        QTest::keyClick(m_pages.get(), Qt::Key_X, Qt::AltModifier);
        QVERIFY(holdsFor([&] { return m_pages->ActivePageIndex() == 0; }, 20));
    }

    void hintShowsTitleAndAddress() {
        QVERIFY(openPages({"a", "b"}));
        sendMouse(strip(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, tabCentre(1));
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 3000);
        QCOMPARE(QToolTip::text(), QStringLiteral("b\n") + m_server.url(QStringLiteral("/b")).toString());
        QToolTip::hideText();
    }

    // ---- drawing ----

    void gaugeShowsTheStateInColour_data() {
        QTest::addColumn<int>("image");
        QTest::addColumn<QColor>("bar");
        QTest::addColumn<int>("height");  // rows of the bar in colour
        QTest::newRow("complete: full green") << kImageComplete << QColor(0, 255, 0) << 12;
        QTest::newRow("locked: full yellow") << kImageLocked << QColor(255, 255, 0) << 12;
        QTest::newRow("loading step 2: red, 4 rows") << 2 << QColor(255, 0, 0) << 4;
    }
    void gaugeShowsTheStateInColour() {
        QFETCH(int, image);
        QFETCH(QColor, bar);
        QFETCH(int, height);
        QVERIFY(openPages({"a", "b"}));
        m_pages->SetActivePage(0);
        m_pages->model().setImage(1, image);
        const QImage strip = rendered();
        // Inactive tab on top: the gauge's frame starts at (x + 1, y + 4), its bar at x + 2.
        const QRect tab = this->strip()->tabRect(1);
        const int x = tab.x() + 2;
        const int bottomRow = tab.y() + 4 + 12;
        QCOMPARE(strip.pixelColor(x, bottomRow), bar);
        QCOMPARE(strip.pixelColor(x, bottomRow - height + 1), bar);
        if (height < 12) QCOMPARE(strip.pixelColor(x, bottomRow - height), QColor(Qt::white));
        QCOMPARE(strip.pixelColor(tab.x() + 1, bottomRow), QColor(Qt::black));  // the frame
    }

    void loadStateIconsAreDrawnOncePerState() {
        // A new icon for every progress step would leave a pixmap per step in Qt's pixmap cache.
        QVERIFY(openPages({"a", "b"}));
        m_pages->model().setImage(0, 2);
        const qint64 stepTwo = strip()->tabIcon(0).cacheKey();
        m_pages->model().setImage(0, 3);
        QVERIFY(strip()->tabIcon(0).cacheKey() != stepTwo);
        m_pages->model().setImage(0, 2);
        QCOMPARE(strip()->tabIcon(0).cacheKey(), stepTwo);
        m_pages->model().setImage(1, 2);
        QCOMPARE(strip()->tabIcon(1).cacheKey(), stepTwo);
    }

    void marksColourTheTabAndSurviveActivation() {
        QVERIFY(openPages({"a", "b"}));
        m_pages->SetActivePage(1);
        const int red = TabMarkColors().at(0);
        QMenu *marks = m_pages->markMenu();
        const QList<QAction *> entries = marks->actions();
        QCOMPARE(entries.size(), 9);  // Cancel, separator, seven colours
        QVERIFY(entries.at(1)->isSeparator());
        entries.at(2)->trigger();
        QCOMPARE(m_pages->PageMark(1), red);
        // The lower rows of the tab are the plain mark colour, active or not.
        const auto markPixel = [this] {
            const QRect tab = strip()->tabRect(1);
            return rendered().pixelColor(tab.center().x(), tab.bottom() - 2);
        };
        QCOMPARE(markPixel(), QColor(255, 0, 0));
        m_pages->SetActivePage(0);
        QCOMPARE(markPixel(), QColor(255, 0, 0));
        m_pages->SetActivePage(1);
        QCOMPARE(markPixel(), QColor(255, 0, 0));
        // With the style's own drawing only the text takes the (inverse) colour.
        m_settings->SetTabWinDefColor(true);
        QVERIFY(markPixel() != QColor(255, 0, 0));
        m_settings->SetTabWinDefColor(false);
        entries.at(0)->trigger();  // Cancel
        QCOMPARE(m_pages->PageMark(1), -1);
        QVERIFY(markPixel() != QColor(255, 0, 0));
    }

    void unmarkedTabsTakeTheSettingsColours() {
        m_settings->SetInactiveTabColor(0x00FF00);  // green
        QVERIFY(openPages({"a", "b"}));
        m_pages->SetActivePage(0);
        const QRect tab = strip()->tabRect(1);
        QCOMPARE(rendered().pixelColor(tab.center().x(), tab.bottom() - 2), QColor(0, 255, 0));
        // The top rows are lighter: a gradient towards the free edge.
        const QColor top = rendered().pixelColor(tab.center().x(), tab.top() + 3);
        QVERIFY(top.red() > 0 && top.green() == 255);
    }

    void captionsShowOneAmpersandAndTabsMayGoBelow() {
        QVERIFY(openPages({"amp"}));
        QCOMPARE(m_pages->TabText(0), QStringLiteral("Tom && Jerry"));
        QVERIFY(strip()->tabRect(0).width() > QFontMetrics(strip()->font()).horizontalAdvance(QStringLiteral("Tom & Jerry")));
        // A larger font measures the captions again.
        const int width = strip()->tabRect(0).width();
        QFont larger = strip()->font();
        larger.setPointSize(larger.pointSize() * 2);
        strip()->setFont(larger);
        QTRY_VERIFY(strip()->tabRect(0).width() > width + 30);
        m_pages->SetTabsAtBottom(true);
        QVERIFY(strip()->tabsAtBottom());
        QTRY_VERIFY(m_pages->tabStripPanel()->y() > m_pages->height() / 2);
        QVERIFY(!rendered().isNull());
    }

    void nextTabSearchWraps_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("expected");
        QTest::newRow("last forward wraps to the first") << 2 << true << 0;
        QTest::newRow("first backward wraps to the last") << 0 << false << 2;
        QTest::newRow("middle forward") << 1 << true << 2;
    }
    void nextTabSearchWraps() {
        QFETCH(int, from);
        QFETCH(bool, forward);
        QFETCH(int, expected);
        QVERIFY(openPages({"a", "b", "c"}));
        QCOMPARE(strip()->nextPageIndex(from, forward), expected);
    }

    void tabsMenuListsThePagesInOrder() {
        QVERIFY(openPages({"a", "amp", "c"}));
        m_pages->SetActivePage(1);
        QMenu *menu = m_pages->tabsMenu();
        Q_EMIT menu->aboutToShow();
        QStringList shown;
        for (QAction *entry : menu->actions())
            if (entry->isVisible()) shown << entry->text();
        QCOMPARE(shown, (QStringList{QStringLiteral("1. a"), QStringLiteral("2. Tom && Jerry"), QStringLiteral("3. c")}));
        QVERIFY(menu->actions().at(1)->font().bold());
        QVERIFY(!menu->actions().at(0)->font().bold());
        QCOMPARE(menu->actions().at(2)->toolTip(), m_server.url(QStringLiteral("/c")).toString());
        menu->actions().at(2)->trigger();
        QCOMPARE(m_pages->ActivePageIndex(), 2);
        // Surplus entries are hidden once pages are gone.
        m_pages->ClosePageAt(0, false);
        Q_EMIT menu->aboutToShow();
        int visible = 0;
        for (QAction *entry : menu->actions()) visible += entry->isVisible() ? 1 : 0;
        QCOMPARE(visible, 2);
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("1. Tom && Jerry"));
    }

    // With a page, the strip's panel is one row of tabs high plus 5 pixels; without titles a tab
    // is 1 pixel high, and automatic again when titles come back.
    void stripHeightFollowsTheTabs() {
        QVERIFY(openPages({"a", "b"}));
        QWidget *panel = m_pages->tabStripPanel();
        const int tabHeight = strip()->tabRect(0).height();
        QVERIFY(tabHeight >= 16);
        QTRY_COMPARE(panel->height(), tabHeight + 5);
        // The tabs sit on the pages' edge; the room is above them.
        QCOMPARE(strip()->geometry().bottom(), panel->height() - 1);
        strip()->setNoTabTitle(true);
        QCOMPARE(strip()->tabRect(0).height(), 1);
        QTRY_COMPARE(panel->height(), 6);
        QVERIFY(strip()->closeButtonRect().isEmpty());
        strip()->setNoTabTitle(false);
        QCOMPARE(strip()->tabRect(0).height(), tabHeight);
        QTRY_COMPARE(panel->height(), tabHeight + 5);
        // Tabs at the bottom hang from the top of the strip.
        m_pages->SetTabsAtBottom(true);
        QTRY_COMPARE(strip()->y(), 0);
        QCOMPARE(panel->height(), strip()->tabRect(0).height() + 5);
    }

    // Tabs in several rows: they wrap at the strip's width in tab order, full rows reach the right
    // edge, the strip grows by whole rows, and clicks, drawing and drops follow the rows.
    void multiLineTabsWrapIntoRows() {
        QVERIFY(openPages({"a", "b", "c", "d", "a", "b", "c", "d", "a", "b"}));
        m_settings->SetTabsMultiLine(true);
        QVERIFY(strip()->multiLine());
        m_pages->resize(300, 400);
        QTRY_VERIFY(strip()->rowCount() > 2);
        const int rows = strip()->rowCount();
        const int tabHeight = strip()->tabRect(0).height();
        QWidget *panel = m_pages->tabStripPanel();
        QTRY_COMPARE(panel->height(), rows * tabHeight + 5);
        QTRY_COMPARE(strip()->height(), rows * tabHeight);
        for (QToolButton *arrow : strip()->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
            QVERIFY(!arrow->isVisible());

        const int width = strip()->width();
        for (int i = 0; i < m_pages->PageCount(); ++i) {
            const QRect tab = strip()->tabRect(i);
            QVERIFY2(tab.left() >= 0 && tab.right() < width, qPrintable(QString::number(i)));
            QCOMPARE(strip()->tabAt(tab.center()), i);
            if (i == 0) continue;
            const QRect before = strip()->tabRect(i - 1);
            if (tab.top() == before.top()) {
                QCOMPARE(tab.left(), before.right() + 1);
            } else {
                // A new row starts at the left edge below; the row it ends is full.
                QCOMPARE(tab.top(), before.bottom() + 1);
                QCOMPARE(tab.left(), 0);
                QCOMPARE(before.right(), width - 1);
            }
        }
        QCOMPARE(strip()->tabRect(m_pages->PageCount() - 1).bottom(), rows * tabHeight - 1);

        // A click on a tab of the last row activates that tab, and the drawing follows the rows.
        m_pages->SetActivePage(0);
        const int last = m_pages->PageCount() - 1;
        QTest::mouseClick(strip(), Qt::LeftButton, Qt::NoModifier, tabCentre(last));
        QCOMPARE(m_pages->ActivePageIndex(), last);
        const QRect lastTab = strip()->tabRect(last);
        const QRect firstTab = strip()->tabRect(0);
        const QImage image = rendered();
        QCOMPARE(image.pixelColor(lastTab.right() - 3, lastTab.bottom() - 3), strip()->colors().active);
        QCOMPARE(image.pixelColor(firstTab.right() - 3, firstTab.bottom() - 3), strip()->colors().inactive);

        // The active tab dropped on a tab of the first row moves there.
        QMimeData data;
        data.setData(TkrPageControl::tabMimeType(), QByteArray::number(last));
        dropAt(strip(), data, tabCentre(1));
        QCOMPARE(m_pages->ActivePageIndex(), 1);
        QCOMPARE(m_pages->TabText(1), QStringLiteral("b"));
        QCOMPARE(m_pages->TabText(2), QStringLiteral("b"));

        // Wide enough for all: one row again; the setting off brings back the scrolling row.
        m_pages->resize(3000, 400);
        QTRY_COMPARE(strip()->rowCount(), 1);
        QTRY_COMPARE(panel->height(), tabHeight + 5);
        m_pages->resize(300, 400);
        QTRY_VERIFY(strip()->rowCount() > 1);
        m_settings->SetTabsMultiLine(false);
        QVERIFY(!strip()->multiLine());
        QCOMPARE(strip()->rowCount(), 1);
        QTRY_COMPARE(panel->height(), tabHeight + 5);
        QTRY_VERIFY(strip()->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly).at(1)->isVisible());
    }

    // Several rows from the start: the setting read when the strip is made, tabs at the bottom too.
    void multiLineFromTheStartAndAtTheBottom() {
        m_settings->SetTabsMultiLine(true);
        makePages(false);
        m_pages->SetTabsAtBottom(true);
        m_pages->resize(260, 400);
        QVERIFY(openPages({"a", "b", "c", "d", "a", "b", "c", "d"}));
        QTRY_VERIFY(strip()->rowCount() > 1);
        QWidget *panel = m_pages->tabStripPanel();
        QTRY_COMPARE(panel->height(), strip()->rowCount() * strip()->tabRect(0).height() + 5);
        QTRY_VERIFY(panel->y() > m_pages->height() / 2);
        QCOMPARE(strip()->y(), 0);
        const int last = m_pages->PageCount() - 1;
        QTest::mouseClick(strip(), Qt::LeftButton, Qt::NoModifier, tabCentre(last));
        QCOMPARE(m_pages->ActivePageIndex(), last);
    }

    // What the screen shows of a tab in a lower row follows the page's state: the gauge turns
    // yellow when the page is locked and green again when it is unlocked.
    void lowerRowTabsShowStateChanges() {
        m_settings->SetTabsMultiLine(true);
        m_pages->resize(300, 400);
        QVERIFY(openPages({"a", "b", "c", "d", "a", "b", "c", "d", "a", "b"}));
        QTRY_VERIFY(strip()->rowCount() > 2);
        m_pages->SetActivePage(0);
        const int last = m_pages->PageCount() - 1;
        const QRect tab = strip()->tabRect(last);
        QVERIFY(tab.top() > strip()->tabRect(0).bottom());
        // A pixel of the inactive tab's gauge bar, as the window's backing store holds it.
        const QPoint bar = strip()->mapTo(m_pages.get(), QPoint(tab.x() + 2, tab.y() + 15));
        const auto shown = [&] { return m_pages->screen()->grabWindow(m_pages->winId()).toImage().pixelColor(bar); };
        QTRY_COMPARE(shown(), QColor(0, 255, 0));
        m_pages->SetPageLocked(m_pages->BrowserAt(last), true);
        QTRY_COMPARE(shown(), QColor(255, 255, 0));
        m_pages->SetPageLocked(m_pages->BrowserAt(last), false);
        QTRY_COMPARE(shown(), QColor(0, 255, 0));
    }

    // More rows than the window has room for never make the window taller: the strip gives way
    // down to one row, and takes all its rows again once the window is tall enough.
    void manyRowsNeverGrowTheWindow() {
        m_settings->SetTabsMultiLine(true);
        m_pages->resize(260, 300);
        QStringList names;
        for (int i = 0; i < 40; ++i) names << QStringLiteral("amp");
        QVERIFY(openPages(names));
        QTRY_VERIFY(strip()->rowCount() > 12);
        QVERIFY(holdsFor([&] { return m_pages->height() == 300; }, 200));
        QWidget *panel = m_pages->tabStripPanel();
        const int tabHeight = strip()->tabRect(0).height();
        QVERIFY(panel->height() >= tabHeight + 5);
        QVERIFY(panel->height() < 300);
        m_pages->resize(260, 2000);
        QTRY_COMPARE(panel->height(), strip()->rowCount() * tabHeight + 5);
    }

    void droppedFilesOnlyWhenAllowed() {
        QVERIFY(openPages({"a"}));
        QVERIFY(strip()->allowDropFiles());
        QSignalSpy dropped(m_pages.get(), &PageArea::itemsDropped);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/one.html"))});
        strip()->setAllowDropFiles(false);
        QDragEnterEvent enter(tabCentre(0), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip(), &enter);
        QVERIFY(!enter.isAccepted());
        dropAt(strip(), data, tabCentre(0), Qt::CopyAction);
        QCOMPARE(dropped.size(), 0);
        strip()->setAllowDropFiles(true);
        dropAt(strip(), data, tabCentre(0), Qt::CopyAction);
        QCOMPARE(dropped.size(), 1);
    }

    // Pressing on a tab and moving past the drag distance starts a real drag carrying the tab and
    // the page's address (dropped on another tab it reorders, elsewhere it opens the address).
    void movingAPressedTabStartsADrag() {
        QVERIFY(openPages({"a", "b", "c"}));
        m_pages->SetActivePage(1);
        QStringList formats;
        QByteArray tabData;
        QList<QUrl> urls;
        bool started = false;
        // The drag is made on the strip; once it runs, its data is read and it is cancelled.
        ChildWatcher watcher([&](QObject *child) {
            // Told while the child is being made: it is looked at once the drag runs.
            QTimer::singleShot(0, this, [&, made = QPointer<QObject>(child)] {
                auto *drag = qobject_cast<QDrag *>(made.data());
                if (!drag) return;
                started = true;
                formats = drag->mimeData()->formats();
                tabData = drag->mimeData()->data(TkrPageControl::tabMimeType());
                urls = drag->mimeData()->urls();
                QDrag::cancel();
            });
        });
        strip()->installEventFilter(&watcher);
        const QPoint start = tabCentre(1);
        sendMouse(strip(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
        sendMouse(strip(), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
                  start + QPoint(QApplication::startDragDistance() + 4, 0));
        QTRY_VERIFY_WITH_TIMEOUT(started, 5000);
        QVERIFY(formats.contains(TkrPageControl::tabMimeType()));
        QCOMPARE(tabData, QByteArray("1"));
        QCOMPARE(urls, (QList<QUrl>{m_server.url(QStringLiteral("/b"))}));
        // Other programs read the page's address with its title.
        for (const char *format : {"text/x-moz-url", "_NETSCAPE_URL", "application/x-ondrel-tab-owner"})
            QVERIFY2(formats.contains(QLatin1String(format)), format);
        sendMouse(strip(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, start);
        QCOMPARE(titles(), QStringLiteral("a b c"));
    }

    // Entries of pages that cannot be shown offline are grey; a long menu is never taller than
    // the monitor below its button less 40 pixels, and scrolls.
    void tabsMenuGreysUnavailablePagesAndFitsTheMonitor() {
        QVERIFY(openPages({"a"}));
        TkrWebBrowser *unreachable =
            m_pages->OpenPage(QStringLiteral("http://127.0.0.1:1/unreachable"), false, LoadKind::Navigate, false);
        NavigateErrorEvent refused;
        refused.url = QUrl(QStringLiteral("http://127.0.0.1:1/unreachable"));
        refused.statusCode = -102;  // the engine's "connection refused"
        Q_EMIT fakeEngineOf(unreachable)->NavigateError(&refused);
        QVERIFY(m_pages->IsUnavailable(1));
        QVERIFY(m_pages->IsPageAvailableOffline(0));
        QVERIFY(!m_pages->IsPageAvailableOffline(1));
        auto *menu = static_cast<TkrTabsMenu *>(m_pages->tabsMenu());
        Q_EMIT menu->aboutToShow();
        QVERIFY(menu->entryLook(menu->actions().at(0))->availableOffline);
        QVERIFY(!menu->entryLook(menu->actions().at(1))->availableOffline);
        QCOMPARE(menu->entryLook(menu->actions().at(0))->imageIndex, kImageComplete);
        // Drawn: the grey entry's caption in the disabled text colour, the other's in the menu's.
        const auto captionInk = [menu](int entry) {
            const QImage image = menu->grab().toImage();
            const QRect r = menu->actionGeometry(menu->actions().at(entry));
            QColor darkest(Qt::white);
            for (int x = r.left() + 22; x < r.right(); ++x)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    if (image.pixelColor(x, y).lightness() < darkest.lightness()) darkest = image.pixelColor(x, y);
            return darkest;
        };
        menu->popup(QPoint(0, 0));
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(captionInk(0), menu->palette().color(QPalette::Active, QPalette::WindowText));
        QVERIFY(captionInk(1).lightness() > captionInk(0).lightness() + 60);
        menu->hide();

        QStringList many;
        for (int i = 0; i < 60; ++i) many << QStringLiteral("a");
        QVERIFY(openPages(many));
        QToolButton button;
        button.setText(QStringLiteral("Tabs"));
        button.setMenu(menu);
        button.setPopupMode(QToolButton::InstantPopup);
        button.move(10, 100);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        m_pages->setTabsMenuAnchor(&button);
        const QRect monitor = button.screen()->geometry();
        const int limit = monitor.bottom() - 40 - button.mapToGlobal(QPoint(0, button.height())).y();
        // The menu runs its own event loop: it is looked at from inside once it is shown, then closed.
        QRect shown;
        QRect lastBefore;
        QRect lastAfter;
        QTimer look;
        look.setInterval(10);
        connect(&look, &QTimer::timeout, menu, [&] {
            if (!menu->isVisible()) return;
            look.stop();
            QAction *last = menu->actions().at(m_pages->PageCount() - 1);
            shown = menu->geometry();
            lastBefore = menu->actionGeometry(last);
            QTest::keyClick(menu, Qt::Key_End);
            lastAfter = menu->actionGeometry(last);
            menu->hide();
        });
        QTimer::singleShot(0, &button, [&] {
            look.start();
            button.showMenu();
        });
        QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible() && shown.isValid(), 10000);
        QVERIFY(shown.height() <= limit);
        QVERIFY(shown.height() > limit / 2);
        QCOMPARE(shown.top(), button.mapToGlobal(QPoint(0, button.height())).y());
        // Everything beyond the bottom is reached by scrolling.
        QVERIFY(lastBefore.top() > shown.height());
        QVERIFY(lastAfter.bottom() <= shown.height());
    }

    // The Tabs menu opens below its button, inside the monitor: at the right edge it ends at the
    // button's right edge (or the monitor's), without room below it opens above the button.
    void tabsMenuPlacement_data() {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("menu");
        QTest::addColumn<QPoint>("place");
        const QSize menu(300, 200);
        QTest::newRow("room everywhere: below the button") << QRect(100, 50, 30, 20) << menu << QPoint(100, 70);
        QTest::newRow("right edge: flipped to end at the button") << QRect(1240, 50, 30, 20) << menu << QPoint(970, 70);
        QTest::newRow("wider than the room left of the button: shifted")
            << QRect(100, 50, 30, 20) << QSize(1200, 200) << QPoint(80, 70);
        QTest::newRow("wider than the monitor: at its left edge") << QRect(1240, 50, 30, 20) << QSize(1400, 200) << QPoint(0, 70);
        QTest::newRow("bottom edge: above the button") << QRect(600, 740, 30, 20) << menu << QPoint(600, 540);
        QTest::newRow("bottom right corner") << QRect(1250, 740, 30, 20) << menu << QPoint(980, 540);
    }
    void tabsMenuPlacement() {
        QFETCH(QRect, anchor);
        QFETCH(QSize, menu);
        QFETCH(QPoint, place);
        const QRect monitor(0, 0, 1280, 800);
        QCOMPARE(TkrTabsMenu::PlaceAtAnchor(menu, anchor, monitor), place);
    }

    void scrollButtonsByTheScrollMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("programButtons");
        QTest::addColumn<int>("afterForward");
        QTest::newRow("1: the arrows switch tabs") << 1 << true << 1;
        QTest::newRow("2: the arrows scroll the row only") << 2 << true << 0;
        QTest::newRow("1 without the program's buttons: the row scrolls") << 1 << false << 0;
    }
    void scrollButtonsByTheScrollMode() {
        QFETCH(int, mode);
        QFETCH(bool, programButtons);
        QFETCH(int, afterForward);
        m_settings->SetTabsScrollMode(mode);
        m_settings->SetTabsShowUDBtn(programButtons);
        m_settings->SaveCached();
        QVERIFY(openPages({"a", "b", "c", "d", "a", "b", "c", "d"}));
        m_pages->resize(180, 300);
        m_pages->SetActivePage(0);
        const QList<QToolButton *> arrows = strip()->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(arrows.size(), 2);
        QTRY_VERIFY(arrows.at(1)->isVisible());
        // With the first tab active the backward arrow does nothing in either mode.
        arrows.at(0)->click();
        QCOMPARE(m_pages->ActivePageIndex(), 0);
        arrows.at(1)->click();
        QCOMPARE(m_pages->ActivePageIndex(), afterForward);
    }

    // ---- child windows ----

    void firstChildWindowIsMaximisedShowingOnlyThePage() {
        makePages(true);
        QVERIFY(openPages({"a"}));
        TkrMDIForm *form = m_pages->childFormAt(0);
        QCOMPARE(form->placementState, PlacementState::Maximized);
        QWidget *viewport = m_pages->mdiArea()->viewport();
        // The page covers the client area; caption and borders lie outside it.
        const QRect page(form->widget()->mapTo(viewport, QPoint(0, 0)), form->widget()->size());
        QTRY_COMPARE(page, viewport->rect());
        QVERIFY(form->y() < 0);
        // It follows the area's size.
        m_pages->resize(700, 500);
        QTRY_COMPARE(QRect(form->widget()->mapTo(viewport, QPoint(0, 0)), form->widget()->size()), viewport->rect());
    }

    // A page opened in the background is hidden from its first document on, and shown once
    // its tab is chosen.
    void backgroundPagesAreHiddenUntilShown() {
        makePages(false, Engine::Real);
        m_pages->OpenPage(m_server.url(QStringLiteral("/a")).toString(), true, LoadKind::Navigate, false);
        m_pages->OpenPage(m_server.url(QStringLiteral("/b")).toString(), false, LoadKind::Navigate, false);
        QTRY_VERIFY_WITH_TIMEOUT(!m_pages->IsLoading(), 60000);
        QCOMPARE(m_pages->ActivePageIndex(), 0);
        QCOMPARE(visibilityOf(0), QStringLiteral("visible"));
        QCOMPARE(visibilityOf(1), QStringLiteral("hidden"));
        m_pages->SetActivePage(1);
        QTRY_COMPARE(visibilityOf(1), QStringLiteral("visible"));
        QTRY_COMPARE(visibilityOf(0), QStringLiteral("hidden"));
    }

    // Pages of child windows hidden behind others are hidden from the engine too (it neither lays
    // them out nor paints them); a window that comes forward, or is no longer covered, shows again.
    void coveredChildWindowsHideTheirPages() {
        makePages(true, Engine::Real);
        QVERIFY(openPages({"a", "b", "c"}));
        m_pages->SetActivePage(2);
        QTRY_COMPARE(visibilityOf(2), QStringLiteral("visible"));
        QTRY_COMPARE(visibilityOf(0), QStringLiteral("hidden"));
        QCOMPARE(visibilityOf(1), QStringLiteral("hidden"));
        m_pages->SetActivePage(0);
        QTRY_COMPARE(visibilityOf(0), QStringLiteral("visible"));
        QTRY_COMPARE(visibilityOf(2), QStringLiteral("hidden"));
        // Side by side nothing is covered.
        m_pages->ArrangeTiled(true);
        for (int i = 0; i < 3; ++i) QTRY_COMPARE(visibilityOf(i), QStringLiteral("visible"));
        // Closing the window in front uncovers the one behind it.
        m_pages->ArrangeMaximize(true);
        m_pages->SetActivePage(1);
        QTRY_COMPARE(visibilityOf(2), QStringLiteral("hidden"));
        m_pages->ClosePageAt(1, false);
        QCOMPARE(m_pages->PageCount(), 2);
        QTRY_COMPARE(visibilityOf(m_pages->ActivePageIndex()), QStringLiteral("visible"));
        QTRY_COMPARE(visibilityOf(1 - m_pages->ActivePageIndex()), QStringLiteral("hidden"));
    }

    // A minimised child window whose tab is chosen comes back in the state it had and shows its
    // page; a page opened meanwhile is not minimised.
    void minimisedWindowComesBackWhenItsTabIsChosen() {
        makePages(true, Engine::Real);
        QVERIFY(openPages({"a", "b"}));
        TkrMDIForm *form = m_pages->childFormAt(1);
        QCOMPARE(m_pages->ActivePageIndex(), 1);
        form->showMinimized();  // as its own minimise button does
        QTRY_COMPARE(form->placementState, PlacementState::Minimized);
        // The page in view becomes the active one.
        QTRY_COMPARE(m_pages->ActivePageIndex(), 0);
        QTRY_COMPARE(visibilityOf(0), QStringLiteral("visible"));
        m_pages->SetActivePage(1);
        QCOMPARE(form->placementState, PlacementState::Maximized);
        QVERIFY(!form->isMinimized());
        QTRY_COMPARE(visibilityOf(1), QStringLiteral("visible"));
        QTRY_COMPARE(QRect(form->widget()->mapTo(m_pages->mdiArea()->viewport(), QPoint(0, 0)), form->widget()->size()),
                     m_pages->mdiArea()->viewport()->rect());

        form->showMinimized();
        QTRY_COMPARE(form->placementState, PlacementState::Minimized);
        QVERIFY(openPages({"c"}));
        QCOMPARE(newest()->placementState, PlacementState::Maximized);
        QVERIFY(!newest()->isMinimized());
    }

    // New and reopened pages take the active page's state, also while the focus is outside the
    // child-window area (typing in the address bar).
    void newWindowsTakeTheActiveWindowsState() {
        makePages(true);
        QLineEdit outside(m_pages.get());
        outside.show();
        QVERIFY(openPages({"a"}));
        m_pages->ArrangeMaximize(false);
        QCOMPARE(m_pages->childFormAt(0)->placementState, PlacementState::Normal);
        outside.setFocus();
        QVERIFY(openPages({"b"}));
        QCOMPARE(newest()->placementState, PlacementState::Normal);
        m_pages->ClosePageAt(1, false);
        m_pages->ReopenLastClosed();
        QTRY_COMPARE(m_pages->PageCount(), 2);
        QCOMPARE(newest()->placementState, PlacementState::Normal);
        // The reopened page streams its history into the engine; the fake one completes it here.
        fakeEngineOf(m_pages->LatestCreated())->completeNavigation(m_server.url(QStringLiteral("/b")), QStringLiteral("b"));
        m_pages->SetActivePage(0);
        m_pages->ArrangeMaximize(false);
        outside.setFocus();
        QVERIFY(openPages({"c"}));
        QCOMPARE(newest()->placementState, PlacementState::Maximized);
    }

    void halfWindowDraggedByItsCaptionSnaps() {
        makePages(true);
        QVERIFY(openPages({"a"}));
        TkrMDIForm *form = m_pages->childFormAt(0);
        form->setPlacementState(PlacementState::LeftHalf);
        const QRect client = m_pages->mdiArea()->viewport()->rect();
        QCOMPARE(form->geometry(), QRect(0, 0, client.width() / 2, client.height()));
        const QPoint grip(form->width() / 2, form->frameMargins().top() / 2);
        sendMouse(form, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, grip);  // over the caption: a move begins
        sendMouse(form, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, grip);
        sendMouse(form, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, grip + QPoint(150, 5));
        sendMouse(form, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, grip + QPoint(300, 10));
        QTRY_VERIFY(form->x() > 0);
        sendMouse(form, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, grip);
        QCOMPARE(form->placementState, PlacementState::RightHalf);
        QCOMPARE(form->geometry(), QRect(client.width() / 2, 0, client.width() / 2, client.height()));
    }

    void arrangementCommands() {
        makePages(true);
        QVERIFY(openPages({"a", "b", "c"}));
        m_pages->SetActivePage(1);
        m_pages->childFormAt(1)->setPlacementState(PlacementState::TopHalf);  // odd index in the top half
        m_pages->ArrangeHalves(false);
        QCOMPARE(m_pages->childFormAt(0)->placementState, PlacementState::BottomHalf);
        QCOMPARE(m_pages->childFormAt(1)->placementState, PlacementState::TopHalf);
        QCOMPARE(m_pages->childFormAt(2)->placementState, PlacementState::BottomHalf);
        // Maximise toggles the active window; the others keep their state.
        m_pages->ArrangeMaximize(false);
        QCOMPARE(m_pages->childFormAt(1)->placementState, PlacementState::Maximized);
        QCOMPARE(m_pages->childFormAt(0)->placementState, PlacementState::BottomHalf);
        m_pages->ArrangeMaximize(true);
        for (int i = 0; i < 3; ++i) QCOMPARE(m_pages->childFormAt(i)->placementState, PlacementState::Normal);
        // Tiling sets state 0 and keeps the tiled bounds as the normal ones.
        m_pages->ArrangeTiled(true);
        const int width = m_pages->mdiArea()->viewport()->width() / 3;
        for (int i = 0; i < 3; ++i) {
            TkrMDIForm *form = m_pages->childFormAt(i);
            QCOMPARE(form->placementState, PlacementState::Normal);
            QCOMPARE(form->x(), i * width);
            QCOMPARE(form->normalBounds, form->geometry());
        }
        m_pages->ArrangeCascade();
        QCOMPARE(m_pages->childFormAt(2)->placementState, PlacementState::Normal);
        QCOMPARE(m_pages->childFormAt(2)->normalBounds, m_pages->childFormAt(2)->geometry());
        // Normal bounds come back after a maximise and restore.
        const QRect bounds = m_pages->childFormAt(1)->geometry();
        m_pages->childFormAt(1)->setPlacementState(PlacementState::Maximized);
        m_pages->childFormAt(1)->setPlacementState(PlacementState::Normal);
        QCOMPARE(m_pages->childFormAt(1)->geometry(), bounds);
    }

    // A window that was maximised and is normal again moves by its caption at its own size (it
    // kept the maximised size as its smallest one for mouse moves), and after another maximise
    // and restore it comes back where it was moved to.
    void restoredWindowMovesByItsCaptionAtItsOwnSize() {
        makePages(true);
        QVERIFY(openPages({"a"}));
        TkrMDIForm *form = m_pages->childFormAt(0);
        QCOMPARE(form->placementState, PlacementState::Maximized);
        m_pages->ArrangeMaximize(false);
        QCOMPARE(form->placementState, PlacementState::Normal);
        form->setGeometry(20, 20, 300, 200);
        const QPoint grip(form->width() / 2, form->frameMargins().top() / 2);
        sendMouse(form, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, grip);
        sendMouse(form, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, grip);
        sendMouse(form, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, grip + QPoint(100, 70));
        sendMouse(form, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, grip);
        QCOMPARE(form->geometry(), QRect(120, 90, 300, 200));
        QCOMPARE(form->placementState, PlacementState::Normal);
        m_pages->ArrangeMaximize(false);
        QCOMPARE(form->placementState, PlacementState::Maximized);
        m_pages->ArrangeMaximize(false);
        QCOMPARE(form->geometry(), QRect(120, 90, 300, 200));
    }

    // Windows that were maximised from the start, made normal, take a place of their own inside
    // the area with their captions showing, one beside the other rather than all on one spot.
    void windowsMaximisedFromTheStartGetANormalPlace() {
        makePages(true);
        QVERIFY(openPages({"a", "b"}));
        QCOMPARE(m_pages->childFormAt(0)->placementState, PlacementState::Maximized);
        m_pages->ArrangeMaximize(true);
        const QRect client = m_pages->mdiArea()->viewport()->rect();
        for (int i = 0; i < 2; ++i) {
            TkrMDIForm *form = m_pages->childFormAt(i);
            QCOMPARE(form->placementState, PlacementState::Normal);
            QVERIFY2(client.contains(form->geometry()), qPrintable(QString::number(i)));
            QVERIFY(form->width() < client.width() || form->height() < client.height());
        }
        QVERIFY(m_pages->childFormAt(0)->geometry() != m_pages->childFormAt(1)->geometry());
    }

    void scriptedPlacementIsClampedAndHighlighted() {
        makePages(true);
        QVERIFY(openPages({"a"}));
        TkrMDIForm *form = m_pages->childFormAt(0);
        const QRect client = m_pages->mdiArea()->viewport()->rect();
        form->scriptMoveTo(-20, 100000);
        QCOMPARE(form->placementState, PlacementState::Normal);
        QVERIFY(form->highlight);
        QCOMPARE(form->pos(), QPoint(0, client.height() - 50));
        form->scriptResizeTo(300, 200);
        QCOMPARE(form->widget()->size(), QSize(302, 202));
        form->scriptMoveBy(40, -100000);
        QCOMPARE(form->pos(), QPoint(40, 0));
        // The red frame is drawn on the window's border.
        const QImage image = form->grab().toImage();
        QCOMPARE(image.pixelColor(form->width() / 2, form->height() - 1), QColor(Qt::red));
    }

    // A press anywhere in a child window behind brings it to the front and makes its page the
    // active one, by the window's activation notice.
    void pressInAChildWindowActivatesIt() {
        makePages(true, Engine::Real);
        QVERIFY(openPages({"a", "b", "c"}));
        m_pages->ArrangeTiled(true);
        m_pages->SetActivePage(2);
        QWidget *view = m_pages->viewAt(0);
        QVERIFY(view);
        QWidget *target = view->focusProxy() ? view->focusProxy() : view;
        QTRY_VERIFY(target->isVisible());
        sendMouse(target, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(20, 20));
        sendMouse(target, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(20, 20));
        QCOMPARE(m_pages->mdiArea()->activeSubWindow(), m_pages->childFormAt(0));
        QTRY_COMPARE(m_pages->ActivePageIndex(), 0);
        QCOMPARE(strip()->currentIndex(), 0);
        // A notice that arrives when another window is already active again is not honoured.
        m_pages->mdiArea()->setActiveSubWindow(m_pages->childFormAt(1));
        m_pages->mdiArea()->setActiveSubWindow(m_pages->childFormAt(2));
        QTRY_COMPARE(m_pages->ActivePageIndex(), 2);
        QVERIFY(holdsFor([&] { return m_pages->ActivePageIndex() == 2; }, 50));
    }

    // A new caption font changes the frame; a maximised window covers the area again.
    void maximisedWindowFollowsAFontChange() {
        makePages(true);
        QVERIFY(openPages({"a"}));
        TkrMDIForm *form = m_pages->childFormAt(0);
        QWidget *viewport = m_pages->mdiArea()->viewport();
        const auto pageRect = [&] { return QRect(form->widget()->mapTo(viewport, QPoint(0, 0)), form->widget()->size()); };
        QTRY_COMPARE(pageRect(), viewport->rect());
        const int captionBefore = form->frameMargins().top();
        QFont font = form->font();
        font.setPointSize(font.pointSize() * 3);
        form->setFont(font);
        QTRY_COMPARE(pageRect(), viewport->rect());
        QVERIFY(form->frameMargins().top() >= captionBefore);
        // The posted refresh re-applies the placement of a half window too, but not a normal one.
        form->setPlacementState(PlacementState::LeftHalf);
        form->setGeometry(5, 5, 100, 100);
        form->PostPlacementRefresh();
        QTRY_COMPARE(form->geometry(), QRect(0, 0, viewport->width() / 2, viewport->height()));
        form->setPlacementState(PlacementState::Normal);
        form->setGeometry(5, 5, 100, 100);
        form->PostPlacementRefresh();
        QVERIFY(holdsFor([&] { return form->geometry() == QRect(5, 5, 100, 100); }, 20));
    }

    // The page's own scripts move and size its child window, clamped into the area.
    void pageScriptsMoveAndSizeTheirChildWindow() {
        makePages(true, Engine::Real);
        QVERIFY(openPages({"a", "b"}));
        m_pages->SetActivePage(0);
        TkrMDIForm *form = m_pages->childFormAt(0);
        QCOMPARE(form->placementState, PlacementState::Maximized);
        const QRect client = m_pages->mdiArea()->viewport()->rect();
        TkrWebBrowser *page = m_pages->BrowserAt(0);
        pageScript(*page, QStringLiteral("window.moveTo(-5, 40); true"));
        QTRY_COMPARE_WITH_TIMEOUT(form->pos(), QPoint(0, 40), 20000);
        QCOMPARE(form->placementState, PlacementState::Normal);
        QVERIFY(form->highlight);
        pageScript(*page, QStringLiteral("window.resizeTo(300, 200); true"));
        QTRY_COMPARE_WITH_TIMEOUT(form->widget()->size(), QSize(302, 202), 20000);
        pageScript(*page, QStringLiteral("window.moveBy(30, 10); window.resizeBy(10.7, -20); true"));
        QTRY_COMPARE_WITH_TIMEOUT(form->widget()->size(), QSize(312, 182), 20000);
        QCOMPARE(form->pos(), QPoint(30, 50));
        pageScript(*page, QStringLiteral("window.moveBy(100000, 100000); true"));
        QTRY_COMPARE_WITH_TIMEOUT(form->pos(), QPoint(client.width() - 50, client.height() - 50), 20000);
        // Another page's window stays where it was; a call the engine refuses moves nothing.
        QCOMPARE(m_pages->childFormAt(1)->placementState, PlacementState::Maximized);
        QCOMPARE(pageScript(*page, QStringLiteral("try { window.moveBy(5); 'moved' } catch (e) { 'refused' }")).toString(),
                 QStringLiteral("refused"));
        QVERIFY(holdsFor([&] { return form->pos() == QPoint(client.width() - 50, client.height() - 50); }, 200));
    }
};

ONDREL_TEST_MAIN(TabStripTest)
#include "tst_tab_strip.moc"
