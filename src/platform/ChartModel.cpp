/*
 * Implements a chart model with no widget: a grid of series by slots where a slot counts only once
 * written, and a written count and one-past-highest index per series kept in step with each write.
 * Most setters compare before storing and emit one of textChanged, structureChanged, rangeChanged,
 * pointsChanged or pointsShifted, so a listening view redoes only what changed. The check in
 * drawable decides what visiblePoints, fitPoints and visibleCurvePoints return, while the stored
 * values stay as given. fit runs a least-squares line or power curve over a series' visible
 * points, and fitPoints samples that curve across the x range it was fitted on.
 */
#include "platform/ChartModel.h"

#include <algorithm>
#include <cmath>

namespace {

// A point counts only when neither coordinate is NaN or infinite; both fits and every drawability
// check start from this.
bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Least squares of v = c0 + c1 * u; false when the u values do not spread.
bool leastSquares(const std::vector<double> &u, const std::vector<double> &v, double &c0, double &c1)
{
    const size_t n = u.size();
    // One point cannot fix a slope, so fewer than two values fail before any division.
    if (n < 2)
        return false;
    // Means come first so the sums below are taken about them, which keeps the slope formula
    // simple.
    double mu = 0, mv = 0;
    for (size_t i = 0; i < n; ++i) {
        mu += u[i];
        mv += v[i];
    }
    mu /= double(n);
    mv /= double(n);
    double suu = 0, suv = 0;
    for (size_t i = 0; i < n; ++i) {
        suu += (u[i] - mu) * (u[i] - mu);
        suv += (u[i] - mu) * (v[i] - mv);
    }
    // Written as a negation so a zero spread (all u equal, e.g. {2,2,2}) and a NaN sum both fail.
    if (!(suu > 0))
        return false;
    // Example: u={1,2,3}, v={2,4,6} gives mu=2, mv=4, suu=2, suv=4, so c1=2 and c0=0.
    c1 = suv / suu;
    c0 = mv - c1 * mu;
    // Sums that overflowed to infinity are reported as a failed fit rather than returned.
    return std::isfinite(c0) && std::isfinite(c1);
}

} // namespace

// ---------------------------------------------------------------------------------------------- FitCurve

double FitCurve::valueAt(double x) const
{
    // For x <= 0 std::pow can return NaN; fitPoints drops such samples through drawable.
    if (method == PlottingMethod::PointsWithPowerCurve)
        return a * std::pow(x, b);
    return a + b * x;
}

std::optional<FitCurve> FitCurve::straightLine(const QList<QPointF> &points)
{
    std::vector<double> xs, ys;
    // Non-finite points are skipped in pairs so xs and ys stay parallel for leastSquares.
    for (const QPointF &p : points) {
        if (!finite(p))
            continue;
        xs.push_back(p.x());
        ys.push_back(p.y());
    }
    FitCurve f;
    f.method = PlottingMethod::PointsWithLine;
    if (!leastSquares(xs, ys, f.a, f.b))
        return std::nullopt;
    // xs holds at least two values here because leastSquares succeeded, so dereferencing the
    // extremes is sound.
    const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
    f.xMin = *lo;
    f.xMax = *hi;
    return f;
}

std::optional<FitCurve> FitCurve::powerCurve(const QList<QPointF> &points)
{
    std::vector<double> lx, ly;
    double xMin = 0, xMax = 0;
    for (const QPointF &p : points) {
        // A logarithm needs both coordinates above zero, so other points are left out of this fit.
        if (!finite(p) || p.x() <= 0 || p.y() <= 0)
            continue;
        // The x range is kept in the original units; the first kept point sets both ends because
        // lx is still empty then.
        if (lx.empty() || p.x() < xMin)
            xMin = p.x();
        if (lx.empty() || p.x() > xMax)
            xMax = p.x();
        lx.push_back(std::log(p.x()));
        ly.push_back(std::log(p.y()));
    }
    FitCurve f;
    f.method = PlottingMethod::PointsWithPowerCurve;
    double lnA = 0;
    // Fits ln y = ln a + b ln x; e.g. points (1,2) and (2,8) give b=2 and ln a = ln 2, so a=2 and
    // y = 2x^2.
    if (!leastSquares(lx, ly, lnA, f.b))
        return std::nullopt;
    f.a = std::exp(lnA);
    f.xMin = xMin;
    f.xMax = xMax;
    return f;
}

