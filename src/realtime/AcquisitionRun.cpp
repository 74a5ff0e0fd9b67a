/*
 * Drives one real-time acquisition over a SerialLink: open() then sendStart() write the start byte
 * and hand the wait to StartHandshake, whose result reaches handshakeEnded(). An answered start
 * calls beginTicking(), which resets the framer and the silence watch and starts the timer; each
 * tick() then reads what waits in the port, cuts it into messages and decodes them, reporting
 * through the screen's Handlers. stop() ends a run from any state, and a run that stops itself by
 * end of test or a lost line calls stop() before its handler.
 */
#include "realtime/AcquisitionRun.h"

#include "common/AppContext.h"
#include "link/SerialLink.h"
#include "platform/Clock.h"
#include "realtime/RealTimeProtocol.h"
#include "realtime/RealTimeReading.h"

#include <QTimer>

// handshake_ is built on *link_, so link_ must be declared before handshake_ for this
// initialization order to hold.
AcquisitionRun::AcquisitionRun(AppContext &context, Handlers handlers, QObject *parent)
    : QObject(parent), context_(context), handlers_(std::move(handlers)), link_(std::make_unique<SerialLink>(context)),
      handshake_(*link_, *context.clock, [this](StartHandshake::Result result) { handshakeEnded(result); })
{
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(TickMilliseconds);
    connect(timer_, &QTimer::timeout, this, &AcquisitionRun::tick);
}

AcquisitionRun::~AcquisitionRun()
{
    // Cancelling here keeps a pending handshake from calling handshakeEnded() on an object that is
    // going away.
    handshake_.cancel();
}

QString AcquisitionRun::noDataText(const QDateTime &since)
{
    return QStringLiteral("No data from the K7100 since %1").arg(since.toString(QStringLiteral("hh:mm:ss")));
}

bool AcquisitionRun::open()
{
    link_->initialCommport();
    return link_->open();
}

bool AcquisitionRun::sendStart()
{
    if (!link_->writeByte(RealTimeProtocol::StartStreaming))
        return false;
    handshake_.start();
    return true;
}

void AcquisitionRun::handshakeEnded(StartHandshake::Result result)
{
    if (result == StartHandshake::Result::Answered) {
        beginTicking();
        if (handlers_.answered)
            handlers_.answered();
        return;
    }
    // Timed out or failed: the port is closed before the screen hears of it.
    link_->close();
    if (handlers_.notAnswered)
        handlers_.notAnswered(result);
}

void AcquisitionRun::beginTicking()
{
    // Bytes left from an earlier run are dropped, and silence is measured from now: with no valid
    // message, isSilent() turns true NoDataSeconds later.
    framer_.clear();
    lastDataAt_ = context_.clock->now();
    lastDataTime_ = context_.clock->currentDateTime();
    timer_->start();
    running_ = true;
}

bool AcquisitionRun::isSilent() const
{
    // With lastDataAt_ at 100.0 and now at 110.0, the gap is 10.0 and the run counts as silent.
    return running_ && context_.clock->now() - lastDataAt_ >= NoDataSeconds;
}

void AcquisitionRun::tick()
{
    // Another command is exchanging bytes with the instrument: this turn is left to the next tick.
    if (!running_ || context_.clock->commandWaiting())
        return;
    // Checked before new bytes are read: the end-of-test byte left from the previous tick ends the
    // run.
    if (framer_.holdsOnlyEndOfTest()) {
        stop();
        if (handlers_.endOfTest)
            handlers_.endOfTest();
        return;
    }
    framer_.append(link_->readAvailable());
    const QDateTime when = context_.clock->currentDateTime();
    bool dataCame = false;
    int messages = 0;
    while (const auto message = framer_.next()) {
        ++messages;
        const RealTimeReading reading = RealTimeReading::decode(*message);
        if (reading.isValid()) {
            dataCame = true;
            // Only a valid reading resets the silence watch; an invalid one is still handed to the
            // screen.
            lastDataAt_ = context_.clock->now();
            lastDataTime_ = when;
        }
        if (handlers_.reading)
            handlers_.reading(reading, when);
    }
    if (handlers_.read)
        handlers_.read(messages);
    if (link_->hasFailed()) {
        stop();
        if (handlers_.lineLost)
            handlers_.lineLost();
        return;
    }
    if (handlers_.ticked)
        handlers_.ticked(dataCame);
}

bool AcquisitionRun::sendStop()
{
    // Stop may be sent after the run has closed its port, so the port is selected and opened
    // again.
    if (!link_->isOpen()) {
        link_->initialCommport();
        if (!link_->open())
            return false;
    }
    return link_->writeByte(RealTimeProtocol::StopTest);
}

void AcquisitionRun::stop()
{
    handshake_.cancel();
    timer_->stop();
    framer_.clear();
    link_->close();
    running_ = false;
}
