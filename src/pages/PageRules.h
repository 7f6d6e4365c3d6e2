#pragma once

#include "common/BrowserEnums.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

// The small rules of the page model, kept apart so they can be checked without windows.
namespace ondrel {

// Tab state images: 0 idle or blank, 1..5 loading, 6 complete, 7 locked.
constexpr int kImageIdle = 0;
constexpr int kImageComplete = 6;
constexpr int kImageLocked = 7;

// Where a new tab goes: count is the tab count with the new (last) tab included.
int NewTabIndex(bool createBeside, int count, int activeIndex, int requestedPosition);
// The index of the tab that becomes active when the active tab at index closes (before removal).
int TabActivatedAfterClose(bool activePrevious, int index, int count);
// The state image for a load percentage; -1 leaves the image as it is.
int ProgressImage(int percent);
// The tab text for a title: cut to TabsMaxWidth bytes with "...", ampersands doubled.
QString TabTextForTitle(const QString &title, int maxWidth);
// Cuts a text to whole characters reaching at least limitBytes bytes and appends "..." when it is longer.
QString CutToBytes(const QString &text, int limitBytes);
// The placement state a new child window takes from the active one.
PlacementState MirroredPlacementState(PlacementState activeState);
// Whether the state is one of the four halves of the client area.
bool IsHalfPlacement(PlacementState state);
// The half a half window snaps to after it was moved by its caption to bounds (in client coordinates).
PlacementState SnappedPlacementState(PlacementState state, const QRect &bounds);
// The halves for the arrangement side by side (vertical) or one above the other: the window
// of the tab at index takes the first half for an even index and the second for an odd one,
// flipped when the active window is already in the half the rule would not give it.
PlacementState ArrangedHalf(bool vertical, int index, int activeIndex, PlacementState activeState);
// A colour reference 0x00BBGGRR as a colour.
QColor ColorFromRef(int ref);
// The colour with each of red, green and blue replaced by 255 minus itself.
QColor InverseColor(const QColor &color);
// The tab mark colours offered after "Cancel", in menu order, as colour references.
const QList<int> &TabMarkColors();
// The caption of a reopen menu entry: "n.   title" (title cut to 40 bytes, ampersands doubled).
QString ReopenEntryCaption(int number, const QString &title, const QString &url);
// The caption of a back or forward menu entry.
QString TravelEntryCaption(const QString &title);
// The reopen button's hint for the action caption and the newest record (title empty: none).
QString ReopenButtonHint(const QString &actionCaption, bool haveRecord, const QString &title, const QString &url);
// Whether a text is "about:blank" in any letter case.
bool IsAboutBlank(const QString &text);

}  // namespace ondrel