// -------------------------------------------------------------------------------------------- ChartModel

ChartModel::ChartModel(QObject *parent) : QObject(parent)
{
    // A new model has one y axis and one series; capacity_ is 0, so that series has no slots until
    // setSize.
    yAxes_.resize(1);
    series_.resize(1);
}

const ChartModel::Series *ChartModel::seriesAt(int series) const
{
    // Out-of-range indices yield null, which every public accessor turns into a no-op or a default
    // value.
    return series >= 0 && series < int(series_.size()) ? &series_[size_t(series)] : nullptr;
}

ChartModel::Series *ChartModel::seriesAt(int series)
{
    return series >= 0 && series < int(series_.size()) ? &series_[size_t(series)] : nullptr;
}

const ChartModel::YAxis *ChartModel::yAxisAt(int axis) const
{
    return axis >= 0 && axis < int(yAxes_.size()) ? &yAxes_[size_t(axis)] : nullptr;
}

ChartModel::YAxis *ChartModel::yAxisAt(int axis)
{
    return axis >= 0 && axis < int(yAxes_.size()) ? &yAxes_[size_t(axis)] : nullptr;
}

// Rebuilds both counters from the slots; e.g. slots 1 and 4 written out of 6 give written=2 and
// end=5.
void ChartModel::recount(Series &s)
{
    s.written = 0;
    s.end = 0;
    for (size_t i = 0; i < s.cells.size(); ++i) {
        if (s.cells[i].written) {
            ++s.written;
            s.end = int(i) + 1;
        }
    }
}

// ---- texts

void ChartModel::setTitle(const QString &text)
{
    if (title_ == text)
        return;
    title_ = text;
    emit textChanged();
}

void ChartModel::setSubtitle(const QString &text)
{
    if (subtitle_ == text)
        return;
    subtitle_ = text;
    emit textChanged();
}

void ChartModel::setXLabel(const QString &text)
{
    if (xLabel_ == text)
        return;
    xLabel_ = text;
    emit textChanged();
}

void ChartModel::setYLabel(const QString &text, int axis)
{
    YAxis *a = yAxisAt(axis);
    if (!a || a->label == text)
        return;
    a->label = text;
    emit textChanged();
}

QString ChartModel::yLabel(int axis) const
{
    const YAxis *a = yAxisAt(axis);
    return a ? a->label : QString();
}

// ---- size

void ChartModel::setSize(int seriesCount, int pointCapacity)
{
    seriesCount = std::max(0, seriesCount);
    pointCapacity = std::max(0, pointCapacity);
    // No signal when neither dimension changes.
    if (seriesCount == int(series_.size()) && pointCapacity == capacity_)
        return;
    series_.resize(size_t(seriesCount));
    capacity_ = pointCapacity;
    for (Series &s : series_) {
        // Series added by the resize have no cells and get capacity_ of them; growing keeps
        // values, shrinking drops the slots past the new capacity.
        if (int(s.cells.size()) != capacity_) {
            s.cells.resize(size_t(capacity_));
            recount(s);
        }
    }
    emit structureChanged();
}

// ---- point values

bool ChartModel::setPoint(int series, int index, double x, double y)
{
    Series *s = seriesAt(series);
    // capacity_ equals each series' cell count after setSize, so this bound also bounds cells.
    if (!s || index < 0 || index >= capacity_)
        return false;
    Slot &c = s->cells[size_t(index)];
    // The counters move only on a slot's first write; overwriting keeps them as they are.
    if (!c.written) {
        c.written = true;
        ++s->written;
        s->end = std::max(s->end, index + 1);
    }
    c.x = x;
    c.y = y;
    // Emitted even when the same value is written again.
    emit pointsChanged(series, index);
    return true;
}

