#pragma once

#include <QTest>

#include <functional>

namespace ondrel::test {

// For checks that something does not happen: the condition is checked while the event loop runs
// for the time late reports need to arrive, and must hold at every check, so a state that flips
// and flips back is caught too.
inline bool holdsFor(const std::function<bool()> &condition, int ms = 500) {
    // qWaitFor runs the event loop and checks between its slices; it ends early only when the
    // condition broke.
    return !QTest::qWaitFor([&] { return !condition(); }, ms) && condition();
}

}  // namespace ondrel::test
