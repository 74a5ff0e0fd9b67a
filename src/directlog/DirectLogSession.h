#pragma once
// Everything the direct-logging screen does, without its widgets: the run-speed command, the entry
// checks, Run with its guards and start handshake, the once-a-second tick (framing, decoding, chart,
// data file), Stop, Start/Stop Recording, Exit and the end byte. Messages go through the context's
// Prompts; the window shows the button states and forwards its events, and redraws on displayChanged.
//
// The port is open from Run until Stop, Exit or the end of the run. A speed chosen during a run goes to
// the instrument on that open port (the rotor changes speed at once). Lines the data file refuses (disk
// full, its folder gone) wait in memory in order and are written as soon as the file takes them; the run
// and the recording go on, the status says how many wait and one notice says why. Lines still waiting
// when the run ends are tried again and then saved in a file of their own beside the data file. The file
// is written by a DirectLogWriter on a thread of its own, so a slow or stuck disk never delays the tick;
// the end of the run's tries happen there too, and the operator is told what was left when they are over
// (Exit and the end of the program wait for them).
//
// The line is read by an AcquisitionRun. Run returns once the start byte is out; the run is on when the
// instrument answers (isStarting() meanwhile: Run is not offered, Stop gives the start up). When no valid
// message has come for NoDataSeconds during a run, the status says since when; the run goes on.
#include "directlog/DirectLogDataFile.h"
#include "directlog/DirectLogWriter.h"
#include "platform/WorkerThread.h"
#include "realtime/AcquisitionRun.h"
#include "realtime/LiveChart.h"
#include "realtime/MessageFramer.h"
#include "realtime/RunFactors.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

struct AppContext;
class ChartModel;
class QTimer;

class DirectLogSession : public QObject {
    Q_OBJECT
public:
    static constexpr int TickMilliseconds = 1000;
    static constexpr int ChartPoints = 1000;
    static constexpr double XWindow = 3 * 60 * 1000.0; // chart milliseconds

    static QString notSetUpText()
    {
        return QStringLiteral("You must go to the Setup screen before to run a real time test.");
    }
    static QString noFileNameText() { return QStringLiteral("Please first input Data File Name."); }
    static QString noResponseText() { return QStringLiteral("No response from K7100, please check connection."); }
    static QString finishedText() { return QStringLiteral("Test is finished."); }
    static QString dataFileTitle() { return QStringLiteral("Data File Error"); }
    static QString leaveRunText()
    {
        return QStringLiteral("Logging is still running: exiting stops the K7100.\n\nAre you sure you want to exit?");
    }
    static QString leaveRunTitle() { return QStringLiteral("Exit Check"); }
    static constexpr double NoDataSeconds = AcquisitionRun::NoDataSeconds;
    static constexpr int FinalAttempts = 3;

    struct Buttons {
        bool run = true;
        bool stop = false;
        bool startRecord = false;
        bool stopRecord = false;
        bool operator==(const Buttons &) const = default;
    };

    DirectLogSession(AppContext &context, ChartModel &chart, QObject *parent = nullptr);
    ~DirectLogSession() override;

    // Screen load: idle buttons, the empty chart, and the default speed sent to the instrument.
    void load();

    // cmbSpeed lost the focus with this text. A refused text is told, the speed goes back to 300; the
    // speed is then sent. Returns the text the list must show.
    QString speedEntered(const QString &text);
    // cmbRate's text changed. A refused text is told and the rate goes back to 1. Returns the text the
    // list must show.
    QString rateEntered(const QString &text);

    // Sends the start byte; the run begins when the instrument answers.
    void run(const QString &fileName);
    void tick();
    void stop();
    void startRecording();
    void stopRecording();
    // cmdExit, the close box and the end of the program: a running instrument is told to stop (byte 6)
    // before the port closes. Nothing is asked; lines that still wait are saved and, with `tell`, the
    // operator is told where (else the error output is).
    void exit(bool tell = true);
    // The operator's Exit, Escape or close box: while the instrument runs (or is being started) they are
    // asked first, No being the default, so that no single key ends a run. True when the window may go.
    bool mayLeave();

    bool isRunning() const { return run_->isRunning(); }
    // Between the start byte and the instrument's answer.
    bool isStarting() const { return run_->isStarting(); }
    bool isRecording() const { return recording_; }
    // Run waits while the last run's refused lines are still being tried (a few seconds), so that starting
    // again never has to wait for the file.
    Buttons buttons() const
    {
        Buttons shown = buttons_;
        shown.run = shown.run && !isStarting() && !(finishing_ && receivedLines_ > writtenLines_);
        return shown;
    }
    double speed() const { return speed_; }
    double rate() const { return rate_; }
    const QString &dataFilePath() const { return dataFilePath_; }
    qint64 recordedLines() const { return recordedLines_; }
    // Recorded lines the data file has not taken yet (refused, or the writer has not got to them).
    qsizetype waitingLines() const { return qsizetype(recordedLines_ - writtenLines_); }
    // Recorded lines the writer has not answered for yet (it is busy with the file).
    qsizetype linesInTransit() const { return qsizetype(recordedLines_ - receivedLines_); }
    // The writer has answered for the file's start and every line handed to it (or there is no writer).
    bool writerAnswered() const { return !writer_ || (writerStarted_ && linesInTransit() == 0); }
    // The end of a run's tries are still going on, on the writer's thread.
    bool isFinishing() const { return finishing_; }
    // The line watch and the waiting lines, for the status line ("" when there is nothing to say).
    QString statusText() const;
    // The file the waiting lines were saved in when the last run ended ("" when none was needed).
    QString recoveryFile() const { return recoveryFile_; }
    LiveChart &liveChart() { return liveChart_; }
    QTimer *timer() const { return run_->timer(); }
    const MessageFramer &framer() const { return run_->framer(); }

signals:
    void displayChanged();

private:
    AcquisitionRun::Handlers runHandlers();
    void runStarted();
    void take(const RealTimeReading &reading, const QDateTime &when);
    void sendRunSpeed();
    void buildChart();
    void setRunningButtons();
    bool replaceExistingFile(const QString &path);
    void fileRefused(const QString &reason);
    void lineLost();
    void endRun(bool tell = true);
    void stopRun();
    void writerReported(qint64 received, qint64 written, const QString &reason);
    void finishFile(bool tell, bool wait);
    void collectWriter();

    AppContext &context_;
    ChartModel &chart_;
    LiveChart liveChart_;
    RunFactors factors_;
    QString dataFilePath_;
    QString startingPath_; // the data file of a run waiting for the instrument's answer
    QStringList batch_;    // the tick's lines to record, handed to the writer at the end of its read
    std::unique_ptr<WorkerThread<DirectLogWriter>> writer_;
    int writerRun_ = 0; // tells a report of this run's writer from a late one of an earlier run's
    bool writerStarted_ = false;
    bool finishing_ = false;
    bool tellFinish_ = true;
    qint64 receivedLines_ = 0;
    qint64 writtenLines_ = 0;
    Buttons buttons_;
    double speed_ = 300;
    double rate_ = 1;
    bool recording_ = false;
    qint64 recordedLines_ = 0;
    bool noticeShown_ = false;
    QString recoveryFile_;
    std::unique_ptr<AcquisitionRun> run_; // last: gone before anything its handlers use
};
