#pragma once

namespace ondrel::PlatformFeatures {

// Whether the page engine offers per-process "feature control" switches and its own shared
// list of sites allowed to open pop-ups. Qt WebEngine has neither: pop-up decisions are the
// program's own, and the allowed sites live in the program's "PopupAllow" list.
inline constexpr bool kFeatureControlAvailable = false;

}  // namespace ondrel::PlatformFeatures
