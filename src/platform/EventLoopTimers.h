#pragma once
// Clock timers on Qt's event loop, for the clocks whose time is real (the program's SteadyClock, and
// test clocks that run faster than real time). Each timer is a precise single-shot QTimer owned here, so
// pacing of a tenth of a second stays a tenth of a second; the ones still pending go with this object.
#include "platform/Clock.h"

#include <QObject>

#include <functional>
#include <map>

class QTimer;

class EventLoopTimers {
public:
    // realSecondsPerClockSecond: 1 for a real clock, 1/rate for a clock running `rate` times faster.
    explicit EventLoopTimers(double realSecondsPerClockSecond = 1.0);
    ~EventLoopTimers();
    EventLoopTimers(const EventLoopTimers &) = delete;
    EventLoopTimers &operator=(const EventLoopTimers &) = delete;

    Clock::TimerId start(double seconds, std::function<void()> due);
    void stop(Clock::TimerId id);

private:
    double scale_;
    QObject owner_;
    std::map<Clock::TimerId, QTimer *> pending_;
    Clock::TimerId next_ = 0;
};
