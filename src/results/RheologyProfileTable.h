#pragma once
// A test's rheology profile as every output shows it: one column per flow-curve run, headed by the run's
// temperature, with the dial reading at every speed present, then every model parameter (the same
// names, units and decimals as RheologyTable gives a single run), plus the JSON and text forms of
// `k7100daq rheology`.
#include "results/RheologyProfile.h"
#include "results/RheologyTable.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

struct ProfileRow {
    QString group; // "Dial readings", "Bingham plastic", ...
    QString name;  // "θ600", "PV", ...
    QString unit;
    int decimals = 2;
    std::vector<std::optional<double>> values; // one per run
    std::vector<QString> notes;                // one per run: why a value is missing, where that needs saying
    QString text(size_t run) const;            // the value with its decimals, or "N/A"
};

namespace RheologyProfileTable {

// The column heading of a run: its temperature ("120.0 °F").
QString runHeading(const RheologyModels &run, bool si);
// The runs' speeds, fastest first (whole rpm).
std::vector<int> speeds(const RheologyProfile &profile);
// The rows of the table: "Temperature", a dial reading per speed, then the models' parameters.
std::vector<ProfileRow> rows(const RheologyProfile &profile);
// "Steps 7 to 9: temperature ramp from 121.0 to 148.0 °F".
QString leftOutText(const LeftOutSteps &steps);

struct TestFacts {
    QString name;
    std::optional<QString> fluidId;
    std::optional<QString> sampleTime; // as the windows show it
};

// {"test", "units", "fluidId", "sampleTime", "convention", "temperatureUnit", "models" and "readings" (the
// first run, as a single-test output gives them), "runs": [{"temperature", "firstStep", "lastStep",
// "models", "readings"}], "leftOut": [{"firstStep", "lastStep", "reason"}]}. null where there is no value.
QJsonObject json(const TestFacts &test, const RheologyProfile &profile);

// Text form: a test with one run (or none) as RheologyTable::text gives it; with more, the profile table
// and each run's readings. Then the steps left out and the convention.
QString text(const TestFacts &test, const RheologyProfile &profile);

} // namespace RheologyProfileTable
