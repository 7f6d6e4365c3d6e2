// Readers of the settings hear of every change made through the settings object: once per
// change, with its section and value name, after it was stored, and not for writes that
// change nothing.

#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/TempHive.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using namespace ondrel;

using Action = std::function<void(TkrSettings &)>;
Q_DECLARE_METATYPE(Action)

namespace {

// Every object a test starts uses this same program key, so writes made through one object land in
// the keys another object on the same hive reads.
const QString kProgramKey = QStringLiteral("\\software\\Ondrel");

// "section/name" for each notification received, in order.
QStringList received(const QSignalSpy &spy) {
    QStringList changes;
    // Each spy entry holds one emission's arguments, section first and value name second. An empty
    // section gives "/InstallDir" for a value in the program key itself, and an empty name gives
    // "TypedURLs/" for a list section announced as a whole.
    for (const QList<QVariant> &args : spy) changes << args.at(0).toString() + QLatin1Char('/') + args.at(1).toString();
    return changes;
}

QList<BandState> twoBands() {
    // The row that saves a band layout and the row that loads one both use this same list of two
    // bands.
    return {{QStringLiteral("tlbLinks"), true, false, 90}, {QStringLiteral("tlbUrlBox"), false, true, 300}};
}

}  // namespace

class TestSettingsNotify : public QObject {
    Q_OBJECT

private:
    // Held in an optional so that init builds a fresh temporary hive for every test row and
    // cleanup destroys it. m_hive points into that hive and must not be used between cleanup and
    // the next init.
    std::optional<test::TempHive> m_temp;
    RegistryHive *m_hive = nullptr;

    // Each call makes a new settings object on the same hive. Feature control is switched off so
    // that defaults such as the pop-up blocker bits do not depend on the platform.
    std::unique_ptr<TkrSettings> start() {
        TkrSettings::Environment env;
        env.featureControlAvailable = false;
        return std::make_unique<TkrSettings>(*m_hive, kProgramKey, env);
    }

private slots:
    // QtTest runs init before each test function and each data row, so every row starts on an
    // empty store.
    void init() {
        m_temp.emplace();
        m_hive = &m_temp->hive();
    }
    void cleanup() { m_temp.reset(); }

