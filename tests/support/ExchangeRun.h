#pragma once
// Runs an instrument exchange to its end on the virtual clock: starts it (harmless when it runs already),
// then fires the clock's timers in time order until finished() came. The outcome is finished()'s ok, or
// nullopt when the exchange stalled (no timer left) or did not end within `limit` seconds of clock time.
#include "link/LinkExchange.h"
#include "tests/support/VirtualClock.h"

#include <optional>

inline std::optional<bool> runExchange(LinkExchange &exchange, VirtualClock &clock, double limit = 3600)
{
    std::optional<bool> outcome;
    const QMetaObject::Connection heard =
        QObject::connect(&exchange, &LinkExchange::finished, [&outcome](bool ok) { outcome = ok; });
    exchange.start();
    clock.runUntil([&outcome] { return outcome.has_value(); }, limit);
    QObject::disconnect(heard);
    return outcome;
}
