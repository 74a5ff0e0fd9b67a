#pragma once
// The rheology of a test at every temperature it was measured at: the models of each flow-curve run
// (FlowRuns) in test order, and the steps that gave no run with the reason. The outputs (Rheology window,
// workbook sheet, PDF report, `k7100daq rheology`) show one column per run.
#include "results/DerivedValues.h"
#include "results/FlowRuns.h"
#include "results/ResultRow.h"
#include "results/RheologyModels.h"
#include <cstddef> // ResultRow.h uses size_t without including it

#include <vector>

struct RheologyProfile {
    bool si = false;
    std::vector<RheologyModels> runs; // each with its temperature, in test order
    std::vector<LeftOutSteps> leftOut;
    // The models every single-test output shows: the first run's, or, in a test without a usable run,
    // those of the test's flow curve as the derived values find it (so such a test shows what it always
    // did).
    RheologyModels first;

    // rows: a test's result rows in the unit system si says; derived: what DerivedValues made of them.
    static RheologyProfile of(const ResultTable &rows, const DerivedValues &derived, bool si);
};
