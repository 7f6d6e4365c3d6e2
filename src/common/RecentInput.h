#pragma once

#include <chrono>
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
    LeftDoubleClick = 0x203,
    RightDown = 0x204,
    RightUp = 0x205,
    RightDoubleClick = 0x206,
    MiddleDown = 0x207,
    MiddleUp = 0x208,
    MiddleDoubleClick = 0x209,
    Wheel = 0x20A,
};

// The last two kinds of pointer input over a page. The input filter writes it, the pop-up
// blocker reads it: a new window counts as asked for by the user when the last kind is a
// left or right button release, or the one before it a right button press. A mouse move
// wipes the kinds. The record also keeps when a button or a key was last used on the page,
// which moves do not wipe, for a reader that asks "did the person act lately?".
struct RecentInput {
    InputKind previous = InputKind::None;
    InputKind last = InputKind::None;
    std::int64_t actedAt = -1;  // milliseconds of now(); -1: never

    // Milliseconds of a monotonic clock, the time base of actedAt.
    static std::int64_t now() {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    // Shifts the record by one input; a mouse move then wipes the kinds, so only a click that
    // is not followed by pointer movement counts.
    void record(InputKind kind, std::int64_t nowMs = now()) {
        previous = last;
        last = kind;
        if (kind == InputKind::MouseMove) clear();
        else if (isButton(kind)) actedAt = nowMs;
    }
    // Both kinds at once, for a click the program makes on the person's behalf.
    void set(InputKind previousKind, InputKind lastKind, std::int64_t nowMs = now()) {
        previous = previousKind;
        last = lastKind;
        actedAt = nowMs;
    }
    // A key pressed while the page has the input focus.
    void recordKey(std::int64_t nowMs = now()) { actedAt = nowMs; }
    void clear() { previous = last = InputKind::None; }

    bool userAsked() const { return last == InputKind::LeftUp || last == InputKind::RightUp || previous == InputKind::RightDown; }
    // Whether a button or key was used in the windowMs milliseconds up to nowMs.
    bool actedWithin(std::int64_t nowMs, std::int64_t windowMs) const {
        return actedAt >= 0 && nowMs >= actedAt && nowMs - actedAt <= windowMs;
    }

    static bool isButton(InputKind kind) {
        return kind != InputKind::None && kind != InputKind::HitTest && kind != InputKind::MouseMove && kind != InputKind::Wheel;
    }
    bool operator==(const RecentInput &) const = default;
};

}  // namespace ondrel
