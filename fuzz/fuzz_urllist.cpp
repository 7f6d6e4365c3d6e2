// URL list files: read from bytes and from a file, edited one address at a time; written lines
// read back as the same lines.

#include "FuzzSupport.h"
#include "common/UrlListFile.h"

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const UrlListFile::Lines list = UrlListFile::Parse(bytes);
    // Whatever line ends the bytes use, no parsed line may keep a CR or an LF.
    for (const QString &line : list.lines)
        fuzz::require(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')), "a line holds no line end");
    for (const QString &address : UrlListFile::AddressesToOpen(list.lines))
        fuzz::require(!address.isEmpty() && address.trimmed() == address, "an address to open is trimmed and not empty");

    // Lists read as Latin-1, and lists whose first line begins with U+FEFF, are left out of the
    // round-trip check.
    const bool leadingMark = !list.lines.isEmpty() && list.lines.first().startsWith(QChar(0xFEFF));
    if (!list.latin1 && !leadingMark)
        fuzz::require(UrlListFile::Parse(UrlListFile::Format(list.lines)).lines == list.lines,
                      "written lines read back as the same lines");

    const QString path = fuzz::scratchFile(QStringLiteral("list.txt"), bytes);
    const QString address = list.lines.isEmpty() ? QStringLiteral("http://example.com/") : list.lines.last();
    UrlListFile::AddAddress(path, address);
    const auto added = UrlListFile::Read(path);
    // The add is checked by exact text, while the removal below is checked ignoring letter case,
    // so no form of the address in another case may remain.
    fuzz::require(added && added->lines.contains(address), "an added address is in the list");
    UrlListFile::RemoveAddress(path, address);
    const auto removed = UrlListFile::Read(path);
    fuzz::require(removed && !removed->lines.contains(address, Qt::CaseInsensitive), "a removed address is gone");
    return 0;
}
