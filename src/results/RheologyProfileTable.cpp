/*
 * Lays a rheology profile out as rows holding one value per run, and renders it as text and JSON.
 * rows() gathers the temperature row, a dial row for each speed from speeds(), and then every
 * parameter that RheologyTable::models gives for each run, adding an LSYP row after AV. json() and
 * text() start from the single-run RheologyTable forms of profile.first. json() then adds the
 * per-run objects, and text() adds the profile table and each run's readings when there is more
 * than one run. Both list the left-out steps.
 */
#include "results/RheologyProfileTable.h"

#include "common/NumberText.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace {

// An absent string becomes JSON null, not an empty string.
QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

QString unitsName(bool si)
{
    return si ? QStringLiteral("SI") : QStringLiteral("EI");
}

QString stepsText(int first, int last)
{
    // A one-step range reads "Step 7"; a longer one reads "Steps 7 to 9".
    return first == last ? QStringLiteral("Step %1").arg(first) : QStringLiteral("Steps %1 to %2").arg(first).arg(last);
}

} // namespace

QString ProfileRow::text(size_t run) const
{
    // An index past the end of values, a missing value, NaN and infinity all read "N/A", so a
    // short row is never read out of range.
    if (run >= values.size() || !values[run] || !std::isfinite(*values[run]))
        return QStringLiteral("N/A");
    return NumberText::Fixed(*values[run], decimals);
}

