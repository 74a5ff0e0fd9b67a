/*
 * Splits a test's rows into flow-curve runs. find() first groups steps into temperature plateaus
 * and ramp stretches by each step's temperature spread. It then cuts each plateau into one-way
 * speed runs with monotonicRuns() and turns each into a curve with curveOf(), keeping those with
 * readings at both derived speeds. Finally assignGels() hands each kept run the gels recorded
 * after it. Steps that give no run are collected in leftOut with a reason.
 */
#include "results/FlowRuns.h"

#include "common/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool rotating(double speed)
{
    // A speed of 0.1 rpm or less counts as standing, and a standing step ends any run.
    return speed > 0.1;
}

// The temperatures of each step's readings: lowest and highest, indexed by step number.
struct StepTemperatures {
    std::vector<double> low;
    std::vector<double> high;
    std::vector<bool> any;

    // The vectors hold lastStep + 1 entries, so a step number indexes them directly. Rows whose
    // step falls outside 0..lastStep are ignored. any[i] stays false for a step with no rows.
    explicit StepTemperatures(const ResultTable &rows, int lastStep)
        : low(size_t(lastStep) + 1), high(size_t(lastStep) + 1), any(size_t(lastStep) + 1, false)
    {
        for (const ResultRow &r : rows) {
            const int s = int(r[ResultRow::Step]);
            if (s < 0 || s > lastStep)
                continue;
            const double t = r[ResultRow::Temperature];
            const size_t i = size_t(s);
            low[i] = any[i] ? std::min(low[i], t) : t;
            high[i] = any[i] ? std::max(high[i], t) : t;
            any[i] = true;
        }
    }
};

QString degrees(double value, bool si)
{
    return NumberText::Fixed(value, 1) + QLatin1Char(' ') + FlowRuns::temperatureUnit(si);
}

QString speedText(double rpm)
{
    return NumberText::Text(std::round(rpm));
}

struct GelEvent {
    int row;
    int kind; // 0 10 s, 1 10 min, 2 30 min
    double value;
};

std::vector<GelEvent> gelEvents(const DerivedValues &d)
{
    std::vector<GelEvent> events;
    // The value and row vectors are walked in parallel up to the shorter length. A zero value
    // means no gel and is skipped.
    auto add = [&](const std::vector<double> &values, const std::vector<int> &rows, int kind) {
        for (size_t i = 0; i < values.size() && i < rows.size(); ++i)
            if (values[i] != 0.0)
                events.push_back({rows[i], kind, values[i]});
    };
    add(d.Gel10s, d.Gel10sRow, 0);
    add(d.Gel10m, d.Gel10mRow, 1);
    add(d.Gel30m, d.Gel30mRow, 2);
    std::sort(events.begin(), events.end(), [](const GelEvent &a, const GelEvent &b) { return a.row < b.row; });
    return events;
}

void assignGels(std::vector<FlowRun> &runs, const DerivedValues &d)
{
    const std::vector<GelEvent> events = gelEvents(d);
    for (size_t k = 0; k < runs.size(); ++k) {
        // Every run kept by find() holds its high and low speed readings, so back() and front()
        // have an element. The window lies strictly between this run's last row and the next run's
        // first row, and the last run's window has no end.
        const int after = runs[k].curve.readings.back().row;
        const int before =
            k + 1 < runs.size() ? runs[k + 1].curve.readings.front().row : std::numeric_limits<int>::max();
        for (const GelEvent &e : events) {
            if (e.row <= after || e.row >= before)
                continue;
            std::optional<double> &slot =
                e.kind == 0 ? runs[k].gel10s : (e.kind == 1 ? runs[k].gel10m : runs[k].gel30m);
            // Events come sorted by row, so the earliest gel of a kind in the window is kept and
            // later ones of that kind are ignored.
            if (!slot)
                slot = e.value;
        }
    }
}

} // namespace

