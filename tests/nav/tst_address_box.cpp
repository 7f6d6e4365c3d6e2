// The address bar on real pages: the conversion of typed text, Enter and the typed list, the
// page rules for an entered address, the Go button, keys, icons, drops and the suggestions
// from the history.

#include "dialogs/Questions.h"
#include "history/HistoryStore.h"
#include "host/ZTWebBrowser.h"
#include "nav/AddressBox.h"
#include "nav/ConnectionState.h"
#include "nav/UrlFunctions.h"
#include "support/PageAreaHarness.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/Waits.h"

#include <QAction>
#include <QAbstractItemView>
#include <QImage>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>

using namespace ondrel;

// Each test gets fresh objects: init builds a new harness, its settings, a history store, a page
// area and the address box, and cleanup tears them down. The server and its pages /a, /b and /c
// are set up once in initTestCase and shared by every test.
class AddressBoxTest : public QObject {
    Q_OBJECT

    test::TestHttpServer m_server;
    // Optional so that init can emplace a new harness for each test and cleanup can reset it.
    // Resetting it drops the window and the widgets in it.
    std::optional<test::PageAreaHarness> m_area;
    // Points into the harness and is valid only between init and cleanup of one test.
    TkrSettings *m_settings = nullptr;
    // Owned by the test, not by the box. The box gets only the raw pointer through SetHistory, so
    // this store must stay alive while the box can still use it.
    std::unique_ptr<HistoryStore> m_history;
    PageArea *m_pages = nullptr;
    // Created with new and handed to the harness layout in init. It is never deleted here.
    TkrURLBox *m_box = nullptr;

    // Builds an absolute address on the test server from a path. For example, url("/a") is the
    // address the page with title "page a" is served from.
    QString url(const char *path) const { return m_server.url(QLatin1String(path)).toString(); }
    // Callers wrap this in QVERIFY, so a harness that never settles fails the test at that step.
    bool waitIdle() { return m_area->waitIdle(); }
    // Focuses the box, clears the line edit and then types key by key. Each keystroke runs through
    // the box's own handlers, such as suggestions and inline completion, instead of the whole text
    // being set at once.
    void type(const QString &text) {
        m_box->setFocus();
        m_box->lineEdit()->clear();
        QTest::keyClicks(m_box->lineEdit(), text);
    }

private Q_SLOTS:
    // The server listens once for all tests. A failure here stops the whole run.
    void initTestCase() {
        QVERIFY(m_server.listen());
        // For "b" the path is "/b" and the body is "<title>page b</title>". The drag test later
        // expects the title "page a" next to url("/a").
        for (const char *name : {"a", "b", "c"})
            m_server.setPage(QLatin1Char('/') + QLatin1String(name), QByteArray("<title>page ") + name + "</title>");
    }

    void init() {
        m_area.emplace();
        m_settings = &m_area->settings();
        // The search template's placeholder receives the typed words. The addressToUrl rows show
        // the effect: " tomato soup " becomes "find?q=tomato+soup".
        m_settings->SetSearchEngine(QStringLiteral("http://search.test/find?q=[%UTF8URL%]"));
        // Bit 16 is cleared so that entered addresses stay in the current page. The tests that
        // need new pages set the bit themselves.
        m_settings->SetOpenNewTab(m_settings->OpenNewTab() & ~16);
        // The history file lies in the harness's own folder, so every test starts with a store of
        // its own.
        m_history = std::make_unique<HistoryStore>(m_area->filePath(QStringLiteral("history.sqlite")));
        m_pages = &m_area->make();
        m_box = new TkrURLBox(*m_settings, *m_pages);
        // An empty runDrag means no real drag loop can start. The drag tests assign a callback
        // that captures the mime data instead.
        m_box->runDrag = {};
        // Index 0 puts the box above everything else in the harness layout.
        m_area->layout().insertWidget(0, m_box);
        m_area->show();
        // The history is attached last, once the box is shown.
        // wordsTypedBeforeTheHistoryIsReadAreSuggestedOnceItIs detaches it and attaches it again
        // to check what a late attachment does.
        m_box->SetHistory(m_history.get());
    }

    void cleanup() {
        m_area->close();  // the box lets go of the history first
        // The store is destroyed while the harness, whose folder holds its file, still exists. The
        // harness goes only on the next line.
        m_history.reset();
        m_area.reset();
    }

