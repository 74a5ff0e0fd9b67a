/*
 * Wraps a SerialPort and reports its traffic and events to a SerialTrace, passing every result on
 * unchanged. The device name from an open of a closed port labels every later record.
 * failureTraced_ allows one error record for each such open.
 */
#include "platform/TracingSerialPort.h"

#include "platform/SerialTrace.h"

TracingSerialPort::TracingSerialPort(std::unique_ptr<SerialPort> port, SerialTrace &trace)
    : port_(std::move(port)), trace_(trace)
{
    // The news only: the bytes are traced when the handler reads them through this port.
    port_->setBytesArrivedHandler([this] { notifyBytesArrived(); });
}

TracingSerialPort::~TracingSerialPort()
{
    close();
}

bool TracingSerialPort::open(const QString &device)
{
    // Opening a port that is already open neither renames the device nor records another open.
    const bool wasOpen = port_->isOpen();
    const bool opened = port_->open(device);
    if (!opened) {
        trace_.event(device, QStringLiteral("open failed: ") + port_->errorString());
        return false;
    }
    if (!wasOpen) {
        device_ = device;
        failureTraced_ = false;
        trace_.event(device_, QStringLiteral("open"));
    }
    return true;
}

void TracingSerialPort::close()
{
    if (!port_->isOpen())
        return;
    port_->close();
    trace_.event(device_, QStringLiteral("close"));
}

bool TracingSerialPort::write(const QByteArray &bytes)
{
    // A closed port sends nothing; an open one has taken the bytes even when the line fails on the way.
    const bool wasOpen = port_->isOpen();
    const bool ok = port_->write(bytes);
    // Bytes are recorded only when the port was open before the write, so a write on a closed port
    // leaves no record; empty writes are not recorded either.
    if (wasOpen && !bytes.isEmpty())
        trace_.sent(device_, bytes);
    noticeFailure();
    return ok;
}

qint64 TracingSerialPort::bytesAvailable()
{
    const qint64 n = port_->bytesAvailable();
    noticeFailure();
    return n;
}

QByteArray TracingSerialPort::readAll()
{
    QByteArray bytes = port_->readAll();
    if (!bytes.isEmpty())
        trace_.received(device_, bytes);
    noticeFailure();
    return bytes;
}

void TracingSerialPort::note(const QString &device, const QString &what)
{
    trace_.event(device, what);
}

// failureTraced_ is cleared only by a new open, so a port that stays failed gives a single error
// record however many later calls see the failure.
void TracingSerialPort::noticeFailure()
{
    if (failureTraced_ || !port_->hasFailed())
        return;
    failureTraced_ = true;
    trace_.event(device_, QStringLiteral("error: ") + port_->errorString());
}
