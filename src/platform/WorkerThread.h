#pragma once
// A worker object on a thread of its own, and that thread. The owner hands it work by queued calls, which
// run on the worker's thread in the order they were posted; posting never waits for the worker, so a
// worker stuck on a disk or a database delays only its own thread. The worker hears back through its
// signals (queued to the owner's thread) and ends its thread itself when its last work is done
// (thread()->quit()); the owner then reads what it left, after wait().
//
// Owns the thread and the worker. Going away, it ends the thread between two calls and waits for it: an
// owner finishes the worker's work before that.
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <utility>

template <class Worker> class WorkerThread {
public:
    template <class... Args>
    explicit WorkerThread(const QString &name, Args &&...args) : worker_(new Worker(std::forward<Args>(args)...))
    {
        thread_.setObjectName(name);
        worker_->moveToThread(&thread_);
        thread_.start();
    }

    ~WorkerThread()
    {
        thread_.quit();
        thread_.wait();
        // Its thread has ended: nothing runs on the worker any more, so it may go from here.
        delete worker_;
    }

    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // For connecting to its signals; its members are called through post() only.
    Worker *worker() const { return worker_; }

    // `call(Worker &)` runs on the worker's thread after everything posted before.
    template <class Call> void post(Call call)
    {
        Worker *worker = worker_;
        QMetaObject::invokeMethod(
            worker, [worker, call = std::move(call)]() mutable { call(*worker); }, Qt::QueuedConnection);
    }

    // Blocks until the worker has ended its thread. Not an event loop: only this thread waits, and nothing
    // queued to it is delivered meanwhile (the program is ending, or the worker has said it is done).
    void wait() { thread_.wait(); }
    bool hasEnded() const { return thread_.isFinished(); }

private:
    QThread thread_;
    Worker *worker_;
};
