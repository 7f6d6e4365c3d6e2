// Groups with the real engine and pages from the test's own server: three pages, each with a
// history, saved as a group and reopened exactly (addresses, titles, back and forward
// entries), going back in a reopened page loading the right page; adding to a group; a
// damaged group refused with a message and left as it was; a failed write leaving the old file,
// whoever runs it; nothing written when no page is open.

#include "common/CommandRegistry.h"
#include "favorites/FavoriteOpener.h"
#include "favorites/GroupCommands.h"
#include "favorites/GroupFile.h"
#include "favorites/ShellFolder.h"
#include "host/PageState.h"
#include "host/ZTWebBrowser.h"
#include "support/PageAreaHarness.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/UnwritableFile.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTest>

using namespace ondrel;

namespace {

struct Shown {
    QString current;
    QStringList back;
    QStringList forward;
    bool operator==(const Shown &) const = default;
};

Shown shownOf(const TkrWebBrowser *browser) {
    bool ok = false;
    const auto state = ReadPageState(browser->SavePageState(&ok));
    if (!ok || !state) return {};
    Shown shown{state->current.url + QLatin1Char('|') + state->current.title, {}, {}};
    for (const TravelEntry &e : state->back) shown.back << e.url + QLatin1Char('|') + e.title;
    for (const TravelEntry &e : state->forward) shown.forward << e.url + QLatin1Char('|') + e.title;
    return shown;
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class GroupsEngineTest : public QObject {
    Q_OBJECT

    test::TestHttpServer m_server;
    test::PageAreaHarness m_area;
    PageArea *m_pages = nullptr;
    std::unique_ptr<GroupCommands> m_groups;
    QString m_chosen;
    QStringList m_notices;

    bool waitIdle() { return m_area.waitIdle(); }
    QString filePath(const char *name) const { return m_area.filePath(QLatin1String(name)); }
    QString url(const char *path) const { return m_server.url(QLatin1String(path)).toString(); }
    void visit(TkrWebBrowser *browser, const char *path) {
        m_pages->LoadIntoPage(browser, url(path), LoadKind::Navigate);
        QVERIFY(waitIdle());
        QTRY_VERIFY_WITH_TIMEOUT(browser->LocationURL() == url(path), 20000);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.listen());
        for (const char *name : {"a1", "a2", "a3", "b1", "b2", "c1", "c2", "c3"})
            m_server.setPage(QStringLiteral("/") + QLatin1String(name),
                             "<title>Page " + QByteArray(name) + "</title><p>" + QByteArray(name));
        m_pages = &m_area.start();
        m_groups = std::make_unique<GroupCommands>(*m_pages, m_area.settings(), &m_area.window());
        m_groups->setFileChooser([this](const QString &, bool) { return m_chosen; });
        m_groups->setNotice([this](const QString &text) { m_notices << text; });
    }

    void cleanupTestCase() {
        m_groups.reset();
        m_area.close();
    }

    void aGroupOfThreePagesReopensWithEveryHistory() {
        // Page A: a1 a2 a3, then back once (a3 is forward); page B: b1 b2; page C: c1 c2 c3.
        m_pages->OpenPage(url("/a1"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        TkrWebBrowser *a = m_pages->ActivePageBrowser();
        visit(a, "/a2");
        visit(a, "/a3");
        QVERIFY(a->TravelBack());
        QVERIFY(waitIdle());
        QTRY_VERIFY_WITH_TIMEOUT(a->LocationURL() == url("/a2"), 20000);
        m_pages->OpenPage(url("/b1"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        visit(m_pages->ActivePageBrowser(), "/b2");
        m_pages->OpenPage(url("/c1"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        visit(m_pages->ActivePageBrowser(), "/c2");
        visit(m_pages->ActivePageBrowser(), "/c3");
        QCOMPARE(m_pages->PageCount(), 3);
        QList<Shown> before;
        for (int i = 0; i < 3; ++i) before << shownOf(m_pages->BrowserAt(i));
        QTRY_VERIFY_WITH_TIMEOUT(shownOf(m_pages->BrowserAt(0)).current == url("/a2") + QStringLiteral("|Page a2"), 10000);
        before[0] = shownOf(m_pages->BrowserAt(0));
        QCOMPARE(before[0].forward, QStringList{url("/a3") + QStringLiteral("|Page a3")});
        QCOMPARE(before[1], (Shown{url("/b2") + QStringLiteral("|Page b2"), {url("/b1") + QStringLiteral("|Page b1")}, {}}));
        QCOMPARE(before[2].back.size(), 2);

        m_chosen = filePath("three.KRGrp");
        QVERIFY(m_groups->SaveAllPagesAsGroup());
        QCOMPARE(GroupFile::readGroupFile(m_chosen).size(), 3);

        m_pages->DestroyAllPages();
        QCOMPARE(m_pages->PageCount(), 0);
        QCOMPARE(m_groups->OpenGroupFile(m_chosen), 3);
        QVERIFY(waitIdle());
        QCOMPARE(m_pages->PageCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(shownOf(m_pages->BrowserAt(i)) == before[i], 20000);
        }
        // The rebuilt history is the engine's own: going back loads the page before.
        TkrWebBrowser *c = m_pages->BrowserAt(2);
        m_server.clearLog();
        QVERIFY(c->TravelBack());
        QTRY_VERIFY_WITH_TIMEOUT(c->LocationURL() == url("/c2"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.wasRequested(QStringLiteral("/c2")), 20000);
    }

    void addingToAGroupKeepsWhatItHeld() {
        const QString path = filePath("grow.KRGrp");
        m_chosen = path;
        QVERIFY(m_groups->AddCurrentPageToGroup());  // a file that does not exist yet
        QCOMPARE(GroupFile::readGroupFile(path).size(), 1);
        QVERIFY(m_groups->AddAllPagesToGroup());
        QCOMPARE(GroupFile::readGroupFile(path).size(), 1 + m_pages->PageCount());
        // A plain group is rewritten in the XML form with its entries first.
        const QString plain = filePath("plain.KRGrp");
        QFile file(plain);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Group]\r\nFirst=*" + url("/a1").toUtf8() + "\r\nBlank=about:blank\r\n");
        file.close();
        m_chosen = plain;
        QVERIFY(m_groups->AddCurrentPageToGroup());
        QVERIFY(!GroupFile::isPlainGroupFile(plain));
        const QList<TRichURLList> items = GroupFile::readGroupFile(plain);
        QCOMPARE(items.size(), 3);
        QCOMPARE(ReadPageState(items[0].pageState)->current.url, url("/a1"));  // without its locked mark
    }

    // A group without entries is empty, not damaged: it opens nothing without a message, and
    // pages are added to it.
    void anEmptyGroupTakesPages_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("blank lines") << QByteArray("\r\n\r\n");
        QTest::newRow("group without entries") << QByteArray("<?xml version=\"1.0\"?>\r\n<XMLURL>\r\n</XMLURL>\r\n");
    }
    void anEmptyGroupTakesPages() {
        QFETCH(QByteArray, content);
        const QString path = filePath("empty.KRGrp");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        m_notices.clear();
        QCOMPARE(m_groups->OpenGroupFile(path), 0);
        m_chosen = path;
        QVERIFY(m_groups->AddCurrentPageToGroup());
        QVERIFY(m_notices.isEmpty());
        QCOMPARE(GroupFile::readGroupFile(path).size(), 1);
    }

    void aDamagedGroupIsRefusedAndLeftAsItWas() {
        const QString path = filePath("damaged.KRGrp");
        const QByteArray damaged = "<?xml version=\"1.0\"?><XMLURL><urlItem><url URL=\"http://x/\"";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();
        const int pages = m_pages->PageCount();
        m_notices.clear();
        QCOMPARE(m_groups->OpenGroupFile(path), 0);
        QCOMPARE(m_pages->PageCount(), pages);
        QCOMPARE(m_notices.size(), 1);
        QVERIFY(m_notices.first().contains(path));
        // Adding to it would replace what it held: refused too, and the file keeps its bytes.
        m_chosen = path;
        QVERIFY(!m_groups->AddCurrentPageToGroup());
        QCOMPARE(readAll(path), damaged);
        QCOMPARE(m_notices.size(), 2);
        // A missing group opens nothing and says nothing.
        QCOMPARE(m_groups->OpenGroupFile(filePath("missing.KRGrp")), 0);
        QCOMPARE(m_notices.size(), 2);
    }

    void aScriptFavoriteRunsInTheActivePage() {
        m_pages->OpenPage(url("/a1"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        TkrWebBrowser *browser = m_pages->ActivePageBrowser();
        QTRY_COMPARE_WITH_TIMEOUT(browser->LastTitle(), QStringLiteral("Page a1"), 20000);
        const QString path = filePath("bookmarklet.url");
        QVERIFY(Shortcut::Write(path, QStringLiteral("javascript:void(document.title='ran '+document.body.textContent)")));
        FavoriteOpener opener(*m_pages, m_area.settings());
        const int pages = m_pages->PageCount();
        opener.OpenFavorite(path, false);
        QTRY_COMPARE_WITH_TIMEOUT(browser->LastTitle(), QStringLiteral("ran a1"), 20000);
        QCOMPARE(m_pages->PageCount(), pages);
        QCOMPARE(browser->LocationURL(), url("/a1"));
    }

    // A write that fails leaves what was there, without a message, whoever runs the test: file
    // modes do not stop root, a file where the folder should be and the immutable attribute do.
    void aFailedWriteLeavesTheOldFile_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("a file where the folder should be") << QStringLiteral("parent");
        QTest::newRow("the folder takes no new files") << QStringLiteral("folder");
        QTest::newRow("the old file refuses writing") << QStringLiteral("file");
    }
    void aFailedWriteLeavesTheOldFile() {
        QFETCH(QString, failure);
        QVERIFY(m_pages->PageCount() > 0);
        const QString kept = QStringLiteral("<urlItem><url URL=\"http://kept/\" title=\"Kept\"/></urlItem>");
        const QString folder = filePath("failed-") + failure;
        QString path;     // where the group is to be written
        QString oldPath;  // what must stay as it was
        std::unique_ptr<test::UnwritableFile> unwritable;
        if (failure == QLatin1String("parent")) {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.write("a file, not a folder\n");
            blocker.close();
            path = folder + QStringLiteral("/kept.KRGrp");
            oldPath = folder;
        } else {
            QVERIFY(QDir().mkpath(folder));
            path = folder + QStringLiteral("/kept.KRGrp");
            oldPath = path;
            QVERIFY(GroupFile::writeGroupFile(path, kept));
            unwritable = std::make_unique<test::UnwritableFile>(failure == QLatin1String("folder") ? folder : path);
            QVERIFY(unwritable->ok());
        }
        const QByteArray old = readAll(oldPath);
        QVERIFY(!old.isEmpty());
        const QStringList entriesBefore = QDir(QFileInfo(oldPath).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden);
        m_notices.clear();
        m_chosen = path;
        QVERIFY(!m_groups->SaveAllPagesAsGroup());
        QVERIFY(!m_groups->AddAllPagesToGroup());
        // Text that is no well-formed group never reaches the file, whoever may write.
        QVERIFY(!GroupFile::writeGroupFile(path, QStringLiteral("<urlItem><url")));
        QCOMPARE(readAll(oldPath), old);
        QVERIFY(m_notices.isEmpty());
        unwritable.reset();
        // No working file left behind either.
        QCOMPARE(QDir(QFileInfo(oldPath).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden), entriesBefore);
        if (failure != QLatin1String("parent")) {
            QCOMPARE(GroupFile::readGroupFile(path).size(), 1);
            QVERIFY(GroupFile::groupItemsText(path).contains(QStringLiteral("http://kept/")));
        }
    }

    // With no page open, saving all pages as a group writes nothing: a file chosen keeps its
    // bytes, a new name makes no file.
    void savingAllWithNoPageOpenWritesNothing() {
        const QString existing = filePath("untouched.KRGrp");
        QVERIFY(
            GroupFile::writeGroupFile(existing, QStringLiteral("<urlItem><url URL=\"http://kept/\" title=\"Kept\"/></urlItem>")));
        const QByteArray old = readAll(existing);
        m_pages->DestroyAllPages();
        QCOMPARE(m_pages->PageCount(), 0);
        QCOMPARE(m_pages->SessionText(nullptr), QString());
        m_chosen = existing;
        QVERIFY(!m_groups->SaveAllPagesAsGroup());
        QCOMPARE(readAll(existing), old);
        m_chosen = filePath("new.KRGrp");
        QVERIFY(!m_groups->SaveAllPagesAsGroup());
        QVERIFY(!QFileInfo::exists(m_chosen));
        QVERIFY(!m_groups->AddAllPagesToGroup());
        QVERIFY(!QFileInfo::exists(m_chosen));
        // Pages open again, the same command writes them.
        m_pages->OpenPage(url("/b1"), true, LoadKind::Navigate, false);
        QVERIFY(waitIdle());
        QVERIFY(m_groups->SaveAllPagesAsGroup());
        QCOMPARE(GroupFile::readGroupFile(m_chosen).size(), 1);
    }
};

ONDREL_TEST_MAIN(GroupsEngineTest)
#include "tst_groups_engine.moc"