    // Modifier flags go in as int and are turned back into Qt::KeyboardModifiers on use. Ctrl adds
    // www and .com, Ctrl+Shift gives .org, Shift gives .net, and Alt forces a search. Addresses
    // with a port or a dot come back as typed.
    void addressToUrl_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Ctrl: .com") << "example" << int(Qt::ControlModifier) << "http://www.example.com";
        QTest::newRow("Ctrl+Shift: .org") << "example" << int(Qt::ControlModifier | Qt::ShiftModifier)
                                          << "http://www.example.org";
        QTest::newRow("Shift: .net") << "example" << int(Qt::ShiftModifier) << "http://www.example.net";
        QTest::newRow("Alt: engine search") << "example" << int(Qt::AltModifier) << "http://search.test/find?q=example";
        QTest::newRow("two words: search") << " tomato soup " << 0 << "http://search.test/find?q=tomato+soup";
        // The search term is UTF-8 percent-encoded: "ä" is the two bytes C3 A4, so "käse" becomes
        // k%C3%A4se.
        QTest::newRow("utf-8 word") << "k\u00e4se" << 0 << "http://search.test/find?q=k%C3%A4se";
        QTest::newRow("host with port as typed") << "localhost:8080" << 0 << "localhost:8080";
        QTest::newRow("dotted host as typed") << "example.org" << 0 << "example.org";
        // Text made only of spaces is trimmed to nothing. The result is the search template with
        // an empty query, not an empty string.
        QTest::newRow("empty: search page") << "  " << 0 << "http://search.test/find?q=";
    }
    void addressToUrl() {
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        // AddressToURL is static and reads only the settings passed to it. No page or box state is
        // involved.
        QCOMPARE(TkrURLBox::AddressToURL(text, Qt::KeyboardModifiers(modifiers), *m_settings), expected);
    }

    // Follows Ctrl+Enter the whole way: the typed word is expanded, the page navigates, the
    // expanded address goes to the top of the box list, and it is recorded in the settings' typed
    // list.
    void ctrlEnterCompletesDotCom() {
        // With this template the word "b" expands to exactly url("/b"), so the test needs no
        // outside host.
        m_settings->SetDomain_Ctrl(url("/") + QStringLiteral("%s"));  // the word as a path here
        m_pages->OpenPage(url("/a"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        type(QStringLiteral("b"));
        QTest::keyClick(m_box->lineEdit(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(waitIdle());
        // Navigation runs asynchronously, so the comparison is retried for up to 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->pageUrl(0), url("/b"), 20000);
        // Both the combo list and TypedURLs hold the expanded address, not the word "b" that was
        // typed.
        QCOMPARE(m_box->itemText(0), url("/b"));
        QCOMPARE(m_settings->TypedURLs().value(0), url("/b"));
    }

    void keysSentToTheBoxItself() {
        // On a real display the box has the focus and gets the keys; its line edit gets them
        // from the box, past every event filter.
        m_settings->SetDomain_Ctrl(url("/") + QStringLiteral("%s"));
        // Recorded now so that typing "cherry" later has a history match to suggest.
        m_history->RecordVisit(url("/c"), QStringLiteral("Cherry page"));
        m_pages->OpenPage(url("/a"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        m_box->setFocus();
        m_box->setEditText(url("/b"));
        // Keypad Enter, sent to the box itself, opens the text just as Return does.
        QTest::keyClick(m_box, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->pageUrl(0), url("/b"), 20000);
        QVERIFY(waitIdle());
        m_box->setEditText(QStringLiteral("a"));
        // Ctrl+Return on "a" goes through the same Domain_Ctrl template and lands on url("/a").
        QTest::keyClick(m_box, Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->pageUrl(0), url("/a"), 20000);
        QVERIFY(waitIdle());
        // Down walks the suggestions, Escape gives the typed text back.
        m_box->setFocus();
        m_box->lineEdit()->clear();
        // The keys go to the box, not its line edit, to check that suggestion lookup still runs
        // when the box forwards the keys.
        QTest::keyClicks(m_box, QStringLiteral("cherry"));
        QVERIFY(m_box->suggestionList()->isVisible());
        QTest::keyClick(m_box, Qt::Key_Down);
        // The first Down puts the first suggestion's full address in place of the typed word.
        QCOMPARE(m_box->currentText(), url("/c"));
        QTest::keyClick(m_box, Qt::Key_Escape);
        QCOMPARE(m_box->currentText(), QStringLiteral("cherry"));
        QVERIFY(!m_box->suggestionList()->isVisible());
    }

    // On a locked page, Enter leaves the page at /a. The address opens in a new page at index 1,
    // and that page becomes active.
    void enteredAddressOnALockedPageOpensANewPage() {
        m_pages->OpenPage(url("/a"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        m_pages->SetPageLocked(m_pages->ActivePageBrowser(), true);
        type(url("/b"));
        QTest::keyClick(m_box->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 2, 20000);
        QVERIFY(waitIdle());
        QCOMPARE(m_pages->pageUrl(0), url("/a"));
        QCOMPARE(m_pages->pageUrl(1), url("/b"));
        QCOMPARE(m_pages->ActivePageIndex(), 1);
    }

    // Neither Enter nor OpenAddress may create a page or load anything. Both the page count and
    // the server's request log must show nothing for either address.
    void anAddressEnteredWithNoPageOpenDoesNothing() {
        QCOMPARE(m_pages->PageCount(), 0);
        type(url("/typed-without-page"));
        QTest::keyClick(m_box->lineEdit(), Qt::Key_Return);
        m_box->OpenAddress(url("/opened-without-page"));
        QVERIFY(ondrel::test::holdsFor([this] { return m_pages->PageCount() == 0; }, 300));
        QVERIFY(!m_server.wasRequested(QStringLiteral("/typed-without-page")));
        QVERIFY(!m_server.wasRequested(QStringLiteral("/opened-without-page")));
    }

    // Bit 16 normally sends entered addresses to a new page, but an idle blank page takes the
    // address itself. Once /c is loaded, the next address opens a second page.
    void idleBlankPageTakesTheAddressEvenForNewPages() {
        m_settings->SetOpenNewTab(m_settings->OpenNewTab() | 16);
        m_pages->OpenPage(QStringLiteral("about:blank"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        // OpenAddress decides by IsBlankPage, so the test waits until the page reports blank
        // before entering the address.
        QTRY_VERIFY_WITH_TIMEOUT(m_pages->IsBlankPage(m_pages->ActivePageBrowser()), 20000);
        m_box->OpenAddress(url("/c"));
        QVERIFY(waitIdle());
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->pageUrl(0), url("/c"), 20000);
        QCOMPARE(m_pages->PageCount(), 1);
        // A loaded page with that setting sends the address to a new page.
        m_box->OpenAddress(url("/a"));
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 2, 20000);
        QVERIFY(waitIdle());
    }

    // Thirty-two additions leave thirty entries in both the combo and TypedURLs. Adding site10
    // again moves it to index 0 and keeps a single copy, so the count stays thirty.
    void typedListMovesToTopAndKeepsThirty() {
        for (int i = 0; i < 32; ++i) m_box->AddToHistory(QStringLiteral("http://site%1.test/").arg(i));
        QCOMPARE(m_box->count(), 30);
        QCOMPARE(m_settings->TypedURLs().size(), 30);
        m_box->AddToHistory(QStringLiteral("http://site10.test/"));
        QCOMPARE(m_box->itemText(0), QStringLiteral("http://site10.test/"));
        QCOMPARE(m_box->count(), 30);
        QCOMPARE(m_box->findText(QStringLiteral("http://site10.test/")), 0);
        QCOMPARE(m_settings->TypedURLs().first(), QStringLiteral("http://site10.test/"));
        QCOMPARE(m_settings->TypedURLs().count(QStringLiteral("http://site10.test/")), 1);
    }

    // Go with empty text does nothing. Otherwise the action's tooltip is "Goto: " followed by the
    // text, and triggering it navigates the current page.
    void goButtonAndItsHint() {
        m_pages->OpenPage(url("/a"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        m_box->setEditText(QString());
        m_box->goAction()->trigger();  // empty: nothing
        QCOMPARE(m_pages->pageUrl(0), url("/a"));
        m_box->setEditText(url("/b"));
        QCOMPARE(m_box->goAction()->toolTip(), QStringLiteral("Goto: ") + url("/b"));
        m_box->goAction()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->pageUrl(0), url("/b"), 20000);
        QVERIFY(waitIdle());
        QVERIFY(m_settings->TypedURLs().isEmpty());  // Go does not record the address
    }

    // The focus action carries F6 and Alt+D, in that order. Triggering it focuses the box and
    // selects its whole text.
    void focusCommandSelectsTheText() {
        m_box->setEditText(QStringLiteral("http://shown.test/"));
        QCOMPARE(m_box->focusAction()->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::Key_F6), QKeySequence(Qt::ALT | Qt::Key_D)}));
        m_box->focusAction()->trigger();
        QVERIFY(m_box->hasFocus());
        QCOMPARE(m_box->lineEdit()->selectedText(), QStringLiteral("http://shown.test/"));
    }

    // Ctrl+A selects all, Up is ignored while the list is closed, and Down opens the list. A
    // double click selects all of "some text", both words, rather than a single word.
    void keysInsideTheBox() {
        // One entry in the typed list, so Down has something to open.
        m_box->AddToHistory(QStringLiteral("http://one.test/"));
        m_box->setFocus();
        m_box->setEditText(QStringLiteral("some text"));
        QTest::keyClick(m_box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m_box->lineEdit()->selectedText(), QStringLiteral("some text"));
        QTest::keyClick(m_box->lineEdit(), Qt::Key_Up);  // ignored with the list closed
        QCOMPARE(m_box->currentText(), QStringLiteral("some text"));
        QTest::keyClick(m_box->lineEdit(), Qt::Key_Down);  // opens the list
        QTRY_VERIFY(m_box->view()->isVisible());
        m_box->hidePopup();
        m_box->lineEdit()->deselect();
        QTest::mouseDClick(m_box->lineEdit(), Qt::LeftButton);
        QCOMPARE(m_box->lineEdit()->selectedText(), QStringLiteral("some text"));
    }

    void translationAddress_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("page") << "http://a.test/x"
                              << "http://tr.test/?u=http://a.test/x&l=%S";
        // About:Blank in mixed case still counts as blank and gives the service with both slots
        // empty.
        QTest::newRow("blank: the service itself") << "About:Blank"
                                                   << "http://tr.test/?u=&l=";
        QTest::newRow("cancelled navigation: the failed address")
            << "res://ieframe.dll/CANCL.HTM#http://failed.test/"
            << "http://tr.test/?u=http://failed.test/&l=http://failed.test/";
        QTest::newRow("no text") << ""
                                 << "";
    }
    void translationAddress() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString service = QStringLiteral("http://tr.test/?u=%s&l=%S");
        if (expected.contains(QLatin1String("%S")))  // an ordinary page goes through the URL template
            expected = ExpandURLTemplate(service, text);
        QCOMPARE(TkrURLBox::TranslationAddress(text, service), expected);
        // With an empty service template, every row yields an empty result.
        QVERIFY(TkrURLBox::TranslationAddress(text, QString()).isEmpty());
    }

    // The menu is built from the saved entries when it is about to show. A "-" entry becomes a
    // separator, and the entries end with a separator and Customize, which stays disabled until a
    // customizer is set.
    void translationMenuOpensTheServiceForThePage() {
        m_settings->SaveTranslationEntries({{QStringLiteral("To test"), url("/c") + QStringLiteral("?u=%s")},
                                            {QStringLiteral("-"), QStringLiteral("-")},
                                            {QStringLiteral("Other"), url("/b") + QStringLiteral("?u=%s")}});
        m_pages->OpenPage(url("/a"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        // The box text is emptied, so the query that starts with url("/c")?u= is built while the
        // box holds no text.
        m_box->setEditText(QString());
        // Emitting aboutToShow directly builds the entries without popping the menu up.
        Q_EMIT m_box->translationMenu()->aboutToShow();
        // The services, a separator for the "-" row, then a separator and the customize entry.
        const QList<QAction *> entries = m_box->translationMenu()->actions();
        QCOMPARE(entries.size(), 5);
        QCOMPARE(entries.at(0)->text(), QStringLiteral("To test"));
        QVERIFY(entries.at(1)->isSeparator());
        QCOMPARE(entries.at(2)->text(), QStringLiteral("Other"));
        QVERIFY(entries.at(3)->isSeparator());
        QCOMPARE(entries.at(4)->objectName(), QStringLiteral("actOther_CustomizeWebProxy"));
        QCOMPARE(entries.at(4)->text(), QStringLiteral("&Customize..."));
        QVERIFY(!entries.at(4)->isEnabled());  // no options dialog given yet
        QString customized;
        m_box->SetTranslationCustomizer([&customized] { customized = QStringLiteral("asked"); });
        QVERIFY(entries.at(4)->isEnabled());
        entries.at(4)->trigger();
        QCOMPARE(customized, QStringLiteral("asked"));
        Q_EMIT m_box->translationMenu()->aboutToShow();  // unchanged list: the menu stays as built
        // This compares action pointers. Showing the menu again with an unchanged list must reuse
        // the same actions, which keeps the earlier entries pointers valid.
        QCOMPARE(m_box->translationMenu()->actions(), entries);
        m_box->translationMenu()->actions().first()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(m_pages->pageUrl(0).startsWith(url("/c") + QStringLiteral("?u=")), 20000);
        QVERIFY(m_pages->pageUrl(0).contains(QStringLiteral("127.0.0.1")));
        QVERIFY(waitIdle());
    }

    // While working offline, typed addresses that cannot be shown are drawn grey in the list;
    // online every address can be reached and none is grey.
    void typedAddressesNotAvailableOfflineAreGrey_data() {
        // Each row adds the same two addresses. Only the offline row expects the web address drawn
        // lighter.
        QTest::addColumn<bool>("offline");
        QTest::newRow("online") << false;
        QTest::newRow("working offline") << true;
    }
    void typedAddressesNotAvailableOfflineAreGrey() {
        QFETCH(bool, offline);
        // A file address for the harness folder can always be shown. The never-cached web address
        // cannot, as the next two checks confirm.
        const QString local = QUrl::fromLocalFile(m_area->folder()).toString();
        const QString web = QStringLiteral("http://never.cached.test/");
        QVERIFY(IsAvailableOffline(local));
        QVERIFY(!IsAvailableOffline(web));
        ConnectionState::Instance().SetWorkingOffline(offline);
        m_box->AddToHistory(web);
        m_box->AddToHistory(local);
        m_box->setEditText(QStringLiteral("typed"));
        m_box->showPopup();
        QTRY_VERIFY(m_box->view()->isVisible());
        // Opening the popup must not replace the typed text with an entry.
        QCOMPARE(m_box->currentText(), QStringLiteral("typed"));
        // No row highlighted: each row's text on the list's own background.
        m_box->view()->selectionModel()->clear();
        const QImage shown = m_box->view()->viewport()->grab().toImage();
        // Takes the darkest grey value in a row's text area, right of the icon. For example, black
        // text at 0 against grey text at 120 passes the offline check, because 120 > 0 + 40.
        const auto darkestIn = [&](int row) {
            const QRect rect = m_box->view()->visualRect(m_box->model()->index(row, 0));
            int darkest = 255;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left() + 24; x <= rect.right(); ++x)  // the text, right of the icon
                    darkest = qMin(darkest, qGray(shown.pixel(x, y)));
            return darkest;
        };
        const int available = darkestIn(m_box->findText(local));
        const int unavailable = darkestIn(m_box->findText(web));
        m_box->hidePopup();
        ConnectionState::Instance().SetWorkingOffline(false);
        // Both measured values go into the failure message.
        const QString measured = QStringLiteral("%1 %2").arg(available).arg(unavailable);
        if (offline) QVERIFY2(unavailable > available + 40, qPrintable(measured));
        else QVERIFY2(qAbs(unavailable - available) < 40, qPrintable(measured));
    }

    // The window's switch for entered addresses flips bit 16 of "OpenNewTab" and shows it.
    void newTabSwitchSendsAddressesToNewPages() {
        // The action starts unchecked because init cleared bit 16. Each trigger flips only that
        // bit, and the checked state also follows changes made straight to the settings.
        QAction *toggle = m_box->newTabAction();
        QCOMPARE(toggle->objectName(), QStringLiteral("actOptions_AddressBarNewTab"));
        QVERIFY(toggle->isCheckable());
        QVERIFY(!toggle->isChecked());
        // Saved with bit 16 clear, so others and others | 16 differ only in that bit. If others
        // were 5, the checked value would be 21.
        const int others = m_settings->OpenNewTab();
        m_pages->OpenPage(url("/a"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        toggle->trigger();
        QCOMPARE(m_settings->OpenNewTab(), others | 16);
        QVERIFY(toggle->isChecked());
        m_box->OpenAddress(url("/b"));
        // With the bit set, the address opens a second page.
        QTRY_COMPARE(m_pages->PageCount(), 2);
        QVERIFY(waitIdle());
        toggle->trigger();
        QCOMPARE(m_settings->OpenNewTab(), others);
        QVERIFY(!toggle->isChecked());
        m_box->OpenAddress(url("/c"));
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->pageUrl(m_pages->ActivePageIndex()), url("/c"), 20000);
        // With the bit clear, /c replaces the active page and the count stays 2.
        QCOMPARE(m_pages->PageCount(), 2);
        m_settings->SetOpenNewTab(others | 16);  // a change made elsewhere shows as well
        QVERIFY(toggle->isChecked());
        QVERIFY(waitIdle());
    }

    // Web addresses, shares and plain paths that do not exist get the page icon, and an existing
    // directory gets the folder icon. A file: URL gets the file icon even when nothing is at that
    // path.
    void iconOfAnAddress_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("web") << "http://example.com/" << int(TkrURLBox::IconKind::Html);
        QTest::newRow("share") << "\\\\server\\share" << int(TkrURLBox::IconKind::Html);
        QTest::newRow("missing file") << "/no/such/file.txt" << int(TkrURLBox::IconKind::Html);
        QTest::newRow("folder") << "/tmp" << int(TkrURLBox::IconKind::Folder);
        QTest::newRow("file address, missing") << "file:///no/such" << int(TkrURLBox::IconKind::File);
    }
    void iconOfAnAddress() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QCOMPARE(int(TkrURLBox::IconKindOf(text)), kind);
        // IconOf must give a real icon for every row, including the missing paths.
        QVERIFY(!TkrURLBox::IconOf(text).isNull());
    }

    // The page's address dragged out of the icon carries the link formats other programs read,
    // with the page's title; a drop of another browser's link (no address list) opens its page.
    void iconDragCarriesTheLinkFormats() {
        m_pages->OpenPage(url("/a"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        std::unique_ptr<QMimeData> dragged;
        // The callback takes ownership of the mime data through the unique_ptr, so it is freed
        // when the test ends.
        m_box->runDrag = [&dragged](QMimeData *data) { dragged.reset(data); };
        QToolButton *icon = nullptr;
        // The last visible tool button inside the line edit is taken as the page icon.
        for (QToolButton *button : m_box->lineEdit()->findChildren<QToolButton *>())
            if (button->isVisible()) icon = button;
        QVERIFY(icon);
        QTest::mousePress(icon, Qt::LeftButton, {}, QPoint(4, 4));
        // The move goes straight to the icon with the left button held, 26 pixels from the press,
        // so a drag starts.
        QMouseEvent far(QEvent::MouseMove, QPointF(30, 4), icon->mapToGlobal(QPointF(30, 4)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(icon, &far);
        QTest::mouseRelease(icon, Qt::LeftButton, {}, QPoint(30, 4));
        QVERIFY(dragged);
        QCOMPARE(dragged->data(QStringLiteral("text/uri-list")).trimmed(), url("/a").toUtf8());
        const QByteArray moz = dragged->data(QStringLiteral("text/x-moz-url"));
        // text/x-moz-url is read as UTF-16: the byte count divided by two gives the code units. It
        // holds the address, a newline and the page title.
        QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(moz.constData()), moz.size() / 2),
                 url("/a") + QStringLiteral("\npage a"));
        QCOMPARE(dragged->data(QStringLiteral("_NETSCAPE_URL")), (url("/a") + QStringLiteral("\npage a")).toUtf8());
        QCOMPARE(dragged->text(), url("/a"));

        QMimeData link;
        link.setData(QStringLiteral("_NETSCAPE_URL"), (url("/b") + QStringLiteral("\nB")).toUtf8());
        // This drop has no address list, only the _NETSCAPE_URL text. The address before the
        // newline is opened, and either page index may end up holding it.
        QVERIFY(m_box->DropData(&link));
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 2, 20000);
        QVERIFY(waitIdle());
        QVERIFY(m_pages->PageAddress(0) == url("/b") || m_pages->PageAddress(1) == url("/b"));
    }

    void iconDragAndDrops() {
        m_pages->OpenPage(url("/a"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        QStringList dragged;
        m_box->runDrag = [&dragged](QMimeData *data) {
            dragged << data->text();
            // Unlike the previous test, this callback deletes the data it receives.
            delete data;
        };
        QSignalSpy begun(m_box, &TkrURLBox::iconDragBegin);
        QToolButton *icon = nullptr;
        for (QToolButton *button : m_box->lineEdit()->findChildren<QToolButton *>())
            if (button->isVisible()) icon = button;
        QVERIFY(icon);
        QTest::mousePress(icon, Qt::LeftButton, {}, QPoint(4, 4));
        // A 3-pixel move in each direction must not start a drag.
        QMouseEvent small(QEvent::MouseMove, QPointF(7, 7), icon->mapToGlobal(QPointF(7, 7)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(icon, &small);
        QCOMPARE(begun.count(), 0);
        // Moves to x = 12 and x = 20 both pass the threshold, yet only one drag may begin for the
        // single press.
        for (int x : {12, 20}) {
            QMouseEvent far(QEvent::MouseMove, QPointF(x, 4), icon->mapToGlobal(QPointF(x, 4)), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(icon, &far);
        }
        QCOMPARE(begun.count(), 1);  // once per press
        QCOMPARE(dragged, QStringList{url("/a")});
        QTest::mouseRelease(icon, Qt::LeftButton, {}, QPoint(20, 4));

        // Dropped text becomes the text; dropped addresses are recorded and opened; HTML alone is not taken.
        const auto drop = [this](QMimeData *data) { return m_box->DropData(data); };
        QMimeData text;
        text.setText(QStringLiteral("dropped words"));
        QVERIFY(drop(&text));
        QCOMPARE(m_box->currentText(), QStringLiteral("dropped words"));
        QMimeData html;
        html.setHtml(QStringLiteral("<b>x</b>"));
        QVERIFY(!drop(&html));
        QCOMPARE(m_box->currentText(), QStringLiteral("dropped words"));
        QMimeData urls;
        urls.setUrls({QUrl(url("/b")), QUrl(url("/c"))});
        QVERIFY(drop(&urls));
        // Two dropped addresses open two more pages. Each one goes to the top of the list in turn,
        // so /c, the later one, ends up first.
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 3, 20000);
        QVERIFY(waitIdle());
        QCOMPARE(m_box->itemText(0), url("/c"));
        QCOMPARE(m_box->itemText(1), url("/b"));
    }

    // "wea" is completed inline to "weather.test/", without www and path, and the added
    // "ther.test/" is selected. Backspace removes only that selection, and another letter brings
    // the completion back.
    void suggestionsCompleteInlineAndTabTakesIt() {
        m_history->RecordVisit(QStringLiteral("https://www.weather.test/forecast/berlin"), QStringLiteral("Berlin forecast"));
        m_history->RecordVisit(QStringLiteral("https://news.test/"), QStringLiteral("World news"));
        type(QStringLiteral("wea"));
        QCOMPARE(m_box->currentText(), QStringLiteral("weather.test/"));
        QCOMPARE(m_box->lineEdit()->selectedText(), QStringLiteral("ther.test/"));
        QVERIFY(m_box->suggestionList()->isVisible());
        QCOMPARE(m_box->suggestionList()->count(), 1);
        QVERIFY(m_box->suggestionList()->item(0)->text().contains(QStringLiteral("Berlin forecast")));
        // Backspace removes the completion and does not bring it back at once.
        QTest::keyClick(m_box->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(m_box->currentText(), QStringLiteral("wea"));
        QTest::keyClicks(m_box->lineEdit(), QStringLiteral("t"));
        QCOMPARE(m_box->currentText(), QStringLiteral("weather.test/"));
        // Tab takes the completion: focus stays in the box and nothing is left selected.
        QTest::keyClick(m_box->lineEdit(), Qt::Key_Tab);
        QVERIFY(m_box->hasFocus());
        QVERIFY(!m_box->lineEdit()->hasSelectedText());
        // A title word finds it as well; Down and Enter open the suggestion.
        type(QStringLiteral("world"));
        // A match in a title suggests the page but does not complete inline. Down then fills in
        // its full address.
        QCOMPARE(m_box->currentText(), QStringLiteral("world"));
        QTest::keyClick(m_box->lineEdit(), Qt::Key_Down);
        QCOMPARE(m_box->currentText(), QStringLiteral("https://news.test/"));
        QTest::keyClick(m_box->lineEdit(), Qt::Key_Escape);
        QCOMPARE(m_box->currentText(), QStringLiteral("world"));
        QVERIFY(!m_box->suggestionList()->isVisible());
    }

    void wordsTypedBeforeTheHistoryIsReadAreSuggestedOnceItIs() {
        // The window attaches the history a moment after start; a person may type before that.
        m_history->RecordVisit(QStringLiteral("https://news.test/"), QStringLiteral("World news"));
        // With no history attached, typing finds nothing.
        m_box->SetHistory(nullptr);
        type(QStringLiteral("world"));
        QVERIFY(!m_box->suggestionList()->isVisible());
        // Attaching the history looks up the word already typed and shows the one match at once.
        m_box->SetHistory(m_history.get());
        QVERIFY(m_box->suggestionList()->isVisible());
        QCOMPARE(m_box->suggestionList()->count(), 1);
        // Once the person has left the box, nothing comes up.
        QTest::keyClick(m_box->lineEdit(), Qt::Key_Escape);
        m_pages->setFocus();
        // The focus change is retried until the line edit has lost focus.
        QTRY_VERIFY(!m_box->lineEdit()->hasFocus());
        // Attaching again after the person has left the box must not show the list.
        m_box->SetHistory(m_history.get());
        QVERIFY(!m_box->suggestionList()->isVisible());
    }

    // Fifteen matches are cut to ten rows, the list shows no scroll bars, and it sits directly
    // below the box. For example, a row height of 20 gives a viewport exactly 200 high.
    void suggestionsAreTenRowsAtLeastAsWideAsTheBox() {
        for (int i = 0; i < 15; ++i)
            m_history->RecordVisit(
                QStringLiteral("https://recipes.test/%1").arg(i),
                QStringLiteral("Recipe number %1 with a title far too long to be shown whole in any list").arg(i));
        m_box->setFixedWidth(700);
        type(QStringLiteral("recipe"));
        QListWidget *list = m_box->suggestionList();
        QVERIFY(list->isVisible());
        QCOMPARE(list->count(), 10);
        QVERIFY(list->width() >= m_box->width());
        QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        QVERIFY(!list->verticalScrollBar()->isVisible());
        QCOMPARE(list->viewport()->height(), 10 * list->sizeHintForRow(0));
        QCOMPARE(list->mapToGlobal(QPoint(0, 0)), m_box->mapToGlobal(QPoint(0, m_box->height())));
        // A narrow box still gets a list wide enough to read.
        m_box->setFixedWidth(200);
        type(QStringLiteral("recipe"));
        // A 200-pixel box still gets a list at least 640 wide.
        QVERIFY(list->width() >= 640);
    }

    // Deleting a suggestion removes it from both the list and the history store. It stays gone
    // when the word is typed again and when the history is attached again.
    void deletedSuggestionDoesNotComeBack() {
        m_history->RecordVisit(QStringLiteral("https://secret.test/diary"), QStringLiteral("My diary"));
        m_history->RecordVisit(QStringLiteral("https://diary.test/"), QStringLiteral("Public diary"));
        type(QStringLiteral("diary"));
        QCOMPARE(m_box->suggestionList()->count(), 2);
        int row = -1;
        for (int i = 0; i < 2; ++i)
            if (m_box->suggestionList()->item(i)->text().contains(QStringLiteral("secret"))) row = i;
        // The first Down selects row 0, so row 1 takes two presses: row + 1 in all.
        for (int i = 0; i <= row; ++i) QTest::keyClick(m_box->lineEdit(), Qt::Key_Down);
        QTest::keyClick(m_box->lineEdit(), Qt::Key_Delete);
        QCOMPARE(m_box->suggestionList()->count(), 1);
        // Entry for the deleted address must now come back empty.
        QVERIFY(!m_history->Entry(QStringLiteral("https://secret.test/diary")));
        type(QStringLiteral("diary"));
        QCOMPARE(m_box->suggestionList()->count(), 1);
        QVERIFY(!m_box->suggestionList()->item(0)->text().contains(QStringLiteral("secret")));
        // Nor after the history is read again, as at the next start.
        m_box->SetHistory(m_history.get());
        type(QStringLiteral("my diary"));
        // "my diary" matches only the deleted entry's title, so no list is shown.
        QVERIFY(!m_box->suggestionList()->isVisible());
    }
};

ONDREL_TEST_MAIN(AddressBoxTest)
#include "tst_address_box.moc"
