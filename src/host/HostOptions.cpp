/*
 * Converts between the option sets and the engine's numeric flags: download-control members take
 * their values from a table indexed by member, host-flag members compute theirs from their index,
 * and the set-to-flags functions OR together the values of the members present.
 */
#include "HostOptions.h"

namespace ondrel {

namespace {

constexpr quint32 kDownloadFlagValues[DL_MemberCount] = {
    0x10,   0x20,    0x40,    0x80,    0x100,   0x200,      0x400,      0x800,      0x1000,     0x2000,     0x4000,
    0x8000, 0x10000, 0x20000, 0x40000, 0x80000, 0x10000000, 0x20000000, 0x40000000, 0x80000000, 0x80000000,
};

}  // namespace

quint32 DownloadFlagValue(TDLCTOption member) { return kDownloadFlagValues[member]; }

// Example: ui_ENABLE_FORMS_AUTOCOMPLETE (index 14) gives 0x4000, ui_ENABLE_INPLACE_NAVIGATION (15)
// gives 0x10000, and ui_DPI_AWARE (29) gives 0x10000 << 14 = 0x40000000.
quint32 HostFlagValue(TDocHostUIFlagOption member) {
    // The first fifteen are 0x1 .. 0x4000; 0x8000 is skipped; the rest run from 0x10000.
    const int i = int(member);
    return i < 15 ? quint32(1) << i : quint32(0x10000) << (i - 15);
}

quint32 DownloadControlFlags(TDLCTOptions options) {
    quint32 flags = 0;
    for (int i = 0; i < DL_MemberCount; ++i)
        if (options.contains(TDLCTOption(i))) flags |= kDownloadFlagValues[i];
    return flags;
}

quint32 HostFlags(TDocHostUIFlagOptions options) {
    quint32 flags = 0;
    for (int i = 0; i < ui_MemberCount; ++i)
        if (options.contains(TDocHostUIFlagOption(i))) flags |= HostFlagValue(TDocHostUIFlagOption(i));
    return flags;
}

// Bits that belong to no member, such as 0x1 to 0x8, are ignored.
TDLCTOptions DownloadOptionsFromFlags(quint32 flags) {
    TDLCTOptions options;
    for (int i = 0; i < DL_MemberCount; ++i)
        if ((flags & kDownloadFlagValues[i]) == kDownloadFlagValues[i]) options.insert(TDLCTOption(i));
    return options;
}

}  // namespace ondrel
