#pragma once
// Everything the real-time screen does, without its widgets: loading the running sequence's steps, the
// Start command with its start byte and handshake, the once-a-second tick (framing, decoding, storing,
// readouts, live chart, elapsed time, end of test), Stop, and the guard on leaving the screen. Messages go
// through the context's Prompts; the window only shows the texts kept here after each call
// (displayChanged) and forwards its clicks.
//
// Every reading the record rates call for is kept: the tick hands it to the test's ReadingSink, whose
// writer stores it on a thread of its own, so a busy, full, lost or stalled database never delays reading
// the line. While the database refuses them the readings wait in order and are stored as soon as it takes
// them again; the run is not stopped. The status bar shows how many wait, and one notice says why. When
// the run ends (end byte, Stop, lost line, the program ending) the writer tries the waiting readings again
// and answers with what the database still refuses, which goes into a recovery file beside the database
// (File > Import Recovered Test... reads it back); the end of the run's messages come after that answer.
//
// While it records, the writer claims its test in the database, so that other programs on the file do
// not delete it; a test that is deleted all the same (by a tool that ignores claims) stops the run, and its
// waiting readings are stored as a test of their own ("<name> (recovered)").
//
// Naming a test during a run (Save Result As) switches the run to it at once: the readings taken before
// stay with the first test, whose writer finishes as at the end of a run; the following ones go to the new
// test, computed with its rotor-bob factors.
//
// The line is read by an AcquisitionRun: Start opens the port, sends the start byte and returns; the run is
// on once the instrument has answered (isStarting() meanwhile, 3 to 11 seconds; Stop then gives the start
// up). When no valid message has come for NoDataSeconds during a run, the status says since when; the run
// goes on and the status returns when data comes again.
#include "realtime/AcquisitionRun.h"
#include "realtime/LiveChart.h"
#include "realtime/MessageFramer.h"
#include "realtime/RealTimeNaming.h"
#include "realtime/RealTimeReadouts.h"
#include "realtime/RecordRates.h"
#include "realtime/RunFactors.h"
#include "realtime/SequenceSteps.h"

#include "platform/Prompts.h"
#include "store/TestLibrary.h"
#include "store/TestPoint.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

struct AppContext;
class ChartModel;
class QTimer;
class ReadingSink;
struct RecoveredTest;

class RealTimeSession : public QObject {
    Q_OBJECT
public:
    static constexpr int TickMilliseconds = 1000;

    // The texts the operator reads; also used by the tests.
    static QString notNamedText() { return QStringLiteral("Name this test by clicking the 'Save Result As' button."); }
    static QString notSentText()
    {
        return QStringLiteral("You must go to the Setup Screen and send the sequence to the K7100 before performing a "
                              "real time test.");
    }
    static QString noResponseText() { return QStringLiteral("No response from K7100, please check connection."); }
    static QString finishedText() { return QStringLiteral("Test is finished."); }
    static QString stoppedText() { return QStringLiteral("Test stop"); }
    static QString inProgressText() { return QStringLiteral("Test in progress ..."); }
    static QString leaveRefusedText() { return QStringLiteral("Please close the running test."); }
    static QString storageFailedTitle() { return QStringLiteral("Database Error"); }
    static QString lineLostTitle() { return QStringLiteral("Comm port Error"); }
    static constexpr double NoDataSeconds = AcquisitionRun::NoDataSeconds;
    static QString noDataText(const QDateTime &since) { return AcquisitionRun::noDataText(since); }
    // How often the end of a run tries the database again before the recovery file is written.
    static constexpr int FinalAttempts = 3;

    RealTimeSession(AppContext &context, ChartModel &chart, QObject *parent = nullptr);
    ~RealTimeSession() override;

    // Screen load: readout captions, the current sequence's steps and record rates, the empty chart.
    void load();

    // The answer of Save Result As: named when the dialog was confirmed (RelatedOk), else no longer
    // named. A confirmed answer's custom rotor-bob choice becomes the one live values are computed with
    // (ProgramState's CustomRB and factors, which only this screen writes); during a run it switches the
    // run to the new test at once.
    void setNamed(const RealTimeNamingAnswer &answer);

    // Sends the start byte; the run begins when the instrument answers (see above).
    void start();
    void tick();
    void stop();
    // Return or close: refused with a message while a run is in progress.
    bool mayLeave();

    LiveChart &liveChart() { return liveChart_; }
    QTimer *timer() const { return run_->timer(); } // Timer1

