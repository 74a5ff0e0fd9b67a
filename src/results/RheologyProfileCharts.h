#pragma once
// The two charts of a test's rheology profile, as models the Rheology window and the PDF report draw:
// - the flow curves: for each run its readings (one point per speed, shear stress in the models' dial-based
//   units against shear rate) and its fitted Herschel-Bulkley curve, each run in its own colour;
// - PV, YP and τy against the runs' temperatures (PV on the left axis in cP, YP and τy on the right one in
//   the stress unit).
#include "platform/ChartModel.h"
#include "results/RheologyProfile.h"

namespace RheologyProfileCharts {

// The colour and the marker of run i (several runs, each its own; the lists repeat after their ends).
ChartColor runColor(int run);
MarkerShape runMarker(int run);

void fillFlowCurves(ChartModel &model, const RheologyProfile &profile, int samples = 61);
void fillTemperatureTrend(ChartModel &model, const RheologyProfile &profile);

} // namespace RheologyProfileCharts
