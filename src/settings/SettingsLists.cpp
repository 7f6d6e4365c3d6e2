// The list-valued settings and the tool-bar layout records of TkrSettings.

#include "TkrSettings.h"

#include "nav/Wildcard.h"
#include "platform/LiveWindows.h"
#include "platform/RegistryHive.h"
#include "settings/DefaultLists.h"
#include "settings/SettingsBatch.h"

#include <QUuid>

namespace ondrel {

namespace {

// Section names are appended to the program key by keyPath. The two engine paths are absolute and
// are used only when feature control is available.
const QString kTypedUrls = QStringLiteral("TypedURLs");
const QString kContentFilter = QStringLiteral("ContentFilter");
const QString kPopupAllow = QStringLiteral("PopupAllow");
const QString kTrans = QStringLiteral("Trans");
const QString kProxyServers = QStringLiteral("Proxy\\Servers");
const QString kSafeRecovery = QStringLiteral("SafeRecovery");
const QString kCustomColors = QStringLiteral("CustomColors");
const QString kAddOns = QStringLiteral("Browser Helper Objects");
const QString kPluginButtons = QStringLiteral("Pos\\PluginBtnName");
const QString kEngineAllowedSites = QStringLiteral("\\Software\\Microsoft\\Internet Explorer\\New Windows\\Allow");
const QString kEngineNewWindows = QStringLiteral("\\Software\\Microsoft\\Internet Explorer\\New Windows");

// Each bar gets its own sub-key under Pos, e.g. "Standard" gives "Pos\\Standard"; plug-in button
// names share that parent as "Pos\\PluginBtnName".
QString layoutSection(const QString &barName) { return QStringLiteral("Pos\\") + barName; }

QList<NamedText> namesOnly(const QStringList &names) {
    QList<NamedText> items;
    for (const QString &name : names) items.append({name, QString()});
    return items;
}

}  // namespace

// Returns every value of the section in store order. The name is kept for any type, but only
// string values keep their text; other types read back with empty text.
QList<NamedText> TkrSettings::readList(const QString &section) const {
    QList<NamedText> items;
    for (const RegValue &v : m_hive.values(keyPath(section)))
        items.append({v.name, v.type == RegType::String ? v.text() : QString()});
    return items;
}

// Writes a whole list in order: the sub-key is deleted first; an empty list leaves it deleted.
void TkrSettings::writeListSilently(const QString &section, const QList<NamedText> &items) {
    const QString key = keyPath(section);
    RegistryHive::Transaction transaction(m_hive);
    m_hive.deleteKey(key);
    for (const NamedText &item : items) m_hive.writeString(key, item.name, item.text);
    transaction.commit();
}

// A list changed by the user: announced once for the whole list.
void TkrSettings::rewriteList(const QString &section, const QList<NamedText> &items) {
    Batch batch(*this);
    writeListSilently(section, items);
    notify(section, QString());
    batch.commit();
}

// Defaults written on first use are what a reader saw before, so they are not announced.
void TkrSettings::seedListIfMissing(const QString &section, const QList<NamedText> &defaults) {
    if (!m_hive.keyExists(keyPath(section))) writeListSilently(section, defaults);
}

// ---- typed addresses ----

QStringList TkrSettings::TypedURLs() const { return m_hive.valueNames(keyPath(kTypedUrls)); }

// Moves an address to the front of the typed list. Entries equal to it ignoring case are dropped,
// then the list is cut to kMaxTypedUrls and rewritten whole. E.g. ["b", "A"] plus "a" gives ["a",
// "b"].
void TkrSettings::AddTypedURL(const QString &text) {
    if (text.isEmpty()) return;
    QStringList names = TypedURLs();
    names.removeIf([&](const QString &name) { return name.compare(text, Qt::CaseInsensitive) == 0; });
    names.prepend(text);
    rewriteList(kTypedUrls, namesOnly(names.mid(0, kMaxTypedUrls)));
}

void TkrSettings::ClearTypedURLs() {
    const QString key = keyPath(kTypedUrls);
    // Announced only when the sub-key existed and was deleted, so clearing an absent list stays
    // silent.
    if (m_hive.keyExists(key) && m_hive.deleteKey(key)) notify(kTypedUrls, QString());
}

// ---- content filter ----

void TkrSettings::LoadFilterList() {
    // The first load seeds the built-in patterns without announcing them. It adds
    // DefaultLists::chineseFilterPatterns when DefaultLists::isChinesePrc accepts the locale.
    if (!m_hive.keyExists(keyPath(kContentFilter))) {
        QStringList defaults = DefaultLists::filterPatterns();
        if (DefaultLists::isChinesePrc(m_env.locale)) defaults += DefaultLists::chineseFilterPatterns();
        writeListSilently(kContentFilter, namesOnly(defaults));
    }
    // The matcher gets the names as sortedUnique returns them. m_filterLoaded then lets later
    // callers skip this reload.
    m_filter.setPatterns(ContentFilterMatcher::sortedUnique(m_hive.valueNames(keyPath(kContentFilter))));
    m_filterLoaded = true;
}

QStringList TkrSettings::FilterPatterns() {
    if (!m_filterLoaded) LoadFilterList();
    return m_filter.patterns();
}

void TkrSettings::AddFilterPattern(const QString &pattern) {
    if (pattern.isEmpty()) return;
    // Loading first seeds the defaults into a list that does not exist yet, so that the first
    // pattern added joins them instead of replacing them.
    if (!m_filterLoaded) LoadFilterList();
    // known is taken before the write, so a pattern already present is written again but not
    // announced. The reload that follows refreshes the matcher either way.
    const bool known = m_hive.valueExists(keyPath(kContentFilter), pattern);
    const bool added = m_hive.writeString(keyPath(kContentFilter), pattern.toLower(), QString()) && !known;
    LoadFilterList();
    if (added) notify(kContentFilter, QString());
}

void TkrSettings::SaveFilterPatterns(const QStringList &patterns) {
    QStringList lower;
    for (const QString &p : patterns)
        if (!p.isEmpty()) lower << p.toLower();
    rewriteList(kContentFilter, namesOnly(lower));
    LoadFilterList();
}

bool TkrSettings::FindMatchingFilterPattern(const QString &url, QString *matchedPattern) {
    if (matchedPattern) matchedPattern->clear();
    // An address without "://", such as "about:blank", is never blocked and does not trigger the
    // first load.
    if (!url.contains(QLatin1String("://"))) return false;
    if (!m_filterLoaded) LoadFilterList();
    const ContentFilterMatcher::Result result = m_filter.match(url);
    if (matchedPattern) *matchedPattern = result.pattern;
    return result.blocked;
}

// ---- allowed pop-up sites ----

QString TkrSettings::allowedSitesKey() const {
    // With feature control the list lives at the engine's absolute allow key, outside the program
    // key; otherwise it lives in the program's own PopupAllow section.
    return m_env.featureControlAvailable ? kEngineAllowedSites : keyPath(kPopupAllow);
}

void TkrSettings::LoadAllowedSites() {
    m_allowedSites = m_hive.valueNames(allowedSitesKey());
    // Walks backwards so that removeAt shifts only entries already visited. Empty names and
    // about:blank leave the cache but stay stored.
    for (qsizetype i = m_allowedSites.size() - 1; i >= 0; --i) {
        const QString &site = m_allowedSites.at(i);
        if (site.isEmpty() || site == QLatin1String("about:blank")) m_allowedSites.removeAt(i);
    }
    m_allowedLoaded = true;
}

QStringList TkrSettings::AllowedSites() {
    if (!m_allowedLoaded) LoadAllowedSites();
    return m_allowedSites;
}

void TkrSettings::AddAllowedSite(const QString &site) {
    // Only the value name carries the site: the engine list holds empty binary values, the program
    // list empty strings. A successful write is announced even if the site was already listed.
    const bool added = m_env.featureControlAvailable ? m_hive.writeBinary(allowedSitesKey(), site, QByteArray())
                                                     : m_hive.writeString(allowedSitesKey(), site, QString());
    LoadAllowedSites();
    if (added) notify(kPopupAllow, QString());
}

// Announced as the program's own list, wherever it is stored.
void TkrSettings::SaveAllowedSites(const QStringList &sites) {
    Batch batch(*this);
    // The engine list's key is created again even for an empty list. The program's own list is
    // deleted and stays absent when sites is empty.
    if (m_env.featureControlAvailable) {
        if (m_hive.keyExists(kEngineNewWindows)) m_hive.deleteKey(kEngineAllowedSites);
        m_hive.createKey(kEngineAllowedSites);
        for (const QString &site : sites) m_hive.writeBinary(kEngineAllowedSites, site, QByteArray());
    } else {
        m_hive.deleteKey(keyPath(kPopupAllow));
        for (const QString &site : sites) m_hive.writeString(keyPath(kPopupAllow), site, QString());
    }
    // Queued in the batch and emitted only if the commit succeeds. The cache is reloaded after the
    // commit.
    notify(kPopupAllow, QString());
    batch.commit();
    LoadAllowedSites();
}

bool TkrSettings::IsPopupAllowed(const QString &url) {
    if (!m_allowedLoaded) LoadAllowedSites();
    const QString lower = url.toLower();
    if (lower.isEmpty() || lower == QLatin1String("about:blank")) return false;
    for (const QString &entry : std::as_const(m_allowedSites)) {
        if (WildcardMatch(QLatin1Char('*') + entry + QLatin1Char('*'), lower)) return true;
    }
    return false;
}

// ---- translation services ----

QList<NamedText> TkrSettings::TranslationEntries() {
    seedListIfMissing(kTrans, DefaultLists::translationEntries());
    return readList(kTrans);
}

void TkrSettings::SaveTranslationEntries(const QList<NamedText> &entries) {
    rewriteList(kTrans, entries);
    m_translationMenuStale = true;
}

std::optional<QList<NamedText>> TkrSettings::TranslationMenuEntries() {
    seedListIfMissing(kTrans, DefaultLists::translationEntries());
    // Returns nullopt while nothing has marked the menu stale since the previous call, so callers
    // rebuild only after SaveTranslationEntries or a maintenance call. Entries with empty text are
    // left out.
    if (!m_translationMenuStale) return std::nullopt;
    m_translationMenuStale = false;
    QList<NamedText> entries = readList(kTrans);
    entries.removeIf([](const NamedText &entry) { return entry.text.isEmpty(); });
    return entries;
}

// ---- proxy list ----

QList<TProxyItem> TkrSettings::ProxyList() const {
    QList<TProxyItem> items;
    // The address is the value name and the display name is the text; SaveProxyList writes the
    // same pairing.
    for (const NamedText &entry : readList(kProxyServers)) items.append({entry.name, entry.text});
    return items;
}

void TkrSettings::SaveProxyList(const QList<TProxyItem> &items) {
    QList<NamedText> entries;
    for (const TProxyItem &item : items) entries.append({item.address, item.name});
    rewriteList(kProxyServers, entries);
}

// ---- crash recovery ----

void TkrSettings::StoreWindowPages(quint32 windowHandle, const QString &text) {
    // Entries are keyed by the window handle in decimal. Empty text writes nothing and leaves any
    // earlier entry in place.
    if (!text.isEmpty()) WriteStr(kSafeRecovery, QString::number(windowHandle), text);
}

void TkrSettings::RemoveWindowPages(quint32 windowHandle) {
    m_hive.deleteValue(keyPath(kSafeRecovery), QString::number(windowHandle));
}

std::optional<QString> TkrSettings::CollectOrphanedPages(const QString &windowClassName, bool keep) {
    const auto found = FindOrphanedPages(windowClassName);
    // With keep false the found entries are removed even when none held text; in that case nullopt
    // is returned.
    if (found && !keep) ReplaceOrphanedPages(found->entries);
    if (!found || found->document.isEmpty()) return std::nullopt;
    return found->document;
}

std::optional<TkrSettings::OrphanedPages> TkrSettings::FindOrphanedPages(const QString &windowClassName) const {
    OrphanedPages found;
    for (const RegValue &v : m_hive.values(keyPath(kSafeRecovery))) {
        bool isNumber = false;
        // Names that are not decimal numbers are skipped. A live window of the same class still
        // owns its entry, and so does a live window whose class cannot be read. A live window of
        // another class holds a reused handle, so its entry counts as orphaned and is listed even
        // if it is not a string.
        const quint32 handle = v.name.toUInt(&isNumber);
        if (!isNumber) continue;
        if (LiveWindows::isAlive(handle)) {
            const auto liveClass = LiveWindows::className(handle);
            if (!liveClass || liveClass->compare(windowClassName, Qt::CaseInsensitive) == 0) continue;
        }
        if (v.type == RegType::String) found.pages += v.text();
        found.entries << v.name;
    }
    if (found.entries.isEmpty()) return std::nullopt;
    if (!found.pages.isEmpty())
        found.document = QStringLiteral("<?xml version=\"1.0\"?><XMLURL>") + found.pages + QStringLiteral("</XMLURL>");
    return found;
}

void TkrSettings::ReplaceOrphanedPages(const QStringList &entries, quint32 windowHandle, const QString &text) {
    const QString key = keyPath(kSafeRecovery);
    Batch batch(*this);
    // With text, the new entry is written first and every listed entry except that handle's is
    // deleted, so the fresh record survives. With empty text every listed entry is deleted.
    if (!text.isEmpty()) WriteStr(kSafeRecovery, QString::number(windowHandle), text);
    for (const QString &name : entries)
        if (text.isEmpty() || name != QString::number(windowHandle)) m_hive.deleteValue(key, name);
    batch.commit();
}

// ---- custom colours, add-ons, plug-in buttons ----

void TkrSettings::ReadCustomColors(QStringList &lines) const {
    // A missing section leaves lines as passed; otherwise lines is replaced by "name=text" lines.
    if (!m_hive.keyExists(keyPath(kCustomColors))) return;
    lines.clear();
    for (const NamedText &entry : readList(kCustomColors)) lines << entry.name + QLatin1Char('=') + entry.text;
}

void TkrSettings::WriteCustomColors(const QStringList &lines) {
    QList<NamedText> entries;
    for (const QString &line : lines) {
        // Splits at the first '=' only, so "Color1=A=B" stores name "Color1" and text "A=B". A
        // line without '=' becomes a name with empty text.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        entries.append(eq < 0 ? NamedText{line, QString()} : NamedText{line.left(eq), line.mid(eq + 1)});
    }
    rewriteList(kCustomColors, entries);
}

QString TkrSettings::AddOnsSection() { return kAddOns; }

QStringList TkrSettings::EnabledAddOns() const { return m_hive.valueNames(keyPath(kAddOns)); }

void TkrSettings::SaveEnabledAddOns(const QList<NamedText> &addOns) {
    Batch batch(*this);
    // Only the values are cleared, so the sub-key remains even for an empty list.
    m_hive.clearValues(keyPath(kAddOns));
    for (const NamedText &addOn : addOns) m_hive.writeString(keyPath(kAddOns), addOn.name, addOn.text);
    notify(kAddOns, QString());
    batch.commit();
}

QString TkrSettings::PluginButtonName(const QString &pluginId) {
    QString name = ReadStr(kPluginButtons, pluginId, QString());
    if (name.isEmpty()) {
        // A new name is built from a random UUID and stored at once, so later calls for the same
        // plug-in return it.
        name = QStringLiteral("VCL_") + QUuid::createUuid().toString(QUuid::Id128).toUpper();
        WriteStr(kPluginButtons, pluginId, name);
    }
    return name;
}

// ---- tool-bar layouts ----

void TkrSettings::SaveButtonLayout(const QString &barName, const QList<ButtonState> &buttons) {
    const QString key = keyPath(layoutSection(barName));
    Batch batch(*this);
    m_hive.deleteKey(key);
    // Recreated after deletion so that an empty layout still exists; LoadButtonLayout then returns
    // an empty list, not nullopt.
    m_hive.createKey(key);
    for (const ButtonState &button : buttons) m_hive.writeInteger(key, button.name, button.visible ? 1 : 0);
    notify(layoutSection(barName), QString());
    batch.commit();
}

std::optional<QList<ButtonState>> TkrSettings::LoadButtonLayout(const QString &barName) const {
    const QString key = keyPath(layoutSection(barName));
    if (!m_hive.keyExists(key)) return std::nullopt;
    QList<ButtonState> buttons;
    for (const RegValue &v : m_hive.values(key)) {
        // A value that is not a four-byte integer leaves its button visible.
        const bool readable = v.type == RegType::Integer && v.data.size() == 4;
        buttons.append({v.name, readable ? v.integer() != 0 : true});
    }
    return buttons;
}

void TkrSettings::SaveBandLayout(const QString &coolBarName, const QList<BandState> &bands) {
    QList<NamedText> entries;
    for (qsizetype i = 0; i < bands.size(); ++i) entries.append({bands.at(i).name, FormatBandValue(bands.at(i), int(i))});
    const QString section = layoutSection(coolBarName);
    Batch batch(*this);
    // The nested rewriteList queues its announcement in this outer batch. It leaves an empty
    // layout's key deleted, so createKey restores it and LoadBandLayout will not seed defaults
    // over it.
    rewriteList(section, entries);
    m_hive.createKey(keyPath(section));
    batch.commit();
}

void TkrSettings::LoadBandLayout(const QString &coolBarName, QList<BandState> &bands, int screenWidth) {
    const QString section = layoutSection(coolBarName);
    // A missing layout is seeded silently from DefaultBands for the given screen width before the
    // stored bands are applied.
    if (!m_hive.keyExists(keyPath(section))) {
        QList<NamedText> defaults;
        for (const StoredBand &band : DefaultBands(screenWidth)) defaults.append({band.name, band.value});
        writeListSilently(section, defaults);
    }
    QList<StoredBand> stored;
    for (const NamedText &entry : readList(section)) stored.append({entry.name, entry.text});
    ApplyBandLayout(bands, stored);
}

}  // namespace ondrel
