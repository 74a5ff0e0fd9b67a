/*
 * Fills chart models from a rheology profile. fillFlowCurves adds one series of readings per run.
 * It also adds a sampled Herschel-Bulkley curve for each run whose parameters are all set, and it
 * uses profile.first when there are no runs. fillTemperatureTrend plots PV, YP and τy against the
 * runs' temperatures on two y axes. Both reset the model first, scale dial-based stresses by
 * stressPerDial, and colour series index i with runColor(i), so a run's readings and its curve
 * match.
 */
#include "results/RheologyProfileCharts.h"

#include "results/RheologyProfileTable.h"
#include "results/RheologyTable.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Readings and curves of one run share its colour; the colours stay apart on screen and on paper.
constexpr ChartColor kRunColors[] = {{31, 119, 180}, {214, 39, 40},  {44, 160, 44}, {148, 103, 189},
                                     {255, 127, 14}, {23, 190, 207}, {140, 86, 75}, {227, 119, 194}};

// The factor from dial degrees to the shown stress is 1 in EI, where a degree reads as lb/100ft2,
// and Rheology::DynesPerDial in SI.
double stressPerDial(bool si)
{
    return si ? Rheology::DynesPerDial : 1.0;
}

} // namespace

namespace RheologyProfileCharts {

MarkerShape runMarker(int run)
{
    static constexpr MarkerShape shapes[] = {
        MarkerShape::Circle,           MarkerShape::Square, MarkerShape::Triangle, MarkerShape::Diamond,
        MarkerShape::InvertedTriangle, MarkerShape::Cross,  MarkerShape::Star,     MarkerShape::Plus};
    const int count = int(std::size(shapes));
    // The double modulo keeps any index in range: with 8 shapes, run -1 gives ((-1 % 8) + 8) % 8 =
    // 7 and run 9 gives 1.
    return shapes[size_t(((run % count) + count) % count)];
}

ChartColor runColor(int run)
{
    const int count = int(std::size(kRunColors));
    // This is the same wrap as runMarker, so run 8 reuses run 0's colour.
    return kRunColors[size_t(((run % count) + count) % count)];
}

void fillFlowCurves(ChartModel &model, const RheologyProfile &profile, int samples)
{
    const bool si = profile.si;
    const double perDial = stressPerDial(si);
    model.reset();
    model.setTitle(QStringLiteral("Flow Curves (dial-based stresses)"));
    model.setXLabel(QStringLiteral("Shear Rate (1/S)"));
    model.setYLabel(QStringLiteral("Shear Stress (%1)").arg(RheologyTable::stressUnit(si)));
    // A test without a usable run still shows the flow curve the models were computed from.
    std::vector<const RheologyModels *> runs;
    for (const RheologyModels &run : profile.runs)
        runs.push_back(&run);
    if (runs.empty() && !profile.first.flowCurve.readings.empty())
        runs.push_back(&profile.first);
    // The model is sized to the longest reading list, and to at least one series and one point
    // even when there is nothing to draw.
    int capacity = 1;
    for (const RheologyModels *run : runs)
        capacity = std::max(capacity, int(run->flowCurve.readings.size()));
    model.setSize(std::max(1, int(runs.size())), capacity);

    QList<ChartCurve> curves;
    for (int i = 0; i < int(runs.size()); ++i) {
        const RheologyModels &run = *runs[size_t(i)];
        QList<QPointF> points;
        // Only positive shear rates set the range, because the curve is sampled on a log scale; a
        // rateMin of 0 means no rate has been seen yet.
        double rateMin = 0;
        double rateMax = 0;
        for (const FlowReading &r : run.flowCurve.readings) {
            points.append(QPointF(r.shearRate, r.dial * perDial));
            if (r.shearRate > 0.0) {
                rateMin = rateMin > 0.0 ? std::min(rateMin, r.shearRate) : r.shearRate;
                rateMax = std::max(rateMax, r.shearRate);
            }
        }
        // Readings come in step order, so they are sorted by shear rate to draw the series left to
        // right.
        std::sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
        // A run with no temperature, such as the fallback flow curve, is headed "Test".
        const QString heading = run.temperature ? RheologyProfileTable::runHeading(run, si) : QStringLiteral("Test");
        model.setSeriesPoints(i, points);
        model.setSeriesLabel(i, heading);
        model.setSeriesColor(i, runColor(i));
        model.setSeriesMarker(i, runMarker(i));

        // The least-squares Herschel-Bulkley curve where there is one, else API RP 13D's (dashed).
        const Rheology::HerschelBulkley &fit = run.fit;
        const bool fitted = fit.tauY && fit.n && fit.K;
        const Rheology::HerschelBulkley &hb = fitted ? static_cast<const Rheology::HerschelBulkley &>(fit) : run.api;
        // No curve is drawn when a parameter is missing, when the positive shear rates do not span
        // a range, or when samples < 2, which would divide by zero in the exponent below.
        if (!(hb.tauY && hb.n && hb.K) || !(rateMax > rateMin) || samples < 2)
            continue;
        // The colour tells the run; the legend names each kind of curve once.
        const QString kind =
            fitted ? QStringLiteral("Herschel-Bulkley fit") : QStringLiteral("Herschel-Bulkley, API RP 13D");
        // Only the first curve of each kind gets a label, so the legend lists it once however many
        // runs draw it.
        bool named = false;
        for (const ChartCurve &c : curves)
            named = named || c.label == kind;
        ChartCurve curve;
        curve.label = named ? QString() : kind;
        curve.color = runColor(i);
        curve.dashed = !fitted;
        for (int k = 0; k < samples; ++k) {
            // Samples are evenly spaced in log rate from rateMin to rateMax: with 3 samples
            // between 5.11 and 1022, k = 1 gives 5.11 × 200^0.5 ≈ 72.3.
            const double rate = rateMin * std::pow(rateMax / rateMin, double(k) / double(samples - 1));
            const double y = (*hb.tauY + *hb.K * std::pow(rate, *hb.n)) * perDial;
            // Points where the model overflows or gives NaN are dropped, so a curve can hold fewer
            // than samples points.
            if (std::isfinite(y))
                curve.points.append(QPointF(rate, y));
        }
        curves.append(curve);
    }
    model.setCurves(curves);
}

void fillTemperatureTrend(ChartModel &model, const RheologyProfile &profile)
{
    const bool si = profile.si;
    const double perDial = stressPerDial(si);
    model.reset();
    model.setTitle(QStringLiteral("PV, YP and τy against Temperature"));
    model.setXLabel(QStringLiteral("Temperature (%1)").arg(FlowRuns::temperatureUnit(si)));
    model.setYAxisCount(2);
    model.setYLabel(QStringLiteral("PV (cP)"), 0);
    model.setYLabel(QStringLiteral("YP, τy (%1)").arg(RheologyTable::stressUnit(si)), 1);
    model.setYAxisSide(AxisSide::Right, 1);
    // There are three series (PV, YP, τy), each with room for one point per run.
    model.setSize(3, std::max(1, int(profile.runs.size())));
    struct Line {
        QString label;
        int axis;
        // Each line reads its value from a run's models. YP and τy are scaled by perDial; PV stays
        // in cP unscaled.
        std::function<std::optional<double>(const RheologyModels &)> value;
    };
    const Line lines[] = {
        {QStringLiteral("PV"), 0, [](const RheologyModels &m) { return m.pv; }},
        {QStringLiteral("YP"), 1,
         [perDial](const RheologyModels &m) { return m.yp ? std::optional(*m.yp * perDial) : std::nullopt; }},
        {QStringLiteral("τy"), 1,
         [perDial](const RheologyModels &m) {
             return m.api.tauY ? std::optional(*m.api.tauY * perDial) : std::nullopt;
         }},
    };
    for (int s = 0; s < 3; ++s) {
        QList<QPointF> points;
        for (const RheologyModels &run : profile.runs) {
            const auto v = lines[s].value(run);
            // A run without a temperature or a value leaves a gap in that series, not a zero.
            if (run.temperature && v)
                points.append(QPointF(*run.temperature, *v));
        }
        // Runs are in test order, which need not be temperature order, so the points are sorted by
        // temperature.
        std::sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
        model.setSeriesPoints(s, points);
        model.setSeriesLabel(s, lines[s].label);
        // The series reuse the run palette by index, so PV, YP and τy take its first three
        // colours.
        model.setSeriesColor(s, runColor(s));
        model.setSeriesYAxis(s, lines[s].axis);
    }
}

} // namespace RheologyProfileCharts
