#pragma once
// The wait after the start byte 5: the instrument shows it is streaming by sending its first bytes.
// The wait succeeds once at least 5 bytes are waiting and 3 whole seconds have passed (the instrument needs
// that long before its first reading is meaningful), and times out once 11 whole seconds have passed.
// The bytes are left in the port for the first tick to read.
//
// A state machine on the clock: start() returns at once, the port is looked at on a timer every
// PollSeconds (the first look on the clock's next turn), and `done` hears the outcome once. Time is measured
// on the clock's monotonic seconds, so the wait behaves the same across a minute or midnight boundary.
// While it waits the clock is marked busy with a command (as the exchanges mark it), so the serial ticks of
// other windows keep out of it. Part of AcquisitionRun; the real-time, direct-logging screens use it.
#include "platform/Clock.h"

#include <QtGlobal>
#include <functional>
#include <optional>

class SerialLink;

class StartHandshake {
public:
    enum class Result { Answered, TimedOut, PortFailed };

    static constexpr int MinWholeSeconds = 3;      // success not before this many whole seconds
    static constexpr int TimeoutWholeSeconds = 11; // time-out once this many whole seconds have passed
    static constexpr qint64 BytesNeeded = 5;
    static constexpr double PollSeconds = 0.05;

    // `done` is called from the clock's timer, never from inside start() or cancel(); it may start the wait
    // again or destroy nothing but what it owns (this object must outlive the call).
    StartHandshake(SerialLink &port, Clock &clock, std::function<void(Result)> done);
    StartHandshake(const StartHandshake &) = delete;
    StartHandshake &operator=(const StartHandshake &) = delete;

    // Begins the wait now (again, when one is under way).
    void start();
    // Ends a wait where it is; `done` is not called.
    void cancel();
    bool isWaiting() const { return busy_.has_value(); }

private:
    void look();
    void end(Result result);

    SerialLink &port_;
    Clock &clock_;
    std::function<void(Result)> done_;
    ClockTimer timer_;
    std::optional<Clock::CommandWait> busy_;
    double began_ = 0;
};
