#pragma once

#include "settings/FilterPatternIndex.h"
#include "settings/SearchEngines.h"
#include "settings/SettingKeys.h"
#include "settings/ToolBarLayout.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace ondrel {

class MemoryTrim;
class RegistryHive;
struct RegValue;

// The gesture settings, in the order the gesture recogniser expects them.
struct TMouseNavigation {
#define ONDREL_GESTURE_FIELD(Type, Field, Value, Default) Type Field = Default;
    ONDREL_GESTURE_KEYS(ONDREL_GESTURE_FIELD)
#undef ONDREL_GESTURE_FIELD
    bool operator==(const TMouseNavigation &) const = default;
};

// One entry of the proxy list: the address (host:port) and the name shown for it.
struct TProxyItem {
    QString address;
    QString name;
    bool operator==(const TProxyItem &) const = default;
};

// A caption with its data: translation entries, enabled add-ons.
struct NamedText {
    QString name;
    QString text;
    bool operator==(const NamedText &) const = default;
};

// Starts the download of the update information (filled by the update check).
class UpdateDownloadStarter {
public:
    virtual ~UpdateDownloadStarter() = default;
    virtual void startUpdateDownload(const QString &checkAddress, bool forced) = 0;
};

// The settings object: every setting of the program under one key of the user's hive.
// Getters never fail (a missing or unreadable value gives its default); setters ignore failures.
// Every change made through it is announced by settingChanged once it is stored.
class TkrSettings : public QObject {
    Q_OBJECT

public:
    static constexpr const char *kProgramKey = "\\software\\Ondrel";
    static constexpr const char *kPartnerName = "OndrelPartner";
    static constexpr int kMaxTypedUrls = 30;

    struct Environment {
        bool featureControlAvailable;
        QLocale locale;
        std::function<QDate()> today;
        Environment();
    };

    explicit TkrSettings(RegistryHive &hive, const QString &programKey = QString::fromLatin1(kProgramKey),
                         Environment environment = Environment());
    ~TkrSettings();
    TkrSettings(const TkrSettings &) = delete;
    TkrSettings &operator=(const TkrSettings &) = delete;

    RegistryHive &hive() const { return m_hive; }
    QString programKey() const { return m_programKey; }
    QString keyPath(const QString &section) const;
    bool featureControlAvailable() const { return m_env.featureControlAvailable; }

    // ---- generic accessors; an empty section is the program key itself ----
    QString ReadStr(const QString &section, const QString &name, const QString &def) const;
    bool ReadBool(const QString &section, const QString &name, bool def) const;
    int ReadInt(const QString &section, const QString &name, int def) const;
    qint64 ReadCounter(const QString &section, const QString &name) const;
    void WriteStr(const QString &section, const QString &name, const QString &value);
    void WriteBool(const QString &section, const QString &name, bool value);
    void WriteInt(const QString &section, const QString &name, int value);
    void WriteCounter(const QString &section, const QString &name, qint64 value);

    // ---- cached values ----
    void LoadCached();
    void SaveCached();

#define ONDREL_CACHED_ACCESSORS(Type, Name, Value, Default)    \
    Type Name() const { return m_##Name; }                     \
    void Set##Name(const Type &v) {                            \
        if (m_##Name == v) return;                             \
        m_##Name = v;                                          \
        notify(QStringLiteral("Main"), QStringLiteral(Value)); \
    }
    ONDREL_CACHED_SAVED_KEYS(ONDREL_CACHED_ACCESSORS)
#undef ONDREL_CACHED_ACCESSORS

#define ONDREL_IMMEDIATE_ACCESSORS(Type, Name, Value, Default)                  \
    Type Name() const { return m_##Name; }                                      \
    void Set##Name(const Type &v) {                                             \
        const bool changed = m_##Name != v;                                     \
        m_##Name = v;                                                           \
        if (write(QStringLiteral("Main"), QStringLiteral(Value), v) && changed) \
            notify(QStringLiteral("Main"), QStringLiteral(Value));              \
    }
    ONDREL_CACHED_IMMEDIATE_KEYS(ONDREL_IMMEDIATE_ACCESSORS)
#undef ONDREL_IMMEDIATE_ACCESSORS

    int PopupBlocker() const { return m_PopupBlocker; }
    void SetPopupBlocker(int bits);
    static int NormalizePopupBlocker(int bits);
    bool MemoryMgr() const { return m_MemoryMgr; }
    void SetMemoryTrim(bool on);
    const MemoryTrim &memoryTrim() const { return *m_memoryTrim; }
    MemoryTrim &memoryTrim() { return *m_memoryTrim; }

    const TMouseNavigation &MouseNavigation() const { return m_mouseNavigation; }
    void SetMouseNavigation(const TMouseNavigation &record);
#define ONDREL_GESTURE_ACCESSORS(Type, Field, Value, Default)                   \
    Type MN_##Field() const { return m_mouseNavigation.Field; }                 \
    void SetMN_##Field(const Type &v) {                                         \
        const bool changed = m_mouseNavigation.Field != v;                      \
        m_mouseNavigation.Field = v;                                            \
        if (write(QStringLiteral("Main"), QStringLiteral(Value), v) && changed) \
            notify(QStringLiteral("Main"), QStringLiteral(Value));              \
    }
    ONDREL_GESTURE_KEYS(ONDREL_GESTURE_ACCESSORS)
#undef ONDREL_GESTURE_ACCESSORS

