// The pop-up blocker's rules, the zone map behind its trusted-sites switch, and the allowed-site dialog.

#include "filter/PopupBlocker.h"
#include "platform/ZoneMap.h"
#include "settings/TkrSettings.h"
#include "support/ScriptedQuestions.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <optional>

using namespace ondrel;
using ondrel::test::ScriptedQuestions;

// Registers InputKind with Qt's meta-type system so the decisions_data rows can carry it through
// QFETCH.
Q_DECLARE_METATYPE(ondrel::InputKind)

class PopupBlockerTest : public QObject {
    Q_OBJECT

    std::optional<test::TempHive> m_hive;
    // Points into the settings owned by m_hive, so it is valid only between init and cleanup; init
    // reassigns it after each fresh hive.
    TkrSettings *m_settings = nullptr;
    // Built over the same temporary hive as the settings, so the zone mappings a test adds are
    // what the blocker's zone callback sees.
    std::unique_ptr<ZoneMap> m_zones;
    // Holds the scripted answers and records the questions asked; init replaces it, so answers and
    // records set by one test never reach the next.
    ScriptedQuestions m_questions;
    // Created last in init and destroyed first in cleanup, because it refers to the settings and
    // questions and its zone callback reads m_zones.
    std::unique_ptr<PopupBlocker> m_blocker;

    // Every request comes from the same opener page to a pop-up on another host; only the opener's
    // activity, the gesture flag and the two recent input kinds vary. Both kinds default to None,
    // which no row treats as a click.
    static NewWindowRequest request(bool active, bool gesture, InputKind previous = InputKind::None,
                                    InputKind last = InputKind::None) {
        NewWindowRequest r;
        r.openerUrl = QStringLiteral("http://news.example.com/article");
        r.requestedUrl = QStringLiteral("http://ads.example.net/pop");
        r.openerIsActive = active;
        r.userGesture = gesture;
        r.recentInput = {previous, last};
        return r;
    }

private Q_SLOTS:
    // Each test gets its own temporary hive, so blocker bits, the blocked counter, allowed sites
    // and zone mappings never carry over between tests.
    void init() {
        m_hive.emplace();
        m_settings = &m_hive->settings();
        m_zones = std::make_unique<ZoneMap>(m_hive->hive());
        m_questions = ScriptedQuestions(false);
        // The callback converts ZoneMap's zone to int and reads m_zones at call time, so mappings
        // added later in a test still count.
        m_blocker = std::make_unique<PopupBlocker>(*m_settings, m_questions,
                                                   [this](const QString &url) { return int(m_zones->ZoneOf(url)); });
    }
    // Tears down in reverse order of creation: the blocker, then the zone map, then the hive that
    // both use.
    void cleanup() {
        m_blocker.reset();
        m_zones.reset();
        m_hive.reset();
    }

