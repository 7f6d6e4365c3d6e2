#pragma once

// Numbers that travel between libraries, named once. Their values are the stored or
// historical ones, so they convert to and from the settings as they are.
namespace ondrel {

// How a page close was asked for.
enum class CloseMode {
    Plain = 0,              // close without the locked-page question
    CountBlockedPopup = 1,  // likewise, and count one blocked pop-up (a script closed its window)
    AskIfLocked = 2,        // ask for a locked page when the settings say so
};

// The placement of a page's child window.
enum class PlacementState {
    Normal = 0,
    Minimized = 1,
    Maximized = 2,
    LeftHalf = 3,
    RightHalf = 4,
    TopHalf = 5,
    BottomHalf = 6,
};

// What the program opens at start when the command line names nothing ("StartUpMode").
enum class StartUpMode { BlankPage = 1, StartPage = 2, StartUpGroup = 3, LastVisited = 4 };

// Where the engine wants a new window to go.
enum class NewWindowDestination { Tab = 0, BackgroundTab = 1, Window = 2, Dialog = 3 };

// Bits of the "Pop-up_Blocker" value that suppress pop-ups while a page closes.
namespace PopupBlockerBits {
constexpr int BlockAll = 1;
constexpr int BlockOnClose = 8;
}  // namespace PopupBlockerBits

// Bits of the "OpenNewTab" value.
namespace OpenNewTabBits {
constexpr int AddressBarInNewPage = 16;
constexpr int MiddleClickLinks = 0x20;  // a middle click on a link opens it in a new page
}  // namespace OpenNewTabBits

}  // namespace ondrel
