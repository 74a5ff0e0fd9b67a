// The program's sequence download and stand-alone start/stop, through QtSerialPort and a real
// pseudo-terminal, into the simulated instrument. The exchanges' timers run on a virtual clock; only the
// bytes travel for real.
#include "link/SequenceDownload.h"
#include "link/StandAloneTest.h"
#include "store/Database.h"
#include "tests/integration/SimulatedLine.h"
#include "tests/support/ExchangeRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualClock.h"

#include <QSqlQuery>
#include <QTest>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

// Real milliseconds each wait allows, since the bytes cross a real pseudo-terminal while only the
// exchanges' timers run on the virtual clock.
constexpr int kPatienceMs = 5000;

// Members are built in declaration order, so line exists, made from options() and clock, before
// host, state, prompts and ctx are bound to its parts.
class LinkToSimulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(line.ok) << line.error.toStdString();
        // Gathers every byte the simulated instrument received, across all exchanges of a test, so
        // whole streams can be compared.
        QObject::connect(&host, &PtyHost::received, [this](const QByteArray &b) { received += b; });
        QString error;
        // The database sits in the test's own temporary directory, and ctx points at it so
        // SequenceDownload reads the sequence stored there.
        ASSERT_TRUE(db.open(dir.file(Database::defaultFileName()), &error)) << error.toStdString();
        ctx.database = &db;
        ctx.workDir = dir.path();
    }

    // Always writes SequenceId 1, so each test stores one sequence; each step binds StepNo, Time,
    // Temperature and Speed in that order, with RecordRate fixed at 10.
    void addSequence(const QString &name, const QList<QList<double>> &steps)
    {
        QSqlQuery q(db.connection());
        ASSERT_TRUE(q.prepare(
            QStringLiteral("INSERT INTO SequenceName (SequenceId, SequenceName, Rbfactor) VALUES (1, ?, 1)")));
        q.addBindValue(name);
        ASSERT_TRUE(q.exec());
        for (const auto &s : steps) {
            ASSERT_TRUE(
                q.prepare(QStringLiteral("INSERT INTO SequenceSetup (SequenceId, StepNo, Time, Temperature, Speed, "
                                         "RecordRate) VALUES (1, ?, ?, ?, ?, 10)")));
            // For example {2, 7, 80, 0.5} becomes step 2, 7 s, 80 degrees, 0.5 rpm.
            for (double v : s)
                q.addBindValue(v);
            ASSERT_TRUE(q.exec());
        }
    }

    SimulatorOptions options() const
    {
        SimulatorOptions o;
        o.heaterTimeConstant = 0.0;
        return o;
    }

    TempDir dir;
    VirtualClock clock;
    SimulatedLine line{options(), clock};
    PtyHost &host = line.host;
    ProgramState &state = line.state;
    ScriptedPrompts &prompts = line.prompts;
    AppContext &ctx = line.ctx;
    QByteArray received;
    Database db;
    SilentProgress progress;
};

} // namespace

TEST_F(LinkToSimulator, downloadReachesTheInstrumentWithExactlyTheStepsSent)
{
    // Speeds reach the instrument in hundredths: 300 becomes 30000 and 0.5 becomes 50.
    addSequence(QStringLiteral("Ramp"), {{1, 60, 120, 300}, {2, 7, 80, 0.5}, {3, 600, 212, 600}});
    SequenceDownload download(ctx, progress, QStringLiteral("Ramp"), 3);
    ASSERT_EQ(runExchange(download, clock), true);
    EXPECT_TRUE(prompts.records.isEmpty());
    EXPECT_TRUE(state.SequenceSent);

    // Polled in real time, because the simulator takes the bytes on the far side of the line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.simulator().downloadsReceived() == 1; }, kPatienceMs))
        << "received: " << received.toStdString();
    const QList<SimStep> expected{{1, 60, 120, 30000, 3}, {2, 7, 80, 50, 3}, {3, 600, 212, 60000, 3}};
    EXPECT_EQ(host.simulator().steps(), expected);
    EXPECT_EQ(host.simulator().downloadsRejected(), 0);
    // Each step travels as zero-padded fields, after a leading byte 3 and before a closing "99".
    EXPECT_EQ(received,
              QByteArray("\x03"
                         "01,00060,120,30000,311"
                         "02,00007,080,00050,311"
                         "03,00600,212,60000,311"
                         "99"));
}

TEST_F(LinkToSimulator, standAloneStartAndStopBytesArrive)
{
    addSequence(QStringLiteral("Hold"), {{1, 600, 120, 300}});
    SequenceDownload download(ctx, progress, QStringLiteral("Hold"), 1);
    ASSERT_EQ(runExchange(download, clock), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.simulator().downloadsReceived() == 1; }, kPatienceMs));
    // Cleared so that only the start and stop bytes remain to be checked.
    received.clear();

    StandAloneTest start(ctx, StandAloneTest::startByte, LinkCommand::StartTest);
    ASSERT_EQ(runExchange(start, clock), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.simulator().running() == InstrumentSimulator::RunKind::Sequence; },
                                kPatienceMs));
    EXPECT_EQ(received, QByteArray(1, char(5)));

    StandAloneTest stop(ctx, StandAloneTest::stopByte, LinkCommand::StopTest);
    ASSERT_EQ(runExchange(stop, clock), true);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return host.simulator().running() == InstrumentSimulator::RunKind::None; }, kPatienceMs));
    // The stop's byte 6 follows the start's byte 5, in order.
    EXPECT_EQ(received, QByteArray("\x05\x06"));
    EXPECT_TRUE(prompts.records.isEmpty());
}
