#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ondrel {

class RegistryHive;

// The binary "Order" values that keep the user's arrangement of a folder's entries: a 20-byte
// header and one record per entry, each holding the entry's place and a one-level item id with
// its names. Two layouts exist: the plain one (8-bit names and a short name) and the extended
// one (UTF-16 names with an extension block), whose last word differs by system generation.
enum class OrderLayout { Plain, ExtendedWithOffsets, Extended };
// The layout this platform reads and writes: the extended one, whose names hold any character.
constexpr OrderLayout kPlatformOrderLayout = OrderLayout::Extended;

// One record as read.
struct TMenuOrderItem {
    quint32 RecordSize = 0;
    quint32 Position = 0;
    quint16 IdSize = 0;
    quint16 IdType = 0;
    quint32 FileSize = 0;
    quint16 IdDate = 0;
    quint16 IdTime = 0;
    quint16 Attributes = 0;
    QString SecondName;
    QString PrimaryName;
};

// One record to write.
struct TSaveOrderItem {
    qint32 Position = 0;
    bool IsFolder = false;
    QString LongName;
    QString ShortName;
};

namespace MenuOrder {
// The records of a value in arranged order; a damaged or cut value gives the records before
// the damage.
QList<TMenuOrderItem> Parse(const QByteArray &value, OrderLayout layout = kPlatformOrderLayout);
// The value for records already in the order they are to be stored in.
QByteArray Build(const QList<TSaveOrderItem> &records, OrderLayout layout = kPlatformOrderLayout);
// The shell's name order of a folder: folders first, then by name without regard to case.
bool NameLess(bool aIsFolder, const QString &aName, bool bIsFolder, const QString &bName);
// Where the values lie.
QString FavoritesMenuKey();   // "\Software\...\MenuOrder\Favorites\"
QString TreeBaseKey();        // "\Software\...\MenuOrder\"
QString GroupsMenuKey();      // "\software\Ondrel\MenuOrder\Groups\"
QString GroupsTreeBaseKey();  // "\software\Ondrel\MenuOrder\"
}  // namespace MenuOrder

// Reads one order value from the hive.
class TMenuOrderLoad {
public:
    // Reads key\valueName, or key\Menu\valueName when the key has no such value. True when at
    // least one record was parsed.
    bool LoadOrder(const RegistryHive &hive, const QString &key, const QString &valueName = QStringLiteral("Order"),
                   OrderLayout layout = kPlatformOrderLayout);
    const QList<TMenuOrderItem> &Items() const { return m_items; }
    void Clear();

private:
    QByteArray m_bytes;
    QList<TMenuOrderItem> m_items;
};

// Builds and stores one order value.
class TMenuOrderWrite {
public:
    // False, and nothing kept, when either name is empty.
    bool AddItem(const QString &shortName, const QString &longName, int position, bool isFolder);
    // The folder whose entries the records name; needed by SaveOrder, released by it.
    void SetCompareFolder(const QString &folder) { m_compareFolder = folder; }
    // Stores the records in the shell's name order, each with its place. False when the key
    // cannot be written or no compare folder was set.
    bool SaveOrder(RegistryHive &hive, const QString &key, const QString &valueName = QStringLiteral("Order"),
                   OrderLayout layout = kPlatformOrderLayout);
    int RunningTotal() const { return m_total; }
    void Clear();

private:
    QList<TSaveOrderItem> m_items;
    QString m_compareFolder;
    int m_total = 20;
};

// An entry of a folder level as the order rules see it.
struct OrderEntry {
    QString fileName;   // as stored on disk
    QString shortName;  // this platform has no separate short names: the file name
    bool isFolder = false;
};

// The menu rule: entries matching a record move, record by record, to the front (from
// firstShellIndex on); a record may match several entries. Returns the new order as indexes.
QList<int> ApplyOrderToMenuLevel(const QList<OrderEntry> &entries, const QList<TMenuOrderItem> &order);
// The tree rule: each entry gets the place of the first record naming it (65535 when none)
// and the entries are sorted by it, unmatched ones after all matched ones, keeping their order.
QList<int> ApplyOrderToTreeLevel(const QList<OrderEntry> &entries, const QList<TMenuOrderItem> &order);
// The records of a level after paths were dropped before or after the entry at targetIndex.
// A level entry named like a dropped path is written once, at the drop place.
QList<TSaveOrderItem> OrderAfterDrop(const QList<OrderEntry> &level, int targetIndex, bool before,
                                     const QStringList &droppedPaths);

}  // namespace ondrel
