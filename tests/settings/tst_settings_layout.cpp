// The stored window placement and its rule, and the tool-bar and cool-bar layout records.

#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "settings/ToolBarLayout.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QtTest>

#include <memory>
#include <optional>

using namespace ondrel;

namespace {

// The program key each TkrSettings in these tests is opened on. kPos is its Pos subkey, where the
// tests read and write stored values directly.
const QString kProgramKey = QStringLiteral("\\software\\Ondrel");
const QString kPos = QStringLiteral("\\software\\Ondrel\\Pos");

// "a+,b-": buttons by name, visible (+) or hidden (-).
QList<ButtonState> buttons(const QString &text) {
    QList<ButtonState> list;
    // Each item's last character is the mark: chopped(1) drops it from the name, and only '+'
    // means visible. Empty items are skipped, so "" gives no buttons.
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        list.append({item.chopped(1), item.endsWith(QLatin1Char('+'))});
    return list;
}

// The inverse of buttons(), so results can be compared as text such as "c+,a-".
QString buttonsText(const QList<ButtonState> &list) {
    QStringList items;
    for (const ButtonState &b : list) items << b.name + (b.visible ? QLatin1Char('+') : QLatin1Char('-'));
    return items.join(QLatin1Char(','));
}

// The bands of the main window's cool bar as designed: all visible, one row, 100 pixels wide.
QList<BandState> designBands() {
    QList<BandState> bands;
    // Fields are given as name, visible, break before and width, the order in which bandsText
    // prints them.
    for (const char *name : {"tlbMainMenu", "tlbLinks", "tlbStandardBtn", "tlbPlugins", "tlbUrlBox", "tlbSearch"})
        bands.append({QLatin1String(name), true, false, 100});
    return bands;
}

// "name:visible:break:width" for each band in order.
QString bandsText(const QList<BandState> &bands) {
    QStringList items;
    for (const BandState &b : bands)
        items << QStringLiteral("%1:%2:%3:%4").arg(b.name).arg(int(b.visible)).arg(int(b.breakBefore)).arg(b.width);
    return items.join(QLatin1Char(' '));
}

// "name=value;name=value"
QList<StoredBand> storedBands(const QString &text) {
    // Splits at the first '='. The value keeps the rest unparsed, as "visible,index,break,width"
    // text.
    QList<StoredBand> list;
    for (const QString &item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        list.append({item.left(eq), item.mid(eq + 1)});
    }
    return list;
}

QString decisionText(const PlacementDecision &d) {
    // The flags print in the fixed order rect, centre, primary, maximise, which the expected
    // strings in decidePlacement_data follow.
    QStringList steps;
    if (d.setRect) steps << QStringLiteral("rect");
    if (d.moveToCentre) steps << QStringLiteral("centre");
    if (d.moveToPrimary) steps << QStringLiteral("primary");
    if (d.maximize) steps << QStringLiteral("maximise");
    return steps.join(QLatin1Char(','));
}

}  // namespace

class TestSettingsLayout : public QObject {
    Q_OBJECT

private:
    // Recreated by init and destroyed by cleanup, so each test function starts on an empty hive.
    // m_hive points into it and is only valid in between.
    std::optional<test::TempHive> m_temp;
    RegistryHive *m_hive = nullptr;

    // Each call builds a new settings object on the same hive, so reading through a second object
    // shows what reached the hive rather than what one object kept.
    std::unique_ptr<TkrSettings> start() { return std::make_unique<TkrSettings>(*m_hive, kProgramKey); }
    // Gives an empty optional when the value is absent.
    std::optional<qint32> posInt(const char *name) const { return m_hive->readInteger(kPos, QLatin1String(name)); }

private slots:
    void init() {
        m_temp.emplace();
        m_hive = &m_temp->hive();
    }
    void cleanup() { m_temp.reset(); }

    // ---- window placement ----

    void storedPlacementDefaults() {
        // With nothing stored, the placement comes back maximised and centred at (1, 1), with a
        // 550 by 400 rectangle at (200, 110).
        const WindowPlacement stored = start()->StoredWindowPlacement();
        QCOMPARE(stored.centre, QPoint(1, 1));
        QVERIFY(stored.maximized);
        QCOMPARE(stored.rect, QRect(200, 110, 550, 400));
    }

