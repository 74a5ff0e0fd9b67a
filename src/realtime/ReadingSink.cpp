#include "realtime/ReadingSink.h"

ReadingSink::ReadingSink(const QString &databasePath, const RelatedInfoRecord &test, QObject *parent)
    : QObject(parent), test_(test),
      writer_(QStringLiteral("Recording %1").arg(test.testId), databasePath, test.testId, test.testName)
{
    connect(writer_.worker(), &RecordingWriter::reported, this,
            [this](int state, qint64 received, qint64 written, int kind, const QString &reason) {
                if (collected_)
                    return;
                received_ = received;
                stored_ = written;
                reasonKind_ = StoreError::Kind(kind);
                reason_ = reason;
                emit reported(state);
            });
    connect(writer_.worker(), &RecordingWriter::finished, this, [this] {
        if (collected_)
            return; // finishNow() took the outcome already
        collect();
        emit finished();
    });
    writer_.post([](RecordingWriter &writer) { writer.begin(); });
}

ReadingSink::~ReadingSink()
{
    // Normally finished by its owner; a sink that goes otherwise still ends its thread before the writer goes.
    if (!collected_)
        finishNow(1);
}

void ReadingSink::hand(const TestPoints &points)
{
    if (points.isEmpty() || finishAsked_)
        return;
    handed_ += points.size();
    writer_.post([points](RecordingWriter &writer) { writer.append(points); });
}

void ReadingSink::finish(int attempts)
{
    if (finishAsked_)
        return;
    finishAsked_ = true;
    writer_.post([attempts](RecordingWriter &writer) { writer.finish(attempts); });
}

const RecordingWriter::Outcome &ReadingSink::finishNow(int attempts)
{
    finish(attempts);
    if (!collected_) {
        // Not an event loop: this thread only waits for the writer's to end.
        writer_.wait();
        collect();
    }
    return outcome_;
}

void ReadingSink::collect()
{
    // The writer's thread has quit (or is quitting): wait for it, then its outcome may be read here.
    writer_.wait();
    outcome_ = writer_.worker()->outcome();
    collected_ = true;
    received_ = handed_;
    stored_ = outcome_.written;
    reasonKind_ = outcome_.reasonKind;
    reason_ = outcome_.reason;
}
