/*
 * Reads, writes and applies menu order values: binary blobs made of a 20-byte header and one
 * record per menu entry, each holding a position and the entry's names. Parse walks the records
 * with the bounds-checked ValueReader, finds names by byte patterns that Build writes, and then
 * arrange() sorts them into position order. TMenuOrderLoad fetches a value from a RegistryHive and
 * parses it; TMenuOrderWrite collects items, sorts them with NameLess and writes Build's output.
 * The Apply and OrderAfterDrop functions match records against a level's entries by
 * case-insensitive name.
 */
#include "MenuOrder.h"

#include "platform/RegistryHive.h"

#include <QCollator>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <numeric>
#include <vector>

namespace ondrel {

namespace {

// Five 32-bit words, as Build writes them; the record count is the last one, which Parse reads at
// offset 16.
constexpr int kHeaderSize = 20;
// Build never writes a third header word smaller than this: one plain "ab"/"ab" record makes a
// total of 56 bytes, but the word says 238.
constexpr int kMinimumValueLength = 238;
// The place given to entries that no record names; it sorts after every smaller position.
constexpr quint16 kUnmatched = 65535;

// Bounded little-endian reads: outside the value they give 0.
class ValueReader {
public:
    // Holds a reference, so the bytes must outlive the reader; reads past either end give 0 or an
    // empty string instead of failing.
    explicit ValueReader(const QByteArray &bytes) : m_bytes(bytes), m_n(bytes.size()) {}
    qint64 size() const { return m_n; }
    quint8 u8(qint64 o) const { return o >= 0 && o < m_n ? quint8(m_bytes[o]) : 0; }
    // Both bytes must lie inside the value: with 10 bytes, u16(8) reads and u16(9) gives 0.
    quint16 u16(qint64 o) const { return o < 0 || o + 1 > m_n - 1 ? 0 : quint16(u8(o) | (u8(o + 1) << 8)); }
    quint32 u32(qint64 o) const { return o < 0 || o + 3 > m_n - 1 ? 0 : quint32(u16(o)) | (quint32(u16(o + 2)) << 16); }
    // Stops at the first byte past the end, so a pattern that runs off the value never matches.
    bool matches(qint64 o, std::initializer_list<int> pattern) const {
        for (int b : pattern)
            if (o >= m_n || u8(o++) != b) return false;
        return true;
    }
    // m bytes at s decoded up to the first terminator of the width.
    QString take(qint64 s, qint64 m, bool wide) const {
        if (m < 1 || s < 0 || s >= m_n) return QString();
        const QByteArray bytes = m_bytes.mid(s, m);
        // 8-bit names are decoded with the local encoding and end at the first NUL or after m
        // bytes.
        if (!wide) return QString::fromLocal8Bit(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')));
        QString text;
        // Wide names are little-endian UTF-16 units, read up to a zero unit or a lone last byte.
        for (qint64 i = 0; i + 1 < bytes.size(); i += 2) {
            const char16_t unit = char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8));
            if (unit == 0) break;
            text.append(QChar(unit));
        }
        return text;
    }
    // The terminated string at s: its text and its length in bytes without the terminator;
    // empty with length 0 when it runs past e.
    std::pair<QString, qint64> terminated(qint64 s, qint64 e, bool wide) const {
        const int width = wide ? 2 : 1;
        qint64 i = s;
        while (i + width - 1 < m_n && (wide ? u16(i) != 0 : u8(i) != 0)) i += width;
        const qint64 m = i - s;
        // Returns {"", 0} when the terminator lies past e, the record's last byte, or when the
        // value ends without one.
        if (s + m > e || i + width - 1 >= m_n) return {QString(), 0};
        return {take(s, m, wide), m};
    }
    qint64 firstNonZero(qint64 from, qint64 limit) const {
        qint64 i = from;
        while (i < limit && u8(i) == 0) ++i;
        return i;
    }

private:
    const QByteArray &m_bytes;
    qint64 m_n;
};

// In the wide form Build follows the first name with its terminator, a size word, the word 3 and
// 0xBEEF0004. Finding byte 3 or 7 before 00 04 00 EF BE therefore marks the name's end, and m
// counts the name plus its terminator: a 4-character name gives m = 10. Without the pattern the
// name runs up to its terminator.
std::pair<QString, qint64> primaryName(const ValueReader &v, qint64 p0, qint64 e, bool wide) {
    for (qint64 i = p0; i <= e - 10; ++i) {
        if ((v.u8(i) == 3 || v.u8(i) == 7) && v.matches(i + 1, {0, 4, 0, 0xEF, 0xBE})) {
            const qint64 m = i - p0 - 2;
            const QString name = v.take(p0, m, wide);
            if (!name.isEmpty()) return {name, m};
        }
    }
    return v.terminated(p0, e, wide);
}

// Looks for one of three markers from q0: the word 0x14 that Build writes before the second wide
// name (the name starts 4 bytes on), six zero bytes (it starts at the next non-zero byte), or four
// zero bytes (it starts 6 bytes past that).
QString secondName(const ValueReader &v, qint64 q0, qint64 e, bool wide) {
    for (qint64 i = q0; i <= e - 10; ++i) {
        qint64 s = -1;
        if (v.matches(i, {0x14, 0, 0, 0})) s = i + 4;
        else if (v.matches(i, {0, 0, 0, 0, 0, 0})) s = v.firstNonZero(i, e - 10);
        else if (v.matches(i, {0, 0, 0, 0})) s = v.firstNonZero(i, e - 10) + 6;
        else continue;
        // The name is read at most up to 9 bytes before the record's end.
        const QString name = v.take(s, e - 9 - s, wide);
        if (!name.isEmpty()) return name;
    }
    const qint64 s = v.firstNonZero(q0, e);
    // The fallback needs more than 4 bytes left in the record.
    if (s < e - 4) return v.terminated(s, e, wide).first;
    return QString();
}

// Each place k takes the first unplaced record whose position is k, or else the first unplaced
// record in stored order. Records sorted by position let every place find its candidates
// directly, so a damaged value of many records costs n log n, not n squared.
void arrange(QList<TMenuOrderItem> &items) {
    const qsizetype n = items.size();
    std::vector<qsizetype> byPosition(std::size_t(n), 0);
    std::iota(byPosition.begin(), byPosition.end(), qsizetype(0));
    std::stable_sort(byPosition.begin(), byPosition.end(),
                     [&](qsizetype a, qsizetype b) { return items[a].Position < items[b].Position; });
    std::vector<bool> placed(std::size_t(n), false);
    QList<TMenuOrderItem> arranged;
    arranged.reserve(n);
    qsizetype firstUnplaced = 0, candidate = 0;
    for (qsizetype k = 0; k < n; ++k) {
        while (candidate < n && items[byPosition[candidate]].Position < quint64(k)) ++candidate;
        qsizetype pick = -1;
        for (qsizetype c = candidate; c < n && items[byPosition[c]].Position == quint64(k); ++c) {
            if (!placed[byPosition[c]]) {
                pick = byPosition[c];
                break;
            }
        }
        if (pick < 0) {
            while (placed[firstUnplaced]) ++firstUnplaced;
            pick = firstUnplaced;
        }
        placed[pick] = true;
        arranged.append(items[pick]);
    }
    items = std::move(arranged);
}

// Little-endian, which is how ValueReader reads.
void put16(QByteArray &out, quint16 value) {
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}
void put32(QByteArray &out, quint32 value) {
    put16(out, quint16(value & 0xFFFF));
    put16(out, quint16(value >> 16));
}
void putWide(QByteArray &out, const QString &text) {
    for (QChar c : text) put16(out, c.unicode());
    put16(out, 0);
}

// The id's last word: 0 for Extended; in other non-plain layouts it depends on folder or file and
// the 8-bit length of the long name, so a 12-byte file name gets 28 and a 3-byte folder name gets
// 18.
quint16 offsetWord(OrderLayout layout, bool folder, int n) {
    if (layout == OrderLayout::Extended) return 0;
    if (!folder) return n <= 10 ? 26 : 28;
    if (n == 1) return 16;
    if (n == 2 || n == 3) return 18;
    if (n == 4 || n == 5) return 20;
    if (n == 6 || n == 7) return 22;
    return 24;
}

// The id begins with its own size: long + short + 18 bytes in the plain layout, otherwise 4 ×
// characters + 40 (two wide copies of the long name with terminators, plus 36 fixed bytes). Types
// 0x35 and 0x36 have bit 0x04, so Parse reads their first name as wide; 0x31 and 0x32 do not.
QByteArray itemId(const TSaveOrderItem &item, OrderLayout layout) {
    QByteArray id;
    const quint16 attributes = item.IsFolder ? 0x0010 : 0x0020;
    if (layout == OrderLayout::Plain) {
        const QByteArray longName = item.LongName.toLocal8Bit();
        const QByteArray shortName = item.ShortName.toLocal8Bit();
        put16(id, quint16(longName.size() + shortName.size() + 18));
        put16(id, item.IsFolder ? 0x31 : 0x32);
        put32(id, 0);
        put16(id, 0);
        put16(id, 0);
        put16(id, attributes);
        id.append(longName).append('\0').append(shortName).append('\0');
        put16(id, longName.size() <= 10 ? 26 : 28);
        return id;
    }
    const int wideLength = int(item.LongName.size());
    put16(id, quint16(4 * wideLength + 40));
    put16(id, item.IsFolder ? 0x35 : 0x36);
    put32(id, 0);
    put16(id, 0x733A);
    put16(id, 0);
    put16(id, attributes);
    putWide(id, item.LongName);
    put16(id, quint16(2 * wideLength + 24));
    put16(id, 3);
    put32(id, 0xBEEF0004);
    put16(id, 0x32A7);
    put16(id, 0x117B);
    put16(id, 0x32A6);
    put16(id, 0x8000);
    put32(id, 0x14);
    putWide(id, item.LongName);
    put16(id, offsetWord(layout, item.IsFolder, int(item.LongName.toLocal8Bit().size())));
    return id;
}

// Matches Build: the id plus 14 bytes for the size, the position and the trailing zeros; a plain
// "ab"/"ab" item is 22 + 14 = 36.
int recordSize(const TSaveOrderItem &item, OrderLayout layout) {
    if (layout == OrderLayout::Plain) return int(item.LongName.toLocal8Bit().size() + item.ShortName.toLocal8Bit().size()) + 32;
    return 4 * int(item.LongName.size()) + 54;
}

// An empty name matches nothing, not even another empty name.
bool sameName(const QString &a, const QString &b) { return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

namespace MenuOrder {

QList<TMenuOrderItem> Parse(const QByteArray &value, OrderLayout layout) {
    const ValueReader v(value);
    const qint64 n = v.size();
    const bool wideSecond = layout != OrderLayout::Plain;
    QList<TMenuOrderItem> items;
    // The stored count is followed only while records fit: the loop stops at the first record of
    // size 0 or one that runs past the value.
    const quint32 count = v.u32(16);
    qint64 r = kHeaderSize;
    for (quint32 k = 0; k < count; ++k) {
        TMenuOrderItem item;
        item.RecordSize = v.u32(r);
        item.Position = v.u32(r + 4);
        item.IdSize = v.u16(r + 8);
        item.IdType = v.u16(r + 10);
        item.FileSize = v.u32(r + 12);
        item.IdDate = v.u16(r + 16);
        item.IdTime = v.u16(r + 18);
        item.Attributes = v.u16(r + 20);
        const qint64 p0 = r + 22;
        const qint64 e = r + qint64(item.RecordSize) - 1;
        // A record of no size would be read forever.
        if (item.RecordSize == 0 || p0 > n - 1 || e > n - 1) break;
        // Types 0x35 and 0x36 carry bit 0x04, so their first name is read as UTF-16.
        const bool widePrimary = (item.IdType & 0x04) != 0;
        const auto [primary, m] = primaryName(v, p0, e, widePrimary);
        item.PrimaryName = primary;
        // The second name is searched for from just after the first one.
        const qint64 q0 = p0 + m;
        if (q0 > n - 1) break;
        item.SecondName = secondName(v, q0, e, wideSecond);
        items.append(item);
        r += item.RecordSize;
    }
    // Records come back in place order, not stored order.
    arrange(items);
    return items;
}

QByteArray Build(const QList<TSaveOrderItem> &records, OrderLayout layout) {
    int total = kHeaderSize;
    for (const TSaveOrderItem &item : records) total += recordSize(item, layout);
    QByteArray out;
    out.reserve(total);
    // Header words: 8, 2, the total (at least kMinimumValueLength), 1, and the record count at
    // offset 16.
    put32(out, 8);
    put32(out, 2);
    put32(out, quint32(std::max(total, kMinimumValueLength)));
    put32(out, 1);
    put32(out, quint32(records.size()));
    for (const TSaveOrderItem &item : records) {
        const QByteArray id = itemId(item, layout);
        // Records keep the given order and their own Position; the size word counts the id plus
        // the 14 bytes around it.
        put32(out, quint32(id.size() + 14));
        put32(out, quint32(item.Position));
        out.append(id);
        put16(out, 0);
        put32(out, 0);
    }
    return out;
}

bool NameLess(bool aIsFolder, const QString &aName, bool bIsFolder, const QString &bName) {
    // Folders come before files whatever their names.
    if (aIsFolder != bIsFolder) return aIsFolder;
    // Case-insensitive with numeric mode, so "Item 2" sorts before "Item 10"; each thread gets one
    // collator, made on first use.
    static thread_local const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    const int byCollation = collator.compare(aName, bName);
    if (byCollation != 0) return byCollation < 0;
    // Names the collator finds equal still get a fixed order by code units, so the sort is
    // deterministic.
    return aName < bName;
}

QString FavoritesMenuKey() {
    return QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder\\Favorites\\");
}
QString TreeBaseKey() { return QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder\\"); }
QString GroupsMenuKey() { return QStringLiteral("\\software\\Ondrel\\MenuOrder\\Groups\\"); }
QString GroupsTreeBaseKey() { return QStringLiteral("\\software\\Ondrel\\MenuOrder\\"); }

}  // namespace MenuOrder

bool TMenuOrderLoad::LoadOrder(const RegistryHive &hive, const QString &key, const QString &valueName, OrderLayout layout) {
    Clear();
    if (!hive.keyExists(key)) return false;
    std::optional<RegValue> value = hive.value(key, valueName);
    if (!value) {
        // When the key lacks the value, its "Menu" subkey is tried, whether or not the key ends in
        // a backslash.
        const QString menuKey = key.endsWith(QLatin1Char('\\')) ? key + QStringLiteral("Menu") : key + QStringLiteral("\\Menu");
        if (!hive.keyExists(menuKey)) return false;
        value = hive.value(menuKey, valueName);
    }
    // Only a non-empty binary value is parsed; one with no readable record also gives false.
    if (!value || value->type != RegType::Binary || value->data.isEmpty()) return false;
    m_bytes = value->data;
    m_items = MenuOrder::Parse(m_bytes, layout);
    return !m_items.isEmpty();
}

void TMenuOrderLoad::Clear() {
    m_bytes.clear();
    m_items.clear();
}

bool TMenuOrderWrite::AddItem(const QString &shortName, const QString &longName, int position, bool isFolder) {
    // Both names are required; the size is counted with kPlatformOrderLayout, whatever layout
    // SaveOrder is later given.
    if (shortName.isEmpty() || longName.isEmpty()) return false;
    TSaveOrderItem item{position, isFolder, longName, shortName};
    m_items.append(item);
    m_total += recordSize(item, kPlatformOrderLayout);
    return true;
}

bool TMenuOrderWrite::SaveOrder(RegistryHive &hive, const QString &key, const QString &valueName, OrderLayout layout) {
    if (!hive.createKey(key)) return false;
    // Nothing is written unless m_compareFolder holds text, and it is emptied here, so each save
    // needs it set again.
    if (m_compareFolder.isEmpty()) return false;
    m_compareFolder.clear();
    QList<TSaveOrderItem> sorted = m_items;
    // Stable, so items that NameLess cannot tell apart keep the order they were added in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TSaveOrderItem &a, const TSaveOrderItem &b) {
        return MenuOrder::NameLess(a.IsFolder, a.LongName, b.IsFolder, b.LongName);
    });
    return hive.writeBinary(key, valueName, MenuOrder::Build(sorted, layout));
}

void TMenuOrderWrite::Clear() {
    m_items.clear();
    m_compareFolder.clear();
    // m_total restarts at the header size, the base that Build counts from.
    m_total = kHeaderSize;
}

namespace {

// Names compared the way the order rules compare them: without regard to case.
QString nameKey(const QString &name) { return name.toCaseFolded(); }

// The entries of a level by each of their names, in level order.
QHash<QString, QList<int>> entriesByName(const QList<OrderEntry> &entries) {
    QHash<QString, QList<int>> byName;
    for (int i = 0; i < entries.size(); ++i) {
        const QString file = nameKey(entries[i].fileName), brief = nameKey(entries[i].shortName);
        if (!file.isEmpty()) byName[file].append(i);
        // A short name equal to the file name is indexed once, so an entry is not listed twice
        // under one key.
        if (!brief.isEmpty() && brief != file) byName[brief].append(i);
    }
    return byName;
}

}  // namespace

QList<int> ApplyOrderToMenuLevel(const QList<OrderEntry> &entries, const QList<TMenuOrderItem> &order) {
    // Moving matched entries to the front keeps the others in their order, so each record places
    // the entries it names that are still unplaced, in level order; the rest follow.
    const QHash<QString, QList<int>> byName = entriesByName(entries);
    QList<bool> placed(entries.size(), false);
    QList<int> indexes;
    indexes.reserve(entries.size());
    for (const TMenuOrderItem &record : order) {
        // Example: entries [a, b, c] and records naming c and then a give [2, 0, 1]; b, which no
        // record names, comes last.
        QList<int> matches = byName.value(nameKey(record.SecondName));
        if (const QString primary = nameKey(record.PrimaryName); primary != nameKey(record.SecondName))
            matches += byName.value(primary);
        // Matches from both names are merged into level order; entries already placed are skipped.
        std::sort(matches.begin(), matches.end());
        for (int index : matches) {
            if (placed[index]) continue;
            placed[index] = true;
            indexes << index;
        }
    }
    for (int i = 0; i < entries.size(); ++i)
        if (!placed[i]) indexes << i;
    return indexes;
}

QList<int> ApplyOrderToTreeLevel(const QList<OrderEntry> &entries, const QList<TMenuOrderItem> &order) {
    // The first record (in arranged order) that names a child gives its place.
    QHash<QString, int> firstRecord;
    for (int r = 0; r < order.size(); ++r) {
        for (const QString &name : {order[r].SecondName, order[r].PrimaryName}) {
            const QString key = nameKey(name);
            // When several records name the same entry, the earliest one wins.
            if (!key.isEmpty() && !firstRecord.contains(key)) firstRecord.insert(key, r);
        }
    }
    QList<quint32> places;
    places.reserve(entries.size());
    for (const OrderEntry &entry : entries) {
        int record = -1;
        for (const QString &name : {entry.fileName, entry.shortName}) {
            const int found = firstRecord.value(nameKey(name), -1);
            // Of an entry's two names, the one found in the earlier record decides its place.
            if (found >= 0 && (record < 0 || found < record)) record = found;
        }
        // Example: places [5, 65535, 1] sort to [2, 0, 1].
        places << (record < 0 ? quint32(kUnmatched) : order[record].Position);
    }
    QList<int> indexes;
    for (int i = 0; i < entries.size(); ++i) indexes << i;
    // Stable, so entries with equal places keep their level order.
    std::stable_sort(indexes.begin(), indexes.end(), [&](int a, int b) { return places[a] < places[b]; });
    return indexes;
}

// Example: for level [a, b, c] with c dropped before index 0, this gives c at 0, a at 1 and b at
// 2.
QList<TSaveOrderItem> OrderAfterDrop(const QList<OrderEntry> &level, int targetIndex, bool before,
                                     const QStringList &droppedPaths) {
    QList<TSaveOrderItem> records;
    int position = 0;
    QStringList droppedNames;
    // Dropped items are found in the level by file name only, compared without regard to case.
    for (const QString &path : droppedPaths) droppedNames << QFileInfo(path).fileName();
    const auto addDropped = [&] {
        for (const QString &path : droppedPaths) {
            const QFileInfo info(path);
            // A dropped item uses its file name for both names.
            if (!info.fileName().isEmpty()) records.append({position, info.isDir(), info.fileName(), info.fileName()});
            ++position;
        }
    };
    for (int i = 0; i < level.size(); ++i) {
        const OrderEntry &entry = level[i];
        const bool isTarget = i == targetIndex;
        // With before set, the dropped items come ahead of the target entry, otherwise right after
        // it; a target index outside the level leaves them out.
        if (before && isTarget) addDropped();
        const bool dropped = std::any_of(droppedNames.begin(), droppedNames.end(),
                                         [&](const QString &name) { return sameName(name, entry.fileName); });
        // Entries that were dropped are skipped here, so each one appears only once, at its new
        // place.
        if (!dropped) records.append({position++, entry.isFolder, entry.fileName, entry.shortName});
        if (!before && isTarget) addDropped();
    }
    return records;
}

}  // namespace ondrel
