/*
 * Simulates time for tests: timers wait in a pending list until advance() or runUntil() moves the
 * clock past their due times. Each firing first moves time to that timer's due time, and moveTo()
 * then tells every listener, so listeners see the time at each firing.
 */
#include "tests/support/VirtualClock.h"

#include <algorithm>

Clock::TimerId VirtualClock::startTimer(double seconds, std::function<void()> due)
{
    timersStarted.append({now_, seconds});
    // Ids start at 1. A negative delay is due at once, but timersStarted keeps the requested
    // seconds.
    pending_.append({++nextId_, now_ + std::max(0.0, seconds), std::move(due)});
    return nextId_;
}

void VirtualClock::stopTimer(TimerId id)
{
    pending_.removeIf([id](const Pending &p) { return p.id == id; });
}

void VirtualClock::moveTo(double t)
{
    now_ = std::max(now_, t);
    for (const auto &l : listeners_)
        l(now_);
}

void VirtualClock::advance(double seconds)
{
    const double end = now_ + std::max(0.0, seconds);
    bool moved = false;
    for (;;) {
        const auto next = std::min_element(pending_.cbegin(), pending_.cend(),
                                           [](const Pending &a, const Pending &b) { return a.due < b.due; });
        if (next == pending_.cend() || next->due > end)
            break;
        // Copied before erasing, since erase invalidates the iterator and the fired callback may
        // start further timers.
        const Pending fired = *next;
        pending_.erase(next);
        // A timer already due fires without moving time, so listeners are not called again for it.
        if (fired.due > now_) {
            moveTo(fired.due);
            moved = true;
        }
        fired.fire();
    }
    // Listeners hear of every advance, once at each time it reached.
    if (!moved || end > now_)
        moveTo(end);
}

bool VirtualClock::runUntil(const std::function<bool()> &done, double limit)
{
    const double end = now_ + limit;
    while (!done()) {
        if (pending_.isEmpty() || now_ >= end)
            return false;
        const auto next = std::min_element(pending_.cbegin(), pending_.cend(),
                                           [](const Pending &a, const Pending &b) { return a.due < b.due; });
        // Never steps past the limit, so the next loop pass returns false once it is reached.
        advance(std::min(next->due, end) - now_);
    }
    return true;
}
