#pragma once
// The serial line to the instrument as the program uses it: open a device at 19200,n,8,1, write bytes,
// take everything waiting, and hear when bytes arrive. Implementations: QtSerialPort (real devices and
// pseudo-terminals) and the in-memory fake of the tests; decorators (the trace) pass the news on.
#include <QByteArray>
#include <QString>

#include <functional>

class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Opens the device with 19200 baud, no parity, 8 data bits, 1 stop bit. False (and errorString())
    // when the device does not exist or is in use.
    virtual bool open(const QString &device) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Queues bytes for sending; returns false when the port is closed or has failed.
    virtual bool write(const QByteArray &bytes) = 0;

    // Number of bytes waiting, and everything waiting (empty when nothing waits). Both poll the driver.
    virtual qint64 bytesAvailable() = 0;
    virtual QByteArray readAll() = 0;

    // True once the open port failed (device removed, peer closed). The port is then closed.
    virtual bool hasFailed() const = 0;
    virtual QString errorString() const = 0;
    // The last open failed because this user may not use the device (its permissions).
    virtual bool accessDenied() const { return false; }
    // A line for the service trace about this device (why a command failed); ignored without a trace.
    virtual void note(const QString &device, const QString &what)
    {
        (void)device;
        (void)what;
    }

    // Called when bytes have arrived and wait to be read: from the event loop (or the test's clock), never
    // from inside a call of this port, so the handler may read, write or close at once. A handler must
    // not count on one call per arrival: it reads everything waiting, and a call may find nothing.
    void setBytesArrivedHandler(std::function<void()> handler) { bytesArrived_ = std::move(handler); }

protected:
    void notifyBytesArrived()
    {
        if (bytesArrived_)
            bytesArrived_();
    }

private:
    std::function<void()> bytesArrived_;
};
