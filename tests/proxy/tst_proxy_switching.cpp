/*
 * Checks the proxy choice without a real proxy: how a typed address becomes the engine's proxy
 * server or is refused, how the bypass text is stored and handed on, how list files are read and
 * written, and how the Proxy submenu, choosing from it and the options page behave. ProxyWindow
 * starts a harness page area, then puts a ProxyPart over its settings with scripted questions and
 * a restarter that only records. start() must run before any use of the part, which stays null
 * until then. Menu checks read the submenu through shown(), after UpdateMenu() has rebuilt it.
 */
#include "common/OptionsOpener.h"
#include "i18n/Messages.h"
#include "options/OptionsDialog.h"
#include "proxy/ProxyChoice.h"
#include "proxy/ProxyPart.h"
#include "support/PageAreaHarness.h"
#include "support/PartContext.h"
#include "support/ScriptedQuestions.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace ondrel;

namespace {

// The entries of the Proxy submenu as a person sees them: caption, "*" when checked.
QStringList shown(QMenu *menu) {
    // Hidden actions are left out, separators become "-" and a checked entry gets " *", so a
    // comparison reads like the menu on screen.
    QStringList entries;
    for (QAction *entry : menu->actions()) {
        if (!entry->isVisible()) continue;
        entries << (entry->isSeparator() ? QStringLiteral("-")
                                         : entry->text() + (entry->isChecked() ? QStringLiteral(" *") : QString()));
    }
    return entries;
}

// False when the file cannot be opened or fewer bytes were written, so a QVERIFY catches a fixture
// that did not land.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The proxy part in a window of its own over the harness's settings.
struct ProxyWindow {
    test::PageAreaHarness area;
    // Answers No until a test sets yesNoAnswer, so a restart is refused unless a test asks
    // otherwise.
    test::ScriptedQuestions questions{false};
    // Made only in start(), once the page area exists; declared after area, so both are destroyed
    // before it.
    std::unique_ptr<test::PartContext> host;
    std::unique_ptr<ProxyPart> part;
    // The addresses each restart would have reopened, kept instead of restarting.
    QList<QStringList> restarts;

    TkrSettings &settings() { return area.settings(); }
    // The page area starts first because the part's context needs its PageArea and window.
    void start(const ProxyInForce &inForce) {
        PageArea &pages = area.start();
        host = std::make_unique<test::PartContext>(area.settings(), pages, &area.window());
        part = std::make_unique<ProxyPart>(inForce, questions);
        part->setRestarter([this](const QStringList &addresses) { restarts.append(addresses); });
        part->Created(host->context());
    }
    // Rebuilds the submenu each time, so settings changed since the last call show up.
    QStringList menu() {
        part->UpdateMenu();
        return shown(part->menu());
    }
};

}  // namespace

class ProxySwitchingTest : public QObject {
    Q_OBJECT

    MessageTable m_messages;

private Q_SLOTS:
    // Installed for the whole case so that Msg() in the comparisons reads the same table as the
    // part.
    void initTestCase() { InstallMessageTable(&m_messages); }
    void cleanupTestCase() { InstallMessageTable(nullptr); }

    void engineProxyServer_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("server");  // empty: refused
        QTest::newRow("host and port") << "proxy.example.org:3128"
                                       << "http://proxy.example.org:3128";
        QTest::newRow("IPv4") << " 10.0.0.1:8080 "
                              << "http://10.0.0.1:8080";
        QTest::newRow("http named") << "HTTP://proxy:80"
                                    << "http://proxy:80";
        QTest::newRow("socks5") << "socks5://127.0.0.1:1080"
                                << "socks5://127.0.0.1:1080";
        QTest::newRow("IPv6") << "[::1]:3128"
                              << "http://[::1]:3128";
        QTest::newRow("no port") << "proxy.example.org"
                                 << "";
        QTest::newRow("port zero") << "proxy:0"
                                   << "";
        QTest::newRow("port too large") << "proxy:65536"
                                        << "";
        QTest::newRow("other scheme") << "ftp://proxy:21"
                                      << "";
        // Refused as a whole, not cut at the blank.
        QTest::newRow("a flag hidden in the host") << "proxy:80 --no-sandbox"
                                                   << "";
        QTest::newRow("blank in the host") << "pro xy:80"
                                           << "";
        QTest::newRow("a login in the address") << "user:secret@proxy:80"
                                                << "";
        QTest::newRow("bad IPv6") << "[::g]:80"
                                  << "";
        QTest::newRow("IPv6 written long") << "[0:0::0001]:3128"
                                           << "http://[::1]:3128";
        QTest::newRow("NUL characters in an IPv6 address") << QStringLiteral("[::1%1n]:3128").arg(QChar(0)) << "";
        QTest::newRow("IPv6 with a scope") << "[fe80::1%eth0]:3128"
                                           << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void engineProxyServer() {
        QFETCH(QString, address);
        QFETCH(QString, server);
        const std::optional<QString> made = EngineProxyServer(address);
        // A refusal comes back empty, so one column covers both outcomes; every accepted row
        // expects a non-empty string.
        QCOMPARE(made.value_or(QString()), server);
    }

