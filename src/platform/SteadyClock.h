#pragma once
// The real clock: monotonic time from QElapsedTimer; its timers are the event loop's.
#include "platform/Clock.h"
#include "platform/EventLoopTimers.h"

#include <QElapsedTimer>

class SteadyClock : public Clock {
public:
    SteadyClock();
    double now() const override;
    QDateTime currentDateTime() const override;
    TimerId startTimer(double seconds, std::function<void()> due) override;
    void stopTimer(TimerId id) override;

private:
    QElapsedTimer timer_;
    EventLoopTimers timers_;
};
