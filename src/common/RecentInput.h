#pragma once

#include <QtGlobal>

#include <chrono>

namespace ondrel {

// What a person last did with the mouse over one page, kept by the input filter and read by
// the pop-up blocker: a new window counts as asked for when the last kind is a button release
// (left or right) or the previous kind is a right-button press. Any later mouse move over the
// page wipes the kinds. Besides the kinds the record keeps the time of the last button or key
// action on the page, which moves do not wipe, so a reader can also ask "acted lately?".
class RecentInput {
public:
    // The kinds, numbered as the mouse messages they stand for.
    enum Kind : int {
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

    // Milliseconds of a monotonic clock, the time base of every record.
    static qint64 Now() {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    // Shifts the kinds (previous := last, last := kind); a mouse move then clears both.
    // A button kind also stamps the action time.
    void Record(Kind kind, qint64 nowMs) {
        m_previous = m_last;
        m_last = kind;
        if (kind == MouseMove) Clear();
        else if (IsButton(kind)) m_actedAt = nowMs;
    }
    // Sets both kinds at once (a program-made click) and stamps the action time.
    void Set(Kind previous, Kind last, qint64 nowMs) {
        m_previous = previous;
        m_last = last;
        m_actedAt = nowMs;
    }
    // A key pressed while the page has the input focus.
    void RecordKey(qint64 nowMs) { m_actedAt = nowMs; }
    // Both kinds to zero (a new page starts so); the action time stays.
    void Clear() {
        m_previous = None;
        m_last = None;
    }

    Kind Previous() const { return m_previous; }
    Kind Last() const { return m_last; }
    // The kinds say a person just clicked: last left-up or right-up, or previous right-down.
    bool ClickRecorded() const { return m_last == LeftUp || m_last == RightUp || m_previous == RightDown; }
    // The time of the last button or key action; -1 when there was none.
    qint64 LastActionAt() const { return m_actedAt; }
    // Whether a button or key action happened in the last windowMs milliseconds before nowMs.
    bool ActedWithin(qint64 nowMs, qint64 windowMs) const {
        return m_actedAt >= 0 && nowMs >= m_actedAt && nowMs - m_actedAt <= windowMs;
    }

    // Set while the program itself makes the page open a link in a new window; the pop-up
    // blocker lets such a window through.
    bool CommandOpen() const { return m_commandOpen; }
    void SetCommandOpen(bool on) { m_commandOpen = on; }

    static bool IsButton(Kind kind) {
        return kind != None && kind != HitTest && kind != MouseMove && kind != Wheel;
    }

private:
    Kind m_previous = None;
    Kind m_last = None;
    qint64 m_actedAt = -1;
    bool m_commandOpen = false;
};

// Sets a record's command-open flag for its lifetime, so the flag is cleared on every way out.
class CommandOpenScope {
public:
    explicit CommandOpenScope(RecentInput &record) : m_record(record) { m_record.SetCommandOpen(true); }
    ~CommandOpenScope() { m_record.SetCommandOpen(false); }
    CommandOpenScope(const CommandOpenScope &) = delete;
    CommandOpenScope &operator=(const CommandOpenScope &) = delete;

private:
    RecentInput &m_record;
};

}  // namespace ondrel
