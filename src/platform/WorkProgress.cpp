/*
 * Derives the window's fraction and count text from the atomic counters. The count format and
 * count share a mutex so that a reader sees them change together.
 */
#include "platform/WorkProgress.h"

#include <algorithm>

int WorkProgress::perMille() const
{
    const qint64 t = total();
    if (t <= 0)
        return -1;
    // 250 done of 1000 gives 250; more done than the total is capped at 1000.
    return int(std::clamp<qint64>(done() * 1000 / t, 0, 1000));
}

void WorkProgress::setCountText(const QString &format, qint64 count)
{
    const std::lock_guard lock(textMutex_);
    countFormat_ = format;
    count_ = count;
}

QString WorkProgress::countText() const
{
    const std::lock_guard lock(textMutex_);
    if (countFormat_.isEmpty())
        return {};
    return countFormat_.arg(std::clamp<qint64>(done(), 0, count_)).arg(count_);
}
