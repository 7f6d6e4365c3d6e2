// Page dialogs on the real engine: they cover their page only, hand-overs open their pages
// while one is open, a looping page can be stopped, and the answers reach the page.

#include "support/MainWindowFixture.h"
#include "support/PageScripts.h"
#include "support/FakeRegistration.h"
#include "support/ScriptedQuestions.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include "app/MainWindow.h"
#include "host/EngineProfile.h"
#include "host/ZTWebBrowser.h"
#include "i18n/Messages.h"
#include "host/PageDialogs.h"
#include "pages/PageArea.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "desktop/BrowserRegistration.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QPointer>

#include <csignal>

using namespace ondrel;
using ondrel::test::CannedResponse;
using ondrel::test::ScriptedQuestions;
using ondrel::test::TestHttpServer;

namespace {

// A page that asks the same question a thousand times, then reports that it went on.
const QByteArray kLoopPage =
    "<title>loop</title><script>onload = function() { fetch('/asking').then(function() {"
    " for (var i = 1; i <= 1000; ++i) alert('round ' + i);"
    " document.title = 'done'; fetch('/finished'); }); };</script>";

}  // namespace

class PageDialogsTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RegistryHive> m_hive;
    std::unique_ptr<TkrSettings> m_settings;
    ScriptedQuestions m_questions{true};
    ondrel::test::FakeRegistration m_registration{true};

    std::unique_ptr<TFrmMain> makeWindow(const QString &commandLine) {
        return ondrel::test::StartMainWindow(
            *m_settings, m_questions, {.commandLine = commandLine, .beforeShow = [](TFrmMain &made) { made.resize(900, 700); }});
    }

    static PageDialogBox *openBox(const QWidget &window) { return window.findChild<PageDialogBox *>(); }

    static void click(PageDialogBox *box, const char *name) {
        auto *button = box->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY(button);
        button->click();
    }

    // The page was requested from the server and has finished: a page whose load never began
    // shows its address too, and is not busy either.
    bool pageLoaded(const TFrmMain &window, const QString &url) {
        if (!m_server.wasRequested(QUrl(url).path())) return false;
        for (int i = 0; i < window.pages().PageCount(); ++i)
            if (window.pages().pageUrl(i) == url && !window.pages().BrowserAt(i)->Busy()) return true;
        return false;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        m_server.setPage(QStringLiteral("/loop"), kLoopPage);
        m_server.setPage(QStringLiteral("/asking"), "");
        m_server.setPage(QStringLiteral("/finished"), "");
        m_server.setPage(QStringLiteral("/handed"), "<title>handed</title>");
        m_server.setPage(QStringLiteral("/answer"), "");
        m_server.setPage(QStringLiteral("/ask"),
                         "<script>onload = function() { var c = confirm('Sure?'); var p = prompt('Name?', 'def');"
                         " fetch('/answer?c=' + c + '&p=' + encodeURIComponent(p)); };</script>");
        // A page whose document may not wait for a request (its permissions policy forbids
        // synchronous ones): the engine's own dialog path is taken.
        CannedResponse strict{200, "text/html; charset=utf-8",
                              "<script>onload = function() { fetch('/asking').then(function() {"
                              " var c = confirm('Strict?'); fetch('/answer?strict=' + c); }); };</script>"};
        strict.headers.append(qMakePair(QByteArray("Permissions-Policy"), QByteArray("sync-xhr=()")));
        m_server.setResponse(QStringLiteral("/strict"), strict);
        // A page whose policy forbids every connection: its answers go out as an image.
        CannedResponse closed{200, "text/html; charset=utf-8",
                              "<title>closed</title><script>onload = function() { alert('Policy alert');"
                              " var c = confirm('Policy confirm?'); var p = prompt('Policy prompt?', 'def');"
                              " new Image().src = '/answer?closed=' + c + '&p=' + encodeURIComponent(p); };</script>"};
        closed.headers.append(qMakePair(QByteArray("Content-Security-Policy"),
                                        QByteArray("default-src 'self' 'unsafe-inline'; connect-src 'none'")));
        m_server.setResponse(QStringLiteral("/closed"), closed);
        // A page whose script asks its server ten times a second.
        m_server.setPage(QStringLiteral("/ticker"),
                         "<title>ticker</title><script>var n = 0;"
                         " setInterval(function() { fetch('/tick?' + (++n)); }, 100);</script>");
        m_server.setPage(QStringLiteral("/tick"), "");
        // A page with unsaved work: leaving it asks first.
        m_server.setPage(QStringLiteral("/unsaved"),
                         "<title>unsaved</title><body style='height:2000px'><script>"
                         "addEventListener('beforeunload', function(e) {"
                         " e.preventDefault(); e.returnValue = ''; });"
                         "addEventListener('mousedown', function() {"
                         " window.downs = (window.downs || 0) + 1; });</script>");
        m_server.setPage(QStringLiteral("/elsewhere"), "<title>elsewhere</title>");
    }

    void init() {
        m_server.clearLog();
        m_dir = std::make_unique<QTemporaryDir>();
        m_hive = std::make_unique<RegistryHive>(m_dir->filePath(QStringLiteral("registry.sqlite")));
        m_settings = std::make_unique<TkrSettings>(*m_hive);
        m_settings->SetMDIMode(false);
        m_settings->SetAskDefaultBrowserMode(2);
        m_settings = std::make_unique<TkrSettings>(*m_hive);
    }

    void cleanup() {
        m_settings.reset();
        m_hive.reset();
        m_dir.reset();
    }

    void alertLoopKeepsHandOversWorkingAndStopsInTwoClicks() {
        auto window = makeWindow(QStringLiteral("ondrel ") + m_server.url(QStringLiteral("/loop")).toString());
        QTRY_VERIFY_WITH_TIMEOUT(openBox(*window), 30000);
        PageDialogBox *first = openBox(*window);
        QCOMPARE(first->findChild<QLabel *>(QStringLiteral("pageDialogTitle"))->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(first->findChild<QLabel *>(QStringLiteral("pageDialogText"))->text(), QStringLiteral("round 1"));
        QVERIFY(!first->findChild<QCheckBox *>());  // the first question offers no stop
        QVERIFY(first->parentWidget() == window->pages().BrowserAt(0)->Engine()->widget());

        // A hand-over arrives from the event loop while the box is open: its page loads.
        const QString handed = m_server.url(QStringLiteral("/handed")).toString();
        QMetaObject::invokeMethod(
            window.get(), [&] { window->ReceiveCommandLine(("ondrel " + handed).toUtf8()); }, Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(pageLoaded(*window, handed), 30000);
        QVERIFY(openBox(*window) == first);  // still unanswered

        click(first, "pageDialogOk");
        QTRY_VERIFY_WITH_TIMEOUT(openBox(*window) && openBox(*window) != first, 20000);
        PageDialogBox *second = openBox(*window);
        QCOMPARE(second->findChild<QLabel *>(QStringLiteral("pageDialogText"))->text(), QStringLiteral("round 2"));
        auto *stop = second->findChild<QCheckBox *>(QStringLiteral("pageDialogStop"));
        QVERIFY(stop);
        stop->click();
        click(second, "pageDialogOk");
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/finished")), 30000);
        QVERIFY(!openBox(*window));
        QTRY_COMPARE_WITH_TIMEOUT(window->pages().BrowserAt(0)->LastTitle(), QStringLiteral("done"), 20000);
    }

    void javascriptAddressDoesNotDelayTheOthers() {
        const QString handed = m_server.url(QStringLiteral("/handed")).toString();
        auto window = makeWindow(QStringLiteral("ondrel javascript:alert('first') ") + handed);
        QTRY_VERIFY_WITH_TIMEOUT(pageLoaded(*window, handed), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(openBox(*window), 20000);  // the javascript: page asks meanwhile
        click(openBox(*window), "pageDialogOk");
        QTRY_VERIFY_WITH_TIMEOUT(!openBox(*window), 20000);
    }

    void answersReachThePage_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("expected");
        QTest::newRow("accepted") << "/ask" << true << "/answer?c=true&p=Ann";
        QTest::newRow("cancelled") << "/ask" << false << "/answer?c=false&p=null";
        QTest::newRow("engine path accepted") << "/strict" << true << "/answer?strict=true";
        QTest::newRow("engine path cancelled") << "/strict" << false << "/answer?strict=false";
    }
    void answersReachThePage() {
        QFETCH(QString, path);
        QFETCH(bool, accept);
        QFETCH(QString, expected);
        // The engine's own path waits in a local event loop: the answers come from a timer,
        // which runs inside it as well.
        QStringList asked;
        QTimer answerer;
        QPointer<PageDialogBox> answered;
        connect(&answerer, &QTimer::timeout, this, [&] {
            PageDialogBox *box = nullptr;
            for (QWidget *widget : QApplication::topLevelWidgets())
                if ((box = widget->findChild<PageDialogBox *>())) break;
            if (!box || box == answered) return;
            answered = box;
            asked << box->findChild<QLabel *>(QStringLiteral("pageDialogText"))->text();
            QVERIFY(box->findChild<QPushButton *>(QStringLiteral("pageDialogCancel")));
            if (auto *value = box->findChild<QLineEdit *>(QStringLiteral("pageDialogValue"))) {
                QCOMPARE(value->text(), QStringLiteral("def"));
                value->setText(QStringLiteral("Ann"));
            }
            click(box, accept ? "pageDialogOk" : "pageDialogCancel");
        });
        answerer.start(50);
        auto window = makeWindow(QStringLiteral("ondrel ") + m_server.url(path).toString());
        const auto answeredRequest = [&] {
            for (const auto &request : m_server.requests())
                if (request.target == expected) return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(answeredRequest(), 30000);
        const QStringList expectedAsked = path == QLatin1String("/ask")
                                              ? QStringList{QStringLiteral("Sure?"), QStringLiteral("Name?")}
                                              : QStringList{QStringLiteral("Strict?")};
        QCOMPARE(asked, expectedAsked);
    }

    // The page's policy forbids connections, and still its questions come in the program's box
    // over that page alone, while another page's script goes on asking its server.
    void strictPolicyPageAsksThroughTheProgram() {
        std::unique_ptr<TFrmMain> window;
        QElapsedTimer alertShown;
        int ticksAtAlert = -1, ticksWhileAsking = 0;
        QStringList asked;
        QPointer<PageDialogBox> answered;
        // Answers come from a timer: if the engine's own dialog held everything in a local
        // event loop, a timer would still run in it.
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            PageDialogBox *box = window ? openBox(*window) : nullptr;
            if (!box || box == answered) return;
            const QString text = box->findChild<QLabel *>(QStringLiteral("pageDialogText"))->text();
            const int ticks = m_server.requestCount(QStringLiteral("/tick"));
            if (text == u"Policy alert") {
                if (ticksAtAlert < 0) {
                    ticksAtAlert = ticks;
                    alertShown.start();
                }
                ticksWhileAsking = ticks - ticksAtAlert;
                if (ticksWhileAsking < 5 && alertShown.elapsed() < 10000) return;  // let the other page go on
            }
            answered = box;
            asked << text;
            if (auto *value = box->findChild<QLineEdit *>(QStringLiteral("pageDialogValue"))) {
                QCOMPARE(value->text(), QStringLiteral("def"));
                value->setText(QStringLiteral("Ann"));
            }
            click(box, "pageDialogOk");
        });
        driver.start(50);
        window = makeWindow(QStringLiteral("ondrel ") + m_server.url(QStringLiteral("/ticker")).toString() + QLatin1Char(' ') +
                            m_server.url(QStringLiteral("/closed")).toString());
        const auto answeredRequest = [&] {
            for (const auto &request : m_server.requests())
                if (request.target == QLatin1String("/answer?closed=true&p=Ann")) return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(answeredRequest(), 60000);
        QCOMPARE(asked, QStringList({QStringLiteral("Policy alert"), QStringLiteral("Policy confirm?"),
                                     QStringLiteral("Policy prompt?")}));
        QVERIFY2(ticksWhileAsking >= 5,
                 qPrintable(QStringLiteral("the other page asked %1 times in %2 ms while the question waited")
                                .arg(ticksWhileAsking)
                                .arg(alertShown.elapsed())));
    }

    // A page handed over while the box waits is in the window at once, with its address.
    bool handedPageIsOpen(const TFrmMain &window, const QString &url) {
        for (int i = 0; i < window.pages().PageCount(); ++i)
            if (window.pages().pageUrl(i) == url) return true;
        return false;
    }

    // The engine's own path (a page that may not make synchronous requests) waits in a local
    // loop, so this test acts from a timer inside it. The window goes on: a page handed over
    // meanwhile is taken and shown in its tab at once. The engine runs none of its own work
    // until the box is answered, so the page's request goes out after the answer; then it loads.
    void handOverWhileTheEngineWaits() {
        const QString handed = m_server.url(QStringLiteral("/handed")).toString();
        TFrmMain *current = nullptr;
        QPointer<PageDialogBox> box;
        bool takenWhileOpen = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            if (!current || !openBox(*current)) return;
            box = openBox(*current);
            TkrWebBrowser *asking = current->pages().ActivePageBrowser();
            current->ReceiveCommandLine(("ondrel " + handed).toUtf8());
            // The page that asks stays in front: the new one cannot load before the answer.
            takenWhileOpen =
                handedPageIsOpen(*current, handed) && openBox(*current) == box && current->pages().ActivePageBrowser() == asking;
            driver.stop();
            click(box, "pageDialogOk");
        });
        driver.start(50);
        auto window = makeWindow(QStringLiteral("ondrel ") + m_server.url(QStringLiteral("/strict")).toString());
        current = window.get();
        QTRY_VERIFY_WITH_TIMEOUT(!driver.isActive(), 60000);
        QVERIFY(takenWhileOpen);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/answer?strict=true")), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(pageLoaded(*window, handed), 30000);
        QCOMPARE(window->pages().PageCount(), 2);
    }

    // Leaving a page with unsaved work asks over that page; a page handed over by a second
    // start meanwhile is taken at once and loads after the answer, which decides whether the
    // page is left.
    void handOverDuringTheLeaveQuestion_data() {
        QTest::addColumn<bool>("leave");
        QTest::newRow("leave") << true;
        QTest::newRow("stay") << false;
    }
    void handOverDuringTheLeaveQuestion() {
        QFETCH(bool, leave);
        const QString unsaved = m_server.url(QStringLiteral("/unsaved")).toString();
        const QString handed = m_server.url(QStringLiteral("/handed")).toString();
        auto window = makeWindow(QStringLiteral("ondrel ") + unsaved);
        QTRY_VERIFY_WITH_TIMEOUT(pageLoaded(*window, unsaved), 30000);
        TkrWebBrowser *page = window->pages().BrowserAt(0);
        // The engine asks only on pages the person has used. A fresh page drops clicks until it
        // has painted: click until one arrives.
        QWidget *view = page->Engine()->widget();
        QWidget *surface = view->focusProxy() ? view->focusProxy() : view;
        QTRY_VERIFY(surface->isVisible());
        QVERIFY(ondrel::test::retryUntil(
            [&] { QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(50, 50)); },
            [&] { return ondrel::test::pageScript(page, QStringLiteral("window.downs")).toInt() > 0; }, 200));

        QPointer<PageDialogBox> box;
        QString asked;
        bool takenWhileOpen = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            if (!openBox(*window)) return;
            box = openBox(*window);
            asked = box->findChild<QLabel *>(QStringLiteral("pageDialogText"))->text();
            window->ReceiveCommandLine(("ondrel " + handed).toUtf8());
            takenWhileOpen =
                handedPageIsOpen(*window, handed) && openBox(*window) == box && window->pages().ActivePageBrowser() == page;
            driver.stop();
            click(box, leave ? "pageDialogOk" : "pageDialogCancel");
        });
        driver.start(50);
        page->Navigate(m_server.url(QStringLiteral("/elsewhere")).toString());
        QTRY_VERIFY2_WITH_TIMEOUT(!driver.isActive(),
                                  qPrintable(QStringLiteral("asked \"%1\", handed page %2, title %3")
                                                 .arg(asked)
                                                 .arg(handedPageIsOpen(*window, handed))
                                                 .arg(page->LastTitle())),
                                  60000);
        QCOMPARE(asked, Msg("CKR_PageDialogLeave"));
        QVERIFY(takenWhileOpen);
        QTRY_VERIFY_WITH_TIMEOUT(pageLoaded(*window, handed), 30000);
        if (leave) {
            QTRY_COMPARE_WITH_TIMEOUT(page->LastTitle(), QStringLiteral("elsewhere"), 30000);
        } else {
            QVERIFY(ondrel::test::holdsFor([&] { return page->LastTitle() == QLatin1String("unsaved"); }, 1000));
            QVERIFY(!m_server.wasRequested(QStringLiteral("/elsewhere")));
        }
    }

    void closingAPageWhileItsBoxWaits() {
        // The engine's own path waits in a local loop; closing the page in it ends the wait safely.
        QTimer closer;
        TFrmMain *current = nullptr;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (!current || !openBox(*current) || current->pages().PageCount() != 2) return;
            current->pages().ClosePageAt(0, false);
        });
        closer.start(50);
        auto window = makeWindow(QStringLiteral("ondrel ") + m_server.url(QStringLiteral("/strict")).toString() +
                                 QLatin1Char(' ') + m_server.url(QStringLiteral("/handed")).toString());
        current = window.get();
        QTRY_COMPARE_WITH_TIMEOUT(window->pages().PageCount(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!openBox(*window), 20000);
        closer.stop();
        QTRY_VERIFY_WITH_TIMEOUT(pageLoaded(*window, m_server.url(QStringLiteral("/handed")).toString()), 30000);
        // A closed page's question counts as refused, never as accepted.
        for (const auto &request : m_server.requests()) QVERIFY(request.target != QLatin1String("/answer?strict=true"));
    }

    // The real program with a page that asks; a real second start hands an address over and
    // ends at once. On the program's route the handed page loads while the box is open; on the
    // engine's own path it waits for the answer. Either way the question is still open, and
    // SIGTERM closes the program in order.
    void realHandOverWhileAPageAsks_data() {
        QTest::addColumn<QString>("asking");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("loadsMeanwhile");
        QTest::newRow("program's route") << QStringLiteral("/loop") << QStringLiteral("/finished") << true;
        QTest::newRow("engine's own path") << QStringLiteral("/strict") << QStringLiteral("/answer?strict=true") << false;
    }
    void realHandOverWhileAPageAsks() {
        QFETCH(QString, asking);
        QFETCH(QString, answer);
        QFETCH(bool, loadsMeanwhile);
        RegistryHive hive(RegistryHive::defaultPath());
        {
            TkrSettings settings(hive);
            settings.SetAskDefaultBrowserMode(2);
            settings.SetStartUpMode(1);
            settings.SaveCached();
        }
        hive.deleteKey(QStringLiteral("software\\Ondrel\\SafeRecovery"));
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(QStringLiteral(ONDREL_BINARY), {m_server.url(asking).toString()});
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/asking")), 60000);
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QStringLiteral(ONDREL_BINARY), {m_server.url(QStringLiteral("/handed")).toString()});
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 60000);
        QCOMPARE(second.exitCode(), 0);
        if (loadsMeanwhile) QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/handed")), 60000);
        QVERIFY(!m_server.wasRequested(answer));  // the question still waits
        QCOMPARE(first.state(), QProcess::Running);
        ::kill(pid_t(first.processId()), SIGTERM);
        QTRY_COMPARE_WITH_TIMEOUT(first.state(), QProcess::NotRunning, 30000);
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    }
};

int main(int argc, char **argv) {
    ondrel::test::TestEnvironment environment;
    EngineProfile::RegisterSchemes();  // as the program's entry does
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    PageDialogsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_page_dialogs.moc"
