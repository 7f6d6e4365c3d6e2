#pragma once

#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace ondrel::test {

// For checks that something does not happen: the condition is checked while the event loop runs
// for the time late reports need to arrive, and must hold at every check, so a state that flips
// and flips back is caught too.
inline bool holdsFor(const std::function<bool()> &condition, int ms = 500) {
    // qWaitFor runs the event loop and checks between its slices; it ends early only when the
    // condition broke.
    return !QTest::qWaitFor([&] { return !condition(); }, ms) && condition();
}

// For reports that come in bursts: waits until the count has stood still for quietMs, so that
// late reports have arrived; false when it still changed at timeoutMs.
inline bool settles(const std::function<qsizetype()> &count, int quietMs, int timeoutMs = 10000) {
    return QTest::qWaitFor(
        [&] {
            const qsizetype now = count();
            return holdsFor([&] { return count() == now; }, quietMs);
        },
        timeoutMs);
}

// Starts an asynchronous request and waits for the answer it hands to its callback; nothing when
// no answer came in time. The answer may still come later: it then goes nowhere.
template <typename Answer, typename Start>
std::optional<Answer> waitForAnswer(Start start, int timeoutMs = 20000) {
    auto answer = std::make_shared<std::optional<Answer>>();
    start([answer](Answer value) { *answer = std::move(value); });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, timeoutMs)) return std::nullopt;
    return *answer;
}

}  // namespace ondrel::test
