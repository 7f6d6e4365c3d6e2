// The host's own rules, without the engine: option sets, bookkeeping, the page-state document,
// the history stream, the user agent.

#include "host/HistoryStream.h"
#include "host/HostOptions.h"
#include "host/PageState.h"
#include "host/UserAgent.h"
#include "host/ZTWebBrowser.h"
#include "support/FakeEngine.h"
#include "support/TestEnvironment.h"

#include <QDataStream>
#include <QTest>

using namespace ondrel;

namespace {

using RecordingEngine = test::FakeEngine;

}  // namespace

// Drives the host classes over a FakeEngine. The fake records what the host asks of it (travels,
// zoom, rebuilt history, navigations), and tests emit its engine signals by hand. Each test
// allocates a fresh engine with new and passes it to the host constructor.
class HostModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Pins the numbers that stored settings rely on: the default download options give 0x70, and
    // each listed option maps to its own fixed bit.
    void optionValues() {
        QCOMPARE(DownloadControlFlags(kDefaultDownloadOptions), 0x70u);
        QCOMPARE(DownloadFlagValue(DL_FORCEOFFLINE), 0x10000000u);
        QCOMPARE(DownloadFlagValue(DL_OFFLINE), 0x80000000u);
        QCOMPARE(HostFlagValue(ui_DIALOG), 0x1u);
        QCOMPARE(HostFlagValue(ui_ENABLE_FORMS_AUTOCOMPLETE), 0x4000u);
        QCOMPARE(HostFlagValue(ui_ENABLE_INPLACE_NAVIGATION), 0x10000u);
        QCOMPARE(HostFlagValue(ui_DPI_AWARE), 0x40000000u);
        // No host UI option may map to 0x8000; this is checked for every index below
        // ui_MemberCount.
        for (int i = 0; i < ui_MemberCount; ++i) QVERIFY(HostFlagValue(TDocHostUIFlagOption(i)) != 0x8000u);
    }

    // Each row turns a stored 32-bit number into an option set. 112 (0x70) gives the three default
    // options, and 0x1F keeps only DL_DLIMAGES because the low four bits match no option. The
    // single top bit 0x80000000 yields both options that share it.
    void optionsFromStoredNumber_data() {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<quint64>("expectedBits");
        QTest::newRow("default 112") << 112u << TDLCTOptions{DL_DLIMAGES, DL_VIDEOS, DL_BGSOUNDS}.bits();
        QTest::newRow("images and no scripts") << 0x90u << TDLCTOptions{DL_DLIMAGES, DL_NO_SCRIPTS}.bits();
        QTest::newRow("stray low bits ignored") << 0x1Fu << TDLCTOptions{DL_DLIMAGES}.bits();
        QTest::newRow("shared top bit gives both") << 0x80000000u << TDLCTOptions{DL_OFFLINEIFNOTCONNECTED, DL_OFFLINE}.bits();
        QTest::newRow("zero") << 0u << TDLCTOptions{}.bits();
    }
    void optionsFromStoredNumber() {
        QFETCH(quint32, flags);
        QFETCH(quint64, expectedBits);
        QCOMPARE(DownloadOptionsFromFlags(flags).bits(), expectedBits);
    }

    // A new TZTCustomWB starts with the default download options and the redirect-notification
    // flag among its UI options. Script errors are hidden and every engine feature the fake
    // records is switched on.
    void creationDefaultsAndDownloadMapping() {
        auto *engine = new RecordingEngine;
        TZTCustomWB host(nullptr, engine);
        QCOMPARE(host.DownloadOptions(), kDefaultDownloadOptions);
        QCOMPARE(host.DownloadControlFlags(), 0x70u);
        QVERIFY(host.DocHostUIFlagOptions().contains(ui_ENABLE_REDIRECT_NOTIFICATION));
        QCOMPARE(host.HostFlags(), 0x4u | 0x80u | 0x4000u | 0x40000u | 0x4000000u);
        QVERIFY(!host.ShowScriptError());
        QVERIFY(engine->images && engine->scripts && engine->plugins && engine->media && engine->sound);

        // This set has none of DL_DLIMAGES, DL_VIDEOS or DL_BGSOUNDS, and it turns every recorded
        // engine feature off. The stored number becomes 0x180, which is 0x80 plus 0x100, the bits
        // of the two options given.
        host.SetDownloadOptions({DL_NO_SCRIPTS, DL_NO_JAVA});
        QVERIFY(!engine->images);
        QVERIFY(!engine->scripts);
        QVERIFY(!engine->plugins);
        QVERIFY(!engine->media);
        QVERIFY(!engine->sound);
        QCOMPARE(host.DownloadControlFlags(), 0x180u);
    }

    void pageDefaultsFromSettings() {
        auto *engine = new RecordingEngine;
        TZTCustomWB host(nullptr, engine);
        // 0x10 | 0x80 reads as DL_DLIMAGES with DL_NO_SCRIPTS. Page defaults also drop the
        // redirect-notification option, so 0x4000000 leaves the host flags, and the engine ends up
        // registered.
        host.ApplyPageDefaults(0x10 | 0x80);
        QCOMPARE(host.DownloadOptions(), (TDLCTOptions{DL_DLIMAGES, DL_NO_SCRIPTS}));
        QVERIFY(!host.DocHostUIFlagOptions().contains(ui_ENABLE_REDIRECT_NOTIFICATION));
        QCOMPARE(host.HostFlags(), 0x4u | 0x80u | 0x4000u | 0x40000u);
        QVERIFY(engine->registered);
        QVERIFY(!engine->scripts);
    }

    // TkrLocalWB leaves scripts enabled on the engine even when DL_NO_SCRIPTS is set.
    void localBrowserKeepsScripts() {
        auto *engine = new RecordingEngine;
        TkrLocalWB local(nullptr, engine);
        local.SetDownloadOptions({DL_DLIMAGES, DL_NO_SCRIPTS});
        QVERIFY(engine->scripts);
    }

    // A title change is reported and kept as LastTitle unless it is "#" while the kept title
    // already ends with "#".
    void titleRule() {
        auto *engine = new RecordingEngine;
        TZTBaseWB host(nullptr, engine);
        QStringList fired;
        host.OnTitleChange = [&](TZTBaseWB *, const QString &t) { fired << t; };
        emit engine->TitleChange(QStringLiteral("Chapter #"));
        emit engine->TitleChange(QStringLiteral("#"));  // ignored: the title ends with "#"
        QCOMPARE(host.LastTitle(), QStringLiteral("Chapter #"));
        emit engine->TitleChange(QStringLiteral("Plain"));
        emit engine->TitleChange(QStringLiteral("#"));  // taken: "Plain" does not end with "#"
        QCOMPARE(fired, (QStringList{QStringLiteral("Chapter #"), QStringLiteral("Plain"), QStringLiteral("#")}));
    }

    // Every row starts from 40 of 100, set just before it. -1 gives 100, 3 of 4 scales to 75 and
    // 500 of 100 is capped at 100. A zero maximum or zero progress leaves the 40 in place.
    void progressRule_data() {
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("expected");
        QTest::newRow("done") << -1 << 0 << 100;
        QTest::newRow("half") << 50 << 100 << 50;
        QTest::newRow("scaled") << 3 << 4 << 75;
        QTest::newRow("capped") << 500 << 100 << 100;
        QTest::newRow("zero maximum keeps") << 30 << 0 << 40;
        QTest::newRow("zero progress keeps") << 0 << 100 << 40;
    }
    void progressRule() {
        QFETCH(int, progress);
        QFETCH(int, maximum);
        auto *engine = new RecordingEngine;
        TZTBaseWB host(nullptr, engine);
        // Sets a known 40, so the rows that ignore their input have a value to keep.
        emit engine->ProgressChange(40, 100);
        emit engine->ProgressChange(progress, maximum);
        QTEST(host.Progress(), "expected");
    }

    // Only top-frame navigations set the pending address. CurrentURL uses the engine's location,
    // but falls back to the pending address while the location is ABOUT:BLANK.
    void pendingAddressAndCurrentUrl() {
        auto *engine = new RecordingEngine;
        TZTBaseWB host(nullptr, engine);
        BeforeNavigateEvent frame{false, QUrl(QStringLiteral("http://frame/")), {}, 0, false};
        emit engine->BeforeNavigate2(&frame);
        QVERIFY(host.PendingAddress().isEmpty());
        BeforeNavigateEvent top{true, QUrl(QStringLiteral("http://top/")), {}, 0, false};
        emit engine->BeforeNavigate2(&top);
        QCOMPARE(host.PendingAddress(), QStringLiteral("http://top/"));
        engine->location = QStringLiteral("ABOUT:BLANK");
        QCOMPARE(host.CurrentURL(), QStringLiteral("http://top/"));
        engine->location = QStringLiteral("http://loaded/");
        QCOMPARE(host.CurrentURL(), QStringLiteral("http://loaded/"));
    }

    // Back and forward act only after CommandStateChange enables them. The engine records each
    // travel as a signed step, so TravelToStart with two back entries steps by -2.
    void commandStateAndTravel() {
        auto *engine = new RecordingEngine;
        TZTCustomWB host(nullptr, engine);
        QVERIFY(host.TravelBack());  // nothing to go back to: true, no travel
        QVERIFY(engine->travels.isEmpty());
        emit engine->CommandStateChange(WebEngine::CommandBack, true);
        emit engine->CommandStateChange(WebEngine::CommandForward, true);
        QVERIFY(host.CanGoBack() && host.CanGoForward());
        QVERIFY(host.TravelBack());
        QVERIFY(host.TravelForward());
        engine->back = {{QStringLiteral("http://b/"), {}}, {QStringLiteral("http://a/"), {}}};
        QVERIFY(host.TravelToStart());
        QCOMPARE(engine->travels, (QList<int>{-1, 1, -2}));
    }

    // Zoom is clamped to 10..1000 and reaches the engine only once there is a document; after that
    // it is applied again on every DocumentComplete. A non-zero refresh interval below 500 ms is
    // raised to 500, while 0 stays 0.
    void zoomClampAndRefreshFloor() {
        auto *engine = new RecordingEngine;
        TZTAdvBrowser host(nullptr, engine);
        QCOMPARE(host.Zoom(), 100);
        host.SetZoom(5);
        QCOMPARE(host.Zoom(), 10);
        host.SetZoom(5000);
        QCOMPARE(host.Zoom(), 1000);
        QVERIFY(engine->zoomApplied.isEmpty());  // no document yet
        engine->hasDocument = true;
        host.SetZoom(150);
        QCOMPARE(engine->zoomApplied, QList<int>{150});
        emit engine->DocumentComplete(true, QStringLiteral("http://x/"));
        QCOMPARE(engine->zoomApplied, (QList<int>{150, 150}));  // re-applied after completion

        host.SetAutoRefreshInterval(100);
        QCOMPARE(host.AutoRefreshInterval(), 500);
        host.SetAutoRefreshInterval(2000);
        QCOMPARE(host.AutoRefreshInterval(), 2000);
        host.SetAutoRefreshInterval(0);
        QCOMPARE(host.AutoRefreshInterval(), 0);
    }

    // The document is written as XML with urlItem at the root, and 0x90 appears as Download="144".
    // The address with & and < > and the title with double quotes must read back equal.
    void pageStateDocument() {
        PageStateDocument doc;
        doc.downloadFlags = 0x90;
        doc.zoom = 150;
        doc.autoRefresh = 5000;
        doc.current = {QStringLiteral("http://a/?x=1&y=<2>"), QString::fromUtf8("Gr\xC3\xBC\xC3\x9F \"quoted\"")};
        doc.back = {{QStringLiteral("http://b/"), QStringLiteral("B")}, {QStringLiteral("http://c/"), QStringLiteral("C")}};
        doc.forward = {{QStringLiteral("http://d/"), QStringLiteral("D")}};
        const QString text = WritePageState(doc);
        QVERIFY(text.startsWith(QStringLiteral("<urlItem><Options Download=\"144\" Zoom=\"150\" AutoRefresh=\"5000\"/>")));
        QVERIFY(text.contains(
            QStringLiteral("<urlBack><url URL=\"http://b/\" title=\"B\"/><url URL=\"http://c/\" title=\"C\"/></urlBack>")));
        QVERIFY(text.endsWith(QStringLiteral("<urlForward><url URL=\"http://d/\" title=\"D\"/></urlForward></urlItem>")));
        const auto parsed = ReadPageState(text);
        QVERIFY(parsed.has_value());
        QCOMPARE(*parsed->downloadFlags, 0x90u);
        QCOMPARE(*parsed->zoom, 150);
        QCOMPARE(*parsed->autoRefresh, 5000);
        QCOMPARE(parsed->current, doc.current);
        QCOMPARE(parsed->back, doc.back);
        QCOMPARE(parsed->forward, doc.forward);

        // With zero download flags the whole Options element is left out, even though zoom and
        // refresh are still set.
        doc.downloadFlags = 0;
        QVERIFY(!WritePageState(doc).contains(QStringLiteral("Options")));

        // A number its field cannot hold is left out, not wrapped into another value.
        const auto wide = ReadPageState(
            QStringLiteral("<urlItem><Options Download=\"-1\" Zoom=\"4294967446\" AutoRefresh=\"99999999999999999999\"/>"
                           "<url URL=\"http://a/\" title=\"A\"/></urlItem>"));
        QVERIFY(wide.has_value());
        // -1 cannot fit the unsigned flags. 4294967446 is 2^32 + 150 and would wrap to 150 in 32
        // bits, and the last number exceeds 64 bits. All three come back empty.
        QVERIFY(!wide->downloadFlags && !wide->zoom && !wide->autoRefresh);
    }

    // Titles and addresses that begin with U+FEFF or hold characters outside the basic plane
    // read back unchanged.
    void pageStateKeepsUnusualCharacters() {
        PageStateDocument doc;
        doc.current = {QStringLiteral("http://a/\uFEFF"), QStringLiteral("\uFEFFtitle \U0001F600")};
        doc.back = {{QStringLiteral("http://b/"), QStringLiteral("\uFEFF")}};
        doc.forward = {{QStringLiteral("http://d/\U0001D11E"), QStringLiteral("\uFEFF\uFEFF")}};
        const auto parsed = ReadPageState(WritePageState(doc));
        QVERIFY(parsed.has_value());
        QCOMPARE(parsed->current, doc.current);
        QCOMPARE(parsed->back, doc.back);
        QCOMPARE(parsed->forward, doc.forward);
    }

    // Empty input, non-XML input, another root element or cut-off text yields no document. Options
    // that are not numeric still parse, with their fields left empty.
    void pageStateBadInput_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("not xml") << "hello" << false;
        QTest::newRow("other root") << "<XMLURL/>" << false;
        QTest::newRow("truncated") << "<urlItem><url URL=\"http://a/\"" << false;
        QTest::newRow("options not numeric")
            << "<urlItem><Options Download=\"x\" Zoom=\"\"/><url URL=\"http://a/\" title=\"\"/></urlItem>" << true;
    }
    void pageStateBadInput() {
        QFETCH(QString, text);
        const auto parsed = ReadPageState(text);
        QTEST(parsed.has_value(), "parses");
        if (parsed) {
            QVERIFY(!parsed->downloadFlags);
            QVERIFY(!parsed->zoom);
            QVERIFY(!parsed->autoRefresh);
        }
    }

    // Options read from the text go through the same clamps as the setters: Zoom 5 becomes 10 and
    // AutoRefresh 100 becomes 500.
    void openPageStateAppliesOptionsAndFallsBack() {
        auto *engine = new RecordingEngine;
        TZTAdvBrowser host(nullptr, engine);
        const QString text = QStringLiteral(
            "<urlItem><Options Download=\"144\" Zoom=\"5\" AutoRefresh=\"100\"/><url URL=\"http://cur/\" title=\"\"/>"
            "<urlBack><url URL=\"http://b1/\" title=\"B1\"/><url URL=\"\" title=\"skipped\"/><url URL=\"http://b2/\" "
            "title=\"\"/></urlBack>"
            "<urlForward><url URL=\"http://f1/\" title=\"F1\"/></urlForward></urlItem>");
        QVERIFY(host.OpenPageState(text));
        QCOMPARE(host.DownloadOptions(), (TDLCTOptions{DL_DLIMAGES, DL_NO_SCRIPTS}));
        QCOMPARE(host.Zoom(), 10);
        QCOMPARE(host.AutoRefreshInterval(), 500);
        // The back list reaches the engine without the entry whose URL is empty. An empty title is
        // replaced by the entry's address, as b2 and cur show.
        QCOMPARE(engine->rebuilt.size(), 3);
        QCOMPARE(engine->rebuilt[0], (QList<TravelEntry>{{QStringLiteral("http://b1/"), QStringLiteral("B1")},
                                                         {QStringLiteral("http://b2/"), QStringLiteral("http://b2/")}}));
        QCOMPARE(engine->rebuilt[1].first(), (TravelEntry{QStringLiteral("http://cur/"), QStringLiteral("http://cur/")}));
        QVERIFY(engine->navigated.isEmpty());  // the stream loads the current entry

        // When history streaming fails, the host falls back to navigating to the current address.
        engine->streamingWorks = false;
        QVERIFY(host.OpenPageState(text));
        QCOMPARE(engine->navigated, QList<QUrl>{QUrl(QStringLiteral("http://cur/"))});

        // A document whose current entry has no address is refused, and so is text that is not a
        // page-state document.
        QVERIFY(!host.OpenPageState(QStringLiteral("<urlItem><url URL=\"\" title=\"x\"/></urlItem>")));
        QVERIFY(!host.OpenPageState(QStringLiteral("garbage")));
    }

    // On a fresh engine with nothing to save, SavePageState reports failure through ok. Once one
    // back entry exists it succeeds and writes the default download number 112.
    void savePageStateReportsEmptiness() {
        auto *engine = new RecordingEngine;
        TZTAdvBrowser host(nullptr, engine);
        bool ok = true;
        host.SavePageState(&ok);
        QVERIFY(!ok);
        engine->back = {{QStringLiteral("http://b/"), QStringLiteral("B")}};
        const QString text = host.SavePageState(&ok);
        QVERIFY(ok);
        QVERIFY(text.contains(QStringLiteral("Download=\"112\"")));
    }

    // The saved state follows every change of the page after it was saved once.
    void savedPageStateFollowsEveryChange() {
        // The lambda rereads the saved text on every call, so each check sees the state after the
        // change just made.
        auto *engine = new RecordingEngine;
        TZTAdvBrowser host(nullptr, engine);
        const auto current = [&host] { return ReadPageState(host.SavePageState()).value(); };
        engine->completeNavigation(QUrl(QStringLiteral("http://a/")), QStringLiteral("A"));
        QCOMPARE(current().current, (TravelEntry{QStringLiteral("http://a/"), QStringLiteral("A")}));
        engine->back = {{QStringLiteral("http://a/"), QStringLiteral("A")}};
        engine->completeNavigation(QUrl(QStringLiteral("http://b/")), QStringLiteral("B"));
        QCOMPARE(current().current, (TravelEntry{QStringLiteral("http://b/"), QStringLiteral("B")}));
        QCOMPARE(current().back, engine->back);
        engine->forward = {{QStringLiteral("http://c/"), QStringLiteral("C")}};
        QCOMPARE(current().forward, engine->forward);
        host.SetZoom(150);
        QCOMPARE(current().zoom, 150);
        host.SetAutoRefreshInterval(60000);
        QCOMPARE(current().autoRefresh, 60000);
        // Keeps the flags from before the change, to show that new download options alter them.
        const std::optional<quint32> flags = current().downloadFlags;
        host.SetDownloadOptions({DL_DLIMAGES});
        QVERIFY(current().downloadFlags != flags);
        QCOMPARE(current().downloadFlags, std::optional<quint32>(host.DownloadControlFlags()));
        // Two saves in a row with no change between them must give identical text.
        QCOMPARE(host.SavePageState(), host.SavePageState());
    }

    // Build keeps only entries it can stream. The javascript:, relative and view-source: entries
    // are dropped, which leaves a and c.
    void historyStreamDropsUnusableEntries() {
        const QList<TravelEntry> entries = {
            {QStringLiteral("http://a/"), QStringLiteral("A")},
            {QStringLiteral("javascript:alert(1)"), QStringLiteral("J")},
            {QStringLiteral("relative/page"), QStringLiteral("R")},
            {QStringLiteral("http://c/"), QString::fromUtf8("\xE2\x82\xAC")},
            {QStringLiteral("view-source:http://x/"), QStringLiteral("V")},
        };
        const QByteArray bytes = HistoryStream::Build(entries, 2);  // the current one is dropped
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_6_4);
        // The stream starts with three qint32 values: format, entry count and current index. Each
        // entry then follows as its address in bytes and its title.
        qint32 format, count, current;
        in >> format >> count >> current;
        QCOMPARE(format, HistoryStream::kStreamFormat);
        QCOMPARE(count, 2);
        QCOMPARE(current, 0);  // moved back to the nearest usable entry
        QByteArray url;
        QString title;
        in >> url >> title;
        QCOMPARE(url, QByteArray("http://a/"));
        QCOMPARE(title, QStringLiteral("A"));
        // A list with no usable entry gives an empty stream. Two bytes are too short to hold a
        // format, so StreamFormatOf returns -1.
        QVERIFY(HistoryStream::Build({{QStringLiteral("javascript:x"), {}}}, 0).isEmpty());
        QCOMPARE(HistoryStream::StreamFormatOf(QByteArray("\x00\x00", 2)), -1);
    }

    // The token goes just before the closing parenthesis after "; ", or after a space when there
    // is no parenthesis. Other shell tokens are removed together with their own semicolons, so the
    // inserted "; " follows the semicolon left before them.
    void productToken_data() {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("expected");
        QTest::newRow("parenthesis") << "Mozilla/5.0 (X11; Linux x86_64) Engine/1"
                                     << "Mozilla/5.0 (X11; Linux x86_64; Ondrel 3.0.5) Engine/1";
        QTest::newRow("no parenthesis") << "Agent/1.0"
                                        << "Agent/1.0 Ondrel 3.0.5";
        QTest::newRow("other shells removed") << "Mozilla/4.0 (compatible; MSIE 7.0; maxthon; Shell [http://shell.example/];)"
                                              << "Mozilla/4.0 (compatible; MSIE 7.0;; Ondrel 3.0.5)";
    }
    void productToken() {
        QFETCH(QString, agent);
        QTEST(AddProductToken(agent, QStringLiteral("3.0.5")), "expected");
    }
};

ONDREL_TEST_MAIN(HostModelTest)
#include "tst_host_model.moc"
