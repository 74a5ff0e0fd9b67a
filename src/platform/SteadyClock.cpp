/*
 * Gives monotonic seconds since construction from a QElapsedTimer started in the constructor, the
 * wall-clock time from Qt, and hands its timers to EventLoopTimers.
 */
#include "platform/SteadyClock.h"

SteadyClock::SteadyClock()
{
    timer_.start();
}

double SteadyClock::now() const
{
    // Nanoseconds become seconds: 1,500,000,000 ns elapsed gives 1.5.
    return static_cast<double>(timer_.nsecsElapsed()) / 1e9;
}

QDateTime SteadyClock::currentDateTime() const
{
    return QDateTime::currentDateTime();
}

Clock::TimerId SteadyClock::startTimer(double seconds, std::function<void()> due)
{
    return timers_.start(seconds, std::move(due));
}

void SteadyClock::stopTimer(TimerId id)
{
    timers_.stop(id);
}