namespace RheologyProfileTable {

QString runHeading(const RheologyModels &run, bool si)
{
    // A run without a temperature is headed as 0.0 in the unit.
    return NumberText::Fixed(run.temperature.value_or(0.0), 1) + QLatin1Char(' ') + FlowRuns::temperatureUnit(si);
}

std::vector<int> speeds(const RheologyProfile &profile)
{
    std::vector<int> out;
    for (const RheologyModels &run : profile.runs)
        for (const FlowReading &r : run.flowCurve.readings) {
            // A speed that Rheology::nearSpeed matches to an rpm already kept adds no row; any
            // other speed is rounded to whole rpm, so 599.6 gives 600.
            const bool known =
                std::any_of(out.begin(), out.end(), [&](int rpm) { return Rheology::nearSpeed(r.speed, rpm); });
            if (!known)
                out.push_back(int(std::lround(r.speed)));
        }
    // The list is sorted descending, so θ600 comes before θ300.
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
}

std::vector<ProfileRow> rows(const RheologyProfile &profile)
{
    const bool si = profile.si;
    std::vector<ProfileRow> out;
    ProfileRow temperature{QString(), QStringLiteral("Temperature"), FlowRuns::temperatureUnit(si), 1, {}, {}};
    for (const RheologyModels &run : profile.runs)
        temperature.values.push_back(run.temperature);
    out.push_back(temperature);
    for (int rpm : speeds(profile)) {
        ProfileRow row{
            QStringLiteral("Dial readings"), QStringLiteral("θ%1").arg(rpm), QStringLiteral("deg"), 2, {}, {}};
        for (const RheologyModels &run : profile.runs)
            row.values.push_back(run.flowCurve.dialAt(rpm));
        out.push_back(row);
    }
    // Without runs there are no models to lay out, and perRun.front() below would not exist.
    if (profile.runs.empty())
        return out;
    // Every run gives the same models and parameters in the same order.
    std::vector<std::vector<RheologyModelRows>> perRun;
    for (const RheologyModels &run : profile.runs)
        perRun.push_back(RheologyTable::models(run, si));
    // The first run's list of models and parameters sets the row layout, and every other run is
    // indexed by the same m and p.
    for (size_t m = 0; m < perRun.front().size(); ++m) {
        for (size_t p = 0; p < perRun.front()[m].parameters.size(); ++p) {
            const RheologyParameter &shape = perRun.front()[m].parameters[p];
            ProfileRow row{perRun.front()[m].model, shape.name, shape.unit, shape.decimals, {}, {}};
            for (const auto &models : perRun) {
                row.values.push_back(models[m].parameters[p].value);
                // Notes are kept parallel to values, one per run, so a caller can explain each
                // N/A.
                row.notes.push_back(models[m].parameters[p].note);
            }
            out.push_back(row);
            // The low-shear yield point beside PV, YP and AV, where the lab reads it (it is API RP 13D's τy).
            if (shape.name == QLatin1String("AV")) {
                // LSYP is scaled from dial degrees like the other stresses: a τy of 3 degrees in
                // SI gives 3 × DynesPerDial.
                const double perDial = si ? Rheology::DynesPerDial : 1.0;
                ProfileRow lsyp{row.group, QStringLiteral("LSYP"), RheologyTable::stressUnit(si), 2, {}, {}};
                for (const RheologyModels &run : profile.runs)
                    lsyp.values.push_back(run.api.tauY ? std::optional(*run.api.tauY * perDial) : std::nullopt);
                out.push_back(lsyp);
            }
        }
    }
    return out;
}

QString leftOutText(const LeftOutSteps &steps)
{
    return stepsText(steps.firstStep, steps.lastStep) + QStringLiteral(": ") + steps.reason;
}

QJsonObject json(const TestFacts &test, const RheologyProfile &profile)
{
    const bool si = profile.si;
    // The top-level test, units, readings and models come from profile.first, as a single-test
    // output gives them.
    QJsonObject out = RheologyTable::json(test.name, profile.first, si);
    out.insert(QStringLiteral("fluidId"), orNull(test.fluidId));
    out.insert(QStringLiteral("sampleTime"), orNull(test.sampleTime));
    out.insert(QStringLiteral("convention"), RheologyTable::convention(si));
    out.insert(QStringLiteral("temperatureUnit"), FlowRuns::temperatureUnit(si));
    QJsonArray runs;
    for (const RheologyModels &run : profile.runs) {
        const auto &readings = run.flowCurve.readings;
        runs.append(QJsonObject{
            {QStringLiteral("temperature"), run.temperature ? QJsonValue(*run.temperature) : QJsonValue()},
            {QStringLiteral("firstStep"), readings.empty() ? QJsonValue() : QJsonValue(readings.front().step)},
            {QStringLiteral("lastStep"), readings.empty() ? QJsonValue() : QJsonValue(readings.back().step)},
            {QStringLiteral("lsyp"),
             run.api.tauY ? QJsonValue(*run.api.tauY * (si ? Rheology::DynesPerDial : 1.0)) : QJsonValue()},
            {QStringLiteral("readings"), RheologyTable::readingsJson(run, si)},
            {QStringLiteral("models"), RheologyTable::modelsJson(run, si)}});
    }
    out.insert(QStringLiteral("runs"), runs);
    QJsonArray leftOut;
    for (const LeftOutSteps &l : profile.leftOut)
        leftOut.append(QJsonObject{{QStringLiteral("firstStep"), l.firstStep},
                                   {QStringLiteral("lastStep"), l.lastStep},
                                   {QStringLiteral("reason"), l.reason}});
    out.insert(QStringLiteral("leftOut"), leftOut);
    return out;
}

QString text(const TestFacts &test, const RheologyProfile &profile)
{
    const bool si = profile.si;
    QString out;
    // With one run or none, the single-run text is enough; profile.first is then that run or, as
    // of() builds it, the test's curve.
    if (profile.runs.size() <= 1) {
        out = RheologyTable::text(test.name, profile.first, si);
    } else {
        out = QStringLiteral("Rheology of \"%1\" (%2 units), %3 flow-curve runs\n\n")
                  .arg(test.name, unitsName(si))
                  .arg(profile.runs.size());
        std::vector<QStringList> lines;
        QStringList heading{QStringLiteral("Model"), QStringLiteral("Parameter"), QStringLiteral("Unit")};
        for (const RheologyModels &run : profile.runs)
            heading << runHeading(run, si);
        lines.push_back(heading);
        QList<int> right;
        // Each run column, from the fourth column on, is right-aligned so the numbers line up.
        for (int c = 3; c < heading.size(); ++c)
            right << c;
        QString group;
        for (const ProfileRow &row : rows(profile)) {
            // A group name prints only on its first row; the group's later rows leave that cell
            // empty.
            QStringList line{row.group == group ? QString() : row.group, row.name, row.unit};
            group = row.group;
            for (size_t r = 0; r < profile.runs.size(); ++r)
                line << row.text(r);
            lines.push_back(line);
        }
        out += RheologyTable::aligned(lines, right);
        for (const RheologyModels &run : profile.runs) {
            out += QStringLiteral("\nReadings at %1\n").arg(runHeading(run, si));
            std::vector<QStringList> readingLines{RheologyTable::readingHeadings(si)};
            for (const FlowReading &r : run.flowCurve.readings)
                readingLines.push_back(RheologyTable::readingCells(r, run, si));
            // Columns 0 to 4, from step to temperature, are right-aligned; the off-temperature
            // mark stays left.
            out += RheologyTable::aligned(readingLines, {0, 1, 2, 3, 4}, QStringLiteral("  "));
        }
    }
    // Left-out steps are listed in both layouts, one indented line each.
    if (!profile.leftOut.empty()) {
        out += QStringLiteral("\nLeft out\n");
        for (const LeftOutSteps &l : profile.leftOut)
            out += QStringLiteral("  ") + leftOutText(l) + QLatin1Char('\n');
    }
    // Every text ends with the stress convention and the footnote explaining the "*" mark.
    out += QLatin1Char('\n') + RheologyTable::convention(si) + QLatin1Char('\n');
    out += RheologyTable::offTemperatureNote(si) + QLatin1Char('\n');
    return out;
}

} // namespace RheologyProfileTable
