#pragma once
// What the ending test and its driver program agree on: the run the driver starts and the lines it prints.
#include <QString>

namespace EndingRun {

// The simulated instrument sends this many readings, one a simulated second at ten simulated seconds a
// real one, then falls silent with the run still going (the program sees a run in progress, nothing more
// arrives, and every reading it was sent can be counted).
constexpr int kReadings = 100;
constexpr double kRate = 10.0;

// One step, longer than the test lasts, storing every reading.
inline QString sequenceName()
{
    return QStringLiteral("Ending test sequence");
}
inline QString testName()
{
    return QStringLiteral("Mud ending test");
}

// Driver output, one line each: "running" once the run has started, then "recorded <n> waiting <m>"
// whenever either changes; "failed: <why>" when the run could not be started.
inline QString runningLine()
{
    return QStringLiteral("running");
}

} // namespace EndingRun
