/*
 * Turns a test's result rows and derived values into the API RP 13D rheology models. FlowCurve::of
 * picks the run of steps that serves as the flow curve. fromCurve reads the standard-speed dial
 * values off that curve for AV, the power laws and the API Herschel-Bulkley model, and fits a
 * least-squares Herschel-Bulkley model over all its readings. compute adds the whole test's PV, YP
 * and gels from the derived values, while ofRun recomputes PV and YP from one run's own readings.
 */
#include "results/RheologyModels.h"

#include "results/DerivedValues.h"
#include "results/FlowRuns.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

std::optional<double> positiveLog10(double value)
{
    // Zero, negative, NaN and infinite values give nullopt, which leaves the model's n and K unset
    // instead of producing a NaN.
    if (!(value > 0.0) || !std::isfinite(value))
        return std::nullopt;
    return std::log10(value);
}

} // namespace

// ---- flow curve

const FlowReading *FlowCurve::readingAt(int rpm) const
{
    // Readings are in step order, so the first reading near the speed wins when several match.
    for (const FlowReading &r : readings)
        if (Rheology::nearSpeed(r.speed, rpm))
            return &r;
    return nullptr;
}

std::optional<double> FlowCurve::dialAt(int rpm) const
{
    if (const FlowReading *r = readingAt(rpm))
        return r->dial;
    return std::nullopt;
}

FlowCurve FlowCurve::of(const ResultTable &rows, const DerivedValues &d)
{
    const std::vector<FlowRuns::StepSpan> runs = FlowRuns::monotonicRuns(d, 1, d.LastStep);
    if (runs.empty())
        return {};
    const FlowRuns::StepSpan *chosen = nullptr;
    // Index 1 holds the first PV/YP pair. A run qualifies only when both of the pair's steps lie
    // inside it.
    if (d.pairCount >= 1) {
        const int high = d.PairHighStep[1];
        const int low = d.PairLowStep[1];
        for (const FlowRuns::StepSpan &run : runs)
            if (run.contains(high) && run.contains(low)) {
                chosen = &run;
                break;
            }
    }
    if (!chosen) {
        chosen = &runs.front();
        // The strict > keeps the earliest of equally long runs.
        for (const FlowRuns::StepSpan &run : runs)
            if (run.length() > chosen->length())
                chosen = &run;
    }
    return FlowRuns::curveOf(rows, d, *chosen);
}

// ---- the API RP 13D models