    // A maximised window keeps the normal rectangle stored before it, to come back to.
    void storeWindowPlacement() {
        auto settings = start();
        WindowPlacement normal;
        normal.centre = QPoint(250, 221);
        normal.maximized = false;
        normal.rect = QRect(100, 120, 300, 201);
        // A normal window stores its state as the text "wsNormal" and its rectangle as integers
        // such as Left and Height.
        settings->StoreWindowPlacement(normal);
        QCOMPARE(m_hive->readString(kPos, QStringLiteral("WindowState")), std::optional<QString>(QStringLiteral("wsNormal")));
        QCOMPARE(posInt("Left"), std::optional<qint32>(100));
        QCOMPARE(posInt("Height"), std::optional<qint32>(201));
        WindowPlacement read = start()->StoredWindowPlacement();
        QCOMPARE(read.centre, normal.centre);
        QVERIFY(!read.maximized);
        QCOMPARE(read.rect, normal.rect);

        WindowPlacement maximized;
        maximized.centre = QPoint(640, 400);
        maximized.maximized = true;
        maximized.rect = QRect(0, 0, 1280, 800);
        // After a maximised placement is stored, the centre and the flag change, but the rectangle
        // read back is still the normal one stored before.
        settings->StoreWindowPlacement(maximized);
        read = start()->StoredWindowPlacement();
        QCOMPARE(read.centre, maximized.centre);
        QVERIFY(read.maximized);
        QCOMPARE(read.rect, normal.rect);
    }

    void windowStateText_data() {
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<bool>("maximized");
        // An absent state reads as maximised, as does "wsMaximized" in any case. A trailing space,
        // an empty string or "wsNormal" does not, and an integer value gives the same answer as an
        // absent one.
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("wsMaximized") << QVariant(QStringLiteral("wsMaximized")) << true;
        QTest::newRow("WSMAXIMIZED") << QVariant(QStringLiteral("WSMAXIMIZED")) << true;
        QTest::newRow("wsmaximized") << QVariant(QStringLiteral("wsmaximized")) << true;
        QTest::newRow("wsNormal") << QVariant(QStringLiteral("wsNormal")) << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
        QTest::newRow("wsMaximized with a space") << QVariant(QStringLiteral("wsMaximized ")) << false;
        QTest::newRow("an integer") << QVariant(1) << true;
    }
    void windowStateText() {
        QFETCH(QVariant, state);
        QFETCH(bool, maximized);
        // Strings and integers are written with their own types. The invalid QVariant of the
        // absent row writes nothing.
        if (state.typeId() == QMetaType::QString) m_hive->writeString(kPos, QStringLiteral("WindowState"), state.toString());
        else if (state.isValid()) m_hive->writeInteger(kPos, QStringLiteral("WindowState"), state.toInt());
        QCOMPARE(start()->StoredWindowPlacement().maximized, maximized);
    }

    void decidePlacement_data() {
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<int>("monitors");  // 0: cannot tell monitors apart
        QTest::addColumn<QString>("steps");
        // The primary covers x 0 to 799 and y 0 to 599, and the second covers x 800 to 1823. On
        // the primary, only a maximised window needs a step.
        QTest::newRow("maximised on the primary") << QPoint(400, 300) << true << 2 << "maximise";
        QTest::newRow("normal on the primary") << QPoint(400, 300) << false << 2 << "rect";
        // A window maximised on the second monitor gets its rectangle, is moved to its centre
        // there, and is then maximised. A normal one only needs its rectangle.
        QTest::newRow("maximised on the second") << QPoint(1200, 300) << true << 2 << "rect,centre,maximise";
        QTest::newRow("normal on the second") << QPoint(1200, 300) << false << 2 << "rect";
        // QRect(800, 0, ...) starts at x 800 and QRect(0, 0, 800, 600) ends at (799, 599), so this
        // row and the next test the shared edge.
        QTest::newRow("first pixel of the second") << QPoint(800, 0) << true << 2 << "rect,centre,maximise";
        QTest::newRow("last pixel of the primary") << QPoint(799, 599) << true << 2 << "maximise";
        // With one monitor, the centre at (1200, 300) lies on no screen, so the window goes to the
        // primary and is maximised whatever was stored. A centre below both screens gets the same
        // treatment.
        QTest::newRow("second monitor removed, maximised") << QPoint(1200, 300) << true << 1 << "primary,maximise";
        QTest::newRow("second monitor removed, normal") << QPoint(1200, 300) << false << 1 << "primary,maximise";
        QTest::newRow("between the monitors") << QPoint(900, 700) << false << 2 << "primary,maximise";
        // With no screen list, the rectangle is always set and the stored state alone decides
        // maximising, even for a centre far outside.
        QTest::newRow("cannot tell monitors, maximised") << QPoint(400, 300) << true << 0 << "rect,maximise";
        QTest::newRow("cannot tell monitors, normal") << QPoint(5000, 5000) << false << 0 << "rect";
    }
    void decidePlacement() {
        QFETCH(QPoint, centre);
        QFETCH(bool, maximized);
        QFETCH(int, monitors);
        QFETCH(QString, steps);
        // mid keeps the first monitors rectangles. 0 gives an empty list, the case where monitors
        // cannot be told apart.
        const QList<QRect> screens = QList<QRect>{QRect(0, 0, 800, 600), QRect(800, 0, 1024, 600)}.mid(0, monitors);
        WindowPlacement stored;
        stored.centre = centre;
        stored.maximized = maximized;
        QCOMPARE(decisionText(DecidePlacement(stored, screens)), steps);
    }

