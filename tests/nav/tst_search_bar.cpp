// The search bar and in-page find on real pages: words of a text and of result addresses,
// find-next buttons, the vendor search, marking and unmarking words in all frames, find-next
// with wrapping, and marking again when the next document completes.

#include "dialogs/Questions.h"
#include "host/ZTWebBrowser.h"
#include "nav/PageHighlight.h"
#include "nav/SearchBox.h"
#include "nav/SearchWords.h"
#include "support/PageAreaHarness.h"
#include "support/PageScripts.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace ondrel;
using ondrel::test::pageScript;

// Each test slot gets a fresh PageAreaHarness from init, with a TkrSearchBox placed in its layout
// and the box's beep hook recording into m_beeps, and cleanup destroys the harness so no page,
// mark or history entry reaches the next test. Calls that answer through a callback are turned
// into plain return values by highlight and findNext, which wait with test::waitForAnswer. Pure
// functions such as SplitSearchWords and SearchWordsFromURL are checked from data tables. The
// other tests load pages from the loopback TestHttpServer and read the DOM back through
// pageScript. ForgetLastMatch runs in init and between find runs, so a find never continues from
// an earlier test's match.
Q_DECLARE_METATYPE(ondrel::FindResult)

namespace {

// The exact opening tag expected around each hit of the first search word, which is marked in
// chartreuse. highlightAndRemoveRestoreThePage looks for it verbatim, so any change to this tag's
// attributes or their order in the marking code must be copied here.
const char *const kMarkA =
    "<font +=\"\" id=\"{BAC8EC78-FFEF-4C82-9EA7-89D9047D2366}\" color=\"black\" style=\"BACKGROUND-COLOR: chartreuse\">";

}  // namespace

class SearchBarTest : public QObject {
    Q_OBJECT

    test::TestHttpServer m_server;
    // Held in an optional so init can emplace a new harness and cleanup can reset it, which tears
    // down every page and setting between test slots.
    std::optional<test::PageAreaHarness> m_area;
    // This pointer and the two below point into m_area and dangle once cleanup resets it, so they
    // are only used between init and cleanup.
    TkrSettings *m_settings = nullptr;
    PageArea *m_pages = nullptr;
    // Created with new in init and inserted into the harness layout, which reparents it to the
    // harness window, so it is destroyed together with m_area.
    TkrSearchBox *m_box = nullptr;
    // Each call of the box's beep hook is appended here instead of making a sound. Tests compare
    // the whole sequence, e.g. {false, true} for a wrap followed by a miss.
    QList<bool> m_beeps;  // true: the warning beep

    // Builds an absolute address on the loopback server, e.g. "/find" becomes the server's base
    // address followed by "/find".
    QString url(const char *path) const { return m_server.url(QLatin1String(path)).toString(); }
    bool waitIdle() { return m_area->waitIdle(); }
    // Opens the path in a new current page and waits until the page area is idle before returning.
    TkrWebBrowser *open(const char *path) {
        TkrWebBrowser *page = m_pages->OpenPage(url(path), true, LoadKind::Navigate, false);
        // QVERIFY returns from the enclosing function on failure, and a bare return cannot compile
        // in a function that returns a pointer. The lambda gives the macro a void scope. On
        // failure the test is marked failed, but the page is still returned.
        [&] { QVERIFY(waitIdle()); }();
        return page;
    }
    // A run that never calls back reads as false, the same as "no word found".
    bool highlight(TkrWebBrowser *page, const QString &text) {
        return test::waitForAnswer<bool>([&](auto found) { HighlightWords(*m_pages, page, text, found); }).value_or(false);
    }
    FindResult findNext(TkrWebBrowser *page, const QString &word) {
        // A missing answer is reported as NotFound, so a hang shows up as a failed comparison
        // rather than a stuck test.
        return test::waitForAnswer<FindResult>([&](auto result) { FindNextWord(page, word, result); })
            .value_or(FindResult::NotFound);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        // /text has a click counter on p1 and an iframe, so marking has to reach into the subframe
        // and must leave p1's listener working. /find holds "alpha" three times in mixed case for
        // the find-next tests.
        m_server.setPage(
            QStringLiteral("/text"),
            "<title>text</title><body><p id=p1>a cat and a dog</p><p>Banana <b>bread</b>, a b</p>"
            "<script>window.clicks = 0; document.getElementById('p1').addEventListener('click', () => ++window.clicks);"
            "</script><iframe src=\"/frame\"></iframe></body>");
        m_server.setPage(QStringLiteral("/frame"), "<body>a frame with b</body>");
        m_server.setPage(QStringLiteral("/find"), "<body><p>alpha one</p><p>two ALPHA</p><p>three alpha</p></body>");
        m_server.setPage(QStringLiteral("/search.php"), "<title>search</title><body>results</body>");
        m_server.setPage(QStringLiteral("/"), "<title>engine</title><body>the engine's first page</body>");
    }