    // The local box and the field are joined into the stored text with "<local>" first and empty
    // entries dropped; the engine's list also drops the blanks inside entries: "a b; c" is stored
    // as is but goes to the engine as "ab;c".
    void bypassText_data() {
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("engine");
        QTest::newRow("local and hosts") << true << "*.example.org;intra"
                                         << "<local>;*.example.org;intra"
                                         << "<local>;*.example.org;intra";
        QTest::newRow("doubled and trailing") << false << "a;;b;"
                                              << "a;b"
                                              << "a;b";
        QTest::newRow("local alone") << true << ""
                                     << "<local>"
                                     << "<local>";
        QTest::newRow("blanks go for the engine") << false << "a b; c"
                                                  << "a b; c"
                                                  << "ab;c";
    }
    void bypassText() {
        QFETCH(bool, local);
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(QString, engine);
        QCOMPARE(JoinBypass(local, field), stored);
        QCOMPARE(EngineBypassList(stored), engine);
        // Splitting the stored text gives back the box, and joining its parts again gives the same
        // stored text, though not always the field as typed ("a;;b;" comes back as "a;b").
        const BypassParts parts = SplitBypass(stored);
        QCOMPARE(parts.local, local);
        QCOMPARE(JoinBypass(parts.local, parts.rest), stored);
    }

    void proxyListFiles() {
        test::TempHive hive;
        const QString path = hive.filePath(QStringLiteral("proxies.txt"));
        // "address port name whois" gives address:port with the trailing "whois" dropped; an
        // address alone is its own name; blank lines and lines that are no proxy are skipped; a
        // scheme is kept.
        QVERIFY(writeFile(path,
                          "12.34.56.78 8080 Fast Proxy whois\n"
                          "\n"
                          "10.1.1.1:3128\n"
                          "not a proxy line\n"
                          "proxy.example.org:3128 Office proxy\n"
                          "socks5://127.0.0.1:1080 Tunnel\n"));
        const QList<TProxyItem> read = ReadProxyListFile(path);
        QCOMPARE(read, (QList<TProxyItem>{{"12.34.56.78:8080", "Fast Proxy"},
                                          {"10.1.1.1:3128", "10.1.1.1:3128"},
                                          {"proxy.example.org:3128", "Office proxy"},
                                          {"socks5://127.0.0.1:1080", "Tunnel"}}));
        // What the export writes, the import reads back.
        const QString copy = hive.filePath(QStringLiteral("copy.txt"));
        QVERIFY(WriteProxyListFile(copy, read));
        QCOMPARE(ReadProxyListFile(copy), read);
        // A missing file reads as an empty list.
        QVERIFY(ReadProxyListFile(hive.filePath(QStringLiteral("missing.txt"))).isEmpty());
    }

