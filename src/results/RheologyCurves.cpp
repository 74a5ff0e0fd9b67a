/*
 * Builds model curves to lay over a flow chart whose x axis is shear rate or speed and whose y
 * axis is shear stress or Fann dial. appliesTo picks those chart types from ChartTypes. forChart
 * samples a RheologyModels' least-squares Herschel-Bulkley fit and its pipe and annulus power laws
 * across the flow curve's shear-rate range. The models work in shear rate and dial units, so
 * forChart takes from the readings the ratio of each chart column to those units and scales every
 * sampled point by it.
 */
#include "results/RheologyCurves.h"

#include "results/ChartTypes.h"

#include <cmath>
#include <functional>

namespace {

bool plotsStress(int column)
{
    return column == ResultRow::ShearStress || column == ResultRow::Fann;
}

bool plotsRate(int column)
{
    return column == ResultRow::ShearRate || column == ResultRow::Speed;
}

double columnOf(const FlowReading &r, int column)
{
    switch (column) {
    case ResultRow::ShearRate: return r.shearRate;
    case ResultRow::Speed: return r.speed;
    case ResultRow::ShearStress: return r.stress;
    case ResultRow::Fann: return r.dial;
    default: return 0.0;
    }
}

} // namespace

namespace RheologyCurves {

bool appliesTo(int chartType)
{
    // An index outside the table has no info to look up, so it never applies.
    if (chartType < 0 || chartType >= ChartTypes::Count)
        return false;
    const ChartTypeInfo &info = ChartTypes::info(chartType);
    return plotsRate(info.xColumn) && plotsStress(info.yColumn);
}

QList<ChartCurve> forChart(const RheologyModels &m, int chartType, int samples)
{
    QList<ChartCurve> curves;
    // samples − 1 divides the step exponent below, so fewer than two samples draw nothing.
    if (!appliesTo(chartType) || samples < 2)
        return curves;
    const ChartTypeInfo &info = ChartTypes::info(chartType);

    // The ratios come from the first usable reading. With a Speed axis, xPerRate is rpm per s-1;
    // with a ShearStress axis, yPerDial is stress units per dial degree. Each sampled rate and
    // dial value is mapped into the chart's own columns with them.
    double xPerRate = 0;
    double yPerDial = 0;
    double rateMin = 0;
    double rateMax = 0;
    for (const FlowReading &r : m.flowCurve.readings) {
        // Zero, negative and NaN rates are skipped; rateMin stays 0 until the first rate above
        // zero is seen.
        if (!(r.shearRate > 0.0))
            continue;
        rateMin = rateMin > 0.0 ? std::min(rateMin, r.shearRate) : r.shearRate;
        rateMax = std::max(rateMax, r.shearRate);
        if (xPerRate == 0.0)
            xPerRate = columnOf(r, info.xColumn) / r.shearRate;
        if (yPerDial == 0.0 && r.dial > 0.0)
            yPerDial = columnOf(r, info.yColumn) / r.dial;
    }
    // A single distinct rate leaves no range to sample, and a zero ratio would flatten the curve
    // onto an axis, so either gives no curves.
    if (!(rateMax > rateMin) || !(xPerRate > 0.0) || !(yPerDial > 0.0))
        return curves;

    auto curve = [&](const QString &label, ChartColor color, bool dashed, const std::function<double(double)> &dial) {
        ChartCurve c;
        c.label = label;
        c.color = color;
        c.dashed = dashed;
        // With rateMin 5.1, rateMax 1022 and 3 samples, the rates are 5.1, about 72.2 and 1022.
        for (int i = 0; i < samples; ++i) {
            // Geometric steps: as many samples in each decade, where the curves bend most at low rates.
            const double rate = rateMin * std::pow(rateMax / rateMin, double(i) / double(samples - 1));
            // A value that is not finite (an overflowing power or a NaN) is dropped, so a curve
            // can hold fewer than samples points.
            const double y = dial(rate) * yPerDial;
            if (std::isfinite(y))
                c.points.append(QPointF(rate * xPerRate, y));
        }
        curves.append(c);
    };
    const Rheology::HerschelBulkleyFit &fit = m.fit;
    if (fit.tauY && fit.n && fit.K) {
        // The curves' colours stay well apart from the test's blue and every overlay's colour.
        curve(QStringLiteral("Herschel-Bulkley fit"), {0, 0, 0}, false,
              [&](double rate) { return *fit.tauY + *fit.K * std::pow(rate, *fit.n); });
    }
    auto powerLaw = [&](const QString &label, ChartColor color, const Rheology::PowerLaw &p) {
        if (p.n && p.K)
            curve(label, color, true,
                  [&](double rate) { return *p.K / Rheology::DynesPerDial * std::pow(rate, *p.n); });
    };
    powerLaw(QStringLiteral("Power law, pipe"), {90, 0, 140}, m.pipe);
    powerLaw(QStringLiteral("Power law, annulus"), {255, 105, 180}, m.annulus);
    return curves;
}

} // namespace RheologyCurves
