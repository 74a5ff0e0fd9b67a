#pragma once
// The rheology models of a test as every output shows them (the Rheology window, the workbook's
// "Rheology" sheet, the PDF lab report and `k7100daq rheology`): the same models, parameter names, units,
// decimals and "N/A" everywhere.
//
// Units. Stresses (YP, gels, τy, the fit's RMS residual) are dial-based as API RP 13D computes them: in EI
// a dial degree is read as 1 lb/100ft2; in SI as 5.11 dyn/cm2, the program's shear stress for that dial
// reading. The power-law K is in dyn·s^n/cm2 in both systems (API RP 13D's own unit for it); the
// Herschel-Bulkley K is in lb·s^n/100ft2 (EI) or dyn·s^n/cm2 (SI), like its τy. PV and AV are in cP.
#include "results/RheologyModels.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct RheologyParameter {
    QString name; // "PV", "n", "τy", ...
    QString unit; // "" for a number without unit
    std::optional<double> value;
    int decimals = 2;
    // Why the value is not available, where that needs saying ("needs readings at 4 speeds or more").
    QString note;

    // The value with its decimals, or "N/A".
    QString text() const;
};

struct RheologyModelRows {
    QString model; // "Bingham plastic", "Power law, pipe (600/300 rpm)", ...
    std::vector<RheologyParameter> parameters;
};

namespace RheologyTable {

QString stressUnit(bool si);

// The convention of the stresses, in one sentence for the windows and reports (the JSON carries it too):
// the models read a Fann 35 dial degree as 1 lb/100ft2 (EI) or 5.11 dyn/cm2 (SI) as API RP 13D does,
// while the results grid converts the measured stress (a degree there is 5.11 / 4.788 = 1.067 lb/100ft2).
QString convention(bool si);
// A reading further from its run's temperature than FlowRuns::temperatureTolerance is flagged.
QString offTemperatureNote(bool si);
bool offTemperature(const FlowReading &reading, const RheologyModels &models, bool si);

// Every model with its parameters, converted to the unit system.
std::vector<RheologyModelRows> models(const RheologyModels &m, bool si);

// The flow-curve readings the models used, as a table: "Step", "Speed (rpm)", "Shear Rate (1/S)",
// "Fann 35 Dial (deg)", the reading's temperature and "*" when it is off the run's temperature.
QStringList readingHeadings(bool si);
QStringList readingCells(const FlowReading &reading, const RheologyModels &models, bool si);

// Lines of cells in columns as wide as their widest cell; columns listed in `right` are right-aligned.
QString aligned(const std::vector<QStringList> &lines, const QList<int> &right, const QString &indent = {});

// Plain-text form (command line): the test, the unit system, the readings and an aligned table of
// Model / Parameter / Value / Unit. Lines end with "\n".
QString text(const QString &testName, const RheologyModels &m, bool si);

// JSON form: {"test", "units": "EI"|"SI", "readings": [{step, speed, shearRate, dial, temperature,
// offTemperature}], "models": [{"model", "parameters": [{"name", "value" (null for N/A), "unit", "text",
// "note" (only where one is given)}]}]}.
QJsonObject json(const QString &testName, const RheologyModels &m, bool si);
// The "readings" and "models" arrays of that object.
QJsonArray readingsJson(const RheologyModels &m, bool si);
QJsonArray modelsJson(const RheologyModels &m, bool si);

} // namespace RheologyTable
