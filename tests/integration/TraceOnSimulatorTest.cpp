// The serial trace on the real line: the program's QtSerialPort on a pseudo-terminal with the simulated
// K7100 at the far end, the trace between them as the program puts it there. A sequence is sent, run on its
// own and retrieved, so bytes cross both ways; the trace must hold exactly what the instrument received
// and sent, in order, with times in milliseconds; and a trace that cannot be written changes nothing the
// program reads.
#include "link/SequenceDownload.h"
#include "link/StandAloneTest.h"
#include "link/StoredTestUpload.h"
#include "platform/SerialTrace.h"
#include "platform/TracingSerialPort.h"
#include "store/Database.h"
#include "tests/integration/RealTimeScaledClock.h"
#include "tests/integration/SimulatedLine.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TraceFile.h"

#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kPatienceMs = 5000;

SimulatorOptions quickInstrument()
{
    SimulatorOptions o;
    o.rate = 200; // the 90-second sequence in under half a second
    o.heaterTimeConstant = 0;
    o.fluid.kind = FluidModel::Kind::Newtonian;
    o.fluid.viscosityCp = 50;
    o.storeInterval = 30;
    return o;
}

// A session on the simulated line whose ports all write to `trace`: what the instrument received and sent
// is collected from the far end of the pty.
class TracedSession {
public:
    explicit TracedSession(SerialTrace &trace) : line(quickInstrument(), clock)
    {
        line.ctx.makePort = [&trace] {
            return std::unique_ptr<SerialPort>(new TracingSerialPort(std::make_unique<QtSerialPort>(), trace));
        };
        QObject::connect(&line.host, &PtyHost::received, [this](const QByteArray &b) { instrumentReceived += b; });
        QObject::connect(&line.host, &PtyHost::sent, [this](const QByteArray &b) { instrumentSent += b; });
    }

    // Sends a two-step sequence, runs it on the instrument alone and retrieves what the instrument kept.
    void sendRunAndRetrieve()
    {
        ASSERT_TRUE(line.ok) << line.error.toStdString();
        QString error;
        ASSERT_TRUE(db.open(dir.file(Database::defaultFileName()), &error)) << error.toStdString();
        line.ctx.database = &db;
        QSqlQuery q(db.connection());
        ASSERT_TRUE(q.exec("INSERT INTO SequenceName VALUES (1, 'Short', 1)"));
        ASSERT_TRUE(q.exec("INSERT INTO SequenceSetup VALUES (1, 1, 60, 120, 300, 10)"));
        ASSERT_TRUE(q.exec("INSERT INTO SequenceSetup VALUES (1, 2, 30, 120, 0, 10)"));
        SilentProgress progress;
        SequenceDownload download(line.ctx, progress, "Short", 1);
        ASSERT_EQ(runOnEventLoop(download), true);
        StandAloneTest start(line.ctx, StandAloneTest::startByte, LinkCommand::StartTest);
        ASSERT_EQ(runOnEventLoop(start), true);
        PtyHost &host = line.host;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return host.simulator().running() == InstrumentSimulator::RunKind::None
                    && !host.simulator().storedReadings().isEmpty();
            },
            kPatienceMs));
        kept = host.simulator().storedReadings();
        StoredTestUpload retrieve(line.ctx);
        ASSERT_TRUE(runOnEventLoop(retrieve).has_value()) << "the retrieve never finished";
        upload = retrieve.result();
        ASSERT_TRUE(upload) << (line.prompts.lastMessage() ? line.prompts.lastMessage()->text.toStdString() : "");
    }

    // The retrieved records are the instrument's readings, one for one.
    void expectReadingsIntact() const
    {
        ASSERT_TRUE(upload);
        ASSERT_FALSE(kept.isEmpty());
        ASSERT_EQ(upload->records.size(), size_t(kept.size()));
        for (int i = 0; i < kept.size(); ++i) {
            const StoredTestRecord &r = upload->records[size_t(i)];
            EXPECT_EQ(r.step, kept[i].step);
            EXPECT_EQ(r.seconds, kept[i].seconds);
            EXPECT_EQ(r.temperatureF, kept[i].temperatureF);
            EXPECT_EQ(r.stress, kept[i].shearStress);
        }
        EXPECT_TRUE(line.prompts.records.isEmpty());
    }

    TempDir dir;
    RealTimeScaledClock clock{1.0};
    SimulatedLine line;
    Database db;
    QByteArray instrumentReceived;
    QByteArray instrumentSent;
    QList<SimReading> kept;
    std::optional<StoredTestUploadResult> upload;
};

} // namespace

