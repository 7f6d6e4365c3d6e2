// The "Order" values: byte-exact building against hand-built values of both layouts, reading
// what was built, damaged values, the rules that apply an order to a menu level and to tree
// children, and rewriting after a drop, stored in a real hive.

#include "favorites/MenuOrder.h"
#include "platform/RegistryHive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace ondrel;

namespace {

void put16(QByteArray &b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
void put32(QByteArray &b, quint32 v) {
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}
void wide(QByteArray &b, const char *ascii) {
    for (const char *c = ascii; *c; ++c) put16(b, quint8(*c));
    put16(b, 0);
}

QByteArray header(quint32 length, quint32 count) {
    QByteArray b;
    put32(b, 8);
    put32(b, 2);
    put32(b, length);
    put32(b, 1);
    put32(b, count);
    return b;
}

// One extended record written field by field from the table of the layout.
QByteArray extendedRecord(const char *name, quint32 position, bool folder, quint16 offsetWord) {
    const quint16 L = quint16(qstrlen(name));
    QByteArray b;
    put32(b, 4 * L + 54);
    put32(b, position);
    put16(b, 4 * L + 40);
    put16(b, folder ? 0x35 : 0x36);
    put32(b, 0);
    put16(b, 0x733A);
    put16(b, 0);
    put16(b, folder ? 0x10 : 0x20);
    wide(b, name);
    put16(b, 2 * L + 24);
    put16(b, 3);
    put16(b, 0x0004);
    put16(b, 0xBEEF);
    put16(b, 0x32A7);
    put16(b, 0x117B);
    put16(b, 0x32A6);
    put16(b, 0x8000);
    put32(b, 0x14);
    wide(b, name);
    put16(b, offsetWord);
    put16(b, 0);
    put32(b, 0);
    return b;
}

QByteArray plainRecord(const char *longName, const char *shortName, quint32 position) {
    const int a = int(qstrlen(longName)), s = int(qstrlen(shortName));
    QByteArray b;
    put32(b, quint32(a + s + 32));
    put32(b, position);
    put16(b, quint16(a + s + 18));
    put16(b, 0x32);
    put32(b, 0);
    put16(b, 0);
    put16(b, 0);
    put16(b, 0x20);
    b.append(longName).append('\0').append(shortName).append('\0');
    put16(b, a <= 10 ? 26 : 28);
    put16(b, 0);
    put32(b, 0);
    return b;
}

QStringList names(const QList<TMenuOrderItem> &items) {
    QStringList out;
    for (const auto &item : items) out << item.PrimaryName + QLatin1Char('|') + item.SecondName;
    return out;
}

QList<quint32> positions(const QList<TMenuOrderItem> &items) {
    QList<quint32> out;
    for (const auto &item : items) out << item.Position;
    return out;
}

QList<OrderEntry> level(const QStringList &files) {
    QList<OrderEntry> entries;
    for (const QString &f : files) entries.append({f, f, f.endsWith(QLatin1Char('/'))});
    for (auto &e : entries)
        if (e.isFolder) e.fileName.chop(1), e.shortName = e.fileName;
    return entries;
}

}  // namespace

class TestMenuOrder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildsTheExtendedLayoutByteForByte();
    void buildsThePlainLayoutByteForByte();
    void readsWhatItBuilt_data();
    void readsWhatItBuilt();
    void arrangesByPosition_data();
    void arrangesByPosition();
    void damagedValuesKeepWhatIsValid();
    void aHugeValueOfTinyRecordsIsArrangedInOnePass();
    void loadsFromTheHiveAndTheMenuSubKey();
    void menuLevelRule();
    void treeLevelRule();
    void dropRewritesTheOrder();
    void savesInNameOrderWithPlaces();
};

