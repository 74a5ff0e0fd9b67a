// A mud whose plastic viscosity and yield point fall with temperature, run stand-alone on the simulated
// instrument through a sequence at 120, 150 and 200 °F (heating steps between, a 10-second gel after each
// flow curve), retrieved over a real pseudo-terminal and stored as the retrieve command stores it. Its
// rheology profile is then checked against values worked out here from the stored rows alone.
#include "link/SequenceDownload.h"
#include "link/StandAloneTest.h"
#include "link/StoredTestUpload.h"
#include "reports/ReportSource.h"
#include "results/RheologyProfileTable.h"
#include "store/Database.h"
#include "tests/integration/RealTimeScaledClock.h"
#include "tests/integration/SimulatedLine.h"
#include "tests/support/TempDir.h"

#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

constexpr int kTemperaturesF[] = {120, 150, 200};
constexpr int kStepsPerTemperature = 10; // heating, six flow-curve speeds, stir, rest, gel reading
const QString kTestName = QStringLiteral("WBM-7 at three temperatures");

SimulatorOptions thinningMud()
{
    SimulatorOptions o;
    o.rate = 200; // the 14-minute sequence in about four seconds
    o.fluid.kind = FluidModel::Kind::Bingham;
    o.fluid.viscosityCp = 24;
    o.fluid.yieldStress = 60;
    o.fluid.referenceF = 120;
    o.fluid.tempCoefficient = 0.006;
    o.fluid.yieldTempCoefficient = 0.004;
    o.fluid.gel10s = 30;
    o.fluid.gel10m = 60;
    // The sample follows each new target with a 20-second lag: the heating steps' readings climb, the
    // flow-curve steps after them read within a degree of the target.
    o.ambientF = 77;
    o.heaterTimeConstant = 20;
    o.storeInterval = 20;
    return o;
}

// What the stored rows say about one step: its last row, and the span of its temperatures.
struct StoredStep {
    double temperature = 0; // of the last row
    double speed = 0;
    double stress = 0; // dyn/cm2
    double gel = 0;    // dyn/cm2
    double lowest = 1e9;
    double highest = -1e9;
};

std::map<int, StoredStep> storedSteps(const QSqlDatabase &db, int testId)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT StepNo, Temperature, Speed, Shearstress, Gel FROM TestResult WHERE TestId = ? "
                             "ORDER BY StepNo, Time"));
    q.addBindValue(testId);
    EXPECT_TRUE(q.exec());
    std::map<int, StoredStep> steps;
    while (q.next()) {
        StoredStep &s = steps[q.value(0).toInt()];
        s.temperature = q.value(1).toDouble();
        s.speed = q.value(2).toDouble();
        s.stress = q.value(3).toDouble();
        s.gel = q.value(4).toDouble();
        s.lowest = std::min(s.lowest, s.temperature);
        s.highest = std::max(s.highest, s.temperature);
    }
    return steps;
}

} // namespace

