// The real clock's timers: they fire from the event loop, never inside startTimer, not before their time,
// and a stopped one never fires.
#include "platform/SteadyClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

TEST(SteadyClock, TimersFireFromTheEventLoopInTimeAndAStoppedOneNever)
{
    SteadyClock clock;
    const double t0 = clock.now();
    double firedAt = -1;
    bool stoppedFired = false;
    clock.startTimer(0.03, [&] { firedAt = clock.now(); });
    const Clock::TimerId stopped = clock.startTimer(0.01, [&] { stoppedFired = true; });
    EXPECT_NE(stopped, Clock::TimerId(0));
    clock.stopTimer(stopped);
    EXPECT_LT(firedAt, 0) << "a timer never fires inside startTimer";

    QElapsedTimer real;
    real.start();
    while ((firedAt < 0 || real.elapsed() < 60) && real.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(firedAt - t0, 0.03);
    EXPECT_FALSE(stoppedFired);
    clock.stopTimer(stopped); // stopping again is harmless
}
