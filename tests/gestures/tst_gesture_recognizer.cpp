// The gesture recogniser, the gesture table and the recent-input record, without a window.

#include "common/RecentInput.h"
#include "gestures/GestureRecognizer.h"
#include "gestures/GestureTable.h"
#include "settings/TkrSettings.h"

#include <QTest>

using namespace ondrel;

using Points = QList<QPoint>;
// Lets the releaseDecides rows carry Release, and the recent-input rows carry InputKind, through
// QFETCH.
Q_DECLARE_METATYPE(GestureRecognizer::Release)
Q_DECLARE_METATYPE(ondrel::InputKind)

namespace {

// Every drawn gesture starts here; the expected reference points in the rows are offsets from it.
const QPoint kPress(500, 400);

// Presses at kPress and moves through the points (offsets from the press), one tick apart.
GestureRecognizer drawn(const Points &offsets) {
    // Ticks start at 1000 and rise by one per move, so results never depend on the real clock.
    GestureRecognizer recognizer;
    recognizer.Press(kPress);
    quint32 tick = 1000;
    for (const QPoint &offset : offsets) recognizer.MoveTo(kPress + offset, tick++);
    return recognizer;
}

}  // namespace

class GestureRecognizerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // As the rows show, a move becomes a letter (R, L, U or D) once it reaches 15 pixels from the
    // reference point along its longer axis. Below 15 on both axes nothing changes. Any move that
    // counts as a stroke moves the reference, even one without a letter such as 20 right and 20
    // down, where neither axis is longer. A letter equal to the previous one is not added again,
    // and the path stops at ten letters.
    void strokesBecomeLetters_data() {
        QTest::addColumn<Points>("offsets");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QPoint>("reference");
        QTest::newRow("no move") << Points{} << QString() << QPoint(0, 0);
        QTest::newRow("under 15 on both axes") << Points{{14, -14}} << QString() << QPoint(0, 0);
        QTest::newRow("exactly 15 right") << Points{{15, 0}} << QStringLiteral("R") << QPoint(15, 0);
        QTest::newRow("15 up") << Points{{3, -15}} << QStringLiteral("U") << QPoint(3, -15);
        // 10 right stays under 15, so the reference stays at the press and the second move is
        // measured from there: 20 right gives R.
        QTest::newRow("short moves add up from the reference")
            << Points{{10, 0}, {20, 2}} << QStringLiteral("R") << QPoint(20, 2);
        QTest::newRow("20 right and 20 down: no letter, the reference moves") << Points{{20, 20}} << QString() << QPoint(20, 20);
        // From (0, 30) the next move is (-20, 20), equal on both axes, so no letter is added but
        // the reference still moves.
        QTest::newRow("equal diagonal after a letter") << Points{{0, 30}, {-20, 50}} << QStringLiteral("D") << QPoint(-20, 50);
        QTest::newRow("right, left, right") << Points{{40, 0}, {0, 0}, {40, 0}} << QStringLiteral("RLR") << QPoint(40, 0);
        // Each step is 15 right of the last reference, but repeated R letters collapse into one.
        QTest::newRow("slow drag right: one letter")
            << Points{{15, 0}, {30, 1}, {45, 0}, {60, -2}, {75, 0}} << QStringLiteral("R") << QPoint(75, 0);
        QTest::newRow("left then up") << Points{{-40, 5}, {-45, -40}} << QStringLiteral("LU") << QPoint(-45, -40);
        // (16, -30) is mostly up, giving U; from there (44, 10) is mostly right, giving R.
        QTest::newRow("the longer axis wins") << Points{{16, -30}, {60, -20}} << QStringLiteral("UR") << QPoint(60, -20);
        Points zigzag;
        // Odd moves go to 40 right and even ones back to 0, so every move reverses direction; the
        // eleventh and twelfth come after the path is full and leave the reference at the tenth
        // move's point.
        for (int i = 1; i <= 12; ++i) zigzag << QPoint(i % 2 ? 40 : 0, 0);
        QTest::newRow("ten letters at most") << zigzag << QStringLiteral("RLRLRLRLRL") << QPoint(0, 0);
    }
    // StartPoint stays the press point whatever the strokes did.
    void strokesBecomeLetters() {
        QFETCH(Points, offsets);
        QFETCH(QString, path);
        QFETCH(QPoint, reference);
        const GestureRecognizer recognizer = drawn(offsets);
        QCOMPARE(recognizer.Path(), path);
        QCOMPARE(recognizer.ReferencePoint(), kPress + reference);
        QCOMPARE(recognizer.StartPoint(), kPress);
    }

    // MoveTo reports DeadZone for a move under 15 on both axes, Stroke for one that moves the
    // reference, and Ignored once the path is full.
    void movesReportWhatTheyDid() {
        GestureRecognizer recognizer;
        recognizer.Press(kPress);
        QCOMPARE(recognizer.MoveTo(kPress + QPoint(14, 14), 10), GestureRecognizer::Move::DeadZone);
        QCOMPARE(recognizer.MoveTo(kPress + QPoint(20, 20), 20), GestureRecognizer::Move::Stroke);
        QCOMPARE(recognizer.Path(), QString());
        QCOMPARE(recognizer.LastStrokeTick(), 20u);  // a stroke without a letter still counts as movement
        // Starting from the reference at (20, 20), moves alternate 40 right and 40 left of it,
        // adding R and L until kMaxLetters is reached.
        for (int i = 1; recognizer.Path().size() < GestureRecognizer::kMaxLetters; ++i)
            recognizer.MoveTo(kPress + QPoint(i % 2 ? 60 : 20, 20), quint32(20 + i));
        const quint32 lastTick = recognizer.LastStrokeTick();
        const QPoint reference = recognizer.ReferencePoint();
        // A full path ignores every further move: no letter, no time, no reference point.
        QCOMPARE(recognizer.MoveTo(reference + QPoint(0, 100), lastTick + 50), GestureRecognizer::Move::Ignored);
        QCOMPARE(recognizer.LastStrokeTick(), lastTick);
        QCOMPARE(recognizer.ReferencePoint(), reference);
        QCOMPARE(recognizer.Path().size(), GestureRecognizer::kMaxLetters);
    }

    // A new press empties the path, clears Started and puts the reference at the new press point,
    // so Start succeeds once more.
    void aPressStartsAfresh() {
        GestureRecognizer recognizer = drawn({{40, 0}, {40, 40}});
        QVERIFY(recognizer.Start());
        QVERIFY(!recognizer.Start());  // only the first move after a press starts the drag
        QCOMPARE(recognizer.Path(), QStringLiteral("RD"));
        recognizer.Press(QPoint(10, 10));
        QCOMPARE(recognizer.Path(), QString());
        QVERIFY(!recognizer.Started());
        QCOMPARE(recognizer.ReferencePoint(), QPoint(10, 10));
        QVERIFY(recognizer.Start());
    }

    // Finish compares the release tick with the last stroke tick, with the difference taken modulo
    // 2 to the 32: below the time-out the gesture runs, at or above it is abandoned, and with no
    // path the release is passed on. From 0xFFFFFF00 to 0xF0 is 496 ticks, under 500, so Run; to
    // 0x100 is 512, so Abandoned. The 499 and 500 rows mark the boundary.
    void releaseDecides_data() {
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<quint32>("lastStroke");
        QTest::addColumn<quint32>("release");
        QTest::addColumn<int>("timeOut");
        QTest::addColumn<GestureRecognizer::Release>("expected");
        using R = GestureRecognizer::Release;
        QTest::newRow("nothing drawn") << false << 1000u << 5000u << 500 << R::PassOn;
        QTest::newRow("released in time") << true << 1000u << 1499u << 500 << R::Run;
        QTest::newRow("held still for the time-out") << true << 1000u << 1500u << 500 << R::Abandoned;
        QTest::newRow("tick wrapped, in time") << true << 0xFFFFFF00u << 0x000000F0u << 500 << R::Run;
        QTest::newRow("tick wrapped, too late") << true << 0xFFFFFF00u << 0x00000100u << 500 << R::Abandoned;
        QTest::newRow("time-out 0 abandons everything") << true << 1000u << 1000u << 0 << R::Abandoned;
        // Time-out -1 still runs a gesture released 899000 ticks after its last stroke.
        QTest::newRow("a negative time-out is a huge one") << true << 1000u << 900000u << -1 << R::Run;
    }
    void releaseDecides() {
        QFETCH(bool, drawn);
        QFETCH(quint32, lastStroke);
        QFETCH(quint32, release);
        QFETCH(int, timeOut);
        QFETCH(GestureRecognizer::Release, expected);
        GestureRecognizer recognizer;
        recognizer.Press(kPress);
        // A move of 40 down gives a D letter stamped with the row's tick.
        if (drawn) recognizer.MoveTo(kPress + QPoint(0, 40), lastStroke);
        QCOMPARE(recognizer.Finish(release, timeOut), expected);
        // The path stays after the release; the next press empties it.
        QCOMPARE(recognizer.Path().isEmpty(), !drawn);
    }

    // SplitCommaText separates items at commas or blanks; a blank next to a comma starts no extra
    // item, and blanks around the text are dropped. Double quotes keep blanks inside an item and a
    // doubled quote inside them stands for one quote. Empty items between or after commas are
    // kept, while empty text gives no items at all.
    void commaTextSplits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("commas") << QStringLiteral("DR,RLR") << QStringList{"DR", "RLR"};
        QTest::newRow("blank after the comma") << QStringLiteral("dr, rlr") << QStringList{"dr", "rlr"};
        QTest::newRow("blanks separate too") << QStringLiteral("a b,c") << QStringList{"a", "b", "c"};
        QTest::newRow("quotes group blanks") << QStringLiteral("\"a b\",c") << QStringList{"a b", "c"};
        QTest::newRow("doubled quote") << QStringLiteral("\"a\"\"b\"") << QStringList{"a\"b"};
        QTest::newRow("trailing comma") << QStringLiteral("R,") << QStringList{"R", ""};
        QTest::newRow("empty item between commas") << QStringLiteral("R,,L") << QStringList{"R", "", "L"};
        QTest::newRow("blanks around") << QStringLiteral("  U  ") << QStringList{"U"};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void commaTextSplits() {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QCOMPARE(SplitCommaText(text), items);
    }

    // GestureMatches compares whole comma-separated alternatives with the path, ignoring case. A
    // blank without a comma does not separate alternatives here, unlike in SplitCommaText, and
    // quotes around an alternative are removed. A prefix of an alternative and an empty setting
    // match nothing.
    void gestureTextsMatch_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same") << QStringLiteral("RDL") << QStringLiteral("RDL") << true;
        QTest::newRow("lower case") << QStringLiteral("l") << QStringLiteral("L") << true;
        QTest::newRow("first alternative") << QStringLiteral("DR,RLR") << QStringLiteral("DR") << true;
        QTest::newRow("second alternative") << QStringLiteral("DR,RLR") << QStringLiteral("RLR") << true;
        QTest::newRow("lower case with a blank") << QStringLiteral("dr, rlr") << QStringLiteral("RLR") << true;
        QTest::newRow("a prefix is no match") << QStringLiteral("RDL") << QStringLiteral("RD") << false;
        QTest::newRow("blanks without a comma do not split") << QStringLiteral("DR RLR") << QStringLiteral("RLR") << false;
        QTest::newRow("empty text") << QString() << QStringLiteral("L") << false;
        QTest::newRow("quoted alternative") << QStringLiteral("\"ud\",x") << QStringLiteral("UD") << true;
    }
    void gestureTextsMatch() {
        QFETCH(QString, setting);
        QFETCH(QString, path);
        QFETCH(bool, matches);
        QCOMPARE(GestureMatches(setting, path), matches);
    }

    // Each row gives a path and the command it finds in the default TMouseNavigation table; -1
    // marks paths that find none, such as LU and the ten-letter zigzag.
    void defaultsRunTheirCommands_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("command");  // -1: none
        using C = GestureCommand;
        const QList<std::pair<const char *, int>> rows = {
            {"L", int(C::GoBack)},
            {"R", int(C::GoForward)},
            {"DL", int(C::Stop)},
            {"RDL", int(C::Refresh)},
            {"DR", int(C::CloseTab)},
            {"RLR", int(C::CloseTab)},
            {"DU", int(C::NewBlankTab)},
            {"DUD", int(C::DuplicateTab)},
            {"LDR", int(C::ViewSource)},
            {"UL", int(C::PreviousTab)},
            {"UR", int(C::NextTab)},
            {"U", int(C::LinkInForeground)},
            {"D", int(C::LinkInBackground)},
            {"LU", -1},
            {"RLRLRLRLRL", -1},
        };
        // The path text doubles as the row name.
        for (const auto &[path, command] : rows) QTest::newRow(path) << QString::fromLatin1(path) << command;
    }
    void defaultsRunTheirCommands() {
        QFETCH(QString, path);
        QFETCH(int, command);
        const std::optional<GestureCommand> found = FindGestureCommand(TMouseNavigation(), path);
        QCOMPARE(found ? int(*found) : -1, command);
    }

    // FindGestureCommand checks the table rows in a fixed order and returns the first match. With
    // GoForward also set to L, L still goes back until GoBack is cleared; "u,D" for background
    // links loses U to the foreground row, which comes first. An empty path finds nothing, and
    // CloseTab has no action name while ViewSource has one.
    void theFirstMatchingRowWins() {
        TMouseNavigation settings;
        settings.GoForward = QStringLiteral("L");  // the same gesture as going back, later in the table
        settings.LinkInNewTabInBackGround = QStringLiteral("u,D");
        QCOMPARE(FindGestureCommand(settings, QStringLiteral("L")), GestureCommand::GoBack);
        QCOMPARE(FindGestureCommand(settings, QStringLiteral("U")), GestureCommand::LinkInForeground);
        settings.GoBack.clear();
        QCOMPARE(FindGestureCommand(settings, QStringLiteral("L")), GestureCommand::GoForward);
        QVERIFY(!FindGestureCommand(settings, QString()));
        QCOMPARE(GestureCommandName(GestureCommand::ViewSource), QStringLiteral("actView_ViewSource"));
        QVERIFY(GestureCommandName(GestureCommand::CloseTab).isEmpty());
    }

    // The rows show which pairs count as a click: a left or right press and release, or a right
    // press followed by the wheel. A lone press and a middle click do not, a move wipes an earlier
    // click, and a move before a click changes nothing.
    void recentInputKeepsClicksUntilAMove_data() {
        QTest::addColumn<QList<InputKind>>("kinds");
        QTest::addColumn<bool>("click");
        using K = InputKind;
        QTest::newRow("new page") << QList<K>{} << false;
        QTest::newRow("left click") << QList<K>{K::LeftDown, K::LeftUp} << true;
        QTest::newRow("right click") << QList<K>{K::RightDown, K::RightUp} << true;
        QTest::newRow("right press, then the wheel") << QList<K>{K::RightDown, K::Wheel} << true;
        QTest::newRow("left press only") << QList<K>{K::LeftDown} << false;
        QTest::newRow("click, then a move") << QList<K>{K::LeftDown, K::LeftUp, K::MouseMove} << false;
        QTest::newRow("middle click") << QList<K>{K::MiddleDown, K::MiddleUp} << false;
        QTest::newRow("move, then a click") << QList<K>{K::MouseMove, K::LeftDown, K::LeftUp} << true;
    }
    void recentInputKeepsClicksUntilAMove() {
        QFETCH(QList<InputKind>, kinds);
        QFETCH(bool, click);
        RecentInput record;
        std::int64_t now = 5000;
        // Each kind is recorded ten units after the one before, starting at 5010.
        for (InputKind kind : kinds) record.record(kind, now += 10);
        QCOMPARE(record.userAsked(), click);
    }

    // actedAt starts at -1 and actedWithin is false until something is recorded. The move wipes
    // the kinds but keeps actedAt at the release's 1100; actedWithin includes its bound, so 1500
    // minus 1100 equals 400 and passes while 1501 fails. recordKey and set both stamp a new time,
    // and set also stores both kinds.
    void recentInputTimesActions() {
        RecentInput record;
        QCOMPARE(record.actedAt, -1);
        QVERIFY(!record.actedWithin(1000, 1000));
        record.record(InputKind::LeftDown, 1000);
        record.record(InputKind::LeftUp, 1100);
        record.record(InputKind::MouseMove, 1200);  // wipes the kinds, not the time
        QCOMPARE(record.last, InputKind::None);
        QCOMPARE(record.actedAt, 1100);
        QVERIFY(record.actedWithin(1500, 400));
        QVERIFY(!record.actedWithin(1501, 400));
        record.recordKey(2000);
        QVERIFY(record.actedWithin(2100, 200));
        record.set(InputKind::LeftDown, InputKind::LeftUp, 3000);
        QVERIFY(record.userAsked());
        QCOMPARE(record.actedAt, 3000);
    }
};

// Runs with no GUI application object, since nothing here needs a window.
QTEST_GUILESS_MAIN(GestureRecognizerTest)
#include "tst_gesture_recognizer.moc"
