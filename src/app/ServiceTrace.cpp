/*
 * Works out where a serial trace goes, starts it, and wraps the port factory so each port made
 * later writes through the trace. wrap has to come after startIfAsked: before the trace is active
 * it returns the factory unchanged.
 */
#include "app/ServiceTrace.h"

#include "platform/TracingSerialPort.h"
#include "store/Database.h"

#include <QDir>
#include <QFileInfo>

QString ServiceTrace::fileName(const QDateTime &began)
{
    return QStringLiteral("K7100 trace %1.txt").arg(began.toString(QStringLiteral("yyyy-MM-dd HHmmss")));
}

QString ServiceTrace::pathFor(bool debugMode, const QString &traceVariable, const QString &databasePath,
                              bool databaseIsServer, const QString &workDir, const QDateTime &now)
{
    // K7100_TRACE wins even without /debug; a relative name such as trace.txt resolves against
    // workDir, and an absolute one stays as given.
    if (!traceVariable.trimmed().isEmpty())
        return QDir(workDir).absoluteFilePath(traceVariable);
    if (!debugMode)
        return {};
    // A server's address is no folder: the engineer finds the trace where the program was started.
    const QString folder =
        databaseIsServer || databasePath.isEmpty() ? workDir : QFileInfo(databasePath).absolutePath();
    return QDir(folder).filePath(fileName(now));
}

bool ServiceTrace::startIfAsked(bool debugMode, const QString &traceVariable, const Database &database,
                                const QString &workDir)
{
    const QString path =
        pathFor(debugMode, traceVariable, database.path(), database.isServer(), workDir, QDateTime::currentDateTime());
    // An empty path counts as success, so false means only that a trace that was asked for could
    // not start.
    return path.isEmpty() || trace_.start(path);
}

ServiceTrace::PortFactory ServiceTrace::wrap(PortFactory makePort)
{
    if (!trace_.isActive())
        return makePort;
    return [this, makePort = std::move(makePort)]() -> std::unique_ptr<SerialPort> {
        return std::make_unique<TracingSerialPort>(makePort(), trace_);
    };
}