void TestMenuOrder::buildsTheExtendedLayoutByteForByte() {
    // One file entry with a five-character name, in the layout with offset words.
    const QByteArray expected = header(238, 1) + extendedRecord("a.url", 0, false, 26);
    const QByteArray built =
        MenuOrder::Build({{0, false, QStringLiteral("a.url"), QStringLiteral("a.url")}}, OrderLayout::ExtendedWithOffsets);
    QCOMPARE(built.size(), 94);
    QCOMPARE(built, expected);
    // The newer generation writes 0 as the offset word; a folder of four characters gets 20.
    QCOMPARE(MenuOrder::Build({{3, true, QStringLiteral("News"), QStringLiteral("News")}}, OrderLayout::Extended),
             header(238, 1) + extendedRecord("News", 3, true, 0));
    QCOMPARE(MenuOrder::Build({{3, true, QStringLiteral("News"), QStringLiteral("News")}}, OrderLayout::ExtendedWithOffsets),
             header(238, 1) + extendedRecord("News", 3, true, 20));
}

void TestMenuOrder::buildsThePlainLayoutByteForByte() {
    const QByteArray built = MenuOrder::Build({{0, false, QStringLiteral("a.url"), QStringLiteral("a.url")}}, OrderLayout::Plain);
    QCOMPARE(built.size(), 62);
    QCOMPARE(built, header(238, 1) + plainRecord("a.url", "a.url", 0));
    // A value longer than 238 bytes carries its own length.
    QList<TSaveOrderItem> many;
    for (int i = 0; i < 10; ++i)
        many.append({i, false, QStringLiteral("entry%1.url").arg(i), QStringLiteral("ENTRY%1.URL").arg(i)});
    const QByteArray big = MenuOrder::Build(many, OrderLayout::Plain);
    QCOMPARE(qFromLittleEndian<quint32>(big.constData() + 8), quint32(big.size()));
}

void TestMenuOrder::readsWhatItBuilt_data() {
    QTest::addColumn<int>("layout");
    QTest::newRow("extended") << int(OrderLayout::Extended);
    QTest::newRow("extended with offsets") << int(OrderLayout::ExtendedWithOffsets);
    QTest::newRow("plain") << int(OrderLayout::Plain);
}

void TestMenuOrder::readsWhatItBuilt() {
    QFETCH(int, layout);
    const auto orderLayout = OrderLayout(layout);
    const bool wide = orderLayout != OrderLayout::Plain;
    QList<TSaveOrderItem> records = {{1, false, QStringLiteral("Bank.url"), QStringLiteral("bank~1.url")},
                                     {0, true, QStringLiteral("News"), QStringLiteral("news")},
                                     {2, false, QStringLiteral("A very long favorite name.url"), QStringLiteral("avery~1.url")}};
    if (wide) records.append({3, false, QStringLiteral("Grüße 東京.url"), QStringLiteral("x.url")});
    const QList<TMenuOrderItem> read = MenuOrder::Parse(MenuOrder::Build(records, orderLayout), orderLayout);
    QCOMPARE(read.size(), records.size());
    QCOMPARE(positions(read), QList<quint32>({0, 1, 2, 3}).mid(0, records.size()));
    // Primary name: the long name; second name: the long name again, or the short name.
    QCOMPARE(read[0].PrimaryName, QStringLiteral("News"));
    QCOMPARE(read[0].SecondName, wide ? QStringLiteral("News") : QStringLiteral("news"));
    QCOMPARE(read[0].Attributes, quint16(0x10));
    QCOMPARE(read[1].PrimaryName, QStringLiteral("Bank.url"));
    QCOMPARE(read[1].SecondName, wide ? QStringLiteral("Bank.url") : QStringLiteral("bank~1.url"));
    QCOMPARE(read[2].PrimaryName, QStringLiteral("A very long favorite name.url"));
    if (wide) QCOMPARE(read[3].SecondName, QStringLiteral("Grüße 東京.url"));
}

void TestMenuOrder::arrangesByPosition_data() {
    QTest::addColumn<QList<quint32>>("stored");
    QTest::addColumn<QList<quint32>>("arranged");
    QTest::newRow("a permutation") << QList<quint32>{2, 0, 1} << QList<quint32>{0, 1, 2};
    QTest::newRow("gaps are not searched backwards") << QList<quint32>{5, 2, 0} << QList<quint32>{0, 5, 2};
    QTest::newRow("duplicates") << QList<quint32>{1, 1, 0} << QList<quint32>{0, 1, 1};
}

