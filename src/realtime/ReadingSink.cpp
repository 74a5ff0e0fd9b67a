#include "realtime/ReadingSink.h"

#include <QThread>

ReadingSink::ReadingSink(const QString &databasePath, const RelatedInfoRecord &test, QObject *parent)
    : QObject(parent), test_(test)
{
    thread_ = new QThread(this);
    thread_->setObjectName(QStringLiteral("Recording %1").arg(test.testId));
    writer_ = new RecordingWriter(databasePath, test.testId, test.testName);
    writer_->moveToThread(thread_);
    connect(writer_, &RecordingWriter::reported, this,
            [this](int state, qint64 received, qint64 written, int kind, const QString &reason) {
                if (collected_)
                    return;
                received_ = received;
                stored_ = written;
                reasonKind_ = StoreError::Kind(kind);
                reason_ = reason;
                emit reported(state);
            });
    connect(writer_, &RecordingWriter::finished, this, [this] {
        if (collected_)
            return; // finishNow() took the outcome already
        collect();
        emit finished();
    });
    thread_->start();
    QMetaObject::invokeMethod(writer_, &RecordingWriter::begin, Qt::QueuedConnection);
}

ReadingSink::~ReadingSink()
{
    // Normally finished by its owner; a sink that goes otherwise still ends its thread before the writer goes.
    if (!collected_)
        finishNow(1);
    delete writer_;
}

void ReadingSink::hand(const TestPoints &points)
{
    if (points.isEmpty() || finishAsked_)
        return;
    handed_ += points.size();
    RecordingWriter *writer = writer_;
    QMetaObject::invokeMethod(
        writer, [writer, points] { writer->append(points); }, Qt::QueuedConnection);
}

void ReadingSink::finish(int attempts)
{
    if (finishAsked_)
        return;
    finishAsked_ = true;
    RecordingWriter *writer = writer_;
    QMetaObject::invokeMethod(
        writer, [writer, attempts] { writer->finish(attempts); }, Qt::QueuedConnection);
}

const RecordingWriter::Outcome &ReadingSink::finishNow(int attempts)
{
    finish(attempts);
    if (!collected_) {
        // Not an event loop: this thread only waits for the writer's to end.
        thread_->wait();
        collect();
    }
    return outcome_;
}

void ReadingSink::collect()
{
    // The writer's thread has quit (or is quitting): wait for it, then its outcome may be read here.
    thread_->wait();
    outcome_ = writer_->outcome();
    collected_ = true;
    received_ = handed_;
    stored_ = outcome_.written;
    reasonKind_ = outcome_.reasonKind;
    reason_ = outcome_.reason;
}
