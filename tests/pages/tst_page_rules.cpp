// The page model's small rules and the closed-pages list, without an engine.

#include "pages/BlankPage.h"
#include "pages/ClosedPages.h"
#include "pages/PageRules.h"
#include "support/TestEnvironment.h"

#include <QTest>

#include <limits>

using namespace ondrel;

// Each test feeds a table of rows to a pure function and compares its result, so a changed rule
// shows up as one failing row that carries the inputs.
class PageRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newTabIndex_data() {
        QTest::addColumn<bool>("createBeside");
        // The count already includes the tab being made, so with six tabs the last valid index is
        // 5.
        QTest::addColumn<int>("count");  // with the new tab
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("expected");
        // With position 0 a beside tab goes right after the active one: active 1 gives 2, and
        // active 4 gives 5.
        QTest::newRow("beside: after the active middle tab") << true << 6 << 1 << 0 << 2;
        QTest::newRow("beside: active tab is the last") << true << 6 << 4 << 0 << 5;
        QTest::newRow("beside: only tab") << true << 1 << -1 << 0 << 0;
        QTest::newRow("beside: position given wins") << true << 6 << 1 << 4 << 4;
        // Position 6 is past the last index 5, so it is ignored and the active-plus-one rule gives
        // 2.
        QTest::newRow("beside: position out of range") << true << 6 << 1 << 6 << 2;
        // Without beside placement the result is always count minus one, 5 here, whatever position
        // is passed.
        QTest::newRow("not beside: last") << false << 6 << 1 << 0 << 5;
        QTest::newRow("not beside: position ignored") << false << 6 << 1 << 3 << 5;
    }
    void newTabIndex() {
        QFETCH(bool, createBeside);
        QFETCH(int, count);
        QFETCH(int, active);
        QFETCH(int, position);
        QFETCH(int, expected);
        QCOMPARE(NewTabIndex(createBeside, count, active, position), expected);
    }

    void activatedAfterClose_data() {
        QTest::addColumn<bool>("activePrevious");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        // Indexes are counted before the close: closing 2 of 5 gives its left neighbour 1 or its
        // right neighbour 3.
        QTest::newRow("middle, previous on: left") << true << 2 << 5 << 1;
        QTest::newRow("middle, previous off: right") << false << 2 << 5 << 3;
        // The first page has no left neighbour and the last has no right one, so each falls back
        // to the other side; a lone page leaves nothing to activate, -1.
        QTest::newRow("first, previous on: the second") << true << 0 << 5 << 1;
        QTest::newRow("last, previous off: left anyway") << false << 4 << 5 << 3;
        QTest::newRow("only page: none") << true << 0 << 1 << -1;
    }
    void activatedAfterClose() {
        QFETCH(bool, activePrevious);
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(int, expected);
        QCOMPARE(TabActivatedAfterClose(activePrevious, index, count), expected);
    }

    void progressImage_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("image");
        // Percentages fall into steps of twenty, 1–20 to 1 up to 81–99 to 5, with 0 and 100 as
        // their own images 0 and 6. Anything outside 0–100 gives -1, so the rows sit on every
        // step's edges.
        for (const auto &[p, i] : std::initializer_list<std::pair<int, int>>{{0, 0},
                                                                             {1, 1},
                                                                             {20, 1},
                                                                             {21, 2},
                                                                             {40, 2},
                                                                             {41, 3},
                                                                             {60, 3},
                                                                             {61, 4},
                                                                             {80, 4},
                                                                             {81, 5},
                                                                             {99, 5},
                                                                             {100, 6},
                                                                             {101, -1},
                                                                             {-5, -1}})
            QTest::addRow("%d%%", p) << p << i;
    }
    void progressImage() {
        QFETCH(int, percent);
        QFETCH(int, image);
        QCOMPARE(ProgressImage(percent), image);
    }

    void tabText_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<QString>("expected");
        // The ellipsis counts toward the width: 17 letters plus "..." make exactly 20.
        QTest::newRow("30 characters, width 20")
            << QStringLiteral("abcdefghijklmnopqrstuvwxyz0123") << 20 << QStringLiteral("abcdefghijklmnopq...");
        QTest::newRow("exactly the width") << QStringLiteral("abcdefghijklmnopqrst") << 20
                                           << QStringLiteral("abcdefghijklmnopqrst");
        // The ampersand is doubled so that the tab does not read it as a mnemonic marker.
        QTest::newRow("ampersand shown as itself") << QStringLiteral("Tom & Jerry") << 20 << QStringLiteral("Tom && Jerry");
        QTest::newRow("multi-byte characters count by bytes")
            << QString::fromUtf8("äöüäöüäöüäöü") << 10 << QString::fromUtf8("äöüä...");
        // Stored widths at the ends of the number range: all of the title, or the ellipsis alone.
        QTest::newRow("largest width") << QStringLiteral("abcdef") << std::numeric_limits<int>::max() << QStringLiteral("abcdef");
        // The three dots are never shortened, so any width below three, down to the smallest int,
        // yields the ellipsis alone; the largest int must not overflow while the width is worked
        // out.
        QTest::newRow("smallest width") << QStringLiteral("abcdef") << std::numeric_limits<int>::min() << QStringLiteral("...");
        QTest::newRow("width below the ellipsis") << QStringLiteral("abcdef") << 2 << QStringLiteral("...");
    }
    void tabText() {
        QFETCH(QString, title);
        QFETCH(int, maxWidth);
        QFETCH(QString, expected);
        QCOMPARE(TabTextForTitle(title, maxWidth), expected);
    }

    void mirroredPlacement() {
        // The states in each pair 3/4 and 5/6 swap, 0–2 map to themselves, and a value outside
        // these, 9, comes back as 2.
        const QList<QPair<int, int>> cases = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 3}, {5, 6}, {6, 5}, {9, 2}};
        for (const auto &[active, expected] : cases) QCOMPARE(int(MirroredPlacementState(PlacementState(active))), expected);
    }

    void snappingAfterACaptionMove_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<int>("expected");
        // A move snaps to another half only when it passes a fifth of the window's size; exactly a
        // fifth still stays.
        const QSize half(400, 600);  // w / 5 = 80, h / 5 = 120
        const int left = int(PlacementState::LeftHalf), right = int(PlacementState::RightHalf);
        const int top = int(PlacementState::TopHalf), bottom = int(PlacementState::BottomHalf);
        QTest::newRow("left half nudged stays") << left << QRect(QPoint(80, 120), half) << left;
        // The left half's home is x 0, so 81 is one pixel past the 80 limit.
        QTest::newRow("left half dragged right") << left << QRect(QPoint(81, 0), half) << right;
        QTest::newRow("left half dragged down") << left << QRect(QPoint(0, 121), half) << bottom;
        // The right half is measured from x 400, its own width, so 320 is 80 back and stays while
        // 319 goes left; y 200 passes 120 and goes down.
        QTest::newRow("right half nudged stays") << right << QRect(QPoint(320, 0), half) << right;
        QTest::newRow("right half dragged left") << right << QRect(QPoint(319, 0), half) << left;
        QTest::newRow("right half dragged down") << right << QRect(QPoint(400, 200), half) << bottom;
        const QSize wide(800, 300);  // w / 5 = 160, h / 5 = 60
        QTest::newRow("top half to the left") << top << QRect(QPoint(-161, 0), wide) << left;
        QTest::newRow("top half to the right") << top << QRect(QPoint(161, 0), wide) << right;
        QTest::newRow("top half down") << top << QRect(QPoint(0, 61), wide) << bottom;
        // Both offsets sit exactly on the 160 and 60 limits, so nothing changes.
        QTest::newRow("top half stays") << top << QRect(QPoint(-160, 60), wide) << top;
        // The bottom half's home is y 300, the height: 240 is 60 up and stays, 239 moves to the
        // top, and x -200 passes -160 to the left.
        QTest::newRow("bottom half stays") << bottom << QRect(QPoint(0, 240), wide) << bottom;
        QTest::newRow("bottom half up") << bottom << QRect(QPoint(0, 239), wide) << top;
        QTest::newRow("bottom half to the left") << bottom << QRect(QPoint(-200, 300), wide) << left;
        QTest::newRow("normal windows do not snap")
            << int(PlacementState::Normal) << QRect(QPoint(500, 500), half) << int(PlacementState::Normal);
    }
    void snappingAfterACaptionMove() {
        QFETCH(int, state);
        QFETCH(QRect, bounds);
        QFETCH(int, expected);
        QCOMPARE(int(SnappedPlacementState(PlacementState(state), bounds)), expected);
    }

    void arrangedHalves_data() {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("activeState");
        // Tabs alternate between the two halves. Even tabs take the first half unless the active
        // tab already sits in a half that the even-first rule would give to the other parity; then
        // the whole pattern is flipped.
        QTest::addColumn<QString>("halves");  // for tabs 0..3: f first half, s second half
        QTest::newRow("maximised active: even first") << 1 << int(PlacementState::Maximized) << QStringLiteral("fsfs");
        // Active tab 1 is odd and already in the second half, which even-first gives it, so
        // nothing flips.
        QTest::newRow("active already agrees") << 1 << int(PlacementState::BottomHalf) << QStringLiteral("fsfs");
        QTest::newRow("odd active in the first half: flipped") << 1 << int(PlacementState::TopHalf) << QStringLiteral("sfsf");
        QTest::newRow("even active in the second half: flipped")
            << 2 << int(PlacementState::BottomHalf) << QStringLiteral("sfsf");
    }
    void arrangedHalves() {
        QFETCH(int, active);
        QFETCH(int, activeState);
        QFETCH(QString, halves);
        for (int i = 0; i < halves.size(); ++i) {
            const bool first = halves.at(i) == u'f';
            QCOMPARE(ArrangedHalf(false, i, active, PlacementState(activeState)),
                     first ? PlacementState::TopHalf : PlacementState::BottomHalf);
        }
        // Side by side the same rule gives left and right halves.
        QCOMPARE(ArrangedHalf(true, 0, 0, PlacementState::Normal), PlacementState::LeftHalf);
        // The active tab in the right half keeps it, flipping the pattern so that tab 0 takes the
        // second half.
        QCOMPARE(ArrangedHalf(true, 0, 0, PlacementState::RightHalf), PlacementState::RightHalf);
    }

    void markColors() {
        // Colour references are 0x00BBGGRR: the first mark is red, the third blue.
        QCOMPARE(TabMarkColors().size(), 7);
        QCOMPARE(ColorFromRef(TabMarkColors().at(0)), QColor(255, 0, 0));
        QCOMPARE(ColorFromRef(TabMarkColors().at(2)), QColor(0, 0, 255));
        // The seventh entry is not checked here; only the count of seven is.
        QCOMPARE(ColorFromRef(TabMarkColors().at(3)), QColor(255, 255, 0));
        QCOMPARE(InverseColor(QColor(255, 0, 0)), QColor(0, 255, 255));
        // The inverse is 255 minus each channel: 255 - 0x80 = 0x7f and 255 - 0 = 255.
        QCOMPARE(InverseColor(QColor(0x80, 0x80, 0)), QColor(0x7f, 0x7f, 255));
    }

    void captions() {
        // The caption is the number, a dot and three spaces, then the title with its ampersand
        // doubled. An empty title falls back to the address.
        QCOMPARE(ReopenEntryCaption(3, QStringLiteral("A & B"), QStringLiteral("http://x/")), QStringLiteral("3.   A && B"));
        QCOMPARE(ReopenEntryCaption(1, QString(), QStringLiteral("http://x/")), QStringLiteral("1.   http://x/"));
        const QString longTitle(50, QLatin1Char('t'));
        // A 50-letter title keeps 40 letters and then "...".
        QCOMPARE(ReopenEntryCaption(2, longTitle, QString()),
                 QStringLiteral("2.   ") + QString(40, QLatin1Char('t')) + QStringLiteral("..."));
        QCOMPARE(TravelEntryCaption(QStringLiteral("Q&A")), QStringLiteral("Q&&A"));
        QCOMPARE(TravelEntryCaption(longTitle), QString(40, QLatin1Char('t')) + QStringLiteral("..."));
        // Mnemonic ampersands, the bracketed accelerator and the trailing dots are removed; the
        // space before the bracket stays.
        QCOMPARE(ReopenButtonHint(QStringLiteral("&Undo Close (&Z)..."), false, QString(), QString()),
                 QStringLiteral("Undo Close "));
        // With the flag set, a colon and then the title and address follow the cleaned text, each
        // on its own line.
        QCOMPARE(ReopenButtonHint(QStringLiteral("&Undo Close (&Z)"), true, QStringLiteral("T"), QStringLiteral("http://u/")),
                 QStringLiteral("Undo Close :\nT\nhttp://u/\n"));
    }

    void closedPagesListKeepsTheNewest() {
        ClosedPages list;
        // One more entry than the limit is remembered, and each call still reports success; the
        // oldest goes instead of the new one being refused.
        for (int i = 0; i <= ClosedPages::kLimit; ++i)
            QVERIFY(list.Remember(QString(), QStringLiteral("http://a/%1").arg(i), QStringLiteral("<urlItem/>")));
        QCOMPARE(list.size(), ClosedPages::kLimit);
        // Records are kept oldest first, so after the first address is evicted, index 0 holds
        // address 1 and the newest is at the end.
        QCOMPARE(list.records().first().url, QStringLiteral("http://a/1"));  // the oldest went
        QCOMPARE(list.TakeNewest()->url, QStringLiteral("http://a/%1").arg(ClosedPages::kLimit));
    }

    void closedPagesList() {
        ClosedPages list;
        // A blank-page address and an empty address are both refused, returning false, and add
        // nothing.
        QVERIFY(!list.Remember(QStringLiteral("blank"), QStringLiteral("About:Blank"), QString()));
        QVERIFY(!list.Remember(QStringLiteral("none"), QString(), QString()));
        QVERIFY(list.Remember(QStringLiteral("A"), QStringLiteral("http://a/"), QStringLiteral("<urlItem/>")));
        QVERIFY(list.Remember(QString(), QStringLiteral("http://b/"), QString()));
        // A title that is itself the blank address is replaced by the page's address, as an empty
        // title is.
        QVERIFY(list.Remember(QStringLiteral("about:blank"), QStringLiteral("http://c/"), QString()));
        // The same address again is stored as a separate record, which makes four in all.
        QVERIFY(list.Remember(QStringLiteral("A again"), QStringLiteral("http://a/"), QString()));
        QCOMPARE(list.size(), 4);
        QCOMPARE(list.records().at(1).title, QStringLiteral("http://b/"));  // no title: the address
        QCOMPARE(list.records().at(2).title, QStringLiteral("http://c/"));
        // By address: the oldest match, in any letter case.
        QCOMPARE(list.TakeByAddress(QStringLiteral("HTTP://A/"))->title, QStringLiteral("A"));
        QCOMPARE(list.TakeNewest()->title, QStringLiteral("A again"));
        QCOMPARE(list.TakeNewest()->url, QStringLiteral("http://c/"));
        QVERIFY(!list.TakeByAddress(QStringLiteral("http://zzz/")));
        // Only the record for b is left after the three takes; once it is gone the list is empty
        // and TakeNewest returns nothing.
        QCOMPARE(list.TakeAll().size(), 1);
        QVERIFY(list.isEmpty());
        QVERIFY(!list.TakeNewest());
    }

    void blankPageHtml() {
        // The template's query is split up: the part before "?" becomes the form's action, each
        // fixed parameter becomes a hidden input, and the parameter holding the search placeholder
        // becomes the text box.
        const QString html = BlankPageHtml(QStringLiteral("https://s.example/find?lang=en&q=[%UTF8URL%]"),
                                           QStringLiteral("https://h.example/"), 12, 34);
        QVERIFY(
            html.contains(QStringLiteral("<form method=\"get\" accept-charset=\"UTF-8\" action=\"https://s.example/find\">")));
        QVERIFY(html.contains(QStringLiteral("<input type=\"hidden\" name=\"lang\" value=\"en\">")));
        QVERIFY(html.contains(QStringLiteral("<input type=\"text\" name=\"q\"")));
        QVERIFY(html.contains(QStringLiteral("href=\"https://h.example/\"")));
        QVERIFY(html.contains(QStringLiteral(">12</td>")));
        QVERIFY(html.contains(QStringLiteral(">34</td>")));
        QVERIFY(html.contains(QStringLiteral("3.0.5")));
        // A template that puts the text into the path is expanded by the form's script; quotes
        // in it cannot end the script's string or the attribute.
        const QString path = BlankPageHtml(QStringLiteral("https://s.example/it's/%s/\"x\""), QString(), 0, 0);
        QVERIFY(path.contains(
            QStringLiteral("<form onsubmit=\"location.href='https://s.example/it\\'s/ONDRELSEARCHTEXT/&quot;x&quot;'")));
        QVERIFY(path.contains(QStringLiteral("<input type=\"text\" name=\"q\"")));
    }
};

ONDREL_TEST_MAIN(PageRulesTest)
#include "tst_page_rules.moc"
