#pragma once
// The serial trace a service engineer asks for: started with the program when its command line is /debug or
// the environment names a file in K7100_TRACE, and put between the program and every serial port it makes.
// Without either nothing is traced and no file is made.
//
//   ServiceTrace trace;
//   trace.startIfAsked(state.DebugMode, qEnvironmentVariable("K7100_TRACE"), database, workDir);
//   context.makePort = trace.wrap(makeRealPort);
#include "platform/SerialTrace.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class Database;
class SerialPort;

class ServiceTrace {
public:
    // "K7100 trace 2024-05-01 143005.txt"
    static QString fileName(const QDateTime &began);

    // Where the trace goes, "" when none is asked for. K7100_TRACE names the file (relative to workDir); else
    // /debug puts it beside the database file, or in workDir for a server's database.
    static QString pathFor(bool debugMode, const QString &traceVariable, const QString &databasePath,
                           bool databaseIsServer, const QString &workDir, const QDateTime &now);

    // Starts the trace when asked for. False when it was asked for and its file cannot be written (the
    // program goes on without it; the reason is on the k7100.link category).
    bool startIfAsked(bool debugMode, const QString &traceVariable, const Database &database, const QString &workDir);

    using PortFactory = std::function<std::unique_ptr<SerialPort>()>;
    // The factory itself when no trace runs; otherwise one whose ports write to the trace.
    PortFactory wrap(PortFactory makePort);

    SerialTrace &trace() { return trace_; }

private:
    SerialTrace trace_;
};
