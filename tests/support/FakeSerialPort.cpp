/*
 * Stands in for a serial port in tests. feed() queues incoming bytes with the clock time they
 * become readable and, when a clock is set, starts a timer that announces their arrival at that
 * time. bytesAvailable and readAll see only chunks whose time has come. write records each write
 * with its time and hands the bytes to the responder. failNow arms a failure that the next readAll
 * turns into a closed, failed port.
 */
#include "tests/support/FakeSerialPort.h"

#include "platform/Clock.h"

FakeSerialPort::~FakeSerialPort()
{
    // Pending arrival timers are stopped because their callbacks capture this.
    if (clock_)
        for (const quint64 id : std::as_const(arrivalTimers_))
            clock_->stopTimer(id);
}

double FakeSerialPort::now() const
{
    // Without a clock the time is 0, so only chunks fed at a time of 0 or less are readable.
    return clock_ ? clock_->now() : 0.0;
}

QByteArray FakeSerialPort::written() const
{
    QByteArray all;
    for (const auto &w : writes)
        all += w.bytes;
    return all;
}

void FakeSerialPort::feed(const QByteArray &bytes, double at)
{
    // A negative time becomes -1e300, which is never later than now, so the chunk is readable at
    // once.
    incoming_.append({at < 0 ? -1e300 : at, bytes});
    if (!clock_)
        return;
    // The timer fires at the chunk's time: at=2.5 with now=1.0 gives a delay of 1.5.
    const double delay = at < 0 ? 0.0 : at - clock_->now();
    const quint64 id = clock_->startTimer(delay, [this] {
        // The arrival is announced only if the port is open, no failure is armed and bytes are
        // still waiting. Bytes already read are not announced again.
        if (open_ && !failPending_ && bytesAvailable() > 0)
            notifyBytesArrived();
    });
    arrivalTimers_.append(id);
}

void FakeSerialPort::failNow(const QString &why)
{
    failPending_ = true;
    error_ = why;
}

bool FakeSerialPort::open(const QString &device)
{
    if (open_) {
        error_ = QStringLiteral("Port already open");
        return false;
    }
    // A denied device is refused before the existence check and sets accessDenied_.
    accessDenied_ = deniedDevices.contains(device);
    if (accessDenied_) {
        error_ = QStringLiteral("Permission denied");
        return false;
    }
    // An empty existingDevices list lets any device open that is not denied.
    if (!existingDevices.isEmpty() && !existingDevices.contains(device)) {
        error_ = QStringLiteral("No such file or directory");
        return false;
    }
    open_ = true;
    // Reopening clears an earlier failure.
    failed_ = false;
    ++openCount;
    openedDevices << device;
    return true;
}

void FakeSerialPort::close()
{
    // closeCount counts only closes of an open port.
    if (open_)
        ++closeCount;
    open_ = false;
}

bool FakeSerialPort::write(const QByteArray &bytes)
{
    if (!open_)
        return false;
    writes.append({now(), bytes});
    if (responder)
        responder(bytes);
    return true;
}

qint64 FakeSerialPort::bytesAvailable()
{
    if (!open_)
        return 0;
    qint64 n = 0;
    for (const auto &p : incoming_)
        if (p.at <= now())
            n += p.bytes.size();
    return n;
}

QByteArray FakeSerialPort::readAll()
{
    if (!open_)
        return {};
    // An armed failure returns nothing, closes the port and marks it failed. Queued bytes stay
    // queued.
    if (failPending_) {
        failPending_ = false;
        failed_ = true;
        close();
        return {};
    }
    QByteArray out;
    const double t = now();
    // Only due chunks are taken and removed. Later ones keep their place in feed order.
    for (int i = 0; i < incoming_.size();) {
        if (incoming_[i].at <= t) {
            out += incoming_[i].bytes;
            incoming_.removeAt(i);
        } else {
            ++i;
        }
    }
    return out;
}
