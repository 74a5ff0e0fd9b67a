#include "realtime/StartHandshake.h"

#include "link/SerialLink.h"

#include <cmath>

StartHandshake::StartHandshake(SerialLink &port, Clock &clock, std::function<void(Result)> done)
    : port_(port), clock_(clock), done_(std::move(done)), timer_(clock, [this] { look(); })
{}

void StartHandshake::start()
{
    began_ = clock_.now();
    busy_.emplace(clock_);
    timer_.start(0);
}

void StartHandshake::cancel()
{
    timer_.stop();
    busy_.reset();
}

void StartHandshake::look()
{
    // A poll already due when the wait was cancelled.
    if (!busy_)
        return;
    const double wholeSeconds = std::floor(clock_.now() - began_);
    if (wholeSeconds >= TimeoutWholeSeconds)
        return end(Result::TimedOut);
    if (wholeSeconds >= MinWholeSeconds && port_.bytesAvailable() >= BytesNeeded)
        return end(Result::Answered);
    if (port_.hasFailed() || !port_.isOpen())
        return end(Result::PortFailed);
    timer_.start(PollSeconds);
}

void StartHandshake::end(Result result)
{
    busy_.reset();
    done_(result);
}
