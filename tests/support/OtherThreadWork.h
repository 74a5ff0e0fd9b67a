#pragma once
// Long work for tests of logic: runs the work on a thread of its own and waits for it, so a test sees
// what the work does away from the thread that owns the database connection (no event loop, no window).
#include "platform/LongWork.h"

#include <QStringList>
#include <exception>
#include <thread>

class OtherThreadWork : public LongWork {
public:
    QStringList labels; // every work run, in order

    void start(const QString &label, Stop, Work work, Done done) override
    {
        labels << label;
        WorkProgress progress;
        Outcome outcome;
        std::thread thread([&] {
            try {
                work(progress);
            } catch (...) {
                outcome.failure = std::current_exception();
            }
        });
        thread.join();
        outcome.finished = !progress.stopRequested();
        if (done)
            done(outcome);
    }
};
