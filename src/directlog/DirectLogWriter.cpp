#include "directlog/DirectLogWriter.h"

#include <QThread>
#include <QTimer>

DirectLogWriter::DirectLogWriter(QString path) : file_(std::move(path)) {}

void DirectLogWriter::start()
{
    // Made here so that it ticks on this thread.
    retry_ = new QTimer(this);
    retry_->setInterval(RetryMs);
    connect(retry_, &QTimer::timeout, this, [this] { flush(false); });
    const bool ok = file_.start(&reason_);
    report(ok, true);
    retry_->start();
}

void DirectLogWriter::append(const QStringList &lines)
{
    if (!retry_ || finishing_)
        return;
    received_ += lines.size();
    report(file_.record(lines, &reason_), true);
}

void DirectLogWriter::flush(bool always)
{
    const bool ok = file_.flush(&reason_);
    report(ok, always);
}

void DirectLogWriter::report(bool ok, bool always)
{
    const qint64 written = received_ - file_.waitingLines();
    const QString reason = ok ? QString() : reason_;
    const bool changed = written != lastWritten_ || reason != lastReason_;
    lastWritten_ = written;
    lastReason_ = reason;
    if (always || changed)
        emit reported(received_, written, reason);
}

void DirectLogWriter::finish(int attempts, const QDateTime &when)
{
    if (!retry_ || finishing_)
        return;
    finishing_ = true;
    retry_->stop();
    endedAt_ = when;
    attemptsLeft_ = std::max(attempts, 1);
    finalAttempt();
}

void DirectLogWriter::finalAttempt()
{
    // A header alone (a file never started, nothing recorded) is not worth a recovery file.
    const bool ok = file_.waitingLines() == 0 || file_.flush(&reason_);
    if (!ok && --attemptsLeft_ > 0) {
        // The pause between tries is this thread's; the windows and the serial line go on meanwhile.
        QTimer::singleShot(RetryMs, this, &DirectLogWriter::finalAttempt);
        return;
    }
    attemptsLeft_ = 0;
    outcome_ = Outcome{file_.waitingLines(), ok ? QString() : reason_, {}, {}};
    if (!ok)
        outcome_.recoveryFile = file_.saveWaiting(endedAt_, &outcome_.saveError);
    thread()->quit();
    emit finished();
}
