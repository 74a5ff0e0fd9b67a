// A test measured at several temperatures, split into its flow-curve runs: the runs found, the steps left
// out and why, each run's models against values worked out here from the result rows themselves, and the
// forms the outputs share (the table with a column per run, the JSON of `k7100daq rheology`).
#include "results/RheologyProfile.h"
#include "common/ProgramState.h"
#include "results/DerivedValues.h"
#include "results/RheologyProfileTable.h"
#include "tests/results/RheologyTestRows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// One step of a test: its speed, the dial reading of its last reading, the temperatures of its readings
// (°F, in time order; the last is the reading the models use), its time and the gel column (dyn/cm2) of
// its last reading.
struct ProfileStep {
    double speed;
    double dial;
    std::vector<double> temperaturesF;
    double time = 60;
    double gelDyn = 0;
};

// Result rows as the result statement gives them (R1-B1), in EI or SI; the earlier readings of a step at
// 90 % of its dial reading.
ResultTable profileRows(const std::vector<ProfileStep> &steps, bool si)
{
    ResultTable out;
    int stepNo = 1;
    for (const ProfileStep &s : steps) {
        const size_t count = s.temperaturesF.size();
        for (size_t i = 0; i < count; ++i) {
            const bool last = i + 1 == count;
            const double dial = last ? s.dial : s.dial * 0.9;
            const double dyn = dial * 5.11;
            ResultRow r;
            r[ResultRow::Step] = stepNo;
            r[ResultRow::Time] = last ? s.time : s.time * double(i + 1) / double(count);
            r[ResultRow::Temperature] = si ? (s.temperaturesF[i] - 32) * 5 / 9.0 : s.temperaturesF[i];
            r[ResultRow::ShearRate] = s.speed * 1.7023;
            r[ResultRow::Speed] = s.speed;
            r[ResultRow::ShearStress] = si ? dyn : dyn / 4.788;
            r[ResultRow::Viscosity] = dyn / ((s.speed + 0.000001) * 1.7023) * 100;
            r[ResultRow::Gel] = last ? (si ? s.gelDyn : s.gelDyn / 4.788) : 0;
            r[ResultRow::RotorBob] = 1;
            r[ResultRow::Fann] = dial;
            out.push_back(r);
        }
        ++stepNo;
    }
    return out;
}

RheologyProfile profileOf(const ResultTable &rows, bool si)
{
    return RheologyProfile::of(rows, DerivedValues::fromResults(rows, si ? UnitsSI : UnitsEI), si);
}

// The flow curve 600/300/200/100/6/3 rpm with the given dial readings, every reading at temperatureF.
std::vector<ProfileStep> flowCurveAt(double temperatureF, const std::vector<double> &dials)
{
    const double speeds[] = {600, 300, 200, 100, 6, 3};
    std::vector<ProfileStep> steps;
    for (size_t i = 0; i < dials.size() && i < std::size(speeds); ++i)
        steps.push_back({speeds[i], dials[i], {temperatureF, temperatureF}});
    return steps;
}

void append(std::vector<ProfileStep> &to, const std::vector<ProfileStep> &steps)
{
    to.insert(to.end(), steps.begin(), steps.end());
}

// A mud measured at 120, 150 and 200 °F, thinning as it heats: a 10-second gel after the first curve, a
// heating step between the first two (its readings climb from 125 to 148 °F) and a 10-minute gel after
// the last.
std::vector<ProfileStep> threeTemperatures()
{
    std::vector<ProfileStep> steps = flowCurveAt(120, {60, 40, 32, 23, 8, 7});
    append(steps, {{600, 61, {120}}, {0, 0, {120}, 10}, {3, 12, {120}, 60, 12 * 5.11}});
    steps.push_back({100, 20, {125, 135, 148}, 90});
    append(steps, flowCurveAt(150, {50, 33, 26, 18, 6, 5}));
    append(steps, flowCurveAt(200, {41, 27, 21, 14, 5, 4}));
    append(steps, {{600, 42, {200}}, {0, 0, {200}, 600}, {3, 9, {200}, 60, 9 * 5.11}});
    return steps;
}

