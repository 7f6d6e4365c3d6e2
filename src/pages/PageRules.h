#pragma once

#include "common/BrowserEnums.h"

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
// The caption of a reopen menu entry: "n.   title" (title cut to 40 bytes, ampersands doubled).
QString ReopenEntryCaption(int number, const QString &title, const QString &url);
// The caption of a back or forward menu entry.
QString TravelEntryCaption(const QString &title);
// The reopen button's hint for the action caption and the newest record (title empty: none).
QString ReopenButtonHint(const QString &actionCaption, bool haveRecord, const QString &title, const QString &url);
// Whether a text is "about:blank" in any letter case.
bool IsAboutBlank(const QString &text);

}  // namespace ondrel