    void oneNotificationPerChange_data() {
        QTest::addColumn<Action>("before");  // run before anyone listens
        QTest::addColumn<Action>("change");
        QTest::addColumn<QStringList>("expected");
        // A no-op for rows whose change needs nothing stored beforehand.
        const Action nothing = [](TkrSettings &) {};

        // Each row pairs a change with the "section/name" texts it must announce. The lists are
        // compared whole and in order, so an extra, missing or reordered notification fails the
        // row.
        QTest::newRow("int") << nothing << Action([](TkrSettings &s) { s.SetTabsPosition(3); })
                             << QStringList{"Main/TabsPosition"};
        QTest::newRow("bool in its own section")
            << nothing << Action([](TkrSettings &s) { s.SetOnNewTab(false); }) << QStringList{"FrmOpenLink/OnNewTab"};
        QTest::newRow("string") << nothing << Action([](TkrSettings &s) { s.SetProxyAddress(QStringLiteral("10.0.0.1:3128")); })
                                << QStringList{"Proxy/ProxyAddress"};
        // 5000000000 does not fit in 32 bits, so this row shows that a 64-bit counter is announced
        // like any other value.
        QTest::newRow("counter") << nothing << Action([](TkrSettings &s) { s.SetAppRunTimes(5000000000); })
                                 << QStringList{"Main/AppRunTimes"};
        // InstallDir is stored in the program key itself rather than in a section, so its section
        // is announced as empty.
        QTest::newRow("the program key itself")
            << nothing << Action([](TkrSettings &s) { s.SetInstallDir(QStringLiteral("/opt/o/")); })
            << QStringList{"/InstallDir"};
        // Both kinds of cached key announce at the setter: one whose value reaches the store only
        // at SaveCached, and one whose setter writes at once.
        QTest::newRow("cached, stored later")
            << nothing << Action([](TkrSettings &s) { s.SetTabsMaxWidth(35); }) << QStringList{"Main/TabsMaxWidth"};
        QTest::newRow("cached, stored at once")
            << nothing << Action([](TkrSettings &s) { s.SetOpenNewTab(17); }) << QStringList{"Main/OpenNewTab"};
        QTest::newRow("a gesture") << nothing << Action([](TkrSettings &s) { s.SetMN_TimeOut(750); })
                                   << QStringList{"Main/MN_TimeOut"};
        // Setting the whole record announces only the two fields that differ from the copy read,
        // TimeOut before GoBack, and nothing for the fields left alone.
        QTest::newRow("the gesture record, two fields changed") << nothing << Action([](TkrSettings &s) {
            TMouseNavigation record = s.MouseNavigation();
            record.TimeOut = 900;
            record.GoBack = QStringLiteral("LL");
            s.SetMouseNavigation(record);
        }) << QStringList{"Main/MN_TimeOut", "Main/MN_GoBack"};
        // The value is announced under the name the store uses, Pop-up_Blocker, not under the
        // accessor's name.
        QTest::newRow("a normalised value under its stored name")
            << nothing << Action([](TkrSettings &s) { s.SetPopupBlocker(14); }) << QStringList{"Main/Pop-up_Blocker"};
        QTest::newRow("memory trimming") << nothing << Action([](TkrSettings &s) { s.SetMemoryTrim(true); })
                                         << QStringList{"Main/MemoryMgr"};
        // A source is counted only when it follows an '&' in the address, which the leading "x&"
        // supplies. The counter it increments is then announced.
        QTest::newRow("a counter counted") << nothing << Action([](TkrSettings &s) {
            s.CountSearchSource(QStringLiteral("x&src=SearchBar"));
        }) << QStringList{"Main/Search_SearchBar"};

        // List sections are announced once as a whole, with an empty value name, rather than once
        // per entry.
        QTest::newRow("typed addresses") << nothing << Action([](TkrSettings &s) { s.AddTypedURL(QStringLiteral("a.example")); })
                                         << QStringList{"TypedURLs/"};
        // The before step fills the list without being heard, so clearing it is a real change and
        // is announced once.
        QTest::newRow("typed addresses cleared")
            << Action([](TkrSettings &s) { s.AddTypedURL(QStringLiteral("a.example")); })
            << Action([](TkrSettings &s) { s.ClearTypedURLs(); }) << QStringList{"TypedURLs/"};
        QTest::newRow("filter patterns saved") << nothing << Action([](TkrSettings &s) {
            s.SaveFilterPatterns({QStringLiteral("*ads*"), QStringLiteral("*pop*")});
        }) << QStringList{"ContentFilter/"};
        QTest::newRow("a filter pattern added to the defaults")
            << nothing << Action([](TkrSettings &s) { s.AddFilterPattern(QStringLiteral("*tracker*")); })
            << QStringList{"ContentFilter/"};
        QTest::newRow("allowed pop-up sites")
            << nothing << Action([](TkrSettings &s) { s.SaveAllowedSites({QStringLiteral("example.org")}); })
            << QStringList{"PopupAllow/"};
        QTest::newRow("button layout") << nothing << Action([](TkrSettings &s) {
            s.SaveButtonLayout(QStringLiteral("tlbStandardBtn"), {{QStringLiteral("tbStop"), false}});
        }) << QStringList{"Pos\\tlbStandardBtn/"};
        // Two bands are saved, yet the layout section is announced only once.
        QTest::newRow("band layout, announced once")
            << nothing << Action([](TkrSettings &s) { s.SaveBandLayout(QStringLiteral("CoolBar1"), twoBands()); })
            << QStringList{"Pos\\CoolBar1/"};
        // The before step creates Proxy by storing an address. Deleting that existing section
        // announces it with an empty value name.
        QTest::newRow("a section deleted") << Action([](TkrSettings &s) { s.SetProxyAddress(QStringLiteral("p:1")); })
                                           << Action([](TkrSettings &s) { s.DeleteSubKey(QStringLiteral("Proxy")); })
                                           << QStringList{"Proxy/"};

        // Nothing changes, so nothing is announced.
        QTest::newRow("the same value again") << Action([](TkrSettings &s) { s.SetTabsPosition(3); })
                                              << Action([](TkrSettings &s) { s.SetTabsPosition(3); }) << QStringList{};
        // Setting a number or a text to the value it already holds through the object is not
        // announced.
        QTest::newRow("the same text again")
            << Action([](TkrSettings &s) { s.SetStartPage(QStringLiteral("https://a.example/")); })
            << Action([](TkrSettings &s) { s.SetStartPage(QStringLiteral("https://a.example/")); }) << QStringList{};
        // On an empty store, these three setters are given values the object already reads, so no
        // notification is expected even where a value is now written.
        QTest::newRow("a default written where none was stored") << nothing << Action([](TkrSettings &s) {
            s.SetTabsPosition(1);
            s.SetNoScriptMsg(true);
            s.SetMN_Stop(QStringLiteral("DL"));
        }) << QStringList{};
        // 20 is what a fresh object holds for TabsMaxWidth here, so setting it changes nothing.
        QTest::newRow("a cached value set to what it is")
            << nothing << Action([](TkrSettings &s) { s.SetTabsMaxWidth(20); }) << QStringList{};
        // The change to 35 happens in the unheard before step. Writing the cache to the store
        // afterwards announces nothing more.
        QTest::newRow("the cached values stored") << Action([](TkrSettings &s) { s.SetTabsMaxWidth(35); })
                                                  << Action([](TkrSettings &s) { s.SaveCached(); }) << QStringList{};
        // Writing back the record just read changes no field, so nothing is announced.
        QTest::newRow("the gesture record unchanged")
            << nothing << Action([](TkrSettings &s) { s.SetMouseNavigation(s.MouseNavigation()); }) << QStringList{};
        // An empty address is neither added to the list nor announced.
        QTest::newRow("an empty typed address is ignored")
            << nothing << Action([](TkrSettings &s) { s.AddTypedURL(QString()); }) << QStringList{};
        // A pattern that differs from a known one only in letter case counts as no change.
        QTest::newRow("a known filter pattern")
            << Action([](TkrSettings &s) { s.AddFilterPattern(QStringLiteral("*tracker*")); })
            << Action([](TkrSettings &s) { s.AddFilterPattern(QStringLiteral("*TRACKER*")); }) << QStringList{};
        // Loading a layout for which nothing is stored gives no notification, whatever the load
        // writes.
        QTest::newRow("default bands written on first load") << nothing << Action([](TkrSettings &s) {
            QList<BandState> bands = twoBands();
            s.LoadBandLayout(QStringLiteral("CoolBar1"), bands, 1280);
        }) << QStringList{};
        // Deleting a section that does not exist announces nothing.
        QTest::newRow("a missing section deleted")
            << nothing << Action([](TkrSettings &s) { s.DeleteSubKey(QStringLiteral("Nothing")); }) << QStringList{};
    }
    void oneNotificationPerChange() {
        QFETCH(Action, before);
        QFETCH(Action, change);
        QFETCH(QStringList, expected);
        auto settings = start();
        before(*settings);
        // The spy is connected only after before has run, so any notifications from that step are
        // not counted.
        QSignalSpy spy(settings.get(), &TkrSettings::settingChanged);
        change(*settings);
        QCOMPARE(received(spy), expected);
        // Checked after every row, so no change made through the record may disturb a gesture it
        // did not touch.
        QCOMPARE(settings->MN_GoForward(), QStringLiteral("R"));  // the gesture record survives its own copy
    }

