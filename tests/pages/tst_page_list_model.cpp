// The page list model and the page operations on it, on the fake engine: where pages go, which
// page is active after a close, moving, locking, the close rule, reopening, and the one change
// notification the views follow.

#include "host/ZTWebBrowser.h"
#include "pages/PageArea.h"
#include "pages/PageListModel.h"
#include "pages/PageRules.h"
#include "settings/TkrSettings.h"
#include "support/FakeEngine.h"
#include "support/ScriptedQuestions.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <memory>
#include <optional>

using namespace ondrel;
using ondrel::test::FakeEngine;
using ondrel::test::ScriptedQuestions;

namespace {

TkrWebBrowser *fakeHost(QWidget *parent = nullptr) { return new TkrWebBrowser(parent, new FakeEngine); }

FakeEngine *engineOf(TkrWebBrowser *browser) { return static_cast<FakeEngine *>(browser->Engine()); }

// Builds a short text for one change, so a list of changes can be compared as strings; a move to 2
// from 0 reads "moved:2:from0" and an insert at 3 reads "inserted:3".
QString describe(const PageChange &change) {
    // The texts are looked up by change.kind, so their order has to follow the order of the kind
    // values in PageChange.
    static const char *const kinds[] = {"inserted", "removed", "moved", "activated", "content"};
    QString text = QString::fromLatin1(kinds[change.kind]) + QLatin1Char(':') + QString::number(change.index);
    // Only a move carries a second index, the place the page came from.
    if (change.kind == PageChange::Moved) text += QLatin1String(":from") + QString::number(change.from);
    return text;
}

// The structural changes a model reported (content changes left out).
QStringList structural(const QSignalSpy &spy) {
    QStringList seen;
    // Each spy entry is the argument list of one changed emission; its first argument is the
    // PageChange.
    for (const QList<QVariant> &args : spy) {
        const auto change = args.at(0).value<PageChange>();
        // Content changes (text, image) are dropped so a test can compare the exact order of
        // inserts, removes, moves and activations without counting title updates.
        if (change.kind != PageChange::Content) seen << describe(change);
    }
    return seen;
}

}  // namespace

// Each test gets a fresh settings hive and scripted answers; every browser made for a model record
// is owned here, because a record holds only a raw pointer to its browser.
class PageListModelTest : public QObject {
    Q_OBJECT

    std::optional<test::TempHive> m_hive;
    // Points into m_hive, so it is valid only between init and cleanup.
    TkrSettings *m_settings = nullptr;
    // Reassigned in init, so answers and the asked list from one test do not carry into the next.
    ScriptedQuestions m_questions{true};
    // Keeps the fake browsers alive for as long as the records that point at them; emptied in
    // cleanup, after each test's models have gone out of scope.
    std::vector<std::unique_ptr<TkrWebBrowser>> m_hosts;

    // A model holding count pages named 0..count-1 (by their tab texts), the given one active.
    std::unique_ptr<PageListModel> modelWith(int count, int active) {
        // The model keeps the settings and the questions by reference, so both must outlive it.
        auto model = std::make_unique<PageListModel>(*m_settings, m_questions);
        for (int i = 0; i < count; ++i) {
            auto record = std::make_unique<TPageRec>();
            // fakeHost returns a raw pointer; wrapping it at once makes m_hosts its only owner.
            m_hosts.push_back(std::unique_ptr<TkrWebBrowser>(fakeHost()));
            record->Browser = m_hosts.back().get();
            record->tabText = QString::number(i);
            // Inserting at i while the model holds i pages places each page at the end, so page i
            // sits at index i; the first insert into the empty model also makes that page active.
            model->insert(std::move(record), i, false);
        }
        // For the empty model this is called with -1.
        model->setActive(active);
        return model;
    }

    // Since modelWith names each page by its first index, joining these texts shows where every
    // page ended up, e.g. "0 N 1 2 3" after an insert at 1.
    static QStringList order(const PageListModel &model) {
        QStringList texts;
        for (int i = 0; i < model.count(); ++i) texts << model.at(i)->tabText;
        return texts;
    }

    // Like a page from modelWith, but not yet in any model, for the insert tests.
    std::unique_ptr<TPageRec> newRecord(const QString &text) {
        auto record = std::make_unique<TPageRec>();
        m_hosts.push_back(std::unique_ptr<TkrWebBrowser>(fakeHost()));
        record->Browser = m_hosts.back().get();
        record->tabText = text;
        return record;
    }

private Q_SLOTS:
    // Qt Test runs init before every test function; emplace replaces any earlier hive with a new
    // one.
    void init() {
        m_hive.emplace();
        m_settings = &m_hive->settings();
        m_questions = ScriptedQuestions(true);
    }