    // ---- tool-bar buttons ----

    void applyButtonLayout_data() {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("result");
        // Stored buttons come first, in stored order and with their stored visibility, and the
        // rest follow in bar order with their own. So "c+,a-" over a to d gives c, a hidden, b, d.
        QTest::newRow("stored ones first, in stored order") << "a+,b+,c+,d+"
                                                            << "c+,a-"
                                                            << "c+,a-,b+,d+";
        // Stored names with no button, x and y, are skipped without affecting the others.
        QTest::newRow("names without a button are skipped") << "a+,b+,c+,d+"
                                                            << "x+,b-,y-"
                                                            << "b-,a+,c+,d+";
        // B and C match no button, so the bar is left as it was.
        QTest::newRow("names compare exactly") << "a+,b+,c+"
                                               << "B-,C-"
                                               << "a+,b+,c+";
        QTest::newRow("all of them reversed") << "a+,b+,c+,d+"
                                              << "d+,c+,b+,a+"
                                              << "d+,c+,b+,a+";
        // A stored '+' shows a button that was hidden in the bar. b, which is not stored, keeps
        // its hidden state.
        QTest::newRow("shown again") << "a-,b-"
                                     << "a+"
                                     << "a+,b-";
        QTest::newRow("nothing stored") << "a+,b-"
                                        << ""
                                        << "a+,b-";
        QTest::newRow("no buttons") << ""
                                    << "a+"
                                    << "";
    }
    void applyButtonLayout() {
        QFETCH(QString, bar);
        QFETCH(QString, stored);
        QFETCH(QString, result);
        QList<ButtonState> list = buttons(bar);
        ApplyButtonLayout(list, buttons(stored));
        QCOMPARE(buttonsText(list), result);
    }

    void buttonLayoutStore() {
        auto settings = start();
        // A bar never saved has no layout, an empty optional, which differs from the saved empty
        // list checked at the end.
        QVERIFY(!settings->LoadButtonLayout(QStringLiteral("tlbStandardBtn")));
        // Each button is stored as a value named after it under Pos\<bar>, a hidden one as integer
        // 0, and loads back in the saved order.
        settings->SaveButtonLayout(QStringLiteral("tlbStandardBtn"), buttons(QStringLiteral("tbStop+,tbBack-,tbHome+")));
        QCOMPARE(buttonsText(*start()->LoadButtonLayout(QStringLiteral("tlbStandardBtn"))),
                 QStringLiteral("tbStop+,tbBack-,tbHome+"));
        QCOMPARE(m_hive->readInteger(kPos + QStringLiteral("\\tlbStandardBtn"), QStringLiteral("tbBack")),
                 std::optional<qint32>(0));
        // Saving again replaces the whole set, so tbStop and tbBack are gone.
        settings->SaveButtonLayout(QStringLiteral("tlbStandardBtn"), buttons(QStringLiteral("tbHome-")));
        QCOMPARE(buttonsText(*settings->LoadButtonLayout(QStringLiteral("tlbStandardBtn"))), QStringLiteral("tbHome-"));
        // A value that cannot be read as a boolean shows the button.
        m_hive->writeString(kPos + QStringLiteral("\\tlbStandardBtn"), QStringLiteral("tbOdd"), QStringLiteral("0"));
        // The string "0" is not read as a boolean, so tbOdd counts as shown. It loads after
        // tbHome.
        QCOMPARE(buttonsText(*settings->LoadButtonLayout(QStringLiteral("tlbStandardBtn"))), QStringLiteral("tbHome-,tbOdd+"));
        // An empty saved layout loads as a present but empty list, while tlbPlugins, never saved,
        // still has none.
        settings->SaveButtonLayout(QStringLiteral("tlbMainMenu"), {});
        QCOMPARE(settings->LoadButtonLayout(QStringLiteral("tlbMainMenu")),
                 std::optional<QList<ButtonState>>(QList<ButtonState>()));
        QVERIFY(!settings->LoadButtonLayout(QStringLiteral("tlbPlugins")));
    }

