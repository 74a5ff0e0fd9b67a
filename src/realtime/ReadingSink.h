#pragma once
// Where the real-time tick hands the readings of one test: a RecordingWriter on a thread of its own (a
// WorkerThread), fed by queued calls, so that handing over never waits for the database. Lives on the windows' thread and keeps
// what the writer last reported (readings stored, why others wait); everything handed over and not yet
// stored is waiting, whether the database refused it or the writer has not got to it yet.
//
// finish() asks for the end of the run's tries and answers with finished(); finishNow() does the same and
// waits for the writer's thread to end (the program is ending: no event loop will deliver the answer).
#include "platform/WorkerThread.h"
#include "realtime/RecordingWriter.h"
#include "store/TestLibrary.h"

#include <QObject>

class ReadingSink : public QObject {
    Q_OBJECT
public:
    // `test`: the test's stored row (id and name), kept for a recovery file.
    ReadingSink(const QString &databasePath, const RelatedInfoRecord &test, QObject *parent = nullptr);
    ~ReadingSink() override;

    const RelatedInfoRecord &test() const { return test_; }

    // The readings follow those handed over before.
    void hand(const TestPoints &points);
    // The end of the run's tries, on the writer's thread; finished() when they are over.
    void finish(int attempts);
    // As finish(), waiting for the writer's thread to end; returns the outcome.
    const RecordingWriter::Outcome &finishNow(int attempts);
    bool isFinished() const { return collected_; }
    // What was left after the end of the run's tries (once finished).
    const RecordingWriter::Outcome &outcome() const { return outcome_; }

    qint64 handed() const { return handed_; }
    qint64 stored() const { return stored_; }
    qsizetype waiting() const { return qsizetype(handed_ - stored_); }
    // Readings handed over that the writer has not answered for yet (it is busy with the database).
    qsizetype inTransit() const { return qsizetype(handed_ - received_); }
    StoreError::Kind reasonKind() const { return reasonKind_; }
    QString reason() const { return reason_; }

    // The writer, for work that must run on its thread (QMetaObject::invokeMethod on it).
    RecordingWriter *writer() const { return writer_.worker(); }

signals:
    // The writer tried the database: `state` is a TestResultWriter::State.
    void reported(int state);
    void finished();

private:
    void collect();

    RelatedInfoRecord test_;
    WorkerThread<RecordingWriter> writer_;
    bool finishAsked_ = false;
    bool collected_ = false;
    qint64 handed_ = 0;
    qint64 received_ = 0;
    qint64 stored_ = 0;
    StoreError::Kind reasonKind_ = StoreError::Kind::None;
    QString reason_;
    RecordingWriter::Outcome outcome_;
};
