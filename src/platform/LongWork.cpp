#include "platform/LongWork.h"

LongWork &LongWork::orImmediate(LongWork *work)
{
    static ImmediateWork immediate;
    return work ? *work : immediate;
}

QString LongWork::Outcome::failureText() const
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("an unknown error");
    }
}

void ImmediateWork::start(const QString &, Stop, Work work, Done done)
{
    WorkProgress progress;
    Outcome outcome;
    try {
        work(progress);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    outcome.finished = !progress.stopRequested();
    if (done)
        done(outcome);
}