    // ---- cool-bar bands ----

    void applyBandLayout_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("result");
        // Values read "visible,index,break,width": tlbMainMenu becomes hidden, moves to index 3
        // behind tlbPlugins, starts a new row and is 200 wide.
        QTest::newRow("hidden, fourth, new row, 200 wide")
            << "tlbMainMenu=0,3,1,200" << true
            << "tlbLinks:1:0:100 tlbStandardBtn:1:0:100 tlbPlugins:1:0:100 tlbMainMenu:0:1:200 tlbUrlBox:1:0:100 "
               "tlbSearch:1:0:100";
        // Entries apply in turn: tlbSearch goes to index 0, then tlbUrlBox to index 1 of the list
        // as already changed.
        QTest::newRow("moves one after the other")
            << "tlbSearch=1,0,1,50;tlbUrlBox=1,1,0,60" << true
            << "tlbSearch:1:1:50 tlbUrlBox:1:0:60 tlbMainMenu:1:0:100 tlbLinks:1:0:100 tlbStandardBtn:1:0:100 "
               "tlbPlugins:1:0:100";
        // Only 1 counts as true, so visible 2 reads as hidden and break "yes" as no break.
        QTest::newRow("visible and break only for 1")
            << "tlbLinks=2,1,yes,70" << true
            << "tlbMainMenu:1:0:100 tlbLinks:0:0:70 tlbStandardBtn:1:0:100 tlbPlugins:1:0:100 tlbUrlBox:1:0:100 "
               "tlbSearch:1:0:100";
        // Names compare exactly, so TLBLINKS is ignored. tlbOther is skipped before its junk value
        // is read, so loading still completes.
        QTest::newRow("names compare exactly, unknown ones are skipped")
            << "TLBLINKS=0,5,0,1;tlbOther=junk;tlbPlugins=1,0,0,30" << true
            << "tlbPlugins:1:0:30 tlbMainMenu:1:0:100 tlbLinks:1:0:100 tlbStandardBtn:1:0:100 tlbUrlBox:1:0:100 "
               "tlbSearch:1:0:100";
        // An index past the last band moves the band to the end.
        QTest::newRow("an index beyond the bands goes last")
            << "tlbMainMenu=1,99,0,10" << true
            << "tlbLinks:1:0:100 tlbStandardBtn:1:0:100 tlbPlugins:1:0:100 tlbUrlBox:1:0:100 tlbSearch:1:0:100 "
               "tlbMainMenu:1:0:10";
        // The junk value for the known band tlbLinks ends loading with false, and tlbPlugins is
        // never applied. tlbSearch keeps its new visibility and place, but not its break or width.
        QTest::newRow("an unparsable value ends the loading")
            << "tlbSearch=0,0,1,50;tlbLinks=junk;tlbPlugins=0,1,0,10" << false
            << "tlbSearch:0:0:100 tlbMainMenu:1:0:100 tlbLinks:1:0:100 tlbStandardBtn:1:0:100 tlbPlugins:1:0:100 "
               "tlbUrlBox:1:0:100";
        // A non-numeric index fails its entry, and nothing from that entry is applied.
        QTest::newRow("an index that is no number")
            << "tlbLinks=1,x,0,10" << false
            << "tlbMainMenu:1:0:100 tlbLinks:1:0:100 tlbStandardBtn:1:0:100 tlbPlugins:1:0:100 tlbUrlBox:1:0:100 "
               "tlbSearch:1:0:100";
        // Three fields instead of four fail as well and leave the design untouched.
        QTest::newRow("three fields") << "tlbLinks=1,0,0" << false << bandsText(designBands());
    }
    void applyBandLayout() {
        QFETCH(QString, stored);
        QFETCH(bool, complete);
        QFETCH(QString, result);
        QList<BandState> bands = designBands();
        // The return value says whether loading completed; the bands are compared afterwards, so a
        // partial application is checked too.
        QCOMPARE(ApplyBandLayout(bands, storedBands(stored)), complete);
        QCOMPARE(bandsText(bands), result);
    }

    void defaultBands_data() {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<int>("standardWidth");
        QTest::addColumn<int>("addressWidth");
        // In every row, the standard band is the screen width minus 250 (1024 gives 774, 80 gives
        // -170). The address band stays at 500 until the screen is wide enough (1103 gives 501,
        // 1920 gives 910).
        QTest::newRow("1024") << 1024 << 774 << 500;
        QTest::newRow("1101") << 1101 << 851 << 500;
        QTest::newRow("1103") << 1103 << 853 << 501;
        QTest::newRow("1920") << 1920 << 1670 << 910;
        QTest::newRow("80, truncating towards zero") << 80 << -170 << 500;
    }
    void defaultBands() {
        QFETCH(int, screenWidth);
        QFETCH(int, standardWidth);
        QFETCH(int, addressWidth);
        QStringList values;
        for (const StoredBand &band : DefaultBands(screenWidth)) values << band.name + QLatin1Char('=') + band.value;
        // Apart from those two widths the defaults are fixed: every band is visible, indices run 0
        // to 5 in band order, and a break falls before every other band.
        QCOMPARE(values, (QStringList{"tlbMainMenu=1,0,1,480", "tlbLinks=1,1,0,813",
                                      QStringLiteral("tlbStandardBtn=1,2,1,%1").arg(standardWidth), "tlbPlugins=1,3,0,624",
                                      QStringLiteral("tlbUrlBox=1,4,1,%1").arg(addressWidth), "tlbSearch=1,5,0,724"}));
    }

    void aCoolBarWithoutAStoredLayoutGetsTheDefaultBands() {
        auto settings = start();
        QList<BandState> bands = designBands();
        // The bands are reversed first, so the result shows the defaults placing each band by its
        // index rather than keeping the current order.
        std::reverse(bands.begin(), bands.end());
        settings->LoadBandLayout(QStringLiteral("CoolBar1"), bands, 1280);
        QCOMPARE(bandsText(bands), QStringLiteral("tlbMainMenu:1:1:480 tlbLinks:1:0:813 tlbStandardBtn:1:1:1030 "
                                                  "tlbPlugins:1:0:624 tlbUrlBox:1:1:590 tlbSearch:1:0:724"));
        // Loading without a stored layout also writes the defaults into Pos\CoolBar1, one value
        // per band in default order.
        QCOMPARE(m_hive->valueNames(kPos + QStringLiteral("\\CoolBar1")),
                 (QStringList{"tlbMainMenu", "tlbLinks", "tlbStandardBtn", "tlbPlugins", "tlbUrlBox", "tlbSearch"}));
    }

    void bandLayoutStore() {
        auto settings = start();
        QList<BandState> bands = designBands();
        // tlbSearch moves to the front, so bands[2] is tlbLinks and bands[3] is tlbStandardBtn for
        // the changes below.
        bands.move(5, 0);
        bands[0].breakBefore = true;
        bands[2].visible = false;
        bands[3].width = 321;
        settings->SaveBandLayout(QStringLiteral("CoolBar1"), bands);
        // tlbLinks is stored as hidden, at index 2, without a break and 100 wide.
        QCOMPARE(m_hive->readString(kPos + QStringLiteral("\\CoolBar1"), QStringLiteral("tlbLinks")),
                 std::optional<QString>(QStringLiteral("0,2,0,100")));
        QList<BandState> loaded = designBands();
        // A fresh settings object, starting from the design order, restores exactly the saved
        // order and values; the screen width plays no part once a layout is stored.
        start()->LoadBandLayout(QStringLiteral("CoolBar1"), loaded, 1024);
        QCOMPARE(bandsText(loaded), bandsText(bands));

        // A stored empty layout is a layout: no defaults are written over it.
        settings->SaveBandLayout(QStringLiteral("CoolBar2"), {});
        QList<BandState> untouched = designBands();
        settings->LoadBandLayout(QStringLiteral("CoolBar2"), untouched, 1024);
        QCOMPARE(bandsText(untouched), bandsText(designBands()));
        QVERIFY(m_hive->valueNames(kPos + QStringLiteral("\\CoolBar2")).isEmpty());
    }
};

ONDREL_TEST_MAIN(TestSettingsLayout)
#include "tst_settings_layout.moc"
