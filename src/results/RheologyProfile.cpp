/*
 * Splits a test's rows into flow-curve runs, computes each run's models, and keeps the steps left
 * without a run.
 */
#include "results/RheologyProfile.h"

RheologyProfile RheologyProfile::of(const ResultTable &rows, const DerivedValues &derived, bool si)
{
    RheologyProfile p;
    p.si = si;
    FlowRunSplit split = FlowRuns::find(rows, derived, si);
    p.runs.reserve(split.runs.size());
    for (const FlowRun &run : split.runs)
        p.runs.push_back(RheologyModels::ofRun(run, derived));
    p.leftOut = std::move(split.leftOut);
    // With no runs, first falls back to the models of the whole test.
    p.first = p.runs.empty() ? RheologyModels::compute(rows, derived) : p.runs.front();
    return p;
}
