/*
 * Declares two option enumerations, a small bit-set template over them, and the functions that
 * turn a set into the engine's flag number and back. Each enumerator's position is both its bit in
 * the set and its index into the flag mapping.
 */
#pragma once

#include <QtGlobal>

#include <initializer_list>

// The download-control and host-flag option sets: each member maps to one engine flag value.
namespace ondrel {

// The order of these members is the index into the download flag table, so inserting or reordering
// one changes which engine flag it sends.
enum TDLCTOption {
    DL_DLIMAGES,
    DL_VIDEOS,
    DL_BGSOUNDS,
    DL_NO_SCRIPTS,
    DL_NO_JAVA,
    DL_NO_RUNACTIVEXCTLS,
    DL_NO_DLACTIVEXCTLS,
    DL_DOWNLOADONLY,
    DL_NO_FRAMEDOWNLOAD,
    DL_RESYNCHRONIZE,
    DL_PRAGMA_NO_CACHE,
    DL_NO_BEHAVIORS,
    DL_NO_METACHARSET,
    DL_URL_ENCODING_DISABLE_UTF8,
    DL_URL_ENCODING_ENABLE_UTF8,
    DL_NOFRAMES,
    DL_FORCEOFFLINE,
    DL_NO_CLIENTPULL,
    DL_SILENT,
    DL_OFFLINEIFNOTCONNECTED,
    DL_OFFLINE,
    DL_MemberCount
};

// HostFlagValue derives each value from this position, so a member that is added or moved shifts
// the flags of every member after it.
enum TDocHostUIFlagOption {
    ui_DIALOG,
    ui_DISABLE_HELP_MENU,
    ui_NO3DBORDER,
    ui_SCROLL_NO,
    ui_DISABLE_SCRIPT_INACTIVE,
    ui_OPENNEWWIN,
    ui_DISABLE_OFFSCREEN,
    ui_FLAT_SCROLLBAR,
    ui_DIV_BLOCKDEFAULT,
    ui_ACTIVATE_CLIENTHIT_ONLY,
    ui_OVERRIDEBEHAVIORFACTORY,
    ui_CODEPAGELINKEDFONTS,
    ui_URL_ENCODING_DISABLE_UTF8,
    ui_URL_ENCODING_ENABLE_UTF8,
    ui_ENABLE_FORMS_AUTOCOMPLETE,
    ui_ENABLE_INPLACE_NAVIGATION,
    ui_IME_ENABLE_RECONVERSION,
    ui_THEME,
    ui_NOTHEME,
    ui_NOPICS,
    ui_NO3DOUTERBORDER,
    ui_DISABLE_EDIT_NS_FIXUP,
    ui_LOCAL_MACHINE_ACCESS_CHECK,
    ui_DISABLE_UNTRUSTEDPROTOCOL,
    ui_HOST_NAVIGATES,
    ui_ENABLE_REDIRECT_NOTIFICATION,
    ui_USE_WINDOWLESS_SELECTCONTROL,
    ui_USE_WINDOWED_SELECTCONTROL,
    ui_ENABLE_ACTIVEX_INACTIVATE_MODE,
    ui_DPI_AWARE,
    ui_MemberCount
};

// A set of members of an option enumeration (bit i stands for member i).
template <typename Member>
class OptionSet {
public:
    constexpr OptionSet() = default;
    constexpr OptionSet(std::initializer_list<Member> members) {
        for (Member m : members) m_bits |= bit(m);
    }
    // Takes the bits as given, with no check that they name existing members.
    static constexpr OptionSet fromBits(quint64 bits) {
        OptionSet s;
        s.m_bits = bits;
        return s;
    }
    constexpr bool contains(Member m) const { return m_bits & bit(m); }
    constexpr void insert(Member m) { m_bits |= bit(m); }
    constexpr void remove(Member m) { m_bits &= ~bit(m); }
    constexpr quint64 bits() const { return m_bits; }
    constexpr bool operator==(const OptionSet &) const = default;

private:
    // Member i is bit i of a 64-bit word, so both enumerations (21 and 30 members) fit.
    static constexpr quint64 bit(Member m) { return quint64(1) << int(m); }
    quint64 m_bits = 0;
};

using TDLCTOptions = OptionSet<TDLCTOption>;
using TDocHostUIFlagOptions = OptionSet<TDocHostUIFlagOption>;

quint32 DownloadFlagValue(TDLCTOption member);
quint32 HostFlagValue(TDocHostUIFlagOption member);

// The engine flags of a set (the members' values combined).
quint32 DownloadControlFlags(TDLCTOptions options);
quint32 HostFlags(TDocHostUIFlagOptions options);

// Every member whose flag bits are all present in the number.
TDLCTOptions DownloadOptionsFromFlags(quint32 flags);

// Bits 0 to 2, which DownloadControlFlags turns into 0x10 | 0x20 | 0x40 = 0x70.
inline const TDLCTOptions kDefaultDownloadOptions{DL_DLIMAGES, DL_VIDEOS, DL_BGSOUNDS};

}  // namespace ondrel
