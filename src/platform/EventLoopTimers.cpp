#include "platform/EventLoopTimers.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

EventLoopTimers::EventLoopTimers(double realSecondsPerClockSecond) : scale_(realSecondsPerClockSecond) {}

EventLoopTimers::~EventLoopTimers()
{
    for (auto &[id, timer] : pending_)
        delete timer;
}

Clock::TimerId EventLoopTimers::start(double seconds, std::function<void()> due)
{
    const Clock::TimerId id = ++next_;
    auto *timer = new QTimer(&owner_);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, &owner_, [this, id, timer, due = std::move(due)] {
        // The handler may start the next timer or destroy the clock's user: forget this one first, and
        // let Qt delete it once its signal has returned.
        pending_.erase(id);
        timer->deleteLater();
        due();
    });
    pending_[id] = timer;
    timer->start(int(std::lround(std::max(0.0, seconds) * scale_ * 1000.0)));
    return id;
}

void EventLoopTimers::stop(Clock::TimerId id)
{
    const auto found = pending_.find(id);
    if (found == pending_.end())
        return;
    found->second->stop();
    found->second->deleteLater();
    pending_.erase(found);
}
