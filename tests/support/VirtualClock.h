#pragma once
// Test clock: time moves only when a test advances it. Advancing fires the clock's
// timers in time order, each at its own time (a state machine's 0.1 s pacing runs at exactly 0.1 s
// steps); listeners run whenever time moves (a fake instrument uses them to answer "after 0.2 s").
#include "platform/Clock.h"

#include <QList>
#include <functional>

class VirtualClock : public Clock {
public:
    double now() const override { return now_; }
    QDateTime currentDateTime() const override { return start_.addMSecs(qint64(now_ * 1000.0)); }
    TimerId startTimer(double seconds, std::function<void()> due) override;
    void stopTimer(TimerId id) override;

    // Moves time on by `seconds`, firing every timer that falls due on the way (also those that the
    // fired ones start, when they fall due before the end).
    void advance(double seconds);
    // Advances from timer to timer until done() holds; false when no timer is left to fire first, or
    // `limit` seconds of clock time have passed.
    bool runUntil(const std::function<bool()> &done, double limit = 3600);
    int pendingTimers() const { return int(pending_.size()); }

    void setStartDateTime(const QDateTime &dt) { start_ = dt; }
    void onAdvance(std::function<void(double now)> listener) { listeners_.append(std::move(listener)); }

    // Every timer the code under test started: (start time, seconds); the pauses of a state machine.
    struct Started {
        double at;
        double seconds;
    };
    QList<Started> timersStarted;

private:
    void moveTo(double t);

    struct Pending {
        TimerId id;
        double due;
        std::function<void()> fire;
    };
    double now_ = 1000.0;
    QDateTime start_ = QDateTime(QDate(2026, 1, 15), QTime(9, 0, 0));
    QList<std::function<void(double)>> listeners_;
    QList<Pending> pending_; // in order of starting; fired by due time, ties in that order
    TimerId nextId_ = 0;
};