void TestMenuOrder::arrangesByPosition() {
    QFETCH(QList<quint32>, stored);
    QFETCH(QList<quint32>, arranged);
    QByteArray value = header(238, quint32(stored.size()));
    for (int i = 0; i < stored.size(); ++i)
        value += extendedRecord(QByteArray("e" + QByteArray::number(i)).constData(), stored[i], false, 0);
    QCOMPARE(positions(MenuOrder::Parse(value, OrderLayout::Extended)), arranged);
}

void TestMenuOrder::damagedValuesKeepWhatIsValid() {
    QVERIFY(MenuOrder::Parse(header(20, 0)).isEmpty());
    QVERIFY(MenuOrder::Parse(QByteArray()).isEmpty());
    QVERIFY(MenuOrder::Parse(QByteArray(7, '\xff')).isEmpty());
    const QByteArray two = header(238, 2) + extendedRecord("one.url", 0, false, 0) + extendedRecord("two.url", 1, false, 0);
    // The second record cut short: the first one is still used.
    QCOMPARE(names(MenuOrder::Parse(two.left(two.size() - 5))), QStringList{QStringLiteral("one.url|one.url")});
    // A count larger than the records and a record whose size runs past the end.
    QByteArray lying = header(238, 1000000) + extendedRecord("one.url", 0, false, 0);
    QCOMPARE(MenuOrder::Parse(lying).size(), 1);
    QByteArray tooLong = header(238, 2) + extendedRecord("one.url", 0, false, 0) + extendedRecord("two.url", 1, false, 0);
    const int second = 20 + 4 * 7 + 54;
    tooLong[second] = char(0xF0);
    tooLong[second + 1] = char(0xFF);
    QCOMPARE(MenuOrder::Parse(tooLong).size(), 1);
    // A record of size zero ends the parse instead of being read forever.
    QByteArray zero = header(238, 0xFFFFFFFF) + QByteArray(40, '\0');
    QVERIFY(MenuOrder::Parse(zero).isEmpty());
    // Every prefix of a good value parses without harm.
    for (int cut = 0; cut <= two.size(); ++cut) QVERIFY(MenuOrder::Parse(two.left(cut)).size() <= 2);
}

// Half a million records of four bytes that all claim place 4: arranging them once took time
// growing with the square of their number (hours for this value); now it is one sort.
void TestMenuOrder::aHugeValueOfTinyRecordsIsArrangedInOnePass() {
    QByteArray value = header(238, 0xFFFFFFFF);
    const QByteArray record("\x04\0\0\0", 4);
    const int records = 500000;
    value.reserve(value.size() + records * record.size());
    for (int i = 0; i < records; ++i) value += record;
    const QList<TMenuOrderItem> read = MenuOrder::Parse(value, OrderLayout::Extended);
    QVERIFY(read.size() > records - 10);
    // The one place a record names is taken by the first of them; the others keep their order.
    QCOMPARE(read[4].Position, quint32(4));
    QVERIFY(std::all_of(read.begin(), read.end(), [](const TMenuOrderItem &item) { return item.Position == 4; }));
}

void TestMenuOrder::loadsFromTheHiveAndTheMenuSubKey() {
    QTemporaryDir dir;
    RegistryHive hive(dir.filePath(QStringLiteral("hive.sqlite")));
    const QString key = MenuOrder::FavoritesMenuKey() + QStringLiteral("news\\");
    TMenuOrderLoad load;
    QVERIFY(!load.LoadOrder(hive, key));
    const QByteArray value = header(238, 1) + extendedRecord("x.url", 0, false, 0);
    QVERIFY(hive.writeBinary(key + QStringLiteral("Menu"), QStringLiteral("Order"), value));
    QVERIFY(load.LoadOrder(hive, key));
    QCOMPARE(load.Items().first().PrimaryName, QStringLiteral("x.url"));
    // A value of another type is not used.
    QVERIFY(hive.writeString(key, QStringLiteral("Order"), QStringLiteral("text")));
    QVERIFY(!load.LoadOrder(hive, key));
    QVERIFY(load.Items().isEmpty());
}

