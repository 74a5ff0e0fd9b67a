#pragma once
// Runs work that can take long on a test of a million points (reading it, sorting a chart, writing a
// report) so that the windows keep answering. The program's implementation (ThreadedWork) runs the work
// on a worker thread and returns at once; the windows go on painting and answering (also to assistive
// technology), and a progress window comes up once the work has taken about half a second. ImmediateWork
// runs it at once on the calling thread (tests, tools, the command line).
//
// The work must not touch anything the user-interface thread owns: no window, no model shown in one, no
// database connection opened there (a connection may only be used by the thread that opened it). It reads
// what it was given (by value, or shared: the caller's locals are gone by the time it runs), builds its
// result, and the `done` handler applies that result on the calling thread.
#include "platform/WorkProgress.h"

#include <QString>
#include <exception>
#include <functional>

class LongWork {
public:
    enum class Stop { NotOffered, Offered };

    struct Outcome {
        bool finished = true;       // ran to its end without a stop request
        std::exception_ptr failure; // what the work threw, if it threw

        // What the work threw, in words ("" when it did not throw).
        QString failureText() const;
    };
    using Work = std::function<void(WorkProgress &)>;
    using Done = std::function<void(const Outcome &)>;

    virtual ~LongWork() = default;

    // Starts the work. label says what is being done ("Reading test ..."). With Stop::Offered the progress
    // window has a Cancel button, which sets WorkProgress::requestStop(); the work should look at
    // stopRequested() now and then and return early. `done` runs on the calling thread once the work has
    // ended (before start() returns, where the work runs on the calling thread). Work started while other
    // work runs waits for it: one at a time, in the order started.
    virtual void start(const QString &label, Stop stop, Work work, Done done) = 0;

    // The given runner, or an ImmediateWork when there is none.
    static LongWork &orImmediate(LongWork *work);
};

class ImmediateWork : public LongWork {
public:
    void start(const QString &label, Stop stop, Work work, Done done) override;
};
