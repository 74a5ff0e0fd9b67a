#pragma once
// One run of the instrument's real-time stream, written once for the three screens that read it (the
// real-time test, direct logging and the calibration check):
//
//   open the port → start byte 5 → StartHandshake → once a second: read what waits, cut it into messages
//   (MessageFramer), decode each (RealTimeReading) → until the end-of-test byte, Stop, a lost line or the
//   screen's own end; with a watch that tells when no valid message has come for NoDataSeconds.
//
// The run owns the screen's SerialLink (the screen uses it for its other commands, through link()) and
// the tick's timer "Timer1". What is particular to a screen comes in its Handlers: what to do with each
// reading and with the tick's batch, how a start that was not answered is told, what the end of the test
// and a lost line mean. The handshake's handlers come from the clock's timer (never from inside
// sendStart()), the others from tick(); the run has stopped (timer off, port closed) before endOfTest,
// lineLost or notAnswered is called. The texts stay with the screens.
//
// A tick leaves its turn while another command exchanges bytes with the instrument (the clock's
// commandWaiting()); what the instrument sent waits in the port for the next tick. The run's own
// handshake marks the clock busy the same way.
//
// The calibration check sends the start byte itself, at the end of its download, and so begins ticking
// without a handshake (beginTicking()).
#include "realtime/MessageFramer.h"
#include "realtime/StartHandshake.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

struct AppContext;
class QTimer;
class SerialLink;
struct RealTimeReading;

class AcquisitionRun : public QObject {
    Q_OBJECT
public:
    static constexpr int TickMilliseconds = 1000;
    static constexpr double NoDataSeconds = 10.0;
    // "No data from the K7100 since 09:00:12".
    static QString noDataText(const QDateTime &since);

    struct Handlers {
        // The handshake was answered: the run is on and the tick's timer runs.
        std::function<void()> answered;
        // The start byte had no answer (TimedOut) or the port failed during the wait (PortFailed, for the
        // screen's port message); the port is closed.
        std::function<void(StartHandshake::Result)> notAnswered;
        // Each message the tick cut out, decoded, valid or not; `when` is the tick's date and time.
        std::function<void(const RealTimeReading &reading, const QDateTime &when)> reading;
        // The tick has handed out its `messages` messages (0 when nothing came); called before the line is
        // checked, so that what was read is passed on even when the line is then found lost.
        std::function<void(int messages)> read;
        // The tick is over and the run goes on; `dataCame` when a valid message came in it.
        std::function<void(bool dataCame)> ticked;
        // The instrument sent only its end-of-test byte after its last message.
        std::function<void()> endOfTest;
        // The line broke during the run.
        std::function<void()> lineLost;
    };

    AcquisitionRun(AppContext &context, Handlers handlers, QObject *parent = nullptr);
    ~AcquisitionRun() override;

    SerialLink &link() { return *link_; }
    // Selects the port of CommPortNumber and opens it; false when it cannot be opened.
    [[nodiscard]] bool open();
    // On the open port: writes the start byte and begins the handshake, whose outcome comes through the
    // handlers. False (and nothing else done) when the byte cannot be written.
    [[nodiscard]] bool sendStart();
    // The start byte has gone out some other way: the run is on from now, without a handshake.
    void beginTicking();
    // Timer1: one read of the line (see above).
    void tick();
    // Stop: byte 6 on the run's port, which is opened first when it is closed; false when it could not be
    // sent. The run itself goes on until stop().
    [[nodiscard]] bool sendStop();
    // Ends a run or a handshake where it is: the timer stops, the unread input is forgotten, the port
    // closes. Nothing is sent and no handler is called. Harmless when nothing runs.
    void stop();

    bool isStarting() const { return handshake_.isWaiting(); }
    bool isRunning() const { return running_; }
    // During a run: no valid message has come for NoDataSeconds; since lastDataTime().
    bool isSilent() const;
    QDateTime lastDataTime() const { return lastDataTime_; }
    QTimer *timer() const { return timer_; }
    const MessageFramer &framer() const { return framer_; }

private:
    void handshakeEnded(StartHandshake::Result result);

    AppContext &context_;
    Handlers handlers_;
    std::unique_ptr<SerialLink> link_;
    QTimer *timer_ = nullptr;
    MessageFramer framer_;
    StartHandshake handshake_;
    bool running_ = false;
    double lastDataAt_ = 0;
    QDateTime lastDataTime_;
};
