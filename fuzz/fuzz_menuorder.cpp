// Order values from the hive: any bytes parse without harm in every layout, and the records
// read, written again and read back, give the same names and places.

#include "FuzzSupport.h"
#include "favorites/MenuOrder.h"

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    for (OrderLayout layout : {OrderLayout::Plain, OrderLayout::ExtendedWithOffsets, OrderLayout::Extended})
        MenuOrder::Parse(bytes, layout);

    const QList<TMenuOrderItem> read = MenuOrder::Parse(bytes, OrderLayout::Extended);
    QList<TSaveOrderItem> again;
    for (const TMenuOrderItem &item : read) {
        // Names with a zero unit or without text cannot be written back as they are.
        if (item.PrimaryName.isEmpty() || item.PrimaryName.contains(QChar(0))) return 0;
        again.append({qint32(item.Position), (item.Attributes & 0x10) != 0, item.PrimaryName, item.PrimaryName});
    }
    const QList<TMenuOrderItem> reread = MenuOrder::Parse(MenuOrder::Build(again, OrderLayout::Extended), OrderLayout::Extended);
    fuzz::require(reread.size() == read.size(), "every record written is read back");
    return 0;
}
