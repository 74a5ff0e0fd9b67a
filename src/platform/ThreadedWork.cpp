/*
 * Runs one job at a time on a thread of its own and queues later jobs in the order start()
 * received them. launch() makes a job running_, starts its thread and arranges the progress
 * window: it takes over a window still lingering, shows one at once, or shows one after the show
 * delay. The thread's finished signal is queued to this object's thread and reaches finished().
 * finished() joins the thread, hands the outcome to the job's done handler and then launches the
 * next waiting job unless the handler has already started one. A 100 ms poll refreshes the window
 * and reports changes of the count text, and the linger timer closes a window that no job took
 * over.
 */
#include "platform/ThreadedWork.h"

#include "platform/WorkProgressWindow.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

// A Job is owned by running_ or by waiting_ and its address stays fixed, so the worker lambda and
// the progress window can hold pointers to it and to its progress.
struct ThreadedWork::Job {
    QString label;
    Stop stop = Stop::NotOffered;
    Work work;
    Done done;
    WorkProgress progress;
    // Set on the worker thread from whatever the work threw, and read in finished() only after the
    // thread has been joined.
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread;
};

ThreadedWork::ThreadedWork(QObject *parent) : QObject(parent)
{
    linger_ = new QTimer(this);
    linger_->setSingleShot(true);
    connect(linger_, &QTimer::timeout, this, &ThreadedWork::closeWindow);
    showTimer_ = new QTimer(this);
    showTimer_->setSingleShot(true);
    connect(showTimer_, &QTimer::timeout, this, &ThreadedWork::showWindow);
    poll_ = new QTimer(this);
    poll_->setInterval(100);
    // progressCounted is emitted only when the text differs from the last one sent, so a count
    // that stays the same sends no signal every 100 ms.
    connect(poll_, &QTimer::timeout, this, [this] {
        if (window_)
            window_->updateProgress();
        if (running_) {
            const QString counted = running_->progress.countText();
            if (counted != shownCount_) {
                shownCount_ = counted;
                emit progressCounted(counted);
            }
        }
    });
}

ThreadedWork::~ThreadedWork()
{
    // Waiting jobs are dropped without starting, and their done handlers never run. The running
    // job is asked to stop and its thread is joined before the job it reads is destroyed.
    waiting_.clear();
    if (running_ && running_->thread) {
        running_->progress.requestStop();
        running_->thread->wait();
    }
    delete window_;
}

void ThreadedWork::closeWindow()
{
    if (window_) {
        window_->close();
        window_->deleteLater();
    }
    window_ = nullptr;
}

void ThreadedWork::start(const QString &label, Stop stop, Work work, Done done)
{
    auto job = std::make_unique<Job>();
    job->label = label;
    job->stop = stop;
    job->work = std::move(work);
    job->done = std::move(done);
    // While a job runs, a new one waits behind it, and busyChanged(true) is sent only when nothing
    // was running.
    if (running_) {
        waiting_.push_back(std::move(job));
        return;
    }
    emit busyChanged(true);
    launch(std::move(job));
}

void ThreadedWork::launch(std::unique_ptr<Job> job)
{
    running_ = std::move(job);
    Job *j = running_.get();
    // Catching everything keeps an exception from leaving the thread; finished() passes it on to
    // the done handler as outcome.failure.
    j->thread.reset(QThread::create([j] {
        try {
            j->work(j->progress);
        } catch (...) {
            j->failure = std::current_exception();
        }
    }));
    j->thread->setObjectName(QStringLiteral("k7100-work"));
    // Delivered on this object's (the windows') thread once the work has returned.
    connect(j->thread.get(), &QThread::finished, this, &ThreadedWork::finished, Qt::QueuedConnection);
    j->thread->start();
    poll_->start(); // the count is read from the start, the window only after showDelay()

    if (window_) {
        // The window of the part before is still up: this part takes it over.
        linger_->stop();
        window_->follow(j->label, j->stop == Stop::Offered, &j->progress);
        poll_->start();
        emit progressShown(j->label);
    } else if (showDelayMs_ <= 0) {
        showWindow();
    } else {
        showTimer_->start(showDelayMs_);
    }
}

void ThreadedWork::showWindow()
{
    if (!running_)
        return;
    window_ = new WorkProgressWindow(QApplication::activeWindow());
    window_->follow(running_->label, running_->stop == Stop::Offered, &running_->progress);
    window_->show();
    poll_->start();
    emit progressShown(running_->label);
}

void ThreadedWork::finished()
{
    if (!running_)
        return;
    // running_ is emptied before done runs, so a start() from the handler launches its job at once
    // instead of queueing it, and the checks below then see that job.
    std::unique_ptr<Job> job = std::move(running_);
    // The signal arrived queued, so the thread has ended or is about to end; waiting here makes
    // sure it has ended before the job and its QThread are destroyed at the end of this scope.
    job->thread->wait();
    showTimer_->stop();
    poll_->stop();
    if (!shownCount_.isEmpty()) {
        shownCount_.clear();
        emit progressCounted(QString());
    }
    if (window_) {
        // The window no longer follows this work's progress, which ends here.
        window_->follow(job->label, false, nullptr);
        // The window stays up for the linger time so that a part started from done or from the
        // queue can take it over; otherwise closeWindow() closes it.
        linger_->start(lingerMs_);
    }
    Outcome outcome;
    // Work that returns after a stop request counts as not finished, even if it did all of its
    // items.
    outcome.finished = !job->progress.stopRequested();
    outcome.failure = job->failure;
    // The handler may start the next part (it then takes the window over) before anything that waits.
    if (job->done)
        job->done(outcome);
    // If done has already started a job, the waiting jobs stay queued behind it.
    if (!running_ && !waiting_.empty()) {
        std::unique_ptr<Job> next = std::move(waiting_.front());
        waiting_.pop_front();
        launch(std::move(next));
    }
    if (!running_) {
        emit busyChanged(false);
        emit idle();
    }
}