    // The browsers are released first, then the hive that m_settings points into.
    void cleanup() {
        m_hosts.clear();
        m_hive.reset();
    }

    // Worked row "requested position wins": active page "3" at index 3, N requested at 1, so N
    // lands at 1 and the unchanged active page "3" now sits at index 4; when createBeside is off
    // the requested place is ignored and N goes last.
    void insertGoesWhereTheRulesSay_data() {
        QTest::addColumn<bool>("createBeside");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("requested");
        QTest::addColumn<QString>("expectedOrder");
        QTest::addColumn<int>("expectedActive");
        QTest::newRow("beside the active tab") << true << 1 << 0 << "0 1 N 2 3" << 1;
        QTest::newRow("active is the last but one: last") << true << 2 << 0 << "0 1 2 N 3" << 2;
        QTest::newRow("active is the last: last") << true << 3 << 0 << "0 1 2 3 N" << 3;
        QTest::newRow("not beside: last") << false << 0 << 0 << "0 1 2 3 N" << 0;
        QTest::newRow("requested position wins") << true << 3 << 1 << "0 N 1 2 3" << 4;
        QTest::newRow("requested ignored when not beside") << false << 3 << 1 << "0 1 2 3 N" << 3;
    }
    void insertGoesWhereTheRulesSay() {
        QFETCH(bool, createBeside);
        QFETCH(int, active);
        QFETCH(int, requested);
        QFETCH(QString, expectedOrder);
        QFETCH(int, expectedActive);
        m_settings->SetCreateBeside(createBeside);
        auto model = modelWith(4, active);
        QSignalSpy changes(model.get(), &PageListModel::changed);
        const int index = model->insert(newRecord(QStringLiteral("N")), requested, false);
        QCOMPARE(order(*model).join(QLatin1Char(' ')), expectedOrder);
        QCOMPARE(model->activeIndex(), expectedActive);
        // Only one insert is reported, with no activation, even when the active index shifts,
        // because the same page stays active.
        QCOMPARE(structural(changes), QStringList{QStringLiteral("inserted:%1").arg(index)});
        // The active page is the same page as before, wherever the new one went.
        QCOMPARE(model->at(model->activeIndex())->tabText, QString::number(active));
    }

    // Inserting with activation reports the insert before the activation, both at the new page's
    // index.
    void insertActivatingReportsBoth() {
        auto model = modelWith(2, 0);
        QSignalSpy changes(model.get(), &PageListModel::changed);
        model->insert(newRecord(QStringLiteral("N")), 0, true);
        QCOMPARE(structural(changes), (QStringList{"inserted:1", "activated:1"}));
        // An empty model shows that the first page becomes active even when insert is told not to
        // activate it.
        auto empty = modelWith(0, -1);
        QSignalSpy first(empty.get(), &PageListModel::changed);
        empty->insert(newRecord(QStringLiteral("only")), 0, false);  // the only page is always active
        QCOMPARE(structural(first), (QStringList{"inserted:0", "activated:0"}));
    }

    // Worked row "active middle": pages 0..3, page 1 active and removed, activePrevious off, so
    // page "2" becomes active; the activation is reported first, with index 2 from before the
    // removal, then removed:1.
    void removeActivatesByTheCloseRule_data() {
        QTest::addColumn<bool>("activePrevious");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("expectedActivePage");
        QTest::addColumn<QStringList>("expectedChanges");
        QTest::newRow("active middle: the right one") << false << 1 << 1 << "2" << QStringList{"activated:2", "removed:1"};
        QTest::newRow("active middle, previous") << true << 1 << 1 << "0" << QStringList{"activated:0", "removed:1"};
        QTest::newRow("active last: the left one") << false << 3 << 3 << "2" << QStringList{"activated:2", "removed:3"};
        QTest::newRow("active first, previous: the right one")
            << true << 0 << 0 << "1" << QStringList{"activated:1", "removed:0"};
        QTest::newRow("another page: active stays") << false << 1 << 3 << "1" << QStringList{"removed:3"};
        // Removing page 0 moves the active page "2" from index 2 to 1, yet only the removal is
        // reported, since the active page itself is the same.
        QTest::newRow("a page before the active one") << false << 2 << 0 << "2" << QStringList{"removed:0"};
    }
    void removeActivatesByTheCloseRule() {
        QFETCH(bool, activePrevious);
        QFETCH(int, active);
        QFETCH(int, removed);
        QFETCH(QString, expectedActivePage);
        QFETCH(QStringList, expectedChanges);
        m_settings->SetActivePrevious(activePrevious);
        auto model = modelWith(4, active);
        QSignalSpy changes(model.get(), &PageListModel::changed);
        // remove hands the record back to the caller, so the test can check which page left.
        const std::unique_ptr<TPageRec> record = model->remove(removed);
        QCOMPARE(record->tabText, QString::number(removed));
        QCOMPARE(model->count(), 3);
        QCOMPARE(model->at(model->activeIndex())->tabText, expectedActivePage);
        QCOMPARE(structural(changes), expectedChanges);
    }