std::optional<QPointF> ChartModel::point(int series, int index) const
{
    const Series *s = seriesAt(series);
    // The bounds checks come first so cells is indexed only inside its size.
    if (!s || index < 0 || index >= capacity_ || !s->cells[size_t(index)].written)
        return std::nullopt;
    const Slot &c = s->cells[size_t(index)];
    return QPointF(c.x, c.y);
}

double ChartModel::xValue(int series, int index) const
{
    const auto p = point(series, index);
    return p ? p->x() : 0.0;
}

double ChartModel::yValue(int series, int index) const
{
    const auto p = point(series, index);
    return p ? p->y() : 0.0;
}

int ChartModel::setSeriesPoints(int series, const QList<QPointF> &points)
{
    Series *s = seriesAt(series);
    if (!s)
        return 0;
    // Points beyond the capacity are dropped; e.g. capacity 5 and 8 points gives n=5.
    const int n = std::min(int(points.size()), capacity_);
    // The loop covers the whole capacity so slots after the new points are emptied too.
    for (int i = 0; i < capacity_; ++i) {
        Slot &c = s->cells[size_t(i)];
        if (i < n)
            c = Slot{points[i].x(), points[i].y(), true};
        else
            c = Slot{};
    }
    // Slots 0..n-1 are all written, so both counters equal n with no recount.
    s->written = n;
    s->end = n;
    // fromIndex 0 because the whole series was replaced.
    emit pointsChanged(series, 0);
    return n;
}

QList<QPointF> ChartModel::writtenPoints(int series) const
{
    QList<QPointF> out;
    const Series *s = seriesAt(series);
    if (!s)
        return out;
    out.reserve(s->written);
    // Stopping at end skips the trailing slots that were never written.
    for (int i = 0; i < s->end; ++i) {
        const Slot &c = s->cells[size_t(i)];
        if (c.written)
            out.append(QPointF(c.x, c.y));
    }
    return out;
}

int ChartModel::writtenCount(int series) const
{
    const Series *s = seriesAt(series);
    return s ? s->written : 0;
}

int ChartModel::endIndex(int series) const
{
    const Series *s = seriesAt(series);
    return s ? s->end : 0;
}

void ChartModel::clearPoints(int series)
{
    Series *s = seriesAt(series);
    // An already empty series emits nothing.
    if (!s || s->written == 0)
        return;
    std::fill(s->cells.begin(), s->cells.end(), Slot{});
    s->written = 0;
    s->end = 0;
    emit pointsChanged(series, 0);
}

void ChartModel::clearAllPoints()
{
    for (int i = 0; i < seriesCount(); ++i)
        clearPoints(i);
}

void ChartModel::shiftLeft(int n)
{
    if (n <= 0 || capacity_ == 0)
        return;
    // n is clamped so a shift of the full capacity or more empties every series; e.g. capacity 10,
    // n=3 moves slots 3..9 to 0..6 and empties 7..9.
    n = std::min(n, capacity_);
    for (Series &s : series_) {
        std::move(s.cells.begin() + n, s.cells.end(), s.cells.begin());
        std::fill(s.cells.end() - n, s.cells.end(), Slot{});
        // Written slots may have left at the front, so both counters are rebuilt.
        recount(s);
    }
    emit pointsShifted(n);
}

// ---- series look

void ChartModel::setSeriesLabel(int series, const QString &label)
{
    Series *s = seriesAt(series);
    if (!s || s->label == label)
        return;
    s->label = label;
    emit structureChanged();
}

QString ChartModel::seriesLabel(int series) const
{
    const Series *s = seriesAt(series);
    return s ? s->label : QString();
}

void ChartModel::setSeriesColor(int series, const ChartColor &color)
{
    Series *s = seriesAt(series);
    if (!s || s->color == color)
        return;
    s->color = color;
    emit structureChanged();
}

void ChartModel::clearSeriesColor(int series)
{
    Series *s = seriesAt(series);
    if (!s || !s->color)
        return;
    s->color.reset();
    emit structureChanged();
}

