/*
 * Turns one run's rheology models into the shared table form, and renders them as text and JSON.
 * models() is the one list of models and parameters, already scaled to the unit system; text() and
 * modelsJson() both read it, so names, decimals and N/A come out alike. readingCells and
 * readingsJson flag each reading through offTemperature, and aligned pads any grid of cells into
 * columns.
 */
#include "results/RheologyTable.h"

#include "common/NumberText.h"
#include "results/FlowRuns.h"

#include <QJsonArray>
#include <cmath>

namespace {

using NumberText::Fixed;
const QString kNotAvailable = QStringLiteral("N/A");

// An absent value stays absent rather than being scaled to zero.
std::optional<double> scaled(const std::optional<double> &value, double factor)
{
    if (!value)
        return std::nullopt;
    return *value * factor;
}

QString padRight(const QString &s, int width)
{
    // Text already as wide as width or wider is returned unchanged; padding never truncates.
    return s + QString(std::max(0, width - int(s.size())), QLatin1Char(' '));
}

QString padLeft(const QString &s, int width)
{
    return QString(std::max(0, width - int(s.size())), QLatin1Char(' ')) + s;
}

} // namespace

QString RheologyParameter::text() const
{
    // NaN and infinities read "N/A", like a missing value.
    if (!value || !std::isfinite(*value))
        return kNotAvailable;
    return Fixed(*value, decimals);
}

