// The scalar settings: every key with its kind, default and use; the normalised values, the
// counters, the update check, the pages of the last run and the maintenance operations.

#include "platform/MemoryTrim.h"
#include "platform/PlatformFeatures.h"
#include "platform/RegistryFile.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

using namespace ondrel;

Q_DECLARE_METATYPE(ondrel::RegValue)

namespace {

enum Kind { Str, Int, Bool, Counter };
// C: cached, written by SaveCached; CSaveOnly: written by SaveCached but never read;
// CPlus: cached with a setter that writes at once; D: read and written on demand; R: read only.
enum Use { C, CSaveOnly, CPlus, D, R };

const QString kProgramKey = QStringLiteral("\\software\\Ondrel");

QString sectionKey(const QString &section) {
    return section.isEmpty() ? kProgramKey : kProgramKey + QLatin1Char('\\') + section;
}

struct Accessor {
    std::function<QVariant(TkrSettings &)> get;
    std::function<void(TkrSettings &, const QVariant &)> set;  // empty for read-only keys
};

#define ACCESSOR(Name)                                                                 \
    {QStringLiteral(#Name), Accessor{[](TkrSettings &s) { return QVariant::fromValue(s.Name()); }, \
                                     [](TkrSettings &s, const QVariant &v) {             \
                                         using T = std::decay_t<decltype(s.Name())>;     \
                                         s.Set##Name(v.value<T>());                      \
                                     }}}

const QHash<QString, Accessor> &accessors() {
    static const QHash<QString, Accessor> map = {
        ACCESSOR(StartUpMode), ACCESSOR(StartUpGroup), ACCESSOR(TabsShowHint), ACCESSOR(TabsHintPosition),
        ACCESSOR(TabsShowUDBtn), ACCESSOR(TabsScrollMode), ACCESSOR(TabsDblClose), ACCESSOR(TabsMBTNClose),
        ACCESSOR(TabsCtrlRightClose), ACCESSOR(TabsMaxWidth), ACCESSOR(TabsWheelSwitch), ACCESSOR(AutoOffline_Enable),
        ACCESSOR(AutoOffline_Mode), ACCESSOR(TabWinDefColor), ACCESSOR(InactiveTabColor),
        ACCESSOR(InactiveTabFontColor), ACCESSOR(ActiveTabColor), ACCESSOR(ActiveTabFontColor),
        ACCESSOR(FullScreen_MouseMBTN), ACCESSOR(OpenNewTab), ACCESSOR(PopupBlocker), ACCESSOR(ContentFilter),
        ACCESSOR(AlwaysActiveNewPage), ACCESSOR(CreateBeside), ACCESSOR(NoScriptMsg),
        ACCESSOR(DisableStatusBarTextEffect),
        {QStringLiteral("MemoryMgr"), Accessor{[](TkrSettings &s) { return QVariant(s.MemoryMgr()); },
                                               [](TkrSettings &s, const QVariant &v) { s.SetMemoryTrim(v.toBool()); }}},
        ACCESSOR(MN_Enabled), ACCESSOR(MN_ShowTrails), ACCESSOR(MN_TimeOut), ACCESSOR(MN_GoBack),
        ACCESSOR(MN_GoForward), ACCESSOR(MN_Stop), ACCESSOR(MN_Refresh), ACCESSOR(MN_CloseTab),
        ACCESSOR(MN_NewBlankTab), ACCESSOR(MN_DuplicateTab), ACCESSOR(MN_ViewSource), ACCESSOR(MN_PreviousTab),
        ACCESSOR(MN_NextTab), ACCESSOR(MN_LinkInNewTabInForeground), ACCESSOR(MN_LinkInNewTabInBackGround),
        ACCESSOR(MDIMode), ACCESSOR(PopupsBlocked), ACCESSOR(FirstRun), ACCESSOR(UseCurDLOption),
        ACCESSOR(StatusBarVisable), ACCESSOR(ActivePrevious),
        {QStringLiteral("AddUserAgent"), Accessor{[](TkrSettings &s) { return QVariant(s.AddUserAgent()); }, {}}},
        ACCESSOR(DownloadAndExecution), ACCESSOR(Domain_Ctrl), ACCESSOR(Domain_Shift), ACCESSOR(Domain_CtrlShift),
        ACCESSOR(Domain_Alt), ACCESSOR(Close_ClearHistory_Mode), ACCESSOR(ConfirmCloseAll), ACCESSOR(ConfirmCloseApp),
        ACCESSOR(ConfirmCloseLocked), ACCESSOR(ConfirmClosePopWin), ACCESSOR(TabsMultiLine), ACCESSOR(TabsPosition),
        ACCESSOR(SlideShowInterval), ACCESSOR(SlideShowMode), ACCESSOR(FullScreen_ShowStatusBar),
        ACCESSOR(FullScreen_AutoHide), ACCESSOR(FullScreen_HideTabs), ACCESSOR(FavSortByName),
        ACCESSOR(GroupsSortByName), ACCESSOR(AskDefaultBrowserMode), ACCESSOR(AppRunTimes),
        ACCESSOR(CheckForUpdateDays), ACCESSOR(LastUpdateDate), ACCESSOR(UpdateDays), ACCESSOR(UpdateTimes),
        ACCESSOR(Search_AddressBar), ACCESSOR(Search_SearchBar), ACCESSOR(Search_SideBar), ACCESSOR(Search_BlankPage),
        ACCESSOR(Search_SideBarOther), ACCESSOR(Search_QuickAccess), ACCESSOR(StartPage), ACCESSOR(QuickSavePath),
        ACCESSOR(LastSaveAllPath), ACCESSOR(LastExtTool), ACCESSOR(CurrentLanguage), ACCESSOR(SidebarURL),
        ACCESSOR(VendorHomePage), ACCESSOR(VendorSearchServer), ACCESSOR(VendorSidePage), ACCESSOR(VendorUpdateServer),
        ACCESSOR(NavigateBarVisible), ACCESSOR(NavigateBarIdx), ACCESSOR(NavigateBarWidth), ACCESSOR(IsToolBarLocked),
        ACCESSOR(ProxyType), ACCESSOR(ProxyAddress), ACCESSOR(ProxyBypass), ACCESSOR(OnNewTab),
        ACCESSOR(NewTabForeground), ACCESSOR(LockTheTab), ACCESSOR(Columns0), ACCESSOR(Columns1), ACCESSOR(InstallDir),
    };
    return map;
}

#undef ACCESSOR

// Read-only keys have no setter.
template <typename T>
concept HasAddUserAgentSetter = requires(T &s) { s.SetAddUserAgent(true); };
static_assert(!HasAddUserAgentSetter<TkrSettings>);

QVariant asKind(Kind kind, const QVariant &v) {
    switch (kind) {
    case Str: return v.toString();
    case Int: return v.toInt();
    case Bool: return v.toBool();
    case Counter: return v.toLongLong();
    }
    return {};
}

RegValue stored(Kind kind, const QString &name, const QVariant &v) {
    switch (kind) {
    case Str: return RegValue::fromString(name, v.toString());
    case Int: return RegValue::fromInteger(name, v.toInt());
    case Bool: return RegValue::fromInteger(name, v.toBool() ? 1 : 0);
    case Counter: return RegValue::fromString(name, QString::number(v.toLongLong()));
    }
    return {};
}

// A value of another registry type than the kind is stored as.
RegValue wrongType(Kind kind, const QString &name) {
    return kind == Str || kind == Counter ? RegValue::fromInteger(name, 5) : RegValue::fromString(name, QStringLiteral("1"));
}

class RecordingStarter : public UpdateDownloadStarter {
public:
    void startUpdateDownload(const QString &address, bool forced) override { starts.append({address, forced}); }
    QList<QPair<QString, bool>> starts;
};

// Every key of the table: accessor, section, value name, kind, use, default (invalid when the
// default is an address chosen for this program, checked separately) and a value other than
// the default.
void addKeyRows() {
    QTest::addColumn<QString>("accessor");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("use");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QVariant>("probe");

    const QString main = QStringLiteral("Main");
    auto row = [](const QString &accessor, const QString &section, const QString &valueName, Kind kind, Use use,
                  const QVariant &def, const QVariant &probe) {
        QTest::newRow(qPrintable(accessor)) << accessor << section << valueName << int(kind) << int(use) << def << probe;
    };
    auto mainRow = [&](const char *name, Kind kind, Use use, const QVariant &def, const QVariant &probe) {
        row(QLatin1String(name), main, QLatin1String(name), kind, use, def, probe);
    };
    const QVariant vendor;  // an address of this program's own servers

    mainRow("StartUpMode", Int, C, 1, 4);
    mainRow("StartUpGroup", Str, C, QString(), QStringLiteral("Work.KRGrp"));
    mainRow("TabsShowHint", Bool, C, true, false);
    mainRow("TabsHintPosition", Int, C, 2, 1);
    mainRow("TabsShowUDBtn", Bool, C, true, false);
    mainRow("TabsScrollMode", Int, C, 2, 1);
    mainRow("TabsDblClose", Bool, C, false, true);
    mainRow("TabsMBTNClose", Bool, C, true, false);
    mainRow("TabsCtrlRightClose", Bool, C, true, false);
    mainRow("TabsMaxWidth", Int, C, 20, 35);
    mainRow("TabsWheelSwitch", Bool, C, false, true);
    mainRow("AutoOffline_Enable", Bool, CSaveOnly, false, true);
    mainRow("AutoOffline_Mode", Int, C, 2, 1);
    mainRow("TabWinDefColor", Bool, C, false, true);
    mainRow("InactiveTabColor", Int, C, 0xDFDFDF, 0x123456);
    mainRow("InactiveTabFontColor", Int, C, int(0x80000008u), int(0x80000005u));
    mainRow("ActiveTabColor", Int, C, 0xFFE6DF, 0x00FF00);
    mainRow("ActiveTabFontColor", Int, C, int(0x80000008u), 0x0000FF);
    mainRow("FullScreen_MouseMBTN", Bool, C, false, true);

    mainRow("OpenNewTab", Int, CPlus, 51, 17);
    row(QStringLiteral("PopupBlocker"), main, QStringLiteral("Pop-up_Blocker"), Int, CPlus, 7, 14);
    mainRow("ContentFilter", Bool, CPlus, false, true);
    mainRow("AlwaysActiveNewPage", Bool, CPlus, false, true);
    mainRow("CreateBeside", Bool, CPlus, true, false);
    mainRow("NoScriptMsg", Bool, CPlus, true, false);
    mainRow("DisableStatusBarTextEffect", Bool, CPlus, false, true);
    mainRow("MemoryMgr", Bool, CPlus, false, true);
    row(QStringLiteral("MN_Enabled"), main, QStringLiteral("MN_MouseNavigation"), Bool, CPlus, true, false);
    row(QStringLiteral("MN_ShowTrails"), main, QStringLiteral("MN_MouseTrails"), Bool, CPlus, true, false);
    mainRow("MN_TimeOut", Int, CPlus, 500, 750);
    mainRow("MN_GoBack", Str, CPlus, QStringLiteral("L"), QStringLiteral("LR"));
    mainRow("MN_GoForward", Str, CPlus, QStringLiteral("R"), QStringLiteral("RL"));
    mainRow("MN_Stop", Str, CPlus, QStringLiteral("DL"), QStringLiteral("D"));
    mainRow("MN_Refresh", Str, CPlus, QStringLiteral("RDL"), QStringLiteral("RD"));
    mainRow("MN_CloseTab", Str, CPlus, QStringLiteral("DR,RLR"), QStringLiteral("DR"));
    mainRow("MN_NewBlankTab", Str, CPlus, QStringLiteral("DU"), QStringLiteral("UD"));
    mainRow("MN_DuplicateTab", Str, CPlus, QStringLiteral("DUD"), QStringLiteral("UDU"));
    mainRow("MN_ViewSource", Str, CPlus, QStringLiteral("LDR"), QStringLiteral("RDL,L"));
    mainRow("MN_PreviousTab", Str, CPlus, QStringLiteral("UL"), QStringLiteral("LU"));
    mainRow("MN_NextTab", Str, CPlus, QStringLiteral("UR"), QStringLiteral("RU"));
    mainRow("MN_LinkInNewTabInForeground", Str, CPlus, QStringLiteral("U"), QStringLiteral("UU"));
    mainRow("MN_LinkInNewTabInBackGround", Str, CPlus, QStringLiteral("D"), QStringLiteral("DD"));

    mainRow("MDIMode", Bool, D, true, false);
    mainRow("PopupsBlocked", Counter, D, 0, qlonglong(5000000000));
    mainRow("FirstRun", Bool, D, true, false);
    mainRow("UseCurDLOption", Bool, D, true, false);
    mainRow("StatusBarVisable", Bool, D, true, false);
    mainRow("ActivePrevious", Bool, D, true, false);
    mainRow("AddUserAgent", Bool, R, true, false);
    mainRow("DownloadAndExecution", Int, D, 112, 0x80 | 0x10);
    mainRow("Domain_Ctrl", Str, D, QStringLiteral("http://www.%s.com"), QStringLiteral("https://%s.example"));
    mainRow("Domain_Shift", Str, D, QStringLiteral("http://www.%s.net"), QStringLiteral("https://%s.example.net"));
    mainRow("Domain_CtrlShift", Str, D, QStringLiteral("http://www.%s.org"), QStringLiteral("https://%s.example.org"));
    mainRow("Domain_Alt", Str, D, vendor, QStringLiteral("https://find.example/?q=[%UTF8URL%]"));
    mainRow("Close_ClearHistory_Mode", Int, D, 0, 0x10 | 0x2);
    mainRow("ConfirmCloseAll", Bool, D, true, false);
    mainRow("ConfirmCloseApp", Bool, D, true, false);
    mainRow("ConfirmCloseLocked", Bool, D, true, false);
    mainRow("ConfirmClosePopWin", Bool, D, false, true);
    mainRow("TabsMultiLine", Bool, D, false, true);
    mainRow("TabsPosition", Int, D, 1, 3);
    mainRow("SlideShowInterval", Int, D, 2000, 250);
    mainRow("SlideShowMode", Int, D, 1, 3);
    mainRow("FullScreen_ShowStatusBar", Bool, D, true, false);
    mainRow("FullScreen_AutoHide", Bool, D, true, false);
    mainRow("FullScreen_HideTabs", Bool, D, false, true);
    mainRow("FavSortByName", Bool, D, false, true);
    mainRow("GroupsSortByName", Bool, D, false, true);
    mainRow("AskDefaultBrowserMode", Int, D, 1, 2);
    mainRow("AppRunTimes", Counter, D, 0, 12);
    mainRow("CheckForUpdateDays", Int, D, 7, 15);
    mainRow("LastUpdateDate", Str, D, QString(), QStringLiteral("1/5/26"));
    mainRow("UpdateDays", Int, D, 0, 4);
    mainRow("UpdateTimes", Counter, D, 0, 9);
    mainRow("Search_AddressBar", Counter, D, 0, 1);
    mainRow("Search_SearchBar", Counter, D, 0, 2);
    mainRow("Search_SideBar", Counter, D, 0, 3);
    mainRow("Search_BlankPage", Counter, D, 0, 4);
    mainRow("Search_SideBarOther", Counter, D, 0, 5);
    mainRow("Search_QuickAccess", Counter, D, 0, 6);
    mainRow("StartPage", Str, D, vendor, QStringLiteral("https://start.example/"));
    mainRow("QuickSavePath", Str, D, QString(), QStringLiteral("/home/u/Saved"));
    mainRow("LastSaveAllPath", Str, D, QString(), QStringLiteral("/home/u/All"));
    mainRow("LastExtTool", Str, D, QString(), QStringLiteral("Editor"));
    mainRow("CurrentLanguage", Str, D, QString(), QStringLiteral("Deutsch.lng"));
    mainRow("SidebarURL", Str, D, QString(), QStringLiteral("https://side.example/"));
    mainRow("VendorHomePage", Str, D, vendor, QStringLiteral("https://home.example/"));
    mainRow("VendorSearchServer", Str, D, vendor, QStringLiteral("https://search.example"));
    mainRow("VendorSidePage", Str, D, vendor, QStringLiteral("https://search.example/side.php"));
    mainRow("VendorUpdateServer", Str, D, vendor, QStringLiteral("https://update.example"));

    const QString pos = QStringLiteral("Pos");
    row(QStringLiteral("NavigateBarVisible"), pos, QStringLiteral("NavigateBarVisible"), Bool, D, false, true);
    row(QStringLiteral("NavigateBarIdx"), pos, QStringLiteral("NavigateBarIdx"), Int, D, 0, 2);
    row(QStringLiteral("NavigateBarWidth"), pos, QStringLiteral("NavigateBarWidth"), Int, D, 260, 310);
    row(QStringLiteral("IsToolBarLocked"), pos, QStringLiteral("IsToolBarLocked"), Bool, D, false, true);

    const QString proxy = QStringLiteral("Proxy");
    row(QStringLiteral("ProxyType"), proxy, QStringLiteral("ProxyType"), Int, CPlus, 0, 2);
    row(QStringLiteral("ProxyAddress"), proxy, QStringLiteral("ProxyAddress"), Str, D, QString(), QStringLiteral("10.0.0.1:3128"));
    row(QStringLiteral("ProxyBypass"), proxy, QStringLiteral("ProxyBypass"), Str, D, QString(), QStringLiteral("*.lan;<local>"));

    const QString openLink = QStringLiteral("FrmOpenLink");
    row(QStringLiteral("OnNewTab"), openLink, QStringLiteral("OnNewTab"), Bool, D, true, false);
    row(QStringLiteral("NewTabForeground"), openLink, QStringLiteral("NewTabForeground"), Bool, D, false, true);
    row(QStringLiteral("LockTheTab"), openLink, QStringLiteral("LockTheTab"), Bool, D, false, true);
    const QString closeAll = QStringLiteral("FrmCloseAll");
    row(QStringLiteral("Columns0"), closeAll, QStringLiteral("Columns0"), Int, D, 150, 90);
    row(QStringLiteral("Columns1"), closeAll, QStringLiteral("Columns1"), Int, D, 350, 420);

    row(QStringLiteral("InstallDir"), QString(), QStringLiteral("InstallDir"), Str, D, QString(), QStringLiteral("/opt/ondrel/"));
}

}  // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RegistryHive> m_hive;
    QDate m_today{2026, 1, 5};

    // A new settings object, as at a start of the program, on the same store.
    std::unique_ptr<TkrSettings> start(bool featureControl = false) {
        TkrSettings::Environment env;
        env.featureControlAvailable = featureControl;
        env.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        env.today = [this] { return m_today; };
        return std::make_unique<TkrSettings>(*m_hive, kProgramKey, env);
    }
    // The store closed and opened again from its file.
    void reopenStore() {
        m_hive.reset();
        m_hive = std::make_unique<RegistryHive>(m_dir->filePath(QStringLiteral("registry.sqlite")));
    }
    std::optional<RegValue> value(const QString &section, const QString &name) const {
        return m_hive->value(sectionKey(section), name);
    }
    QString dateText(const QDate &date) const {
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QLocale::ShortFormat);
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_hive = std::make_unique<RegistryHive>(m_dir->filePath(QStringLiteral("registry.sqlite")));
        QVERIFY(m_hive->isPersistent());
        m_today = QDate(2026, 1, 5);
    }
    void cleanup() {
        m_hive.reset();
        m_dir.reset();
    }

    void everyKeyHasItsDefaultForAFreshUser_data() { addKeyRows(); }
    void everyKeyHasItsDefaultForAFreshUser() {
        QFETCH(QString, accessor);
        QFETCH(int, kind);
        QFETCH(QVariant, defaultValue);
        QVERIFY2(accessors().contains(accessor), qPrintable(accessor));
        auto settings = start();
        const QVariant got = accessors().value(accessor).get(*settings);
        if (defaultValue.isValid()) QCOMPARE(got, asKind(Kind(kind), defaultValue));
        else QVERIFY2(got.toString().startsWith(QLatin1String("https://")), qPrintable(got.toString()));
    }

    void everyKeyReadsItsStoredValue_data() { addKeyRows(); }
    void everyKeyReadsItsStoredValue() {
        QFETCH(QString, accessor);
        QFETCH(QString, section);
        QFETCH(QString, valueName);
        QFETCH(int, kind);
        QFETCH(int, use);
        QFETCH(QVariant, probe);
        QVERIFY(m_hive->writeValue(sectionKey(section), stored(Kind(kind), valueName, probe)));
        reopenStore();
        auto settings = start();
        const QVariant expected = use == CSaveOnly ? QVariant(false) : asKind(Kind(kind), probe);
        QCOMPARE(accessors().value(accessor).get(*settings), expected);
    }

    void aValueOfAnotherTypeReadsAsTheDefault_data() { addKeyRows(); }
    void aValueOfAnotherTypeReadsAsTheDefault() {
        QFETCH(QString, accessor);
        QFETCH(QString, section);
        QFETCH(QString, valueName);
        QFETCH(int, kind);
        QFETCH(QVariant, defaultValue);
        QVERIFY(m_hive->writeValue(sectionKey(section), wrongType(Kind(kind), valueName)));
        auto settings = start();
        const QVariant got = accessors().value(accessor).get(*settings);
        if (defaultValue.isValid()) QCOMPARE(got, asKind(Kind(kind), defaultValue));
        else QVERIFY(got.toString().startsWith(QLatin1String("https://")));
    }

    void settersWriteAsTheirUseSays_data() { addKeyRows(); }
    void settersWriteAsTheirUseSays() {
        QFETCH(QString, accessor);
        QFETCH(QString, section);
        QFETCH(QString, valueName);
        QFETCH(int, kind);
        QFETCH(int, use);
        QFETCH(QVariant, probe);
        const Accessor access = accessors().value(accessor);
        if (use == R) {
            QVERIFY(!access.set);
            return;
        }
        auto settings = start();
        access.set(*settings, probe);
        QCOMPARE(access.get(*settings), asKind(Kind(kind), probe));
        const RegValue expected = stored(Kind(kind), valueName, probe);
        if (use == C || use == CSaveOnly) {
            QVERIFY2(!value(section, valueName), "a cached value is written only by SaveCached");
            settings->SaveCached();
        }
        QCOMPARE(value(section, valueName), std::optional<RegValue>(expected));
        settings.reset();
        reopenStore();
        settings = start();
        QCOMPARE(access.get(*settings), use == CSaveOnly ? QVariant(false) : asKind(Kind(kind), probe));
    }

    void aFreshUserGetsTheSectionsReadSoFarEmpty() {
        auto settings = start();
        for (const Accessor &access : accessors()) access.get(*settings);
        settings->StoredWindowPlacement();
        QStringList lines;
        settings->TypedURLs();
        settings->ProxyList();
        settings->EnabledAddOns();
        settings->ReadCustomColors(lines);
        QVERIFY(!settings->CollectOrphanedPages(QStringLiteral("TFrmMain"), false));
        QVERIFY(!settings->LoadButtonLayout(QStringLiteral("tlbStandardBtn")));

        QVERIFY(m_hive->keyExists(kProgramKey));
        QVERIFY(m_hive->values(kProgramKey).isEmpty());
        QCOMPARE(m_hive->subKeyNames(kProgramKey),
                 (QStringList{"FrmCloseAll", "FrmOpenLink", "Main", "Pos", "Proxy"}));
        for (const QString &section : m_hive->subKeyNames(kProgramKey)) {
            QVERIFY2(m_hive->values(sectionKey(section)).isEmpty(), qPrintable(section));
            QVERIFY2(m_hive->subKeyNames(sectionKey(section)).isEmpty(), qPrintable(section));
        }
    }

    void vendorAddressesAreHttpsAndBuildTheDefaults() {
        auto settings = start();
        for (const QString &address : {settings->VendorHomePage(), settings->VendorSearchServer(),
                                       settings->VendorSidePage(), settings->VendorUpdateServer()})
            QVERIFY2(QUrl(address).scheme() == QLatin1String("https") && !QUrl(address).host().isEmpty(),
                     qPrintable(address));
        QVERIFY(settings->VendorSidePage().endsWith(QLatin1String("/side.php")));
        QCOMPARE(settings->StartPage(), settings->VendorHomePage());
        QCOMPARE(settings->Domain_Alt(), settings->VendorSearchServer() + QStringLiteral("/search.php?q=[%UTF8URL%]"));
        settings->SetVendorSearchServer(QStringLiteral("https://search.example"));
        QCOMPARE(settings->Domain_Alt(), QStringLiteral("https://search.example/search.php?q=[%UTF8URL%]"));
    }

    void saveCachedWritesExactlyTheCachedRows() {
        auto settings = start();
        settings->SetTabsMaxWidth(33);
        settings->SetAutoOffline_Enable(true);
        settings->SaveCached();
        const QList<RegValue> values = m_hive->values(sectionKey(QStringLiteral("Main")));
        QStringList names;
        for (const RegValue &v : values) names << v.name;
        QCOMPARE(names, (QStringList{"StartUpMode", "StartUpGroup", "TabsShowHint", "TabsHintPosition", "TabsShowUDBtn",
                                     "TabsScrollMode", "TabsDblClose", "TabsMBTNClose", "TabsCtrlRightClose",
                                     "TabsMaxWidth", "TabsWheelSwitch", "AutoOffline_Enable", "AutoOffline_Mode",
                                     "TabWinDefColor", "InactiveTabColor", "InactiveTabFontColor", "ActiveTabColor",
                                     "ActiveTabFontColor", "FullScreen_MouseMBTN"}));
        QCOMPARE(values.at(9), RegValue::fromInteger(QStringLiteral("TabsMaxWidth"), 33));
        QCOMPARE(values.at(11), RegValue::fromInteger(QStringLiteral("AutoOffline_Enable"), 1));
        QCOMPARE(values.at(15), RegValue::fromInteger(QStringLiteral("InactiveTabFontColor"), int(0x80000008u)));
    }

    void loadCachedReadsTheStoreAgain() {
        auto settings = start();
        m_hive->writeInteger(sectionKey(QStringLiteral("Main")), QStringLiteral("StartUpMode"), 4);
        m_hive->writeString(sectionKey(QStringLiteral("Main")), QStringLiteral("MN_GoBack"), QStringLiteral("LL"));
        QCOMPARE(settings->StartUpMode(), 1);
        settings->LoadCached();
        QCOMPARE(settings->StartUpMode(), 4);
        QCOMPARE(settings->MN_GoBack(), QStringLiteral("LL"));
    }

    void autoOfflineIsOffAfterARestart() {
        auto settings = start();
        settings->SetAutoOffline_Enable(true);
        settings->SaveCached();
        QCOMPARE(value(QStringLiteral("Main"), QStringLiteral("AutoOffline_Enable"))->integer(), 1);
        settings = start();
        QVERIFY(!settings->AutoOffline_Enable());
        settings->SetAutoOffline_Enable(true);  // the Options dialog confirmed with it ticked
        settings->SaveCached();
        QVERIFY(settings->AutoOffline_Enable());
    }

    void mdiModeChangesAtTheNextStart() {
        auto settings = start();
        QVERIFY(settings->MDIModeInForce());
        settings->SetMDIMode(false);
        QVERIFY(!settings->MDIMode());
        QVERIFY(settings->MDIModeInForce());
        settings = start();
        QVERIFY(!settings->MDIModeInForce());
        QVERIFY(!settings->MDIMode());
    }

    void checkForUpdateDaysIsNormalised_data() {
        QTest::addColumn<QVariant>("storedDays");
        QTest::addColumn<int>("interval");
        QTest::newRow("absent") << QVariant() << 7;
        QTest::newRow("-1") << QVariant(-1) << 3;
        QTest::newRow("0") << QVariant(0) << 3;
        QTest::newRow("2") << QVariant(2) << 3;
        QTest::newRow("3") << QVariant(3) << 3;
        QTest::newRow("4") << QVariant(4) << 7;
        QTest::newRow("5") << QVariant(5) << 7;
        QTest::newRow("7") << QVariant(7) << 7;
        QTest::newRow("8") << QVariant(8) << 15;
        QTest::newRow("365") << QVariant(365) << 15;
    }
    // The normalised interval is the number of days of use before an update check starts.
    void checkForUpdateDaysIsNormalised() {
        QFETCH(QVariant, storedDays);
        QFETCH(int, interval);
        auto settings = start();
        RecordingStarter starter;
        settings->setUpdateDownloadStarter(&starter);
        if (storedDays.isValid()) settings->SetCheckForUpdateDays(storedDays.toInt());
        QCOMPARE(settings->CheckForUpdateDays(), interval);
        for (int day = 1; day < interval; ++day) {
            QVERIFY(settings->CheckForUpdate(false).isEmpty());
            QCOMPARE(settings->UpdateDays(), day);
            m_today = m_today.addDays(2);  // days of use, not calendar days
        }
        QVERIFY(starter.starts.isEmpty());
        const QString address = settings->CheckForUpdate(false);
        QCOMPARE(starter.starts.size(), 1);
        QCOMPARE(starter.starts.first().first, address);
        QVERIFY(address.contains(QStringLiteral("&uS=%1&").arg(interval)));
        QCOMPARE(settings->UpdateDays(), 1);
    }

    void popupBlockerBitsAreNormalised_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("normalised");
        QTest::newRow("9 smart filter wins") << 9 << 1;
        QTest::newRow("8 popup manager") << 8 << 14;
        QTest::newRow("6 lists without a filter") << 6 << 0;
        QTest::newRow("14 from the dialog") << 14 << 14;
        QTest::newRow("15") << 15 << 7;
        QTest::newRow("12") << 12 << 14;
        QTest::newRow("7") << 7 << 7;
        QTest::newRow("5") << 5 << 5;
        QTest::newRow("0") << 0 << 0;
    }
    void popupBlockerBitsAreNormalised() {
        QFETCH(int, bits);
        QFETCH(int, normalised);
        auto settings = start();
        settings->SetPopupBlocker(bits);
        QCOMPARE(settings->PopupBlocker(), normalised);
        QCOMPARE(m_hive->readInteger(sectionKey(QStringLiteral("Main")), QStringLiteral("Pop-up_Blocker")),
                 std::optional<qint32>(normalised));
        QCOMPARE(start()->PopupBlocker(), normalised);
    }

    void popupBlockerDefaultFollowsFeatureControl_data() {
        QTest::addColumn<bool>("featureControl");
        QTest::addColumn<int>("bits");
        QTest::newRow("this platform") << PlatformFeatures::kFeatureControlAvailable << 7;
        QTest::newRow("with feature control") << true << 8;
    }
    void popupBlockerDefaultFollowsFeatureControl() {
        QFETCH(bool, featureControl);
        QFETCH(int, bits);
        QCOMPARE(start(featureControl)->PopupBlocker(), bits);
        QCOMPARE(TkrSettings::Environment().featureControlAvailable, false);
    }

    void proxyTypeInForce_data() {
        QTest::addColumn<int>("storedType");
        QTest::addColumn<int>("newType");
        QTest::addColumn<int>("inForce");
        QTest::newRow("back to the system's proxy at the next start") << 2 << 0 << 1;
        QTest::newRow("direct") << 0 << 1 << 1;
        QTest::newRow("own proxy") << 1 << 2 << 2;
    }
    void proxyTypeInForce() {
        QFETCH(int, storedType);
        QFETCH(int, newType);
        QFETCH(int, inForce);
        m_hive->writeInteger(sectionKey(QStringLiteral("Proxy")), QStringLiteral("ProxyType"), storedType);
        auto settings = start();
        QCOMPARE(settings->ProxyType(), storedType);
        settings->SetProxyType(newType);
        QCOMPARE(settings->ProxyType(), inForce);
        QCOMPARE(m_hive->readInteger(sectionKey(QStringLiteral("Proxy")), QStringLiteral("ProxyType")),
                 std::optional<qint32>(newType));
        QCOMPARE(start()->ProxyType(), newType);
    }

    void memoryTrimStartsWithTheStoreAndStopsWhenSwitchedOff() {
        auto settings = start();
        QVERIFY(!settings->memoryTrim().isEnabled());
        QCOMPARE(settings->memoryTrim().trimCount(), 0);
        m_hive->writeInteger(sectionKey(QStringLiteral("Main")), QStringLiteral("MemoryMgr"), 1);
        settings = start();
        QVERIFY(settings->MemoryMgr());
        QVERIFY(settings->memoryTrim().isEnabled());
        QCOMPARE(settings->memoryTrim().trimCount(), 1);  // trimmed at once

        QCOMPARE(settings->memoryTrim().interval(), 30000);
        settings->memoryTrim().setInterval(20);  // the timer ticks go on trimming
        QTRY_VERIFY_WITH_TIMEOUT(settings->memoryTrim().trimCount() >= 3, 10000);

        settings->SetMemoryTrim(false);
        const int trims = settings->memoryTrim().trimCount();
        QVERIFY(!settings->MemoryMgr());
        QVERIFY(!settings->memoryTrim().isEnabled());
        QCOMPARE(m_hive->readInteger(sectionKey(QStringLiteral("Main")), QStringLiteral("MemoryMgr")),
                 std::optional<qint32>(0));
        settings->SetMemoryTrim(false);
        QCoreApplication::processEvents();
        QCOMPARE(settings->memoryTrim().trimCount(), trims);
        settings = start();
        QVERIFY(!settings->memoryTrim().isEnabled());
        QCOMPARE(settings->memoryTrim().trimCount(), 0);
    }

    void gestureRecordIsWrittenWhole() {
        TMouseNavigation record;
        record.Enabled = false;
        record.ShowTrails = false;
        record.TimeOut = 900;
        record.GoBack = QStringLiteral("LR");
        record.CloseTab = QStringLiteral("D");
        record.LinkInNewTabInBackGround = QStringLiteral("DD");
        auto settings = start();
        settings->SetMouseNavigation(record);
        QCOMPARE(settings->MouseNavigation(), record);
        QStringList names;
        for (const RegValue &v : m_hive->values(sectionKey(QStringLiteral("Main")))) names << v.name;
        QCOMPARE(names.size(), 15);
        QVERIFY(std::all_of(names.cbegin(), names.cend(), [](const QString &n) { return n.startsWith(QLatin1String("MN_")); }));
        QCOMPARE(start()->MouseNavigation(), record);
    }

    void countersReadTextAndAreOverwritten_data() {
        QTest::addColumn<QString>("counter");
        QTest::addColumn<RegValue>("storedValue");
        QTest::addColumn<qlonglong>("readAs");
        const QStringList counters{"AppRunTimes", "PopupsBlocked", "UpdateTimes", "Search_AddressBar", "ContentBlocked"};
        for (const QString &counter : counters) {
            auto row = [&](const char *what, const RegValue &v, qlonglong readAs) {
                QTest::addRow("%s %s", qPrintable(counter), what) << counter << v << readAs;
            };
            row("no number", RegValue::fromString(counter, QStringLiteral("many")), 0);
            row("number then text", RegValue::fromString(counter, QStringLiteral("12abc")), 0);
            row("empty", RegValue::fromString(counter, QString()), 0);
            row("integer value", RegValue::fromInteger(counter, 7), 0);
            row("41", RegValue::fromString(counter, QStringLiteral("41")), 41);
            row("beyond 32 bits", RegValue::fromString(counter, QStringLiteral("4294967296")), 4294967296LL);
        }
        QTest::newRow("Search_AddressBar at the largest number")
            << QStringLiteral("Search_AddressBar")
            << RegValue::fromString(QStringLiteral("Search_AddressBar"), QStringLiteral("9223372036854775807"))
            << std::numeric_limits<qlonglong>::max();
    }
    // Each counter is read, then counted once by the operation that counts it.
    void countersReadTextAndAreOverwritten() {
        QFETCH(QString, counter);
        QFETCH(RegValue, storedValue);
        QFETCH(qlonglong, readAs);
        m_hive->writeValue(sectionKey(QStringLiteral("Main")), storedValue);
        auto settings = start();
        const qlonglong max = std::numeric_limits<qlonglong>::max();
        const qlonglong next = readAs == max ? max : readAs + 1;
        if (counter == QLatin1String("AppRunTimes")) {
            QCOMPARE(settings->AppRunTimes(), readAs);
            settings->SetAppRunTimes(settings->AppRunTimes() + 1);
        } else if (counter == QLatin1String("PopupsBlocked")) {
            QCOMPARE(settings->PopupsBlocked(), readAs);
            settings->SetPopupsBlocked(settings->PopupsBlocked() + 1);
        } else if (counter == QLatin1String("UpdateTimes")) {
            QCOMPARE(settings->UpdateTimes(), readAs);
            settings->UpdateCheckDone();
        } else if (counter == QLatin1String("Search_AddressBar")) {
            QCOMPARE(settings->Search_AddressBar(), readAs);
            settings->CountSearchSource(QStringLiteral("https://search.example/search.php?q=a&src=AddressBar"));
        } else {
            QCOMPARE(settings->BlockedContentTotal(), readAs);
            settings->CountBlockedContent();
            QCOMPARE(settings->BlockedContentTotal(), next);
            settings->StoreBlockedContent();
        }
        QCOMPARE(value(QStringLiteral("Main"), counter), std::optional<RegValue>(RegValue::fromString(counter, QString::number(next))));
    }

    void blockedContentIsStoredOnce() {
        m_hive->writeString(sectionKey(QStringLiteral("Main")), QStringLiteral("ContentBlocked"), QStringLiteral("10"));
        auto settings = start();
        for (int i = 0; i < 3; ++i) settings->CountBlockedContent();
        QCOMPARE(settings->BlockedContentTotal(), qint64(13));
        settings->StoreBlockedContent();
        settings->StoreBlockedContent();
        QCOMPARE(settings->ReadCounter(QStringLiteral("Main"), QStringLiteral("ContentBlocked")), qint64(13));
        QCOMPARE(settings->BlockedContentTotal(), qint64(13));
        settings->CountBlockedContent();
        settings->CountBlockedContent();
        QCOMPARE(settings->BlockedContentTotal(), qint64(15));
        // Another copy of the program stored its own count meanwhile: both are kept.
        m_hive->writeString(sectionKey(QStringLiteral("Main")), QStringLiteral("ContentBlocked"), QStringLiteral("20"));
        settings->StoreBlockedContent();
        QCOMPARE(settings->ReadCounter(QStringLiteral("Main"), QStringLiteral("ContentBlocked")), qint64(22));
        QCOMPARE(start()->BlockedContentTotal(), qint64(22));
    }

    void countSearchSource_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("counter");  // empty: none counts
        const QString base = QStringLiteral("https://search.example/search.php?q=qt");
        QTest::newRow("address bar") << base + "&src=AddressBar" << "Search_AddressBar";
        QTest::newRow("search bar") << base + "&src=SearchBar" << "Search_SearchBar";
        QTest::newRow("blank page") << base + "&src=BlankPage" << "Search_BlankPage";
        QTest::newRow("side bar") << base + "&src=SideBar" << "Search_SideBar";
        QTest::newRow("partner from the address bar")
            << base + "&src=" + TkrSettings::kPartnerName + "_AddressBar" << "Search_QuickAccess";
        QTest::newRow("partner") << base + "&src=" + TkrSettings::kPartnerName << "Search_SideBarOther";
        QTest::newRow("search bar and address bar") << base + "&src=SearchBar&src=AddressBar" << "Search_AddressBar";
        QTest::newRow("side bar before blank page") << base + "&src=SideBar&src=BlankPage" << "Search_BlankPage";
        QTest::newRow("no source") << base << QString();
        QTest::newRow("source without &") << QStringLiteral("https://search.example/?src=AddressBar") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void countSearchSource() {
        QFETCH(QString, url);
        QFETCH(QString, counter);
        auto settings = start();
        settings->CountSearchSource(url);
        settings->CountSearchSource(url);
        const QStringList counters{"Search_AddressBar", "Search_SearchBar", "Search_SideBar",
                                   "Search_BlankPage", "Search_SideBarOther", "Search_QuickAccess"};
        for (const QString &name : counters)
            QCOMPARE(settings->ReadCounter(QStringLiteral("Main"), name), qint64(name == counter ? 2 : 0));
    }

    void daysOfUseCountEachDayOnce() {
        auto settings = start();
        RecordingStarter starter;
        settings->setUpdateDownloadStarter(&starter);
        settings->SetCheckForUpdateDays(3);
        QCOMPARE(settings->CountDayOfUse(), 1);
        QCOMPARE(settings->LastUpdateDate(), QStringLiteral("1/5/26"));
        QCOMPARE(settings->CountDayOfUse(), 1);
        QVERIFY(settings->CheckForUpdate(false).isEmpty());
        m_today = QDate(2026, 1, 6);
        QVERIFY(settings->CheckForUpdate(false).isEmpty());
        QCOMPARE(settings->UpdateDays(), 2);
        m_today = QDate(2026, 3, 1);
        QVERIFY(!settings->CheckForUpdate(false).isEmpty());
        QCOMPARE(starter.starts.size(), 1);
        QCOMPARE(starter.starts.first().second, false);
        QCOMPARE(settings->UpdateDays(), 1);
        QCOMPARE(settings->LastUpdateDate(), dateText(m_today));
        // The day of a check is the first day of the next interval.
        QVERIFY(settings->CheckForUpdate(false).isEmpty());
        QCOMPARE(settings->UpdateDays(), 1);
        m_today = m_today.addDays(1);
        QVERIFY(settings->CheckForUpdate(false).isEmpty());
        QCOMPARE(settings->UpdateDays(), 2);
        QCOMPARE(starter.starts.size(), 1);
    }

    void forcedCheckStartsAtOnce() {
        auto settings = start();
        RecordingStarter starter;
        settings->setUpdateDownloadStarter(&starter);
        const QString address = settings->CheckForUpdate(true);
        QCOMPARE(starter.starts.size(), 1);
        QCOMPARE(starter.starts.first(), qMakePair(address, true));
        QCOMPARE(settings->UpdateDays(), 1);
        QCOMPARE(settings->LastUpdateDate(), QStringLiteral("1/5/26"));
        QVERIFY(!settings->CheckForUpdate(true).isEmpty());
        QCOMPARE(starter.starts.size(), 2);
        settings->setUpdateDownloadStarter(nullptr);
        QVERIFY(!settings->CheckForUpdate(true).isEmpty());  // nobody to download: the check still counts
    }

    void checkAddressHoldsTheEightKeysInOrder() {
        auto settings = start();
        RecordingStarter starter;
        settings->setUpdateDownloadStarter(&starter);
        settings->SetVendorUpdateServer(QStringLiteral("https://updates.example.net"));
        settings->SetCheckForUpdateDays(8);
        settings->SetUpdateTimes(4);
        settings->SetSearch_AddressBar(5000000000LL);
        settings->SetSearch_SearchBar(2);
        settings->SetSearch_BlankPage(3);
        settings->SetSearch_SideBar(40);
        settings->SetSearch_QuickAccess(5);
        settings->SetSearch_SideBarOther(6);
        const QString expected = QStringLiteral(
            "https://updates.example.net/update/update.txt?uT=4&uS=15&sA=5000000000&sT=2&sB=3&sS=40&sQ=5&sO=6");
        QCOMPARE(settings->CheckForUpdate(true), expected);
        QCOMPARE(starter.starts, (QList<QPair<QString, bool>>{{expected, true}}));
    }

    void updateCheckDoneCountsAndClearsTheSearches() {
        auto settings = start();
        settings->SetUpdateTimes(2);
        settings->SetSearch_AddressBar(7);
        settings->SetSearch_SideBarOther(1);
        settings->WriteStr(QStringLiteral("Main"), QStringLiteral("Search_QuickAccess"), QStringLiteral("junk"));
        settings->UpdateCheckDone();
        QCOMPARE(settings->UpdateTimes(), qint64(3));
        for (const char *name : {"Search_AddressBar", "Search_SearchBar", "Search_SideBar", "Search_BlankPage",
                                 "Search_SideBarOther", "Search_QuickAccess"})
            QCOMPARE(value(QStringLiteral("Main"), QLatin1String(name))->text(), QStringLiteral("0"));
        QVERIFY(settings->UpdateCheckAddress(7).contains(QLatin1String("?uT=3&uS=7&sA=0&sT=0&sB=0&sS=0&sQ=0&sO=0")));
    }

    void lastVisitedIsHandedOutOnce() {
        auto settings = start();
        QVERIFY(!settings->LastVisited());
        const QString pages = QStringLiteral("<urlItem><url>https://example.com/</url></urlItem>");
        settings->SetLastVisited(pages);
        settings->SetLastVisited(QString());  // nothing is stored for an empty text
        settings = start();
        QCOMPARE(settings->LastVisited(),
                 std::optional<QString>(QStringLiteral("<?xml version=\"1.0\"?><XMLURL>") + pages + QStringLiteral("</XMLURL>")));
        QCOMPARE(value(QStringLiteral("Main"), QStringLiteral("LastVisited")),
                 std::optional<RegValue>(RegValue::fromString(QStringLiteral("LastVisited"), QString())));
        QVERIFY(!settings->LastVisited());
    }

    void deleteSubKeyTakesItsSubKeysAlong() {
        auto settings = start();
        settings->SetNavigateBarWidth(300);
        settings->PluginButtonName(QStringLiteral("Notes"));
        settings->SetTabsPosition(2);
        settings->DeleteSubKey(QStringLiteral("Pos"));
        QVERIFY(!m_hive->keyExists(sectionKey(QStringLiteral("Pos"))));
        QVERIFY(!m_hive->keyExists(sectionKey(QStringLiteral("Pos\\PluginBtnName"))));
        QCOMPARE(settings->TabsPosition(), 2);
        QCOMPARE(settings->NavigateBarWidth(), 260);
        settings->DeleteSubKey(QStringLiteral("NoSuchKey"));
        settings->DeleteSubKey(QStringLiteral("Pos"));
        QCOMPARE(settings->TabsPosition(), 2);
    }

    void clearSubKeyValuesKeepsTheKeyAndItsSubKeys() {
        auto settings = start();
        settings->SetNavigateBarWidth(300);
        settings->SetIsToolBarLocked(true);
        const QString plugin = settings->PluginButtonName(QStringLiteral("Notes"));
        settings->ClearSubKeyValues(QStringLiteral("Pos"));
        QVERIFY(m_hive->keyExists(sectionKey(QStringLiteral("Pos"))));
        QVERIFY(m_hive->values(sectionKey(QStringLiteral("Pos"))).isEmpty());
        QCOMPARE(settings->NavigateBarWidth(), 260);
        QCOMPARE(settings->PluginButtonName(QStringLiteral("Notes")), plugin);
        settings->ClearSubKeyValues(QStringLiteral("NoSuchKey"));
        QVERIFY(!m_hive->keyExists(sectionKey(QStringLiteral("NoSuchKey"))));
    }

    void deleteAllSettingsLeavesOtherKeysAlone() {
        m_hive->writeString(QStringLiteral("\\software\\OndrelBeta\\Main"), QStringLiteral("StartPage"), QStringLiteral("x"));
        m_hive->writeString(QStringLiteral("\\software\\Other"), QStringLiteral("Name"), QStringLiteral("y"));
        auto settings = start();
        settings->SetStartPage(QStringLiteral("https://start.example/"));
        settings->AddFilterPattern(QStringLiteral("*/mine/*"));
        QVERIFY(settings->FilterPatterns().contains(QStringLiteral("*/mine/*")));
        settings->DeleteAllSettings();
        QVERIFY(!m_hive->keyExists(kProgramKey));
        QVERIFY(m_hive->keyExists(QStringLiteral("\\software\\OndrelBeta\\Main")));
        QVERIFY(m_hive->keyExists(QStringLiteral("\\software\\Other")));
        QCOMPARE(settings->StartPage(), settings->VendorHomePage());
        QVERIFY(!settings->FilterPatterns().contains(QStringLiteral("*/mine/*")));
        settings->DeleteAllSettings();  // nothing left to delete
        QVERIFY(!m_hive->keyExists(kProgramKey));
    }

    void exportedSettingsImportBackIdentically() {
        {
            auto settings = start();
            settings->SetStartPage(QStringLiteral("https://start.example/?a=\"quoted\"&b=\\back"));
            settings->SetCurrentLanguage(QStringLiteral("Čeština — 日本語"));
            settings->SetLastVisited(QStringLiteral("<urlItem>\r\nline two\n</urlItem>"));
            settings->SetTabsMaxWidth(-5);
            settings->SetInactiveTabFontColor(int(0x80000008u));
            settings->SetAppRunTimes(5000000000LL);
            settings->AddTypedURL(QStringLiteral("b.example"));
            settings->AddTypedURL(QStringLiteral("a.example"));
            settings->TranslationEntries();
            settings->SaveProxyList({{QStringLiteral("10.0.0.1:3128"), QStringLiteral("Office")}});
            settings->SaveButtonLayout(QStringLiteral("tlbStandardBtn"), {{QStringLiteral("tbBack"), false}});
            settings->SaveCached();
            m_hive->writeBinary(sectionKey(QStringLiteral("Pos")), QStringLiteral("Blob"), QByteArray("\x00\x01\xfe", 3));
        }
        const QString file = m_dir->filePath(QStringLiteral("settings.reg"));
        QString error;
        QVERIFY2(start()->ExportSettings(file, &error), qPrintable(error));
        QFile exported(file);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QByteArray bytes = exported.readAll();
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        QVERIFY(text.startsWith(QLatin1String("Windows Registry Editor Version 5.00\r\n")));
        QVERIFY(text.contains(QLatin1String("\r\n[HKEY_CURRENT_USER\\software\\Ondrel\\Main]\r\n")));

        RegistryHive other(m_dir->filePath(QStringLiteral("other.sqlite")));
        const RegistryFile::ImportResult result = RegistryFile::importFile(other, file);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(RegistryFile::exportKey(other, kProgramKey), bytes);
        const std::function<void(const QString &)> compareTree = [&](const QString &key) {
            QCOMPARE(other.values(key), m_hive->values(key));
            QCOMPARE(other.subKeyNames(key), m_hive->subKeyNames(key));
            for (const QString &sub : m_hive->subKeyNames(key)) compareTree(key + QLatin1Char('\\') + sub);
        };
        compareTree(kProgramKey);
        QVERIFY(!m_hive->subKeyNames(kProgramKey).isEmpty());

        TkrSettings::Environment env;
        TkrSettings imported(other, kProgramKey, env);
        QCOMPARE(imported.CurrentLanguage(), QStringLiteral("Čeština — 日本語"));
        QCOMPARE(imported.TypedURLs(), (QStringList{"a.example", "b.example"}));
        QCOMPARE(imported.AppRunTimes(), 5000000000LL);
    }

    void exportToAnUnwritablePlaceFails() {
        auto settings = start();
        settings->SetTabsPosition(2);
        QString error;
        QVERIFY(!settings->ExportSettings(m_dir->filePath(QStringLiteral("missing/folder/settings.reg")), &error));
        QVERIFY(!error.isEmpty());
    }
};

ONDREL_TEST_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
