#pragma once

#include <QDeadlineTimer>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace ondrel::test {

// Waits until the condition holds, running the event loop between checks; false when it still
// does not hold at the timeout. QTest::qWaitFor sleeps 10 ms between rounds of events instead, which
// starves the engine's tasks on this thread: a page load then takes seconds instead of a tenth.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000) {
    if (condition()) return true;
    const QDeadlineTimer deadline(timeoutMs);
    do {
        QTest::qWait(5);
        if (condition()) return true;
    } while (!deadline.hasExpired());
    return condition();
}

// For checks that something does not happen: the condition is checked while the event loop runs
// for the time late reports need to arrive, and must hold at every check, so a state that flips
// and flips back is caught too.
inline bool holdsFor(const std::function<bool()> &condition, int ms = 500) {
    // Ends early only when the condition broke.
    return !waitUntil([&] { return !condition(); }, ms) && condition();
}

// For reports that come in bursts: waits until the count has stood still for quietMs, so that
// late reports have arrived; false when it still changed at timeoutMs.
inline bool settles(const std::function<qsizetype()> &count, int quietMs, int timeoutMs = 10000) {
    return waitUntil(
        [&] {
            const qsizetype now = count();
            return holdsFor([&] { return count() == now; }, quietMs);
        },
        timeoutMs);
}

// Repeats the action until its effect shows, giving each try up to retryMs: for input that can be
// lost, such as clicks a fresh page drops until it has painted. False when the effect still does
// not show at timeoutMs.
inline bool retryUntil(const std::function<void()> &action, const std::function<bool()> &effect, int retryMs,
                       int timeoutMs = 20000) {
    return waitUntil(
        [&] {
            action();
            return waitUntil(effect, retryMs);
        },
        timeoutMs);
}

// Starts an asynchronous request and waits for the answer it hands to its callback; nothing when
// no answer came in time. The answer may still come later: it then goes nowhere.
template <typename Answer, typename Start>
std::optional<Answer> waitForAnswer(Start start, int timeoutMs = 20000) {
    auto answer = std::make_shared<std::optional<Answer>>();
    start([answer](Answer value) { *answer = std::move(value); });
    if (!waitUntil([&] { return answer->has_value(); }, timeoutMs)) return std::nullopt;
    return *answer;
}

}  // namespace ondrel::test