    void menuShowsTheProxyInForce() {
        ProxyWindow window;
        window.settings().SaveProxyList({{"10.0.0.1:8080", "First"}, {"10.0.0.2:8080", "Second"}});
        window.start({ProxyType::FromList, QStringLiteral("10.0.0.2:8080"), QString()});
        // Five fixed entries, then the list in order; the entry whose address is the one in force
        // is checked, and its tooltip holds the address.
        const QStringList fixed{"&Manage Proxy Servers...", "-", "&Direct Connection", "Use &System Proxy Settings", "-"};
        QCOMPARE(window.menu(), fixed + QStringList({"First", "Second *"}));
        QCOMPARE(window.part->menu()->actions().last()->toolTip(), QStringLiteral("10.0.0.2:8080"));

        // A proxy in force that the list does not hold shows as an extra item after the fixed ones.
        window.settings().SaveProxyList({{"10.0.0.1:8080", "First"}});
        // Checked and placed first because it is the proxy in force, not because of its place in
        // the list.
        QCOMPARE(window.menu(), fixed + QStringList({"10.0.0.2:8080 *", "First"}));
        QCOMPARE(window.menu(), fixed + QStringList({"10.0.0.2:8080 *", "First"}));  // once, not again

        // "Manage Proxy Servers..." opens the options at the proxy page.
        struct Opener : OptionsOpener {
            QStringList shown;
            void ShowOptions(const QString &page) override { shown << page; }
        } opener;
        window.part->setOptionsOpener(&opener);
        window.part->menu()->actions().first()->trigger();
        QCOMPARE(opener.shown, QStringList{QStringLiteral("tvNode_Proxy")});
    }

    void menuChecksDirectOrSystem() {
        ProxyWindow direct;
        direct.start({ProxyType::Direct, QString(), QString()});
        // Entries 2 and 3 are Direct and System, after Manage and its separator.
        QCOMPARE(direct.menu().mid(2, 2), (QStringList{"&Direct Connection *", "Use &System Proxy Settings"}));
        ProxyWindow system;
        system.start({ProxyType::System, QString(), QString()});
        QCOMPARE(system.menu().mid(2, 2), (QStringList{"&Direct Connection", "Use &System Proxy Settings *"}));
    }

    void choosingAsksToRestart() {
        ProxyWindow window;
        window.settings().SaveProxyList({{"10.0.0.1:8080", "First"}, {"10.0.0.2:8080", "Second"}});
        // The hive's value for a list proxy, read back raw further down.
        window.settings().SetProxyType(2);
        window.settings().SetProxyAddress(QStringLiteral("10.0.0.1:8080"));
        window.start({ProxyType::FromList, QStringLiteral("10.0.0.1:8080"), QString()});
        // An open page gives the restart an address to carry; only this one is open, hence one
        // address at the end.
        QVERIFY(window.area.open(QStringLiteral("about:blank")));

        // The system's settings while a list proxy is in force: stored for the next start, the
        // restart answered No; the proxy in force stays checked.
        window.part->ChooseSystem();
        QCOMPARE(window.questions.asked, QStringList{Msg("CKR_ProxyRestart")});
        QVERIFY(window.restarts.isEmpty());
        // The choice is stored even though the restart was answered No, while the menu still
        // checks the proxy in force.
        QCOMPARE(window.area.hive().readInteger(QStringLiteral("Software\\Ondrel\\Proxy"), QStringLiteral("ProxyType")), 0);
        QCOMPARE(window.menu().mid(2),
                 (QStringList{"&Direct Connection", "Use &System Proxy Settings", "-", "First *", "Second"}));

        // Choosing the proxy in force again stores it back and asks nothing.
        window.questions.asked.clear();
        // Index 5 is "First", the first list entry after the five fixed ones.
        window.part->menu()->actions().at(5)->trigger();
        QVERIFY(window.questions.asked.isEmpty());
        QCOMPARE(window.area.hive().readInteger(QStringLiteral("Software\\Ondrel\\Proxy"), QStringLiteral("ProxyType")), 2);

        // Another proxy of the list, answered Yes: the program restarts with its pages.
        window.questions.yesNoAnswer = true;
        // Index 6 is "Second"; with Yes the restarter is called once.
        window.part->menu()->actions().at(6)->trigger();
        QCOMPARE(window.questions.asked, QStringList{Msg("CKR_ProxyRestart")});
        QCOMPARE(window.settings().ProxyAddress(), QStringLiteral("10.0.0.2:8080"));
        QCOMPARE(window.restarts.size(), 1);
        QCOMPARE(window.restarts.first().size(), 1);
    }

    // Choosing what is already in force neither asks nor restarts.
    void choosingSystemWhileInForceAsksNothing() {
        ProxyWindow window;
        window.start({ProxyType::System, QString(), QString()});
        window.part->ChooseSystem();
        QVERIFY(window.questions.asked.isEmpty());
        QVERIFY(window.restarts.isEmpty());
    }