TEST(RheologyProfileOnSimulator, ThreeTemperaturesGiveThreeRunsThatMatchTheStoredRows)
{
    TempDir dir;
    // The program's pauses between the download's steps and its quiet times run ten times faster too.
    RealTimeScaledClock clock(10.0);
    SimulatedLine line(thinningMud(), clock);
    ASSERT_TRUE(line.ok) << line.error.toStdString();
    Database db;
    QString error;
    ASSERT_TRUE(db.open(dir.file(Database::defaultFileName()), &error)) << error.toStdString();
    line.ctx.database = &db;

    QSqlQuery q(db.connection());
    ASSERT_TRUE(q.exec("INSERT INTO SequenceName VALUES (1, 'Profile', 1)"));
    int stepNo = 0;
    auto addStep = [&](int seconds, int temperatureF, double rpm) {
        q.prepare(QStringLiteral("INSERT INTO SequenceSetup VALUES (1, ?, ?, ?, ?, 10)"));
        for (const QVariant &v : {QVariant(++stepNo), QVariant(seconds), QVariant(temperatureF), QVariant(rpm)})
            q.addBindValue(v);
        ASSERT_TRUE(q.exec());
    };
    for (const int t : kTemperaturesF) {
        addStep(60, t, 100); // heating while stirring
        for (const double rpm : {600, 300, 200, 100, 6, 3})
            addStep(30, t, rpm);
        addStep(20, t, 600);
        addStep(10, t, 0);
        addStep(10, t, 3);
    }
    SilentProgress progress;
    SequenceDownload download(line.ctx, progress, "Profile", 1);
    ASSERT_EQ(runOnEventLoop(download, 60000), true);
    StandAloneTest start(line.ctx, StandAloneTest::startByte, LinkCommand::StartTest);
    ASSERT_EQ(runOnEventLoop(start), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !line.host.simulator().storedReadings().isEmpty(); }, 10000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return line.host.simulator().running() == InstrumentSimulator::RunKind::None; }, 30000));
    StoredTestUpload upload(line.ctx);
    ASSERT_EQ(runOnEventLoop(upload, 60000), true);
    ASSERT_TRUE(upload.result());
    constexpr int testId = 1;
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO RelatedInfo VALUES (1, '%1', 'WBM-7', '2026-12-13T09:30:00', "
                                      "'Mud Lab', '')")
                           .arg(kTestName)));
    ASSERT_TRUE(StoredTestUpload::storeRecords(db.connection(), testId, *upload.result(), &error))
        << error.toStdString();

    const std::map<int, StoredStep> steps = storedSteps(db.connection(), testId);
    ASSERT_EQ(int(steps.size()), stepNo);
    for (const bool si : {false, true}) {
        SCOPED_TRACE(si ? "SI" : "EI");
        const std::optional<ReportSource> source = ReportSource::load(db.connection(), kTestName, si ? 2 : 1, &error);
        ASSERT_TRUE(source) << error.toStdString();
        const RheologyProfile &p = source->profile;
        ASSERT_EQ(p.runs.size(), 3u);
        auto shown = [si](double temperatureF) { return si ? (temperatureF - 32) * 5 / 9.0 : temperatureF; };

        // The heating steps are left out as ramps, with the temperatures their stored readings span.
        ASSERT_EQ(p.leftOut.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            const int heating = k * kStepsPerTemperature + 1;
            const StoredStep &h = steps.at(heating);
            EXPECT_EQ(p.leftOut[size_t(k)].firstStep, heating);
            EXPECT_EQ(p.leftOut[size_t(k)].reason,
                      QStringLiteral("temperature ramp from %1 to %2 %3")
                          .arg(QString::number(shown(h.lowest), 'f', 1), QString::number(shown(h.highest), 'f', 1),
                               si ? QString::fromUtf8("°C") : QString::fromUtf8("°F")));
        }

        std::map<QString, ProfileRow> table;
        for (const ProfileRow &row : RheologyProfileTable::rows(p))
            table[row.group + QLatin1Char('/') + row.name] = row;
        const double perDial = si ? 5.11 : 1.0;
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(kTemperaturesF[k]);
            const RheologyModels &run = p.runs[size_t(k)];
            std::map<int, double> dial;
            double temperature = 0;
            for (int s = k * kStepsPerTemperature + 2; s <= k * kStepsPerTemperature + 7; ++s) {
                const StoredStep &st = steps.at(s);
                dial[int(std::lround(st.speed))] = st.stress / 5.11;
                temperature += shown(st.temperature) / 6.0;
            }
            ASSERT_EQ(run.flowCurve.readings.size(), 6u);
            EXPECT_EQ(run.flowCurve.readings.front().step, k * kStepsPerTemperature + 2);
            EXPECT_NEAR(*run.temperature, temperature, 1e-9);
            EXPECT_NEAR(std::fabs(*run.temperature - shown(kTemperaturesF[k])), 0, si ? 0.6 : 1.0);
            const double pv = dial.at(600) - dial.at(300);
            EXPECT_NEAR(*run.pv, pv, 1e-9);
            EXPECT_NEAR(*run.yp, dial.at(300) - pv, 1e-9);
            EXPECT_NEAR(*table.at("Bingham plastic/YP").values[size_t(k)], (dial.at(300) - pv) * perDial, 1e-9);
            EXPECT_NEAR(*table.at("Bingham plastic/LSYP").values[size_t(k)], (2 * dial.at(3) - dial.at(6)) * perDial,
                        1e-9);
            const double n = 3.32 * std::log10(dial.at(600) / dial.at(300));
            EXPECT_NEAR(*run.pipe.n, n, 1e-12);
            EXPECT_NEAR(*run.pipe.K, 5.11 * dial.at(600) / std::pow(1022, n), 1e-9);
            const double tauY = 2 * dial.at(3) - dial.at(6);
            EXPECT_NEAR(*run.api.tauY, tauY, 1e-9);
            EXPECT_NEAR(*run.api.n, 3.32 * std::log10((dial.at(600) - tauY) / (dial.at(300) - tauY)), 1e-12);
            // The 10-second gel after the curve: its 3 rpm reading's gel column, in dial degrees.
            ASSERT_TRUE(run.gel10s);
            EXPECT_NEAR(*run.gel10s, steps.at(k * kStepsPerTemperature + 10).gel / 5.11, 1e-5);
            // A Bingham fluid: the fit's R² near 1, six speeds.
            ASSERT_TRUE(run.fit.r2);
            EXPECT_GT(*run.fit.r2, 0.99);
            EXPECT_EQ(run.fit.speeds, 6);
        }
        // The mud thins as it heats: PV and YP fall from run to run.
        EXPECT_GT(*p.runs[0].pv, *p.runs[1].pv);
        EXPECT_GT(*p.runs[1].pv, *p.runs[2].pv);
        EXPECT_GT(*p.runs[0].yp, *p.runs[1].yp);
        EXPECT_GT(*p.runs[1].yp, *p.runs[2].yp);
    }
}
