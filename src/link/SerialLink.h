#pragma once
// The serial line as every window that talks to the instrument uses it (main window, setup screen,
// real-time, calibration check, direct logging): each window owns one SerialLink, made with its
// AppContext, and through it one port object of its own.
//
// A command does:   link.initialCommport(); if (!link.open() || !link.write(...)) { link.reportFailure(cmd); return; }
//                   ... ; link.close();
// A timer-driven run opens once at Start, calls readAvailable() on every tick and checks hasFailed().
//
// Nothing here waits: the exchanges (LinkExchange) pace and time their requests with clock timers and read
// when bytes arrive, and the real-time runs (AcquisitionRun) read on their tick.
#include "link/LinkFailure.h"
#include "link/LinkProtocol.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

struct AppContext;
class SerialPort;

class SerialLink {
public:
    // Takes a new, closed port from context.makePort.
    explicit SerialLink(AppContext &context);
    ~SerialLink();
    SerialLink(const SerialLink &) = delete;
    SerialLink &operator=(const SerialLink &) = delete;

    // Closes the port if it is open and selects the device of CommPortNumber (through the port map) for
    // the next open, at 19200,n,8,1, reading everything waiting. Does not open.
    void initialCommport();
    // Opens the selected device (selecting it first if initialCommport was never called). False when the
    // device does not exist, is in use, or this link's port is already open.
    [[nodiscard]] bool open();
    // Closes the port if it is open; harmless otherwise.
    void close();
    bool isOpen() const;
    // The device initialCommport selected ("" before the first call).
    QString device() const { return device_; }

    // One write. False when the port is closed or the line failed.
    [[nodiscard]] bool write(const QByteArray &bytes);
    [[nodiscard]] bool writeByte(char code) { return write(QByteArray(1, code)); }

    // Who hears when bytes arrive on this link's port (an exchange's state machine); replaces the last one.
    void setBytesArrivedHandler(std::function<void()> handler);
    // Everything waiting now (a timer tick's read); empty when nothing waits or the line failed.
    QByteArray readAvailable();
    qint64 bytesAvailable();

    // True once the open port broke (device removed, peer gone); the port is then closed. Cleared by
    // the next successful open.
    bool hasFailed() const;
    // The driver's description of the last failure, for diagnostics.
    QString errorString() const;

    // Ends a failed command: closes the port so no window keeps a dead device open, and shows the
    // command's message (title and text of LinkFailure) with an OK button; its detailed text names the
    // device and the system's reason (LinkFailure::details), and the same line goes to the trace.
    void reportFailure(LinkCommand command);

    // The login the remedy of a refused device names.
    static QString userName();

private:
    AppContext &context_;
    std::unique_ptr<SerialPort> port_;
    QString device_;
};