namespace Rheology {

bool nearSpeed(double speed, int rpm)
{
    // 595 rpm counts as 600 (difference 5 < 10) but 590 does not; 3.4 counts as 3 rpm (0.4 < 0.5).
    return std::fabs(speed - rpm) < (rpm >= 100 ? 10.0 : 0.5);
}

PowerLaw powerLawPipe(std::optional<double> theta600, std::optional<double> theta300)
{
    PowerLaw p;
    if (!theta600 || !theta300)
        return p;
    const auto l600 = positiveLog10(*theta600);
    const auto l300 = positiveLog10(*theta300);
    if (!l600 || !l300)
        return p;
    // 3.32 is about 1/log10(600/300). For θ600 = 60 and θ300 = 40, n = 3.32 × 0.176 ≈ 0.585 and K
    // = 306.6 / 1022^0.585 ≈ 5.3.
    p.n = 3.32 * (*l600 - *l300);
    p.K = DynesPerDial * *theta600 / std::pow(1022.0, *p.n);
    return p;
}

PowerLaw powerLawAnnulus(std::optional<double> theta100, std::optional<double> theta3)
{
    PowerLaw p;
    if (!theta100 || !theta3)
        return p;
    const auto l100 = positiveLog10(*theta100);
    const auto l3 = positiveLog10(*theta3);
    if (!l100 || !l3)
        return p;
    // 0.657 is about 1/log10(100/3).
    p.n = 0.657 * (*l100 - *l3);
    p.K = DynesPerDial * *theta100 / std::pow(170.2, *p.n);
    return p;
}

HerschelBulkley apiHerschelBulkley(std::optional<double> theta600, std::optional<double> theta300,
                                   std::optional<double> theta6, std::optional<double> theta3)
{
    HerschelBulkley h;
    if (!theta6 || !theta3)
        return h;
    // τy is set as soon as θ6 and θ3 exist, even when n and K stay unset. With θ6 = 8 and θ3 = 6,
    // τy = 4.
    h.tauY = 2.0 * *theta3 - *theta6;
    if (!theta600 || !theta300)
        return h;
    const auto high = positiveLog10(*theta600 - *h.tauY);
    const auto low = positiveLog10(*theta300 - *h.tauY);
    if (!high || !low)
        return h;
    h.n = 3.32 * (*high - *low);
    // This K is in dial units, unlike the power laws' K, which carries DynesPerDial.
    h.K = (*theta300 - *h.tauY) / std::pow(511.0, *h.n);
    return h;
}

namespace {

// The best τy and K for one n, with τy within [0, tauMax]; the rates are scaled by the largest one so the
// powers stay near 1 whatever n is (K is scaled back by the caller).
struct LinearFit {
    double tauY = 0;
    double kScaled = 0;
    // Infinity marks a degenerate n, so it never beats any grid point.
    double sse = std::numeric_limits<double>::infinity();
};

LinearFit bestForExponent(const std::vector<double> &scaledRates, const std::vector<double> &stresses, double n,
                          double tauMax)
{
    const size_t count = stresses.size();
    std::vector<double> x(count);
    double xMean = 0;
    double tMean = 0;
    for (size_t i = 0; i < count; ++i) {
        // For a fixed n the model is linear in x = (γ/γmax)^n, τ = τy + k·x, fitted by ordinary
        // regression.
        x[i] = std::pow(scaledRates[i], n);
        xMean += x[i];
        tMean += stresses[i];
    }
    xMean /= double(count);
    tMean /= double(count);
    double sxx = 0;
    double sxt = 0;
    double xx = 0;
    for (size_t i = 0; i < count; ++i) {
        sxx += (x[i] - xMean) * (x[i] - xMean);
        sxt += (x[i] - xMean) * (stresses[i] - tMean);
        xx += x[i] * x[i];
    }
    LinearFit f;
    // Equal x values (for example, every scaled rate the same) give no slope, so this n keeps an
    // infinite sse.
    if (!(sxx > 0.0))
        return f;
    double k = sxt / sxx;
    double tau = tMean - k * xMean;
    if (tau < 0.0 || tau > tauMax) {
        tau = std::clamp(tau, 0.0, tauMax);
        double xt = 0;
        for (size_t i = 0; i < count; ++i)
            xt += x[i] * (stresses[i] - tau);
        // With τy held at the bound, k is the least-squares slope through that fixed intercept:
        // Σx(t−τ)/Σx².
        k = xt / xx;
    }
    double sse = 0;
    for (size_t i = 0; i < count; ++i) {
        const double r = stresses[i] - tau - k * x[i];
        sse += r * r;
    }
    f.tauY = tau;
    f.kScaled = k;
    f.sse = sse;
    return f;
}

} // namespace

HerschelBulkleyFit fitHerschelBulkley(const std::vector<RateStress> &readings)
{
    HerschelBulkleyFit fit;
    std::vector<double> rates;
    std::vector<double> stresses;
    for (const RateStress &r : readings) {
        // Only positive, finite rates with finite stresses enter the fit.
        if (r.rate > 0.0 && std::isfinite(r.rate) && std::isfinite(r.stress)) {
            rates.push_back(r.rate);
            stresses.push_back(r.stress);
        }
    }
    fit.points = int(rates.size());
    std::vector<double> distinct = rates;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // Rates count as distinct only when exactly unequal.
    fit.speeds = int(distinct.size());
    if (int(distinct.size()) < MinimumFitSpeeds)
        return fit;

    const double rateMax = distinct.back();
    std::vector<double> scaled(rates.size());
    for (size_t i = 0; i < rates.size(); ++i)
        scaled[i] = rates[i] / rateMax;
    // τy may not exceed the smallest stress, and it is floored at 0 when that stress is negative.
    const double tauMax = std::max(0.0, *std::min_element(stresses.begin(), stresses.end()));
    auto at = [&](double n) { return bestForExponent(scaled, stresses, n, tauMax); };

    // A grid over the flow indices drilling fluids show (far thinning to thickening), then golden section
    // inside the grid cells on either side of the best grid point.
    constexpr double nLow = 0.01;
    constexpr double nHigh = 3.0;
    constexpr int gridPoints = 300;
    // The grid is geometric: ratio = 300^(1/299) ≈ 1.019, so each n is about 1.9 % above the last.
    const double ratio = std::pow(nHigh / nLow, 1.0 / (gridPoints - 1));
    std::vector<double> grid(gridPoints);
    int best = 0;
    double bestSse = std::numeric_limits<double>::infinity();
    for (int i = 0; i < gridPoints; ++i) {
        grid[size_t(i)] = nLow * std::pow(ratio, i);
        const double sse = at(grid[size_t(i)]).sse;
        if (sse < bestSse) {
            bestSse = sse;
            best = i;
        }
    }
    if (!std::isfinite(bestSse))
        return fit;
    // The bracket spans the neighbours of the best grid point; at the grid's ends it narrows to
    // one cell.
    double a = grid[size_t(std::max(0, best - 1))];
    double b = grid[size_t(std::min(gridPoints - 1, best + 1))];
    const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
    double c = b - golden * (b - a);
    double d = a + golden * (b - a);
    double fc = at(c).sse;
    double fd = at(d).sse;
    // Each step keeps one interior point and computes one new point. The search stops after 200
    // steps or once the bracket is narrower than 1e-12 relative to b.
    for (int i = 0; i < 200 && (b - a) > 1e-12 * std::max(1.0, b); ++i) {
        if (fc <= fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - golden * (b - a);
            fc = at(c).sse;
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + golden * (b - a);
            fd = at(d).sse;
        }
    }
    double n = (a + b) / 2.0;
    LinearFit f = at(n);
    // If the search settled off a grid point that fits better (an sse with several dips), the grid
    // point is taken instead.
    if (grid[size_t(best)] != n && at(grid[size_t(best)]).sse < f.sse) {
        n = grid[size_t(best)];
        f = at(n);
    }
    // A K of zero or less means stress does not rise with shear rate, so the model is left unset.
    if (!(f.kScaled > 0.0) || !std::isfinite(f.sse))
        return fit;

    double mean = 0;
    for (double t : stresses)
        mean += t;
    mean /= double(stresses.size());
    double sst = 0;
    for (double t : stresses)
        sst += (t - mean) * (t - mean);

    fit.tauY = f.tauY;
    fit.n = n;
    // τy + k(γ/γmax)^n equals τy + (k/γmax^n)γ^n, which undoes the rate scaling.
    fit.K = f.kScaled / std::pow(rateMax, n);
    fit.rms = std::sqrt(f.sse / double(stresses.size()));
    // With every stress equal there is no variance to explain, so R² stays unset.
    if (sst > 0.0)
        fit.r2 = 1.0 - f.sse / sst;
    return fit;
}

} // namespace Rheology

