#pragma once
// A test split into its flow-curve runs. A lab runs the 600/300/200/100/6/3 rpm flow curve at one
// temperature, heats, runs it again, and so on, with gels after some of them; each of those flow curves
// is one run with its own temperature and its own models.
//
// The rules:
// - A step is at a temperature ramp when its readings span more than the tolerance (3 °F, the same
//   1.67 °C in SI, so a test splits the same way in either unit system). Ramp steps are left out.
// - A temperature plateau is a stretch of consecutive steps, none at a ramp, whose readings the models
//   would use (each step's last reading) lie within the tolerance of the plateau's first step.
// - Inside a plateau, a flow curve is a run of at least three consecutive turning steps whose speed keeps
//   falling (or keeps rising) — the same runs the single-test models use. It is a usable run when it
//   holds the pair the models need: 600 and 300 rpm (300 and 100 rpm in a test without 600 rpm, as the
//   derived values pair them). A curve without it is left out, with the reason.
// - The gels of a run are the gels the derived values found after its last reading and before the next
//   run's first reading.
#include "results/DerivedValues.h"
#include "results/ResultRow.h"
#include "results/RheologyModels.h"
#include <cstddef> // ResultRow.h uses size_t without including it

#include <QString>
#include <optional>
#include <vector>

struct FlowRun {
    FlowCurve curve;        // the last reading of each step, each with its temperature
    double temperature = 0; // mean temperature of those readings, unit system of the rows
    // Gel strengths recorded after the run, dial degrees.
    std::optional<double> gel10s;
    std::optional<double> gel10m;
    std::optional<double> gel30m;
};

// Steps that give no run, and why ("temperature ramp from 121.0 to 148.0 °F", "no 300 rpm reading").
struct LeftOutSteps {
    int firstStep = 0;
    int lastStep = 0;
    QString reason;
};

struct FlowRunSplit {
    std::vector<FlowRun> runs; // in test order
    std::vector<LeftOutSteps> leftOut;
};

namespace FlowRuns {

// Readings further apart than this are not at one temperature: 3 °F, or 5/3 °C in SI.
double temperatureTolerance(bool si);
QString temperatureUnit(bool si); // "°F" or "°C"

struct StepSpan {
    int first = 0;
    int last = 0;
    int length() const { return last - first + 1; }
    bool contains(int step) const { return step >= first && step <= last; }
};

// Maximal runs of consecutive turning steps between firstStep and lastStep whose speeds keep moving one
// way; neighbouring runs share the step where the direction turns.
std::vector<StepSpan> monotonicRuns(const DerivedValues &derived, int firstStep, int lastStep);

// The readings of steps first..last as a flow curve (the last reading of each step).
FlowCurve curveOf(const ResultTable &rows, const DerivedValues &derived, const StepSpan &steps);

// rows: a test's result rows (in the unit system si says); derived: what DerivedValues made of them.
FlowRunSplit find(const ResultTable &rows, const DerivedValues &derived, bool si);

} // namespace FlowRuns
