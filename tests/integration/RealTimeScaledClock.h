#pragma once
// A clock for runs against the simulator at an accelerated rate: its seconds pass `rate` times faster than
// real ones, and a test lets its time pass (pass()) processing events, so the pty host keeps the simulated
// instrument going. With
// the simulator at the same rate, the program's 3-second handshake and the instrument's one reading a
// second keep their proportions while the test takes a fraction of the time. Its timers are the event
// loop's, scaled the same way.
#include "platform/Clock.h"
#include "platform/EventLoopTimers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

class RealTimeScaledClock : public Clock {
public:
    explicit RealTimeScaledClock(double rate) : rate_(rate), start_(QDateTime::currentDateTime()), timers_(1.0 / rate)
    {
        timer_.start();
    }

    double now() const override { return double(timer_.nsecsElapsed()) / 1e9 * rate_; }
    QDateTime currentDateTime() const override { return start_.addMSecs(qint64(now() * 1000.0)); }
    // Lets `seconds` of this clock's time pass while the event loop runs (the test's own pause).
    void pass(double seconds)
    {
        const double target = now() + seconds;
        while (now() < target) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::usleep(500);
        }
    }

    TimerId startTimer(double seconds, std::function<void()> due) override
    {
        return timers_.start(seconds, std::move(due));
    }
    void stopTimer(TimerId id) override { timers_.stop(id); }

private:
    double rate_;
    QDateTime start_;
    QElapsedTimer timer_;
    EventLoopTimers timers_;
};
