#pragma once
// Time as the program sees it. Every wait for the instrument and every "now" of a tick goes through a
// Clock, so tests run a 98-step download or an 11-second handshake on a virtual clock in microseconds.
//
// Nothing waits inside a call: an exchange with the instrument arms a timer on the clock and goes on when
// the timer fires (ClockTimer below), so the windows keep answering while the line is paced. Tests fire
// a virtual clock's timers in time order as they advance it.
//
// A running exchange or handshake marks the clock as busy with a command (CommandWait, commandWaiting()),
// and the handlers that read or write the serial line on a timer (the real-time, direct-logging and
// calibration ticks) leave their turn while it is, so none of them runs inside another command's exchange
// with the instrument. A tick left out loses nothing: what the instrument sent waits in the port for the
// next one.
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

    // One-shot timers: `due` runs once, `seconds` of this clock's time from now, from the event loop (never
    // inside startTimer itself). Ids are never 0. Stopping a timer that fired or was stopped is harmless.
    using TimerId = quint64;
    virtual TimerId startTimer(double seconds, std::function<void()> due) = 0;
    virtual void stopTimer(TimerId id) = 0;

    // True while an exchange with the instrument (or a start handshake) runs on this clock.
    bool commandWaiting() const { return commandWaits_ > 0; }

    // Marks a running exchange for as long as it lives.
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