// ---- everything for one test

RheologyModels RheologyModels::fromCurve(FlowCurve curve)
{
    RheologyModels m;
    m.flowCurve = std::move(curve);
    const FlowCurve &c = m.flowCurve;
    if (const auto t600 = c.dialAt(600))
        m.av = *t600 / 2.0;
    m.pipe = Rheology::powerLawPipe(c.dialAt(600), c.dialAt(300));
    m.annulus = Rheology::powerLawAnnulus(c.dialAt(100), c.dialAt(3));
    m.api = Rheology::apiHerschelBulkley(c.dialAt(600), c.dialAt(300), c.dialAt(6), c.dialAt(3));

    std::vector<Rheology::RateStress> points;
    for (const FlowReading &r : c.readings)
        points.push_back({r.shearRate, r.dial});
    m.fit = Rheology::fitHerschelBulkley(points);
    return m;
}

RheologyModels RheologyModels::compute(const ResultTable &rows, const DerivedValues &derived)
{
    RheologyModels m = fromCurve(FlowCurve::of(rows, derived));
    if (derived.pairCount >= 1) {
        m.pv = derived.PV[1];
        m.yp = derived.YP[1];
    }
    auto gel = [](const std::vector<double> &table) -> std::optional<double> {
        // A zero gel value is treated as not measured.
        if (table.size() > 1 && table[1] != 0.0)
            return table[1];
        return std::nullopt;
    };
    m.gel10s = gel(derived.Gel10s);
    m.gel10m = gel(derived.Gel10m);
    m.gel30m = gel(derived.Gel30m);
    return m;
}

RheologyModels RheologyModels::ofRun(const FlowRun &run, const DerivedValues &derived)
{
    RheologyModels m = fromCurve(run.curve);
    m.temperature = run.temperature;
    // The pair the derived values use: 600/300 rpm, or 300/100 rpm in a test without 600 rpm.
    const auto high = m.flowCurve.dialAt(int(std::lround(derived.HighSpeed)));
    const auto low = m.flowCurve.dialAt(int(std::lround(derived.LowSpeed)));
    if (high && low) {
        if (derived.Has600) {
            m.pv = *high - *low;
            m.yp = *low - *m.pv;
        } else {
            // With θ = YP + PV·rpm/300, θ300 − θ100 = PV·2/3, hence the factor 1.5. For θ300 = 40
            // and θ100 = 25, PV = 22.5 and YP = 17.5.
            m.pv = (*high - *low) * 1.5;
            m.yp = *high - *m.pv;
        }
    }
    m.gel10s = run.gel10s;
    m.gel10m = run.gel10m;
    m.gel30m = run.gel30m;
    return m;
}
