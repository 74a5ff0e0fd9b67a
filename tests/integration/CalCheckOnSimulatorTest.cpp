// A calibration check through QtSerialPort and a pseudo-terminal against the simulated instrument holding a
// Newtonian fluid of 100 cP, at fifty times the real pace on both sides of the line: the check's steps reach
// the instrument, and when its end byte comes every row of the table shows no error.
#include "calcheck/CalibrationSession.h"
#include "store/CalibrationRecords.h"
#include "store/Database.h"
#include "tests/integration/RealTimeScaledClock.h"
#include "tests/integration/SimulatedLine.h"
#include "tests/support/TempDir.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr double kRate = 50.0; // simulated seconds per real second: the 150-second check in about 3 s

SimulatorOptions newtonian(double viscosityCp = 100.0)
{
    SimulatorOptions o;
    o.rate = kRate;
    o.heaterTimeConstant = 0.0;
    o.fluid.kind = FluidModel::Kind::Newtonian;
    o.fluid.viscosityCp = viscosityCp;
    return o;
}

} // namespace

TEST(CalCheckOnSimulator, HundredCentipoiseFluidEndsWithNoErrorInAnyRow)
{
    RealTimeScaledClock clock(kRate);
    SimulatedLine line(newtonian(), clock);
    ASSERT_TRUE(line.ok) << line.error.toStdString();
    ScriptedPrompts &prompts = line.prompts;

    CalibrationSession session(line.ctx);
    session.load();
    session.start(QStringLiteral("100"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.isStarting(); }, 15000)) << "the start never ended";
    ASSERT_TRUE(session.isRunning()) << prompts.messageTexts().join(" | ").toStdString();

    // This loop is the window's timer, at the simulated pace.
    session.timer()->stop();
    QElapsedTimer limit;
    limit.start();
    while (session.isRunning() && limit.elapsed() < 20000) {
        clock.pass(1.0);
        session.tick();
    }

    EXPECT_FALSE(session.isRunning());
    EXPECT_EQ(prompts.messageTexts(), QStringList{QStringLiteral("Auto Calibration Check is Finished.")});
    EXPECT_EQ(session.statusText(), QStringLiteral("Auto Calibration Check is Finished. "));
    const QList<SimStep> expectedSteps{
        {1, 30, 55, 176, 1}, {2, 30, 55, 352, 1}, {3, 30, 55, 587, 1}, {4, 30, 55, 5874, 1}, {5, 30, 55, 46995, 1}};
    EXPECT_EQ(line.host.simulator().steps(), expectedSteps);
    EXPECT_EQ(line.host.simulator().downloadsRejected(), 0);
    for (const CalibrationRow &row : session.table().rows()) {
        EXPECT_TRUE(row.run) << row.target;
        EXPECT_EQ(row.measured, row.target) << row.target;
        EXPECT_EQ(row.error, QStringLiteral("0.0")) << row.target;
        EXPECT_EQ(row.percentError, QStringLiteral("0.0")) << row.target;
    }
}

// The stored verdict of checks of a 100 cP fluid against the simulated instrument: one holding that fluid
// passes; one whose readings are high (it holds a 103 cP fluid: 3 cP off, twice the lab's default tolerance)
// fails; one stopped half-way is not completed, although every row it measured was right.
TEST(CalCheckOnSimulator, ChecksThatPassFailOrAreStoppedAreStoredWithTheirVerdicts)
{
    struct Case {
        double simulatedCp;
        int stopAfterTicks; // -1: run to the end
        QString verdict;
    };
    for (const Case &c : {Case{100.0, -1, "passed"}, Case{103.0, -1, "failed"}, Case{100.0, 70, "not completed"}}) {
        SCOPED_TRACE(c.verdict.toStdString());
        TempDir dir;
        Database database;
        ASSERT_TRUE(database.open(dir.file("K7100.db")));
        RealTimeScaledClock clock(kRate);
        SimulatedLine line(newtonian(c.simulatedCp), clock);
        ASSERT_TRUE(line.ok) << line.error.toStdString();
        line.ctx.database = &database;

        CalibrationSession session(line.ctx);
        session.load();
        session.start(QStringLiteral("100"), {QStringLiteral("N100 lot 7"), QStringLiteral("77 degF")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !session.isStarting(); }, 15000)) << "the start never ended";
        ASSERT_TRUE(session.isRunning());
        session.timer()->stop();
        QElapsedTimer limit;
        limit.start();
        int ticks = 0;
        while (session.isRunning() && limit.elapsed() < 20000) {
            clock.pass(1.0);
            session.tick();
            if (++ticks == c.stopAfterTicks)
                session.stop();
        }
        EXPECT_FALSE(session.isRunning());
        const auto check = CalibrationRecords(database.connection()).find(session.storedCheckId());
        ASSERT_TRUE(check.has_value());
        EXPECT_EQ(check->verdict, c.verdict);
        EXPECT_EQ(check->fluidName, "N100 lot 7");
        EXPECT_EQ(check->port, QStringLiteral("Comm %1").arg(SimulatedLine::comm));
        ASSERT_EQ(check->readings.size(), 5);
        EXPECT_TRUE(check->readings[0].measured.has_value());
        if (c.stopAfterTicks < 0) {
            // The 100 dyn/cm2 row reads the simulated fluid's viscosity to the nearest dyn/cm2.
            ASSERT_TRUE(check->readings[3].errorCp.has_value());
            EXPECT_NEAR(*check->readings[3].errorCp, c.simulatedCp - 100.0, 0.5);
        } else {
            EXPECT_FALSE(check->readings[3].measured.has_value());
        }
    }
}