std::optional<ChartColor> ChartModel::seriesColor(int series) const
{
    const Series *s = seriesAt(series);
    return s ? s->color : std::nullopt;
}

void ChartModel::setSeriesMarker(int series, MarkerShape shape)
{
    Series *s = seriesAt(series);
    if (!s || s->marker == shape)
        return;
    s->marker = shape;
    emit structureChanged();
}

MarkerShape ChartModel::seriesMarker(int series) const
{
    const Series *s = seriesAt(series);
    return s ? s->marker : MarkerShape::Default;
}

void ChartModel::setSeriesYAxis(int series, int axis)
{
    Series *s = seriesAt(series);
    // The axis is not checked against yAxisCount here; seriesYAxis falls back to 0 when it lies
    // beyond.
    if (!s || axis < 0 || s->yAxis == axis)
        return;
    s->yAxis = axis;
    emit structureChanged();
}

int ChartModel::seriesYAxis(int series) const
{
    const Series *s = seriesAt(series);
    // A series pointing past the y axes in use is scaled by axis 0.
    return s && s->yAxis < yAxisCount() ? s->yAxis : 0;
}

// ---- axes

void ChartModel::setXScale(AxisScale scale)
{
    if (xScale_ == scale)
        return;
    xScale_ = scale;
    emit structureChanged();
}

void ChartModel::setXKind(AxisKind kind)
{
    if (xKind_ == kind)
        return;
    xKind_ = kind;
    emit structureChanged();
}

void ChartModel::setXRange(const AxisRange &range)
{
    if (xRange_ == range)
        return;
    xRange_ = range;
    emit rangeChanged();
}

void ChartModel::setYAxisCount(int count)
{
    // At least one y axis is kept, because curves and fallbacks use axis 0.
    count = std::max(1, count);
    if (count == yAxisCount())
        return;
    // Shrinking forgets the settings of the dropped axes.
    yAxes_.resize(size_t(count));
    emit structureChanged();
}

void ChartModel::setYScale(AxisScale scale, int axis)
{
    YAxis *a = yAxisAt(axis);
    if (!a || a->scale == scale)
        return;
    a->scale = scale;
    emit structureChanged();
}

AxisScale ChartModel::yScale(int axis) const
{
    const YAxis *a = yAxisAt(axis);
    return a ? a->scale : AxisScale::Linear;
}

void ChartModel::setYRange(const AxisRange &range, int axis)
{
    YAxis *a = yAxisAt(axis);
    if (!a || a->range == range)
        return;
    a->range = range;
    emit rangeChanged();
}

AxisRange ChartModel::yRange(int axis) const
{
    const YAxis *a = yAxisAt(axis);
    return a ? a->range : AxisRange{};
}

void ChartModel::setYAxisSide(AxisSide side, int axis)
{
    YAxis *a = yAxisAt(axis);
    if (!a || a->side == side)
        return;
    a->side = side;
    emit structureChanged();
}

AxisSide ChartModel::yAxisSide(int axis) const
{
    const YAxis *a = yAxisAt(axis);
    return a ? a->side : AxisSide::Left;
}

void ChartModel::setYAxisColor(const ChartColor &color, int axis)
{
    YAxis *a = yAxisAt(axis);
    if (!a || a->color == color)
        return;
    a->color = color;
    emit structureChanged();
}

std::optional<ChartColor> ChartModel::yAxisColor(int axis) const
{
    const YAxis *a = yAxisAt(axis);
    return a ? a->color : std::nullopt;
}

// ---- plotting method

void ChartModel::setPlottingMethod(PlottingMethod method)
{
    if (method_ == method)
        return;
    method_ = method;
    emit structureChanged();
}

PlottingMethod ChartModel::plottingMethodFromCode(int code)
{
    switch (code) {
    case 1: return PlottingMethod::Spline;
    case 2: return PlottingMethod::PointsWithLine;
    case 3: return PlottingMethod::PointsWithPowerCurve;
    default: return PlottingMethod::Lines;
    }
}