// What the rows say about one flow curve, worked out here: the last row of each step of it.
struct Worked {
    double temperature = 0;
    std::map<int, double> dial; // rpm -> the step's last reading
};

Worked workOut(const ResultTable &rows, int firstStep, int lastStep)
{
    Worked w;
    std::map<int, const ResultRow *> lastOfStep;
    for (const ResultRow &r : rows)
        lastOfStep[int(r[ResultRow::Step])] = &r;
    for (int s = firstStep; s <= lastStep; ++s) {
        const ResultRow &r = *lastOfStep.at(s);
        w.dial[int(std::lround(r[ResultRow::Speed]))] = r[ResultRow::Fann];
        w.temperature += r[ResultRow::Temperature] / double(lastStep - firstStep + 1);
    }
    return w;
}

} // namespace

TEST(RheologyProfile, ThreeTemperaturesGiveThreeRunsEachWithItsOwnModelsInEitherUnitSystem)
{
    for (const bool si : {false, true}) {
        SCOPED_TRACE(si ? "SI" : "EI");
        const ResultTable rows = profileRows(threeTemperatures(), si);
        const RheologyProfile p = profileOf(rows, si);
        ASSERT_EQ(p.runs.size(), 3u);
        const std::pair<int, int> stepsOfRun[] = {{1, 6}, {11, 16}, {17, 22}};
        const double perDial = si ? 5.11 : 1.0;
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const RheologyModels &run = p.runs[i];
            const Worked w = workOut(rows, stepsOfRun[i].first, stepsOfRun[i].second);
            ASSERT_EQ(run.flowCurve.readings.size(), 6u);
            EXPECT_EQ(run.flowCurve.readings.front().step, stepsOfRun[i].first);
            EXPECT_EQ(run.flowCurve.readings.back().step, stepsOfRun[i].second);
            ASSERT_TRUE(run.temperature);
            EXPECT_NEAR(*run.temperature, w.temperature, 1e-9);

            const double t600 = w.dial.at(600), t300 = w.dial.at(300), t100 = w.dial.at(100);
            const double t6 = w.dial.at(6), t3 = w.dial.at(3);
            EXPECT_DOUBLE_EQ(*run.pv, t600 - t300);
            EXPECT_DOUBLE_EQ(*run.yp, t300 - (t600 - t300));
            EXPECT_DOUBLE_EQ(*run.av, t600 / 2);
            EXPECT_NEAR(*run.pipe.n, 3.32 * std::log10(t600 / t300), 1e-12);
            EXPECT_NEAR(*run.pipe.K, 5.11 * t600 / std::pow(1022, 3.32 * std::log10(t600 / t300)), 1e-9);
            EXPECT_NEAR(*run.annulus.n, 0.657 * std::log10(t100 / t3), 1e-12);
            const double tauY = 2 * t3 - t6;
            const double n = 3.32 * std::log10((t600 - tauY) / (t300 - tauY));
            EXPECT_DOUBLE_EQ(*run.api.tauY, tauY);
            EXPECT_NEAR(*run.api.n, n, 1e-12);
            EXPECT_NEAR(*run.api.K, (t300 - tauY) / std::pow(511, n), 1e-12);
            ASSERT_TRUE(run.fit.r2);
            EXPECT_EQ(run.fit.speeds, 6);

            // The table's column of this run says the same, in the unit system's stresses.
            std::map<QString, ProfileRow> table;
            for (const ProfileRow &row : RheologyProfileTable::rows(p))
                table[row.group + QLatin1Char('/') + row.name] = row;
            EXPECT_EQ(table.at("/Temperature").text(i), QString::number(w.temperature, 'f', 1));
            EXPECT_EQ(table.at(QString::fromUtf8("Dial readings/θ600")).values[i], t600);
            EXPECT_EQ(table.at(QString::fromUtf8("Dial readings/θ3")).values[i], t3);
            EXPECT_NEAR(*table.at("Bingham plastic/YP").values[i], (2 * t300 - t600) * perDial, 1e-9);
            EXPECT_NEAR(*table.at("Bingham plastic/LSYP").values[i], tauY * perDial, 1e-9);
        }
        // Thinner with every step up in temperature.
        EXPECT_GT(*p.runs[0].pv, *p.runs[1].pv);
        EXPECT_GT(*p.runs[1].pv, *p.runs[2].pv);
        EXPECT_GT(*p.runs[0].yp, *p.runs[2].yp);

        // The gels go with the run they follow: the 10-second one read as dial degrees from its gel column.
        const double toDial = si ? 1 / 5.11 : 4.788 / 5.11;
        ASSERT_TRUE(p.runs[0].gel10s);
        const auto gelRow =
            std::find_if(rows.begin(), rows.end(), [](const ResultRow &r) { return r[ResultRow::Step] == 9; });
        ASSERT_NE(gelRow, rows.end());
        EXPECT_NEAR(*p.runs[0].gel10s, (*gelRow)[ResultRow::Gel] * toDial, 1e-5);
        EXPECT_FALSE(p.runs[0].gel10m || p.runs[1].gel10s || p.runs[1].gel10m || p.runs[2].gel10s);
        ASSERT_TRUE(p.runs[2].gel10m);
        EXPECT_NEAR(*p.runs[2].gel10m, rows.back()[ResultRow::Gel] * toDial, 1e-5);

        // The heating step is left out, with the temperatures it climbed through.
        ASSERT_EQ(p.leftOut.size(), 1u);
        EXPECT_EQ(p.leftOut[0].firstStep, 10);
        EXPECT_EQ(p.leftOut[0].lastStep, 10);
        EXPECT_EQ(p.leftOut[0].reason,
                  si ? QString::fromUtf8("temperature ramp from 51.7 to 64.4 °C")
                     : QString::fromUtf8("temperature ramp from 125.0 to 148.0 °F"));
        // The single-test outputs show the first run.
        EXPECT_EQ(p.first.flowCurve.readings.front().step, 1);
        EXPECT_EQ(p.first.pv, p.runs[0].pv);
    }
}

