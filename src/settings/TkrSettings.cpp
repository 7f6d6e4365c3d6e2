/*
 * Stores the program's settings in a registry hive, one sub-key per section under a program key,
 * and announces changes through settingChanged. The Read calls ensure the section exists and fall
 * back to a default when a value is missing or of the wrong type. The Write calls go through
 * writeValue, which announces only real changes, while the private write overloads store without
 * announcing. notify emits at once outside a batch; inside one it queues each distinct change for
 * the outermost commit. Cached members are loaded in the constructor and saved in bulk, and
 * counters, update checks, last-run pages, permissions and maintenance build on these calls.
 */
#include "TkrSettings.h"

#include "settings/SettingsBatch.h"

#include "platform/MemoryTrim.h"
#include "platform/PlatformFeatures.h"
#include "platform/RegistryFile.h"
#include "platform/RegistryHive.h"

#include <limits>

namespace ondrel {

namespace {

const QString kMain = QStringLiteral("Main");

// Counters stop at the largest number instead of wrapping round to negative ones.
qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 sum = 0;
    // Overflow needs both operands of one sign, so b's sign picks the bound: max plus 1 gives max,
    // min plus -1 gives min.
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// 8 or more gives 15, 4 to 7 gives 7, and anything lower, including 0 or negatives, gives 3.
int normalizedUpdateDays(int stored) {
    if (stored > 7) return 15;
    if (stored >= 4) return 7;
    return 3;
}

// Reads one value; a section that does not exist yet is created, empty, as every read does.
std::optional<RegValue> readCreatingSection(RegistryHive &hive, const QString &key, const QString &name) {
    auto v = hive.value(key, name);
    if (!v) hive.createKey(key);
    return v;
}

// Expands one check per ONDREL_RETIRED_VALUES entry. A stored value listed there for that section
// and name reads as if absent.
bool isRetiredValue(const QString &section, const QString &name, const QString &value) {
#define ONDREL_RETIRED_MATCH(Section, Value, Retired) \
    if (section == QLatin1String(Section) && name == QLatin1String(Value) && value == QLatin1String(Retired)) return true;
    ONDREL_RETIRED_VALUES(ONDREL_RETIRED_MATCH)
#undef ONDREL_RETIRED_MATCH
    return false;
}

// Only four-byte integer values count; any other type or size falls back to the default.
bool isInteger(const std::optional<RegValue> &v) { return v && v->type == RegType::Integer && v->data.size() == 4; }

// A value as the store keeps it; a 64-bit counter is kept as text.
RegValue encoded(const QString &name, const QString &v) { return RegValue::fromString(name, v); }
RegValue encoded(const QString &name, bool v) { return RegValue::fromInteger(name, v ? 1 : 0); }
RegValue encoded(const QString &name, int v) { return RegValue::fromInteger(name, v); }
RegValue encoded(const QString &name, qint64 v) { return RegValue::fromString(name, QString::number(v)); }

}  // namespace

TkrSettings::Environment::Environment()
    : featureControlAvailable(PlatformFeatures::kFeatureControlAvailable),
      locale(QLocale::system()),
      today([] { return QDate::currentDate(); }) {}

// A trailing backslash is added once so keyPath can append sections directly: "Software\\App" and
// "Software\\App\\" both give "Software\\App\\Main".
TkrSettings::TkrSettings(RegistryHive &hive, const QString &programKey, Environment environment)
    : m_hive(hive),
      m_programKey(programKey.endsWith(QLatin1Char('\\')) ? programKey : programKey + QLatin1Char('\\')),
      m_env(std::move(environment)),
      m_memoryTrim(std::make_unique<MemoryTrim>()) {
    m_mdiMode = ReadBool(kMain, QStringLiteral("MDIMode"), true);
    m_proxyType = ReadInt(QStringLiteral("Proxy"), QStringLiteral("ProxyType"), 0);
    // The stored blocked count is read once here. The run's own count is kept apart until
    // StoreBlockedContent.
    m_blockedStored = ReadCounter(kMain, QStringLiteral("ContentBlocked"));
    LoadCached();
}

TkrSettings::~TkrSettings() = default;

QString TkrSettings::keyPath(const QString &section) const { return m_programKey + section; }

// ---- generic accessors ----

QString TkrSettings::ReadStr(const QString &section, const QString &name, const QString &def) const {
    const auto v = readCreatingSection(m_hive, keyPath(section), name);
    return v && v->type == RegType::String ? v->text() : def;
}

bool TkrSettings::ReadBool(const QString &section, const QString &name, bool def) const {
    const auto v = readCreatingSection(m_hive, keyPath(section), name);
    return isInteger(v) ? v->integer() != 0 : def;
}

int TkrSettings::ReadInt(const QString &section, const QString &name, int def) const {
    const auto v = readCreatingSection(m_hive, keyPath(section), name);
    return isInteger(v) ? v->integer() : def;
}

qint64 TkrSettings::ReadCounter(const QString &section, const QString &name) const {
    bool ok = false;
    // Surrounding spaces are trimmed, and an unparsable value counts as 0.
    const qint64 n = ReadStr(section, name, QStringLiteral("0")).trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

void TkrSettings::WriteStr(const QString &section, const QString &name, const QString &value) {
    writeValue(section, encoded(name, value));
}

void TkrSettings::WriteBool(const QString &section, const QString &name, bool value) {
    writeValue(section, encoded(name, value));
}

void TkrSettings::WriteInt(const QString &section, const QString &name, int value) { writeValue(section, encoded(name, value)); }

void TkrSettings::WriteCounter(const QString &section, const QString &name, qint64 value) {
    writeValue(section, encoded(name, value));
}

QString TkrSettings::read(const QString &section, const QString &name, const QString &def) const {
    const QString stored = ReadStr(section, name, def);
    // A retired stored value is replaced by def as well as a missing one.
    return isRetiredValue(section, name, stored) ? def : stored;
}

// Stores without announcing. Callers that need an announcement call notify themselves, as
// SetPopupBlocker does.
bool TkrSettings::write(const QString &section, const QString &name, const QString &v) {
    return m_hive.writeValue(keyPath(section), encoded(name, v));
}

bool TkrSettings::write(const QString &section, const QString &name, bool v) {
    return m_hive.writeValue(keyPath(section), encoded(name, v));
}

bool TkrSettings::write(const QString &section, const QString &name, int v) {
    return m_hive.writeValue(keyPath(section), encoded(name, v));
}

bool TkrSettings::write(const QString &section, const QString &name, qint64 v) {
    return m_hive.writeValue(keyPath(section), encoded(name, v));
}

// ---- change notification ----

void TkrSettings::notify(const QString &section, const QString &name) {
    if (m_batchDepth == 0) {
        Q_EMIT settingChanged(section, name);
        return;
    }
    // Each section and name pair is queued once in first-seen order, so repeated writes announce
    // it once at the outermost commit.
    const std::pair<QString, QString> change{section, name};
    if (!m_pending.contains(change)) m_pending.append(change);
}

// Writes one value; announced only when it went through and differs from what was stored.
void TkrSettings::writeValue(const QString &section, const RegValue &value) {
    const QString key = keyPath(section);
    // The old value is read first, so writing identical type and bytes stays silent; a failed
    // write announces nothing.
    const auto before = m_hive.value(key, value.name);
    if (!m_hive.writeValue(key, value)) return;
    if (!before || before->type != value.type || before->data != value.data) notify(section, value.name);
}

// ---- cached values ----

void TkrSettings::LoadCached() {
// Each X-macro entry reads its value with the entry's default into the member of that name;
// gesture entries fill m_mouseNavigation fields instead.
#define ONDREL_LOAD(Type, Name, Value, Default) m_##Name = read(kMain, QStringLiteral(Value), Type(Default));
    ONDREL_CACHED_SAVED_KEYS(ONDREL_LOAD)
    ONDREL_CACHED_IMMEDIATE_KEYS(ONDREL_LOAD)
#undef ONDREL_LOAD
#define ONDREL_LOAD_GESTURE(Type, Field, Value, Default) \
    m_mouseNavigation.Field = read(kMain, QStringLiteral(Value), Type(Default));
    ONDREL_GESTURE_KEYS(ONDREL_LOAD_GESTURE)
#undef ONDREL_LOAD_GESTURE
    m_AutoOffline_Enable = false;  // written on save, never read
    m_PopupBlocker = ReadInt(kMain, QStringLiteral("Pop-up_Blocker"), m_env.featureControlAvailable ? 8 : 7);
    // Going through SetMemoryTrim also switches m_memoryTrim when the stored state differs from
    // the member.
    SetMemoryTrim(ReadBool(kMain, QStringLiteral("MemoryMgr"), false));
}

// The setters announced these values already; storing them changes nothing a reader sees.
void TkrSettings::SaveCached() {
    // Writes only the saved keys, in one transaction, without announcements.
    RegistryHive::Transaction transaction(m_hive);
#define ONDREL_SAVE(Type, Name, Value, Default) write(kMain, QStringLiteral(Value), m_##Name);
    ONDREL_CACHED_SAVED_KEYS(ONDREL_SAVE)
#undef ONDREL_SAVE
    transaction.commit();
}

// Bit 1 wins over bit 8: 9 gives 1, and 8 gives 14 (1 cleared, 2 and 4 set). With neither bit, 2
// and 4 are cleared, so 6 gives 0.
int TkrSettings::NormalizePopupBlocker(int bits) {
    if (bits & 1) return bits & ~8;
    if (bits & 8) return (bits & ~1) | 2 | 4;
    return bits & ~(2 | 4);
}

void TkrSettings::SetPopupBlocker(int bits) {
    const int before = m_PopupBlocker;
    m_PopupBlocker = NormalizePopupBlocker(bits);
    if (write(kMain, QStringLiteral("Pop-up_Blocker"), m_PopupBlocker) && m_PopupBlocker != before)
        notify(kMain, QStringLiteral("Pop-up_Blocker"));
    // Without feature control there is no engine switch or system-wide pop-up manager to set.
}

void TkrSettings::SetMemoryTrim(bool on) {
    // Setting the current state does nothing. The trimmer is switched even if storing fails, but
    // only a stored change is announced.
    if (on == m_MemoryMgr) return;
    m_MemoryMgr = on;
    const bool stored = write(kMain, QStringLiteral("MemoryMgr"), on);
    m_memoryTrim->setEnabled(on);
    if (stored) notify(kMain, QStringLiteral("MemoryMgr"));
}

void TkrSettings::SetMouseNavigation(const TMouseNavigation &record) {
    const TMouseNavigation before = m_mouseNavigation;  // the record may be this one
    m_mouseNavigation = record;
    // Every field is written, but only changed fields are announced, all together at the commit.
    Batch batch(*this);
#define ONDREL_SAVE_GESTURE(Type, Field, Value, Default) \
    write(kMain, QStringLiteral(Value), record.Field);   \
    if (before.Field != record.Field) notify(kMain, QStringLiteral(Value));
    ONDREL_GESTURE_KEYS(ONDREL_SAVE_GESTURE)
#undef ONDREL_SAVE_GESTURE
    batch.commit();
}

int TkrSettings::CheckForUpdateDays() const {
    return normalizedUpdateDays(ReadInt(kMain, QStringLiteral("CheckForUpdateDays"), 7));
}

void TkrSettings::SetCheckForUpdateDays(int days) { WriteInt(kMain, QStringLiteral("CheckForUpdateDays"), days); }

void TkrSettings::SetProxyType(int type) {
    // The requested type is stored as given, while the cached m_proxyType turns 0 into 1.
    WriteInt(QStringLiteral("Proxy"), QStringLiteral("ProxyType"), type);
    // Going back to the system's proxy takes effect only at the next start.
    m_proxyType = type == 0 ? 1 : type;
}

// ---- counters ----

void TkrSettings::addToCounter(const QString &name, qint64 amount) {
    WriteCounter(kMain, name, saturatingAdd(ReadCounter(kMain, name), amount));
}

void TkrSettings::CountBlockedContent() { m_blockedThisRun = saturatingAdd(m_blockedThisRun, 1); }

qint64 TkrSettings::BlockedContentTotal() const { return saturatingAdd(m_blockedStored, m_blockedThisRun); }

void TkrSettings::StoreBlockedContent() {
    // Saturates at the largest value rather than wrapping.
    addToCounter(QStringLiteral("ContentBlocked"), m_blockedThisRun);
    // The run's count is in the store now; a second store must not add it again.
    m_blockedStored = saturatingAdd(m_blockedStored, m_blockedThisRun);
    m_blockedThisRun = 0;
}

void TkrSettings::CountSearchSource(const QString &url) {
    const QString partnerTag = QStringLiteral("&src=") + QLatin1String(kPartnerName);
    // The first match wins and bumps one counter. The partner tag with "_AddressBar" is therefore
    // listed before the bare partner tag that it contains.
    const std::pair<QString, const char *> sources[] = {
        {QStringLiteral("&src=AddressBar"), "Search_AddressBar"},
        {QStringLiteral("&src=SearchBar"), "Search_SearchBar"},
        {QStringLiteral("&src=BlankPage"), "Search_BlankPage"},
        {QStringLiteral("&src=SideBar"), "Search_SideBar"},
        {partnerTag + QStringLiteral("_AddressBar"), "Search_QuickAccess"},
        {partnerTag, "Search_SideBarOther"},
    };
    for (const auto &[tag, counter] : sources) {
        if (url.contains(tag)) {
            addToCounter(QLatin1String(counter), 1);
            return;
        }
    }
}

int TkrSettings::CountDayOfUse() {
    // Dates are compared as locale short-format text, so the count rises once per new date seen.
    // E.g. stored 3 with yesterday's date gives 4 and stores today.
    const QString today = m_env.locale.toString(m_env.today(), QLocale::ShortFormat);
    int days = UpdateDays();
    if (LastUpdateDate().compare(today, Qt::CaseInsensitive) != 0) {
        // A count stored at the largest number stays there rather than wrapping.
        if (days < std::numeric_limits<int>::max()) ++days;
        SetLastUpdateDate(today);
        SetUpdateDays(days);
    }
    return days;
}

QString TkrSettings::UpdateCheckAddress(int interval) const {
    return VendorUpdateServer() + QStringLiteral("/update/update.txt") + QStringLiteral("?uT=%1").arg(UpdateTimes()) +
           QStringLiteral("&uS=%1").arg(interval) + QStringLiteral("&sA=%1").arg(Search_AddressBar()) +
           QStringLiteral("&sT=%1").arg(Search_SearchBar()) + QStringLiteral("&sB=%1").arg(Search_BlankPage()) +
           QStringLiteral("&sS=%1").arg(Search_SideBar()) + QStringLiteral("&sQ=%1").arg(Search_QuickAccess()) +
           QStringLiteral("&sO=%1").arg(Search_SideBarOther());
}

QString TkrSettings::CheckForUpdate(bool forced) {
    const int interval = CheckForUpdateDays();
    const int days = CountDayOfUse();
    // An unforced check waits for the day count: with interval 7 and day 5 it returns an empty
    // string and starts nothing.
    if (!forced && days < interval) return QString();
    const QString address = UpdateCheckAddress(interval);
    if (m_updateStarter) m_updateStarter->startUpdateDownload(address, forced);
    // The count restarts at 1, so the next unforced check needs interval minus one more days of
    // use: 6 for an interval of 7.
    SetLastUpdateDate(m_env.locale.toString(m_env.today(), QLocale::ShortFormat));
    SetUpdateDays(1);
    return address;
}

void TkrSettings::UpdateCheckDone() {
    Batch batch(*this);
    // The update counter and the reset search counters are announced together at the commit.
    addToCounter(QStringLiteral("UpdateTimes"), 1);
    for (const char *name : {"Search_AddressBar", "Search_SearchBar", "Search_SideBar", "Search_BlankPage", "Search_SideBarOther",
                             "Search_QuickAccess"})
        WriteCounter(kMain, QLatin1String(name), 0);
    batch.commit();
}

// ---- the pages of the last run ----

void TkrSettings::SetLastVisited(const QString &text) {
    if (!text.isEmpty()) WriteStr(kMain, QStringLiteral("LastVisited"), text);
}

std::optional<QString> TkrSettings::LastVisited() {
    const QString text = ReadStr(kMain, QStringLiteral("LastVisited"), QString());
    // The pages are handed out once: every read clears the stored value, and an empty one gives
    // nullopt.
    WriteStr(kMain, QStringLiteral("LastVisited"), QString());
    if (text.isEmpty()) return std::nullopt;
    return QStringLiteral("<?xml version=\"1.0\"?><XMLURL>") + text + QStringLiteral("</XMLURL>");
}

// ---- maintenance ----

void TkrSettings::DeleteSubKey(const QString &section) {
    const bool deleted = m_hive.keyExists(keyPath(section)) && m_hive.deleteKey(keyPath(section));
    // Any section may hold a cached list, so the caches are dropped and the menu marked stale even
    // when nothing was deleted.
    m_filterLoaded = m_allowedLoaded = false;
    m_translationMenuStale = true;
    if (deleted) notify(section, QString());
}

void TkrSettings::ClearSubKeyValues(const QString &section) {
    const bool cleared = !m_hive.valueNames(keyPath(section)).isEmpty() && m_hive.clearValues(keyPath(section));
    m_filterLoaded = m_allowedLoaded = false;
    m_translationMenuStale = true;
    if (cleared) notify(section, QString());
}

// keyPath of an empty section is the program key itself, so every section goes at once.
void TkrSettings::DeleteAllSettings() { DeleteSubKey(QString()); }

namespace {
const QString kPermissionsSection = QStringLiteral("Permissions");
QString permissionValueName(const QString &origin, const QString &permission) { return origin + QLatin1Char(' ') + permission; }
}  // namespace

std::optional<bool> TkrSettings::SitePermission(const QString &origin, const QString &permission) const {
    const std::optional<qint32> stored =
        m_hive.readInteger(keyPath(kPermissionsSection), permissionValueName(origin, permission));
    // E.g. a stored 2 reads as nullopt, just like a missing value.
    if (!stored || (*stored != 0 && *stored != 1)) return std::nullopt;  // anything else is no answer
    return *stored == 1;
}

void TkrSettings::SetSitePermission(const QString &origin, const QString &permission, bool allow) {
    m_hive.writeInteger(keyPath(kPermissionsSection), permissionValueName(origin, permission), allow ? 1 : 0);
    // Announced for that single value on every call.
    notify(kPermissionsSection, permissionValueName(origin, permission));
}

void TkrSettings::ClearSitePermissions() {
    if (m_hive.valueNames(keyPath(kPermissionsSection)).isEmpty()) return;
    m_hive.clearValues(keyPath(kPermissionsSection));
    notify(kPermissionsSection, QString());
}

bool TkrSettings::ExportSettings(const QString &filePath, QString *error) const {
    // Exports the whole program key with every section; error is passed straight to RegistryFile.
    return RegistryFile::exportKeyToFile(m_hive, m_programKey, filePath, error);
}

}  // namespace ondrel
