#pragma once
// The recording's database side, on a thread of its own (ReadingSink starts it and talks to it only by
// queued calls and signals). It owns the TestResultWriter of one test, which makes its connection on this
// thread and uses it only here: a database that is busy, full, lost or stalled delays this thread, never
// the serial line.
//
// Readings come in batches, in the order the tick took them, and are written at once; while the database
// refuses them they wait, and a timer tries again (and renews the claim) every RetryMs. finish() makes the
// end of the run's tries, RetryMs apart on this thread, gives up the claim, ends the thread and keeps the
// outcome for the owner to read once the thread has ended.
#include "realtime/TestResultWriter.h"
#include "store/TestPoint.h"

#include <QObject>
#include <memory>

class QTimer;

class RecordingWriter : public QObject {
    Q_OBJECT
public:
    static constexpr int RetryMs = 1000;

    struct Outcome {
        TestResultWriter::State state = TestResultWriter::State::Written;
        qint64 written = 0;
        TestPoints left; // not stored, in order
        StoreError::Kind reasonKind = StoreError::Kind::None;
        QString reason;
    };

    RecordingWriter(QString databasePath, qint64 testId, QString testName);
    ~RecordingWriter() override;

    // On the writer's thread, each by a queued call.
    void begin();
    void append(const TestPoints &points);
    void finish(int attempts);

    // The test's writer, on this object's thread only (nullptr before begin() and after finish()).
    const TestResultWriter *writer() const { return writer_.get(); }
    // Valid once finished() was emitted and the thread has ended.
    const Outcome &outcome() const { return outcome_; }

signals:
    // After each try: the TestResultWriter::State, readings received so far, readings written so far and
    // why the last try failed (kind, text). Sent after every batch, and by the retries when it changed.
    void reported(int state, qint64 received, qint64 written, int reasonKind, const QString &reason);
    // The end of the run's tries are over (outcome() holds what is left); the thread is ending.
    void finished();

private:
    void flush(bool always);
    void finalAttempt();

    QString path_;
    qint64 testId_;
    QString testName_;
    std::unique_ptr<TestResultWriter> writer_;
    QTimer *retry_ = nullptr;
    qint64 received_ = 0;
    int attemptsLeft_ = 0;
    int lastState_ = -1;
    qint64 lastWritten_ = -1;
    QString lastReason_;
    Outcome outcome_;
};