    // Each row gives the blocker bits, the request's opener activity, gesture flag, previous and
    // last input kinds, override key and command-open flags, and whether the window should open.
    void decisions_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("gesture");
        QTest::addColumn<InputKind>("previous");
        QTest::addColumn<InputKind>("last");
        QTest::addColumn<bool>("overrideKey");
        QTest::addColumn<bool>("commandOpen");
        QTest::addColumn<bool>("opens");
        const auto none = InputKind::None;
        QTest::newRow("smart: a script's own window") << 1 << true << false << none << none << false << false << false;
        QTest::newRow("smart: a click the engine saw") << 1 << true << true << none << none << false << false << true;
        QTest::newRow("smart: a left click in the record")
            << 1 << true << false << InputKind::LeftDown << InputKind::LeftUp << false << false << true;
        QTest::newRow("smart: a right click in the record")
            << 1 << true << false << InputKind::RightDown << InputKind::RightUp << false << false << true;
        // The kinds are set directly on the request here, so a right press followed by a move
        // still counts; recording a move through RecentInput would have wiped the kinds instead.
        QTest::newRow("smart: right button held")
            << 1 << true << false << InputKind::RightDown << InputKind::MouseMove << false << false << true;
        // A press with no release is not a click: LeftDown as the last kind leaves the window
        // refused.
        QTest::newRow("smart: a press without release")
            << 1 << true << false << none << InputKind::LeftDown << false << false << false;
        // An inactive opener is refused even with a gesture and a full left click in its record.
        QTest::newRow("smart: a background page, even on a click")
            << 1 << false << true << InputKind::LeftDown << InputKind::LeftUp << false << false << false;
        QTest::newRow("no switch: every window opens") << 0 << false << false << none << none << false << false << true;
        QTest::newRow("engine rule: a script's own window") << 14 << true << false << none << none << false << false << false;
        QTest::newRow("engine rule: a click") << 14 << false << true << none << none << false << false << true;
        // The override key refuses the window from a background page even though the engine saw a
        // gesture; the next row lets the same request through from the active page.
        QTest::newRow("engine rule: override key in a background page")
            << 14 << false << true << none << none << true << false << false;
        QTest::newRow("engine rule: override key in the active page")
            << 14 << true << true << none << none << true << false << true;
        // commandOpen lets the window through with no gesture from an inactive opener.
        QTest::newRow("engine rule: the program opens a link") << 14 << false << false << none << none << false << true << true;
    }
    // Checks both the answer and the counter: each refusal raises PopupsBlocked by exactly one,
    // and an allowed window leaves it unchanged.
    void decisions() {
        QFETCH(int, bits);
        QFETCH(bool, active);
        QFETCH(bool, gesture);
        QFETCH(InputKind, previous);
        QFETCH(InputKind, last);
        QFETCH(bool, overrideKey);
        QFETCH(bool, commandOpen);
        QFETCH(bool, opens);
        m_settings->SetPopupBlocker(bits);
        NewWindowRequest r = request(active, gesture, previous, last);
        r.overrideKey = overrideKey;
        r.commandOpen = commandOpen;
        // Read before the call so the check holds whatever value the fresh hive starts the counter
        // at.
        const qint64 before = m_settings->PopupsBlocked();
        QCOMPARE(m_blocker->AllowNewWindow(r), opens);
        QCOMPARE(m_settings->PopupsBlocked(), before + (opens ? 0 : 1));  // every refusal counts once
    }

    // With bits 1 and 2, a window opened at load time is refused until the opener's host is mapped
    // to the trusted zone; the same request then opens, and dropping bit 2 makes the zone
    // irrelevant again.
    void trustedSitesOpenEveryWindow() {
        m_settings->SetPopupBlocker(1 | 2);
        const NewWindowRequest loadTime = request(true, false);
        QVERIFY(!m_blocker->AllowNewWindow(loadTime));
        // The wildcard covers news.example.com, the opener's host; the trusted check goes by the
        // opener's address, as the next line confirms.
        QVERIFY(m_zones->SetZoneMapping(ZoneMap::Trusted, QStringLiteral("*.example.com"), true));
        QCOMPARE(m_zones->ZoneOf(loadTime.openerUrl), ZoneMap::Trusted);
        QVERIFY(m_blocker->AllowNewWindow(loadTime));
        QVERIFY(m_blocker->AllowNewWindow(request(false, false)));  // even from a background page
        m_settings->SetPopupBlocker(1);                             // without the switch the zone does not count
        QVERIFY(!m_blocker->AllowNewWindow(loadTime));
    }

    void allowedSitesMatchAnywhereInLowerCase() {
        m_settings->SetPopupBlocker(1 | 4);
        m_settings->AddAllowedSite(QStringLiteral("News.Example.com"));
        QVERIFY(!m_blocker->AllowNewWindow(request(true, false)));  // capitals never match
        m_settings->AddAllowedSite(QStringLiteral("example.com/art"));
        // Once an entry matches, even a request from a background page opens.
        QVERIFY(m_blocker->AllowNewWindow(request(false, false)));
        NewWindowRequest blank = request(true, false);
        m_settings->AddAllowedSite(QStringLiteral("*"));
        blank.openerUrl = QStringLiteral("about:blank");
        QVERIFY(!m_blocker->AllowNewWindow(blank));
    }

    // With bit 1 and confirmation on, the blocker asks before refusing. No lets the window open
    // and leaves the counter; Yes refuses and counts once; a ticked "don't ask" box turns
    // ConfirmClosePopWin off, so the third request is refused without a question and only two are
    // recorded.
    void confirmationAsksBeforeRefusing() {
        m_settings->SetPopupBlocker(1);
        m_settings->SetConfirmClosePopWin(true);
        m_questions.dontAskAnswer = Questions::kNo;
        const qint64 before = m_settings->PopupsBlocked();
        QVERIFY(m_blocker->AllowNewWindow(request(true, false)));  // No: the window opens after all
        QCOMPARE(m_settings->PopupsBlocked(), before);
        QCOMPARE(m_questions.asked.size(), 1);
        // The question starts with the requested address, a blank line and then the explanation.
        QVERIFY(m_questions.asked.first().startsWith(QStringLiteral("http://ads.example.net/pop\n\nThis URL is in your popup")));
        m_questions.dontAskAnswer = Questions::kYes;
        m_questions.leaveChecked = true;
        QVERIFY(!m_blocker->AllowNewWindow(request(true, false)));
        QCOMPARE(m_settings->PopupsBlocked(), before + 1);
        QVERIFY(!m_settings->ConfirmClosePopWin());  // "Don't ask me again" switched the question off
        QVERIFY(!m_blocker->AllowNewWindow(request(true, false)));
        QCOMPARE(m_questions.asked.size(), 2);
    }

    // Each row pairs an address with the text the allowed-site dialog proposes: scheme and path
    // dropped and the host lower-cased with its port kept, the first path segment for a file
    // address, and the whole address when it has no slashes.
    void allowSiteProposesTheHost_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("proposal");
        QTest::newRow("host with port") << "HTTP://Www.Example.com:8080/path/page.html"
                                        << "www.example.com:8080";
        QTest::newRow("file address") << "file:///home/user/page.html"
                                      << "home";
        QTest::newRow("no slashes") << "about:blank"
                                    << "about:blank";
    }
    void allowSiteProposesTheHost() {
        QFETCH(QString, address);
        QFETCH(QString, proposal);
        QCOMPARE(PopupBlocker::AllowSiteProposal(address), proposal);
    }

    // AskAllowSite proposes AllowSiteProposal of the address and returns true only when the answer
    // was added. An answer of about:blank returns false, and so does a cancelled dialog (no text
    // answer); the list ends with its single first entry.
    void allowSiteAddsTheAnswer() {
        m_questions.textAnswer = QStringLiteral("www.example.com:8080");
        QVERIFY(m_blocker->AskAllowSite(QStringLiteral("http://www.example.com:8080/x")));
        QCOMPARE(m_questions.proposedText, QStringLiteral("www.example.com:8080"));
        QCOMPARE(m_settings->AllowedSites(), QStringList{QStringLiteral("www.example.com:8080")});
        m_questions.textAnswer = QStringLiteral("about:blank");
        QVERIFY(!m_blocker->AskAllowSite(QStringLiteral("about:blank")));
        m_questions.textAnswer.reset();  // Cancel
        QVERIFY(!m_blocker->AskAllowSite(QStringLiteral("http://other.example/")));
        QCOMPARE(m_settings->AllowedSites().size(), 1);
    }

    void zoneMapFindsTheMostSpecificEntry() {
        QCOMPARE(m_zones->ZoneOf(QStringLiteral("http://www.example.com/")), ZoneMap::Internet);
        QCOMPARE(m_zones->ZoneOf(QStringLiteral("file:///tmp/a.html")), ZoneMap::LocalMachine);
        QVERIFY(m_zones->SetZoneMapping(ZoneMap::Trusted, QStringLiteral("*.example.com"), true));
        QVERIFY(m_zones->SetZoneMapping(ZoneMap::Restricted, QStringLiteral("http://bad.example.com"), true));
        QCOMPARE(m_zones->ZoneOf(QStringLiteral("https://a.b.example.com/x")), ZoneMap::Trusted);
        QCOMPARE(m_zones->ZoneOf(QStringLiteral("http://bad.example.com/")), ZoneMap::Restricted);
        QCOMPARE(m_zones->ZoneOf(QStringLiteral("https://bad.example.com/")), ZoneMap::Trusted);  // mapped for http only
        QCOMPARE(m_zones->ZoneOf(QStringLiteral("https://example.org/")), ZoneMap::Internet);
        QVERIFY(m_zones->SetZoneMapping(ZoneMap::Trusted, QStringLiteral("*.example.com"), false));
        QCOMPARE(m_zones->ZoneOf(QStringLiteral("https://a.b.example.com/x")), ZoneMap::Internet);
        QVERIFY(!m_zones->SetZoneMapping(ZoneMap::Trusted, QStringLiteral("*.10.0.0.1"), true));  // a pattern of no site
        QVERIFY(!m_zones->SetZoneMapping(ZoneMap::Trusted, QString(), true));
    }

    // userAsked looks at the last two kinds recorded: LeftDown then LeftUp counts, and a move
    // wipes both to None. RightDown then HitTest counts too, but a Wheel after them shifts
    // RightDown out and leaves HitTest and Wheel, which do not.
    void recentInputRecordFollowsTheRule() {
        RecentInput record;
        record.record(InputKind::LeftDown);
        record.record(InputKind::LeftUp);
        QVERIFY(record.userAsked());
        record.record(InputKind::MouseMove);  // any movement wipes the kinds
        QCOMPARE(record.previous, InputKind::None);
        QCOMPARE(record.last, InputKind::None);
        QVERIFY(!record.userAsked());
        record.record(InputKind::RightDown);
        record.record(InputKind::HitTest);
        QVERIFY(record.userAsked());
        record.record(InputKind::Wheel);
        QVERIFY(!record.userAsked());
    }
};

ONDREL_TEST_MAIN(PopupBlockerTest)

#include "tst_popup_blocker.moc"