TEST(RheologyProfile, CurvesThatGiveNoRunAreLeftOutWithTheReason)
{
    struct Case {
        const char *what;
        std::vector<ProfileStep> steps;
        size_t runs;
        std::vector<QString> reasons;
    };
    std::vector<ProfileStep> drifting = flowCurveAt(120, {60, 40, 32, 23, 8, 7});
    for (size_t i = 0; i < drifting.size(); ++i)
        drifting[i].temperaturesF = {120.0 + 1.5 * double(i)};
    std::vector<ProfileStep> heating = flowCurveAt(120, {60, 40, 32, 23, 8, 7});
    for (size_t i = 0; i < heating.size(); ++i)
        heating[i].temperaturesF = {120.0 + 10 * double(i), 124.0 + 10 * double(i)};
    std::vector<ProfileStep> without300 = flowCurveAt(150, {50, 33, 26, 18, 6, 5});
    without300.erase(without300.begin() + 1);
    std::vector<ProfileStep> twoRuns = flowCurveAt(120, {60, 40, 32, 23, 8, 7});
    append(twoRuns, without300);
    const Case cases[] = {
        {"a curve without 300 rpm, after a complete one", twoRuns, 1, {QStringLiteral("no 300 rpm reading")}},
        {"a curve measured while heating", heating, 0, {QString::fromUtf8("temperature ramp from 120.0 to 174.0 °F")}},
        // 120, 121.5, 123 °F stay within 3 °F of the first step; 124.5 °F starts another plateau.
        {"a curve whose temperature drifts", drifting, 1, {QStringLiteral("no 600 or 300 rpm reading")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const RheologyProfile p = profileOf(profileRows(c.steps, false), false);
        EXPECT_EQ(p.runs.size(), c.runs);
        std::vector<QString> reasons;
        for (const LeftOutSteps &l : p.leftOut)
            reasons.push_back(l.reason);
        EXPECT_EQ(reasons, c.reasons);
    }
    // The drifting curve's run is its first three steps, and the rest is left out as steps 4 to 6.
    const RheologyProfile drift = profileOf(profileRows(drifting, false), false);
    ASSERT_EQ(drift.runs.size(), 1u);
    EXPECT_EQ(drift.runs[0].flowCurve.readings.size(), 3u);
    EXPECT_EQ(RheologyProfileTable::leftOutText(drift.leftOut.at(0)), "Steps 4 to 6: no 600 or 300 rpm reading");
}

TEST(RheologyProfile, WithoutSixHundredTheRunPairsThreeHundredWithOneHundredAsTheDerivedValuesDo)
{
    std::vector<ProfileStep> steps = flowCurveAt(120, {60, 40, 32, 23, 8, 7});
    steps.erase(steps.begin());
    const ResultTable rows = profileRows(steps, false);
    const RheologyProfile p = profileOf(rows, false);
    ASSERT_EQ(p.runs.size(), 1u);
    const Worked w = workOut(rows, 1, 5);
    EXPECT_DOUBLE_EQ(*p.runs[0].pv, 1.5 * (w.dial.at(300) - w.dial.at(100)));
    EXPECT_DOUBLE_EQ(*p.runs[0].yp, w.dial.at(300) - 1.5 * (w.dial.at(300) - w.dial.at(100)));
    EXPECT_FALSE(p.runs[0].av);
}

TEST(RheologyProfile, OneRunIsWhatTheSingleTestModelsGive)
{
    const ResultTable rows = RheologyTestRows::rows({{600, 60},
                                                     {300, 40},
                                                     {200, 32},
                                                     {100, 23},
                                                     {6, 8},
                                                     {3, 7},
                                                     {600, 61},
                                                     {0, 0, 10},
                                                     {3, 12, 60, 12 * 5.11 / 4.788}});
    const DerivedValues derived = DerivedValues::fromResults(rows, UnitsEI);
    const RheologyModels today = RheologyModels::compute(rows, derived);
    const RheologyProfile p = RheologyProfile::of(rows, derived, false);
    ASSERT_EQ(p.runs.size(), 1u);
    EXPECT_TRUE(p.leftOut.empty());
    const auto shown = [](const RheologyModels &m) {
        QStringList texts;
        for (const RheologyModelRows &model : RheologyTable::models(m, false))
            for (const RheologyParameter &parameter : model.parameters)
                texts << model.model + QLatin1Char('/') + parameter.name + QLatin1Char('=') + parameter.text();
        return texts;
    };
    EXPECT_EQ(shown(p.first), shown(today));
    EXPECT_EQ(p.first.flowCurve.readings.size(), today.flowCurve.readings.size());
    // The text form is the single-test one, with the convention after it.
    const QString text = RheologyProfileTable::text({QStringLiteral("Mud A"), {}, {}}, p);
    EXPECT_TRUE(text.startsWith(RheologyTable::text(QStringLiteral("Mud A"), today, false))) << text.toStdString();
    EXPECT_TRUE(text.contains(RheologyTable::convention(false)));
}

TEST(RheologyProfile, ReadingsFarFromTheirRunsTemperatureAreFlagged)
{
    // Every reading within 3 °F of the first step (120 °F), but 123 °F is 3.5 °F from the run's mean.
    std::vector<ProfileStep> steps = flowCurveAt(120, {60, 40, 32, 23, 8, 7});
    const double temperatures[] = {120, 117, 117, 117, 123, 123};
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i].temperaturesF = {temperatures[i]};
    const RheologyProfile p = profileOf(profileRows(steps, false), false);
    ASSERT_EQ(p.runs.size(), 1u);
    double mean = 0;
    for (double t : temperatures)
        mean += t / 6;
    EXPECT_DOUBLE_EQ(*p.runs[0].temperature, mean);
    for (const FlowReading &r : p.runs[0].flowCurve.readings) {
        SCOPED_TRACE(r.step);
        const bool far = std::fabs(r.temperature - mean) > 3;
        EXPECT_EQ(RheologyTable::offTemperature(r, p.runs[0], false), far);
        EXPECT_EQ(RheologyTable::readingCells(r, p.runs[0], false).last(), far ? "*" : "");
    }
}

TEST(RheologyProfile, JsonKeepsTheSingleTestKeysAndAddsOneObjectPerRun)
{
    std::vector<ProfileStep> steps = threeTemperatures();
    // The last curve with its 600, 300 and 100 rpm readings only: three speeds, too few for the
    // least-squares fit.
    steps.erase(steps.begin() + 18);
    steps.erase(steps.begin() + 19, steps.begin() + 21);
    const RheologyProfile p = profileOf(profileRows(steps, true), true);
    ASSERT_EQ(p.runs.size(), 3u);
    const QJsonObject json =
        RheologyProfileTable::json({QStringLiteral("Mud A"), QStringLiteral("WBM-7"), std::nullopt}, p);
    const QJsonObject back = QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();
    EXPECT_EQ(back["test"].toString(), "Mud A");
    EXPECT_EQ(back["units"].toString(), "SI");
    EXPECT_EQ(back["fluidId"].toString(), "WBM-7");
    EXPECT_TRUE(back["sampleTime"].isNull());
    EXPECT_EQ(back["convention"].toString(), RheologyTable::convention(true));
    // "models" and "readings" are the first run's, as a single-test output gives them.
    const QJsonArray runs = back["runs"].toArray();
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(back["models"], runs[0].toObject()["models"]);
    EXPECT_EQ(back["readings"], runs[0].toObject()["readings"]);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject run = runs[i].toObject();
        EXPECT_DOUBLE_EQ(run["temperature"].toDouble(), *p.runs[size_t(i)].temperature);
        EXPECT_EQ(run["readings"].toArray().size(), int(p.runs[size_t(i)].flowCurve.readings.size()));
    }
    // The three-speed run: R² and the fit's parameters are null, with the reason beside them.
    const QJsonArray fit = runs[2].toObject()["models"].toArray().at(5).toObject()["parameters"].toArray();
    const QJsonObject r2 = fit.at(3).toObject();
    EXPECT_EQ(r2["name"].toString(), QString::fromUtf8("R²"));
    EXPECT_TRUE(r2["value"].isNull());
    EXPECT_EQ(r2["text"].toString(), "N/A");
    EXPECT_EQ(r2["note"].toString(), "needs readings at 4 speeds or more (3 here)");
    EXPECT_FALSE(runs[1]
                     .toObject()["models"]
                     .toArray()
                     .at(5)
                     .toObject()["parameters"]
                     .toArray()
                     .at(3)
                     .toObject()["value"]
                     .isNull());
    // The table carries the same reason beside the run's "N/A", and none beside the others.
    for (const ProfileRow &row : RheologyProfileTable::rows(p))
        if (row.group == QLatin1String("Herschel-Bulkley, least squares") && row.name == QString::fromUtf8("R²")) {
            EXPECT_EQ(row.text(2), "N/A");
            EXPECT_EQ(row.notes.at(2), "needs readings at 4 speeds or more (3 here)");
            EXPECT_TRUE(row.notes.at(0).isEmpty());
        }
    const QJsonArray leftOut = back["leftOut"].toArray();
    ASSERT_EQ(leftOut.size(), 1);
    EXPECT_EQ(leftOut[0].toObject()["firstStep"].toInt(), 10);
}