    bool isRunning() const { return run_->isRunning(); }
    // Between the start byte and the instrument's answer.
    bool isStarting() const { return run_->isStarting(); }
    bool isNamed() const { return named_; }
    QString testName() const { return testName_; }
    qint64 testId() const { return testId_; }
    qint64 elapsedCount() const { return elapsedCount_; }
    // Readings of the current test written to the database, and readings (of any test of the run) waiting
    // for it.
    qint64 storedCount() const;
    qsizetype waitingCount() const;
    // Readings handed to the writers that they have not answered for yet (busy with the database).
    qsizetype inTransitCount() const;
    // A run has ended and its writer still makes the last tries; its messages come when they are over.
    bool isFinishing() const { return !closing_.empty(); }
    // Waits for every writer to end and settles what they leave (recovery files, messages): the program is
    // ending. Blocks the calling thread; no event loop runs meanwhile.
    void finishRecordingNow();
    // "" while nothing waits; else "12 readings waiting for the database".
    QString waitingText() const;
    // The recovery file written at the end of the last run ("" when none was needed).
    QString recoveryFile() const { return recoveryFile_; }
    // Where the running test's readings go (nullptr when no run).
    const ReadingSink *sink() const { return sink_.get(); }
    QString statusText() const { return status_; }
    QString elapsedText() const { return elapsed_; }
    // "" until unreadable input had to be dropped; then how many bytes were.
    QString discardedText() const;
    const std::array<QString, RealTimeReadouts::Count> &captions() const { return captions_; }
    const std::array<QString, RealTimeReadouts::Count> &readouts() const { return readouts_; }
    const QList<SequenceStepRow> &steps() const { return steps_; }
    const RecordRates &recordRates() const { return rates_; }
    QString sequenceName() const { return sequenceName_; }
    const MessageFramer &framer() const { return run_->framer(); }

signals:
    // Status texts, readouts, elapsed time, running or named state changed.
    void displayChanged();
    // A tick read the line and decoded `messages` messages (0 when nothing came).
    void lineRead(int messages);

private:
    // A writer whose run (or test) has ended, making its last tries; `after` is told once they are over.
    struct Closing {
        std::unique_ptr<ReadingSink> sink;
        bool tell = true;
        bool ofCurrentTest = true;
        QString afterText;
        QString afterTitle;
        MsgIcon afterIcon = MsgIcon::None;
    };

    QDateTime now() const;
    AcquisitionRun::Handlers runHandlers();
    void runStarted();
    void startNotAnswered(StartHandshake::Result result);
    void take(const RealTimeReading &reading, const QDateTime &when);
    void loadCaptions();
    std::unique_ptr<ReadingSink> makeSink(const RelatedInfoRecord &test);
    void endRun(const QString &status);
    void endOfTest();
    void abortRun(const QString &text, const QString &title);
    void afterReport(int state);
    void testGone();
    void switchTest(const RealTimeNamingAnswer &answer);
    // Hands the running test's writer its last tries; `afterText` is shown when they are over.
    void closeRecording(bool tell, bool ofCurrentTest, const QString &afterText = {}, const QString &afterTitle = {},
                        MsgIcon afterIcon = MsgIcon::None);
    void recordingClosed(ReadingSink *sink);
    // What the end of a writer leaves: a recovery file or a recovered test, and what is said about it.
    void settle(Closing &closing);
    void watchLine(bool dataCame);
    // Writes the recovery file; returns the sentence telling where (or that it failed).
    QString writeRecoveryFile(const RecoveredTest &test);

    AppContext &context_;
    LiveChart liveChart_;
    std::unique_ptr<ReadingSink> sink_;
    std::vector<Closing> closing_;
    TestPoints batch_; // the tick's readings to store, handed to the sink at the end of its read
    RecordRates rates_;
    RunFactors factors_;
    QList<SequenceStepRow> steps_;
    QString sequenceName_;
    std::array<QString, RealTimeReadouts::Count> captions_;
    std::array<QString, RealTimeReadouts::Count> readouts_;
    bool named_ = false;
    RealTimeNamingAnswer naming_; // the last confirmed answer: the test the next Start records
    QString testName_;
    qint64 testId_ = 0;
    qint64 elapsedCount_ = 0;
    qint64 storedBefore_ = 0; // written for the last test, once its writer is gone
    RelatedInfoRecord info_;  // the running test, for a recovery file
    // Why the database refused readings in this run, each told once; a disk that fills again and again
    // only updates the status bar.
    QStringList toldCauses_;
    QString recoveryFile_;
    QString status_ = QStringLiteral("Status");
    QString statusBeforeStart_;
    QString elapsed_ = QStringLiteral("Elapsed Time:");
    std::unique_ptr<AcquisitionRun> run_; // last: gone before anything its handlers use
};