    // ---- on-demand values ----
#define ONDREL_ON_DEMAND_ACCESSORS(Type, Name, Section, Value, Default)                               \
    Type Name() const { return read(QStringLiteral(Section), QStringLiteral(Value), Type(Default)); } \
    void Set##Name(const Type &v) {                                                                   \
        const bool changed = Name() != v;                                                             \
        if (write(QStringLiteral(Section), QStringLiteral(Value), v) && changed)                      \
            notify(QStringLiteral(Section), QStringLiteral(Value));                                   \
    }
    ONDREL_ON_DEMAND_KEYS(ONDREL_ON_DEMAND_ACCESSORS)
#undef ONDREL_ON_DEMAND_ACCESSORS

#define ONDREL_READ_ONLY_ACCESSORS(Type, Name, Section, Value, Default) \
    Type Name() const { return read(QStringLiteral(Section), QStringLiteral(Value), Type(Default)); }
    ONDREL_READ_ONLY_KEYS(ONDREL_READ_ONLY_ACCESSORS)
#undef ONDREL_READ_ONLY_ACCESSORS

    // The MDI flag read at creation: the one in force for the whole run.
    bool MDIModeInForce() const { return m_mdiMode; }

    int CheckForUpdateDays() const;  // normalised to 3, 7 or 15
    void SetCheckForUpdateDays(int days);
    int ProxyType() const { return m_proxyType; }  // the type in force for this run
    void SetProxyType(int type);

    // ---- counters ----
    void CountBlockedContent();
    qint64 BlockedContentTotal() const;
    void StoreBlockedContent();
    void CountSearchSource(const QString &url);
    // Counts today as a day of use; returns the days of use since the last update check.
    int CountDayOfUse();
    // Returns the check address when a check was started, else an empty text.
    QString CheckForUpdate(bool forced);
    QString UpdateCheckAddress(int interval) const;
    void UpdateCheckDone();
    void setUpdateDownloadStarter(UpdateDownloadStarter *starter) { m_updateStarter = starter; }

    // ---- the pages of the last run ----
    void SetLastVisited(const QString &text);
    // The stored text wrapped as a group document, cleared in the store; nothing when none.
    std::optional<QString> LastVisited();

    // ---- maintenance ----
    void DeleteSubKey(const QString &section);
    void ClearSubKeyValues(const QString &section);
    void DeleteAllSettings();

    // Answers to sites' permission requests that a person asked to remember, under
    // "Permissions", one value per site and permission ("origin permission" = 1 allow, 0 deny).
    std::optional<bool> SitePermission(const QString &origin, const QString &permission) const;
    void SetSitePermission(const QString &origin, const QString &permission, bool allow);
    void ClearSitePermissions();
    bool ExportSettings(const QString &filePath, QString *error = nullptr) const;

    // ---- window placement ----
    // The rectangle is stored only for a window that is not maximised.
    void StoreWindowPlacement(const WindowPlacement &placement);
    WindowPlacement StoredWindowPlacement() const;

    // ---- lists ----
    QStringList TypedURLs() const;
    void AddTypedURL(const QString &text);
    void ClearTypedURLs();

    void LoadFilterList();
    QStringList FilterPatterns();
    void AddFilterPattern(const QString &pattern);
    void SaveFilterPatterns(const QStringList &patterns);
    // Whether the URL is to be blocked, and the pattern that matched.
    bool FindMatchingFilterPattern(const QString &url, QString *matchedPattern = nullptr);
    // The loaded list's matcher (loading it first when needed).
    const ContentFilterMatcher &FilterMatcher() {
        if (!m_filterLoaded) LoadFilterList();
        return m_filter;
    }

    void LoadAllowedSites();
    QStringList AllowedSites();
    void AddAllowedSite(const QString &site);
    void SaveAllowedSites(const QStringList &sites);
    bool IsPopupAllowed(const QString &url);

    QList<NamedText> TranslationEntries();  // seeds the defaults first
    void SaveTranslationEntries(const QList<NamedText> &entries);
    // The entries for the translation menu when it must be rebuilt (empty data skipped);
    // nothing when the menu built last time is still right.
    std::optional<QList<NamedText>> TranslationMenuEntries();

    QList<TProxyItem> ProxyList() const;
    void SaveProxyList(const QList<TProxyItem> &items);

    void StoreWindowPages(quint32 windowHandle, const QString &text);
    void RemoveWindowPages(quint32 windowHandle);
    // Pages of main windows that are gone, as a group document; the live ones stay.
    std::optional<QString> CollectOrphanedPages(const QString &windowClassName, bool keep);
    // The same without deleting anything: the document and the names of the entries it came from.
    struct OrphanedPages {
        QString document;  // empty when no entry held pages
        QString pages;     // the entries' session texts, concatenated
        QStringList entries;
    };
    std::optional<OrphanedPages> FindOrphanedPages(const QString &windowClassName) const;
    // Stores a window's pages (when text is not empty) and deletes the given entries, in one
    // step: a crash leaves either the old entries or the new one, never neither.
    void ReplaceOrphanedPages(const QStringList &entries, quint32 windowHandle = 0, const QString &text = {});

    // "name=value" lines; the list is left untouched when none are stored.
    void ReadCustomColors(QStringList &lines) const;
    void WriteCustomColors(const QStringList &lines);

    QStringList EnabledAddOns() const;  // class identifiers
    // The section of the enabled add-ons, as their changes are announced.
    static QString AddOnsSection();
    void SaveEnabledAddOns(const QList<NamedText> &addOns);

    QString PluginButtonName(const QString &pluginId);

    void SaveButtonLayout(const QString &barName, const QList<ButtonState> &buttons);
    // The stored buttons in stored order; nothing when the bar has no stored layout.
    std::optional<QList<ButtonState>> LoadButtonLayout(const QString &barName) const;
    void SaveBandLayout(const QString &coolBarName, const QList<BandState> &bands);
    // Applies the stored layout to the bands (writing the default bands first when none are stored).
    void LoadBandLayout(const QString &coolBarName, QList<BandState> &bands, int screenWidth);

