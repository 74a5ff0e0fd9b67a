#pragma once
// The calibration check's command sequence before its run, as a state machine on the check's open port:
// byte 6 (whatever the instrument runs stops), 2 s; the download's start byte 3, 0.07 s; each piece of
// each of the check's steps followed by 0.07 s; then the end marker "99" and the start byte 5 back to
// back. finished(true) leaves the port open for the run that reads the readings; a line that breaks on the
// way ends it with the check's port message ("Comm Port Error") and the port closed. cancel() (Return)
// ends it where it is and sends nothing more.
#include "link/LinkExchange.h"

#include <QByteArray>
#include <QList>

class CalibrationDownload : public LinkExchange {
    Q_OBJECT
public:
    static constexpr double StopSettleSeconds = 2.0; // after byte 6, before the download
    static constexpr double PieceSeconds = 0.07;     // after the start byte and after each piece

    // `steps`: each step's pieces in sending order. `link` is open and must outlive the download.
    CalibrationDownload(AppContext &context, SerialLink &link, QList<QList<QByteArray>> steps,
                        QObject *parent = nullptr);

private:
    void begin() override;
    void timeout() override;
    // The line still works after a pause.
    bool lineHolds();

    QList<QByteArray> pieces_; // every piece of every step, in sending order
    qsizetype next_ = -1;      // -1: byte 3 goes next
};
