#pragma once
// Direct logging's data file, on a thread of its own (DirectLogSession starts it in a WorkerThread and
// talks to it only by queued calls and signals). It owns the DirectLogDataFile of one run, so a file on a
// slow, full or unanswering disk or network share delays this thread, never the serial line.
//
// Lines come in the order the tick recorded them and are written at once; while the file refuses them
// they wait, in order, and a timer tries again every RetryMs. finish() makes the end of the run's tries,
// RetryMs apart on this thread, saves what is still left in a recovery file beside the data file, ends
// the thread and keeps the outcome for the owner to read once the thread has ended.
#include "directlog/DirectLogDataFile.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

class QTimer;

class DirectLogWriter : public QObject {
    Q_OBJECT
public:
    static constexpr int RetryMs = 1000;

    struct Outcome {
        qsizetype left = 0;   // lines the data file never took
        QString reason;       // why its last try failed
        QString recoveryFile; // where they were saved ("" when nowhere)
        QString saveError;    // why no folder took them
    };

    explicit DirectLogWriter(QString path);

    // On the writer's thread, each by a queued call.
    void start();
    void append(const QStringList &lines);
    // `when` names the recovery file: the time the run ended.
    void finish(int attempts, const QDateTime &when);

    // Valid once finished() was emitted and the thread has ended.
    const Outcome &outcome() const { return outcome_; }

signals:
    // After each try: lines received so far, lines written so far, and why the try failed ("" when it did
    // not). Sent after every start and batch, and by the retries when something changed.
    void reported(qint64 received, qint64 written, const QString &reason);
    // The end of the run's tries are over (outcome() holds what was left); the thread is ending.
    void finished();

private:
    void flush(bool always);
    void finalAttempt();
    void report(bool ok, bool always);

    DirectLogDataFile file_;
    QTimer *retry_ = nullptr;
    qint64 received_ = 0;
    qint64 lastWritten_ = -1;
    QString reason_;
    QString lastReason_;
    bool finishing_ = false;
    int attemptsLeft_ = 0;
    QDateTime endedAt_;
    Outcome outcome_;
};