namespace RheologyTable {

QString stressUnit(bool si)
{
    return si ? QStringLiteral("dyn/cm2") : QStringLiteral("lb/100ft2");
}

QString convention(bool si)
{
    return si ? QStringLiteral("Model stresses are Fann 35 dial degrees × 5.11 dyn/cm2, as API RP 13D computes them; "
                               "the results grid shows the measured stress.")
              : QStringLiteral("Model stresses are Fann 35 dial degrees read as lb/100ft2, as API RP 13D does; "
                               "the results grid converts the measured stress (a degree is 1.067 lb/100ft2 there).");
}

QString offTemperatureNote(bool si)
{
    return si ? QStringLiteral("* more than 1.7 °C (3 °F) from the run's temperature")
              : QStringLiteral("* more than 3 °F from the run's temperature");
}

bool offTemperature(const FlowReading &reading, const RheologyModels &m, bool si)
{
    // The reference is the run's temperature, or else the mean of its readings' temperatures; a
    // run with neither is compared against 0.
    double reference = 0;
    if (m.temperature) {
        reference = *m.temperature;
    } else if (!m.flowCurve.readings.empty()) {
        for (const FlowReading &r : m.flowCurve.readings)
            reference += r.temperature / double(m.flowCurve.readings.size());
    }
    // Only a difference strictly greater than the tolerance flags the reading; one exactly at the
    // tolerance does not.
    return std::fabs(reading.temperature - reference) > FlowRuns::temperatureTolerance(si);
}

std::vector<RheologyModelRows> models(const RheologyModels &m, bool si)
{
    // Dial-based stresses: a degree is 1 lb/100ft2 (EI) or 5.11 dyn/cm2 (SI).
    const double stress = si ? Rheology::DynesPerDial : 1.0;
    const QString stressU = stressUnit(si);
    const QString cP = QStringLiteral("cP");
    // The pipe and annulus K values below take this unit and are passed unscaled.
    const QString powerK = QStringLiteral("dyn·s^n/cm2");
    const QString hbK = si ? powerK : QStringLiteral("lb·s^n/100ft2");

    std::vector<RheologyModelRows> out;
    // The order of models and parameters here is the order every output lists them in, and the
    // profile table indexes runs by position in it.
    out.push_back({QStringLiteral("Bingham plastic"),
                   {{QStringLiteral("PV"), cP, m.pv, 2, {}},
                    {QStringLiteral("YP"), stressU, scaled(m.yp, stress), 2, {}},
                    {QStringLiteral("AV"), cP, m.av, 2, {}}}});
    out.push_back({QStringLiteral("Gel strength"),
                   {{QStringLiteral("10-second gel"), stressU, scaled(m.gel10s, stress), 2, {}},
                    {QStringLiteral("10-minute gel"), stressU, scaled(m.gel10m, stress), 2, {}},
                    {QStringLiteral("30-minute gel"), stressU, scaled(m.gel30m, stress), 2, {}}}});
    out.push_back(
        {QStringLiteral("Power law, pipe (600/300 rpm)"),
         {{QStringLiteral("n"), QString(), m.pipe.n, 3, {}}, {QStringLiteral("K"), powerK, m.pipe.K, 4, {}}}});
    out.push_back(
        {QStringLiteral("Power law, annulus (100/3 rpm)"),
         {{QStringLiteral("n"), QString(), m.annulus.n, 3, {}}, {QStringLiteral("K"), powerK, m.annulus.K, 4, {}}}});
    out.push_back({QStringLiteral("Herschel-Bulkley, API RP 13D"),
                   {{QStringLiteral("τy"), stressU, scaled(m.api.tauY, stress), 2, {}},
                    {QStringLiteral("n"), QString(), m.api.n, 3, {}},
                    {QStringLiteral("K"), hbK, scaled(m.api.K, stress), 4, {}}}});
    out.push_back({QStringLiteral("Herschel-Bulkley, least squares"),
                   {{QStringLiteral("τy"), stressU, scaled(m.fit.tauY, stress), 2, {}},
                    {QStringLiteral("n"), QString(), m.fit.n, 3, {}},
                    {QStringLiteral("K"), hbK, scaled(m.fit.K, stress), 4, {}},
                    {QStringLiteral("R²"), QString(), m.fit.r2, 4, {}},
                    {QStringLiteral("RMS residual"), stressU, scaled(m.fit.rms, stress), 3, {}},
                    {QStringLiteral("Readings"), QString(), double(m.fit.points), 0, {}}}});
    // When the fit had too few distinct speeds, each missing fit parameter gets a note naming both
    // counts; a parameter that has a value gets no note.
    if (m.fit.speeds < Rheology::MinimumFitSpeeds) {
        const QString note = QStringLiteral("needs readings at %1 speeds or more (%2 here)")
                                 .arg(Rheology::MinimumFitSpeeds)
                                 .arg(m.fit.speeds);
        for (RheologyParameter &p : out.back().parameters)
            if (!p.value)
                p.note = note;
    }
    return out;
}

QString aligned(const std::vector<QStringList> &lines, const QList<int> &right, const QString &indent)
{
    // The first pass makes each column as wide as its widest cell over all lines; lines may hold
    // different numbers of cells.
    std::vector<int> widths;
    for (const QStringList &line : lines)
        for (int c = 0; c < line.size(); ++c) {
            if (c >= int(widths.size()))
                widths.push_back(0);
            widths[size_t(c)] = std::max(widths[size_t(c)], int(line.at(c).size()));
        }
    QString out;
    for (const QStringList &line : lines) {
        QString text = indent;
        for (int c = 0; c < line.size(); ++c) {
            if (c > 0)
                text += QStringLiteral("  ");
            text +=
                right.contains(c) ? padLeft(line.at(c), widths[size_t(c)]) : padRight(line.at(c), widths[size_t(c)]);
        }
        // Trailing spaces, such as the padding of a left-aligned last column or of an empty cell,
        // are stripped from each line.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        out += text + QLatin1Char('\n');
    }
    return out;
}

QStringList readingHeadings(bool si)
{
    return {QStringLiteral("Step"),
            QStringLiteral("Speed (rpm)"),
            QStringLiteral("Shear Rate (1/S)"),
            QStringLiteral("Fann 35 Dial (deg)"),
            QStringLiteral("Temp (%1)").arg(FlowRuns::temperatureUnit(si)),
            QStringLiteral("Off")};
}

QStringList readingCells(const FlowReading &r, const RheologyModels &m, bool si)
{
    // Speed and temperature show one decimal, shear rate and dial two; the last cell is "*" only
    // for an off-temperature reading.
    return {QString::number(r.step), Fixed(r.speed, 1),
            Fixed(r.shearRate, 2),   Fixed(r.dial, 2),
            Fixed(r.temperature, 1), offTemperature(r, m, si) ? QStringLiteral("*") : QString()};
}

QString text(const QString &testName, const RheologyModels &m, bool si)
{
    QString out = QStringLiteral("Rheology of \"%1\" (%2 units)\n\n")
                      .arg(testName, si ? QStringLiteral("SI") : QStringLiteral("EI"));
    // With no readings the text says so and still goes on to print the model table.
    if (m.flowCurve.readings.empty()) {
        out += QStringLiteral("Flow curve: none (no step with a turning rotor)\n\n");
    } else {
        out += QStringLiteral("Flow curve readings\n");
        std::vector<QStringList> lines{readingHeadings(si)};
        for (const FlowReading &r : m.flowCurve.readings)
            lines.push_back(readingCells(r, m, si));
        out += aligned(lines, {0, 1, 2, 3, 4}, QStringLiteral("  ")) + QLatin1Char('\n');
    }
    std::vector<QStringList> lines{
        {QStringLiteral("Model"), QStringLiteral("Parameter"), QStringLiteral("Value"), QStringLiteral("Unit")}};
    for (const RheologyModelRows &model : models(m, si)) {
        bool first = true;
        for (const RheologyParameter &p : model.parameters) {
            // Only the first parameter of each model carries the model's name, so each model reads
            // as a block.
            lines.push_back({first ? model.model : QString(), p.name, p.text(), p.unit});
            first = false;
        }
    }
    // Only the Value column is right-aligned, and the model table has no indent.
    return out + aligned(lines, {2});
}

QJsonArray readingsJson(const RheologyModels &m, bool si)
{
    QJsonArray readings;
    for (const FlowReading &r : m.flowCurve.readings)
        readings.append(QJsonObject{{QStringLiteral("step"), r.step},
                                    {QStringLiteral("speed"), r.speed},
                                    {QStringLiteral("shearRate"), r.shearRate},
                                    {QStringLiteral("dial"), r.dial},
                                    {QStringLiteral("temperature"), r.temperature},
                                    {QStringLiteral("offTemperature"), offTemperature(r, m, si)}});
    return readings;
}

QJsonArray modelsJson(const RheologyModels &m, bool si)
{
    QJsonArray modelList;
    for (const RheologyModelRows &model : models(m, si)) {
        QJsonArray parameters;
        for (const RheologyParameter &p : model.parameters) {
            // The value is null for missing or non-finite numbers, which JSON cannot hold, while
            // text still gives "N/A".
            const bool known = p.value && std::isfinite(*p.value);
            QJsonObject parameter{{QStringLiteral("name"), p.name},
                                  {QStringLiteral("value"), known ? QJsonValue(*p.value) : QJsonValue()},
                                  {QStringLiteral("unit"), p.unit},
                                  {QStringLiteral("text"), p.text()}};
            // The note key is written only when a note is set.
            if (!p.note.isEmpty())
                parameter.insert(QStringLiteral("note"), p.note);
            parameters.append(parameter);
        }
        modelList.append(
            QJsonObject{{QStringLiteral("model"), model.model}, {QStringLiteral("parameters"), parameters}});
    }
    return modelList;
}

QJsonObject json(const QString &testName, const RheologyModels &m, bool si)
{
    return QJsonObject{{QStringLiteral("test"), testName},
                       {QStringLiteral("units"), si ? QStringLiteral("SI") : QStringLiteral("EI")},
                       {QStringLiteral("readings"), readingsJson(m, si)},
                       {QStringLiteral("models"), modelsJson(m, si)}};
}

} // namespace RheologyTable
