#include "link/LinkExchange.h"

#include "common/AppContext.h"

LinkExchange::LinkExchange(AppContext &context, QObject *parent)
    : QObject(parent), context_(context), link_(context), timer_(*context.clock, [this] {
          if (!begun_) {
              begun_ = true;
              begin();
          } else {
              timeout();
          }
      })
{
    link_.setBytesArrivedHandler([this] {
        if (running_ && begun_)
            bytesArrived();
    });
}

LinkExchange::~LinkExchange()
{
    // No news of bytes may reach an exchange on its way out.
    link_.setBytesArrivedHandler({});
}

void LinkExchange::start()
{
    if (running_)
        return;
    running_ = true;
    begun_ = false;
    busy_.emplace(*context_.clock);
    timer_.start(0);
}

void LinkExchange::finish(bool ok, const std::function<void()> &tell)
{
    timer_.stop();
    link_.close();
    running_ = false;
    busy_.reset();
    if (tell)
        tell();
    emit finished(ok);
}

void LinkExchange::fail(LinkCommand command)
{
    finish(false, [this, command] { link_.reportFailure(command); });
}