TEST(TraceOnSimulator, HoldsEveryByteBothWaysInOrderWithMillisecondTimes)
{
    TempDir traceDir;
    const QString path = traceDir.file("trace.txt");
    SerialTrace trace;
    ASSERT_TRUE(trace.start(path));
    QElapsedTimer sinceStart;
    sinceStart.start();
    TracedSession session(trace);
    session.sendRunAndRetrieve();
    const qint64 elapsed = sinceStart.elapsed();
    trace.stop();
    session.expectReadingsIntact();

    const TraceFile file = TraceFile::parse(readFile(path));
    EXPECT_TRUE(file.malformed.isEmpty()) << file.malformed.join('\n').toStdString();
    ASSERT_FALSE(session.instrumentReceived.isEmpty());
    ASSERT_FALSE(session.instrumentSent.isEmpty());
    EXPECT_EQ(file.joined(">").toHex(' '), session.instrumentReceived.toHex(' '));
    EXPECT_EQ(file.joined("<").toHex(' '), session.instrumentSent.toHex(' '));
    for (const TraceLine &t : file.lines) {
        EXPECT_EQ(t.device, session.line.host.devicePath());
        if (t.direction != "*") {
            EXPECT_EQ(t.text, SerialTrace::printable(t.bytes));
        }
    }

    // Each command opens the port, talks and closes it; nothing crosses outside an open port.
    QStringList events = file.events();
    events.removeDuplicates();
    EXPECT_EQ(events, QStringList({"open", "close"}));
    bool open = false;
    for (const TraceLine &t : file.lines) {
        if (t.direction == "*") {
            open = t.text == "open";
        } else {
            EXPECT_TRUE(open) << t.ms << " " << t.direction.toStdString();
        }
    }

    // Times: milliseconds since the trace began. The download paces its pieces 0.1 s apart, so its first and
    // last writes (the start byte and "99") are at least 300 ms apart; no time exceeds the test's own.
    EXPECT_TRUE(file.timesNonDecreasing());
    const auto firstSent = std::find_if(file.lines.begin(), file.lines.end(),
                                        [](const TraceLine &t) { return t.bytes == QByteArray(1, '\x03'); });
    const auto endOfSequence =
        std::find_if(file.lines.begin(), file.lines.end(), [](const TraceLine &t) { return t.bytes == "99"; });
    ASSERT_NE(firstSent, file.lines.end());
    ASSERT_NE(endOfSequence, file.lines.end());
    EXPECT_GE(endOfSequence->ms - firstSent->ms, 300);
    EXPECT_LT(endOfSequence->ms - firstSent->ms, 3000);
    EXPECT_LE(file.lines.last().ms, elapsed + 1); // each clock rounds to whole milliseconds on its own
}

TEST(TraceOnSimulator, UnwritableTraceLeavesTheLineWorkingAndTheReadingsIntact)
{
    TempDir folder;
    for (const QString &path : {folder.path(), QStringLiteral("/dev/full")}) {
        SCOPED_TRACE(path.toStdString());
        LogCapture log("k7100.link");
        SerialTrace trace;
        trace.start(path);
        TracedSession session(trace);
        session.sendRunAndRetrieve();
        session.expectReadingsIntact();
        EXPECT_FALSE(trace.isActive());
        EXPECT_EQ(log.count(QtWarningMsg), 1);
    }
}