// ---- curves

void ChartModel::setCurves(const QList<ChartCurve> &curves)
{
    // Only an empty list over an empty list is skipped; any other call emits, even with an equal
    // list.
    if (curves.isEmpty() && curves_.isEmpty())
        return;
    curves_ = curves;
    emit structureChanged();
    // rangeChanged too, since ChartView counts curve points when it sets the axis ranges.
    emit rangeChanged();
}

QList<QPointF> ChartModel::visibleCurvePoints(int curve) const
{
    QList<QPointF> out;
    if (curve < 0 || curve >= curves_.size())
        return out;
    // Curves are always checked against y axis 0.
    for (const QPointF &p : curves_.at(curve).points)
        if (drawable(p, 0))
            out.append(p);
    return out;
}

// ---- what a view draws

bool ChartModel::drawable(const QPointF &p, int yAxis) const
{
    if (!finite(p))
        return false;
    // Only a value x axis is filtered by sign; date-time x values are never dropped for it.
    if (xKind_ == AxisKind::Value && xScale_ == AxisScale::Log && p.x() <= 0)
        return false;
    if (yScale(yAxis) == AxisScale::Log && p.y() <= 0)
        return false;
    return true;
}

QList<QPointF> ChartModel::visiblePoints(int series, int fromIndex) const
{
    QList<QPointF> out;
    const Series *s = seriesAt(series);
    if (!s)
        return out;
    // seriesYAxis gives 0 for an axis beyond the count, so the check uses the axis that actually
    // scales the series.
    const int axis = seriesYAxis(series);
    out.reserve(s->written);
    // A negative fromIndex starts at 0; slots at or past end are never written, so the loop stops
    // there.
    for (int i = std::max(0, fromIndex); i < s->end; ++i) {
        const Slot &c = s->cells[size_t(i)];
        const QPointF p(c.x, c.y);
        if (c.written && drawable(p, axis))
            out.append(p);
    }
    return out;
}

std::optional<FitCurve> ChartModel::fit(int series) const
{
    switch (method_) {
    // Fitting on visible points keeps values a log axis cannot show out of the fit.
    case PlottingMethod::PointsWithLine: return FitCurve::straightLine(visiblePoints(series));
    case PlottingMethod::PointsWithPowerCurve: return FitCurve::powerCurve(visiblePoints(series));
    default: return std::nullopt;
    }
}

QList<QPointF> ChartModel::fitPoints(int series, int samples) const
{
    QList<QPointF> out;
    const auto f = fit(series);
    // samples below 2 would divide by zero at samples - 1.
    if (!f || samples < 2)
        return out;
    // Geometric spacing needs xMin > 0; a straight line fitted through x <= 0 falls back to even
    // spacing.
    const bool geometric = xKind_ == AxisKind::Value && xScale_ == AxisScale::Log && f->xMin > 0;
    const int axis = seriesYAxis(series);
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / double(samples - 1);
        // Example with 3 samples from 1 to 100: geometric gives x = 1, 10, 100, linear gives 1,
        // 50.5, 100.
        const double x = geometric ? f->xMin * std::pow(f->xMax / f->xMin, t) : f->xMin + (f->xMax - f->xMin) * t;
        const QPointF p(x, f->valueAt(x));
        if (drawable(p, axis))
            out.append(p);
    }
    return out;
}

void ChartModel::reset()
{
    title_.clear();
    subtitle_.clear();
    xLabel_.clear();
    // A default Series has no cells, which matches capacity_ being set to 0 below.
    series_.assign(1, Series{});
    capacity_ = 0;
    xScale_ = AxisScale::Linear;
    xKind_ = AxisKind::Value;
    xRange_ = AxisRange{};
    yAxes_.assign(1, YAxis{});
    method_ = PlottingMethod::Lines;
    curves_.clear();
    // All three signals are emitted unconditionally so a view redraws texts, structure and ranges.
    emit textChanged();
    emit structureChanged();
    emit rangeChanged();
}
