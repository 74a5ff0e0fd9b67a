// Retrieving a stand-alone test from the simulated instrument over a real pseudo-terminal: the records the
// program decodes are exactly the readings the simulator kept, and the custom rotor-bob reply is understood.
// The exchanges run on the real event loop in real time (two quiet times per request), so the run is about
// a second; the simulated instrument is served by the same loop.
#include "link/SequenceDownload.h"
#include "link/StandAloneTest.h"
#include "link/StoredTestUpload.h"
#include "store/Database.h"
#include "tests/integration/RealTimeScaledClock.h"
#include "tests/integration/SimulatedLine.h"
#include "tests/support/TempDir.h"

#include <QSqlQuery>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Options for a quick, plain-fluid run: a nullopt factor leaves customRateFactor unset, and the
// upload check below expects the reply's customRB flag to mirror whether it was set.
SimulatorOptions fastNewtonian(std::optional<double> customFactor)
{
    SimulatorOptions o;
    o.rate = 200; // a 90-second sequence in under half a second
    o.heaterTimeConstant = 0;
    o.fluid.kind = FluidModel::Kind::Newtonian;
    o.fluid.viscosityCp = 50;
    o.storeInterval = 30;
    o.customRateFactor = customFactor;
    return o;
}

// Runs a stand-alone sequence on the simulator, then retrieves it. `check` sees the outcome.
void runUpload(const SimulatorOptions &options,
               const std::function<void(const std::optional<StoredTestUploadResult> &, const QList<SimReading> &,
                                        ScriptedPrompts &)> &check)
{
    // The clock is declared before the line because line.ctx keeps a pointer to it, so it must
    // outlive the line; an ASSERT failing here or below returns from runUpload only, and check is
    // then never called.
    TempDir dir;
    RealTimeScaledClock clock(1.0);
    SimulatedLine line(options, clock);
    ASSERT_TRUE(line.ok) << line.error.toStdString();
    PtyHost &host = line.host;
    ScriptedPrompts &prompts = line.prompts;
    AppContext &ctx = line.ctx;
    Database db;
    QString error;
    ASSERT_TRUE(db.open(dir.file(Database::defaultFileName()), &error)) << error.toStdString();
    ctx.database = &db;

    QSqlQuery q(db.connection());
    // Sequence 1 "Short" has two steps: 60 s at 120 F and 300 rpm, then 30 s at 120 F and 0 rpm,
    // with record rate 10 in both. That is 90 s of run, or about 0.45 s at rate 200.
    ASSERT_TRUE(q.exec("INSERT INTO SequenceName VALUES (1, 'Short', 1)"));
    ASSERT_TRUE(q.exec("INSERT INTO SequenceSetup VALUES (1, 1, 60, 120, 300, 10)"));
    ASSERT_TRUE(q.exec("INSERT INTO SequenceSetup VALUES (1, 2, 30, 120, 0, 10)"));
    SilentProgress progress;
    SequenceDownload download(ctx, progress, "Short", 1);
    // The sequence must be on the instrument before the start command, so each exchange has to
    // finish with ok before the next begins.
    ASSERT_EQ(runOnEventLoop(download), true);
    StandAloneTest start(ctx, StandAloneTest::startByte, LinkCommand::StartTest);
    ASSERT_EQ(runOnEventLoop(start), true);
    // Waits first for a stored reading and then for the run to end, so the snapshot below is taken
    // once the run is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.simulator().storedReadings().isEmpty(); }, 5000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return host.simulator().running() == InstrumentSimulator::RunKind::None; }, 5000));
    const QList<SimReading> kept = host.simulator().storedReadings();
    ASSERT_FALSE(kept.isEmpty());

    StoredTestUpload upload(ctx);
    // runOnEventLoop gives nullopt when finished() has not come within its default 10000 ms.
    const std::optional<bool> outcome = runOnEventLoop(upload);
    ASSERT_TRUE(outcome.has_value()) << "the retrieve never finished";
    // finished()'s ok must agree with whether a result exists, so a refused reply reports false
    // and carries no records.
    EXPECT_EQ(*outcome, upload.result().has_value());
    check(upload.result(), kept, prompts);
}

void runUpload(std::optional<double> customFactor)
{
    runUpload(
        fastNewtonian(customFactor), [&](const auto &upload, const QList<SimReading> &kept, ScriptedPrompts &prompts) {
            // On failure the last prompt's text is printed, which is where the program's error
            // message ends up.
            ASSERT_TRUE(upload) << (prompts.lastMessage() ? prompts.lastMessage()->text.toStdString() : std::string());
            ASSERT_EQ(upload->records.size(), size_t(kept.size()));
            for (int i = 0; i < kept.size(); ++i) {
                const StoredTestRecord &r = upload->records[size_t(i)];
                EXPECT_EQ(r.step, kept[i].step);
                EXPECT_EQ(r.seconds, kept[i].seconds);
                EXPECT_EQ(r.temperatureF, kept[i].temperatureF);
                EXPECT_EQ(r.stress, kept[i].shearStress);
                // The simulator keeps speed in hundredths: 30000 is expected to decode as 300.0
                // rpm.
                EXPECT_DOUBLE_EQ(r.speedRpm, kept[i].speedHundredths / 100.0);
                EXPECT_EQ(r.rotorBob, kept[i].rotorBob);
            }
            EXPECT_EQ(upload->customRB, customFactor.has_value());
            if (customFactor) {
                EXPECT_DOUBLE_EQ(upload->customRateFactor, *customFactor);
            }
            EXPECT_TRUE(prompts.records.isEmpty());
        });
}

} // namespace

TEST(UploadFromSimulator, StandardRotorBob_RecordsMatchTheInstrumentsMemory)
{
    runUpload(std::nullopt);
}

// 1.234 must come back as the upload's customRateFactor, with customRB set.
TEST(UploadFromSimulator, CustomRotorBob_FactorComesWithTheReplyToByte8)
{
    runUpload(1.234);
}

TEST(UploadFromSimulator, ReplyThatNeverEndsOrWithItsLastRecordCutShort_IsRefusedAndNothingIsKept)
{
    // Each failure mode is injected by name, and the test requires add to return an empty string
    // for it; both must end in one error message and no result.
    for (const char *mode : {"endless-upload", "cut-upload"}) {
        SCOPED_TRACE(mode);
        SimulatorOptions options = fastNewtonian(std::nullopt);
        ASSERT_TRUE(options.failures.add(QString::fromLatin1(mode)).isEmpty());
        runUpload(options, [](const auto &upload, const QList<SimReading> &, ScriptedPrompts &prompts) {
            EXPECT_FALSE(upload);
            ASSERT_EQ(prompts.messageTexts().size(), 1);
            EXPECT_EQ(prompts.messageTexts()[0],
                      QStringLiteral("Communication error from K7100, please download data again."));
            EXPECT_EQ(prompts.lastMessage()->title, QStringLiteral("Communication Error"));
        });
    }
}
