#pragma once
// Time as the program sees it. Every wait for the instrument and every "now" of a tick goes through a
// Clock, so tests run a 98-step download or an 11-second handshake on a virtual clock in microseconds.
//
// An exchange with the instrument never waits inside a call: it arms a timer on the clock and goes on when
// the timer fires (ClockTimer below), so the windows keep answering while the line is paced. Tests fire
// a virtual clock's timers in time order as they advance it.
//
// Commands that still wait inside a call do it through Delay and DelayWithEvents below, never through
// wait() directly. Those two, and a running exchange (CommandWait), mark the clock as busy with a command
// (commandWaiting()), and the handlers that read or write the serial line on a timer (the real-time,
// direct-logging and calibration ticks) leave their turn while it is, so none of them runs inside another
// command's exchange with the instrument. A tick left out loses nothing: what the instrument sent waits in
// the port for the next one.
#include <QDateTime>
#include <QtGlobal>

#include <functional>
#include <utility>

class Clock {
public:
    virtual ~Clock() = default;

    // Monotonic seconds from an arbitrary origin; never jumps back (no trouble at midnight).
    virtual double now() const = 0;

    // Wall-clock date and time, for the timestamps the user sees and stores.
    virtual QDateTime currentDateTime() const = 0;

    // Blocks for the given seconds. With userInput false the windows repaint and nothing else runs: no
    // timer, no queued call, no click or key until the wait ends. With userInput true every pending event is
    // processed on each turn (the window stays fully usable, its timers run).
    virtual void wait(double seconds, bool userInput) = 0;

    // One-shot timers: `due` runs once, `seconds` of this clock's time from now, from the event loop (never
    // inside startTimer itself). Ids are never 0. Stopping a timer that fired or was stopped is harmless.
    using TimerId = quint64;
    virtual TimerId startTimer(double seconds, std::function<void()> due) = 0;
    virtual void stopTimer(TimerId id) = 0;

    // True while a command is inside Delay or DelayWithEvents on this clock, or an exchange runs.
    bool commandWaiting() const { return commandWaits_ > 0; }

    // Marks a command's wait (or a running exchange) for as long as it lives.
    class CommandWait {
    public:
        explicit CommandWait(Clock &clock) : clock_(clock) { ++clock_.commandWaits_; }
        ~CommandWait() { --clock_.commandWaits_; }
        CommandWait(const CommandWait &) = delete;
        CommandWait &operator=(const CommandWait &) = delete;

    private:
        Clock &clock_;
    };

private:
    int commandWaits_ = 0;
};

// A timer a state machine owns: start() arms it (again), the handler runs when it fires, and destroying the
// owner cancels it, so a timer never fires into an object that is gone.
class ClockTimer {
public:
    ClockTimer(Clock &clock, std::function<void()> handler) : clock_(clock), handler_(std::move(handler)) {}
    ~ClockTimer() { stop(); }
    ClockTimer(const ClockTimer &) = delete;
    ClockTimer &operator=(const ClockTimer &) = delete;

    void start(double seconds)
    {
        stop();
        id_ = clock_.startTimer(seconds, [this] {
            id_ = 0;
            handler_();
        });
    }
    void stop()
    {
        if (id_ != 0)
            clock_.stopTimer(std::exchange(id_, 0));
    }
    bool isActive() const { return id_ != 0; }

private:
    Clock &clock_;
    std::function<void()> handler_;
    Clock::TimerId id_ = 0;
};

// The program's two wait procedures.
// Delay: the window keeps painting but nothing else runs until it returns.
inline void Delay(Clock &clock, double seconds)
{
    const Clock::CommandWait busy(clock);
    clock.wait(seconds, false);
}
// DelayWithEvents: every event is processed while waiting, so the caller's own window can be used (and its
// handler re-entered); the serial ticks of other windows still wait for the command to finish.
inline void DelayWithEvents(Clock &clock, double seconds)
{
    const Clock::CommandWait busy(clock);
    clock.wait(seconds, true);
}
