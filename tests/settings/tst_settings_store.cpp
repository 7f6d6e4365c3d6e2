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
#include <type_traits>

using namespace ondrel;

// Registers RegValue so it can sit in a test data column and inside a QVariant.
Q_DECLARE_METATYPE(ondrel::RegValue)

namespace {

// Kind says how a key is stored, as stored() writes it. Str is stored as text, Int as an integer,
// Bool as integer 1 or 0, and Counter as decimal text so that it can exceed 32 bits.
enum Kind { Str, Int, Bool, Counter };
// C: cached, written by SaveCached; CSaveOnly: written by SaveCached but never read;
// CPlus: cached with a setter that writes at once; D: read and written on demand; R: read only.
enum Use { C, CSaveOnly, CPlus, D, R };

const QString kProgramKey = QStringLiteral("\\software\\Ondrel");

// An empty section means the program key itself, and "Main" gives "\software\Ondrel\Main".
QString sectionKey(const QString &section) { return section.isEmpty() ? kProgramKey : kProgramKey + QLatin1Char('\\') + section; }

// A key's getter and setter, type-erased through QVariant so that every key can be driven from one
// table.
struct Accessor {
    std::function<QVariant(TkrSettings &)> get;
    std::function<void(TkrSettings &, const QVariant &)> set;  // empty for read-only keys
};

// The key table's defaults, each evaluated as TkrSettings does, where a default may name
// another key's default.
struct KeyDefaults {
// Only the on-demand and read-only lists expand into these functions. The cached and gesture rows
// build their defaults with Type(Default) directly.
#define ONDREL_KEY_DEFAULT(Type, Name, Section, Value, Default) \
    static Type Name() { return Type(Default); }
    ONDREL_ON_DEMAND_KEYS(ONDREL_KEY_DEFAULT)
    ONDREL_READ_ONLY_KEYS(ONDREL_KEY_DEFAULT)
#undef ONDREL_KEY_DEFAULT
};

// The getter wraps the result with fromValue, keeping its C++ type. The setter converts the
// QVariant back with value<T>(), so a probe held as another type is converted before the call.
template <typename T>
Accessor accessor(T (TkrSettings::*get)() const, void (TkrSettings::*set)(const T &)) {
    return {[get](TkrSettings &s) { return QVariant::fromValue((s.*get)()); },
            [set](TkrSettings &s, const QVariant &v) { (s.*set)(v.value<T>()); }};
}

// The empty set marks a read-only key, and settersWriteAsTheirUseSays checks that it is empty for
// every R row.
template <typename T>
Accessor readOnly(T (TkrSettings::*get)() const) {
    return {[get](TkrSettings &s) { return QVariant::fromValue((s.*get)()); }, {}};
}

// Every key of the key table, and the keys with rules of their own.
const QHash<QString, Accessor> &accessors() {
    // Built once, on first use, by an immediately invoked lambda, then shared by every test.
    static const QHash<QString, Accessor> map = [] {
        QHash<QString, Accessor> m;
// Table keys map by name to Name and SetName. Gesture keys get the "MN_" prefix and map to
// MN_Field and SetMN_Field.
#define ONDREL_CACHED_ACCESSOR(Type, Name, Value, Default) \
    m.insert(QStringLiteral(#Name), accessor<Type>(&TkrSettings::Name, &TkrSettings::Set##Name));
        ONDREL_CACHED_SAVED_KEYS(ONDREL_CACHED_ACCESSOR)
        ONDREL_CACHED_IMMEDIATE_KEYS(ONDREL_CACHED_ACCESSOR)
#undef ONDREL_CACHED_ACCESSOR
#define ONDREL_GESTURE_ACCESSOR(Type, Field, Value, Default) \
    m.insert(QStringLiteral("MN_" #Field), accessor<Type>(&TkrSettings::MN_##Field, &TkrSettings::SetMN_##Field));
        ONDREL_GESTURE_KEYS(ONDREL_GESTURE_ACCESSOR)
#undef ONDREL_GESTURE_ACCESSOR
#define ONDREL_ON_DEMAND_ACCESSOR(Type, Name, Section, Value, Default) \
    m.insert(QStringLiteral(#Name), accessor<Type>(&TkrSettings::Name, &TkrSettings::Set##Name));
        ONDREL_ON_DEMAND_KEYS(ONDREL_ON_DEMAND_ACCESSOR)
#undef ONDREL_ON_DEMAND_ACCESSOR
#define ONDREL_READ_ONLY_ACCESSOR(Type, Name, Section, Value, Default) \
    m.insert(QStringLiteral(#Name), readOnly<Type>(&TkrSettings::Name));
        ONDREL_READ_ONLY_KEYS(ONDREL_READ_ONLY_ACCESSOR)
#undef ONDREL_READ_ONLY_ACCESSOR
        m.insert(QStringLiteral("PopupBlocker"), {[](TkrSettings &s) { return QVariant(s.PopupBlocker()); },
                                                  [](TkrSettings &s, const QVariant &v) { s.SetPopupBlocker(v.toInt()); }});
        // MemoryMgr is read through MemoryMgr() but set through SetMemoryTrim. As the trimming
        // test shows, that setter also starts or stops trimming.
        m.insert(QStringLiteral("MemoryMgr"), {[](TkrSettings &s) { return QVariant(s.MemoryMgr()); },
                                               [](TkrSettings &s, const QVariant &v) { s.SetMemoryTrim(v.toBool()); }});
        // Reads back normalised, so the probe chosen for this key in addKeyRows must already be a
        // normalised value.
        m.insert(QStringLiteral("CheckForUpdateDays"),
                 {[](TkrSettings &s) { return QVariant(s.CheckForUpdateDays()); },
                  [](TkrSettings &s, const QVariant &v) { s.SetCheckForUpdateDays(v.toInt()); }});
        // The getter gives the proxy type in force, which need not be the one just set.
        m.insert(QStringLiteral("ProxyType"), {[](TkrSettings &s) { return QVariant(s.ProxyType()); },
                                               [](TkrSettings &s, const QVariant &v) { s.SetProxyType(v.toInt()); }});
        return m;
    }();
    return map;
}

// Read-only keys have no setter.
template <typename T>
concept HasAddUserAgentSetter = requires(T &s) {
    // Any member SetAddUserAgent that accepts a bool satisfies this requirement.
    s.SetAddUserAgent(true);
};
// Compilation fails if the read-only AddUserAgent key gains a setter.
static_assert(!HasAddUserAgentSetter<TkrSettings>);

// Converts a row's default or probe to the type the getter returns, so QVariant comparison sees
// like types. A counter probe, for example, stays a 64-bit value.
QVariant asKind(Kind kind, const QVariant &v) {
    switch (kind) {
    case Str:
        return v.toString();
    case Int:
        return v.toInt();
    case Bool:
        return v.toBool();
    case Counter:
        return v.toLongLong();
    }
    // Reached only for a value outside Kind, giving an invalid QVariant.
    return {};
}

// Builds the exact registry value a setter must write. A counter probe of 5000000000 becomes the
// text "5000000000", and a true bool becomes integer 1.
RegValue stored(Kind kind, const QString &name, const QVariant &v) {
    switch (kind) {
    case Str:
        return RegValue::fromString(name, v.toString());
    case Int:
        return RegValue::fromInteger(name, v.toInt());
    case Bool:
        return RegValue::fromInteger(name, v.toBool() ? 1 : 0);
    case Counter:
        return RegValue::fromString(name, QString::number(v.toLongLong()));
    }
    return {};
}

// A value of another registry type than the kind is stored as.
RegValue wrongType(Kind kind, const QString &name) {
    // A text or counter key gets integer 5, and an integer or bool key gets the text "1". Every
    // key therefore meets a stored type other than its own.
    return kind == Str || kind == Counter ? RegValue::fromInteger(name, 5) : RegValue::fromString(name, QStringLiteral("1"));
}

// Records each download request with its forced flag instead of downloading. Tests then check how
// many requests started and with which address.
class RecordingStarter : public UpdateDownloadStarter {
public:
    // Appends one entry per call, so two checks on one day show up as two entries.
    void startUpdateDownload(const QString &address, bool forced) override { starts.append({address, forced}); }
    QList<QPair<QString, bool>> starts;
};

template <typename T>
constexpr Kind kindOf() {
    // Maps the key's C++ type to its Kind. Any type not listed, such as QString, counts as Str.
    if constexpr (std::is_same_v<T, bool>) return Bool;
    else if constexpr (std::is_same_v<T, int>) return Int;
    else if constexpr (std::is_same_v<T, qint64>) return Counter;
    else return Str;
}

// A value other than the default, of the key's kind; a counter beyond 32 bits.
QVariant probeFor(const QString &, bool def) { return !def; }
// For an int key, a default of 7 gives 10.
QVariant probeFor(const QString &, int def) { return def + 3; }
// For a counter, a default of 0 gives 5000000000, beyond 32 bits.
QVariant probeFor(const QString &, qint64 def) { return def + 5000000000; }
QVariant probeFor(const QString &name, const QString &def) {
    // An empty default gives "/probe/" followed by the key name, and any other text gets "x"
    // appended. The probe therefore always differs from the default.
    return def.isEmpty() ? QStringLiteral("/probe/") + name : def + QStringLiteral("x");
}

// Every key: accessor, section, value name, kind, use, default and a value other than the
// default. The rows come from the key table itself, so a key added there is tested here.
void addKeyRows() {
    QTest::addColumn<QString>("accessor");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("valueName");
    // Kind and Use are stored as int, so the columns need no enum metatype.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("use");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QVariant>("probe");

    auto row = [](const QString &accessor, const QString &section, const QString &valueName, Kind kind, Use use,
                  const QVariant &def, const QVariant &probe) {
        // Each row is named after its accessor, so a failure names the key.
        QTest::newRow(qPrintable(accessor)) << accessor << section << valueName << int(kind) << int(use) << def << probe;
    };
    // A generic lambda: the type of def picks the probeFor overload, and QVariant::fromValue keeps
    // that type in the default column.
    auto tableRow = [&](const QString &accessor, const QString &section, const QString &valueName, Kind kind, Use use,
                        const auto &def) {
        row(accessor, section, valueName, kind, use, QVariant::fromValue(def), probeFor(accessor, def));
    };
    // Every cached and gesture key lives in the Main section.
    const QString main = QStringLiteral("Main");

// AutoOffline_Enable is the one saved key marked as never read back.
#define ONDREL_SAVED_ROW(Type, Name, Value, Default)                             \
    tableRow(QStringLiteral(#Name), main, QStringLiteral(Value), kindOf<Type>(), \
             QLatin1String(#Name) == QLatin1String("AutoOffline_Enable") ? CSaveOnly : C, Type(Default));
    ONDREL_CACHED_SAVED_KEYS(ONDREL_SAVED_ROW)
#undef ONDREL_SAVED_ROW
#define ONDREL_IMMEDIATE_ROW(Type, Name, Value, Default) \
    tableRow(QStringLiteral(#Name), main, QStringLiteral(Value), kindOf<Type>(), CPlus, Type(Default));
    ONDREL_CACHED_IMMEDIATE_KEYS(ONDREL_IMMEDIATE_ROW)
#undef ONDREL_IMMEDIATE_ROW
#define ONDREL_GESTURE_ROW(Type, Field, Value, Default) \
    tableRow(QStringLiteral("MN_" #Field), main, QStringLiteral(Value), kindOf<Type>(), CPlus, Type(Default));
    ONDREL_GESTURE_KEYS(ONDREL_GESTURE_ROW)
#undef ONDREL_GESTURE_ROW
#define ONDREL_ON_DEMAND_ROW(Type, Name, Section, Value, Default) \
    tableRow(QStringLiteral(#Name), QStringLiteral(Section), QStringLiteral(Value), kindOf<Type>(), D, KeyDefaults::Name());
    ONDREL_ON_DEMAND_KEYS(ONDREL_ON_DEMAND_ROW)
#undef ONDREL_ON_DEMAND_ROW
#define ONDREL_READ_ONLY_ROW(Type, Name, Section, Value, Default) \
    tableRow(QStringLiteral(#Name), QStringLiteral(Section), QStringLiteral(Value), kindOf<Type>(), R, KeyDefaults::Name());
    ONDREL_READ_ONLY_KEYS(ONDREL_READ_ONLY_ROW)
#undef ONDREL_READ_ONLY_ROW

    // The keys outside the table, with rules of their own.
    row(QStringLiteral("PopupBlocker"), main, QStringLiteral("Pop-up_Blocker"), Int, CPlus, 7, 14);
    // Stored as integer 1 or 0 under the same name. Its probe, true, turns trimming on at the next
    // start.
    row(QStringLiteral("MemoryMgr"), main, QStringLiteral("MemoryMgr"), Bool, CPlus, false, true);
    // 15 is already a normalised interval, so it reads back unchanged while 7 stays the default.
    row(QStringLiteral("CheckForUpdateDays"), main, QStringLiteral("CheckForUpdateDays"), Int, D, 7, 15);
    // ProxyType lives in the Proxy section. Going from 0 to 2 takes effect at once, so the probe
    // reads back straight after the setter.
    row(QStringLiteral("ProxyType"), QStringLiteral("Proxy"), QStringLiteral("ProxyType"), Int, CPlus, 0, 2);
}

}  // namespace

// Each test gets its own file-backed hive in a temporary directory, so reopening the store reads
// what was actually written to its file.
class TestSettingsStore : public QObject {
    Q_OBJECT

private:
    // Holds registry.sqlite. Cleanup destroys the hive before this directory so the file is closed
    // first.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RegistryHive> m_hive;
    // The date the settings objects take as today. Tests move it to simulate days of use.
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
        // The old hive is destroyed before the new one opens the same file, so the file is never
        // held open twice.
        m_hive.reset();
        m_hive = std::make_unique<RegistryHive>(m_dir->filePath(QStringLiteral("registry.sqlite")));
    }
    // Returns the raw stored value, or nullopt when nothing is stored.
    std::optional<RegValue> value(const QString &section, const QString &name) const {
        return m_hive->value(sectionKey(section), name);
    }
    // Uses the same locale and short format the objects get from start, for comparing
    // LastUpdateDate.
    QString dateText(const QDate &date) const {
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QLocale::ShortFormat);
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_hive = std::make_unique<RegistryHive>(m_dir->filePath(QStringLiteral("registry.sqlite")));
        // A persistent hive is required because several tests reopen the store from its file.
        QVERIFY(m_hive->isPersistent());
        // Reset because tests move the date forward.
        m_today = QDate(2026, 1, 5);
    }
    void cleanup() {
        // The hive is released first, then the directory holding its file.
        m_hive.reset();
        m_dir.reset();
    }

    void everyKeyHasItsDefaultForAFreshUser_data() { addKeyRows(); }
    void everyKeyHasItsDefaultForAFreshUser() {
        QFETCH(QString, accessor);
        QFETCH(int, kind);
        QFETCH(QVariant, defaultValue);
        // Fails with the key's name if a table row has no accessor.
        QVERIFY2(accessors().contains(accessor), qPrintable(accessor));
        auto settings = start();
        // On an empty store every getter must give the key's default, converted to its kind.
        const QVariant got = accessors().value(accessor).get(*settings);
        QCOMPARE(got, asKind(Kind(kind), defaultValue));
    }

    void everyKeyReadsItsStoredValue_data() { addKeyRows(); }
    void everyKeyReadsItsStoredValue() {
        QFETCH(QString, accessor);
        QFETCH(QString, section);
        QFETCH(QString, valueName);
        QFETCH(int, kind);
        QFETCH(int, use);
        QFETCH(QVariant, probe);
        // The probe is stored in its proper form and read only after reopening, so the value comes
        // from the file and not from a cache.
        QVERIFY(m_hive->writeValue(sectionKey(section), stored(Kind(kind), valueName, probe)));
        reopenStore();
        auto settings = start();
        // A save-only key reads false whatever is stored.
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
        // With the wrong registry type stored, the getter must fall back to the default rather
        // than convert the value.
        QVERIFY(m_hive->writeValue(sectionKey(section), wrongType(Kind(kind), valueName)));
        auto settings = start();
        const QVariant got = accessors().value(accessor).get(*settings);
        QCOMPARE(got, asKind(Kind(kind), defaultValue));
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
        // Read-only rows only check that no setter exists.
        if (use == R) {
            QVERIFY(!access.set);
            return;
        }
        auto settings = start();
        access.set(*settings, probe);
        // For every use the getter sees the probe at once, whether or not it is already stored.
        QCOMPARE(access.get(*settings), asKind(Kind(kind), probe));
        const RegValue expected = stored(Kind(kind), valueName, probe);
        // Cached keys reach the store only when SaveCached runs. Every other use must have written
        // the value during the setter.
        if (use == C || use == CSaveOnly) {
            QVERIFY2(!value(section, valueName), "a cached value is written only by SaveCached");
            settings->SaveCached();
        }
        QCOMPARE(value(section, valueName), std::optional<RegValue>(expected));
        settings.reset();
        reopenStore();
        settings = start();
        // After a restart on the reopened file the probe is read back, except for the save-only
        // key, which starts as false.
        QCOMPARE(access.get(*settings), use == CSaveOnly ? QVariant(false) : asKind(Kind(kind), probe));
    }

    void aFreshUserGetsTheSectionsReadSoFarEmpty() {
        auto settings = start();
        // Every getter and several list and layout readers are run on an empty store.
        for (const Accessor &access : accessors()) access.get(*settings);
        settings->StoredWindowPlacement();
        QStringList lines;
        settings->TypedURLs();
        settings->ProxyList();
        settings->EnabledAddOns();
        settings->ReadCustomColors(lines);
        QVERIFY(!settings->CollectOrphanedPages(QStringLiteral("TFrmMain"), false));
        QVERIFY(!settings->LoadButtonLayout(QStringLiteral("tlbStandardBtn")));

        // Reading creates the program key and exactly these five sections, but stores no value and
        // no deeper key.
        QVERIFY(m_hive->keyExists(kProgramKey));
        QVERIFY(m_hive->values(kProgramKey).isEmpty());
        QCOMPARE(m_hive->subKeyNames(kProgramKey), (QStringList{"FrmCloseAll", "FrmOpenLink", "Main", "Pos", "Proxy"}));
        for (const QString &section : m_hive->subKeyNames(kProgramKey)) {
            QVERIFY2(m_hive->values(sectionKey(section)).isEmpty(), qPrintable(section));
            QVERIFY2(m_hive->subKeyNames(sectionKey(section)).isEmpty(), qPrintable(section));
        }
    }

    void vendorAddressesAreHttpsAndBuildTheDefaults() {
        auto settings = start();
        for (const QString &address : {settings->VendorHomePage(), settings->VendorSearchServer(), settings->VendorSidePage(),
                                       settings->VendorUpdateServer()})
            QVERIFY2(QUrl(address).scheme() == QLatin1String("https") && !QUrl(address).host().isEmpty(), qPrintable(address));
        QVERIFY(settings->VendorSidePage().endsWith(QLatin1String("/side.php")));
    }

    void defaultsNeedNoServerOfTheProgram() {
        auto settings = start();
        // A fresh user starts on about:blank.
        QCOMPARE(settings->StartPage(), QStringLiteral("about:blank"));
        // Searches go to the first of the listed public engines, Alt+Enter as well.
        const QList<SearchEngine> &engines = KnownSearchEngines();
        QVERIFY(engines.size() >= 3);
        for (const SearchEngine &engine : engines) {
            QVERIFY2(engine.urlTemplate.startsWith(QLatin1String("https://")), qPrintable(engine.urlTemplate));
            QVERIFY2(engine.urlTemplate.contains(QLatin1String("[%UTF8URL%]")), qPrintable(engine.urlTemplate));
            QVERIFY(!engine.name.isEmpty());
        }
        QCOMPARE(settings->SearchEngine(), engines.first().urlTemplate);
        // With no Domain_Alt stored, it follows SearchEngine, even after SearchEngine has been
        // set.
        QCOMPARE(settings->Domain_Alt(), settings->SearchEngine());
        settings->SetSearchEngine(engines.at(1).urlTemplate);
        QCOMPARE(settings->Domain_Alt(), engines.at(1).urlTemplate);
        // After the one setter call, Main holds only that value.
        QVERIFY(m_hive->values(sectionKey(QStringLiteral("Main"))).size() == 1);  // reading stores nothing
    }

    void storedValuesOfEarlierVersionsKeepWorking_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("startPage");
        QTest::addColumn<QString>("domainAlt");
        QTest::addColumn<QString>("searchEngine");
        const QString engine = KnownSearchEngines().first().urlTemplate;
        // Each row gives one stored value, then the StartPage, Domain_Alt and SearchEngine
        // expected after a start. Old default addresses of the program read as today's defaults.
        QTest::newRow("old default home page") << "StartPage"
                                               << "https://www.ondrel.net/"
                                               << "about:blank" << engine << engine;
        QTest::newRow("own home page") << "StartPage"
                                       << "https://start.example/"
                                       << "https://start.example/" << engine << engine;
        QTest::newRow("old default Alt search") << "Domain_Alt"
                                                << "https://search.ondrel.net/search.php?q=[%UTF8URL%]"
                                                << "about:blank" << engine << engine;
        // An own value for Domain_Alt is kept, while SearchEngine stays on the first known engine.
        QTest::newRow("own Alt search") << "Domain_Alt"
                                        << "https://alt.example/?q=%s"
                                        << "about:blank"
                                        << "https://alt.example/?q=%s" << engine;
        QTest::newRow("old vendor server") << "VendorSearchServer"
                                           << "https://search.ondrel.net"
                                           << "about:blank" << engine << engine;
        // An own search server builds both searches as the server address followed by
        // "/search.php?q=[%UTF8URL%]".
        QTest::newRow("own search server") << "VendorSearchServer"
                                           << "https://own.example"
                                           << "about:blank"
                                           << "https://own.example/search.php?q=[%UTF8URL%]"
                                           << "https://own.example/search.php?q=[%UTF8URL%]";
    }
    void storedValuesOfEarlierVersionsKeepWorking() {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QString, startPage);
        QFETCH(QString, domainAlt);
        QFETCH(QString, searchEngine);
        QVERIFY(m_hive->writeString(sectionKey(QStringLiteral("Main")), name, stored));
        auto settings = start();
        // Each read must give the expected value even though the stored text is not rewritten.
        QCOMPARE(settings->StartPage(), startPage);
        QCOMPARE(settings->Domain_Alt(), domainAlt);
        QCOMPARE(settings->SearchEngine(), searchEngine);
        QCOMPARE(m_hive->readString(sectionKey(QStringLiteral("Main")), name), stored);  // the store is left as it was
    }

    // SaveCached writes into Main these cached rows, in this order, and nothing else. Immediate
    // and on-demand keys are not among them.
    void saveCachedWritesExactlyTheCachedRows() {
        auto settings = start();
        settings->SetTabsMaxWidth(33);
        settings->SetAutoOffline_Enable(true);
        settings->SaveCached();
        const QList<RegValue> values = m_hive->values(sectionKey(QStringLiteral("Main")));
        QStringList names;
        for (const RegValue &v : values) names << v.name;
        QCOMPARE(names,
                 (QStringList{"StartUpMode", "StartUpGroup", "TabsShowHint", "TabsHintPosition", "TabsShowUDBtn",
                              "TabsScrollMode", "TabsDblClose", "TabsMBTNClose", "TabsCtrlRightClose", "TabsMaxWidth",
                              "TabsWheelSwitch", "AutoOffline_Enable", "AutoOffline_Mode", "TabWinDefColor", "InactiveTabColor",
                              "InactiveTabFontColor", "ActiveTabColor", "ActiveTabFontColor", "FullScreen_MouseMBTN"}));
        // The indexes follow the names list: 9 is TabsMaxWidth, 11 is AutoOffline_Enable and 15 is
        // InactiveTabFontColor.
        QCOMPARE(values.at(9), RegValue::fromInteger(QStringLiteral("TabsMaxWidth"), 33));
        QCOMPARE(values.at(11), RegValue::fromInteger(QStringLiteral("AutoOffline_Enable"), 1));
        // The colour's unsigned 32-bit pattern is stored as the signed int with the same bits.
        QCOMPARE(values.at(15), RegValue::fromInteger(QStringLiteral("InactiveTabFontColor"), int(0x80000008u)));
    }

    void loadCachedReadsTheStoreAgain() {
        auto settings = start();
        m_hive->writeInteger(sectionKey(QStringLiteral("Main")), QStringLiteral("StartUpMode"), 4);
        m_hive->writeString(sectionKey(QStringLiteral("Main")), QStringLiteral("MN_GoBack"), QStringLiteral("LL"));
        // Written behind the object's back, the store holds 4, but the cache answers 1 until
        // LoadCached rereads it.
        QCOMPARE(settings->StartUpMode(), 1);
        settings->LoadCached();
        QCOMPARE(settings->StartUpMode(), 4);
        // LoadCached also rereads the gesture keys.
        QCOMPARE(settings->MN_GoBack(), QStringLiteral("LL"));
    }

    void autoOfflineIsOffAfterARestart() {
        auto settings = start();
        settings->SetAutoOffline_Enable(true);
        settings->SaveCached();
        // SaveCached does write 1.
        QCOMPARE(value(QStringLiteral("Main"), QStringLiteral("AutoOffline_Enable"))->integer(), 1);
        settings = start();
        // A new object still reads AutoOffline_Enable as false, whatever is stored.
        QVERIFY(!settings->AutoOffline_Enable());
        settings->SetAutoOffline_Enable(true);  // the Options dialog confirmed with it ticked
        settings->SaveCached();
        QVERIFY(settings->AutoOffline_Enable());
    }

    void mdiModeChangesAtTheNextStart() {
        auto settings = start();
        // MDIModeInForce keeps the value read at start. SetMDIMode changes only MDIMode until the
        // next object is started.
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
        // Per the rows: nothing stored gives 7; -1, 0, 2 and 3 give 3; 4, 5 and 7 give 7; 8 and
        // 365 give 15.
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
        // An absent row sets nothing and relies on the default.
        if (storedDays.isValid()) settings->SetCheckForUpdateDays(storedDays.toInt());
        QCOMPARE(settings->CheckForUpdateDays(), interval);
        // Each pass is one day of use without a check. The date jumps two calendar days per pass,
        // yet UpdateDays grows by one. For interval 3, days 1 and 2 return empty and the third
        // call starts the check.
        for (int day = 1; day < interval; ++day) {
            QVERIFY(settings->CheckForUpdate(false).isEmpty());
            QCOMPARE(settings->UpdateDays(), day);
            m_today = m_today.addDays(2);  // days of use, not calendar days
        }
        // No download is requested before the interval is reached.
        QVERIFY(starter.starts.isEmpty());
        const QString address = settings->CheckForUpdate(false);
        QCOMPARE(starter.starts.size(), 1);
        QCOMPARE(starter.starts.first().first, address);
        // The address carries the normalised interval as uS.
        QVERIFY(address.contains(QStringLiteral("&uS=%1&").arg(interval)));
        // On the day of a check the count restarts at 1.
        QCOMPARE(settings->UpdateDays(), 1);
    }

    void popupBlockerBitsAreNormalised_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("normalised");
        // The rows map raw bits to the value kept: 9 gives 1, 8 and 12 give 14, 15 gives 7, 6
        // gives 0, and 14, 7, 5 and 0 stay as they are.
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
        // The normalised value is what the getter gives, what the store holds and what a new
        // object reads.
        QCOMPARE(settings->PopupBlocker(), normalised);
        QCOMPARE(m_hive->readInteger(sectionKey(QStringLiteral("Main")), QStringLiteral("Pop-up_Blocker")),
                 std::optional<qint32>(normalised));
        QCOMPARE(start()->PopupBlocker(), normalised);
    }

    void popupBlockerDefaultFollowsFeatureControl_data() {
        QTest::addColumn<bool>("featureControl");
        QTest::addColumn<int>("bits");
        // On the build platform's own setting the default is 7, and with feature control it is 8.
        QTest::newRow("this platform") << PlatformFeatures::kFeatureControlAvailable << 7;
        QTest::newRow("with feature control") << true << 8;
    }
    void popupBlockerDefaultFollowsFeatureControl() {
        QFETCH(bool, featureControl);
        QFETCH(int, bits);
        QCOMPARE(start(featureControl)->PopupBlocker(), bits);
        // A default-constructed Environment has feature control off.
        QCOMPARE(TkrSettings::Environment().featureControlAvailable, false);
    }

    void proxyTypeInForce_data() {
        QTest::addColumn<int>("storedType");
        QTest::addColumn<int>("newType");
        QTest::addColumn<int>("inForce");
        // Each row gives the stored type, the type set and the type in force straight afterwards;
        // going from 2 to 0 gives 1 until the next start.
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
        // At start the getter gives the stored type.
        QCOMPARE(settings->ProxyType(), storedType);
        settings->SetProxyType(newType);
        QCOMPARE(settings->ProxyType(), inForce);
        // The store holds the type just set, not the type in force, and a new object reads that.
        QCOMPARE(m_hive->readInteger(sectionKey(QStringLiteral("Proxy")), QStringLiteral("ProxyType")),
                 std::optional<qint32>(newType));
        QCOMPARE(start()->ProxyType(), newType);
    }

    void memoryTrimStartsWithTheStoreAndStopsWhenSwitchedOff() {
        auto settings = start();
        // With nothing stored, trimming is off and nothing has been trimmed.
        QVERIFY(!settings->memoryTrim().isEnabled());
        QCOMPARE(settings->memoryTrim().trimCount(), 0);
        m_hive->writeInteger(sectionKey(QStringLiteral("Main")), QStringLiteral("MemoryMgr"), 1);
        settings = start();
        QVERIFY(settings->MemoryMgr());
        QVERIFY(settings->memoryTrim().isEnabled());
        QCOMPARE(settings->memoryTrim().trimCount(), 1);  // trimmed at once

        // The default interval is 30000. The test shortens it to 20 and waits up to 10 seconds for
        // at least three trims from the timer.
        QCOMPARE(settings->memoryTrim().interval(), 30000);
        settings->memoryTrim().setInterval(20);  // the timer ticks go on trimming
        QTRY_VERIFY_WITH_TIMEOUT(settings->memoryTrim().trimCount() >= 3, 10000);

        // Switching off stores 0 and stops the timer.
        settings->SetMemoryTrim(false);
        const int trims = settings->memoryTrim().trimCount();
        QVERIFY(!settings->MemoryMgr());
        QVERIFY(!settings->memoryTrim().isEnabled());
        QCOMPARE(m_hive->readInteger(sectionKey(QStringLiteral("Main")), QStringLiteral("MemoryMgr")), std::optional<qint32>(0));
        settings->SetMemoryTrim(false);
        // Switching off a second time changes nothing. processEvents lets any queued timer event
        // run before the trim count is compared.
        QCoreApplication::processEvents();
        QCOMPARE(settings->memoryTrim().trimCount(), trims);
        settings = start();
        QVERIFY(!settings->memoryTrim().isEnabled());
        // A new object that reads the stored 0 starts without trimming.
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
        // SetMouseNavigation writes at once, with no SaveCached, and the getter returns an equal
        // record.
        settings->SetMouseNavigation(record);
        QCOMPARE(settings->MouseNavigation(), record);
        QStringList names;
        for (const RegValue &v : m_hive->values(sectionKey(QStringLiteral("Main")))) names << v.name;
        // All 15 values are written, and every one is an MN_ value. The whole record is stored,
        // not just the fields changed.
        QCOMPARE(names.size(), 15);
        QVERIFY(std::all_of(names.cbegin(), names.cend(), [](const QString &n) { return n.startsWith(QLatin1String("MN_")); }));
        QCOMPARE(start()->MouseNavigation(), record);
    }

    void countersReadTextAndAreOverwritten_data() {
        QTest::addColumn<QString>("counter");
        QTest::addColumn<RegValue>("storedValue");
        QTest::addColumn<qlonglong>("readAs");
        // For each of five counters, six stored forms are added as rows.
        const QStringList counters{"AppRunTimes", "PopupsBlocked", "UpdateTimes", "Search_AddressBar", "ContentBlocked"};
        for (const QString &counter : counters) {
            auto row = [&](const char *what, const RegValue &v, qlonglong readAs) {
                QTest::addRow("%s %s", qPrintable(counter), what) << counter << v << readAs;
            };
            // Text that is not wholly a number, empty text and an integer-typed value all read as
            // 0.
            row("no number", RegValue::fromString(counter, QStringLiteral("many")), 0);
            row("number then text", RegValue::fromString(counter, QStringLiteral("12abc")), 0);
            row("empty", RegValue::fromString(counter, QString()), 0);
            row("integer value", RegValue::fromInteger(counter, 7), 0);
            row("41", RegValue::fromString(counter, QStringLiteral("41")), 41);
            // Counters are 64-bit, so 4294967296 reads exactly.
            row("beyond 32 bits", RegValue::fromString(counter, QStringLiteral("4294967296")), 4294967296LL);
        }
        // At the largest qint64 the counter must not wrap when counted.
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
        // At the largest value counting stays put, so next equals readAs there instead of
        // overflowing.
        const qlonglong next = readAs == max ? max : readAs + 1;
        // Each counter is counted through its own operation: its setter, UpdateCheckDone,
        // CountSearchSource, or CountBlockedContent followed by StoreBlockedContent.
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
        // Whatever form was stored before, the counter is overwritten with the decimal text of the
        // new count.
        QCOMPARE(value(QStringLiteral("Main"), counter),
                 std::optional<RegValue>(RegValue::fromString(counter, QString::number(next))));
    }

    void blockedContentIsStoredOnce() {
        m_hive->writeString(sectionKey(QStringLiteral("Main")), QStringLiteral("ContentBlocked"), QStringLiteral("10"));
        auto settings = start();
        // 10 stored plus three counted gives 13.
        for (int i = 0; i < 3; ++i) settings->CountBlockedContent();
        QCOMPARE(settings->BlockedContentTotal(), qint64(13));
        settings->StoreBlockedContent();
        // A second store adds nothing, since nothing was counted after the first.
        settings->StoreBlockedContent();
        QCOMPARE(settings->ReadCounter(QStringLiteral("Main"), QStringLiteral("ContentBlocked")), qint64(13));
        QCOMPARE(settings->BlockedContentTotal(), qint64(13));
        settings->CountBlockedContent();
        settings->CountBlockedContent();
        QCOMPARE(settings->BlockedContentTotal(), qint64(15));
        // Another copy of the program stored its own count meanwhile: both are kept.
        m_hive->writeString(sectionKey(QStringLiteral("Main")), QStringLiteral("ContentBlocked"), QStringLiteral("20"));
        // A store adds only the counts made since the last store: the 20 now found plus the 2 new
        // gives 22, not 15.
        settings->StoreBlockedContent();
        QCOMPARE(settings->ReadCounter(QStringLiteral("Main"), QStringLiteral("ContentBlocked")), qint64(22));
        // A new object reads the combined 22.
        QCOMPARE(start()->BlockedContentTotal(), qint64(22));
    }

    void countSearchSource_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("counter");  // empty: none counts
        // The base address already has a query, so "&src=" continues it.
        const QString base = QStringLiteral("https://search.example/search.php?q=qt");
        QTest::newRow("address bar") << base + "&src=AddressBar"
                                     << "Search_AddressBar";
        QTest::newRow("search bar") << base + "&src=SearchBar"
                                    << "Search_SearchBar";
        QTest::newRow("blank page") << base + "&src=BlankPage"
                                    << "Search_BlankPage";
        QTest::newRow("side bar") << base + "&src=SideBar"
                                  << "Search_SideBar";
        // The partner name followed by _AddressBar counts as QuickAccess, and the partner name
        // alone counts as SideBarOther.
        QTest::newRow("partner from the address bar") << base + "&src=" + TkrSettings::kPartnerName + "_AddressBar"
                                                      << "Search_QuickAccess";
        QTest::newRow("partner") << base + "&src=" + TkrSettings::kPartnerName << "Search_SideBarOther";
        // With two sources in one address, both of these rows expect the later one to be counted.
        QTest::newRow("search bar and address bar") << base + "&src=SearchBar&src=AddressBar"
                                                    << "Search_AddressBar";
        QTest::newRow("side bar before blank page") << base + "&src=SideBar&src=BlankPage"
                                                    << "Search_BlankPage";
        QTest::newRow("no source") << base << QString();
        // "?src=" without a preceding '&' is not recognised, and neither is an empty address.
        QTest::newRow("source without &") << QStringLiteral("https://search.example/?src=AddressBar") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void countSearchSource() {
        QFETCH(QString, url);
        QFETCH(QString, counter);
        auto settings = start();
        settings->CountSearchSource(url);
        // Counted twice, so the matching counter holds 2 and every other counter 0.
        settings->CountSearchSource(url);
        const QStringList counters{"Search_AddressBar", "Search_SearchBar",    "Search_SideBar",
                                   "Search_BlankPage",  "Search_SideBarOther", "Search_QuickAccess"};
        for (const QString &name : counters)
            QCOMPARE(settings->ReadCounter(QStringLiteral("Main"), name), qint64(name == counter ? 2 : 0));
    }

    void daysOfUseCountEachDayOnce() {
        auto settings = start();
        RecordingStarter starter;
        settings->setUpdateDownloadStarter(&starter);
        settings->SetCheckForUpdateDays(3);
        // The first use of a day counts it and records the date in the short locale format.
        QCOMPARE(settings->CountDayOfUse(), 1);
        QCOMPARE(settings->LastUpdateDate(), QStringLiteral("1/5/26"));
        // A second call on the same day does not count the day again.
        QCOMPARE(settings->CountDayOfUse(), 1);
        QVERIFY(settings->CheckForUpdate(false).isEmpty());
        m_today = QDate(2026, 1, 6);
        // The next calendar day gives count 2, still below the interval of 3.
        QVERIFY(settings->CheckForUpdate(false).isEmpty());
        QCOMPARE(settings->UpdateDays(), 2);
        // Nearly two months later is just one more day of use. That reaches 3, so an unforced
        // check starts.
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
        // The following day is day 2 of the new interval, and no second download starts.
        QCOMPARE(settings->UpdateDays(), 2);
        QCOMPARE(starter.starts.size(), 1);
    }

    // A stored count of days at the largest number (a damaged or edited store) stays there on a
    // new day instead of wrapping to a negative count that would never reach the interval.
    void daysOfUseStopAtTheLargestCount() {
        auto settings = start();
        RecordingStarter starter;
        settings->setUpdateDownloadStarter(&starter);
        // Stored as the largest int, which the next day must not push past.
        settings->SetUpdateDays(std::numeric_limits<int>::max());
        m_today = QDate(2026, 2, 1);
        QCOMPARE(settings->CountDayOfUse(), std::numeric_limits<int>::max());
        QCOMPARE(settings->UpdateDays(), std::numeric_limits<int>::max());
        m_today = QDate(2026, 2, 2);
        // On the next day the count is still at or above the interval, so the check starts and the
        // count restarts at 1.
        QVERIFY(!settings->CheckForUpdate(false).isEmpty());
        QCOMPARE(starter.starts.size(), 1);
        QCOMPARE(settings->UpdateDays(), 1);
    }

    void forcedCheckStartsAtOnce() {
        auto settings = start();
        RecordingStarter starter;
        settings->setUpdateDownloadStarter(&starter);
        // A forced check starts regardless of the days counted, with the forced flag passed to the
        // starter.
        const QString address = settings->CheckForUpdate(true);
        QCOMPARE(starter.starts.size(), 1);
        QCOMPARE(starter.starts.first(), qMakePair(address, true));
        // A forced check also restarts the count and records today.
        QCOMPARE(settings->UpdateDays(), 1);
        QCOMPARE(settings->LastUpdateDate(), QStringLiteral("1/5/26"));
        // Forcing twice on the same day starts a second download.
        QVERIFY(!settings->CheckForUpdate(true).isEmpty());
        QCOMPARE(starter.starts.size(), 2);
        settings->setUpdateDownloadStarter(nullptr);
        QVERIFY(!settings->CheckForUpdate(true).isEmpty());  // nobody to download: the check still counts
    }

    void checkAddressHoldsTheEightKeysInOrder() {
        auto settings = start();
        RecordingStarter starter;
        settings->setUpdateDownloadStarter(&starter);
        // The server, interval and each counter get distinct values so each parameter's place in
        // the address can be checked.
        settings->SetVendorUpdateServer(QStringLiteral("https://updates.example.net"));
        settings->SetCheckForUpdateDays(8);
        settings->SetUpdateTimes(4);
        settings->SetSearch_AddressBar(5000000000LL);
        settings->SetSearch_SearchBar(2);
        settings->SetSearch_BlankPage(3);
        settings->SetSearch_SideBar(40);
        settings->SetSearch_QuickAccess(5);
        settings->SetSearch_SideBarOther(6);
        // Parameters come in fixed order: uT is UpdateTimes and uS the normalised interval, where
        // 8 becomes 15. Then come the six search counters in the order AddressBar, SearchBar,
        // BlankPage, SideBar, QuickAccess, SideBarOther, with sA keeping all ten digits.
        const QString expected =
            QStringLiteral("https://updates.example.net/update/update.txt?uT=4&uS=15&sA=5000000000&sT=2&sB=3&sS=40&sQ=5&sO=6");
        QCOMPARE(settings->CheckForUpdate(true), expected);
        QCOMPARE(starter.starts, (QList<QPair<QString, bool>>{{expected, true}}));
    }

    void updateCheckDoneCountsAndClearsTheSearches() {
        auto settings = start();
        settings->SetUpdateTimes(2);
        settings->SetSearch_AddressBar(7);
        settings->SetSearch_SideBarOther(1);
        // Junk text stored in a counter is overwritten as well.
        settings->WriteStr(QStringLiteral("Main"), QStringLiteral("Search_QuickAccess"), QStringLiteral("junk"));
        // UpdateCheckDone counts one more check and writes every search counter back as "0".
        settings->UpdateCheckDone();
        QCOMPARE(settings->UpdateTimes(), qint64(3));
        for (const char *name : {"Search_AddressBar", "Search_SearchBar", "Search_SideBar", "Search_BlankPage",
                                 "Search_SideBarOther", "Search_QuickAccess"})
            QCOMPARE(value(QStringLiteral("Main"), QLatin1String(name))->text(), QStringLiteral("0"));
        // UpdateCheckAddress uses the interval it is given, here 7, and shows the cleared
        // counters.
        QVERIFY(settings->UpdateCheckAddress(7).contains(QLatin1String("?uT=3&uS=7&sA=0&sT=0&sB=0&sS=0&sQ=0&sO=0")));
    }

    void lastVisitedIsHandedOutOnce() {
        auto settings = start();
        // With nothing stored there is nothing to hand out.
        QVERIFY(!settings->LastVisited());
        const QString pages = QStringLiteral("<urlItem><url>https://example.com/</url></urlItem>");
        settings->SetLastVisited(pages);
        settings->SetLastVisited(QString());  // nothing is stored for an empty text
        settings = start();
        // A new object hands out the stored pages wrapped in an XML declaration and an XMLURL
        // root.
        QCOMPARE(settings->LastVisited(),
                 std::optional<QString>(QStringLiteral("<?xml version=\"1.0\"?><XMLURL>") + pages + QStringLiteral("</XMLURL>")));
        // Reading leaves an empty text in place of the pages, so a second read gives nothing.
        QCOMPARE(value(QStringLiteral("Main"), QStringLiteral("LastVisited")),
                 std::optional<RegValue>(RegValue::fromString(QStringLiteral("LastVisited"), QString())));
        QVERIFY(!settings->LastVisited());
    }

    void deleteSubKeyTakesItsSubKeysAlong() {
        auto settings = start();
        settings->SetNavigateBarWidth(300);
        settings->PluginButtonName(QStringLiteral("Notes"));
        settings->SetTabsPosition(2);
        // Deleting Pos also removes its sub key and leaves Main's TabsPosition alone.
        settings->DeleteSubKey(QStringLiteral("Pos"));
        QVERIFY(!m_hive->keyExists(sectionKey(QStringLiteral("Pos"))));
        QVERIFY(!m_hive->keyExists(sectionKey(QStringLiteral("Pos\\PluginBtnName"))));
        QCOMPARE(settings->TabsPosition(), 2);
        // NavigateBarWidth falls back to 260 once Pos is gone.
        QCOMPARE(settings->NavigateBarWidth(), 260);
        // A missing key, or one already deleted, is ignored.
        settings->DeleteSubKey(QStringLiteral("NoSuchKey"));
        settings->DeleteSubKey(QStringLiteral("Pos"));
        QCOMPARE(settings->TabsPosition(), 2);
    }

    void clearSubKeyValuesKeepsTheKeyAndItsSubKeys() {
        auto settings = start();
        settings->SetNavigateBarWidth(300);
        settings->SetIsToolBarLocked(true);
        // The plugin name is kept for comparison after clearing.
        const QString plugin = settings->PluginButtonName(QStringLiteral("Notes"));
        // Only Pos's own values are removed, while the key and its sub key stay.
        settings->ClearSubKeyValues(QStringLiteral("Pos"));
        QVERIFY(m_hive->keyExists(sectionKey(QStringLiteral("Pos"))));
        QVERIFY(m_hive->values(sectionKey(QStringLiteral("Pos"))).isEmpty());
        QCOMPARE(settings->NavigateBarWidth(), 260);
        QCOMPARE(settings->PluginButtonName(QStringLiteral("Notes")), plugin);
        // Clearing a missing key does not create it.
        settings->ClearSubKeyValues(QStringLiteral("NoSuchKey"));
        QVERIFY(!m_hive->keyExists(sectionKey(QStringLiteral("NoSuchKey"))));
    }

    void deleteAllSettingsLeavesOtherKeysAlone() {
        // A sibling key whose name begins with the program's name and an unrelated key must both
        // survive.
        m_hive->writeString(QStringLiteral("\\software\\OndrelBeta\\Main"), QStringLiteral("StartPage"), QStringLiteral("x"));
        m_hive->writeString(QStringLiteral("\\software\\Other"), QStringLiteral("Name"), QStringLiteral("y"));
        auto settings = start();
        settings->SetStartPage(QStringLiteral("https://start.example/"));
        settings->AddFilterPattern(QStringLiteral("*/mine/*"));
        QVERIFY(settings->FilterPatterns().contains(QStringLiteral("*/mine/*")));
        // Removes the program key and everything under it. The object then answers defaults,
        // including for filter patterns held in memory.
        settings->DeleteAllSettings();
        QVERIFY(!m_hive->keyExists(kProgramKey));
        QVERIFY(m_hive->keyExists(QStringLiteral("\\software\\OndrelBeta\\Main")));
        QVERIFY(m_hive->keyExists(QStringLiteral("\\software\\Other")));
        QCOMPARE(settings->StartPage(), QStringLiteral("about:blank"));
        QVERIFY(!settings->FilterPatterns().contains(QStringLiteral("*/mine/*")));
        settings->DeleteAllSettings();  // nothing left to delete
        QVERIFY(!m_hive->keyExists(kProgramKey));
    }

    void exportedSettingsImportBackIdentically() {
        {
            // The inner scope ends this object before another one exports.
            auto settings = start();
            // The values are chosen to exercise the export: quotes and backslashes, non-Latin
            // text, CR/LF, a negative int, an int with the top bit set, a 64-bit counter and a
            // binary value.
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
        // The export runs through a new object started on the same store.
        QVERIFY2(start()->ExportSettings(file, &error), qPrintable(error));
        QFile exported(file);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QByteArray bytes = exported.readAll();
        // The file begins with the UTF-16 little-endian byte order mark.
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        // The rest is decoded as UTF-16 code units, two bytes per unit, after the two mark bytes.
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        // The text starts with a registry export header, uses CRLF line ends, and places keys
        // under HKEY_CURRENT_USER.
        QVERIFY(text.startsWith(QLatin1String("Windows Registry Editor Version 5.00\r\n")));
        QVERIFY(text.contains(QLatin1String("\r\n[HKEY_CURRENT_USER\\software\\Ondrel\\Main]\r\n")));

        RegistryHive other(m_dir->filePath(QStringLiteral("other.sqlite")));
        // The export is imported into a second, empty hive.
        const RegistryFile::ImportResult result = RegistryFile::importFile(other, file);
        QVERIFY2(result.ok, qPrintable(result.error));
        // Exporting the imported copy gives the same bytes, so the round trip loses nothing.
        QCOMPARE(RegistryFile::exportKey(other, kProgramKey), bytes);
        // Walks the trees depth first, comparing values and sub key names at each key.
        const std::function<void(const QString &)> compareTree = [&](const QString &key) {
            QCOMPARE(other.values(key), m_hive->values(key));
            QCOMPARE(other.subKeyNames(key), m_hive->subKeyNames(key));
            for (const QString &sub : m_hive->subKeyNames(key)) compareTree(key + QLatin1Char('\\') + sub);
        };
        compareTree(kProgramKey);
        // Guards against a comparison of two empty trees passing trivially.
        QVERIFY(!m_hive->subKeyNames(kProgramKey).isEmpty());

        TkrSettings::Environment env;
        // A settings object on the imported hive reads the values back, and TypedURLs lists the
        // later address first.
        TkrSettings imported(other, kProgramKey, env);
        QCOMPARE(imported.CurrentLanguage(), QStringLiteral("Čeština — 日本語"));
        QCOMPARE(imported.TypedURLs(), (QStringList{"a.example", "b.example"}));
        QCOMPARE(imported.AppRunTimes(), 5000000000LL);
    }

    void exportToAnUnwritablePlaceFails() {
        auto settings = start();
        settings->SetTabsPosition(2);
        QString error;
        // A folder that does not exist makes the export return false with an error text.
        QVERIFY(!settings->ExportSettings(m_dir->filePath(QStringLiteral("missing/folder/settings.reg")), &error));
        QVERIFY(!error.isEmpty());
    }
};

ONDREL_TEST_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