    void optionsPage() {
        ProxyWindow window;
        TkrSettings &settings = window.settings();
        settings.SaveProxyList({{"10.0.0.1:8080", "First"}});
        settings.SetProxyBypass(QStringLiteral("<LOCAL>;*.intra"));
        window.start({ProxyType::Direct, QString(), QString()});
        // The five fixed entries and the one list proxy.
        QCOMPARE(window.menu().size(), 6);

        const QString importFile = window.area.filePath(QStringLiteral("import.txt"));
        QVERIFY(writeFile(importFile, "10.0.0.1:8080 Again\n10.0.0.3 3128 Third proxy whois\n"));
        QString informed;
        OptionsServices services;
        // Whatever the dialog asks, the import file is returned; inform keeps the last message
        // shown.
        services.openFile = [&](QWidget *, const QString &, const QString &, const QString &) { return importFile; };
        services.inform = [&](QWidget *, const QString &text) { informed = text; };
        // The part adds its page to the dialog through extraPages.
        services.extraPages.append([&](TFrmOptions &dialog) { return window.part->MakeOptionsPage(dialog, settings); });
        TFrmOptions dialog(settings, services);
        QVERIFY(dialog.SelectPage(QStringLiteral("tvNode_Proxy")));
        auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("lvProxy"));
        auto *address = dialog.findChild<QLineEdit *>(QStringLiteral("edtProxyAddress"));
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("edtProxyName"));
        const auto click = [&](const char *button) { dialog.findChild<QPushButton *>(QLatin1String(button))->click(); };
        // "<LOCAL>" in capitals still checks the box and is kept out of the field.
        QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("cbProxyLocal"))->isChecked());
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("edtProxyBypass"))->text(), QStringLiteral("*.intra"));

        address->setText(QStringLiteral("socks5://127.0.0.1:1080"));
        // With no name the address is shown as the name too; the field is cleared after adding.
        click("btnProxyAdd");  // at the selected row, else first
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("socks5://127.0.0.1:1080"));
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("socks5://127.0.0.1:1080"));
        QVERIFY(address->text().isEmpty());
        address->setText(QStringLiteral("10.0.0.1:8080"));
        name->setText(QStringLiteral("Twice"));
        // An address already listed selects its row and keeps its name; nothing is added.
        click("btnProxyAdd");  // listed: selected, not added
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->currentItem()->text(1), QStringLiteral("First"));
        address->setText(QStringLiteral("proxy:80 --no-sandbox"));
        // A refused address is not added, and the message shown names it.
        click("btnProxyAdd");
        QCOMPARE(list->topLevelItemCount(), 2);
        QVERIFY(informed.contains(QStringLiteral("proxy:80 --no-sandbox")));
        click("btnProxyImport");  // the listed address is skipped
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->topLevelItem(2)->text(0), QStringLiteral("10.0.0.3:3128"));
        QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("Third proxy"));
        list->setCurrentItem(list->topLevelItem(2));
        // Moves the imported row above "First".
        click("btnProxyUp");
        // Unchecks the box, so the stored bypass holds no "<local>".
        dialog.findChild<QCheckBox *>(QStringLiteral("cbProxyLocal"))->click();
        dialog.findChild<QLineEdit *>(QStringLiteral("edtProxyBypass"))->setText(QStringLiteral("a;;b;"));
        // Writes the list order and the bypass to the settings, which the checks below read.
        dialog.Confirm();

        QCOMPARE(settings.ProxyList(), (QList<TProxyItem>{{"socks5://127.0.0.1:1080", "socks5://127.0.0.1:1080"},
                                                          {"10.0.0.3:3128", "Third proxy"},
                                                          {"10.0.0.1:8080", "First"}}));
        QCOMPARE(settings.ProxyBypass(), QStringLiteral("a;b"));
        // The rebuilt menu follows the new order; with Direct in force no list entry is checked.
        QCOMPARE(window.menu().mid(5), (QStringList{"socks5://127.0.0.1:1080", "Third proxy", "First"}));
    }
};

ONDREL_TEST_MAIN(ProxySwitchingTest)
#include "tst_proxy_switching.moc"
