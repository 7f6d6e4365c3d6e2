// Opening what was chosen in the favorites and history, on pages of a fake engine: pages go to
// a new or the active page by the "OpenNewTab" bits and Shift, script addresses run in the
// active page alone and are skipped by "open all", mail, folders and other files go to the
// desktop, and a missing file does nothing.

#include "dialogs/Questions.h"
#include "favorites/FavoriteOpener.h"
#include "favorites/ShellFolder.h"
#include "host/ZTWebBrowser.h"
#include "support/FakeEngine.h"
#include "support/PageAreaHarness.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace ondrel;

class TestFavoriteOpener : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::optional<test::PageAreaHarness> m_area;
    PageArea *m_pages = nullptr;
    std::unique_ptr<FavoriteOpener> m_opener;
    QStringList m_shell;

    QString file(const QString &name, const QByteArray &content) {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    QString url(const QString &name, const QByteArray &address) {
        return file(name, "[InternetShortcut]\r\nURL=" + address + "\r\n");
    }
    // The address each page's engine was last told to load.
    static QString loaded(const TkrWebBrowser *browser) {
        const auto *engine = static_cast<const test::FakeEngine *>(browser->Engine());
        return engine->navigated.isEmpty() ? QString() : engine->navigated.last().toString();
    }
    // Each page's address: what its engine loaded, or, for a list's page that loads when it is
    // first shown, the address it waits to open.
    QStringList addresses() const {
        QStringList list;
        for (int i = 0; i < m_pages->PageCount(); ++i) {
            const QString address = loaded(m_pages->BrowserAt(i));
            list << (address.isEmpty() ? m_pages->pageUrl(i) : address);
        }
        return list;
    }

private Q_SLOTS:
    void init() {
        m_area.emplace();
        m_pages = &m_area->make({.services = {[](QWidget *parent) { return new TkrWebBrowser(parent, new test::FakeEngine); }}});
        m_pages->OpenPage(QStringLiteral("https://start.example/"), true, LoadKind::Navigate, false);
        // The fake engine shows the page, so it is no blank page to reuse.
        static_cast<test::FakeEngine *>(m_pages->ActivePageBrowser()->Engine())->location =
            QStringLiteral("https://start.example/");
        m_shell.clear();
        m_opener = std::make_unique<FavoriteOpener>(*m_pages, m_area->settings());
        m_opener->setShellOpen([this](const QString &what) { m_shell << what; });
    }
    void cleanup() {
        m_opener.reset();
        m_area.reset();
    }

    void pagesOpenByTheBitsAndShift() {
        const QString page = url(QStringLiteral("page.url"), "https://fav.example/");
        // By default (51) favorites open in a new page and history in the active one.
        m_opener->OpenFavorite(page, false);
        QCOMPARE(addresses(), QStringList({"https://start.example/", "https://fav.example/"}));
        m_pages->SetActivePage(0);
        m_opener->OpenFavorite(page, true);
        QCOMPARE(m_pages->PageCount(), 2);
        QCOMPARE(loaded(m_pages->BrowserAt(0)), QStringLiteral("https://fav.example/"));
        m_opener->OpenHistory(QStringLiteral("https://history.example/"), false);
        QCOMPARE(loaded(m_pages->ActivePageBrowser()), QStringLiteral("https://history.example/"));
        QCOMPARE(m_pages->PageCount(), 2);
        m_opener->OpenHistory(QStringLiteral("https://history2.example/"), true);
        QCOMPARE(m_pages->PageCount(), 3);
        QVERIFY(m_shell.isEmpty());
    }

    void everythingElseGoesToTheDesktop() {
        m_opener->OpenFavorite(url(QStringLiteral("mail.url"), "mailto:someone@example.com"), false);
        m_opener->OpenFavorite(m_dir.path(), false);
        m_opener->OpenFavorite(file(QStringLiteral("notes.txt"), "notes"), false);
        m_opener->OpenFavorite(file(QStringLiteral("editor.desktop"), "[Desktop Entry]\nType=Application\nExec=editor %f\n"),
                               false);
        m_opener->OpenHistory(QStringLiteral("file:///tmp/report.pdf"), false);
        QCOMPARE(m_shell.size(), 5);
        QCOMPARE(m_shell.first(), QStringLiteral("mailto:someone@example.com"));
        QCOMPARE(m_pages->PageCount(), 1);
        // Page files and desktop links to pages open in the browser.
        const QString html = file(QStringLiteral("saved.html"), "<p>saved");
        m_opener->OpenFavorite(html, false);
        m_opener->OpenFavorite(file(QStringLiteral("link.desktop"), "[Desktop Entry]\nType=Link\nURL=https://linked.example/\n"),
                               false);
        // New pages go next to the active one (they are not activated), so the later one comes first.
        QCOMPARE(addresses().mid(1), QStringList({"https://linked.example/", QUrl::fromLocalFile(html).toString()}));
        // A favorite that went away opens nothing.
        m_opener->OpenFavorite(m_dir.filePath(QStringLiteral("gone.url")), false);
        QCOMPARE(m_pages->PageCount(), 3);
        QCOMPARE(m_shell.size(), 5);
    }

    void scriptsRunAloneAndAreSkippedByOpenAll() {
        const QString script = url(QStringLiteral("bookmarklet.url"), "javascript:alert(1)");
        m_opener->OpenFavorite(script, false);
        QCOMPARE(m_pages->PageCount(), 1);
        QCOMPARE(loaded(m_pages->ActivePageBrowser()), QStringLiteral("javascript:alert(1)"));
        const QString a = url(QStringLiteral("a.url"), "https://a.example/");
        const QString b = url(QStringLiteral("b.url"), "https://b.example/");
        m_opener->OpenAllFavorites({a, script, b, url(QStringLiteral("m.url"), "mailto:x@example.com")});
        QVERIFY(addresses().contains(QStringLiteral("https://a.example/")));
        QVERIFY(addresses().contains(QStringLiteral("https://b.example/")));
        QCOMPARE(m_pages->PageCount(), 3);
        QCOMPARE(m_shell, QStringList{QStringLiteral("mailto:x@example.com")});
    }
};

ONDREL_TEST_MAIN(TestFavoriteOpener)
#include "tst_favorite_opener.moc"