    // A subscriber that reads back in its slot sees the new value, in the object and the store.
    void theChangeIsInPlaceWhenAnnounced() {
        auto settings = start();
        QStringList seen;
        // With a direct connection the slot runs inside the setter's call. What it reads therefore
        // shows whether the value was already stored when the signal was emitted.
        connect(settings.get(), &TkrSettings::settingChanged, this, [&](const QString &section, const QString &name) {
            if (name == QLatin1String("TabsPosition")) seen << QString::number(settings->TabsPosition());
            // For the gesture timeout the slot reads the raw store, not the object, so a value
            // held only in memory would fail here.
            if (name == QLatin1String("MN_TimeOut"))
                seen << QString::number(*m_hive->readInteger(settings->keyPath(section), name));
            // For the list section the whole list is appended, which here is the single address
            // added.
            if (section == QLatin1String("TypedURLs")) seen << settings->TypedURLs();
        });
        settings->SetTabsPosition(3);
        TMouseNavigation record = settings->MouseNavigation();
        record.TimeOut = 640;
        settings->SetMouseNavigation(record);
        settings->AddTypedURL(QStringLiteral("b.example"));
        // Three readings in call order, each already holding the new value.
        QCOMPARE(seen, (QStringList{"3", "640", "b.example"}));
    }

    // Another settings object on the same store does not hear of this one's writes, and a
    // value written by hand behind the object's back is not announced either.
    void onlyWritesThroughTheObjectAreAnnounced() {
        auto settings = start();
        auto other = start();
        QSignalSpy spy(settings.get(), &TkrSettings::settingChanged);
        // A change made through another object on the same store is not heard by this one.
        other->SetTabsPosition(2);
        // Writing directly to the store bypasses the object, so nothing is emitted.
        m_hive->writeInteger(settings->keyPath(QStringLiteral("Main")), QStringLiteral("TabsPosition"), 4);
        QVERIFY(spy.isEmpty());
        // Because no notification follows, the setter judges a change against the stored 4 and not
        // only against what this object held before.
        settings->SetTabsPosition(4);  // already stored by hand
        QVERIFY(spy.isEmpty());
    }
};

ONDREL_TEST_MAIN(TestSettingsNotify)
#include "tst_settings_notify.moc"
