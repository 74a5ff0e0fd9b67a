// A serial device the user may not open, for real: a pseudo-terminal open only to its owner, opened by a
// process of another user (the test forks one; as root it becomes "nobody"). The command's message keeps
// its text; its details and the service trace name the device, the system's reason and the remedy.
#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "link/SerialLink.h"
#include "platform/PortMap.h"
#include "platform/QtSerialPort.h"
#include "platform/SerialTrace.h"
#include "platform/TracingSerialPort.h"
#include "tests/link/PtyPair.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"
#include "tests/support/TraceFile.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In the forked process: the failed open and its report, written to `out` as three lines (title, text,
// details). Exit status 0 when the open failed as it should.
[[noreturn]] void refusedOpen(const QString &device, const QString &tracePath, const QString &out)
{
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        _exit(3);
    ProgramState state;
    state.CommPortNumber = 4;
    ScriptedPrompts prompts;
    PortMap ports;
    ports.setOverride(4, device);
    SerialTrace trace;
    if (!trace.start(tracePath))
        _exit(4);
    AppContext context;
    context.state = &state;
    context.prompts = &prompts;
    context.ports = &ports;
    context.makePort = [&trace] {
        return std::unique_ptr<SerialPort>(new TracingSerialPort(std::make_unique<QtSerialPort>(), trace));
    };
    int status = 5;
    {
        SerialLink link(context);
        link.initialCommport();
        if (!link.open()) {
            link.reportFailure(LinkCommand::StartTest);
            status = 0;
        }
    }
    trace.stop();
    QFile file(out);
    if (prompts.records.size() != 1 || !file.open(QIODevice::WriteOnly))
        _exit(6);
    const PromptRecord &m = prompts.records[0];
    file.write((m.title + QLatin1Char('\n') + m.text + QLatin1Char('\n') + m.details + QLatin1Char('\n')).toUtf8());
    file.close();
    _exit(status);
}

} // namespace

TEST(SerialLinkRefused, PermissionDenied_DetailsAndTraceNameTheDeviceTheReasonAndTheRemedy)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    // Only its owner may use it; as root the forked process is "nobody", otherwise not even the owner may.
    ASSERT_EQ(chmod(pty.slavePath().toLocal8Bit().constData(), geteuid() == 0 ? 0600 : 0), 0);
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().toLocal8Bit().constData(), 0777), 0);
    const QString tracePath = dir.file(QStringLiteral("trace.txt"));
    const QString out = dir.file(QStringLiteral("message.txt"));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        refusedOpen(pty.slavePath(), tracePath, out);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Comm Port Error"));
    EXPECT_EQ(lines[1],
              QStringLiteral("Fail to open comm port, make sure comm port is available and working properly."));
    const QString details = lines[2];
    EXPECT_TRUE(details.startsWith(QStringLiteral("Serial device %1: Permission denied.").arg(pty.slavePath())))
        << details.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral("usermod -aG dialout"))) << details.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral("log in again"))) << details.toStdString();

    QFile traceFile(tracePath);
    ASSERT_TRUE(traceFile.open(QIODevice::ReadOnly));
    const TraceFile trace = TraceFile::parse(traceFile.readAll());
    QStringList events;
    for (const TraceLine &l : trace.lines) {
        if (l.direction == QLatin1String("*") && l.device == pty.slavePath())
            events << l.text;
    }
    EXPECT_TRUE(events.contains(details)) << events.join(QLatin1Char('|')).toStdString();
}
