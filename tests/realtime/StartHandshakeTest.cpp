// The wait for the instrument's first bytes after the start byte, as a state machine on a virtual clock.
#include "realtime/StartHandshake.h"

#include "link/SerialLink.h"
#include "tests/realtime/RealTimeFixture.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

struct Ended {
    std::optional<StartHandshake::Result> result; // nullopt: it never ended within a minute
    double after = 0;                             // seconds from start() to the outcome
};

// Starts a handshake on `link` and fires the clock's timers until it has ended. Checks on the way that
// nothing happens inside start(), that the clock is busy with a command exactly while it waits, and that
// the outcome comes once (time goes on for a while after it).
Ended runHandshake(SerialLink &link, VirtualClock &clock)
{
    const double t0 = clock.now();
    std::optional<StartHandshake::Result> outcome;
    int calls = 0;
    StartHandshake handshake(link, clock, [&](StartHandshake::Result r) {
        outcome = r;
        ++calls;
    });
    handshake.start();
    EXPECT_FALSE(outcome.has_value()) << "the outcome never comes inside start()";
    EXPECT_TRUE(handshake.isWaiting());
    EXPECT_TRUE(clock.commandWaiting()) << "other windows' ticks keep out of the wait";
    clock.runUntil([&] { return outcome.has_value(); }, 60);
    const Ended ended{outcome, clock.now() - t0};
    EXPECT_FALSE(handshake.isWaiting());
    EXPECT_FALSE(clock.commandWaiting());
    clock.advance(20);
    EXPECT_EQ(calls, outcome ? 1 : 0);
    return ended;
}

} // namespace

TEST(StartHandshake, OutcomeAndDurationByWhenTheBytesArrive)
{
    struct Case {
        const char *name;
        double bytesAfter; // < 0: never
        int byteCount;
        double closedAfter; // < 0: never; else the device goes away then
        StartHandshake::Result result;
        double minSeconds, maxSeconds; // how long the wait lasted
    };
    using R = StartHandshake::Result;
    const Case cases[] = {
        {"bytes at once: still waits 3 s", 0.0, 30, -1, R::Answered, 3.0, 3.1},
        {"bytes at 2.95 s: answered at 3 whole seconds", 2.95, 30, -1, R::Answered, 3.0, 3.1},
        {"bytes after 5 s", 5.0, 30, -1, R::Answered, 5.0, 5.1},
        {"bytes just before the time-out", 10.9, 30, -1, R::Answered, 10.9, 11.0},
        {"only 4 bytes never answer", 0.0, 4, -1, R::TimedOut, 11.0, 11.1},
        {"no bytes: time-out after about 11 s", -1, 0, -1, R::TimedOut, 11.0, 11.1},
        {"bytes after the time-out are too late", 11.5, 30, -1, R::TimedOut, 11.0, 11.1},
        {"device gone after 1.5 s", -1, 0, 1.5, R::PortFailed, 1.5, 1.6},
        {"device gone before the bytes could count", 0.0, 30, 2.0, R::PortFailed, 2.0, 2.1},
    };
    for (const Case &c : cases) {
        RealTimeFixture fx;
        SerialLink link(fx.context);
        link.initialCommport();
        ASSERT_TRUE(link.open());
        const double t0 = fx.clock.now();
        if (c.bytesAfter >= 0)
            fx.port->feed(QByteArray(c.byteCount, '1'), t0 + c.bytesAfter);
        if (c.closedAfter >= 0)
            fx.clock.startTimer(c.closedAfter, [&fx] { fx.port->close(); });
        const Ended ended = runHandshake(link, fx.clock);
        EXPECT_EQ(ended.result, c.result) << c.name;
        const double took = ended.after;
        EXPECT_GE(took, c.minSeconds) << c.name;
        EXPECT_LE(took, c.maxSeconds) << c.name;
        // The bytes are left for the first tick, and nothing waited inside a call.
        if (c.result == R::Answered) {
            EXPECT_EQ(link.bytesAvailable(), c.byteCount) << c.name;
        }
    }
}

TEST(StartHandshake, PortThatFailsWhileWaiting_EndsTheWaitAtOnce)
{
    RealTimeFixture fx;
    SerialLink link(fx.context);
    ASSERT_TRUE(link.open());
    fx.port->failNow();
    link.readAvailable(); // the failure shows on the next read
    const Ended ended = runHandshake(link, fx.clock);
    EXPECT_EQ(ended.result, StartHandshake::Result::PortFailed);
    EXPECT_LT(ended.after, 0.5);
}

TEST(StartHandshake, CancelledWait_TellsNothingAndLeavesTheClockFree)
{
    RealTimeFixture fx;
    SerialLink link(fx.context);
    ASSERT_TRUE(link.open());
    int calls = 0;
    StartHandshake handshake(link, fx.clock, [&calls](StartHandshake::Result) { ++calls; });
    handshake.start();
    fx.clock.advance(2.0);
    handshake.cancel();
    EXPECT_FALSE(handshake.isWaiting());
    EXPECT_FALSE(fx.clock.commandWaiting());
    fx.clock.advance(20.0);
    EXPECT_EQ(calls, 0);
}