    void init() {
        m_area.emplace();
        m_settings = &m_area->settings();
        // url("/") ends in a slash, and chopped(1) drops it so the path joins with a single slash.
        // The placeholder receives the encoded words: "tomato soup" becomes q=tomato+soup, as
        // searchOpensTheEngineSearchInANewPage checks.
        m_settings->SetSearchEngine(url("/").chopped(1) + QStringLiteral("/search.php?q=[%UTF8URL%]&in=all"));
        m_pages = &m_area->make();
        m_box = new TkrSearchBox(*m_settings, *m_pages);
        m_beeps.clear();
        // Set before any action fires, so every beep in this test slot is captured.
        m_box->beep = [this](bool warning) { m_beeps << warning; };
        m_area->layout().insertWidget(0, m_box);
        m_area->show();
        // The last match is kept outside the harness, so it must be reset here as well.
        ForgetLastMatch();
    }

    void cleanup() { m_area.reset(); }

    void splitWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("spaces") << "  tomato  soup " << QStringList{"tomato", "soup"};
        QTest::newRow("commas") << "a,b, c" << QStringList{"a", "b", "c"};
        // Double quotes group words, and a doubled quote inside a quoted group stands for one
        // literal quote, e.g. "say ""hi""" gives say "hi".
        QTest::newRow("quoted") << "\"new york\" pizza" << QStringList{"new york", "pizza"};
        QTest::newRow("quote in quotes") << "\"say \"\"hi\"\"\"" << QStringList{"say \"hi\""};
        QTest::newRow("empty items left out") << "a,,b," << QStringList{"a", "b"};
        QTest::newRow("empty") << "   " << QStringList{};
    }
    void splitWords() {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(SplitSearchWords(text), words);
    }

    void searchWordsFromUrl_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("words");
        // These rows pin the following rules. Only the host selects the engine, never the path or
        // the query. A host that is a bare single label is rejected. Each engine's own parameter
        // is read, such as p, MT, word, query or search. Percent escapes and '+' are decoded, e.g.
        // k%C3%A4se and tomato+soup.
        QTest::newRow("google") << "https://www.google.com/search?q=tomato+soup&hl=en" << true << "tomato soup";
        QTest::newRow("yahoo") << "https://search.yahoo.com/search?p=k%C3%A4se" << true << "k\u00e4se";
        QTest::newRow("bing q") << "https://www.bing.com/search?q=one" << true << "one";
        QTest::newRow("bing only MT") << "http://www.bing.com/results.aspx?MT=two+words" << true << "two words";
        QTest::newRow("baidu word") << "https://www.baidu.com/s?word=three" << true << "three";
        QTest::newRow("msdn") << "http://search.msdn.microsoft.com/search?query=api" << true << "api";
        QTest::newRow("duckduckgo, host without www") << "https://duckduckgo.com/?q=tomato+soup" << true << "tomato soup";
        QTest::newRow("startpage query") << "https://www.startpage.com/do/search?query=k%C3%A4se" << true << "k\u00e4se";
        QTest::newRow("wikipedia") << "https://en.wikipedia.org/w/index.php?search=cat" << true << "cat";
        QTest::newRow("unknown engine") << "https://example.com/?q=x" << false << "";
        QTest::newRow("engine name only in the path") << "https://example.com/duckduckgo.html?q=x" << false << "";
        QTest::newRow("label without dots") << "https://google/?q=x" << false << "";
        QTest::newRow("blank") << "about:blank?q=.google." << false << "";
    }
    void searchWordsFromUrl() {
        QFETCH(QString, address);
        QFETCH(bool, found);
        QFETCH(QString, words);
        const SearchWordsResult r = SearchWordsFromURL(address);
        QCOMPARE(r.found, found);
        QCOMPARE(r.words, words);
    }

    // Each word gets one find-next action captioned with the word itself, and at most ten are
    // shown. With eleven words, "11" gets no button.
    void oneFindNextButtonPerWord() {
        m_box->setEditText(QStringLiteral("one two three"));
        // Only visible actions are counted, so the checks describe what the user sees whatever
        // else the list holds.
        const auto visible = [this] {
            QStringList captions;
            for (QAction *a : m_box->findNextActions())
                if (a->isVisible()) captions << a->text();
            return captions;
        };
        QCOMPARE(visible(), QStringList({"one", "two", "three"}));
        m_box->setEditText(QStringLiteral("1 2 3 4 5 6 7 8 9 10 11"));
        QCOMPARE(visible().size(), 10);
        QCOMPARE(visible().last(), QStringLiteral("10"));
    }

    // Typing completes the text from the first entry that begins with it, case aside, and selects
    // what was added; not after Backspace or ".", not while switched off or shorter than the
    // least length. Keys go to the box itself (a real display) and to its line edit.
    void typingCompletesFromTheHistory_data() {
        QTest::addColumn<QStringList>("history");  // top first
        QTest::addColumn<bool>("autoComplete");
        QTest::addColumn<int>("minLength");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("backspaces");  // pressed after the typed text
        QTest::addColumn<QString>("typedAfter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        // Two entries begin with "tom", ignoring case. The first one, "Tomato soup", wins, while
        // the letters already typed keep their own case.
        const QStringList soups{"Tomato soup", "tomato salad", "bread"};
        QTest::newRow("first entry, case aside") << soups << true << 0 << "tom" << 0 << ""
                                                 << "tomato soup"
                                                 << "ato soup";
        QTest::newRow("typed letters kept") << soups << true << 0 << "TOMATO S" << 0 << ""
                                            << "TOMATO Soup"
                                            << "oup";
        // "tomato sa" no longer fits "Tomato soup", so the search moves on to the next entry.
        QTest::newRow("a later entry") << soups << true << 0 << "tomato sa" << 0 << ""
                                       << "tomato salad"
                                       << "lad";
        QTest::newRow("only the beginning counts") << soups << true << 0 << "soup" << 0 << ""
                                                   << "soup"
                                                   << "";
        QTest::newRow("nothing begins so") << soups << true << 0 << "cheese" << 0 << ""
                                           << "cheese"
                                           << "";
        QTest::newRow("the whole entry") << soups << true << 0 << "bread" << 0 << ""
                                         << "bread"
                                         << "";
        QTest::newRow("switched off") << soups << false << 0 << "tom" << 0 << ""
                                      << "tom"
                                      << "";
        // With a least length of 4, three typed letters are not enough. The next row shows that a
        // length equal to the limit does complete.
        QTest::newRow("shorter than the least length") << soups << true << 4 << "tom" << 0 << ""
                                                       << "tom"
                                                       << "";
        QTest::newRow("as long as the least length") << soups << true << 3 << "tom" << 0 << ""
                                                     << "tomato soup"
                                                     << "ato soup";
        // "tom" first completes to "tomato soup" with "ato soup" selected. Backspace deletes that
        // selection, leaving "tom", and no new completion follows.
        QTest::newRow("after Backspace") << soups << true << 0 << "tom" << 1 << ""
                                         << "tom"
                                         << "";
        // After the Backspace, typing "a" gives "toma", which completes again, so the selection is
        // "to soup".
        QTest::newRow("a letter after Backspace") << soups << true << 0 << "tom" << 1 << "a"
                                                  << "tomato soup"
                                                  << "to soup";
        const QStringList sites{"www.example.com"};
        QTest::newRow("after a dot") << sites << true << 0 << "www." << 0 << ""
                                     << "www."
                                     << "";
        QTest::newRow("a letter after a dot") << sites << true << 0 << "www.e" << 0 << ""
                                              << "www.example.com"
                                              << "xample.com";
    }
    void typingCompletesFromTheHistory() {
        QFETCH(QStringList, history);
        QFETCH(bool, autoComplete);
        QFETCH(int, minLength);
        QFETCH(QString, typed);
        QFETCH(int, backspaces);
        QFETCH(QString, typedAfter);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QVERIFY(QTest::qWaitForWindowActive(&m_area->window()));
        // The same steps run twice, once sending keys to the box and once to its line edit, and
        // both must give the same result.
        for (QWidget *target : {static_cast<QWidget *>(m_box), static_cast<QWidget *>(m_box->lineEdit())}) {
            m_box->clear();
            // Entries are added bottom first because AddToHistory puts each new entry on top.
            // Adding bread, tomato salad and Tomato soup leaves "Tomato soup" at index 0, which
            // the next line checks.
            for (auto it = history.crbegin(); it != history.crend(); ++it) m_box->AddToHistory(*it);
            QCOMPARE(m_box->itemText(0), history.first());
            // clear() empties the item list. The edit text is reset separately so the first pass's
            // text cannot prefix the second pass's typing.
            m_box->setEditText(QString());
            m_box->autoComplete = autoComplete;
            m_box->minLengthComplete = minLength;
            m_box->setFocus();
            QTest::keyClicks(target, typed);
            for (int i = 0; i < backspaces; ++i) QTest::keyClick(target, Qt::Key_Backspace);
            QTest::keyClicks(target, typedAfter);
            // Names the target in failure messages, since both passes make the same checks.
            const QString to = QLatin1String(target == m_box ? "the box" : "its line edit");
            QVERIFY2(m_box->lineEdit()->text() == text, qPrintable(to + QStringLiteral(": ") + m_box->lineEdit()->text()));
            QVERIFY2(m_box->lineEdit()->selectedText() == selected,
                     qPrintable(to + QStringLiteral(": ") + m_box->lineEdit()->selectedText()));
            QCOMPARE(m_box->count(), history.size());  // typing adds nothing to the history
        }
    }

    // The typed words are put into the engine template, opened in a new page at index 1, stored on
    // that page as its search words and put at the top of the history. Empty text opens the server
    // root instead.
    void searchOpensTheEngineSearchInANewPage() {
        open("/text");
        m_box->setEditText(QStringLiteral("tomato soup"));
        m_box->searchAction()->trigger();
        // The search opens through the real engine asynchronously, so the page count is polled for
        // up to 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 2, 20000);
        QVERIFY(waitIdle());
        QCOMPARE(m_pages->pageUrl(1), url("/search.php?q=tomato+soup&in=all"));
        QCOMPARE(m_pages->PageAt(1)->searchWords, QStringLiteral("tomato soup"));
        QCOMPARE(m_box->itemText(0), QStringLiteral("tomato soup"));
        m_box->setEditText(QString());
        m_box->searchAction()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 3, 20000);
        QVERIFY(waitIdle());
        QCOMPARE(m_pages->pageUrl(2), url("/"));  // the engine's first page
    }

    void enterSentToTheBoxItselfSearches() {
        // On a real display the box has the focus and gets the keys, not its line edit.
        open("/text");
        m_box->setFocus();
        m_box->setEditText(QStringLiteral("cheese"));
        QTest::keyClick(m_box, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 2, 20000);
        QVERIFY(waitIdle());
        QCOMPARE(m_pages->pageUrl(1), url("/search.php?q=cheese&in=all"));
        m_box->setEditText(QStringLiteral("bread"));
        // A keypad Enter carries KeypadModifier. Both it and Return have to start a search.
        QTest::keyClick(m_box, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE_WITH_TIMEOUT(m_pages->PageCount(), 3, 20000);
        QVERIFY(waitIdle());
        QCOMPARE(m_pages->pageUrl(2), url("/search.php?q=bread&in=all"));
    }

    // Ctrl+K and Ctrl+E both trigger the focus command, which selects the whole text so that
    // typing replaces the old words.
    void focusCommandSelectsTheText() {
        QVERIFY(QTest::qWaitForWindowActive(&m_area->window()));
        m_box->setEditText(QStringLiteral("old words"));
        QCOMPARE(m_box->focusAction()->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::CTRL | Qt::Key_E)}));
        m_box->focusAction()->trigger();
        QTRY_VERIFY(m_box->hasFocus());
        QCOMPARE(m_box->lineEdit()->selectedText(), QStringLiteral("old words"));
    }

    void highlightAndRemoveRestoreThePage() {
        TkrWebBrowser *page = open("/text");
        // The frame must finish loading before its body is captured as frameBefore. Otherwise
        // marking could run on a half-loaded frame, and the later comparison would use the wrong
        // baseline.
        QTRY_VERIFY_WITH_TIMEOUT(
            pageScript(page, QStringLiteral("document.querySelector('iframe').contentDocument.readyState")) ==
                QStringLiteral("complete"),
            20000);
        const QString body = QStringLiteral("document.body.innerHTML");
        const QString frameBody = QStringLiteral("document.querySelector('iframe').contentDocument.body.innerHTML");
        const QString before = pageScript(page, body).toString(), frameBefore = pageScript(page, frameBody).toString();
        // "a b" is split into two words with their own colours: chartreuse for "a" and sandybrown
        // for "b".
        QVERIFY(highlight(page, QStringLiteral("a b")));
        QVERIFY(m_pages->PageAt(0)->highlightedNow);
        const QString marked = pageScript(page, body).toString();
        const QString markA = QLatin1String(kMarkA);
        // Hits are found inside words as well: in "a cat", the lone "a" and the "a" of "cat" are
        // both wrapped, leaving "c" and "t" as plain text around the second mark.
        QVERIFY2(marked.contains(markA + QStringLiteral("a</font> c") + markA + QStringLiteral("a</font>t")), qPrintable(marked));
        QVERIFY(marked.contains(QStringLiteral("BACKGROUND-COLOR: sandybrown\">b</font>")));
        // Matching ignores case: the "B" of "Banana" takes b's colour, and the following "a" takes
        // a's mark.
        QVERIFY(marked.contains(QStringLiteral("BACKGROUND-COLOR: sandybrown\">B</font>") + markA + QStringLiteral("a</font>n")));
        QVERIFY(pageScript(page, frameBody).toString().contains(QStringLiteral("sandybrown\">b</font>")));
        // The page's own script still works on the marked text.
        pageScript(page, QStringLiteral("document.getElementById('p1').click()"));
        QCOMPARE(pageScript(page, QStringLiteral("window.clicks")).toInt(), 1);

        // RemoveHighlights must restore the markup exactly. It must also join the split text back
        // into one text node, which the firstChild.data check below proves.
        RemoveHighlights(*m_pages, page);
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(page, body).toString(), before, 20000);
        QCOMPARE(pageScript(page, frameBody).toString(), frameBefore);
        QCOMPARE(pageScript(page, QStringLiteral("document.getElementById('p1').firstChild.data")).toString(),
                 QStringLiteral("a cat and a dog"));
        QVERIFY(!m_pages->PageAt(0)->highlightedNow);
        // Removing marks also clears the page's stored words and its highlighted flag, so a later
        // document load does not mark the page again.
        QVERIFY(m_pages->PageAt(0)->searchWords.isEmpty());
        QVERIFY(!highlight(page, QStringLiteral("zebra")));
    }

    void highlightActionTogglesMarks() {
        TkrWebBrowser *page = open("/find");
        m_box->setEditText(QStringLiteral("alpha"));
        // The spy counts every highlight run, including the run that removes marks.
        QSignalSpy done(m_box, &TkrSearchBox::highlightFinished);
        m_box->highlightAction()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
        QVERIFY(m_box->highlightAction()->isChecked());
        // All three "alpha" paragraphs are marked, including the upper-case "ALPHA".
        QCOMPARE(pageScript(page, QStringLiteral("document.getElementsByTagName('font').length")).toInt(), 3);
        m_box->highlightAction()->trigger();  // unchecked with the same text: marks go
        QTRY_COMPARE_WITH_TIMEOUT(pageScript(page, QStringLiteral("document.getElementsByTagName('font').length")).toInt(), 0,
                                  20000);
        m_box->setEditText(QStringLiteral("nowhere"));
        m_box->highlightAction()->trigger();
        // The count of 3 shows that the unmarking trigger also emitted highlightFinished. A run
        // that finds nothing leaves the action unchecked and gives the single warning beep.
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 3, 20000);
        QVERIFY(!m_box->highlightAction()->isChecked());
        QCOMPARE(m_beeps, QList<bool>{true});
    }

    void findNextWraps() {
        TkrWebBrowser *page = open("/find");
        // The selection anchor's parent is the paragraph holding the match, so its text tells
        // which of the three occurrences was selected.
        const QString selected = QStringLiteral("getSelection().anchorNode.parentNode.textContent");
        QCOMPARE(findNext(page, QStringLiteral("alpha")), FindResult::Found);
        QCOMPARE(pageScript(page, selected).toString(), QStringLiteral("alpha one"));
        QCOMPARE(findNext(page, QStringLiteral("alpha")), FindResult::Found);
        QCOMPARE(pageScript(page, selected).toString(), QStringLiteral("two ALPHA"));
        QCOMPARE(findNext(page, QStringLiteral("alpha")), FindResult::Found);
        QCOMPARE(pageScript(page, selected).toString(), QStringLiteral("three alpha"));
        // Each call continues after the previous match. The fourth call finds nothing further, so
        // it starts again at the top, selects the first "alpha" and reports Wrapped.
        QCOMPARE(findNext(page, QStringLiteral("alpha")), FindResult::Wrapped);
        QCOMPARE(pageScript(page, selected).toString(), QStringLiteral("alpha one"));
        QCOMPARE(pageScript(page, QStringLiteral("getSelection().toString()")).toString(), QStringLiteral("alpha"));
        ForgetLastMatch();
        QCOMPARE(findNext(page, QStringLiteral("zebra")), FindResult::NotFound);
        // Through the find-next button: beeps tell the wrap and the miss apart.
        m_box->setEditText(QStringLiteral("three zebra"));
        QSignalSpy finished(m_box, &TkrSearchBox::findFinished);
        m_box->findNextActions().at(0)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        m_box->findNextActions().at(0)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
        ForgetLastMatch();
        m_box->findNextActions().at(1)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 20000);
        QCOMPARE(m_beeps, (QList<bool>{false, true}));
        QCOMPARE(m_pages->PageAt(0)->searchWords, QStringLiteral("three zebra"));
    }

    void marksComeBackWhenTheNextDocumentCompletes() {
        TkrWebBrowser *page = open("/find");
        // The page's model entry is set as if marking were on, so only the document-complete path
        // can produce the marks.
        m_pages->model().at(0)->highlightOn = true;
        m_pages->model().at(0)->searchWords = QStringLiteral("alpha");
        QSignalSpy done(m_box, &TkrSearchBox::highlightFinished);
        m_pages->LoadIntoPage(page, url("/find"), LoadKind::Navigate);
        // At least one run is required, so the check does not depend on how many completions the
        // reload reports.
        QTRY_VERIFY_WITH_TIMEOUT(done.count() >= 1, 20000);
        QCOMPARE(pageScript(page, QStringLiteral("document.getElementsByTagName('font').length")).toInt(), 3);
        QVERIFY(m_box->highlightAction()->isChecked());
    }
};

ONDREL_TEST_MAIN(SearchBarTest)
#include "tst_search_bar.moc"