namespace FlowRuns {

double temperatureTolerance(bool si)
{
    // A temperature difference converts without the 32-degree offset: 3 °F × 5/9 ≈ 1.667 °C.
    return si ? 3.0 * 5.0 / 9.0 : 3.0;
}

QString temperatureUnit(bool si)
{
    return si ? QStringLiteral("°C") : QStringLiteral("°F");
}

std::vector<StepSpan> monotonicRuns(const DerivedValues &d, int firstStep, int lastStep)
{
    std::vector<StepSpan> runs;
    // Steps beyond the derived speed list read as speed 0, so they end a run.
    const auto speed = [&](int s) { return s >= 0 && s < int(d.LastSpeed.size()) ? d.LastSpeed[size_t(s)] : 0.0; };
    lastStep = std::min(lastStep, d.LastStep);
    int s = std::max(1, firstStep);
    while (s <= lastStep) {
        if (!rotating(speed(s))) {
            ++s;
            continue;
        }
        StepSpan run{s, s};
        int direction = 0; // -1 falling, +1 rising
        // Example: with speeds 600, 300, 200, 100, 6, 3 and then a stop, direction becomes -1 at
        // the first pair. The run grows to the sixth step, and the standing step ends it.
        while (run.last < lastStep && rotating(speed(run.last + 1))) {
            const double here = speed(run.last);
            const double next = speed(run.last + 1);
            const int step = next < here ? -1 : (next > here ? 1 : 0);
            // Two equal neighbouring speeds end the run, and the next run starts after them
            // instead of sharing the step.
            if (step == 0 || (direction != 0 && step != direction))
                break;
            direction = step;
            ++run.last;
        }
        runs.push_back(run);
        // Where the direction turns, the turning step also starts the next run.
        const bool turns = run.last < lastStep && rotating(speed(run.last + 1))
            && speed(run.last + 1) != speed(run.last) && run.last > run.first;
        s = turns ? run.last : run.last + 1;
    }
    return runs;
}

FlowCurve curveOf(const ResultTable &rows, const DerivedValues &d, const StepSpan &steps)
{
    FlowCurve curve;
    for (int s = steps.first; s <= steps.last; ++s) {
        // A step with no last-row entry, a row index outside the table, or a row recorded for
        // another step gives no reading. So a curve may hold fewer readings than its span has
        // steps.
        if (s < 0 || s >= int(d.LastRow.size()))
            continue;
        const int row = d.LastRow[size_t(s)];
        if (row < 0 || row >= int(rows.size()) || int(rows[size_t(row)][ResultRow::Step]) != s)
            continue;
        const ResultRow &r = rows[size_t(row)];
        FlowReading reading;
        reading.step = s;
        reading.row = row;
        reading.speed = d.LastSpeed[size_t(s)];
        reading.shearRate = r[ResultRow::ShearRate];
        reading.dial = d.LastDial[size_t(s)];
        reading.stress = r[ResultRow::ShearStress];
        reading.temperature = r[ResultRow::Temperature];
        curve.readings.push_back(reading);
    }
    return curve;
}

FlowRunSplit find(const ResultTable &rows, const DerivedValues &d, bool si)
{
    FlowRunSplit split;
    // With no step past zero or no last rows, the split is empty.
    if (d.LastStep < 1 || d.LastRow.empty())
        return split;
    const double tolerance = temperatureTolerance(si);
    const StepTemperatures temps(rows, d.LastStep);

    // Plateaus of steady steps; ramp steps in between are noted once per stretch.
    std::vector<StepSpan> plateaus;
    std::optional<StepSpan> plateau;
    double reference = 0;
    std::optional<LeftOutSteps> ramp;
    double rampLow = 0;
    double rampHigh = 0;
    auto closeRamp = [&] {
        if (!ramp)
            return;
        ramp->reason =
            QStringLiteral("temperature ramp from %1 to %2").arg(NumberText::Fixed(rampLow, 1), degrees(rampHigh, si));
        split.leftOut.push_back(*ramp);
        ramp.reset();
    };
    auto closePlateau = [&] {
        if (plateau)
            plateaus.push_back(*plateau);
        plateau.reset();
    };
    for (int s = 1; s <= d.LastStep; ++s) {
        const size_t i = size_t(s);
        // Steps with no readings neither close nor extend a plateau or a ramp, so a plateau can
        // run across them.
        if (!temps.any[i] || i >= d.LastRow.size())
            continue;
        // With a tolerance of 3 °F, a step whose readings run from 120.0 to 124.0 is a ramp step.
        // Consecutive ramp steps merge into one left-out entry that spans their overall lowest and
        // highest temperatures.
        if (temps.high[i] - temps.low[i] > tolerance) {
            closePlateau();
            if (!ramp) {
                ramp = LeftOutSteps{s, s, {}};
                rampLow = temps.low[i];
                rampHigh = temps.high[i];
            }
            ramp->lastStep = s;
            rampLow = std::min(rampLow, temps.low[i]);
            rampHigh = std::max(rampHigh, temps.high[i]);
            continue;
        }
        closeRamp();
        const double t = rows[size_t(d.LastRow[i])][ResultRow::Temperature];
        // Example: with reference 120.0 °F, a step at 122.5 joins the plateau, and one at 123.5
        // starts a new plateau whose reference is 123.5.
        if (plateau && std::fabs(t - reference) <= tolerance) {
            plateau->last = s;
        } else {
            closePlateau();
            plateau = StepSpan{s, s};
            reference = t;
        }
    }
    closeRamp();
    closePlateau();

    // The derived high and low speeds are rounded to whole rpm before readings are looked up at
    // them.
    const int high = int(std::lround(d.HighSpeed));
    const int low = int(std::lround(d.LowSpeed));
    for (const StepSpan &p : plateaus) {
        for (const StepSpan &steps : monotonicRuns(d, p.first, p.last)) {
            if (steps.length() < 3)
                continue; // a stir before a gel, a gel reading: no flow curve
            FlowRun run;
            run.curve = curveOf(rows, d, steps);
            const bool hasHigh = run.curve.readingAt(high) != nullptr;
            const bool hasLow = run.curve.readingAt(low) != nullptr;
            if (!hasHigh || !hasLow) {
                // Example: with high 600 and low 300, a curve holding only the 600 rpm reading is
                // left out as "no 300 rpm reading".
                const QString missing = !hasHigh && !hasLow
                    ? QStringLiteral("no %1 or %2 rpm reading").arg(speedText(high), speedText(low))
                    : QStringLiteral("no %1 rpm reading").arg(speedText(hasHigh ? low : high));
                split.leftOut.push_back({steps.first, steps.last, missing});
                continue;
            }
            double sum = 0;
            for (const FlowReading &r : run.curve.readings)
                sum += r.temperature;
            // The readings are never empty here, since the high-speed reading is among them.
            run.temperature = sum / double(run.curve.readings.size());
            split.runs.push_back(std::move(run));
        }
    }
    // Ramp entries and missing-speed entries are added in two separate passes, so they are sorted
    // together by first step.
    std::sort(split.leftOut.begin(), split.leftOut.end(),
              [](const LeftOutSteps &a, const LeftOutSteps &b) { return a.firstStep < b.firstStep; });
    assignGels(split.runs, d);
    return split;
}

} // namespace FlowRuns
