#pragma once
// Everything the calibration check does, without its widgets: Start (viscosity rule, the temporary steps
// downloaded with the paced stream, the start byte), the once-a-second tick that fills the result table,
// the end of the check and Return. Messages go through the context's Prompts; the window shows the texts
// kept here whenever displayChanged is emitted and forwards its clicks.
//
// Start returns at once: the download (CalibrationDownload, about 2 s plus 0.7 s a step) goes on on the
// clock while the window stays usable, and the check's AcquisitionRun reads the line once it is over.
// Return then ends the download where it is, and a second Start is refused with the port message while
// the first one goes on. Nothing is stored; the instrument's downloaded sequence is replaced by the
// check's steps and not sent again afterwards.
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
    static QString lineLostStatus() { return QStringLiteral("Auto Calibration Check stopped: connection lost. "); }

    explicit CalibrationSession(AppContext &context, QObject *parent = nullptr);
    ~CalibrationSession() override;

    // Window load: selects the port (closed until Start).
    void load();
    // cmdStart with the text of txtVisc: opens the port and begins the download (see above).
    void start(const QString &viscosityText);
    // Timer1.
    void tick();
    // cmdReturn (and closing the window): discards a running check or download; the port closes, nothing
    // more is sent, the instrument goes on with whatever it received.
    void leave();

    // The download is under way.
    bool isStarting() const { return download_ && download_->isRunning(); }
    bool isRunning() const { return run_->isRunning(); }
    QString statusText() const { return status_; }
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

    AppContext &context_;
    CalibrationTable table_;
    QString status_ = initialStatus();
    std::unique_ptr<AcquisitionRun> run_;
    // The download under way, or the last one until the next Start.
    std::unique_ptr<CalibrationDownload> download_;
};