    void removingTheOnlyPageLeavesNoActivePage() {
        auto model = modelWith(1, 0);
        // The returned record owns the page; a non-null result means one was removed.
        QVERIFY(model->remove(0));
        QCOMPARE(model->activeIndex(), -1);
        // On an empty model remove returns an empty pointer instead of failing.
        QVERIFY(!model->remove(0));  // nothing left: nothing happens
    }

    // Worked row "a page jumps over the active one": page "2" active, page 3 moved to 0, order
    // becomes "3 0 1 2", and the active index has to follow page "2" to 3.
    void moveKeepsTheActivePage_data() {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expectedOrder");
        QTest::newRow("active moves right") << 0 << 0 << 2 << "1 2 0 3";
        QTest::newRow("a page jumps over the active one") << 2 << 3 << 0 << "3 0 1 2";
        QTest::newRow("a page moves past it to the right") << 1 << 0 << 3 << "1 2 3 0";
        QTest::newRow("unrelated pages") << 0 << 2 << 3 << "0 1 3 2";
    }
    void moveKeepsTheActivePage() {
        QFETCH(int, active);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expectedOrder);
        auto model = modelWith(4, active);
        QSignalSpy changes(model.get(), &PageListModel::changed);
        model->move(from, to);
        QCOMPARE(order(*model).join(QLatin1Char(' ')), expectedOrder);
        QCOMPARE(model->at(model->activeIndex())->tabText, QString::number(active));
        // A move is one change carrying both the new and the old index.
        QCOMPARE(structural(changes), QStringList{QStringLiteral("moved:%1:from%2").arg(to).arg(from)});
    }

    // Repeating the same tab text adds no notification, so two calls of three are counted; the
    // text change carries exactly the TabText field, and the locked image carries State and makes
    // isLocked true for that page only.
    void contentChangesCarryTheirFields() {
        auto model = modelWith(2, 0);
        QSignalSpy changes(model.get(), &PageListModel::changed);
        model->setTabText(1, QStringLiteral("title"));
        model->setTabText(1, QStringLiteral("title"));  // unchanged: no notification
        model->setImage(1, kImageLocked);
        QCOMPARE(changes.size(), 2);
        const auto text = changes.at(0).at(0).value<PageChange>();
        QCOMPARE(text.index, 1);
        QCOMPARE(text.fields, PageChange::Fields(PageChange::TabText));
        QVERIFY(changes.at(1).at(0).value<PageChange>().fields.testFlag(PageChange::State));
        QVERIFY(model->isLocked(1));
        QVERIFY(!model->isLocked(0));
    }

    // The mode column is cast to CloseMode: in these rows 0 approves at once, 1 approves and adds
    // one blocked pop-up to the settings counter, and 2 asks only for a locked page with
    // confirmation switched on, then follows the answer.
    void closeRuleByMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("confirmLocked");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("popupsCounted");
        QTest::newRow("plain, locked") << 0 << true << true << false << true << 0 << 0;
        QTest::newRow("script close counts a pop-up") << 1 << true << true << false << true << 0 << 1;
        QTest::newRow("ask, locked, yes") << 2 << true << true << true << true << 1 << 0;
        QTest::newRow("ask, locked, no") << 2 << true << true << false << false << 1 << 0;
        QTest::newRow("ask, unlocked") << 2 << true << false << false << true << 0 << 0;
        QTest::newRow("ask, but the setting is off") << 2 << false << true << false << true << 0 << 0;
    }
    void closeRuleByMode() {
        QFETCH(int, mode);
        QFETCH(bool, confirmLocked);
        QFETCH(bool, locked);
        QFETCH(bool, answer);
        QFETCH(bool, approved);
        QFETCH(int, questions);
        QFETCH(int, popupsCounted);
        m_settings->SetConfirmCloseLocked(confirmLocked);
        m_questions.yesNoAnswer = answer;
        auto model = modelWith(2, 0);
        if (locked) model->setImage(1, kImageLocked);
        // The pop-up counter lives in the settings and may already be non-zero, so the test
        // compares the difference.
        const qint64 popupsBefore = m_settings->PopupsBlocked();
        QCOMPARE(model->approveClose(1, CloseMode(mode)), approved);
        QCOMPARE(m_questions.asked.size(), questions);
        QCOMPARE(m_settings->PopupsBlocked() - popupsBefore, popupsCounted);
    }

    // ---- the page operations on the model, on fake engines ----

    void tabStripFollowsTheModel() {
        QWidget window;
        // The fake-engine factory is handed in so every page the area opens gets a FakeEngine.
        PageArea pages(*m_settings, m_questions, false, {&fakeHost, {}}, &window);
        const QStringList urls{"http://a.test/", "http://b.test/", "http://c.test/"};
        // OpenUrlList returns how many pages it opened.
        QCOMPARE(pages.OpenUrlList(urls), 3);
        QCOMPARE(pages.tabBar()->count(), pages.PageCount());
        // Changes are made on the model directly, to show that the tab strip follows them without
        // being told.
        pages.model().move(0, 2);
        pages.model().setTabText(1, QStringLiteral("renamed"));
        for (int i = 0; i < pages.PageCount(); ++i) QCOMPARE(pages.tabBar()->tabText(i), pages.TabText(i));
        QCOMPARE(pages.tabBar()->currentIndex(), pages.ActivePageIndex());
        // A click on a tab activates its page in the model.
        QSignalSpy activated(&pages, &PageArea::activePageChanged);
        // Picks a different tab because QTabBar reports a change only when its current index
        // actually changes.
        const int other = pages.ActivePageIndex() == 0 ? 1 : 0;
        pages.tabBar()->setCurrentIndex(other);
        QCOMPARE(pages.ActivePageIndex(), other);
        QCOMPARE(activated.size(), 1);
    }

    // Pages out of view do not draw; the page in view draws again after every switch and close
    // (closing switches drawing off for the whole window while it works).
    void onlyThePageInViewDraws() {
        QWidget window;
        window.resize(800, 600);
        PageArea pages(*m_settings, m_questions, false, {&fakeHost, {}}, &window);
        pages.resize(window.size());
        // The window is shown so that isVisible can be true for the page in view; a widget counts
        // as visible only when its parents are shown.
        window.show();
        pages.OpenUrlList({"http://a.test/", "http://b.test/", "http://c.test/", "http://d.test/"});
        const auto check = [&pages](const char *step) {
            for (int i = 0; i < pages.PageCount(); ++i) {
                const TkrWebBrowser *browser = pages.BrowserAt(i);
                const bool shown = i == pages.ActivePageIndex();
                QVERIFY2(browser->isVisible() == shown, step);
                // The parent is checked too, because a close switches updates off above the page
                // and must switch them back on.
                if (shown) QVERIFY2(browser->updatesEnabled() && browser->parentWidget()->updatesEnabled(), step);
            }
        };
        check("opened");
        for (int i = 0; i < pages.PageCount(); ++i) {
            pages.SetActivePage(i);
            check("switched");
        }
        pages.ClosePageAt(pages.ActivePageIndex(), false);
        check("closed the active page");
        pages.ClosePageAt(0, false);
        check("closed another page");
        // The window's own updates must be on again once the closes are done.
        QVERIFY(window.updatesEnabled());
        pages.CloseAllPages(true, false, QString());
        // Closing all pages still leaves one page open.
        QCOMPARE(pages.PageCount(), 1);
        QCoreApplication::processEvents();  // a new page's view is shown from the event loop
        check("closed all");
    }

    // With the first page active, the three new pages go right after it in list order, so the old
    // last page stays last.
    void listOpensBesideTheActivePageInItsOrder() {
        QWidget window;
        PageArea pages(*m_settings, m_questions, false, {&fakeHost, {}}, &window);
        pages.OpenUrlList({"http://first.test/", "http://last.test/"});
        pages.SetActivePage(0);
        pages.OpenUrlList({"http://x.test/", "http://y.test/", "http://z.test/"});
        QStringList urls;
        for (int i = 0; i < pages.PageCount(); ++i) urls << pages.pageUrl(i);
        QCOMPARE(urls,
                 (QStringList{"http://first.test/", "http://x.test/", "http://y.test/", "http://z.test/", "http://last.test/"}));
    }

    // Six pages in all: one base page, three from the outer list and two from the nested one.
    void aListOpenedWhileAListOpensLandsSafely() {
        // The event loop runs between the pages of a list; another list arriving then (a
        // second start's hand-over) must not disturb the first one's places.
        QWidget window;
        PageArea pages(*m_settings, m_questions, false, {&fakeHost, {}}, &window);
        pages.OpenUrlList({"http://base.test/"});
        bool nested = false;
        // Queued, so the nested OpenUrlList runs only when the event loop turns inside the outer
        // call; the nested flag proves it did.
        QMetaObject::invokeMethod(
            &pages,
            [&] {
                nested = true;
                pages.OpenUrlList({"http://n1.test/", "http://n2.test/"});
            },
            Qt::QueuedConnection);
        pages.OpenUrlList({"http://a.test/", "http://b.test/", "http://c.test/"});
        QVERIFY(nested);
        QCOMPARE(pages.PageCount(), 6);
        QStringList urls;
        for (int i = 0; i < pages.PageCount(); ++i) urls << pages.pageUrl(i);
        // The outer list keeps its order; the nested list sits together.
        QVERIFY2(urls.indexOf(QStringLiteral("http://a.test/")) < urls.indexOf(QStringLiteral("http://b.test/")) &&
                     urls.indexOf(QStringLiteral("http://b.test/")) < urls.indexOf(QStringLiteral("http://c.test/")),
                 qPrintable(urls.join(QLatin1Char(' '))));
        // The nested pages must be neighbours, n2 right after n1, wherever they were placed.
        QCOMPARE(urls.indexOf(QStringLiteral("http://n2.test/")), urls.indexOf(QStringLiteral("http://n1.test/")) + 1);
        QCOMPARE(pages.tabBar()->count(), 6);
    }

    void closingAndReopeningNewestFirst() {
        QWidget window;
        PageArea pages(*m_settings, m_questions, false, {&fakeHost, {}}, &window);
        pages.OpenUrlList({"http://a.test/", "http://b.test/", "http://c.test/"});
        // Each page finishes a navigation with its address and a title, so a closed page has an
        // address to be reopened at.
        for (int i = 0; i < pages.PageCount(); ++i)
            engineOf(pages.BrowserAt(i))->completeNavigation(QUrl(pages.pageUrl(i)), QStringLiteral("page %1").arg(i));
        // Index 0 twice closes a then b, so b is the newest closed page.
        pages.ClosePageAt(0, false);
        pages.ClosePageAt(0, false);
        QCOMPARE(pages.closedPages().size(), 2);
        pages.ReopenLastClosed();
        QVERIFY(pages.closedPages().size() == 1);
        // The reopened page is b; either its engine was asked to load b, or the page already
        // reports b's address.
        QVERIFY(engineOf(pages.ActivePageBrowser())->navigated.contains(QUrl(QStringLiteral("http://b.test/"))) ||
                pages.pageUrl(pages.ActivePageIndex()) == QLatin1String("http://b.test/"));
    }

    void postedCloseFollowsTheRuleOnce() {
        QWidget window;
        PageArea pages(*m_settings, m_questions, false, {&fakeHost, {}}, &window);
        pages.OpenUrlList({"http://a.test/", "http://b.test/"});
        pages.SetPageLocked(pages.BrowserAt(1), true);
        m_settings->SetConfirmCloseLocked(true);
        m_questions.yesNoAnswer = false;
        // The close is posted, not run, so it is still pending right after the call.
        pages.PostClosePage(pages.BrowserAt(1), CloseMode::AskIfLocked);
        QCOMPARE(pages.pendingCloses(), 1);
        // QTRY_COMPARE turns the event loop until the posted close has been handled.
        QTRY_COMPARE(pages.pendingCloses(), 0);
        QCOMPARE(pages.PageCount(), 2);  // refused
        // The locked page with confirmation on leads to exactly one question, and the answer no
        // keeps both pages.
        QCOMPARE(m_questions.asked.size(), 1);
        const qint64 popups = m_settings->PopupsBlocked();
        // A close counted as a blocked pop-up needs no question and raises the counter by one.
        pages.PostClosePage(pages.BrowserAt(0), CloseMode::CountBlockedPopup);
        QTRY_COMPARE(pages.PageCount(), 1);
        QCOMPARE(m_settings->PopupsBlocked(), popups + 1);
    }
};

ONDREL_TEST_MAIN(PageListModelTest)
#include "tst_page_list_model.moc"
