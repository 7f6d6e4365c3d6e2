#pragma once

#include <cstdint>

namespace ondrel {

// The kinds of pointer input a page's recent-input record keeps, numbered as the system's
// mouse messages are, so that stored records and the rules read the same everywhere.
enum class InputKind : std::int32_t {
    None = 0,
    HitTest = 0x84,
    MouseMove = 0x200,
    LeftDown = 0x201,
    LeftUp = 0x202,
    RightDown = 0x204,
    RightUp = 0x205,
    MiddleDown = 0x207,
    MiddleUp = 0x208,
    Wheel = 0x20A,
};

// The last two kinds of pointer input over a page. The input filter writes it, the pop-up
// blocker reads it: a new window counts as asked for by the user when the last kind is a
// left or right button release, or the one before it a right button press.
struct RecentInput {
    InputKind previous = InputKind::None;
    InputKind last = InputKind::None;

    // Shifts the record by one input; a mouse move wipes it, so only a click that is not
    // followed by pointer movement counts.
    void record(InputKind kind) {
        previous = last;
        last = kind;
        if (kind == InputKind::MouseMove) clear();
    }
    void clear() { previous = last = InputKind::None; }
    bool userAsked() const {
        return last == InputKind::LeftUp || last == InputKind::RightUp || previous == InputKind::RightDown;
    }
    bool operator==(const RecentInput &) const = default;
};

}  // namespace ondrel
