#pragma once
// Everything the calibration check does, without its widgets: Start (viscosity rule, the temporary steps
// downloaded with the paced stream, the start byte), the once-a-second tick that fills the result table,
// the end of the check and Return. Messages go through the context's Prompts; the window shows the texts
// kept here whenever displayChanged is emitted and forwards its clicks.
//
// Start returns at once: the download (CalibrationDownload, about 2 s plus 0.7 s a step) goes on on the
// clock while the window stays usable, and the check's AcquisitionRun reads the line once it is over.
// Return then ends the download where it is, and a second Start is refused with the port message while
// the first one goes on. The instrument's downloaded sequence is replaced by the check's steps and not
// sent again afterwards.
//
// Every check that was started is stored once it has ended (CalibrationRecords), after the port has been
// closed, so that the line never waits for the database: judged against the lab's tolerance when it ran
// to its end, "not completed" when it was stopped, left by Return, or ended by a line failure.
#include "calcheck/CalibrationDownload.h"
#include "calcheck/CalibrationTable.h"
#include "realtime/AcquisitionRun.h"
#include "realtime/MessageFramer.h"

#include <QObject>
#include <QString>
#include <memory>

struct AppContext;
class QTimer;

class CalibrationSession : public QObject {
    Q_OBJECT
public:
    static constexpr int TickMilliseconds = AcquisitionRun::TickMilliseconds;
    static constexpr double StopSettleSeconds = CalibrationDownload::StopSettleSeconds;
    static constexpr double PieceSeconds = CalibrationDownload::PieceSeconds;

    static QString outOfRangeText() { return QStringLiteral("Viscosity measurement out of range."); }
    static QString initialStatus() { return QStringLiteral("CurStatus"); }
    static QString inProgressStatus() { return QStringLiteral("Auto Calibration Check In Progress... "); }
    static QString finishedText() { return QStringLiteral("Auto Calibration Check is Finished."); }
    static QString finishedStatus() { return QStringLiteral("Auto Calibration Check is Finished. "); }
    static QString lineLostText()
    {
        return QStringLiteral("The connection to the K7100 was lost, so the calibration check was stopped.\n\n"
                              "The rows measured before are still shown.");
    }
    static QString stoppedStatus() { return QStringLiteral("Auto Calibration Check stopped. "); }
    static QString lineLostStatus() { return QStringLiteral("Auto Calibration Check stopped: connection lost. "); }

    explicit CalibrationSession(AppContext &context, QObject *parent = nullptr);
    ~CalibrationSession() override;

    // The reference fluid as the operator entered it beside the viscosity.
    struct Fluid {
        QString name; // name or batch
        QString temperature;
    };

    // Window load: selects the port (closed until Start).
    void load();
    // cmdStart with the text of txtVisc: opens the port and begins the download (see above).
    void start(const QString &viscosityText, const Fluid &fluid = {});
    // Stop: ends the download or the check where it is, as Return does, and stores the check as not
    // completed; the window stays open.
    void stop();
    // Timer1.
    void tick();
    // cmdReturn (and closing the window): discards a running check or download; the port closes, nothing
    // more is sent, the instrument goes on with whatever it received.
    void leave();

    // The download is under way.
    bool isStarting() const { return download_ && download_->isRunning(); }
    bool isRunning() const { return run_->isRunning(); }
    QString statusText() const { return status_; }
    // How far the check is: seconds since Start out of the download's and the steps' whole time (both 0
    // before the first Start; elapsed stays at the total once the check has ended).
    double elapsedSeconds() const;
    double totalSeconds() const;
    // The number of the check last stored (0: none yet).
    qint64 storedCheckId() const { return storedCheckId_; }
    const CalibrationTable &table() const { return table_; }
    QTimer *timer() const { return run_->timer(); }
    const MessageFramer &framer() const { return run_->framer(); }

signals:
    // The table, the status text or the running state changed.
    void displayChanged();

private:
    AcquisitionRun::Handlers runHandlers();
    void downloaded(bool ok);
    void endOfCheck();
    void lineLost();
    // Stores the check begun by the last Start once (completed: it ran to its end).
    void storeCheck(bool completed);

    AppContext &context_;
    CalibrationTable table_;
    QString status_ = initialStatus();
    std::unique_ptr<AcquisitionRun> run_;
    // The download under way, or the last one until the next Start.
    std::unique_ptr<CalibrationDownload> download_;
    Fluid fluid_;
    QString port_;
    QString rotorBob_;
    double startedSeconds_ = 0; // the clock at Start
    double endedSeconds_ = -1;  // the clock when the check ended; -1 while it goes on
    bool unstored_ = false;     // a check was started and is not stored yet
    qint64 storedCheckId_ = 0;
};
