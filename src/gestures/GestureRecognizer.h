#pragma once

#include <QPoint>
#include <QString>

namespace ondrel {

// Reduces a drag with the right button held to a short path of direction letters ("U", "D",
// "L", "R"). Strokes are measured from a reference point; a move of less than 15 pixels on
// both axes is no stroke, a stroke adds the letter of its longer axis (none when both are
// equal) unless it repeats the path's last letter, and the path holds at most 10 letters.
// Coordinates are screen pixels, y growing downwards; times are a wrapping 32-bit millisecond tick.
class GestureRecognizer {
public:
    static constexpr int kDeadZone = 15;
    static constexpr int kMaxLetters = 10;

    // What a mouse move did.
    enum class Move {
        Ignored,   // the path is full: no stroke, no trail, no time
        DeadZone,  // too short to be a stroke
        Stroke,    // a stroke: the reference point moved (a letter may have been added)
    };

    // What the release of the button asks for.
    enum class Release {
        PassOn,     // nothing was drawn: the release goes on (the page's menu opens)
        Abandoned,  // held still too long after the last stroke: swallow it, run nothing
        Run,        // look the path up
    };

    // The button went down at this point: a new gesture starts.
    void Press(QPoint point);
    // The pointer moved with the button held.
    Move MoveTo(QPoint point, quint32 tick);
    // The button came up; timeOutMs is taken as unsigned, as the tick difference is.
    Release Finish(quint32 tick, int timeOutMs) const;

    // Set at the first move after a press; Started() tells the caller the drag began now.
    bool Started() const { return m_started; }
    // Marks the first move as seen; true only for the first call after a press.
    bool Start();

    QString Path() const { return m_path; }
    QPoint ReferencePoint() const { return m_reference; }
    // The point where the button went down.
    QPoint StartPoint() const { return m_start; }
    quint32 LastStrokeTick() const { return m_lastStroke; }

    // The letter of a stroke, or a null character when both axes are equal.
    static QChar Quantise(int dx, int dy);

private:
    QPoint m_reference;
    QPoint m_start;
    QString m_path;
    quint32 m_lastStroke = 0;
    bool m_started = false;
};

}  // namespace ondrel
