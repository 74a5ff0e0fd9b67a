/*
 * Stores a test's readings on a thread of its own, through a TestResultWriter that begin()
 * creates. append() adds readings and reports at once, and a retry timer flushes again every
 * RetryMs, reporting only when something changed. finish() stops that timer and runs a bounded
 * series of final attempts. It then keeps the outcome, ends the writer, quits the thread and emits
 * finished.
 */
#include "realtime/RecordingWriter.h"

#include <QThread>
#include <QTimer>

RecordingWriter::RecordingWriter(QString databasePath, qint64 testId, QString testName)
    : path_(std::move(databasePath)), testId_(testId), testName_(std::move(testName))
{}

RecordingWriter::~RecordingWriter() = default;

void RecordingWriter::begin()
{
    // Created here rather than in the constructor, so the writer belongs to the thread that runs
    // begin(), which is also where it is reset.
    writer_ = std::make_unique<TestResultWriter>(path_, testId_, testName_);
    retry_ = new QTimer(this);
    retry_->setInterval(RetryMs);
    connect(retry_, &QTimer::timeout, this, [this] { flush(false); });
    const TestResultWriter::State state = writer_->begin();
    lastState_ = int(state);
    lastWritten_ = writer_->written();
    lastReason_ = writer_->reason();
    emit reported(int(state), received_, writer_->written(), int(writer_->reasonKind()), writer_->reason());
    retry_->start();
}

void RecordingWriter::append(const TestPoints &points)
{
    if (!writer_)
        return;
    received_ += points.size();
    writer_->append(points);
    flush(true);
}

void RecordingWriter::flush(bool always)
{
    // A test deleted meanwhile keeps every later reading waiting too, for the owner to keep elsewhere.
    const TestResultWriter::State state = writer_->flush();
    // Timer flushes compare against the last report, so an unchanged wait emits nothing.
    const bool changed =
        int(state) != lastState_ || writer_->written() != lastWritten_ || writer_->reason() != lastReason_;
    lastState_ = int(state);
    lastWritten_ = writer_->written();
    lastReason_ = writer_->reason();
    if (always || changed)
        emit reported(int(state), received_, writer_->written(), int(writer_->reasonKind()), writer_->reason());
}

void RecordingWriter::finish(int attempts)
{
    // A second finish while tries are pending, or one before begin(), does nothing.
    if (!writer_ || attemptsLeft_ > 0)
        return;
    if (retry_)
        retry_->stop();
    attemptsLeft_ = std::max(attempts, 1);
    finalAttempt();
}

void RecordingWriter::finalAttempt()
{
    const TestResultWriter::State state = writer_->finalAttempt();
    // With attempts 3, a writer still Waiting is tried three times, RetryMs apart, before ending.
    if (state == TestResultWriter::State::Waiting && --attemptsLeft_ > 0) {
        // The pause between tries is this thread's; the windows and the serial line go on meanwhile.
        QTimer::singleShot(RetryMs, this, &RecordingWriter::finalAttempt);
        return;
    }
    attemptsLeft_ = 0;
    writer_->end();
    outcome_ = Outcome{state, writer_->written(), writer_->waitingPoints(), writer_->reasonKind(), writer_->reason()};
    // The connection is closed on the thread that made it.
    writer_.reset();
    thread()->quit();
    emit finished();
}
