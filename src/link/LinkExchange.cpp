/*
 * Runs the lifecycle every instrument exchange shares. start() arms a zero-delay timer; its first
 * firing calls begin() and each later firing calls timeout(). finish(), fail() and cancel() stop
 * the timer, release the clock's busy mark and close the port according to who owns it.
 */
#include "link/LinkExchange.h"

#include "common/AppContext.h"

LinkExchange::LinkExchange(AppContext &context, QObject *parent)
    : QObject(parent), context_(context), ownLink_(std::make_unique<SerialLink>(context)), link_(*ownLink_),
      timer_(*context.clock, [this] { onTimer(); })
{
    // Bytes reach bytesArrived only after begin() has run and while the exchange runs. Only an
    // exchange with a port of its own installs this handler.
    link_.setBytesArrivedHandler([this] {
        if (running_ && begun_)
            bytesArrived();
    });
}

LinkExchange::LinkExchange(AppContext &context, SerialLink &link, QObject *parent)
    : QObject(parent), context_(context), link_(link), timer_(*context.clock, [this] { onTimer(); })
{}

LinkExchange::~LinkExchange()
{
    // No news of bytes may reach an exchange on its way out.
    if (ownLink_)
        link_.setBytesArrivedHandler({});
}

void LinkExchange::onTimer()
{
    // A timer already due when the exchange was cancelled.
    if (!running_)
        return;
    if (!begun_) {
        begun_ = true;
        begin();
    } else {
        timeout();
    }
}

void LinkExchange::start()
{
    if (running_)
        return;
    running_ = true;
    begun_ = false;
    // The clock stays marked busy until busy_ is reset on finish or cancel.
    busy_.emplace(*context_.clock);
    timer_.start(0);
}

void LinkExchange::cancel()
{
    timer_.stop();
    if (ownLink_)
        link_.close();
    running_ = false;
    busy_.reset();
}

void LinkExchange::finish(bool ok, const std::function<void()> &tell)
{
    timer_.stop();
    // A borrowed port is left open on success for its owner to read on; a failure closes it either
    // way.
    if (ownLink_ || !ok)
        link_.close();
    running_ = false;
    busy_.reset();
    // The user is told before finished() goes out, so the caller reacts after the message.
    if (tell)
        tell();
    emit finished(ok);
}

void LinkExchange::fail(LinkCommand command)
{
    finish(false, [this, command] { link_.reportFailure(command); });
}