Q_SIGNALS:
    // A value was stored with another content than before, or set in the cache for one that
    // SaveCached stores. A list, a layout or a cleared section is announced once, with its
    // sub-key as the section and an empty name; the program key itself is the empty section.
    void settingChanged(const QString &section, const QString &name);

private:
    class Batch;

    // Announces a change now, or when the outermost batch has been committed.
    void notify(const QString &section, const QString &name);
    // Stores a value; announces it when it went through and the stored content changed.
    void writeValue(const QString &section, const RegValue &value);
    void writeListSilently(const QString &section, const QList<NamedText> &items);
    // A stored text, or the default when none is stored or the stored one is retired.
    QString read(const QString &section, const QString &name, const QString &def) const;
    bool read(const QString &section, const QString &name, bool def) const { return ReadBool(section, name, def); }
    int read(const QString &section, const QString &name, int def) const { return ReadInt(section, name, def); }
    qint64 read(const QString &section, const QString &name, qint64) const { return ReadCounter(section, name); }
    // Stores a value without announcing it; false when the store refused the write.
    bool write(const QString &section, const QString &name, const QString &v);
    bool write(const QString &section, const QString &name, bool v);
    bool write(const QString &section, const QString &name, int v);
    bool write(const QString &section, const QString &name, qint64 v);
    void addToCounter(const QString &name, qint64 amount);
    void rewriteList(const QString &section, const QList<NamedText> &items);
    QList<NamedText> readList(const QString &section) const;
    void seedListIfMissing(const QString &section, const QList<NamedText> &defaults);
    QString allowedSitesKey() const;

    RegistryHive &m_hive;
    QString m_programKey;
    Environment m_env;

    bool m_filterLoaded = false;
    ContentFilterMatcher m_filter;
    bool m_allowedLoaded = false;
    QStringList m_allowedSites;
    bool m_translationMenuStale = true;

    bool m_mdiMode = true;

#define ONDREL_CACHED_FIELD(Type, Name, Value, Default) Type m_##Name = Default;
    ONDREL_CACHED_SAVED_KEYS(ONDREL_CACHED_FIELD)
    ONDREL_CACHED_IMMEDIATE_KEYS(ONDREL_CACHED_FIELD)
#undef ONDREL_CACHED_FIELD
    int m_PopupBlocker = 7;
    bool m_MemoryMgr = false;

    qint64 m_blockedStored = 0;
    qint64 m_blockedThisRun = 0;
    std::unique_ptr<MemoryTrim> m_memoryTrim;
    TMouseNavigation m_mouseNavigation;
    int m_proxyType = 0;
    UpdateDownloadStarter *m_updateStarter = nullptr;
    int m_batchDepth = 0;
    QList<std::pair<QString, QString>> m_pending;
};

}  // namespace ondrel