void TestMenuOrder::menuLevelRule() {
    const QList<OrderEntry> entries =
        level({QStringLiteral("Docs/"), QStringLiteral("a.url"), QStringLiteral("B.url"), QStringLiteral("c.url")});
    QByteArray value = header(238, 3) + extendedRecord("c.url", 0, false, 0) + extendedRecord("b.url", 1, false, 0) +
                       extendedRecord("gone.url", 2, false, 0);
    // Matched entries first in the stored order (names compared without case), the rest after
    // them in name order.
    QCOMPARE(ApplyOrderToMenuLevel(entries, MenuOrder::Parse(value)), QList<int>({3, 2, 0, 1}));
    QCOMPARE(ApplyOrderToMenuLevel(entries, {}), QList<int>({0, 1, 2, 3}));
}

void TestMenuOrder::treeLevelRule() {
    const QList<OrderEntry> entries =
        level({QStringLiteral("Docs/"), QStringLiteral("a.url"), QStringLiteral("b.url"), QStringLiteral("c.url")});
    // Two records of one name: the first in arranged order wins; unmatched children go last.
    QByteArray value = header(238, 3) + extendedRecord("b.url", 2, false, 0) + extendedRecord("a.url", 0, false, 0) +
                       extendedRecord("b.url", 1, false, 0);
    QCOMPARE(ApplyOrderToTreeLevel(entries, MenuOrder::Parse(value)), QList<int>({1, 2, 0, 3}));
}

void TestMenuOrder::dropRewritesTheOrder() {
    QTemporaryDir dir;
    const QList<OrderEntry> three = level({QStringLiteral("a.url"), QStringLiteral("b.url"), QStringLiteral("c.url")});
    // Two paths dropped before the first node: 0 and 1, then the three nodes 2, 3, 4.
    const QStringList dropped = {dir.filePath(QStringLiteral("x.url")), dir.filePath(QStringLiteral("y.url"))};
    QList<TSaveOrderItem> records = OrderAfterDrop(three, 0, true, dropped);
    QStringList order;
    for (const auto &r : records) order << QStringLiteral("%1:%2").arg(r.LongName).arg(r.Position);
    QCOMPARE(order, QStringList({"x.url:0", "y.url:1", "a.url:2", "b.url:3", "c.url:4"}));
    // A move within the folder: "c" dropped after "a" is written once, at the drop place, and
    // every other entry keeps its relative place.
    records = OrderAfterDrop(three, 0, false, {dir.filePath(QStringLiteral("c.url"))});
    order.clear();
    for (const auto &r : records) order << QStringLiteral("%1:%2").arg(r.LongName).arg(r.Position);
    QCOMPARE(order, QStringList({"a.url:0", "c.url:1", "b.url:2"}));
}

void TestMenuOrder::savesInNameOrderWithPlaces() {
    QTemporaryDir dir;
    RegistryHive hive(dir.filePath(QStringLiteral("hive.sqlite")));
    const QString key = MenuOrder::TreeBaseKey() + QStringLiteral("Favorites\\");
    TMenuOrderWrite write;
    QVERIFY(!write.AddItem(QString(), QStringLiteral("x"), 0, false));
    QCOMPARE(write.RunningTotal(), 20);
    QVERIFY(write.AddItem(QStringLiteral("zeta.url"), QStringLiteral("zeta.url"), 0, false));
    QVERIFY(write.AddItem(QStringLiteral("alpha.url"), QStringLiteral("alpha.url"), 1, false));
    QVERIFY(write.AddItem(QStringLiteral("Mid"), QStringLiteral("Mid"), 2, true));
    QCOMPARE(write.RunningTotal(), 20 + (4 * 8 + 54) + (4 * 9 + 54) + (4 * 3 + 54));
    // Without a compare folder nothing is written.
    QVERIFY(!write.SaveOrder(hive, key));
    QVERIFY(!hive.valueExists(key, QStringLiteral("Order")));
    write.SetCompareFolder(dir.path());
    QVERIFY(write.SaveOrder(hive, key));
    const QByteArray stored = hive.readBinary(key, QStringLiteral("Order")).value();
    // Stored in name order (folders first), each carrying its place; read back arranged.
    QCOMPARE(qFromLittleEndian<quint32>(stored.constData() + 24), quint32(2));
    TMenuOrderLoad load;
    QVERIFY(load.LoadOrder(hive, key));
    QCOMPARE(names(load.Items()), QStringList({"zeta.url|zeta.url", "alpha.url|alpha.url", "Mid|Mid"}));
}

QTEST_GUILESS_MAIN(TestMenuOrder)
#include "tst_menu_order.moc"
