#pragma once
// A serial port that writes everything passing through another one to a SerialTrace: each write the port
// accepted, each non-empty read as the chunk it came in, and the port's events (open, open failed, close,
// and the failure of an open port with its reason). The wrapped port does the work; what it returns, and
// its news of bytes arrived, are passed on unchanged, so the program behaves the same with and without the
// trace.
#include "platform/SerialPort.h"

#include <memory>

class SerialTrace;

class TracingSerialPort : public SerialPort {
public:
    TracingSerialPort(std::unique_ptr<SerialPort> port, SerialTrace &trace);
    ~TracingSerialPort() override;

    bool open(const QString &device) override;
    void close() override;
    bool isOpen() const override { return port_->isOpen(); }
    bool write(const QByteArray &bytes) override;
    qint64 bytesAvailable() override;
    QByteArray readAll() override;
    bool hasFailed() const override { return port_->hasFailed(); }
    QString errorString() const override { return port_->errorString(); }
    bool accessDenied() const override { return port_->accessDenied(); }
    void note(const QString &device, const QString &what) override;

private:
    // Records the failure once, whichever call found it.
    void noticeFailure();

    std::unique_ptr<SerialPort> port_;
    SerialTrace &trace_;
    QString device_;
    bool failureTraced_ = false;
};
